/*
 * Builds and runs a composite render object: a list of models per level of detail, of which one
 * level is current, plus additional models that belong to no level and show with whichever is
 * current. The constructors fill the levels through Add_Lod_Model and Attach, compute the level
 * costs, then call Finish_Construction for the starting level, flags and bounds. Moves and
 * animation changes only mark the sub-object transforms dirty; Update_Sub_Object_Transforms later
 * hands each model its bone's transform and visibility. Only the current level's models and the
 * additional ones are in the scene, so each level change goes through Level_To_Scene. The cost and
 * value arrays, filled from polygon counts and screen size, bound the level from below and feed
 * LODOptimizer.
 */
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HLodDef.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/LODOptimizer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"

namespace {

// The object of the name from the asset manager, or null with one log line.
RenderObjClass* Create_Part(const char* owner, const char* name)
{
    // The caller owns the reference that comes back and releases it once the object has taken its
    // own in Attach or Add_Sub_Object_To_Bone.
    RenderObjClass* made = TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj(name) : nullptr;
    if (made == nullptr)
        logFormat(LogCategory::IO, LogLevel::Warn, "model \"%s\": part \"%s\" could not be made and is left out", owner,
                  name);
    return made;
}

// Compares what follows the first dot, without regard to case: "Tank.BoundingBox" and
// "boundingbox" match, "A.B.BOUNDINGBOX" does not, since "B.BOUNDINGBOX" is compared.
bool Is_Bounding_Box_Name(const char* name)
{
    if (name == nullptr)
        return false;
    const char* dot = std::strchr(name, '.');
    return strcasecmp(dot != nullptr ? dot + 1 : name, "BOUNDINGBOX") == 0;
}

} // namespace

// Exact comparison: names by case, and the twelve matrix numbers without tolerance, so two
// transforms that differ by rounding alone count as different.
bool ProxyClass::operator==(const ProxyClass& other) const
{
    if (std::strcmp(name, other.name) != 0)
        return false;
    for (int row = 0; row < 3; ++row) {
        const Vector4& a = transform.Row[row];
        const Vector4& b = other.transform.Row[row];
        if (a.X != b.X || a.Y != b.Y || a.Z != b.Z || a.W != b.W)
            return false;
    }
    return true;
}

// ---- construction ----

HLodClass::HLodClass(const HLodDefClass& definition) : Animatable3DObjClass(definition.Get_HTree_Name())
{
    Set_Name(definition.Get_Name());
    // The levels must exist before the models come: Add_Lod_Model ignores a level outside
    // lodCount.
    Allocate_Levels(definition.Get_Lod_Count());
    for (int32_t level = 0; level < lodCount; ++level) {
        const HLodDefClass::SubObjectArrayClass& list = definition.Peek_Level(level);
        levels[size_t(level)].MaxScreenSize = list.MaxScreenSize;
        for (size_t i = 0; i < list.Names.size(); ++i) {
            RenderObjClass* model = Create_Part(Get_Name(), list.Names[i].c_str());
            if (model == nullptr)
                continue;
            Add_Lod_Model(level, model, list.BoneIndices[i]);
            model->Release_Ref();
        }
    }
    // Runs once all level models are in and before Finish_Construction, whose first step reads
    // these costs. The aggregates are added afterwards and belong to no level's cost.
    Update_Level_Costs();
    const HLodDefClass::SubObjectArrayClass& aggregates = definition.Peek_Aggregates();
    for (size_t i = 0; i < aggregates.Names.size(); ++i) {
        RenderObjClass* model = Create_Part(Get_Name(), aggregates.Names[i].c_str());
        if (model == nullptr)
            continue;
        // An aggregate on a bone the tree does not have is dropped, whereas a level model in the
        // same case falls back to bone 0.
        if (Valid_Bone(aggregates.BoneIndices[i]))
            Add_Sub_Object_To_Bone(model, aggregates.BoneIndices[i]);
        model->Release_Ref();
    }
    // The proxy list is shared with the definition, not copied; the reference taken here is given
    // back in the destructor.
    proxies = definition.Peek_Proxies();
    if (proxies != nullptr)
        proxies->Add_Ref();
    Finish_Construction();
}

HLodClass::HLodClass(const HModelDescClass& definition) : Animatable3DObjClass(definition.HierarchyName)
{
    Set_Name(definition.Name);
    // This kind of definition has no levels of detail, so all its sub-objects go into level 0.
    Allocate_Levels(1);
    for (int32_t i = 0; i < definition.SubObjectCount; ++i) {
        RenderObjClass* model = Create_Part(Get_Name(), definition.SubObjects[i].Name);
        if (model == nullptr)
            continue;
        Add_Lod_Model(0, model, definition.SubObjects[i].BoneIndex);
        model->Release_Ref();
    }
    Update_Level_Costs();
    Finish_Construction();
}

HLodClass::HLodClass(const char* name, RenderObjClass* const* objects, int32_t count) : Animatable3DObjClass("")
{
    Set_Name(name);
    // The last object gives the tree, as the last level is the most detailed one. This comes
    // before any model is added, because Valid_Bone and Attach consult the tree.
    if (count > 0 && objects[count - 1] != nullptr && objects[count - 1]->Get_HTree() != nullptr)
        Animatable3DObjClass::Set_HTree(objects[count - 1]->Get_HTree());
    Allocate_Levels(count);
    for (int32_t level = 0; level < count; ++level) {
        RenderObjClass* object = objects[level];
        if (object == nullptr)
            continue;
        const int32_t classId = object->Get_Class_Id();
        // An object with at most one sub-object that is neither of class 1 nor an HLOD becomes the
        // level's model as a whole, on bone 0. Anything else is taken apart below, and its parts
        // move into the level.
        if (classId != 1 && classId != CLASS_ID_HLOD && object->Get_Num_Sub_Objects() <= 1) {
            Add_Lod_Model(level, object, 0);
            continue;
        }
        // Asks for index 0 each time because every removal shifts the rest down. The source object
        // ends up empty; if it has several levels itself, the parts of all of them land in this
        // one level.
        while (object->Get_Num_Sub_Objects() > 0) {
            RenderObjClass* part = object->Get_Sub_Object(0);
            if (part == nullptr)
                break;
            // The bone has to be read while the part still belongs to its old object, since a part
            // that is not found answers bone 0. Removal must also precede Add_Lod_Model, as it
            // clears the container that Attach then sets. The reference from Get_Sub_Object keeps
            // the part alive in between.
            const int32_t bone = object->Get_Sub_Object_Bone_Index(part);
            const bool removed = object->Remove_Sub_Object(part) != 0;
            if (removed)
                Add_Lod_Model(level, part, bone);
            part->Release_Ref();
            // A composite that does not give its part up would be asked for it for ever.
            if (!removed)
                break;
        }
    }
    Update_Level_Costs();
    Finish_Construction();
}

HLodClass::HLodClass(const HLodClass& source)
    : Y3DMPO(source), Animatable3DObjClass(source), boundingBoxIndex(source.boundingBoxIndex), lodBias(source.lodBias)
{
    // Models are cloned one by one, so the copy can be posed and changed apart from its source. A
    // model that cannot be cloned is left out.
    Allocate_Levels(source.lodCount);
    for (int32_t level = 0; level < lodCount; ++level) {
        const ModelArrayClass& from = source.levels[size_t(level)];
        levels[size_t(level)].MaxScreenSize = from.MaxScreenSize;
        for (int32_t i = 0; i < from.Count(); ++i) {
            RenderObjClass* copy = from[i].Model->Clone();
            if (copy == nullptr)
                continue;
            // Attach takes its own reference, so the one from Clone is released next. No model
            // joins a scene while the copy is being built.
            Attach(levels[size_t(level)], copy, from[i].BoneIndex, false);
            copy->Release_Ref();
        }
    }
    for (int32_t i = 0; i < source.additionalModels.Count(); ++i) {
        RenderObjClass* copy = source.additionalModels[i].Model->Clone();
        if (copy == nullptr)
            continue;
        Attach(additionalModels, copy, source.additionalModels[i].BoneIndex, false);
        copy->Release_Ref();
    }
    Update_Level_Costs();
    Finish_Construction();
}

HLodClass::~HLodClass()
{
    // The container pointer is cleared before the release, because a model someone else still
    // holds outlives this object and would otherwise point at a destroyed container.
    For_Each_Node([](const ModelNodeClass& node, int32_t) {
        node.Model->Set_Container(nullptr);
        node.Model->Release_Ref();
    });
    if (snapPoints != nullptr)
        snapPoints->Release_Ref();
    if (proxies != nullptr)
        proxies->Release_Ref();
}

RenderObjClass* HLodClass::Clone() const
{
    return new HLodClass(*this);
}

void HLodClass::Allocate_Levels(int32_t count)
{
    // Each constructor calls this before it attaches a model. The value array has one entry more
    // than there are levels: the last holds LOD_VALUE_NONE, which Get_Next_LOD_Value reads at the
    // top level. With no levels that single entry still gives Fill_LOD_Cost_Arrays a place to
    // write.
    lodCount = std::max(count, 0);
    levels.assign(size_t(lodCount), ModelArrayClass());
    costs.assign(size_t(lodCount), 0.0f);
    values.assign(size_t(lodCount) + 1, 0.0f);
}

void HLodClass::Finish_Construction()
{
    // Needs the models attached and Update_Level_Costs done, since the lowest allowed level is
    // worked out from those costs.
    Raise_To_Allowed_Level();
    Set_Sub_Object_Transforms_Dirty(true);
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
}

template <typename Step>
void HLodClass::For_Each_Node(Step&& step) const
{
    // Visits the levels in ascending order, then the additional models with level -1.
    // Get_Sub_Object numbers its results by this order, so changing it renumbers the sub-objects.
    // The step must not add or remove nodes, as the loops run by index.
    for (int32_t level = 0; level < lodCount; ++level)
        for (int32_t i = 0; i < levels[size_t(level)].Count(); ++i)
            step(levels[size_t(level)][i], level);
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        step(additionalModels[i], -1);
}

bool HLodClass::Valid_Bone(int32_t bone) const
{
    // Without a tree only bone 0 is valid; with a tree of no pivots, no bone is.
    const int32_t count = tree != nullptr ? tree->Num_Pivots() : 1;
    return bone >= 0 && bone < count;
}

// ---- levels and models ----

void HLodClass::Attach(ModelArrayClass& list, RenderObjClass* model, int32_t bone, bool joinScene)
{
    // Takes a reference of its own, so callers still release theirs. The bone is not checked here
    // and must be valid for the tree. The model gets its bone's transform before it joins the
    // scene, so that it does not enter at an old place.
    model->Add_Ref();
    model->Set_Container(this);
    if (tree != nullptr && tree->Num_Pivots() > 0)
        model->Set_Transform(tree->Get_Transform(bone));
    if (joinScene && scene != nullptr)
        model->On_Added_To_Scene(scene);
    ModelNodeClass node;
    node.Model = model;
    node.BoneIndex = bone;
    // When the list does not take the node, the model is let go again: its container is cleared
    // and the reference taken above is dropped.
    if (!list.Add(node)) {
        model->Set_Container(nullptr);
        model->Release_Ref();
    }
}

void HLodClass::Add_Lod_Model(int32_t level, RenderObjClass* model, int32_t bone)
{
    // A null model or an unknown level is ignored without a message. Costs, flags and bounds are
    // not refreshed here; the constructors do that once, after the last model.
    if (model == nullptr || level < 0 || level >= lodCount)
        return;
    if (!Valid_Bone(bone))
        bone = 0;
    // Only models of the current level may join the scene. The others join when Change_Level
    // reaches their level.
    Attach(levels[size_t(level)], model, bone, level == currentLod);
}

int32_t HLodClass::Add_Sub_Object_To_Bone(RenderObjClass* model, int32_t bone)
{
    // Answers 1 when the model was added and 0 when it is null, the bone is invalid or the list
    // refuses it. The model is shown at every level of detail.
    if (model == nullptr || !Valid_Bone(bone))
        return 0;
    model->Set_LOD_Bias(lodBias);
    model->Add_Ref();
    model->Set_Container(this);
    // The model takes over the bone's visibility at once, so one attached to a bone that the
    // animation hides starts hidden.
    model->Set_Hidden_By_Animation(tree != nullptr && tree->Num_Pivots() > 0 && !tree->Get_Visibility(bone));
    ModelNodeClass node;
    node.Model = model;
    node.BoneIndex = bone;
    if (!additionalModels.Add(node)) {
        model->Set_Container(nullptr);
        model->Release_Ref();
        return 0;
    }
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
    // Updating the bounds has posed the tree at rest, so the pose has to be worked out again. The
    // new model gets its place with the next Update_Sub_Object_Transforms, which the dirty flag
    // calls for.
    Invalidate_Pose();
    Set_Sub_Object_Transforms_Dirty(true);
    if (scene != nullptr)
        model->On_Added_To_Scene(scene);
    return 1;
}

int32_t HLodClass::Remove_Sub_Object(RenderObjClass* model)
{
    if (model == nullptr)
        return 0;
    // Looks through the levels first, then the additional models, and removes only the first place
    // where the model is found.
    ModelArrayClass* holder = nullptr;
    int32_t holderLevel = -1;
    int32_t index = -1;
    for (int32_t level = 0; level < lodCount && holder == nullptr; ++level) {
        for (int32_t i = 0; i < levels[size_t(level)].Count(); ++i) {
            if (levels[size_t(level)][i].Model != model)
                continue;
            holder = &levels[size_t(level)];
            holderLevel = level;
            index = i;
            break;
        }
    }
    for (int32_t i = 0; holder == nullptr && i < additionalModels.Count(); ++i) {
        if (additionalModels[i].Model != model)
            continue;
        holder = &additionalModels;
        index = i;
    }
    if (holder == nullptr)
        return 0;
    holder->Delete(index);
    model->Set_Container(nullptr);
    // Models of the other levels never joined the scene, so only an additional model or one of the
    // current level has to leave it.
    const bool shown = holder == &additionalModels || holderLevel == currentLod;
    if (shown && scene != nullptr)
        model->On_Removed_From_Scene(scene);
    // Comes after the last use of the model, since this may be its last reference.
    model->Release_Ref();
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
    return 1;
}

void HLodClass::Set_Max_Screen_Size(int32_t level, float size)
{
    if (level < 0 || level >= lodCount)
        return;
    levels[size_t(level)].MaxScreenSize = size;
    Update_Level_Costs();
    // The new limit can make the current level too low. It is then raised, never lowered.
    Raise_To_Allowed_Level();
}

float HLodClass::Get_Max_Screen_Size(int32_t level) const
{
    return level >= 0 && level < lodCount ? levels[size_t(level)].MaxScreenSize : NO_MAX_SCREEN_SIZE;
}

int32_t HLodClass::Get_Lod_Model_Count(int32_t level) const
{
    return level >= 0 && level < lodCount ? levels[size_t(level)].Count() : 0;
}

RenderObjClass* HLodClass::Peek_Lod_Model(int32_t level, int32_t index) const
{
    if (index < 0 || index >= Get_Lod_Model_Count(level))
        return nullptr;
    return levels[size_t(level)][index].Model;
}

RenderObjClass* HLodClass::Get_Lod_Model(int32_t level, int32_t index) const
{
    RenderObjClass* model = Peek_Lod_Model(level, index);
    if (model != nullptr)
        model->Add_Ref();
    return model;
}

int32_t HLodClass::Get_Lod_Model_Bone(int32_t level, int32_t index) const
{
    if (index < 0 || index >= Get_Lod_Model_Count(level))
        return 0;
    return levels[size_t(level)][index].BoneIndex;
}

RenderObjClass* HLodClass::Peek_Additional_Model(int32_t index) const
{
    return index >= 0 && index < additionalModels.Count() ? additionalModels[index].Model : nullptr;
}

RenderObjClass* HLodClass::Get_Additional_Model(int32_t index) const
{
    RenderObjClass* model = Peek_Additional_Model(index);
    if (model != nullptr)
        model->Add_Ref();
    return model;
}

int32_t HLodClass::Get_Additional_Model_Bone(int32_t index) const
{
    return index >= 0 && index < additionalModels.Count() ? additionalModels[index].BoneIndex : 0;
}

bool HLodClass::Is_NULL_Lod_Included() const
{
    return lodCount > 0 && levels[0].Count() > 0 && levels[0][0].Model->Get_Class_Id() == CLASS_ID_NULL;
}

void HLodClass::Include_NULL_Lod(bool include)
{
    // The current level keeps its number, so the models at that number change: they trade places in
    // the scene around the change.
    if (include && !Is_NULL_Lod_Included()) {
        // If the placeholder cannot be made, the levels stay as they are.
        RenderObjClass* placeholder = TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj("NULL") : nullptr;
        if (placeholder != nullptr) {
            Level_To_Scene(currentLod, false);
            // The new level goes in front and the others move up by one. Costs and values are
            // shifted alike to keep the three arrays parallel; their new entries stay zero until
            // Raise_To_Allowed_Level refills them. boundingBoxIndex still holds, because it points
            // into the last level, which remains the last.
            levels.insert(levels.begin(), ModelArrayClass());
            costs.insert(costs.begin(), 0.0f);
            values.insert(values.begin(), 0.0f);
            ++lodCount;
            // Attach must not join the scene here: if level 0 is current, the Level_To_Scene call
            // below does it, and the placeholder would join twice.
            Attach(levels[0], placeholder, 0, false);
            placeholder->Release_Ref();
            Level_To_Scene(currentLod, true);
        }
    } else if (!include && Is_NULL_Lod_Included()) {
        Level_To_Scene(currentLod, false);
        for (int32_t i = 0; i < levels[0].Count(); ++i) {
            levels[0][i].Model->Set_Container(nullptr);
            levels[0][i].Model->Release_Ref();
        }
        levels.erase(levels.begin());
        costs.erase(costs.begin());
        values.erase(values.begin());
        --lodCount;
        // The number is kept unless it now lies past the end: with three levels and level 2
        // current, two levels remain and level 1 becomes current.
        currentLod = std::clamp(currentLod, 0, std::max(lodCount - 1, 0));
        Level_To_Scene(currentLod, true);
    }
    Raise_To_Allowed_Level();
}

int32_t HLodClass::Get_Proxy_Count() const
{
    return proxies != nullptr ? proxies->Count() : 0;
}

bool HLodClass::Get_Proxy(int32_t index, ProxyClass& proxy)
{
    // For a missing proxy the output is still written, with an empty name and a default transform,
    // so nothing of an earlier call remains in it.
    if (proxies == nullptr || index < 0 || index >= proxies->Count()) {
        proxy.Set_Name("");
        proxy.Set_Transform(Matrix3D());
        return false;
    }
    Validate_Transform();
    const ProxyRecordClass& record = (*proxies)[index];
    proxy.Set_Name(record.Name);
    if (tree != nullptr && tree->Num_Pivots() > 0) {
        Apply_Requested_Bone_Controls();
        // Proxies are placed by the rest pose, not by the running animation. This overwrites the
        // tree's current pose, which is why the pose is invalidated before returning.
        tree->Pose_Base(transform);
        // A record with an unknown bone is placed at bone 0 rather than refused.
        const int32_t bone = Valid_Bone(int32_t(record.BoneIndex)) ? int32_t(record.BoneIndex) : 0;
        proxy.Set_Transform(tree->Get_Transform(bone));
    } else {
        proxy.Set_Transform(transform);
    }
    Invalidate_Pose();
    return true;
}

// ---- drawing ----

int32_t HLodClass::Get_Polygon_Count() const
{
    int32_t count = 0;
    For_Each_Node([&](const ModelNodeClass& node, int32_t level) {
        // Counts what would be drawn now: the current level and the additional models (level -1),
        // without the hidden ones.
        if ((level == currentLod || level < 0) && node.Model->Is_Not_Hidden())
            count += node.Model->Get_Polygon_Count();
    });
    return count;
}

void HLodClass::Render(RenderInfoClass& info)
{
    if (!Is_Not_Hidden())
        return;
    Animate_For_Render();
    // Fails only when there are no levels; the additional models are drawn even then.
    if (currentLod < lodCount) {
        const ModelArrayClass& level = levels[size_t(currentLod)];
        for (int32_t i = 0; i < level.Count(); ++i)
            if (level[i].Model->Get_Class_Id() != CLASS_ID_ORIENTED_BOX)
                level[i].Model->Render(info);
    }
    for (int32_t i = 0; i < additionalModels.Count(); ++i) {
        RenderObjClass* model = additionalModels[i].Model;
        // The level number is passed as it is, and an attachment of this class clamps it to its
        // own range: level 3 given to one with two levels selects level 1.
        if (Do_Attachments_Follow_LOD())
            model->Set_LOD_Level(Get_LOD_Level());
        model->Render(info);
    }
}

void HLodClass::Render_Special(SpecialRenderInfoClass& info)
{
    if (!Is_Not_Hidden())
        return;
    Animatable3DObjClass::Render_Special(info);
    // The coverage pass draws the most detailed level whatever the current one is, even though
    // those models may not be in the scene. With no levels this gives -1, which the range check
    // below catches.
    const int32_t level =
        info.RenderType == SpecialRenderInfoClass::SPECIAL_RENDER_COVERAGE ? lodCount - 1 : currentLod;
    if (level >= 0 && level < lodCount)
        for (int32_t i = 0; i < levels[size_t(level)].Count(); ++i)
            levels[size_t(level)][i].Model->Render_Special(info);
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        additionalModels[i].Model->Render_Special(info);
}

void HLodClass::Set_Transform(const Matrix3D& matrix)
{
    Animatable3DObjClass::Set_Transform(matrix);
    // The models are not moved here. Several moves in a row thus cost a single pass over them,
    // made by Update_Sub_Object_Transforms.
    Set_Sub_Object_Transforms_Dirty(true);
}

bool HLodClass::Set_Position(const Vector3& position)
{
    const bool identity = Animatable3DObjClass::Set_Position(position);
    Set_Sub_Object_Transforms_Dirty(true);
    return identity;
}

void HLodClass::Level_To_Scene(int32_t level, bool join)
{
    // Does nothing outside a scene or for an unknown level, so callers can change levels without
    // checking either.
    if (scene == nullptr || level < 0 || level >= lodCount)
        return;
    const ModelArrayClass& list = levels[size_t(level)];
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (join) {
            list[i].Model->On_Added_To_Scene(scene);
        } else {
            list[i].Model->On_Removed_From_Scene(scene);
        }
    }
}

void HLodClass::On_Added_To_Scene(SceneClass* newScene)
{
    // The base class goes first because Level_To_Scene reads the scene member and does nothing
    // while it is null. On_Removed_From_Scene runs the same steps in reverse for the same reason.
    RenderObjClass::On_Added_To_Scene(newScene);
    Level_To_Scene(currentLod, true);
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        additionalModels[i].Model->On_Added_To_Scene(newScene);
}

void HLodClass::On_Removed_From_Scene(SceneClass* oldScene)
{
    Level_To_Scene(currentLod, false);
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        additionalModels[i].Model->On_Removed_From_Scene(oldScene);
    RenderObjClass::On_Removed_From_Scene(oldScene);
}

// ---- sub-objects ----

int32_t HLodClass::Get_Num_Sub_Objects() const
{
    // Counts the models of all levels, not just the current one, to agree with the numbering of
    // Get_Sub_Object.
    int32_t count = additionalModels.Count();
    for (const ModelArrayClass& level : levels)
        count += level.Count();
    return count;
}

RenderObjClass* HLodClass::Get_Sub_Object(int32_t index) const
{
    if (index < 0)
        return nullptr;
    RenderObjClass* found = nullptr;
    int32_t at = 0;
    // With two models in level 0, three in level 1 and one additional model, indices 0-1, 2-4 and
    // 5 name them in that order. An index past the end gives null. The caller must release the
    // reference it gets.
    For_Each_Node([&](const ModelNodeClass& node, int32_t) {
        if (at++ == index)
            found = node.Model;
    });
    if (found != nullptr)
        found->Add_Ref();
    return found;
}

int32_t HLodClass::Get_Num_Sub_Objects_On_Bone(int32_t bone) const
{
    int32_t count = 0;
    For_Each_Node([&](const ModelNodeClass& node, int32_t) { count += node.BoneIndex == bone ? 1 : 0; });
    return count;
}

RenderObjClass* HLodClass::Get_Sub_Object_On_Bone(int32_t n, int32_t bone) const
{
    RenderObjClass* found = nullptr;
    int32_t at = 0;
    For_Each_Node([&](const ModelNodeClass& node, int32_t) {
        // The counter moves only on nodes of the wanted bone, because the bone test comes first; n
        // is therefore the position among that bone's models.
        if (node.BoneIndex == bone && at++ == n)
            found = node.Model;
    });
    if (found != nullptr)
        found->Add_Ref();
    return found;
}

int32_t HLodClass::Get_LOD_Sub_Object_Bone_Index(int32_t level, int32_t index) const
{
    return Get_Lod_Model_Bone(level, index);
}

int32_t HLodClass::Get_Sub_Object_Bone_Index(RenderObjClass* model) const
{
    int32_t bone = -1;
    For_Each_Node([&](const ModelNodeClass& node, int32_t) {
        if (bone < 0 && node.Model == model)
            bone = node.BoneIndex;
    });
    // Bone 0 is also the answer for a model that is not part of this object, so the result alone
    // does not tell whether it was found.
    return bone < 0 ? 0 : bone;
}

void HLodClass::Update_Sub_Object_Transforms()
{
    Animatable3DObjClass::Update_Sub_Object_Transforms();
    const bool posed = tree != nullptr && tree->Num_Pivots() > 0;
    // Models of all levels get their transform, not just the visible ones, so a level that becomes
    // current later is already in place.
    For_Each_Node([&](const ModelNodeClass& node, int32_t) {
        if (posed) {
            const PivotClass* bone = tree->Get_Pivot(node.BoneIndex);
            node.Model->Set_Transform(bone->Transform);
            node.Model->Set_Hidden_By_Animation(!bone->IsVisible);
        } else {
            node.Model->Set_Transform(transform);
        }
        // Passes the update on, so that a model which is itself a composite places its own parts
        // from the transform it just got.
        node.Model->Update_Sub_Object_Transforms();
    });
    Set_Sub_Object_Transforms_Dirty(false);
}

// ---- animation ----

void HLodClass::Set_Animation_Combo(HAnimComboClass* combination)
{
    Animatable3DObjClass::Set_Animation_Combo(combination);
    // A new animation moves the bones, so the models' transforms are out of date even though the
    // object itself stayed where it was. The other animation setters and Set_Base_Pose mark them
    // for the same reason.
    Set_Sub_Object_Transforms_Dirty(true);
}

void HLodClass::Set_Animation_Blend(HAnimClass* animA, float frameA, HAnimClass* animB, float frameB, float percentage)
{
    Animatable3DObjClass::Set_Animation_Blend(animA, frameA, animB, frameB, percentage);
    Set_Sub_Object_Transforms_Dirty(true);
}

void HLodClass::Set_Animation(HAnimClass* animation, float frame, int32_t animationMode)
{
    Animatable3DObjClass::Set_Animation(animation, frame, animationMode);
    Set_Sub_Object_Transforms_Dirty(true);
}

void HLodClass::Set_Base_Pose()
{
    Animatable3DObjClass::Set_Base_Pose();
    Set_Sub_Object_Transforms_Dirty(true);
}

// ---- casts ----

template <typename Query>
bool HLodClass::Cast_Detailed(Query& query, bool (RenderObjClass::*cast)(Query&))
{
    // Shared by the ray, box and intersection tests. They test the most detailed level and the
    // additional models, so the result does not depend on which level is shown. The member pointer
    // calls each model's own override. Transforms are brought up to date first, or the test would
    // meet the models at their old places.
    if (Are_Sub_Object_Transforms_Dirty())
        Update_Sub_Object_Transforms();
    bool hit = false;
    if (lodCount > 0) {
        const ModelArrayClass& detailed = levels[size_t(lodCount - 1)];
        // The call stands before "|| hit" on purpose: the other way round, the first hit would
        // keep the remaining models from being tested, and the query could miss a nearer one.
        for (int32_t i = 0; i < detailed.Count(); ++i)
            hit = (detailed[i].Model->*cast)(query) || hit;
    }
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        hit = (additionalModels[i].Model->*cast)(query) || hit;
    return hit;
}

bool HLodClass::Cast_Ray(RayCollisionQuery& query)
{
    return Cast_Detailed(query, &RenderObjClass::Cast_Ray);
}
bool HLodClass::Cast_AABox(AABoxCollisionTestClass& query)
{
    return Cast_Detailed(query, &RenderObjClass::Cast_AABox);
}
bool HLodClass::Cast_OBBox(OBBoxCollisionTestClass& query)
{
    return Cast_Detailed(query, &RenderObjClass::Cast_OBBox);
}

bool HLodClass::Intersect_AABox(AABoxIntersectionTestClass& query)
{
    return Cast_Detailed(query, &RenderObjClass::Intersect_AABox);
}

bool HLodClass::Intersect_OBBox(OBBoxIntersectionTestClass& query)
{
    return Cast_Detailed(query, &RenderObjClass::Intersect_OBBox);
}

// ---- bounds ----

bool HLodClass::Has_Bounding_Box() const
{
    // The stored index is checked again on each call, against the size of the last level and the
    // class of the model there, since the models may have changed after it was found.
    return boundingBoxIndex >= 0 && lodCount > 0 && boundingBoxIndex < levels[size_t(lodCount - 1)].Count() &&
           levels[size_t(lodCount - 1)][boundingBoxIndex].Model->Get_Class_Id() == CLASS_ID_ORIENTED_BOX;
}

const SphereClass& HLodClass::Get_Bounding_Sphere() const
{
    if (!Has_Bounding_Box())
        return Animatable3DObjClass::Get_Bounding_Sphere();
    SphereClass local;
    Get_Local_Sphere(local);
    Validate_Transform();
    // The result lives in a member that the next call overwrites, so a caller that wants to keep
    // it must copy it. Get_Bounding_Box works the same way.
    boxSphere = SphereClass(transform.Transform_Vector(local.Center), local.Radius);
    return boxSphere;
}

const AxisBoxClass& HLodClass::Get_Bounding_Box() const
{
    if (!Has_Bounding_Box())
        return Animatable3DObjClass::Get_Bounding_Box();
    AxisBoxClass local;
    Get_Local_Box(local);
    Validate_Transform();
    Matrix3D::Transform_Center_Extent_AABox(transform, local.Center, local.Extent, boxBox.Center, boxBox.Extent);
    return boxBox;
}

void HLodClass::Get_Local_Sphere(SphereClass& sphere) const
{
    AxisBoxClass box;
    Get_Local_Box(box);
    // The sphere encloses the box: its radius is the length of the half extents, so extents of 3,
    // 4 and 12 give a radius of 13.
    sphere = SphereClass(box.Center, box.Extent.Length());
}

void HLodClass::Get_Local_Box(AxisBoxClass& box) const
{
    if (!Has_Bounding_Box()) {
        // Without a bounding box model the answer is the box that Update_Local_Bounds last stored,
        // which follows the rest pose.
        box = objectBox;
        return;
    }
    const ModelNodeClass& node = levels[size_t(lodCount - 1)][boundingBoxIndex];
    // Evaluate_Bone poses nothing in the rest-pose and single-animation modes; the blend and
    // combination modes pose the object's own tree, which a const query may do.
    Matrix3D bone;
    const_cast<HLodClass*>(this)->Evaluate_Bone(node.BoneIndex, bone);
    Validate_Transform();
    Matrix3D inverse;
    transform.Get_Orthogonal_Inverse(inverse);
    // Turns the bone's world transform into one relative to the object, so the box follows the
    // animated bone but not the object's own place. With the object at X 10 and the bone at X 12,
    // the box is placed around X 2.
    const Matrix3D relative = inverse * bone;
    AxisBoxClass own;
    node.Model->Get_Local_Box(own);
    Matrix3D::Transform_Center_Extent_AABox(relative, own.Center, own.Extent, box.Center, box.Extent);
}

void HLodClass::Update_Local_Bounds()
{
    const ModelArrayClass* detailed = lodCount > 0 ? &levels[size_t(lodCount - 1)] : nullptr;
    // Searches for the box model only when the stored index no longer names an oriented box. The
    // search runs from the end, so of several boxes with the right name the last one is used.
    if (!Has_Bounding_Box()) {
        boundingBoxIndex = -1;
        for (int32_t i = detailed != nullptr ? detailed->Count() - 1 : -1; i >= 0; --i) {
            RenderObjClass* model = (*detailed)[i].Model;
            if (model->Get_Class_Id() == CLASS_ID_ORIENTED_BOX && Is_Bounding_Box_Name(model->Get_Name())) {
                boundingBoxIndex = i;
                break;
            }
        }
    }
    if (Get_Num_Sub_Objects() == 0) {
        objectSphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        objectBox = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        return;
    }
    const bool posed = tree != nullptr && tree->Num_Pivots() > 0;
    if (posed) {
        Apply_Requested_Bone_Controls();
        // Posing with the identity gives the bones in object space at rest, so the stored bounds
        // do not follow the animation. The tree's real pose is lost, hence the Invalidate_Pose
        // below.
        tree->Pose_Base(Matrix3D());
    }
    BoxAccumulator running;
    bool first = true;
    // Covers the models of all levels, so the bounds stay the same when the level changes.
    For_Each_Node([&](const ModelNodeClass& node, int32_t) {
        const Matrix3D bone = posed ? tree->Get_Transform(node.BoneIndex) : Matrix3D();
        SphereClass sphere;
        AxisBoxClass box;
        node.Model->Get_Local_Sphere(sphere);
        node.Model->Get_Local_Box(box);
        sphere.Center = bone.Transform_Vector(sphere.Center);
        AxisBoxClass moved;
        Matrix3D::Transform_Center_Extent_AABox(bone, box.Center, box.Extent, moved.Center, moved.Extent);
        // The first model starts both bounds whatever its size. Later ones of zero size are
        // skipped, so that an empty part far out does not stretch the bounds to its position.
        if (first) {
            objectSphere = sphere;
            running.Start(moved.Center, moved.Extent);
            first = false;
            return;
        }
        if (sphere.Radius != 0.0f)
            Add_Sphere_To_Sphere(objectSphere, sphere);
        if (box.Extent.X != 0.0f || box.Extent.Y != 0.0f || box.Extent.Z != 0.0f)
            running.Add(moved.Center, moved.Extent);
    });
    objectBox = running.Box();
    Invalidate_Bounds();
    Invalidate_Pose();
    // The container's bounds include this object, so the change is passed up through all the
    // enclosing composites.
    if (container != nullptr)
        container->Update_Local_Bounds();
}

// ---- level of detail ----

void HLodClass::Update_Level_Costs()
{
    for (ModelArrayClass& level : levels) {
        // A level's cost is the polygon count of its models that are not hidden, independent of
        // the screen size because the pixel part is zero.
        level.PixelCost = 0.0f;
        int32_t polygons = 0;
        for (int32_t i = 0; i < level.Count(); ++i)
            if (level[i].Model->Is_Not_Hidden())
                polygons += level[i].Model->Get_Polygon_Count();
        if (polygons > 0) {
            const float p = float(polygons);
            level.NonPixelCost = p;
            // The factor rises towards 1 with the polygon count: 1 polygon gives 0.5, 10 give
            // 0.995. An empty level gets 0 and thus no value of its own.
            level.BenefitFactor = 1.0f - 0.5f / (p * p);
        } else {
            level.NonPixelCost = EMPTY_LEVEL_COST;
            level.BenefitFactor = 0.0f;
        }
    }
}

int32_t HLodClass::Fill_LOD_Cost_Arrays(float screenSize, float* outValues, float* outCosts) const
{
    // outCosts needs room for lodCount entries and outValues for one more. Returns the lowest
    // level allowed at this screen size, or -1 without levels.
    if (lodCount == 0) {
        outValues[0] = LOD_VALUE_NONE;
        return -1;
    }
    for (int32_t i = 0; i < lodCount; ++i)
        outCosts[i] = screenSize * levels[size_t(i)].PixelCost + levels[size_t(i)].NonPixelCost;
    // The first level whose limit reaches the screen size is the lowest allowed; if none does, it
    // is the last level. With limits 0.1, 0.4 and 1.0, a screen size of 0.3 allows level 1 and up:
    // levels 0 and 1 get LOD_VALUE_LOWEST, and only level 2 gets a computed value.
    int32_t allowed = lodCount - 1;
    for (int32_t i = 0; i < lodCount; ++i) {
        if (levels[size_t(i)].MaxScreenSize >= screenSize) {
            allowed = i;
            break;
        }
    }
    for (int32_t i = 0; i <= allowed; ++i)
        outValues[i] = LOD_VALUE_LOWEST;
    // Value is benefit per cost: at screen size 0.5 and bias 1, a level of 10 polygons gets 0.5 *
    // 0.995 / 10, about 0.05. More polygons lower it; a larger object or bias raises it.
    for (int32_t i = allowed + 1; i < lodCount; ++i)
        outValues[i] = screenSize * levels[size_t(i)].BenefitFactor * lodBias / outCosts[i];
    outValues[lodCount] = LOD_VALUE_NONE;
    return allowed;
}

int32_t HLodClass::Fill_LOD_Cost_Arrays(CameraClass& camera, float* outValues, float* outCosts) const
{
    return Fill_LOD_Cost_Arrays(const_cast<HLodClass*>(this)->Get_Screen_Size(camera), outValues, outCosts);
}

void HLodClass::Raise_To_Allowed_Level()
{
    // There is no camera here, so the check uses a fixed screen size of 1. It also refills the
    // cost and value arrays. Without levels the answer is -1 and nothing is raised.
    const int32_t allowed = Fill_LOD_Cost_Arrays(1.0f, values.data(), costs.data());
    if (currentLod < allowed)
        Set_LOD_Level(allowed);
}

void HLodClass::Update_LOD_Costs(CameraClass& camera)
{
    if (!Is_Not_Hidden())
        return;
    const float screenSize = Get_Screen_Size(camera);
    // With fewer than two levels there is nothing to choose, so the cost goes straight into the
    // total. Otherwise the arrays are filled and the level raised to the allowed minimum before
    // the optimizer gets the object.
    if (lodCount < 2) {
        Add_To_LOD_Cost_Total(Get_LOD_Cost());
    } else {
        const int32_t allowed = Fill_LOD_Cost_Arrays(screenSize, values.data(), costs.data());
        if (currentLod < allowed)
            Set_LOD_Level(allowed);
        LODOptimizer::Add_Object(this);
    }
    // Additional models account for themselves, since their polygons are in none of this object's
    // level costs.
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        if (additionalModels[i].Model->Is_Not_Hidden())
            additionalModels[i].Model->Update_LOD_Costs(camera);
}

void HLodClass::Change_Level(int32_t level)
{
    if (level == currentLod)
        return;
    // The old models leave the scene while currentLod still names them, and the new ones join
    // after it has changed. The level is not range-checked here; the callers see to that.
    Level_To_Scene(currentLod, false);
    currentLod = level;
    Level_To_Scene(currentLod, true);
}

void HLodClass::Increment_LOD()
{
    if (currentLod < lodCount - 1)
        Change_Level(currentLod + 1);
}

void HLodClass::Decrement_LOD()
{
    if (currentLod > 0)
        Change_Level(currentLod - 1);
}

void HLodClass::Set_LOD_Level(int32_t level)
{
    // Without levels the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (lodCount == 0)
        return;
    Change_Level(std::clamp(level, 0, lodCount - 1));
}

float HLodClass::Get_LOD_Cost() const
{
    return currentLod < lodCount ? costs[size_t(currentLod)] : EMPTY_LEVEL_COST;
}

float HLodClass::Get_LOD_Value() const
{
    return currentLod < lodCount ? values[size_t(currentLod)] : LOD_VALUE_NONE;
}

float HLodClass::Get_Next_LOD_Value() const
{
    // At the top level this reads the extra last entry, LOD_VALUE_NONE, which says that there is
    // no higher level to go to.
    return currentLod + 1 <= lodCount ? values[size_t(currentLod + 1)] : LOD_VALUE_NONE;
}

void HLodClass::Set_LOD_Bias(float bias)
{
    // Negative values become 0. The level models are not told, because the bias enters this
    // object's own values the next time the arrays are filled; additional models weigh their own
    // levels and need it passed on.
    lodBias = std::max(bias, 0.0f);
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        additionalModels[i].Model->Set_LOD_Bias(lodBias);
}

RenderObjClass* HLodClass::Get_Current_LOD()
{
    if (currentLod >= lodCount || levels[size_t(currentLod)].Count() == 0)
        return nullptr;
    // Only the first model of the level is returned, with a reference for the caller to release.
    RenderObjClass* model = levels[size_t(currentLod)][0].Model;
    model->Add_Ref();
    return model;
}

// ---- decals, snap points, scale, hiding ----

void HLodClass::Create_Decal(DecalGeneratorClass* generator)
{
    // Reaches the models of all levels, so a decal does not vanish when the level changes;
    // Delete_Decal covers the same set.
    For_Each_Node([&](const ModelNodeClass& node, int32_t) { node.Model->Create_Decal(generator); });
}

void HLodClass::Delete_Decal(uint32_t id)
{
    For_Each_Node([&](const ModelNodeClass& node, int32_t) { node.Model->Delete_Decal(id); });
}

int32_t HLodClass::Get_Num_Snap_Points()
{
    return snapPoints != nullptr ? snapPoints->Count() : 0;
}

void HLodClass::Get_Snap_Point(int32_t index, Vector3* point)
{
    if (point == nullptr)
        return;
    *point = snapPoints != nullptr && index >= 0 && index < snapPoints->Count() ? (*snapPoints)[index]
                                                                                : Vector3(0.0f, 0.0f, 0.0f);
}

void HLodClass::Scale(float factor)
{
    if (factor == 1.0f)
        return;
    // The models and the tree are scaled together; otherwise the parts would grow while the
    // distances between their bones stayed the same.
    For_Each_Node([&](const ModelNodeClass& node, int32_t) { node.Model->Scale(factor); });
    if (tree != nullptr)
        tree->Scale(factor);
    Invalidate_Pose();
    if (container != nullptr)
        container->Update_Local_Bounds();
}

void HLodClass::Set_Hidden(bool on)
{
    // Of the parts, only attached particle emitters are given the flag. The others need none to
    // stay undrawn, since Render and Render_Special return at once for a hidden object.
    for (int32_t i = 0; i < additionalModels.Count(); ++i)
        if (additionalModels[i].Model->Get_Class_Id() == CLASS_ID_PARTICLE_EMITTER)
            additionalModels[i].Model->Set_Hidden(on);
    RenderObjClass::Set_Hidden(on);
}

void HLodClass::Set_HTree(const HTreeClass* source)
{
    Animatable3DObjClass::Set_HTree(source);
}
