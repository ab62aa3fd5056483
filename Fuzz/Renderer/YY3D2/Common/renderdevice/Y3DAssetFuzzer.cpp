// Model files from outside (archives, mods) through the asset manager with every loader of the
// program registered. After each file: every prototype kept has a non-empty name other than "NULL",
// no two share a name (ignoring case), each is found by its name and makes an object of that name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <strings.h>

#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/Support/MemoryFileClass.h"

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
  manager.Free_Assets();
  Fuzz::check(manager.Get_Prototype_Count() == 0);
  return 0;
}
