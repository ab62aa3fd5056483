/*
 * Keeps pictures of an object's render models for each player and shows them in the scene in place
 * of the live drawable. Taking a snapshot clones the live models and hides the parent; dropping it
 * brings the parent back. The manager owns the ghosts and keeps them in a used list and a free
 * list, so a removed ghost is reused. A ghost without a parent object is an orphan, known to the
 * partition manager by its own registration. Only the local player's pictures are in the scene.
 * Saving and loading walk the same records in the same order, with counts checked against the
 * bytes left.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGhostObject.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameClient/Drawable/DrawModule.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <cstring>

namespace {

// The smallest records a loader can meet: a snapshot (name length, scale, colour, version,
// transform, sub-object count) and a sub-object (name length, shown flag, transform).
constexpr int64_t MIN_SNAPSHOT_BYTES = 1 + 4 + 4 + 1 + 48 + 4;
// Comes to 50 bytes, the size of a sub-object with an empty name.
constexpr int64_t MIN_SUB_OBJECT_BYTES = 1 + 1 + 48;
// A ghost's record with no snapshot: its parent id, versions, the base part, the info record, the
// sixteen counts and the count of players with snapshots.
constexpr int64_t MIN_GHOST_BYTES = 4 + 1 + 1 + 4 + 4 + 1 + 12 + 12 + 4 + 4 + 4 + 16 + 1;
// Transforms are saved as raw memory, so the check below guards the saved layout: a matrix of
// another size would shift every field after it.
constexpr int32_t TRANSFORM_BYTES = 48;
static_assert(sizeof(Matrix3D) == TRANSFORM_BYTES, "a transform is 12 reals");

// Whether `count` records of at least `size` bytes fit in what the transfer has left (a transfer
// that cannot tell answers -1: writing, or a stream without an end).
bool fitsInRest(const Xfer& xfer, int64_t count, int64_t size)
{
    // Dividing the rest avoids the overflow that count × size could cause. With 120 bytes left and
    // records of 50, 120 / 50 is 2, so a count of 2 passes and 3 does not.
    const int64_t left = xfer.bytesLeftToRead();
    return left < 0 || count <= left / size;
}

void xferTransform(Xfer& xfer, Matrix3D& transform)
{
    xfer.xferUser(&transform, TRANSFORM_BYTES);
}

PartitionManager* cellPartition()
{
    return ThePartitionManager;
}

// Every draw module's render object of the drawable, in module order (modules without one skipped).
template <typename Visit>
void forEachLiveRenderObject(Drawable& drawable, Visit&& visit)
{
    // The module array ends with a null pointer, so no count is needed.
    for (DrawModule* const* module = drawable.drawModules(); *module != nullptr; ++module) {
        if ((*module)->getObjectDrawInterface() == nullptr)
            continue;
        auto* model = dynamic_cast<Y3DModelDraw*>(*module);
        // Modules that are not model draws, or have no model at the moment, are passed over.
        if (model != nullptr && model->renderObject() != nullptr)
            visit(*model->renderObject());
    }
}

} // namespace

// ---- Y3DRenderObjectSnapshot -----------------------------------------------------------------

Y3DRenderObjectSnapshot::~Y3DRenderObjectSnapshot()
{
    if (m_object != nullptr) {
        // Out of the scene first, then the reference is dropped, so the scene does not go on
        // drawing a picture whose ghost is gone.
        m_object->Remove_From_Scene();
        m_object->Release_Ref();
    }
}

DrawableRenderInfo* Y3DRenderObjectSnapshot::sharedEmptyInfo()
{
    // Static, because render objects keep a plain pointer to it for as long as they live. All
    // marked sub-objects share this one record.
    static DrawableRenderInfo empty;
    return &empty;
}

void Y3DRenderObjectSnapshot::applyCopyRules(RenderObjClass& object)
{
    const int32_t count = object.Get_Num_Sub_Objects();
    for (int32_t i = 0; i < count; ++i) {
        // Get_Sub_Object hands back a reference, which the Release_Ref at the end of the loop body
        // returns.
        RenderObjClass* sub = object.Get_Sub_Object(i);
        if (sub == nullptr)
            continue;
        if (sub->Get_Class_Id() == RenderObjClass::CLASS_ID_MESH) {
            if (const auto* mesh = dynamic_cast<MeshClass*>(sub); mesh != nullptr && mesh->Peek_Model() != nullptr) {
                const MaterialInfoClass* materials = mesh->Peek_Model()->Peek_Material_Info();
                for (int32_t m = 0; materials != nullptr && m < materials->Vertex_Material_Count(); ++m) {
                    const VertexMaterialClass* material = materials->Peek_Vertex_Material(m);
                    // Only the mapper of the first stage is looked at, and a material without one
                    // is skipped.
                    const TextureMapperClass* mapper = material != nullptr ? material->Get_Mapper(0) : nullptr;
                    if (mapper != nullptr && mapper->Mapper_ID() == 1) {
                        sub->Set_User_Data(sharedEmptyInfo());
                        // One matching material marks the whole mesh, so the rest need no look.
                        break;
                    }
                }
            }
            const char* name = sub->Get_Name();
            // A firing effect must not stay frozen in the picture. The name may hold the text
            // anywhere, and only meshes are tested, as this lies inside the mesh branch.
            if (name != nullptr && std::strstr(name, "MUZZLEFX") != nullptr)
                sub->Set_Hidden(true);
        }
        sub->Release_Ref();
    }
}

void Y3DRenderObjectSnapshot::take(RenderObjClass* object, DrawableRenderInfo* info, bool copy)
{
    // Lets go of the earlier picture first, so taking again replaces it and taking null just
    // empties the snapshot.
    if (m_object != nullptr) {
        m_object->Remove_From_Scene();
        m_object->Release_Ref();
        m_object = nullptr;
    }
    if (object == nullptr)
        return;
    if (copy) {
        // The clone comes with its own reference, so no Add_Ref is needed on this path. If cloning
        // fails the snapshot stays empty.
        m_object = object->Clone();
        if (m_object == nullptr)
            return;
        // Colour, scale and transform are set by hand to match the live object rather than left to
        // the clone.
        m_object->Set_House_Color(object->Get_House_Color());
        m_object->Set_Object_Scale(object->Get_Object_Scale());
        m_object->Set_Transform(object->Get_Transform());
        if (object->Get_Class_Id() == RenderObjClass::CLASS_ID_HLOD) {
            auto* source = dynamic_cast<Animatable3DObjClass*>(object);
            if (source != nullptr) {
                float frame = 0.0f, speed = 1.0f;
                int32_t frames = 0, mode = 0;
                // Binds the same animation at the current frame, so the picture keeps the pose the
                // object had when it was seen.
                if (HAnimClass* animation = source->Peek_Animation_And_Info(frame, frames, mode, speed))
                    m_object->Set_Animation(animation, frame, mode);
            }
            applyCopyRules(*m_object);
        }
    } else {
        // Without copying, the live object itself is shared, and the extra reference balances the
        // release in the destructor.
        m_object = object;
        m_object->Add_Ref();
    }
    m_object->Set_User_Data(info);
}

void Y3DRenderObjectSnapshot::adopt(RenderObjClass* object, DrawableRenderInfo* info)
{
    // Empties the snapshot through take, then takes over the caller's reference. No Add_Ref
    // follows, so the caller must not release the object afterwards.
    take(nullptr, nullptr, false);
    m_object = object;
    if (m_object != nullptr)
        m_object->Set_User_Data(info);
}

void Y3DRenderObjectSnapshot::addToScene()
{
    // The scene test makes a repeated call harmless: an object already in the scene is not added
    // twice.
    if (m_object != nullptr && !m_object->Is_In_Scene() && TheDrawModuleScene != nullptr)
        m_object->Add_To_Scene(TheDrawModuleScene);
}

void Y3DRenderObjectSnapshot::removeFromScene()
{
    if (m_object != nullptr)
        m_object->Remove_From_Scene();
}

void Y3DRenderObjectSnapshot::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // With no object this is a scratch matrix: on loading the bytes are still read, then thrown
    // away, so the stream stays in step.
    Matrix3D transform = m_object != nullptr ? m_object->Get_Transform() : Matrix3D();
    xferTransform(xfer, transform);
    if (loading && m_object != nullptr)
        m_object->Set_Transform(transform);

    // On loading the count starts at 0 and is replaced by the one in the stream.
    int32_t count = m_object != nullptr && !loading ? m_object->Get_Num_Sub_Objects() : 0;
    xfer.xferInt(count);
    // Checked before the loop, so a damaged count cannot make it run on past the data.
    if (loading && (count < 0 || !fitsInRest(xfer, count, MIN_SUB_OBJECT_BYTES)))
        throw XFER_STATUS_BAD_VALUE;
    for (int32_t i = 0; i < count; ++i) {
        AsciiString name;
        bool shown = false;
        Matrix3D subTransform;
        RenderObjClass* sub = nullptr;
        if (!loading) {
            sub = m_object->Get_Sub_Object(i);
            if (sub != nullptr) {
                // A missing sub-object or name is written as an empty name, which the loader reads
                // in full and matches to nothing.
                name = AsciiString(sub->Get_Name() != nullptr ? sub->Get_Name() : "");
                shown = !sub->Is_Hidden();
                subTransform = sub->Get_Transform();
            }
        }
        xfer.xferAsciiString(name);
        xfer.xferBool(shown);
        xferTransform(xfer, subTransform);
        // Saved sub-objects are found by name, not by index, so a changed order in the model does
        // no harm. Unknown names are skipped after their bytes are read.
        if (loading && m_object != nullptr && !name.isEmpty())
            sub = m_object->Find_Sub_Object(name.str());
        if (loading && sub != nullptr) {
            sub->Set_Hidden(!shown);
            sub->Set_Transform(subTransform);
            // A nested hierarchy has parts of its own, which must be worked out again from the
            // transform just set.
            if (sub->Get_Class_Id() == RenderObjClass::CLASS_ID_HLOD)
                sub->Set_Sub_Object_Transforms_Dirty(true);
        }
        // Balances both ways of getting the sub-object, by index when saving and by name when
        // loading.
        if (sub != nullptr)
            sub->Release_Ref();
    }
    // The sub-objects keep the transforms they were given.
    if (m_object != nullptr)
        m_object->Set_Sub_Object_Transforms_Dirty(false);
}

// ---- Y3DGhostObject --------------------------------------------------------------------------

Y3DGhostObject::Y3DGhostObject()
{
    // Lets code that meets a picture in the scene find its ghost through the render object's user
    // data.
    m_info.ghostObject = this;
}

Y3DGhostObject::~Y3DGhostObject()
{
    for (int32_t player = 0; player < PLAYER_SLOTS; ++player)
        freeSnapshots(player);
}

int32_t Y3DGhostObject::localPlayerIndex()
{
    return TheGhostObjectManager != nullptr ? TheGhostObjectManager->getLocalPlayerIndex() : 0;
}

Drawable* Y3DGhostObject::parentDrawable() const
{
    return m_parentObject != nullptr ? m_parentObject->getDrawable() : nullptr;
}

bool Y3DGhostObject::hasSnapshots(int32_t playerIndex) const
{
    return playerIndex >= 0 && playerIndex < PLAYER_SLOTS &&
           !m_snapshots[static_cast<std::size_t>(playerIndex)].empty();
}

const Y3DGhostObject::SnapshotList& Y3DGhostObject::snapshots(int32_t playerIndex) const
{
    // An empty list that outlives the call, so a player index out of range still gets a valid
    // reference.
    static const SnapshotList none;
    return playerIndex >= 0 && playerIndex < PLAYER_SLOTS ? m_snapshots[static_cast<std::size_t>(playerIndex)] : none;
}

void Y3DGhostObject::addSnapshotsToScene(int32_t playerIndex)
{
    if (playerIndex >= 0 && playerIndex < PLAYER_SLOTS)
        for (const auto& snapshot : m_snapshots[static_cast<std::size_t>(playerIndex)])
            snapshot->addToScene();
}

void Y3DGhostObject::removeSnapshotsFromScene(int32_t playerIndex)
{
    if (playerIndex >= 0 && playerIndex < PLAYER_SLOTS)
        for (const auto& snapshot : m_snapshots[static_cast<std::size_t>(playerIndex)])
            snapshot->removeFromScene();
}

void Y3DGhostObject::freeSnapshots(int32_t playerIndex)
{
    if (playerIndex < 0 || playerIndex >= PLAYER_SLOTS)
        return;
    // Players out of range were turned away above. The list is cleared after its pictures have
    // left the scene.
    removeSnapshotsFromScene(playerIndex);
    m_snapshots[static_cast<std::size_t>(playerIndex)].clear();
}

void Y3DGhostObject::hideParent()
{
    Drawable* drawable = parentDrawable();
    if (drawable == nullptr)
        return;
    // Does two things: the flag marks the drawable as hidden by the shroud, and the loop takes its
    // models out of the scene. showParent undoes both.
    drawable->setShroudHidden(true);
    forEachLiveRenderObject(*drawable, [](RenderObjClass& live) { live.Remove_From_Scene(); });
}

void Y3DGhostObject::showParent()
{
    Drawable* drawable = parentDrawable();
    if (drawable == nullptr)
        return;
    drawable->setShroudHidden(false);
    forEachLiveRenderObject(*drawable, [](RenderObjClass& live) {
        // Models still in the scene are left alone, so showing a parent that was never hidden adds
        // nothing twice.
        if (!live.Is_In_Scene() && TheDrawModuleScene != nullptr)
            live.Add_To_Scene(TheDrawModuleScene);
    });
}

void Y3DGhostObject::takeSnapshot(int32_t playerIndex)
{
    // Pictures are taken for the local player alone; requests for other players are ignored.
    if (playerIndex != localPlayerIndex() || playerIndex < 0 || playerIndex >= PLAYER_SLOTS)
        return;
    Drawable* drawable = parentDrawable();
    // What the player could not see leaves no picture, and any earlier picture stays as it was.
    if (drawable == nullptr || drawable->isHidden() || drawable->isHiddenByStealth() ||
        drawable->stealthLook() == STEALTHLOOK_INVISIBLE)
        return;
    SnapshotList& list = m_snapshots[static_cast<std::size_t>(playerIndex)];
    std::size_t index = 0;
    forEachLiveRenderObject(*drawable, [&](RenderObjClass& live) {
        // Existing entries are filled again in module order and the list grows only when it runs
        // out. With one entry and two live models, the first is replaced and the second added.
        if (index == list.size())
            list.push_back(std::make_unique<Y3DRenderObjectSnapshot>());
        Y3DRenderObjectSnapshot& snapshot = *list[index++];
        snapshot.take(&live, &m_info, true);
        snapshot.addToScene();
    });
    // With nothing to show in its place, the live object stays visible.
    if (list.empty())
        return;
    hideParent();
    // The shape and place are copied into the ghost so that they remain known once the parent
    // object is gone.
    const GeometryInfo& geometry = m_parentObject->getGeometryInfo();
    m_geometryType = geometry.getGeomType();
    m_geometrySmall = geometry.getIsSmall();
    m_geometryMajorRadius = geometry.getMajorRadius();
    m_geometryMinorRadius = geometry.getMinorRadius();
    m_geometryAngle = m_parentObject->getOrientation();
    m_position = *m_parentObject->getPosition();
}

void Y3DGhostObject::dropSnapshot(int32_t playerIndex)
{
    if (playerIndex != localPlayerIndex() || !hasSnapshots(playerIndex))
        return;
    // The pictures leave before the live models return, so the two are not in the scene together.
    // An orphan has no parent to show and just loses its pictures.
    removeSnapshotsFromScene(playerIndex);
    if (m_parentObject != nullptr)
        showParent();
    freeSnapshots(playerIndex);
}

void Y3DGhostObject::setParent(Object* object, PartitionData* entry)
{
    // Parent and partition entry are set as a pair, so one never refers to a different object than
    // the other. Both are null for a ghost on the free list.
    m_parentObject = object;
    m_partitionData = entry;
}

void Y3DGhostObject::loadSnapshots(Xfer& xfer, int32_t playerIndex, uint8_t count)
{
    SnapshotList& list = m_snapshots[static_cast<std::size_t>(playerIndex)];
    // Null when the asset manager is of another kind; the plain creation call below then serves
    // instead of the one that takes scale and colour.
    auto* variants = dynamic_cast<Y3DAssetManager*>(TheAssetManager);
    for (uint8_t i = 0; i < count; ++i) {
        AsciiString name;
        float scale = 1.0f;
        uint32_t colour = 0;
        xfer.xferAsciiString(name);
        xfer.xferReal(scale);
        xfer.xferUnsignedInt(colour);
        RenderObjClass* object = nullptr;
        if (!name.isEmpty() && TheAssetManager != nullptr)
            object = variants != nullptr ? variants->Create_Render_Obj_Variant(name.str(), scale, colour)
                                         : TheAssetManager->Create_Render_Obj(name.str());
        if (object != nullptr) {
            object->Set_Object_Scale(scale);
            object->Set_House_Color(colour);
            // Applied here too, because the model is made new from its name and not cloned in
            // take.
            Y3DRenderObjectSnapshot::applyCopyRules(*object);
        }
        auto snapshot = std::make_unique<Y3DRenderObjectSnapshot>();
        // Hands over the reference from the creation call. A null object is allowed and gives an
        // empty snapshot that still reads its record.
        snapshot->adopt(object, &m_info);
        xfer.xferSnapshot(snapshot.get());
        // A model this process cannot make leaves no picture; its record was still read whole.
        if (object == nullptr)
            continue;
        // All players' pictures are loaded, but only the local player's are shown.
        if (playerIndex == localPlayerIndex())
            snapshot->addToScene();
        list.push_back(std::move(snapshot));
    }
}

void Y3DGhostObject::applyLoadedStatuses()
{
    auto* entry = dynamic_cast<CellPartitionData*>(m_partitionData);
    for (int32_t player = 0; player < PLAYER_SLOTS; ++player) {
        int32_t& status = m_loadedStatuses[static_cast<std::size_t>(player)];
        // Without an entry the status is dropped, so an orphan must be registered with the
        // partition before this runs.
        if (status != NO_STATUS && entry != nullptr)
            entry->setPreviousShroudedness(player, status);
        // Cleared after use, so a second call changes nothing.
        status = NO_STATUS;
    }
}

void Y3DGhostObject::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // The parent is remembered because the base part also transfers it, and a failed or
    // contradictory record must not leave another object there.
    Object* const given = m_parentObject;
    try {
        GhostObject::xfer(xfer);
    } catch (...) {
        // Put back before the error goes on, so a later cleanup still shows the right parent
        // again.
        m_parentObject = given;
        throw;
    }
    // The manager's record named the parent already; a ghost record naming another would leave the
    // ghost holding one object's partition entry for another.
    if (loading && m_parentObject != given) {
        m_parentObject = given;
        throw XFER_STATUS_BAD_VALUE;
    }

    xfer.xferUnsignedInt(m_info.id);
    xfer.xferUnsignedInt(m_info.renderFlags);
    DrawableID drawableId = static_cast<DrawableID>(0);
    // Pointers cannot be saved, so the drawable goes out as its id, with 0 for none, and is looked
    // up again on loading.
    if (!loading && m_info.drawable != nullptr)
        drawableId = m_info.drawable->drawableId();
    xfer.xferDrawableID(drawableId);
    if (loading)
        m_info.drawable = drawableId != static_cast<DrawableID>(0) && TheGameClient != nullptr
                              ? TheGameClient->drawableById(drawableId)
                              : nullptr;

    for (int32_t player = 0; player < PLAYER_SLOTS; ++player) {
        SnapshotList& list = m_snapshots[static_cast<std::size_t>(player)];
        // The count is stored in one byte, so 255 is the largest list that can be written; 256
        // would wrap to 0.
        if (!loading && list.size() >= 256)
            throw ERROR_BAD_INI; // 0xDEAD0006: the count does not fit its byte
        uint8_t count = static_cast<uint8_t>(list.size());
        xfer.xferUnsignedByte(count);
        if (loading) {
            // The smallest snapshot record takes 62 bytes, so a count of 3 needs at least 186
            // bytes left.
            if (!fitsInRest(xfer, count, MIN_SNAPSHOT_BYTES))
                throw XFER_STATUS_BAD_VALUE;
            // Pictures from before the load leave the scene here; otherwise the loaded ones would
            // be added behind them.
            freeSnapshots(player);
            loadSnapshots(xfer, player, count);
            continue;
        }
        for (const auto& snapshot : list) {
            RenderObjClass* object = snapshot->renderObject();
            // Name, scale and colour go first because the loader needs them to make the model
            // before the snapshot record can be applied to it.
            AsciiString name(object != nullptr ? object->Get_Name() : "");
            float scale = object != nullptr ? object->Get_Object_Scale() : 1.0f;
            uint32_t colour = object != nullptr ? object->Get_House_Color() : 0;
            xfer.xferAsciiString(name);
            xfer.xferReal(scale);
            xfer.xferUnsignedInt(colour);
            xfer.xferSnapshot(snapshot.get());
        }
    }

    // Loaded pictures for the local player stand in for the live object, as after takeSnapshot, so
    // the parent is hidden again.
    if (loading && m_parentObject != nullptr && hasSnapshots(localPlayerIndex()))
        hideParent();
    // Players without a status in the record must end with NO_STATUS and not with one from an
    // earlier load.
    if (loading)
        m_loadedStatuses.fill(NO_STATUS);

    auto* entry = dynamic_cast<CellPartitionData*>(m_partitionData);
    uint8_t players = 0;
    // On loading this count is overwritten by the one in the stream.
    for (int32_t player = 0; player < PLAYER_SLOTS; ++player)
        players += hasSnapshots(player) ? 1 : 0;
    xfer.xferUnsignedByte(players);
    if (loading) {
        // Each entry takes 5 bytes: one for the player index and four for the status.
        if (!fitsInRest(xfer, players, 5))
            throw XFER_STATUS_BAD_VALUE;
        for (uint8_t i = 0; i < players; ++i) {
            uint8_t player = 0;
            int32_t status = 0;
            xfer.xferUnsignedByte(player);
            xfer.xferUser(&status, sizeof(status));
            // Tested before the index is used, since the byte may hold up to 255.
            if (player >= PLAYER_SLOTS)
                throw XFER_STATUS_BAD_VALUE;
            m_loadedStatuses[player] = status;
        }
        // An orphan has no partition entry yet, so its statuses wait in m_loadedStatuses until the
        // manager has registered it and calls applyLoadedStatuses.
        if (entry != nullptr)
            applyLoadedStatuses();
        return;
    }
    for (int32_t player = 0; player < PLAYER_SLOTS; ++player) {
        if (!hasSnapshots(player))
            continue;
        uint8_t index = static_cast<uint8_t>(player);
        // The order, index then status, matches the loader above; without an entry the status is
        // written as 0.
        int32_t status = entry != nullptr ? entry->getPreviousShroudedness(player) : 0;
        xfer.xferUnsignedByte(index);
        xfer.xferUser(&status, sizeof(status));
    }
}

// ---- Y3DGhostObjectManager -------------------------------------------------------------------

Y3DGhostObjectManager::~Y3DGhostObjectManager()
{
    // The ghosts leave the scene and both lists are emptied of live links before m_ghosts destroys
    // them.
    reset();
    m_freeList = nullptr;
    m_ghosts.clear();
}

int32_t Y3DGhostObjectManager::usedCount() const
{
    int32_t count = 0;
    for (const Y3DGhostObject* ghost = m_usedList; ghost != nullptr; ghost = ghost->m_nextGhost)
        ++count;
    return count;
}

int32_t Y3DGhostObjectManager::freeCount() const
{
    int32_t count = 0;
    for (const Y3DGhostObject* ghost = m_freeList; ghost != nullptr; ghost = ghost->m_nextGhost)
        ++count;
    return count;
}

Y3DGhostObject* Y3DGhostObjectManager::addGhost(Object* object, PartitionData* entry)
{
    // Reuses the head of the free list if there is one. Otherwise the new ghost is stored in
    // m_ghosts, which owns it; the two lists hold plain pointers.
    Y3DGhostObject* ghost = m_freeList;
    if (ghost != nullptr) {
        m_freeList = ghost->m_nextGhost;
    } else {
        m_ghosts.push_back(std::make_unique<Y3DGhostObject>());
        ghost = m_ghosts.back().get();
    }
    // Goes in at the head of the used list, which is linked both ways so that removeGhost can take
    // out any member without a search.
    ghost->m_previousGhost = nullptr;
    ghost->m_nextGhost = m_usedList;
    if (m_usedList != nullptr)
        m_usedList->m_previousGhost = ghost;
    m_usedList = ghost;
    ghost->setParent(object, entry);
    // A reused ghost still has the render info of its former parent, so the drawable is cleared.
    ghost->renderInfo().drawable = nullptr;
    ghost->renderInfo().ghostObject = ghost;
    return ghost;
}

GhostObject* Y3DGhostObjectManager::createGhostFor(Object& object, PartitionData& entry)
{
    // No ghosts are made while the map boundary changes or loading holds the lock. The manager's
    // own loader calls addGhost directly and is not stopped by this.
    if (m_updatingMapBoundary || m_loadLock)
        return nullptr;
    return addGhost(&object, &entry);
}

void Y3DGhostObjectManager::removeGhost(Y3DGhostObject* ghost)
{
    if (ghost == nullptr)
        return;
    // The parent comes back into view while the ghost still knows it; setParent further down
    // forgets it.
    if (ghost->hasSnapshots(m_localPlayerIndex)) {
        ghost->removeSnapshotsFromScene(m_localPlayerIndex);
        if (ghost->getParentObject() != nullptr)
            ghost->showParent();
    }
    for (int32_t player = 0; player < Y3DGhostObject::PLAYER_SLOTS; ++player)
        ghost->freeSnapshots(player);
    // Unlinks from the used list. With no previous ghost it is the head, so the head moves on
    // instead.
    if (ghost->m_previousGhost != nullptr)
        ghost->m_previousGhost->m_nextGhost = ghost->m_nextGhost;
    else if (m_usedList == ghost)
        m_usedList = ghost->m_nextGhost;
    if (ghost->m_nextGhost != nullptr)
        ghost->m_nextGhost->m_previousGhost = ghost->m_previousGhost;
    // The free list uses the forward link alone, so the back link stays null there.
    ghost->m_previousGhost = nullptr;
    ghost->m_nextGhost = m_freeList;
    ghost->setParent(nullptr, nullptr);
    m_freeList = ghost;
}

void Y3DGhostObjectManager::destroyGhost(GhostObject* ghost)
{
    // Only ghosts of this manager are ever handed back.
    removeGhost(static_cast<Y3DGhostObject*>(ghost));
}

void Y3DGhostObjectManager::reset()
{
    PartitionManager* partition = cellPartition();
    for (Y3DGhostObject* ghost = m_usedList; ghost != nullptr;) {
        // Kept before the removal, because removeGhost points m_nextGhost into the free list and
        // the walk would go on there.
        Y3DGhostObject* next = ghost->m_nextGhost;
        if (ghost->getParentObject() == nullptr) {
            // Orphans have to be taken out of the partition themselves, as no parent object stands
            // for them there.
            if (partition != nullptr)
                partition->unregisterGhostObject(ghost);
            removeGhost(ghost);
        }
        ghost = next;
    }
    // What remains has parents. Each removal takes the head off the used list, so the loop ends.
    while (m_usedList != nullptr)
        removeGhost(m_usedList);
}

void Y3DGhostObjectManager::changeLocalPlayer(int32_t playerIndex)
{
    const int32_t previous = m_localPlayerIndex;
    for (Y3DGhostObject* ghost = m_usedList; ghost != nullptr; ghost = ghost->m_nextGhost) {
        // Decides what happens to the parent: if both players have pictures it stays hidden, if
        // only the new one has it is hidden now, and if only the old one had it is shown again.
        const bool oldHad = ghost->hasSnapshots(previous);
        ghost->removeSnapshotsFromScene(previous);
        if (ghost->hasSnapshots(playerIndex)) {
            ghost->addSnapshotsToScene(playerIndex);
            if (!oldHad)
                ghost->hideParent();
        } else if (oldHad) {
            ghost->showParent();
        }
    }
    // Changed last, after the whole walk has worked with the old index.
    m_localPlayerIndex = playerIndex;
}

void Y3DGhostObjectManager::refreshOrphans()
{
    PartitionManager* partition = cellPartition();
    for (Y3DGhostObject* ghost = m_usedList; ghost != nullptr;) {
        // Taken first, since the ghost may move to the free list below.
        Y3DGhostObject* next = ghost->m_nextGhost;
        if (ghost->getParentObject() == nullptr) {
            if (auto* entry = dynamic_cast<CellPartitionData*>(ghost->friend_getPartitionData())) {
                // May drop the picture through the partition's hooks.
                entry->invalidateShroudedness(m_localPlayerIndex);
                // Called for its effect, not its result: the value was just made invalid, so it is
                // worked out again and a change can reach the ghost.
                entry->getShroudedness(m_localPlayerIndex);
            }
            // An orphan with no picture left for the local player serves no purpose here and goes
            // back to the free list. Its partition registration is ended first, while its entry is
            // still set.
            if (!ghost->hasSnapshots(m_localPlayerIndex)) {
                if (partition != nullptr)
                    partition->unregisterGhostObject(ghost);
                ghost->friend_setPartitionData(nullptr);
                removeGhost(ghost);
            }
        }
        ghost = next;
    }
}

void Y3DGhostObjectManager::releaseAllPartitionData()
{
    PartitionManager* partition = cellPartition();
    for (Y3DGhostObject* ghost = m_usedList; ghost != nullptr; ghost = ghost->m_nextGhost) {
        // A parent's entry belongs to the object, so just its link to the ghost is cut. An
        // orphan's own registration is ended instead.
        if (Object* parent = ghost->getParentObject()) {
            if (auto* entry = dynamic_cast<CellPartitionData*>(parent->friend_getPartitionData()))
                entry->friend_setGhostObject(nullptr);
        } else if (partition != nullptr) {
            partition->unregisterGhostObject(ghost);
        }
        // The ghost keeps its pictures but no entry until restoreAllPartitionData links it again.
        ghost->friend_setPartitionData(nullptr);
    }
}

void Y3DGhostObjectManager::restoreAllPartitionData()
{
    PartitionManager* partition = cellPartition();
    for (Y3DGhostObject* ghost = m_usedList; ghost != nullptr; ghost = ghost->m_nextGhost) {
        if (Object* parent = ghost->getParentObject()) {
            auto* entry = dynamic_cast<CellPartitionData*>(parent->friend_getPartitionData());
            // Links both ways again. If the parent has no entry, the ghost's own is set to null as
            // well.
            if (entry != nullptr)
                entry->friend_setGhostObject(ghost);
            ghost->friend_setPartitionData(entry);
        } else if (partition != nullptr) {
            partition->registerGhostObject(ghost);
        }
        auto* entry = dynamic_cast<CellPartitionData*>(ghost->friend_getPartitionData());
        if (entry == nullptr)
            continue;
        // The entries may be new and know no earlier status. A player who holds a picture saw the
        // object before and has it under fog now, so that status is set for each such player.
        for (int32_t player = 0; player < Y3DGhostObject::PLAYER_SLOTS; ++player)
            if (ghost->hasSnapshots(player))
                entry->setPreviousShroudedness(player, SHROUDEDNESS_FOGGED);
    }
}

// The block is a count, then for each ghost the parent's object id and the ghost's record. The id
// comes first because the loader must attach the parent before the record is read.
void Y3DGhostObjectManager::xfer(Xfer& xfer)
{
    // The version and the base part (the base's own loader steps over the rest of the block).
    if (!xferManagerPart(xfer))
        return;

    if (xfer.mode() != XFER_MODE_LOAD) {
        uint16_t count = static_cast<uint16_t>(usedCount());
        xfer.xferUnsignedShort(count);
        uint16_t written = 0;
        // The second test keeps the number of records equal to the count already written.
        for (Y3DGhostObject* ghost = m_usedList; ghost != nullptr && written < count;
             ghost = ghost->m_nextGhost, ++written) {
            // An orphan is written with INVALID_ID, which the loader turns back into a ghost
            // without a parent.
            ObjectID parent = ghost->getParentObject() != nullptr ? ghost->getParentObject()->getID() : INVALID_ID;
            xfer.xferObjectID(parent);
            xfer.xferSnapshot(ghost);
        }
        return;
    }

    uint16_t count = 0;
    xfer.xferUnsignedShort(count);
    // A ghost record holds at least its parent id and its fixed fields.
    if (!fitsInRest(xfer, count, MIN_GHOST_BYTES))
        throw XFER_STATUS_BAD_VALUE;
    PartitionManager* partition = cellPartition();
    Y3DGhostObject* previous = nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        ObjectID parentId = INVALID_ID;
        xfer.xferObjectID(parentId);
        // A parent that cannot be found gives null, and the ghost is then handled as an orphan.
        Object* parent =
            parentId != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(parentId) : nullptr;
        auto* entry = parent != nullptr ? dynamic_cast<CellPartitionData*>(parent->friend_getPartitionData()) : nullptr;
        Y3DGhostObject* ghost = addGhost(parent, entry);
        // The loaded ghosts keep their saved order (addGhost puts each at the head), so the block
        // saves again to the same bytes.
        if (previous != nullptr) {
            // Moves the new ghost from the head to just behind the last one loaded. With A loaded
            // and B just added, the list is B, A; the head goes back to A, B is linked after it,
            // and the list reads A, B.
            m_usedList = ghost->m_nextGhost;
            m_usedList->m_previousGhost = nullptr;
            ghost->m_previousGhost = previous;
            // Keeps whatever followed the previous ghost, so ghosts already in the list before the
            // load stay linked at its end.
            ghost->m_nextGhost = previous->m_nextGhost;
            if (ghost->m_nextGhost != nullptr)
                ghost->m_nextGhost->m_previousGhost = ghost;
            previous->m_nextGhost = ghost;
        }
        previous = ghost;
        // The parent's entry learns of its ghost before the record is read, so both sides are
        // linked when the saved statuses are applied to that entry.
        if (entry != nullptr)
            entry->friend_setGhostObject(ghost);
        xfer.xferSnapshot(ghost);
        // An orphan joins the partition once its shape is known, then takes its saved statuses.
        if (parent == nullptr && partition != nullptr)
            partition->registerGhostObject(ghost);
        // Does nothing for a ghost whose statuses were already applied inside its own xfer, as
        // they were cleared there.
        ghost->applyLoadedStatuses();
    }
}

std::unique_ptr<GhostObjectManager> makeY3DGhostObjectManager()
{
    return std::make_unique<Y3DGhostObjectManager>();
}
