// Fogged buildings' pictures: snapshots copy the live models (hiding "MUZZLEFX"), replace them in the
// scene and hide the drawable; stealth and the local player rule when a picture is taken or shown;
// the manager's locks, free list and save (save -> load -> save, the bounded loaders and their
// refusals, and the headless manager stepping over a display peer's pictures).
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGhostObject.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/GhostFixtures.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// Each test gets a client harness with the draw modules registered, an in-memory model file, a
// scene and a ghost manager installed as the global one, with player 1 as local player. A test
// places a building, asks for its ghost, takes pictures and compares the copies with the live
// models reached through the drawable. The constructor swaps several globals and the destructor
// puts them back or clears them, so teardown has to run while the harness, the assets and the
// scene still exist.
class GhostWorld : public ::testing::Test {
protected:
    GhostWorld()
    {
        // The kinds go in before ghostTypes() is parsed, because its objects name Y3DModelDraw
        // modules.
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_DRAW);
        client.h.load(ghostTypes());
        TheThingClient = &client.client;
        assets.Set_Load_On_Demand(true);
        // Both names carry the same bytes, which hold both HLods, so HutB is found whichever of
        // the two files a lookup opens.
        files.Add("hut.y3d", hutModelFile());
        files.Add("hutb.y3d", hutModelFile());
        TheDrawModuleScene = scene;
        YY3D::Sync(1000);
        client.h.logic.setLoadingGame(true);
        m_savedGhosts = TheGhostObjectManager;
        TheGhostObjectManager = &ghosts;
        // Pictures are taken only for the local player, so the tests below use index 1 and treat 2
        // and 3 as other players.
        ghosts.changeLocalPlayer(1);
    }
    ~GhostWorld() override
    {
        // Ghosts go first: dropping a picture puts the live model back into the scene and unhides
        // the drawable, so both must still be there.
        ghosts.reset();
        TheGhostObjectManager = m_savedGhosts;
        client.h.logic.setLoadingGame(false);
        // The head is read again on each pass, as discarding a drawable takes it off the list.
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        // The scene is a raw pointer made with new, so the fixture gives up its own reference
        // here, after the drawables that used it are gone.
        scene->Release_Ref();
        TheThingClient = &client.h.client;
    }

    Object* place(const char* type)
    {
        Object* object = client.h.create(type);
        object->getDrawable()->bindToObject(object);
        object->setPosition(Coord3D{50.0f, 60.0f, 0.0f});
        return object;
    }
    // The cast holds because the manager is the Y3D one. A refused request comes back as null and
    // stays null through the cast.
    Y3DGhostObject* ghostOf(Object* object)
    {
        return static_cast<Y3DGhostObject*>(ghosts.createGhostFor(*object, partitionEntry));
    }
    // Reads the modules without pushing pending model conditions, so looking at the model doesn't
    // change it. Null means that the module is no Y3DModelDraw or has no model in its current
    // state; the index must be one the type has (0 or 1 for TestHut).
    static RenderObjClass* live(Object* object, int module = 0)
    {
        auto* draw = dynamic_cast<Y3DModelDraw*>(object->getDrawable()->drawModulesWithoutPush()[module]);
        return draw != nullptr ? draw->renderObject() : nullptr;
    }
    // Find_Sub_Object hands out a reference, so it is released once the flag is read. A missing
    // sub-object fails the test and counts as not hidden.
    static bool subHidden(RenderObjClass* object, const char* name)
    {
        RenderObjClass* sub = object->Find_Sub_Object(name);
        EXPECT_NE(sub, nullptr) << name;
        const bool hidden = sub != nullptr && sub->Is_Hidden();
        if (sub != nullptr)
            sub->Release_Ref();
        return hidden;
    }
    std::vector<uint8_t> saved()
    {
        SaveMemoryXfer save;
        ghosts.xfer(save);
        return save.bytes();
    }

    ClientHarness client;
    MemoryFileFactoryClass files;
    Y3DAssetManager assets;
    SimpleSceneClass* scene = new SimpleSceneClass;
    Y3DGhostObjectManager ghosts;
    RecordingPartitionData partitionEntry;

private:
    GhostObjectManager* m_savedGhosts = nullptr;
};

using GhostObjectTest = GhostWorld;
using GhostSaveTest = GhostWorld;

TEST_F(GhostObjectTest, ASnapshotReplacesTheLiveModelWithACopyThatHidesMuzzleEffects)
{
    Object* hut = place("TestHut");
    Y3DGhostObject* ghost = ghostOf(hut);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(live(hut), nullptr);
    EXPECT_TRUE(live(hut)->Is_In_Scene());
    EXPECT_FALSE(subHidden(live(hut), "MUZZLEFX01"));

    // The refused call comes first, while the ghost is empty, so a picture stored for player 2
    // could not be mistaken for an older one.
    ghost->takeSnapshot(2); // not the local player: nothing
    EXPECT_FALSE(ghost->hasSnapshots(2));
    ghost->takeSnapshot(1);
    ASSERT_EQ(ghost->snapshots(1).size(), 2u) << "one per draw module with a render object";
    RenderObjClass* copy = ghost->snapshots(1)[0]->renderObject();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, live(hut));
    EXPECT_STREQ(copy->Get_Name(), "Hut");
    EXPECT_TRUE(copy->Is_In_Scene());
    // The user data is the address of the ghost's own render info, so a copy found in the scene
    // leads back to its ghost.
    EXPECT_EQ(copy->Get_User_Data(), &ghost->renderInfo());
    EXPECT_TRUE(subHidden(copy, "MUZZLEFX01"));
    EXPECT_FALSE(subHidden(live(hut), "MUZZLEFX01")) << "the live model keeps its effects";
    EXPECT_FALSE(live(hut)->Is_In_Scene());
    EXPECT_TRUE(hut->getDrawable()->isShroudHidden());
    EXPECT_FLOAT_EQ(ghost->getPosition().x, 50.0f);

    // Dropping undoes both halves of the swap: the live model returns to the scene and the
    // drawable is shown.
    ghost->dropSnapshot(1);
    EXPECT_FALSE(ghost->hasSnapshots(1));
    EXPECT_TRUE(live(hut)->Is_In_Scene());
    EXPECT_FALSE(hut->getDrawable()->isShroudHidden());
}

TEST_F(GhostObjectTest, AStealthHiddenBuildingKeepsItsPreviousSnapshot)
{
    Object* hut = place("TestHut");
    Y3DGhostObject* ghost = ghostOf(hut);
    ghost->takeSnapshot(1);
    RenderObjClass* before = ghost->snapshots(1)[0]->renderObject();
    hut->getDrawable()->setStealthLook(STEALTHLOOK_INVISIBLE);
    ghost->takeSnapshot(1);
    ASSERT_EQ(ghost->snapshots(1).size(), 2u);
    // The same pointer as before shows that the second call kept the old copy instead of building
    // an equal one.
    EXPECT_EQ(ghost->snapshots(1)[0]->renderObject(), before);
}

TEST_F(GhostObjectTest, FewerDrawModelsRefreshTheFirstSnapshotsAndKeepTheRest)
{
    Object* hut = place("TestHut");
    Y3DGhostObject* ghost = ghostOf(hut);
    ghost->takeSnapshot(1);
    ASSERT_EQ(ghost->snapshots(1).size(), 2u);
    RenderObjClass* second = ghost->snapshots(1)[1]->renderObject();
    ModelConditionFlags damaged;
    damaged.set(ModelConditionFlags::bitOf("DAMAGED"));
    hut->getDrawable()->replaceModelConditionBits(damaged);
    // live() reads without a push, so without this call it would still see the undamaged models
    // and the null check below would fail.
    hut->getDrawable()->drawModules(); // pushes the conditions
    ASSERT_NE(live(hut, 0), nullptr);
    ASSERT_EQ(live(hut, 1), nullptr) << "the second module has no model when damaged";
    // Slots are filled in order from the models that exist. Before, they held Hut and Hut; now
    // only module 0 has a model, so slot 0 becomes HutB, slot 1 keeps its old copy and the size
    // stays 2.
    ghost->takeSnapshot(1);
    ASSERT_EQ(ghost->snapshots(1).size(), 2u);
    EXPECT_STREQ(ghost->snapshots(1)[0]->renderObject()->Get_Name(), "HutB");
    EXPECT_EQ(ghost->snapshots(1)[1]->renderObject(), second);
}

TEST_F(GhostObjectTest, SwitchingTheLocalPlayerShowsTheLiveBuildingOrThePicture)
{
    Object* hut = place("TestHut");
    Y3DGhostObject* ghost = ghostOf(hut);
    ghost->takeSnapshot(1);
    RenderObjClass* copy = ghost->snapshots(1)[0]->renderObject();
    // Player 3 has no picture, so the live building shows. The copy for player 1 leaves the scene
    // but stays stored, which is why the same pointer can be checked again after switching back.
    ghosts.changeLocalPlayer(3);
    EXPECT_FALSE(copy->Is_In_Scene());
    EXPECT_TRUE(live(hut)->Is_In_Scene());
    EXPECT_FALSE(hut->getDrawable()->isShroudHidden());
    ghosts.changeLocalPlayer(1);
    EXPECT_TRUE(copy->Is_In_Scene());
    EXPECT_FALSE(live(hut)->Is_In_Scene());
    EXPECT_TRUE(hut->getDrawable()->isShroudHidden());
}

TEST_F(GhostObjectTest, EitherLockRefusesGhostsAndRemovedGhostsAreReused)
{
    Object* hut = place("TestHut");
    ghosts.setUpdatingMapBoundary(true);
    EXPECT_EQ(ghosts.createGhostFor(*hut, partitionEntry), nullptr);
    // One lock is released before the other is set, so each refusal is down to a single lock.
    ghosts.setUpdatingMapBoundary(false);
    ghosts.setLoadLock(true);
    EXPECT_EQ(ghosts.createGhostFor(*hut, partitionEntry), nullptr);
    ghosts.setLoadLock(false);
    Y3DGhostObject* ghost = ghostOf(hut);
    ghost->takeSnapshot(1);
    ghosts.destroyGhost(ghost);
    EXPECT_TRUE(live(hut)->Is_In_Scene()) << "removing shows the building again";
    EXPECT_EQ(ghosts.usedCount(), 0);
    EXPECT_EQ(ghosts.freeCount(), 1);
    EXPECT_EQ(ghostOf(hut), ghost) << "taken from the free list";
    // Null must be accepted; there is nothing to check beyond the call returning.
    ghosts.destroyGhost(nullptr);
}

TEST_F(GhostSaveTest, SaveLoadSaveGivesTheSameBytes)
{
    Object* hut = place("TestHut");
    Y3DGhostObject* ghost = ghostOf(hut);
    ghost->takeSnapshot(1);
    // A second hut without a ghost, so the parent check after loading can tell the saved building
    // from another of its type.
    place("TestHut");
    const std::vector<uint8_t> first = saved();
    // Clears the ghosts and shows the building again, so the hidden state checked after the load
    // can only come from the load.
    ghosts.reset();
    EXPECT_FALSE(hut->getDrawable()->isShroudHidden());

    LoadMemoryXfer load(first);
    // The lock is set as it would be during a load; reading the block has to release it.
    ghosts.setLoadLock(true);
    ghosts.xfer(load);
    EXPECT_FALSE(ghosts.isLoadLocked());
    EXPECT_EQ(load.bytesLeftToRead(), 0);
    ASSERT_EQ(ghosts.usedCount(), 1);
    Y3DGhostObject* loaded = ghosts.firstUsed();
    EXPECT_EQ(loaded->getParentObject(), hut);
    ASSERT_EQ(loaded->snapshots(1).size(), 2u);
    RenderObjClass* copy = loaded->snapshots(1)[0]->renderObject();
    EXPECT_TRUE(copy->Is_In_Scene());
    EXPECT_TRUE(subHidden(copy, "MUZZLEFX01"));
    EXPECT_TRUE(hut->getDrawable()->isShroudHidden()) << "the parent is hidden again";
    EXPECT_EQ(saved(), first);

    // A headless process keeps the base manager: it reads the index and steps over the pictures.
    GhostObjectManager headless;
    LoadMemoryXfer plain(first);
    headless.xfer(plain);
    EXPECT_EQ(plain.bytesLeftToRead(), 0);
    EXPECT_EQ(headless.getLocalPlayerIndex(), 1);
}

TEST_F(GhostSaveTest, RefusalsOfTheLoaders)
{
    Object* hut = place("TestHut");
    ghostOf(hut)->takeSnapshot(1);
    const std::vector<uint8_t> bytes = saved();
    ghosts.reset();

    // A parent id that names no object any more.
    client.h.logic.destroyObject(hut);
    // The destroyed object is gone only after a frame has run, so the saved parent id then finds
    // nothing.
    client.h.runFrame();
    try {
        LoadMemoryXfer load(bytes);
        ghosts.xfer(load);
        ADD_FAILURE() << "loaded a ghost of a missing parent";
    } catch (ErrorCode code) {
        EXPECT_EQ(static_cast<uint32_t>(code), 0xDEAD0006u);
    }
    // The load stopped partway, so whatever it had created is cleared before the next case.
    ghosts.reset();

    // A sub-object count beyond the bytes left is refused before anything is read.
    std::vector<uint8_t> record(1 + 48, 0);
    record[0] = 1;
    const int32_t count = 1000000;
    record.resize(record.size() + 4);
    std::memcpy(record.data() + 49, &count, 4);
    Y3DRenderObjectSnapshot snapshot;
    LoadMemoryXfer load(record);
    try {
        snapshot.xfer(load);
        ADD_FAILURE() << "read a sub-object count beyond the record";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }

    // A ghost count beyond the block.
    std::vector<uint8_t> header{1, 1, 1, 0, 0, 0, 0xFF, 0xFF};
    LoadMemoryXfer many(header);
    try {
        ghosts.xfer(many);
        ADD_FAILURE() << "read 65535 ghosts from 8 bytes";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }
    EXPECT_EQ(ghosts.usedCount(), 0);
}

TEST_F(GhostSaveTest, AListOf256SnapshotsCannotBeSaved)
{
    Object* tower = place("TestTower");
    Y3DGhostObject* ghost = ghostOf(tower);
    ghost->takeSnapshot(1);
    // Taking the pictures has no such limit; only the save does. The count is stored in one byte,
    // which ends at 255, so 256 would wrap to 0 and the save must throw instead.
    ASSERT_EQ(ghost->snapshots(1).size(), 256u);
    SaveMemoryXfer save;
    try {
        ghosts.xfer(save);
        ADD_FAILURE() << "saved 256 snapshots in a byte";
    } catch (ErrorCode code) {
        EXPECT_EQ(static_cast<uint32_t>(code), 0xDEAD0006u);
    }
}

} // namespace
