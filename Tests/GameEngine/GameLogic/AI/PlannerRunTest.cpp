// The planner over frames: when it starts and applies, what its snapshot keeps, its log lines, its
// save block, and the same lines whatever the number of job workers.

#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngine/GameLogic/AI/AIPlanner.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"
#include "Tests/Support/CombatWorld.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Installs a job system of `workers` workers while it exists.
class ScopedJobSystem {
public:
    // m_previous is read in the initialiser list, before the body overwrites the global, so it
    // holds whatever system was installed until then. Nested scopes have to end in reverse order
    // of creation, or one of them puts back a pointer to a system that is already gone.
    explicit ScopedJobSystem(int workers) : m_jobs(std::make_unique<JobSystem>(workers)), m_previous(TheJobSystem)
    {
        TheJobSystem = m_jobs.get();
    }
    // The body runs before the members are destroyed, so the global is put back while m_jobs still
    // exists. The tests declare this object ahead of their planners, which are therefore destroyed
    // first, with the job system still alive.
    ~ScopedJobSystem() { TheJobSystem = m_previous; }
    ScopedJobSystem(const ScopedJobSystem&) = delete;
    ScopedJobSystem& operator=(const ScopedJobSystem&) = delete;

private:
    std::unique_ptr<JobSystem> m_jobs;
    JobSystem* m_previous;
};

// Saving and loading go through the same xfer call; the kind of stream passed decides the
// direction. Comparing two of these byte vectors therefore compares the whole saved state,
// including fields that have no getter.
std::vector<uint8_t> savedPlanner(AIPlanner& planner)
{
    SaveMemoryXfer out;
    planner.xfer(out);
    return out.bytes();
}

// Turns the status that xfer throws into a return value, so that a table of good and bad blocks
// can be checked in one loop. An exception of another type is not caught and fails the test.
XferStatus loadPlanner(AIPlanner& planner, const std::vector<uint8_t>& bytes)
{
    try {
        LoadMemoryXfer in(bytes);
        planner.xfer(in);
    } catch (XferStatus status) {
        return status;
    }
    return XFER_STATUS_OK;
}

bool startsWith(const std::string& text, const char* prefix)
{
    // With a start position of 0, rfind can match at index 0 only, so it does not search the rest
    // of the line. Callers end their prefixes with a space, so that a longer tag with the same
    // beginning does not match.
    return text.rfind(prefix, 0) == 0;
}

// The first start lies 30 frames plus the player's index after the bind: 100 + 30 + 3 = 133 for
// player 3. The index staggers the players, so that their starts fall on different frames. The
// results of 133 and 163 arrive at 148 and 178; that of 193 would arrive at 208, after the loop
// has ended.
TEST(PlannerTimingTest, StartsEveryThirtyFramesAndAppliesFifteenLater)
{
    PlannerWorld w;
    FakePlayer& player = w.harness.players.player(3);
    AIPlanner planner;
    planner.bindToPlayer(player, 100);
    std::vector<uint32_t> starts;
    std::vector<uint32_t> applied;
    int32_t collected = 0;
    for (uint32_t frame = 100; frame <= 200; ++frame) {
        // Until the first result is applied there is no score to give, and -1 says so. The check
        // stands before the tick, so frame 147 is the last one it covers; the tick of 148 brings
        // the result.
        if (frame < 148) {
            EXPECT_EQ(planner.counterScore(0), -1.0f) << frame;
        }
        // The due check is asked before the tick of the same frame, and the collect count is
        // compared after it. A frame enters `applied` only if its own tick changed the count.
        if (planner.isStartDue(frame))
            starts.push_back(frame);
        planner.tick(player, frame);
        if (planner.getCollectCount() != collected) {
            collected = planner.getCollectCount();
            applied.push_back(frame);
        }
    }
    EXPECT_EQ(starts, (std::vector<uint32_t>{133, 163, 193}));
    EXPECT_EQ(applied, (std::vector<uint32_t>{148, 178}));
    EXPECT_TRUE(planner.isResultValid());
    // The applied result names the frame its snapshot was taken, not the one it was applied on:
    // 163 for the result of frame 178. The job started at 193 is still outstanding here and must
    // not show.
    EXPECT_EQ(planner.appliedResult().inputFrame, 163u);
}

TEST(PlannerTimingTest, TheSnapshotKeepsWhatThePlayerMayKnow)
{
    PlannerWorld w;
    // The fixture has neither a supply source nor a tech building, the two kinds that the snapshot
    // keeps for owners who are neither ally nor enemy.
    w.harness.loadDefinitions("Object SupplyPile\n  KindOf = SUPPLY_SOURCE\nEnd\n"
                              "Object TechLab\n  KindOf = STRUCTURE TECH_BUILDING CAPTURABLE\nEnd\n");
    auto& players = w.harness.players;
    // Relations are directional, so each pair is set both ways. Player 3 is the viewer. Player 4
    // counts as an ally because both sides say so; player 5 does not return the alliance, and its
    // objects are treated like those of a neutral.
    players.setRelation(3, 4, ALLIES); // mutual
    players.setRelation(4, 3, ALLIES);
    players.setRelation(3, 5, ALLIES); // one-sided
    players.setRelation(5, 3, NEUTRAL);
    players.setRelation(3, 6, ENEMIES);
    players.setRelation(6, 3, ENEMIES);
    enum Shroud { CLEAR = 1, FOGGED = 3, SHROUDED = 4 };
    struct Case {
        const char* name;
        const char* type;
        int32_t owner;
        Shroud shroud;
        uint64_t status;
        int32_t relation; // -1: left out
    };
    // The status constants are bit numbers, not masks. The 1 is widened to 64 bits before the
    // shift, because the status word is 64 bits wide and a plain int could not reach its upper
    // half.
    const uint64_t stealthed = uint64_t{1} << OBJECT_STATUS_STEALTHED;
    const uint64_t detected = uint64_t{1} << OBJECT_STATUS_DETECTED;
    // The rows pair up to show each limit. Own and mutually allied objects are kept even under
    // shroud. An enemy unit must be in view, while an enemy structure is also kept under fog.
    // Stealth removes both unless the object is detected as well. Supply sources and tech
    // buildings of others are kept under fog, but a tech building under shroud is not.
    const Case cases[] = {
        {"own unit under shroud", "Rifleman", 3, SHROUDED, 0, PLANNER_OWN},
        {"mutual ally under shroud", "Rifleman", 4, SHROUDED, 0, PLANNER_ALLY},
        {"one-sided ally's unit in view", "Rifleman", 5, CLEAR, 0, -1},
        {"one-sided ally's supply source in view", "SupplyPile", 5, CLEAR, 0, PLANNER_OTHER},
        {"one-sided ally's supply source under fog", "SupplyPile", 5, FOGGED, 0, PLANNER_OTHER},
        {"one-sided ally's tech building under shroud", "TechLab", 5, SHROUDED, 0, -1},
        {"neutral tech building under fog", "TechLab", 0, FOGGED, 0, PLANNER_OTHER},
        {"enemy structure under fog", "Depot", 6, FOGGED, 0, PLANNER_ENEMY},
        {"enemy structure under shroud", "Depot", 6, SHROUDED, 0, -1},
        {"enemy unit under fog", "Rifleman", 6, FOGGED, 0, -1},
        {"enemy unit in view", "Rifleman", 6, CLEAR, 0, PLANNER_ENEMY},
        {"stealthed enemy in view", "Rifleman", 6, CLEAR, stealthed, -1},
        {"stealthed enemy structure under fog", "Depot", 6, FOGGED, stealthed, -1},
        {"detected stealthed enemy in view", "Rifleman", 6, CLEAR, stealthed | detected, PLANNER_ENEMY},
    };
    std::vector<ObjectID> ids;
    for (const Case& c : cases) {
        Object* object = w.harness.create(c.type, &players.player(c.owner).team, c.status);
        object->setPosition({100.0f, 100.0f, 0.0f});
        // Only the entry of player 3, the viewer, is set. `at` throws if the object was not
        // registered with the partition, so a broken setup is not mistaken for an object left out
        // by the planner.
        w.harness.partition.records.at(object)->shroudedStatus[3] = c.shroud;
        ids.push_back(object->getID());
    }
    AIPlanner planner;
    planner.bindToPlayer(players.player(3), 0);
    // The snapshot is taken directly, without a tick, so the test depends neither on the start
    // schedule nor on a job.
    planner.gatherInputs(players.player(3), 40);
    const std::vector<PlannerObjectRecord>& records = planner.inputs().objects;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto found =
            std::find_if(records.begin(), records.end(), [&](const PlannerObjectRecord& r) { return r.id == ids[i]; });
        // ids was filled in the order of the cases, so the same index finds both. A row with
        // relation -1 has to be absent, and the loop moves on before `found`, then the end
        // iterator, could be dereferenced.
        if (cases[i].relation < 0) {
            EXPECT_EQ(found, records.end()) << cases[i].name;
            continue;
        }
        // An assertion that stops the test, since the next lines read through the iterator.
        ASSERT_NE(found, records.end()) << cases[i].name;
        EXPECT_EQ(found->relation, cases[i].relation) << cases[i].name;
        EXPECT_EQ(found->ownerIndex, cases[i].owner) << cases[i].name;
    }
    // The records follow the object list.
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_NE(records[i - 1].id, records[i].id);
}

TEST(PlannerTimingTest, LinesOfThePlanForecastsAndTiming)
{
    PlannerWorld w;
    PlannerLog log;
    FakePlayer& player = w.harness.players.player(2);
    AIPlanner planner;
    planner.bindToPlayer(player, 0);
    // Player 2 bound at frame 0 starts at 32 and then every 30 frames. The last start in the loop
    // is 32 + 30 x 30 = 932, and its result comes 15 frames later at 947, the final frame. That
    // makes 31 results, one more than the 30 that the timing line needs.
    for (uint32_t frame = 0; frame <= 32 + 30 * 30 + 15; ++frame)
        planner.tick(player, frame);
    ASSERT_EQ(planner.getCollectCount(), 31);
    int32_t plans = 0;
    std::vector<std::string> forecasts;
    std::vector<std::string> counters;
    std::vector<std::string> timings;
    for (const std::string& line : log.lines()) {
        plans += startsWith(line, "KIPLAN ") ? 1 : 0;
        if (startsWith(line, "KIPROGNOSE "))
            forecasts.push_back(line);
        if (startsWith(line, "KIKONTER "))
            counters.push_back(line);
        if (startsWith(line, "KIZEIT "))
            timings.push_back(line);
    }
    EXPECT_EQ(plans, 31);
    // The 10th, 20th and 30th results: collected at 32 + 15 + 30 x 9, ...
    ASSERT_EQ(forecasts.size(), 3u);
    // The world holds no objects and no focus enemy was set, so the forecast reports -1 for the
    // opponent and the winner, and zeros for the rest. The frame in the line is that of the
    // collection: 47 + 9 x 30 = 317.
    EXPECT_TRUE(startsWith(forecasts[0],
                           "KIPROGNOSE 317 spieler 2 gegner -1 feld_sieger -1 feld_rest 0.00 feld_verhaeltnis 0.00 "));
    ASSERT_EQ(counters.size(), 3u);
    EXPECT_EQ(counters[0], "KIKONTER 317 spieler 2 kandidaten 0 bewertet 0");
    ASSERT_EQ(timings.size(), 1u);
    // Forecast and counter lines come with every 10th result, the timing line with every 30th: 47
    // + 29 x 30 = 917. The measured times follow the compared prefix and differ from run to run,
    // so they are left out.
    EXPECT_TRUE(startsWith(timings[0], "KIZEIT 917 spieler 2 plaene 30 worker 0 objekte 0 ")) << timings[0];
}

class PlannerSaveTest : public ::testing::Test {
protected:
    // Player 1's rifleman and tank against player 2's bunker and depot.
    PlannerSaveTest()
    {
        w.harness.players.setRelation(1, 2, ENEMIES);
        w.harness.players.setRelation(2, 1, ENEMIES);
        rifleman = w.harness.place("Rifleman", 1, {0, 0, 0});
        w.harness.place("Tank", 1, {30, 0, 0});
        w.harness.place("Bunker", 2, {900, 0, 0});
        w.harness.place("Depot", 2, {1200, 300, 0});
        // Fills the entry of every player with 1, the value the snapshot test calls CLEAR, so that
        // shroud keeps nothing out of the planners' snapshots.
        for (const auto& [object, record] : w.harness.partition.records)
            record->shroudedStatus.fill(1);
    }
    FakePlayer& player() { return w.harness.players.player(1); }
    // Reads the ID through the rifleman pointer, so it must be called before a test destroys that
    // unit.
    void setInputs(AIPlanner& planner)
    {
        planner.setInputs({{w.type("Tank"), 700}, {w.type("Rifleman"), 100}}, 2, {rifleman->getID()},
                          {rifleman->getID()});
    }

    PlannerWorld w;
    Object* rifleman = nullptr;
};

TEST_F(PlannerSaveTest, AJobOutstandingAtTheSaveIsAppliedAfterTheLoadAsWithout)
{
    ScopedJobSystem jobs(2);
    AIPlanner original;
    original.bindToPlayer(player(), 0);
    setInputs(original);
    // Player 1 starts at 31 and collects at 46. Stopping after frame 35 puts the save between the
    // two, with the job submitted and its result not yet applied.
    for (uint32_t frame = 0; frame <= 35; ++frame)
        original.tick(player(), frame);
    ASSERT_TRUE(original.isJobRunning());
    ASSERT_EQ(original.getCollectFrame(), 46u);
    const std::vector<uint8_t> bytes = savedPlanner(original);
    EXPECT_EQ(bytes[0], 4);

    AIPlanner loaded;
    // The bind gives this planner a schedule counted from frame 35. The load has to replace it
    // with the saved one, or the result would not arrive at 46 together with the original's.
    loaded.bindToPlayer(player(), 35);
    ASSERT_EQ(loadPlanner(loaded, bytes), XFER_STATUS_OK);
    // Saved again before restartAfterLoad, while the planner holds nothing but what the block gave
    // it. Equal bytes show that the load loses no saved field.
    EXPECT_EQ(savedPlanner(loaded), bytes);
    loaded.restartAfterLoad();
    // Has to come before the rifleman is destroyed, because the helper reads its ID through the
    // pointer. The job of frame 31 already has its inputs from the block.
    setInputs(loaded);
    w.harness.logic.destroyObject(rifleman); // the world moves on; the loaded block does not
    for (uint32_t frame = 36; frame <= 46; ++frame) {
        original.tick(player(), frame);
        loaded.tick(player(), frame);
    }
    ASSERT_TRUE(original.isResultValid());
    ASSERT_TRUE(loaded.isResultValid());
    const PlannerResult& a = original.appliedResult();
    const PlannerResult& b = loaded.appliedResult();
    EXPECT_EQ(b.inputFrame, 31u);
    EXPECT_EQ(b.inputChecksum, a.inputChecksum);
    // Without this check the comparisons of the choices could pass with both planners having
    // chosen nothing.
    EXPECT_NE(b.attackChoiceId, 0u);
    EXPECT_EQ(b.attackChoiceId, a.attackChoiceId);
    EXPECT_EQ(b.raidChoiceId, a.raidChoiceId);
    EXPECT_EQ(b.attackPathThreat, a.attackPathThreat);
    ASSERT_EQ(b.counterScores.size(), a.counterScores.size());
    ASSERT_FALSE(b.counterScores.empty());
    for (std::size_t i = 0; i < a.counterScores.size(); ++i) {
        EXPECT_EQ(b.counterScores[i].typeIndex, a.counterScores[i].typeIndex);
        EXPECT_EQ(b.counterScores[i].score, a.counterScores[i].score);
    }
    EXPECT_EQ(loaded.getCollectCount(), original.getCollectCount());
}

// A block written field by field: version 1 (no type index, no later fields) or 4 with one record.
struct BlockWriter {
    std::vector<uint8_t> bytes;
    void u8(uint8_t value) { bytes.push_back(value); }
    // Writes the lowest byte first: 46 becomes 2E 00 00 00. The shift works on an unsigned value,
    // so negative numbers passed through i32 come out in two's complement.
    void u32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
};

// Builds the block without the planner's own save code, so older layouts stay testable after that
// code changes. One record body is written whatever recordCount says. A count of 1,000,000 thus
// announces far more than the bytes that follow, which the loader has to notice.
std::vector<uint8_t> plannerBlock(uint8_t version, int32_t playerIndex, uint32_t recordCount, int32_t typeIndex,
                                  bool running = true)
{
    BlockWriter out;
    out.u8(version);
    out.u8(running ? 1 : 0);
    out.u32(46); // collect frame
    out.u32(61); // next start
    out.u32(31); // input frame
    out.i32(playerIndex);
    out.i32(2500); // money
    out.u32(recordCount);
    for (int32_t word : {7, 1, 0, 0x82, 100, 200, 200, 1000})
        out.i32(word);
    // From version 2 on, the record ends with its type index. A version 1 block ignores the
    // typeIndex argument, and its record is eight words long, 32 bytes.
    if (version >= 2) {
        out.i32(typeIndex);
        out.i32(-1); // focus enemy
        out.u32(0);  // candidates
        out.i32(0);  // collect count
    }
    if (version >= 3) {
        out.i32(8000);
        out.i32(8000);
        out.u32(0);
    }
    if (version >= 4)
        out.u32(0);
    // The result's words follow even when this flag is 0, so the length of the block depends on
    // its version and not on whether a result exists.
    out.u8(0); // no result yet
    for (int i = 0; i < 10; ++i)
        out.u32(0);
    if (version >= 2) {
        for (int i = 0; i < 7; ++i)
            out.u32(0);
        out.u32(0); // counter entries
    }
    if (version >= 3)
        for (int i = 0; i < 10; ++i)
            out.u32(0);
    if (version >= 4)
        for (int i = 0; i < 8; ++i)
            out.u32(0);
    return out.bytes;
}

// The block with the 32-bit word at `offset` replaced.
std::vector<uint8_t> patched(std::vector<uint8_t> block, std::size_t offset, int32_t value)
{
    // The offset must leave four bytes inside the block; nothing checks it. The value is copied in
    // the machine's byte order, which agrees with BlockWriter on a little-endian machine only.
    std::memcpy(block.data() + offset, &value, 4);
    return block;
}
// Two single bytes, six header words and the record's first six words come before it: 2 + 24 + 24
// = 50.
constexpr std::size_t RECORD_X_OFFSET = 50; // version 4, the first record's x
constexpr std::size_t EXTENT_X_OFFSET = 78; // version 4, after one record

TEST_F(PlannerSaveTest, AFirstVersionBlockLoadsWithoutTypes)
{
    AIPlanner planner;
    planner.bindToPlayer(player(), 0);
    ASSERT_EQ(loadPlanner(planner, plannerBlock(1, 1, 1, 0)), XFER_STATUS_OK);
    ASSERT_EQ(planner.inputs().objects.size(), 1u);
    // The builder was given type 0, but version 1 does not store it. The loader must put in -1,
    // "no type", since 0 is a valid index and would pass for the table's first type.
    EXPECT_EQ(planner.inputs().objects[0].typeIndex, -1);
    EXPECT_EQ(planner.inputs().objects[0].id, 7u);
    EXPECT_EQ(planner.inputs().focusEnemy, -1);
    EXPECT_EQ(planner.appliedResult().fieldWinner, -1);
    EXPECT_EQ(planner.appliedResult().attackChoiceWinner, -1);
    EXPECT_TRUE(planner.isJobRunning());
    // Loads over the state of the first block, so the old record with its -1 has to give way to
    // the new one.
    EXPECT_EQ(loadPlanner(planner, plannerBlock(4, 1, 1, 3)), XFER_STATUS_OK);
    EXPECT_EQ(planner.inputs().objects[0].typeIndex, 3);
}

TEST_F(PlannerSaveTest, BadCountsTypesAndPlayersAreRefusedBeforeAnyJob)
{
    AIPlanner planner;
    planner.bindToPlayer(player(), 0);
    const int32_t types = planner.typeTable().typeCount();
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        XferStatus status;
    };
    // The type rows test both ends of the range: -1 and types - 1 load, -2 and types do not. The
    // player must be the bound one, or -1 for a planner that has not yet started. Each block has
    // its running flag set.
    const Case cases[] = {
        {"the block as written", plannerBlock(4, 1, 1, types - 1), XFER_STATUS_OK},
        {"before the first start", plannerBlock(4, -1, 1, -1), XFER_STATUS_OK},
        {"more records than bytes", plannerBlock(4, 1, 1000000, 0), XFER_STATUS_BAD_VALUE},
        {"a type past the table", plannerBlock(4, 1, 1, types), XFER_STATUS_BAD_VALUE},
        {"a type below -1", plannerBlock(4, 1, 1, -2), XFER_STATUS_BAD_VALUE},
        {"another player's block", plannerBlock(4, 2, 1, 0), XFER_STATUS_BAD_VALUE},
        {"a later version", plannerBlock(5, 1, 1, 0), XFER_STATUS_VERSION_TOO_NEW},
        {"the largest extent", patched(plannerBlock(4, 1, 1, 0), EXTENT_X_OFFSET, 100000), XFER_STATUS_OK},
        {"an extent past any map", patched(plannerBlock(4, 1, 1, 0), EXTENT_X_OFFSET, 100001), XFER_STATUS_BAD_VALUE},
        {"a negative extent", patched(plannerBlock(4, 1, 1, 0), EXTENT_X_OFFSET, -1), XFER_STATUS_BAD_VALUE},
        {"a position far off the map", patched(plannerBlock(4, 1, 1, 0), RECORD_X_OFFSET, -1000001),
         XFER_STATUS_BAD_VALUE},
    };
    for (const Case& c : cases) {
        // One planner takes all the blocks in turn. The first refused block follows two accepted
        // ones that left a job marked as running, so a refusal has to clear that mark as well as
        // not set it.
        EXPECT_EQ(loadPlanner(planner, c.block), c.status) << c.name;
        // A refused block leaves nothing for restartAfterLoad to submit.
        EXPECT_EQ(planner.isJobRunning(), c.status == XFER_STATUS_OK) << c.name;
    }
}

// A tracked unit of CombatWorld with the logic's active body in place of the test body.
std::string battleUnit(const char* name, const char* weapon, int32_t cost)
{
    std::string text = CombatWorld::tank(name, weapon);
    // Inserted after the first line break, so the cost becomes the first field inside the object's
    // definition.
    text.insert(text.find('\n') + 1, "  BuildCost = " + std::to_string(cost) + "\n");
    const std::string testBody = "Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n";
    // If CombatWorld's body text ever changes, find returns npos and replace throws
    // std::out_of_range. The battle then fails at once and does not run with the test body
    // unnoticed.
    text.replace(text.find(testBody), testBody.size(),
                 "Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n");
    return text;
}

// Two armies closing on each other and fighting for 600 frames (most of them die), each side's
// planner ticking, with `workers` job workers; the planner lines of the run, without the timing
// lines (and the other opponent lines the log holds).
std::vector<std::string> battleLines(int workers)
{
    ScopedJobSystem jobs(workers);
    PlannerLog log;
    CombatWorld w;
    useLogicModuleKind(w.h.modules, "ActiveBody");
    w.loadTypes("Weapon Cannon\n  PrimaryDamage = 12\n  AttackRange = 120\n  DelayBetweenShots = 600\nEnd\n"
                "Weapon Gun\n  PrimaryDamage = 3\n  AttackRange = 90\n  DelayBetweenShots = 200\nEnd\n" +
                battleUnit("Tank", "Cannon", 700) + battleUnit("Scout", "Gun", 300));
    w.setFlatMap(80, 40);
    w.h.ai.data.guardOuterModifierAI = 1.0f;
    w.h.ai.data.guardOuterModifierHuman = 1.0f;
    for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}}) {
        w.h.players.setRelation(a, b, ENEMIES);
        w.h.players.player(a).type = PLAYER_COMPUTER;
    }
    // The real partition, so that units acquire their targets.
    CellPartitionManager grid;
    // The globals replaced here are put back by hand at the end, not by a scope object, so a
    // return added in between would leave ThePartitionManager pointing at a destroyed grid.
    PartitionManager* previousPartition = ThePartitionManager;
    ThePartitionManager = &grid;
    grid.initGrid(40.0f);
    ThingClientInterface* previousClient = TheThingClient;
    TheThingClient = nullptr;
    // Indexed by player number, with entry 0 unused. IDs are kept and not pointers, because most
    // of the units die during the run.
    std::vector<ObjectID> squads[3];
    // Side 1 gets three tanks and three scouts (tanks at even i), side 2 four tanks and two scouts
    // (scouts at 0 and 3). Side 1 is the weaker, and the test below expects it to be wiped out.
    for (int32_t i = 0; i < 6; ++i) {
        squads[1].push_back(
            w.place(i % 2 == 0 ? "Tank" : "Scout", 1, 200.0f, 80.0f + 40.0f * static_cast<float>(i))->getID());
        squads[2].push_back(
            w.place(i % 3 == 0 ? "Scout" : "Tank", 2, 600.0f, 80.0f + 40.0f * static_cast<float>(i), 3.14159265f)
                ->getID());
    }
    for (int32_t side = 1; side <= 2; ++side)
        for (ObjectID id : squads[side]) {
            Object* unit = w.h.logic.findObjectByID(id);
            AICommandRecord order(AICMD_ATTACK_MOVE_TO_POSITION, CMD_FROM_PLAYER);
            // Only x is changed, so each unit keeps its row and both sides meet at 400, halfway
            // between 200 and 600.
            order.position = *unit->getPosition();
            order.position.x = 400.0f;
            order.integer = 0x7FFFFFFF;
            CombatWorld::ai(unit).dispatchCommand(order);
        }
    grid.update();
    AIPlanner planners[3];
    for (int32_t side = 1; side <= 2; ++side)
        planners[side].bindToPlayer(w.h.players.player(side), w.frame());
    for (int32_t frame = 0; frame < 600; ++frame) {
        for (int32_t side = 1; side <= 2; ++side) {
            AIPlanner& planner = planners[side];
            // The inputs are renewed just before the tick that takes the snapshot. Dead units are
            // filtered out by looking up their IDs, and 3 - side names the opponent: 2 for side 1,
            // 1 for side 2.
            if (planner.isStartDue(w.frame())) {
                std::vector<ObjectID> alive;
                for (ObjectID id : squads[side])
                    if (w.h.logic.findObjectByID(id) != nullptr)
                        alive.push_back(id);
                planner.setInputs(
                    {{planner.typeIndexOf(w.h.thing("Tank")), 500}, {planner.typeIndexOf(w.h.thing("Scout")), 0}},
                    3 - side, alive, {});
            }
            planner.tick(w.h.players.player(side), w.frame());
        }
        w.advance();
        grid.update();
    }
    // The logic is reset while the battle's partition is still installed. The grid is declared
    // after w and is therefore destroyed before it, so the units should not be left for w's own
    // teardown.
    w.h.logic.reset();
    ThePartitionManager = previousPartition;
    TheThingClient = previousClient;
    std::vector<std::string> kept;
    for (const std::string& line : log.lines())
        if (startsWith(line, "KIPLAN ") || startsWith(line, "KIPROGNOSE ") || startsWith(line, "KIKONTER "))
            kept.push_back(line);
    return kept;
}

TEST(PlannerWorkers, ZeroAndFourWorkersPlanAlike)
{
    const std::vector<std::string> serial = battleLines(0);
    const std::vector<std::string> parallel = battleLines(4);
    // 600 frames: the planners start at 31 and 32 and apply 19 results each, the tenth with the
    // forecast and counter lines.
    EXPECT_EQ(serial.size(), 2u * 19u + 2u * 2u);
    // Compares content and order: a result applied a frame late, or a number that differs in its
    // last printed digit, fails the test.
    EXPECT_EQ(parallel, serial);
    std::size_t equal = 0;
    // Bounded by the shorter list, because the checks above do not stop the test when the sizes
    // differ.
    for (std::size_t i = 0; i < std::min(serial.size(), parallel.size()); ++i)
        equal += serial[i] == parallel[i] ? 1 : 0;
    std::printf("byte-identical planner lines of the two runs: %zu of %zu\n", equal, serial.size());
    // The battle happened: the forecasts weighed both armies, and the last plan of player 1 saw its
    // army gone.
    const auto forecast = std::find_if(serial.begin(), serial.end(),
                                       [](const std::string& line) { return startsWith(line, "KIPROGNOSE "); });
    ASSERT_NE(forecast, serial.end());
    EXPECT_EQ(forecast->find("feld_verhaeltnis 0.00 "), std::string::npos) << *forecast;
    // Player 1's 19th and last result: start at 31 + 18 x 30 = 571, applied 15 frames later at
    // 586.
    const auto last = std::find_if(serial.begin(), serial.end(),
                                   [](const std::string& line) { return startsWith(line, "KIPLAN 586 spieler 1 "); });
    ASSERT_NE(last, serial.end());
    // The spaces around the number matter: without the closing one, a count that merely begins
    // with 0 would match too.
    EXPECT_NE(last->find(" eigene 0 "), std::string::npos) << *last;
}

} // namespace
