// A sample jet from the sample airfield on a flat grid with the real physics, locomotors and
// weapons: it takes off on an attack order, climbs, strikes an enemy rover with its two missiles,
// flies home empty, lands, taxis to its space and reloads. The jet's state id of every frame,
// written as runs ("first last state"), must equal the fixture; a second run gives the same log
// and the same checksums, and no drawable is ever made (the thing client's slot is empty).
// RunwayFlight checks, on the same run, the airfield rules that need a real flight: the
// touch-down screech, the space given up at the climb-out, a take-off without pause, and a hunt
// that re-arms and resumes.
//
// ORVANE_WRITE_FIXTURES=1 rewrites Tests/Fixtures/GameEngine/StrikeAndRearm.states.txt.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/JetAIStates.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingLogicAudio.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tests;

constexpr uint32_t FRAMES = 1600;

// A variation of the run: lines added to the jet's airfield AI, a hunt order in place of the
// attack, the frames to run.
struct StrikeSetup {
    std::string jetLines;
    bool hunt = false;
    uint32_t frames = FRAMES;
};

// What a frame left, for the rules checked on the flight.
struct FrameRecord {
    StateID state = INVALID_STATE_ID;
    float height = 0.0f; // above the ground (flat at 0)
    bool holdsSpace = false;
    size_t screeches = 0; // wheel screeches played so far
    float facing = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

struct StrikeRun {
    std::string log;               // "first last state" per run of equal state ids
    std::vector<StateID> sequence; // the states in the order entered
    std::vector<uint32_t> crcs;
    float highest = 0.0f;         // the jet's greatest height
    int32_t ammoOnReturn = -1;    // rounds when it first turned home
    bool returnedForAmmo = false; // the turn home was the re-arm one
    float targetHealth = 0.0f;
    int32_t ammoAtEnd = -1;
    StateID stateAtEnd = INVALID_STATE_ID;
    bool flyingAtEnd = true;
    float distanceFromSpaceAtEnd = -1.0f; // 2D, from its parking position
    bool anyDrawable = false;
    std::vector<FrameRecord> frames; // from the jet's first frame on
    Coord3D runwayEnd{};             // of its space's runway
};

// Restores the thing client's slot when the run ends.
struct NoDrawables {
    ThingClientInterface* saved = TheThingClient;
    NoDrawables() { TheThingClient = nullptr; }
    ~NoDrawables() { TheThingClient = saved; }
    NoDrawables(const NoDrawables&) = delete;
    NoDrawables& operator=(const NoDrawables&) = delete;
};

void appendRun(std::string& log, uint32_t first, uint32_t last, StateID state)
{
    log += std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(state) + "\n";
}

StrikeRun runStrike(const char* source, const StrikeSetup& setup = {})
{
    StrikeRun run;
    RecordingAudio audio;
    audio.sounds.aircraftWheelScreech.setEventName("Screech");
    LogicAudioQueue queue{audio};
    LogicAudioQueue* const previousAudio = TheLogicAudioQueue;
    TheLogicAudioQueue = &queue;
    struct RestoreAudio {
        LogicAudioQueue* previous;
        ~RestoreAudio() { TheLogicAudioQueue = previous; }
    } restoreAudio{previousAudio};
    SpecialPowerStore powers;
    ScenarioRunner s;
    GlobalData globalData;
    WeaponStore weapons;
    useLogicModuleKinds(s.h.logic.modules);
    ScopedBoneTable bones;
    addAirfieldBones(bones, "SampleAirfield");
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    std::string message;
    EXPECT_EQ(loadDefinitionText(definitionBlockTable(), sampleFile(source, "Weapon.ini"), &message, INI_LOAD_NORMAL,
                                 "Weapon.ini"),
              ErrorCode{})
        << message;
    s.h.logic.upgrades.addUpgrade("Upgrade_SampleArmor");
    const std::string structures = sampleFile(source, "Object/SampleStructures.ini");
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    std::string jetType = objectBlock(units, "SampleJet");
    // The added lines close the module's block, after (and so over) the sample's own.
    const std::size_t module = jetType.find("  Behavior = JetAIUpdate ModuleTag_AI\n");
    const std::size_t moduleEnd = module != std::string::npos ? jetType.find("\n  End\n", module) : std::string::npos;
    EXPECT_NE(moduleEnd, std::string::npos);
    if (moduleEnd != std::string::npos)
        jetType.insert(moduleEnd + 1, setup.jetLines);
    s.loadTypes(sampleAirfieldBlock(structures) + jetType + objectBlock(units, "SampleRover"));
    weapons.postProcessLoad();
    s.setFlatMap(128, 128);
    s.h.logic.players.setRelation(0, 1, ENEMIES);
    s.h.logic.players.setRelation(1, 0, ENEMIES);
    s.h.logic.players.player(0).money = 5000;

    const NoDrawables noDrawables;
    Object* airfield = s.place("SampleAirfield", 0, 300.0f, 300.0f);
    // Inside the terrain's active area (0..1000), where searches find it.
    Object* target = s.place("SampleRover", 1, 900.0f, 800.0f);
    run.anyDrawable = airfield->getDrawable() != nullptr || target->getDrawable() != nullptr;
    ProductionUpdateInterface* production = airfield->findProductionUpdate();
    if (production == nullptr) {
        ADD_FAILURE() << "the sample airfield has no production";
        return run;
    }
    s.at(2, [&] {
        EXPECT_TRUE(production->queueCreateUnit(s.h.logic.thing("SampleJet"), production->requestUniqueUnitID()));
    });

    Object* jet = nullptr;
    bool ordered = false;
    bool turnedHome = false;
    uint32_t runStart = 0;
    StateID runState = INVALID_STATE_ID;
    for (uint32_t frame = 0; frame < setup.frames; ++frame) {
        run.crcs.push_back(s.step());
        weapons.update(); // the delayed damage of weapons without a projectile, at the end of the frame
        if (jet == nullptr)
            for (Object* o = s.h.logic.logic.getFirstObject(); o != nullptr; o = o->getNextObject())
                if (o->getTemplate()->getName() == "SampleJet")
                    jet = o;
        if (jet == nullptr)
            continue;
        JetAIUpdate* ai = jetAIOf(jet);
        if (ai == nullptr) {
            ADD_FAILURE() << "the sample jet has no JetAIUpdate";
            return run;
        }
        run.anyDrawable = run.anyDrawable || jet->getDrawable() != nullptr;
        const StateID state = ai->stateId();
        if (run.sequence.empty() || run.sequence.back() != state)
            run.sequence.push_back(state);
        if (state != runState) {
            if (runState != INVALID_STATE_ID)
                appendRun(run.log, runStart, s.frame() - 1, runState);
            runStart = s.frame();
            runState = state;
        }
        run.highest = std::max(run.highest, jet->getPosition()->z);
        ParkingPlaceBehaviorInterface* parking = ai->airfieldParking();
        FrameRecord record;
        record.state = state;
        record.height = jet->getPosition()->z;
        record.holdsSpace = parking != nullptr && parking->hasReservedSpace(jet->getID());
        record.screeches = static_cast<size_t>(std::count(audio.played.begin(), audio.played.end(), "Screech"));
        record.facing = jet->getOrientation();
        record.x = jet->getPosition()->x;
        record.y = jet->getPosition()->y;
        run.frames.push_back(record);
        const Weapon* weapon = jet->getCurrentWeapon();
        if (!turnedHome && state == JET_RETURN_FOR_LANDING) {
            turnedHome = true;
            run.ammoOnReturn = weapon != nullptr ? static_cast<int32_t>(weapon->getRemainingAmmo()) : -1;
            run.returnedForAmmo = ai->testFlag(JetAIUpdate::RETURNING_FOR_AMMO);
        }
        // The order once the new jet stands parked and idle.
        if (!ordered && state == AI_IDLE && !ai->testFlag(JetAIUpdate::FLYING)) {
            ordered = true;
            if (setup.hunt)
                ai->dispatchCommand(AICommandRecord(AICMD_HUNT, CMD_FROM_PLAYER));
            else
                ScenarioRunner::ai(*jet).commandAttackObject(target, AIGroup::UNLIMITED_SHOTS, CMD_FROM_PLAYER);
        }
    }
    if (jet == nullptr) {
        ADD_FAILURE() << "no jet was produced";
        return run;
    }
    appendRun(run.log, runStart, s.frame() - 1, runState);
    EXPECT_TRUE(ordered) << "the jet never stood parked and idle";
    run.targetHealth = target->getBodyModule()->getHealth();
    const Weapon* weapon = jet->getCurrentWeapon();
    run.ammoAtEnd = weapon != nullptr ? static_cast<int32_t>(weapon->getRemainingAmmo()) : -1;
    JetAIUpdate* ai = jetAIOf(jet);
    run.stateAtEnd = ai->stateId();
    run.flyingAtEnd = ai->testFlag(JetAIUpdate::FLYING);
    ParkingPlaceInfo info;
    ParkingPlaceBehaviorInterface* parking = ai->airfieldParking();
    if (parking != nullptr && parking->reserveSpace(jet->getID(), ai->getParkingOffset(), &info)) {
        const float dx = jet->getPosition()->x - info.parkingPosition.x;
        const float dy = jet->getPosition()->y - info.parkingPosition.y;
        run.distanceFromSpaceAtEnd = std::sqrt(dx * dx + dy * dy);
        run.runwayEnd = info.runwayEnd;
    }
    return run;
}

// The states in `wanted` appear in `sequence` in this order (others may come between).
bool entersInOrder(const std::vector<StateID>& sequence, const std::vector<StateID>& wanted)
{
    auto at = sequence.begin();
    for (StateID state : wanted) {
        at = std::find(at, sequence.end(), state);
        if (at == sequence.end())
            return false;
        ++at;
    }
    return true;
}

TEST(StrikeAndRearm, JetStrikesReturnsAndReloads)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const StrikeRun first = runStrike(source);

    // Taxi to the runway, pause, roll, the attack, home, the runway wait, landing, taxi in, turn
    // to the space, re-arm (the take-off's runway wait ends within the frame of the order).
    EXPECT_TRUE(entersInOrder(first.sequence,
                              {1003, 1004, 1005, AI_ATTACK_OBJECT, 1011, 1006, 1007, 1008, 1009, 1010, AI_IDLE}))
        << first.log;
    EXPECT_GT(first.highest, 100.0f) << "the jet climbs to its cruising height of 120";
    // Both missiles hit: 400 - 2 x 60.
    EXPECT_FLOAT_EQ(first.targetHealth, 280.0f);
    EXPECT_EQ(first.ammoOnReturn, 0);
    EXPECT_TRUE(first.returnedForAmmo);
    // Parked, on the ground, at its space, idle with a full clip.
    EXPECT_EQ(first.ammoAtEnd, 2);
    EXPECT_EQ(first.stateAtEnd, AI_IDLE);
    EXPECT_FALSE(first.flyingAtEnd);
    EXPECT_GE(first.distanceFromSpaceAtEnd, 0.0f);
    EXPECT_LT(first.distanceFromSpaceAtEnd, 0.5f);
    EXPECT_FALSE(first.anyDrawable);

    const std::string fixture = std::string(source) + "/Tests/Fixtures/GameEngine/StrikeAndRearm.states.txt";
    if (std::getenv("ORVANE_WRITE_FIXTURES") != nullptr)
        std::ofstream(fixture, std::ios::binary) << first.log;
    EXPECT_EQ(first.log, readFileText(fixture));

    const StrikeRun second = runStrike(source);
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(second.crcs, first.crcs);
}

// The frames (indices into `frames`) of the runs of `state`, as [first, last] pairs.
std::vector<std::pair<size_t, size_t>> runsOf(const std::vector<FrameRecord>& frames, StateID state)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].state != state)
            continue;
        if (!runs.empty() && runs.back().second + 1 == i)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

TEST(RunwayFlight, TouchDownSpaceReleaseNoPauseAndTheHuntResumes)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    {
        // One screech on the landing, on the first frame that finds the jet (where the frame
        // before left it) within 0.25 of the ground: 0.315 is still above, the next 0 is down.
        const StrikeRun run = runStrike(source);
        const std::vector<FrameRecord>& f = run.frames;
        const auto first = std::find_if(f.begin(), f.end(), [](const FrameRecord& r) { return r.screeches > 0; });
        ASSERT_NE(first, f.end());
        EXPECT_EQ(f.back().screeches, 1u) << "one screech per landing";
        EXPECT_EQ(first->state, JET_LANDING);
        ASSERT_GE(first - f.begin(), 2);
        EXPECT_LE((first - 1)->height, 0.25f);
        EXPECT_GT((first - 2)->height, 0.25f);
        // Keeping its space (the default): held through the take-off and the flight.
        for (const FrameRecord& r : f)
            EXPECT_TRUE(r.holdsSpace) << r.state;
    }
    {
        // Without keeping its space in the air, the jet gives it up when the take-off ends at
        // its climb-out height, and takes one again to land.
        const StrikeRun run = runStrike(source, {"    KeepsParkingSpaceWhenAirborne = No\n", false, FRAMES});
        const std::vector<FrameRecord>& f = run.frames;
        const auto takeoffs = runsOf(f, JET_TAKEOFF);
        ASSERT_EQ(takeoffs.size(), 1u);
        const size_t end = takeoffs[0].second;
        ASSERT_LT(end + 1, f.size());
        EXPECT_TRUE(f[end].holdsSpace);
        EXPECT_FALSE(f[end + 1].holdsSpace);
        EXPECT_GT(f[end + 1].height, 30.0f) << "freed at the climb-out, not on the runway";
        EXPECT_EQ(run.stateAtEnd, AI_IDLE);
        EXPECT_EQ(run.ammoAtEnd, 2);
        EXPECT_LT(run.distanceFromSpaceAtEnd, 0.5f);
    }
    {
        // TakeoffPause 0: the pause ends as soon as the jet faces its runway's end; 2000 ms holds
        // it 60 frames.
        const StrikeRun longPause = runStrike(source, {"    TakeoffPause = 2000\n", false, FRAMES});
        const StrikeRun run = runStrike(source, {"    TakeoffPause = 0\n", false, FRAMES});
        const auto pauses = runsOf(run.frames, JET_PAUSE_BEFORE_TAKEOFF);
        const auto longPauses = runsOf(longPause.frames, JET_PAUSE_BEFORE_TAKEOFF);
        ASSERT_EQ(pauses.size(), 1u);
        ASSERT_EQ(longPauses.size(), 1u);
        EXPECT_GE(longPauses[0].second - longPauses[0].first + 1, 60u);
        EXPECT_LT(pauses[0].second - pauses[0].first + 1, 60u);
        const FrameRecord& last = run.frames[pauses[0].second];
        const float toEnd = std::atan2(run.runwayEnd.y - last.y, run.runwayEnd.x - last.x);
        EXPECT_NEAR(normalizeAngle(last.facing - toEnd), 0.0f, 0.01f) << "it faces its runway when the pause ends";
        EXPECT_EQ(run.frames[pauses[0].second + 1].state, JET_TAKEOFF);
    }
    {
        // A hunting jet that runs dry keeps its order: home, re-arm, off again on the hunt, and
        // home once more after its second pair of missiles.
        const StrikeRun run = runStrike(source, {"", true, 1700});
        EXPECT_TRUE(entersInOrder(run.sequence, {AI_HUNT, 1011, 1007, 1010, 1003, 1005, AI_HUNT, 1011})) << run.log;
        EXPECT_FLOAT_EQ(run.targetHealth, 400.0f - 4.0f * 60.0f);
    }
}

} // namespace
