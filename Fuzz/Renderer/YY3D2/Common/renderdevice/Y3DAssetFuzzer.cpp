// Model files from outside (archives, mods) through the asset manager with every loader of the
// program registered. After each file: every prototype kept has a non-empty name other than "NULL",
// no two share a name (ignoring case), each is found by its name and makes an object of that name.
// Every tree kept has a root and parents before their children; every animation answers its queries
// for every pivot at frames inside and outside its range and poses a copy of its tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <strings.h>

#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

void Check_Trees(YY3DAssetManager& manager)
{
  HTreeManagerClass& trees = manager.Peek_Tree_Store();
  for (int32_t t = 0; t < trees.Num_Trees(); ++t) {
    HTreeClass* tree = trees.Get_Tree_By_Index(t);
    Fuzz::check(tree->Num_Pivots() > 0 && manager.Get_HTree(tree->Get_Name()) == tree);
    for (int32_t i = 1; i < tree->Num_Pivots(); ++i) Fuzz::check(tree->Get_Parent_Index(i) < i);
    HTreeClass copy(*tree);
    copy.Pose_Base(Matrix3D());
  }
}

void Check_Animations(YY3DAssetManager& manager)
{
  AssetIterator* iterator = manager.Create_HAnim_Iterator();
  for (iterator->First(); !iterator->Is_Done(); iterator->Next()) {
    HAnimClass* animation = manager.Get_HAnim(iterator->Current_Item_Name());
    Fuzz::check(animation != nullptr);
    const HTreeClass* tree = manager.Get_HTree(animation->Get_HName());
    Fuzz::check(tree != nullptr && animation->Get_Num_Pivots() == tree->Num_Pivots());
    const float last = float(animation->Get_Num_Frames());
    for (float frame : {0.0f, 0.5f, last - 0.5f, last + 3.0f, -2.0f}) {
      for (int32_t pivot = -1; pivot <= animation->Get_Num_Pivots(); ++pivot) {
        Vector3 translation;
        Quaternion orientation;
        Matrix3D transform;
        animation->Get_Translation(translation, pivot, frame);
        animation->Get_Orientation(orientation, pivot, frame);
        animation->Get_Transform(transform, pivot, frame);
        animation->Get_Visibility(pivot, frame);
      }
      HTreeClass copy(*tree);
      if (animation->Uses_Generic_Pose() == 0) {
        copy.Pose_Raw_Animation(Matrix3D(), static_cast<HRawAnimClass*>(animation), frame);
      } else {
        copy.Pose_Animation(Matrix3D(), animation, frame);
      }
      Matrix3D out;
      copy.Evaluate_Animated_Pivot(animation, copy.Num_Pivots() - 1, frame, Matrix3D(), out);
    }
    animation->Release_Ref();
  }
  manager.Release_Iterator(iterator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
  Fuzz::useScratchEngineLog();
  static YY3DAssetManager manager;
  Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size), "fuzz.y3d");
  Fuzz::check(manager.Load_Asset_File(file));
  for (int32_t i = 0; i < manager.Get_Prototype_Count(); ++i) {
    PrototypeClass* prototype = manager.Peek_Prototype(i);
    const char* name = prototype->Get_Name();
    Fuzz::check(name != nullptr && name[0] != '\0' && strcasecmp(name, "NULL") != 0);
    Fuzz::check(manager.Find_Prototype(name) == prototype);
    for (int32_t j = 0; j < i; ++j) Fuzz::check(strcasecmp(manager.Peek_Prototype(j)->Get_Name(), name) != 0);
    RenderObjClass* object = manager.Create_Render_Obj(name);
    Fuzz::check(object != nullptr && std::string(object->Get_Name()) == name);
    object->Release_Ref();
  }
  Check_Trees(manager);
  Check_Animations(manager);
  manager.Free_Assets();
  Fuzz::check(manager.Get_Prototype_Count() == 0 && manager.Peek_Tree_Store().Num_Trees() == 0);
  return 0;
}
