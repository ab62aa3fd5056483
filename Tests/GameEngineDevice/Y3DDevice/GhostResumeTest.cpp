// Ghosts are display data: a match saved where the device client keeps fogged buildings' pictures
// loads in a headless run (the base ghost manager, no client) and runs on with the same logic CRCs
// for 300 frames as the display run that saved it.

#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGhostObject.h"
#include "Tests/GameEngineDevice/Y3DDevice/GhostFixtures.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace Tests;

// Both runs go this many frames past the save point, so their CRC lists line up index by index.
constexpr uint32_t ResumeFrames = 300;

// Both runs call this, so the loaded match meets the same types and map it was saved with. The
// headless run needs the draw kinds too, since the type text names them.
void loadWorld(ScenarioRunner& s)
{
    for (const ModuleKindBuild& build : drawModuleKindBuilds())
        s.h.logic.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                             MODULE_IFACE_DRAW);
    s.loadTypes(ghostTypes());
    s.setFlatMap(40, 40);
}

// The ghosts are kept apart from the match, so the headless run can check that their block is read
// to its exact end.
struct Saved {
    std::vector<uint8_t> logic;
    std::vector<uint8_t> ghosts;
};

// The display run: huts with pictures taken, saved at frame 10, then 300 frames on.
std::vector<uint32_t> displayRun(Saved& saved)
{
    MemoryFileFactoryClass files;
    files.Add("hut.y3d", hutModelFile());
    Y3DAssetManager assets;
    assets.Set_Load_On_Demand(true);
    ScenarioRunner s;
    loadWorld(s);
    GameClient* const savedClient = TheGameClient;
    GhostObjectManager* const savedGhosts = TheGhostObjectManager;
    // An optional lets the client be destroyed by hand below, before the old global pointer is
    // restored.
    std::optional<TestGameClient> client;
    client.emplace().init();
    Y3DGhostObjectManager ghosts;
    TheGhostObjectManager = &ghosts;
    ghosts.changeLocalPlayer(1);
    std::vector<uint32_t> crcs;
    {
        Object* huts[] = {s.place("TestHut", 1, 55.0f, 55.0f), s.place("TestHut", 2, 155.0f, 75.0f)};
        int32_t pictures = 0;
        for (Object* hut : huts) {
            if (hut->getDrawable() != nullptr)
                hut->getDrawable()->bindToObject(hut);
            PartitionData* entry = hut->friend_getPartitionData();
            // EXPECT with a continue, because ASSERT can't be used in a function that returns a
            // value.
            EXPECT_NE(entry, nullptr);
            if (entry == nullptr)
                continue;
            auto* ghost = static_cast<Y3DGhostObject*>(ghosts.createGhostFor(*hut, *entry));
            ghost->takeSnapshot(1);
            pictures += static_cast<int32_t>(ghost->snapshots(1).size());
        }
        EXPECT_EQ(pictures, 4) << "two draw modules per hut";
        // The CRCs of these 10 frames are dropped. Both blocks are then written with no frame
        // between them, so they describe the same moment.
        s.run(10);
        saved.logic = saveMatch(s.h.logic.logic);
        saved.ghosts = snapshotBytes(ghosts);
        crcs = s.run(ResumeFrames);
    }
    // The pictures are dropped while the client and its drawables still exist, then the globals go
    // back.
    ghosts.reset();
    TheGhostObjectManager = savedGhosts;
    client.reset();
    TheGameClient = savedClient;
    return crcs;
}

// The headless run: the base manager steps over the pictures.
std::vector<uint32_t> headlessRun(const Saved& saved)
{
    ScenarioRunner s;
    loadWorld(s);
    GhostObjectManager* const savedGhosts = TheGhostObjectManager;
    GhostObjectManager base;
    TheGhostObjectManager = &base;
    // The match comes first, because the ghost block names its parent buildings by object id.
    loadMatch(s.h.logic, saved.logic);
    // The result is the number of bytes left over; a picture stepped over with the wrong length
    // would not end at 0.
    EXPECT_EQ(loadSnapshotBytes(base, saved.ghosts), 0u) << "the ghost block is read to its end";
    EXPECT_EQ(base.getLocalPlayerIndex(), 1);
    std::vector<uint32_t> crcs = s.run(ResumeFrames);
    TheGhostObjectManager = savedGhosts;
    return crcs;
}

TEST(GhostResumeTest, ADisplaySaveResumesHeadlessWithTheSameCrcs)
{
    Saved saved;
    const std::vector<uint32_t> display = displayRun(saved);
    // An empty ghost block would let the headless run pass without stepping over a single picture.
    ASSERT_FALSE(saved.ghosts.empty());
    const std::vector<uint32_t> headless = headlessRun(saved);
    ASSERT_EQ(display.size(), headless.size());
    // Index 0 is the first frame after the save. ASSERT stops at the first frame that differs,
    // which is where the two runs part.
    for (std::size_t frame = 0; frame < display.size(); ++frame)
        ASSERT_EQ(display[frame], headless[frame]) << "frame " << frame;
}

} // namespace
