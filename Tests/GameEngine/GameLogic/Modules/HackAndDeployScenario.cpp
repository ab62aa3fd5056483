// The sample hacker and the sample artillery with the real players: the hacker unpacks, hacks and
// its player's money rises at the logged frames; the artillery deploys against a target in range,
// fires, packs up when ordered away and drives off. A run without drawables and a run loaded from a
// save made in the middle of the unpacking give the same checksums every frame.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DeployStyleAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HackInternetAIUpdate.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/TwoSideScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// HackAndDeployMatch builds a match, startHackAndDeploy adds the units and orders, and
// runHackAndDeploy steps it and records a checksum per frame and the milestone frames in a
// MatchRun. The test plays one full match with saving on and checks its milestones, then holds two
// more matches against that record: one started the same way with the drawable client removed, one
// whose units come only from the first run's save. The runs all stop at this frame, so their
// checksum lists line up from the end.
constexpr uint32_t END_FRAME = 400;
// The artillery is sent away once it has fired.
constexpr uint32_t MOVE_ORDER_FRAME = 200;

class HackAndDeployMatch : public TwoSideScenario {
public:
    HackAndDeployMatch(const char* source, bool drawables)
    {
        useLogicModuleKinds(s.h.logic.modules);
        s.h.logic.upgrades.addUpgrade("Upgrade_SampleArmor");
        s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(), sampleFile(source, "Weapon.ini"), &message,
                                     INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        const std::string units = sampleFile(source, "Object/SampleUnits.ini");
        const std::string types = objectBlock(units, "SampleHacker") + objectBlock(units, "SampleArtillery") +
                                  objectBlock(units, "SampleShell") +
                                  "Object Target\n  KindOf = STRUCTURE IMMOBILE\n  Geometry = BOX\n"
                                  "  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
                                  "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100000\n"
                                  "    InitialHealth = 100000\n  End\nEnd\n";
        // The weapon definitions are already loaded when the object types are read here, and the
        // weapon store is post-processed only after that.
        startMatch("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 1000\nEnd\n", types.c_str(), 96, 96);
        weapons.postProcessLoad();
        m_client = TheThingClient;
        // The client is taken away only once the match is set up, so both variants start alike;
        // the units made later by startHackAndDeploy come into being without it.
        if (!drawables)
            TheThingClient = nullptr;
    }
    // TheThingClient is global, so a match run without drawables has to put it back, or the next
    // match of the same test would find it null. This body runs before the base class is torn
    // down, which therefore sees the client again.
    ~HackAndDeployMatch() { TheThingClient = m_client; }
    // A copy would write the saved pointer back a second time when it is destroyed.
    HackAndDeployMatch(const HackAndDeployMatch&) = delete;
    HackAndDeployMatch& operator=(const HackAndDeployMatch&) = delete;

    Object* find(ObjectID id) const { return s.h.logic.logic.findObjectByID(id); }

    GlobalData globalData;
    // Built before the constructor body runs, so the store exists by the time Weapon.ini is read.
    WeaponStore weapons;

private:
    ThingClientInterface* m_client = nullptr;
};

// Ids instead of pointers, so that the values taken in the first match also find the same objects
// in a match loaded from its save.
struct MatchIds {
    ObjectID hacker = INVALID_ID;
    ObjectID gun = INVALID_ID;
    ObjectID target = INVALID_ID;
};

// The order of the steps here is part of the result: matches can only give equal checksums if the
// units are made and ordered in the same sequence at the same frame.
MatchIds startHackAndDeploy(HackAndDeployMatch& game)
{
    game.s.step();
    MatchIds ids;
    ids.hacker = game.make("SampleHacker", 1, 150.0f, 150.0f)->getID();
    ids.gun = game.make("SampleArtillery", 1, 200.0f, 400.0f)->getID();
    // The target stands 220 from the gun along x and at the same y, so movement along y later on
    // can only come from the move order.
    ids.target = game.make("Target", 2, 420.0f, 400.0f)->getID();
    AIUpdate* hacker = aiUpdateOf(game.find(ids.hacker));
    hacker->dispatchCommand(AICommandRecord(AICMD_HACK_INTERNET, CMD_FROM_PLAYER));
    aiUpdateOf(game.find(ids.gun))->commandAttackObject(game.find(ids.target), 1000, CMD_FROM_PLAYER);
    return ids;
}

// A frame field left at 0 means that its milestone was not seen during the run.
struct MatchRun {
    std::vector<uint32_t> crcs;
    std::vector<uint32_t> moneyFrames; // frames the hacker's player got paid
    uint32_t unpackingFrame = 0;       // a frame in the middle of the hacker's unpacking
    uint32_t deployedFrame = 0;
    uint32_t firedFrame = 0;
    uint32_t packedFrame = 0;
    float gunTravel = 0.0f;
    std::vector<uint8_t> players; // the save of the middle of the unpacking
    std::vector<uint8_t> match;
};

// Steps the match from whatever frame it is at up to END_FRAME, so a loaded match gives a shorter
// checksum list than a full one. Money is read before the first step, which keeps the starting
// money from counting as a payment.
MatchRun runHackAndDeploy(HackAndDeployMatch& game, const MatchIds& ids, bool saving)
{
    MatchRun run;
    uint32_t money = game.player(1).getMoney().countMoney();
    const Coord3D start = *game.find(ids.gun)->getPosition();
    uint32_t unpackingSince = 0;
    while (game.s.frame() < END_FRAME) {
        // Read before the step, so it names the frame whose update caused the changes seen after
        // it.
        const uint32_t now = game.s.frame();
        // Given before the step, so the update of this same frame already works with the order. A
        // loaded run that resumes earlier gives the order itself at the same point.
        if (now == MOVE_ORDER_FRAME)
            aiUpdateOf(game.find(ids.gun))->commandMoveToPosition({200.0f, 700.0f, 0.0f}, CMD_FROM_PLAYER);
        run.crcs.push_back(game.s.step());
        const uint32_t after = game.player(1).getMoney().countMoney();
        if (after > money) {
            run.moneyFrames.push_back(now);
            std::printf("frame %u: the hacker's player has %u (+%u)\n", now, after, after - money);
        }
        money = after;
        auto* hacker = dynamic_cast<HackInternetAIUpdate*>(aiUpdateOf(game.find(ids.hacker)));
        if (hacker->currentStateId() == HACK_UNPACKING && unpackingSince == 0)
            unpackingSince = now;
        // The equality holds for one frame only. If unpacking is first seen at frame 2, the save
        // is made after the step of frame 12; the state is not tested again, so unpacking has to
        // last longer than ten frames.
        if (saving && run.unpackingFrame == 0 && unpackingSince != 0 && now == unpackingSince + 10) {
            // The counter after the step, not now: the saved state is the one from which the next
            // frame starts, and the loaded match must report this very frame.
            run.unpackingFrame = game.s.frame();
            SaveMemoryXfer out;
            out.xferSnapshot(&game.world.players);
            run.players = out.bytes();
            run.match = saveMatch(game.s.h.logic.logic);
        }
        Object* gun = game.find(ids.gun);
        auto* deploy = dynamic_cast<DeployStyleAIUpdate*>(aiUpdateOf(gun));
        if (run.deployedFrame == 0 && deploy->getDeployState() == DEPLOY_DEPLOYED)
            run.deployedFrame = now;
        const Weapon* weapon = gun->getCurrentWeapon();
        if (run.firedFrame == 0 && weapon != nullptr && weapon->getLastShotFrame() != 0)
            run.firedFrame = now;
        // Looked for only after the move order, so that a stowed state from before the gun
        // deployed is not taken for packing up.
        if (run.packedFrame == 0 && now > MOVE_ORDER_FRAME && deploy->getDeployState() == DEPLOY_STOWED)
            run.packedFrame = now;
    }
    const Coord3D end = *game.find(ids.gun)->getPosition();
    // The order leads from y = 400 to y = 700 at an unchanged x of 200, so the y difference alone
    // measures the drive.
    run.gunTravel = std::abs(end.y - start.y);
    return run;
}

// An ASSERT cannot be used in a function that returns a value, so a missing variable is only
// reported here and the test itself stops on the null pointer.
const char* sourceDir()
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    return source;
}

TEST(HackAndDeploy, HackerEarnsAndArtilleryDeploys)
{
    const char* source = sourceDir();
    ASSERT_NE(source, nullptr);
    MatchRun first;
    MatchIds ids;
    {
        // The match lives in its own block, so it is gone and the global client restored before
        // the next one is built; ids and the record outlive it.
        HackAndDeployMatch game(source, true);
        ids = startHackAndDeploy(game);
        first = runHackAndDeploy(game, ids, true);
    }
    std::printf("artillery: deployed at frame %u, fired at %u, packed at %u, drove %.1f\n", first.deployedFrame,
                first.firedFrame, first.packedFrame, first.gunTravel);
    ASSERT_GE(first.moneyFrames.size(), 3u) << "the hacker is paid again and again";
    for (std::size_t i = 1; i < first.moneyFrames.size(); ++i)
        EXPECT_EQ(first.moneyFrames[i] - first.moneyFrames[i - 1], 61u) << "every 60 frames and the payment's";
    EXPECT_NE(first.deployedFrame, 0u);
    EXPECT_GT(first.firedFrame, first.deployedFrame) << "it fires only once deployed";
    EXPECT_GT(first.packedFrame, MOVE_ORDER_FRAME);
    EXPECT_GT(first.gunTravel, 20.0f) << "it moves once packed";
    ASSERT_NE(first.unpackingFrame, 0u);

    {
        HackAndDeployMatch game(source, false);
        startHackAndDeploy(game);
        // Compares length and content. As the first run also wrote a save on the way, equality
        // shows too that saving does not disturb the match.
        EXPECT_EQ(runHackAndDeploy(game, ids, false).crcs, first.crcs) << "without drawables";
    }
    {
        HackAndDeployMatch game(source, true);
        // The players are a block of their own, read before the match as they were written before
        // it. No units are made here; they come from the save.
        LoadMemoryXfer playersIn(first.players);
        playersIn.xferSnapshot(&game.world.players);
        loadMatch(game.s.h.logic, first.match);
        ASSERT_EQ(game.s.frame(), first.unpackingFrame);
        const MatchRun resumed = runHackAndDeploy(game, ids, false);
        // With lists of 399 and 388 checksums, 11 are skipped and the first resumed checksum is
        // compared with number 11 of the full run.
        const std::size_t skipped = first.crcs.size() - resumed.crcs.size();
        ASSERT_GT(skipped, 0u);
        for (std::size_t i = 0; i < resumed.crcs.size(); ++i)
            ASSERT_EQ(resumed.crcs[i], first.crcs[skipped + i])
                << "loaded mid-unpacking, frame " << first.unpackingFrame + i;
    }
}

} // namespace
