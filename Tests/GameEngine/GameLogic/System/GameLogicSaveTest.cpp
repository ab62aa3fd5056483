// The match's save: object order, ids, the next id and the wake-up order survive save and load;
// equal matches save equal bytes; map objects the save holds again are not duplicated; bad data is
// refused; older layouts load with their defaults.
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

using namespace Tests;

const char* mapTypes()
{
    return "Object Wall\n  KindOf = WALK_ON_TOP_OF_WALL STRUCTURE\nEnd\n"
           "Object Span\n  KindOf = BRIDGE\n  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 10\nEnd\n";
}

struct Snapshot {
    std::vector<ObjectID> ids;
    std::vector<std::pair<ObjectID, uint32_t>> heap;
    ObjectID nextID;
};

Snapshot describe(const GameLogic& logic)
{
    Snapshot shot;
    for (const Object* object = logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        shot.ids.push_back(object->getID());
    for (const UpdateModule* module : logic.getSleepyHeap())
        shot.heap.emplace_back(module->getObject()->getID(), module->friend_getNextCallFrameAndPhase());
    shot.nextID = logic.getNextObjectID();
    return shot;
}

class GameLogicSaveTest : public ::testing::Test {
protected:
    GameLogicSaveTest() { fresh(); }

    // A new harness with the test's object types.
    LogicTestHarness& fresh()
    {
        harness.reset();
        harness.emplace();
        harness->load(logicObjectTypes());
        harness->load(mapTypes());
        return *harness;
    }

    std::optional<LogicTestHarness> harness;
};

TEST_F(GameLogicSaveTest, SaveAndLoadKeepOrderIdsNextIdAndWakeOrder)
{
    LogicTestHarness& first = *harness;
    first.create("Ticker", &first.players.player(1).team);
    first.create("Clock", &first.players.player(2).team);
    Object* gone = first.create("Ticker");
    first.create("Ticker", &first.players.player(2).team);
    for (int i = 0; i < 12; ++i)
        first.runFrame();
    first.logic.destroyObject(gone);
    first.logic.processDestroyList();
    first.logic.allocateObjectID(); // the next id is above every live id
    first.logic.setBuildableStatusOverride(first.thing("Tank"), 2);
    first.logic.setSuperweaponLimit(3);
    first.logic.setGraceEndFrame(900);
    const Snapshot before = describe(first.logic);
    const uint32_t frame = first.logic.getFrame();
    const std::vector<uint8_t> bytes = saveMatch(first.logic);

    // Two Tickers, one Clock: two table entries, each with a 16-bit id.
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 15);
    EXPECT_EQ(bytes[5], 1) << "table version";
    EXPECT_EQ(bytes[6], 2) << "two table entries";
    EXPECT_EQ(bytes[10], 6) << "length of \"Ticker\"";
    EXPECT_EQ(std::memcmp(&bytes[11], "Ticker", 6), 0);
    EXPECT_EQ(bytes[17], 1);
    EXPECT_EQ(bytes[18], 0) << "16-bit id";

    LogicTestHarness& second = fresh();
    loadMatch(second, bytes);
    const Snapshot after = describe(second.logic);
    EXPECT_EQ(after.ids, before.ids);
    EXPECT_EQ(after.heap, before.heap);
    EXPECT_EQ(after.nextID, before.nextID);
    EXPECT_EQ(second.logic.getFrame(), frame);
    EXPECT_EQ(second.logic.getSuperweaponLimit(), 3);
    EXPECT_EQ(second.logic.getGraceEndFrame(), 900u);
    int32_t buildable = 0;
    EXPECT_TRUE(second.logic.getBuildableStatusOverride(second.thing("Tank"), buildable));
    EXPECT_EQ(buildable, 2);
    EXPECT_EQ(second.logic.findObjectByID(after.ids.front())->getTeam(), &second.players.player(2).team);
    EXPECT_EQ(saveMatch(second.logic), bytes) << "save, load, save gives the same bytes";
}

TEST_F(GameLogicSaveTest, ALoadAtFrameZeroWakesDueModulesAtFrameOne)
{
    harness->create("Ticker");
    ASSERT_EQ(harness->logic.getFrame(), 0u);
    for (UpdateModule* module : harness->logic.getSleepyHeap())
        module->friend_setNextCallFrameAndPhase(static_cast<uint32_t>(module->getUpdatePhase() & 3)); // due at frame 0
    const std::vector<uint8_t> bytes = saveMatch(harness->logic);

    LogicTestHarness& second = fresh();
    loadMatch(second, bytes);
    ASSERT_FALSE(second.logic.getSleepyHeap().empty());
    for (const UpdateModule* module : second.logic.getSleepyHeap())
        EXPECT_EQ(module->friend_getNextCallFrameAndPhase() >> 2, 1u);
}

TEST_F(GameLogicSaveTest, MapWallsAndBridgesAreReplacedNotDuplicated)
{
    LogicTestHarness& first = *harness;
    first.create("Wall");
    first.create("Span")->setPosition({200.0f, 200.0f, 0.0f});
    first.create("Crate");
    const std::vector<uint8_t> bytes = saveMatch(first.logic);
    const std::vector<ObjectID> savedIDs = describe(first.logic).ids;

    LogicTestHarness& second = fresh();
    // What the map load made before the save is read: a wall and a landmark bridge on the terrain.
    second.create("Wall");
    Object* span = second.create("Span");
    span->setPosition({200.0f, 200.0f, 0.0f});
    second.terrain.addLandmarkBridgeToLogic(*span);
    // A bridge object the terrain has no bridge under stays.
    second.logic.setNextObjectID(static_cast<ObjectID>(100));
    Object* stray = second.create("Span");
    stray->setPosition({600.0f, 600.0f, 0.0f});
    loadMatch(second, bytes);
    std::vector<ObjectID> expected{stray->getID()};
    expected.insert(expected.end(), savedIDs.begin(), savedIDs.end());
    EXPECT_EQ(describe(second.logic).ids, expected);
    EXPECT_EQ(std::count_if(second.ai.pathfinder.calls.begin(), second.ai.pathfinder.calls.end(),
                            [](const std::string& call) { return call.rfind("addWall", 0) == 0; }),
              1);
    const Bridge* bridge = second.terrain.findBridgeAt({200.0f, 200.0f, 0.0f});
    ASSERT_NE(bridge, nullptr);
    const Object* loadedSpan = second.logic.findObjectByID(bridge->getInfo().bridgeObjectID);
    ASSERT_NE(loadedSpan, nullptr);
    EXPECT_EQ(loadedSpan->getTemplate()->getName(), AsciiString("Span"));
}

TEST_F(GameLogicSaveTest, AnObjectOnNoTeamLoadsOnNoTeam)
{
    // The map's road bridges are made before the players exist, so on no team. The load creates
    // every object on the neutral team first: a bridge left there would look out for the neutral
    // player after the load and change the shroud the CRC holds.
    LogicTestHarness& first = *harness;
    Object* span = first.create("Span");
    span->setPosition({200.0f, 200.0f, 0.0f});
    span->setTeam(nullptr);
    ASSERT_EQ(span->getTeam(), nullptr);
    const ObjectID spanID = span->getID();
    const ObjectID crateID = first.create("Crate")->getID();
    const std::vector<uint8_t> bytes = saveMatch(first.logic);

    LogicTestHarness& second = fresh();
    loadMatch(second, bytes);
    const Object* loaded = second.logic.findObjectByID(spanID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTeam(), nullptr);
    EXPECT_EQ(loaded->getControllingPlayer(), nullptr);
    EXPECT_EQ(second.logic.findObjectByID(crateID)->getTeam(), second.players.getNeutralPlayer()->getDefaultTeam());
    EXPECT_EQ(saveMatch(second.logic), bytes) << "save, load, save gives the same bytes";
}

// Records the campaign block a load hands it.
class CampaignBlockProbe : public ::Snapshot {
public:
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        xfer.xferVersion(version, 5);
        xfer.xferAsciiString(campaign);
        xfer.xferAsciiString(mission);
        xfer.xferInt(rankPoints);
        xfer.xferUser(&difficulty, sizeof(difficulty));
        xfer.xferBool(challenge);
        xfer.xferInt(challengeTemplate);
    }
    void loadPostProcess() override {}

    XferVersion version = 0;
    AsciiString campaign{"unread"};
    AsciiString mission{"unread"};
    int32_t rankPoints = -1;
    int32_t difficulty = -1;
    bool challenge = true;
    int32_t challengeTemplate = 0;
};

TEST_F(GameLogicSaveTest, AMatchWithoutACampaignManagerSavesAnEmptyCampaignBlock)
{
    harness->create("Crate");
    const std::vector<uint8_t> bytes = saveMatch(harness->logic);

    LogicTestHarness& second = fresh();
    CampaignBlockProbe campaign;
    second.logic.setCampaignSnapshot(&campaign);
    loadMatch(second, bytes);
    EXPECT_EQ(campaign.version, 5);
    EXPECT_EQ(campaign.campaign, AsciiString());
    EXPECT_EQ(campaign.mission, AsciiString());
    EXPECT_EQ(campaign.rankPoints, 0);
    EXPECT_EQ(campaign.difficulty, 1);
    EXPECT_FALSE(campaign.challenge);
    EXPECT_EQ(second.logic.getObjectCount(), 1u);

    // Without a manager the block is still checked as the manager checks it.
    campaign.difficulty = 3;
    const std::vector<uint8_t> spoiled = saveMatch(second.logic);
    second.logic.setCampaignSnapshot(nullptr);
    EXPECT_THROW(loadMatch(fresh(), spoiled), XferStatus);
}

// With a campaign manager the match's save carries its block: the campaign, mission, points and
// difficulty come back with the match.
TEST_F(GameLogicSaveTest, TheCampaignManagerTravelsWithTheMatch)
{
    const char* campaigns = "Campaign Alpha\n  FirstMission = One\n  Mission One\n    NextMission = Two\n  End\n"
                            "  Mission Two\n  End\nEnd\n";
    CampaignManager saved;
    ASSERT_EQ(loadDefinitionText(definitionBlockTable(), campaigns, nullptr, INI_LOAD_NORMAL, "Campaign.ini"), 0u);
    saved.setCampaign("ALPHA");
    saved.gotoNextMission();
    saved.setRankPoints(12);
    saved.setDifficulty(2);
    harness->logic.setCampaignSnapshot(&saved);
    harness->create("Crate");
    const std::vector<uint8_t> bytes = saveMatch(harness->logic);
    harness->logic.setCampaignSnapshot(nullptr);

    CampaignManager loaded; // the reader of the blocks now
    ASSERT_EQ(loadDefinitionText(definitionBlockTable(), campaigns, nullptr, INI_LOAD_NORMAL, "Campaign.ini"), 0u);
    LogicTestHarness& second = fresh();
    second.logic.setCampaignSnapshot(&loaded);
    loadMatch(second, bytes);
    second.logic.setCampaignSnapshot(nullptr);
    ASSERT_NE(loaded.currentMission(), nullptr);
    EXPECT_STREQ(loaded.currentCampaign()->m_name.str(), "alpha");
    EXPECT_STREQ(loaded.currentMission()->m_name.str(), "two");
    EXPECT_EQ(loaded.rankPoints(), 12);
    EXPECT_EQ(loaded.difficulty(), 2);
}

TEST_F(GameLogicSaveTest, BadReferencesAreRefusedWithSaveCodeSix)
{
    LogicTestHarness& first = *harness;
    Object* object = first.create("Crate", &first.players.player(3).team);
    object->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), true);
    const std::vector<uint8_t> good = saveMatch(first.logic);
    // frame 4 + version 1, table version 1, count 4, "Crate" (1 + 5), id 2, object count 4.
    const std::size_t firstTableId = 1 + 4 + 1 + 4 + 6 + 2 + 4;

    std::vector<uint8_t> unknownTableId = good;
    unknownTableId[firstTableId] = 9;
    LogicTestHarness& second = fresh();
    EXPECT_EQ(thrownSaveCode([&] { loadMatch(second, unknownTableId); }), SAVE_CODE_INVALID_DATA);

    // A team id no team has.
    LogicTestHarness& third = fresh();
    struct EmptyFactory : TeamFactory {
    } empty;
    TheTeamFactory = &empty;
    EXPECT_EQ(thrownSaveCode([&] { loadMatch(third, good); }), SAVE_CODE_INVALID_DATA);

    // Another map's trigger areas.
    LogicTestHarness& fourth = fresh();
    auto* trigger = new PolygonTrigger(4);
    trigger->setTriggerName(AsciiString("Extra"));
    PolygonTrigger::addPolygonTrigger(trigger);
    const SaveCode triggers = thrownSaveCode([&] { loadMatch(fourth, good); });
    PolygonTrigger::deleteTriggers();
    EXPECT_EQ(triggers, SAVE_CODE_INVALID_DATA);

    // An unknown status name is a transfer failure.
    std::vector<uint8_t> unknownStatus = good;
    const auto at = std::search(unknownStatus.begin(), unknownStatus.end(), std::begin("SOLD"), std::end("SOLD") - 1);
    ASSERT_NE(at, unknownStatus.end());
    at[1] = 'X';
    LogicTestHarness& fifth = fresh();
    XferStatus status = XFER_STATUS_OK;
    try {
        loadMatch(fifth, unknownStatus);
    } catch (XferStatus thrown) {
        status = thrown;
    }
    EXPECT_EQ(status, XFER_STATUS_READ_FAILED);
}

// The third object of the save is spoiled after its id: it names the first one's id, or a placement
// that is not a number (which would have the object destroyed while it loads). The load is refused,
// and the logic it leaves behind holds every object once, under its own id, not destroyed, and
// resets cleanly.
TEST_F(GameLogicSaveTest, ASpoiledThirdObjectIsRefusedAndLeavesTheLogicResettable)
{
    LogicTestHarness& first = *harness;
    Object* oldest = first.create("Ticker", &first.players.player(1).team);
    first.create("Clock", &first.players.player(2).team);
    first.create("Crate")->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), true);
    oldest->setID(static_cast<ObjectID>(0x4A4A));
    first.logic.getFirstObject()->setID(static_cast<ObjectID>(0x5B5B)); // saved first
    first.runFrame();
    const std::vector<uint8_t> good = saveMatch(first.logic);
    // The oldest object is saved third; its transform (a version byte, then the rows) follows its id.
    const uint8_t oldestID[] = {0x4A, 0x4A, 0, 0};
    const auto idAt = std::search(good.begin(), good.end(), std::begin(oldestID), std::end(oldestID)) - good.begin();
    ASSERT_LT(static_cast<std::size_t>(idAt), good.size());

    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"the first object's id", 0, {0x5B, 0x5B}},
        {"a placement that is not a number", 5, {0x00, 0x00, 0xC0, 0x7F}},
        // the facing follows the transform's version byte and three rows of four
        {"a facing that is not a number", 53, {0x00, 0x00, 0xC0, 0x7F}},
    };
    for (const Case& spoil : cases) {
        SCOPED_TRACE(spoil.what);
        std::vector<uint8_t> bytes = good;
        std::copy(spoil.bytes.begin(), spoil.bytes.end(),
                  bytes.begin() + idAt + static_cast<std::ptrdiff_t>(spoil.offset));
        LogicTestHarness& second = fresh();
        EXPECT_EQ(thrownSaveCode([&] { loadMatch(second, bytes); }), SAVE_CODE_INVALID_DATA);
        std::vector<const Object*> listed;
        for (const Object* object = second.logic.getFirstObject(); object != nullptr;
             object = object->getNextObject()) {
            EXPECT_EQ(std::count(listed.begin(), listed.end(), object), 0) << "an object listed twice";
            listed.push_back(object);
            EXPECT_EQ(second.logic.findObjectByID(object->getID()), object);
            EXPECT_FALSE(object->testStatus(OBJECT_STATUS_DESTROYED)) << "destroyed while it loaded";
        }
        EXPECT_EQ(listed.size(), 3u);
        for (const UpdateModule* module : second.logic.getSleepyHeap())
            EXPECT_EQ(std::count(listed.begin(), listed.end(), module->getObject()), 1)
                << "a module of no listed object";
        second.logic.reset();
        EXPECT_EQ(second.logic.getObjectCount(), 0u);
        EXPECT_TRUE(second.logic.getSleepyHeap().empty());
    }
}

// A loaded object faces exactly where it faced: facings whose transform gives back a facing one bit
// off (taken from a long match that went its own way after the load, as whatever turned or moved by
// a loaded facing did) load bit for bit, and the loaded match runs on with the same checksums.
TEST_F(GameLogicSaveTest, AnObjectLoadsItsFacingBitForBit)
{
    const float facings[] = {-0x1.be4b6p+0f, -0x1.134238p+1f, -0x1.cd4152p-2f, -0x1.ac8978p-2f, 0.5f};
    LogicTestHarness& first = *harness;
    std::vector<Object*> objects;
    int32_t roundedByTheTransform = 0;
    for (const float facing : facings) {
        Object* object = first.create("Ticker", &first.players.player(1).team);
        object->setFacingAngle(facing);
        ASSERT_EQ(object->getOrientation(), facing);
        if (object->getTransformMatrix()->Get_Z_Rotation() != facing)
            ++roundedByTheTransform;
        objects.push_back(object);
    }
    // Without a saved facing these would load one bit off.
    ASSERT_GT(roundedByTheTransform, 0);
    first.runFrame();
    const std::vector<uint8_t> bytes = saveMatch(first.logic);
    std::vector<uint32_t> uninterrupted;
    for (int i = 0; i < 3; ++i) {
        first.runFrame();
        uninterrupted.push_back(first.logic.getCRC());
    }
    std::vector<ObjectID> ids;
    for (const Object* object : objects)
        ids.push_back(object->getID());

    LogicTestHarness& second = fresh();
    loadMatch(second, bytes);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const Object* loaded = second.logic.findObjectByID(ids[i]);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getOrientation(), facings[i]);
        EXPECT_EQ(loaded->facingDirection2D()->x, std::cos(facings[i]));
        EXPECT_EQ(loaded->facingDirection2D()->y, std::sin(facings[i]));
    }
    EXPECT_EQ(saveMatch(second.logic), bytes) << "save, load, save gives the same bytes";
    for (const uint32_t crc : uninterrupted) {
        second.runFrame();
        EXPECT_EQ(second.logic.getCRC(), crc);
    }
}

TEST_F(GameLogicSaveTest, ATypeThatNoLongerExistsDropsItsObjectOnly)
{
    LogicTestHarness& first = *harness;
    first.create("Bush");
    first.create("Crate");
    std::vector<uint8_t> bytes = saveMatch(first.logic);
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin("Crate"), std::end("Crate") - 1);
    ASSERT_NE(at, bytes.end());
    at[0] = 'G'; // "Grate" names no type
    LogicTestHarness& second = fresh();
    loadMatch(second, bytes);
    ASSERT_EQ(second.logic.getObjectCount(), 1u);
    EXPECT_EQ(second.logic.getFirstObject()->getTemplate()->getName(), AsciiString("Bush"));
}

TEST_F(GameLogicSaveTest, AnObjectWithoutAPartitionCellSavesMinusOneTwice)
{
    Object* crate = harness->create("Crate");
    SaveMemoryXfer out;
    crate->xfer(out);
    const std::vector<uint8_t>& bytes = out.bytes();
    // The cell comes before the object's model conditions: their version byte and a count of 0.
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 13, bytes.end() - 5), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), (std::vector<uint8_t>{1, 0, 0, 0, 0}));
}

// An object's save in an older layout (version 2 or 7) written field by field, with team id 0 (the
// object keeps its team), no trigger records and no modules. Version 7 also holds a sole healer, an
// empty weapon block, a contained-by id of 0 and the difficulty bonus on.
std::vector<uint8_t> olderObjectSave(Object& object, XferVersion version, uint32_t oldStatus)
{
    SaveMemoryXfer out;
    out.xferVersion(version, version);
    ObjectID id = object.getID();
    out.xferObjectID(id);
    if (version < 7) {
        Coord3D position{120.0f, 80.0f, 0.0f};
        float angle = 0.5f;
        out.xferCoord3D(position);
        out.xferReal(angle);
    } else {
        Matrix3D transform = *object.getTransformMatrix();
        out.xferMatrix3D(transform);
    }
    uint32_t team = 0;
    out.xferUser(&team, sizeof(team));
    ObjectID producer = static_cast<ObjectID>(7), builder = INVALID_ID;
    out.xferObjectID(producer);
    out.xferObjectID(builder);
    DrawableID drawable{};
    out.xferDrawableID(drawable);
    AsciiString name("Elder");
    out.xferAsciiString(name);
    out.xferUnsignedInt(oldStatus);
    uint8_t scriptStatus = 0, privateFlags = 0;
    out.xferUnsignedByte(scriptStatus);
    out.xferUnsignedByte(privateFlags);
    GeometryInfo geometry = object.getGeometryInfo();
    out.xferSnapshot(&geometry);
    const auto sighting = [&out](float radius) {
        XferVersion sightingVersion = 1;
        out.xferVersion(sightingVersion, 1);
        Coord3D at{};
        uint16_t mask = 1;
        uint32_t data = 0;
        out.xferCoord3D(at);
        out.xferReal(radius);
        out.xferUser(&mask, sizeof(mask));
        out.xferUnsignedInt(data);
    };
    sighting(50.0f); // look; no reveal-to-all record before version 9
    sighting(80.0f); // shroud
    uint8_t spied[66] = {};
    out.xferUser(spied, sizeof(spied));
    float range = 40.0f;
    for (int i = 0; i < 3; ++i)
        out.xferReal(range);
    XferVersion setVersion = 1;
    int32_t none = 0;
    out.xferVersion(setVersion, 1); // disabled states: none
    out.xferInt(none);
    bool singleUse = false;
    out.xferBool(singleUse);
    uint8_t until[52] = {};
    out.xferUser(until, sizeof(until));
    uint32_t zero = 0;
    out.xferUnsignedInt(zero);
    ExperienceTracker experience(&object);
    out.xferSnapshot(&experience);
    if (version >= 6) {
        ObjectID container = INVALID_ID;
        out.xferObjectID(container);
    }
    out.xferUnsignedInt(zero);
    float percent = 100.0f;
    out.xferReal(percent);
    UpgradeMaskType upgrades;
    out.xferUpgradeMask(upgrades);
    AsciiString teamName;
    out.xferAsciiString(teamName);
    Color colour = 0;
    out.xferColor(colour);
    Coord3D offset{};
    out.xferCoord3D(offset);
    int8_t triggers = 0;
    out.xferByte(triggers);
    out.xferUnsignedInt(zero);
    ICoord3D cell{};
    out.xferIntCoord3D(cell);
    int32_t layer = 0;
    out.xferUser(&layer, sizeof(layer));
    out.xferUser(&layer, sizeof(layer));
    bool selectable = true;
    out.xferBool(selectable);
    out.xferUnsignedInt(zero);
    out.xferUser(&none, sizeof(none)); // formation
    uint16_t modules = 0;
    out.xferUnsignedShort(modules);
    if (version >= 3) {
        ObjectID healer = static_cast<ObjectID>(9);
        uint32_t healerEnd = 1000;
        out.xferObjectID(healer);
        out.xferUnsignedInt(healerEnd);
    }
    if (version >= 4) {
        out.xferVersion(setVersion, 1); // weapon set flags: none
        out.xferInt(none);
        out.xferUnsignedInt(zero);
        uint8_t rows[3] = {};
        out.xferUser(rows, sizeof(rows));
        out.xferSnapshot(object.getWeaponSet());
        out.xferVersion(setVersion, 1); // special powers: none
        out.xferInt(none);
        AsciiString commandSet;
        out.xferAsciiString(commandSet);
        bool constructed = true;
        out.xferBool(constructed);
    }
    if (version >= 5) {
        bool difficulty = true;
        out.xferBool(difficulty);
    }
    return out.bytes();
}

// Version 7: a 32-bit status in which bit i stands for status i + 1, and no reveal-to-all record.
// Version 2: besides, a position and facing, no healer, no weapon block, no difficulty bonus; what
// the object held of those is cleared.
TEST_F(GameLogicSaveTest, OlderObjectLayoutsLoadWithTheirDefaults)
{
    const uint64_t sold = objectStatusBit(OBJECT_STATUS_SOLD);
    const auto oldSold = static_cast<uint32_t>(sold >> 1);
    {
        SCOPED_TRACE("version 7");
        Object* crate = harness->create("Crate");
        LoadMemoryXfer in(olderObjectSave(*crate, 7, oldSold));
        crate->xfer(in);
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_TRUE(crate->testStatus(OBJECT_STATUS_SOLD));
        EXPECT_FALSE(crate->testStatus(static_cast<ObjectStatusType>(OBJECT_STATUS_SOLD - 1)));
        EXPECT_EQ(crate->getSighting(Object::SIGHTING_REVEAL_TO_ALL).radius, 0.0f);
        EXPECT_FALSE(crate->getSighting(Object::SIGHTING_REVEAL_TO_ALL).active);
        EXPECT_EQ(crate->getSighting(Object::SIGHTING_SHROUD).radius, 80.0f);
        EXPECT_TRUE(crate->isReceivingDifficultyBonus());
    }
    {
        SCOPED_TRACE("version 2");
        LogicTestHarness& game = fresh();
        Object* crate = game.create("Crate");
        Object* healer = game.create("Crate");
        crate->setReceivingDifficultyBonus(true);
        crate->setWeaponSetFlag(1);
        crate->setWeaponBonusCondition(WEAPONBONUSCONDITION_GARRISONED);
        ASSERT_TRUE(crate->attemptHealingFromSoleBenefactor(1.0f, healer, 100));
        LoadMemoryXfer in(olderObjectSave(*crate, 2, oldSold));
        crate->xfer(in);
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_TRUE(crate->testStatus(OBJECT_STATUS_SOLD));
        EXPECT_EQ(crate->getPosition()->x, 120.0f);
        EXPECT_EQ(crate->getOrientation(), 0.5f);
        EXPECT_EQ(crate->getSoleHealingBenefactor(), INVALID_ID);
        EXPECT_EQ(crate->getWeaponSetFlags(), 0u);
        EXPECT_EQ(crate->getWeaponBonusCondition(), 0u);
        EXPECT_FALSE(crate->isReceivingDifficultyBonus());
    }
}

TEST_F(GameLogicSaveTest, AModuleTagTheTypeNoLongerHasSkipsOnlyThatBlock)
{
    LogicTestHarness& first = *harness;
    first.create("Clock");
    first.create("Crate")->setName(AsciiString("After"));
    first.runFrame();
    std::vector<uint8_t> bytes = saveMatch(first.logic);
    const char* late = "ModuleTag_Late";
    const auto at = std::search(bytes.begin(), bytes.end(), late, late + std::strlen(late));
    ASSERT_NE(at, bytes.end());
    std::copy_n("Gone", 4, at + 10); // "ModuleTag_Gone": a tag the Clock no longer has

    LogicTestHarness& second = fresh();
    loadMatch(second, bytes);
    ASSERT_EQ(second.logic.getObjectCount(), 2u);
    const Object* clock = second.logic.getFirstObject()->getNextObject();
    EXPECT_EQ(clock->getTemplate()->getName(), AsciiString("Clock"));
    EXPECT_EQ(second.logic.getFirstObject()->getName(), AsciiString("After"));
}

// A module that saves two counters and, like a loader missing a field, loads only the first.
class ForgetfulUpdate : public UpdateModule {
    MODULE_GLUE(ForgetfulUpdate, ModuleData)
public:
    ForgetfulUpdate(Thing* thing, const ModuleData* data) : UpdateModule(thing, data) {}
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        UpdateModule::xfer(xfer);
        xfer.xferInt(first);
        if (xfer.mode() != XFER_MODE_LOAD)
            xfer.xferInt(second);
    }
    int32_t first = 7;
    int32_t second = 9;
};

TEST_F(GameLogicSaveTest, AModuleThatLoadsOneFieldFewerThanItSavedFailsTheLoadAtItsBlocksEnd)
{
    if (!theMemoryPoolRegistry().hasPoolSizeRow("ForgetfulUpdate"))
        theMemoryPoolRegistry().addPoolSizeRow("ForgetfulUpdate", 16, 16);
    const auto withForgetfulType = [](LogicTestHarness& logic) -> LogicTestHarness& {
        logic.modules.registerModuleKind(&ForgetfulUpdate::createInstance, &createModuleDataOf<ModuleData>,
                                         MODULE_KIND_BEHAVIOR, "ForgetfulUpdate", MODULE_IFACE_UPDATE);
        logic.load("Object Forgetful\n  KindOf = SHRUBBERY\n  Behavior = ForgetfulUpdate ModuleTag_F\n  End\nEnd\n");
        return logic;
    };
    LogicTestHarness& first = withForgetfulType(*harness);
    first.create("Forgetful");
    first.create("Clock");
    first.runFrame();
    TempFolder folder;
    const std::string path = folder.path("match.sav");
    XferSave out;
    out.open(path.c_str());
    out.xferSnapshot(&first.logic);
    out.close();

    LogicTestHarness& second = withForgetfulType(fresh());
    XferLoad in;
    in.open(path.c_str());
    EXPECT_EQ(thrownSaveCode([&] { in.xferSnapshot(&second.logic); }), SAVE_CODE_INVALID_DATA);
}

// A building saved while under construction: the player holding the object when its status loads
// (the neutral one it was made on) gives back the energy counted when it was made complete; the
// team change counts nothing for it. (The fake players count nothing when objects join, so the
// withdrawal shows alone.)
TEST_F(GameLogicSaveTest, AnObjectSavedUnderConstructionWithdrawsItsCreationEnergy)
{
    const char* const plantType = "Object Plant\n  KindOf = STRUCTURE\n  EnergyProduction = 5\nEnd\n";
    LogicTestHarness& first = *harness;
    first.load(plantType);
    first.create("Plant", &first.players.player(1).team)->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    first.create("Plant", &first.players.player(1).team);
    const std::vector<uint8_t> bytes = saveMatch(first.logic);

    LogicTestHarness& second = fresh();
    second.load(plantType);
    loadMatch(second, bytes);
    EXPECT_EQ(second.players.player(second.players.neutralIndex).energyProduction, -5);
    EXPECT_EQ(second.players.player(1).energyProduction, 0);
}

// After the trigger areas load the pathfinder classifies its cells again (water levels come with
// the areas); once every block has loaded, its cells take the loaded reservations.
// Each loaded object is offered to the pathfinder as an obstacle as it is read (the save holds no
// footprints), and again after the trigger areas' classification, which opens the narrow gaps that
// an obstacle's registration closes beside it.
TEST_F(GameLogicSaveTest, TheLoadRefreshesThePathfinderAfterTheTriggerAreasAndRestoresReservations)
{
    struct StepPathfinder : RecordingPathfinder {
        void classifyMap() override { calls.push_back("classify"); }
        void restoreReservations() override { calls.push_back("restore"); }
    } pathfinder;
    LogicTestHarness& first = *harness;
    first.create("Crate");
    const std::vector<uint8_t> bytes = saveMatch(first.logic);

    LogicTestHarness& second = fresh();
    second.ai.installedPathfinder = &pathfinder;
    LoadMemoryXfer in(bytes);
    in.xferSnapshot(&second.logic);
    EXPECT_EQ(pathfinder.calls, (std::vector<std::string>{"addObstacle 1", "classify", "addObstacle 1"}));
    second.upgrades.runPostProcess();
    EXPECT_EQ(pathfinder.calls, (std::vector<std::string>{"addObstacle 1", "classify", "addObstacle 1", "restore"}));
    second.ai.installedPathfinder = nullptr;
}

// A version-9 or version-10 match save written field by field: no grace end, no random state, no
// heap order, and before version 10 no superweapon limit.
std::vector<uint8_t> olderMatchSave(XferVersion version)
{
    SaveMemoryXfer out;
    out.xferVersion(version, version);
    uint32_t frame = 40;
    out.xferUnsignedInt(frame);
    XferVersion tocVersion = 1;
    out.xferVersion(tocVersion, 1);
    uint32_t zero = 0;
    out.xferUnsignedInt(zero); // table
    out.xferUnsignedInt(zero); // objects
    XferVersion campaignVersion = 5;
    out.xferVersion(campaignVersion, 5);
    AsciiString end;
    out.xferAsciiString(end); // no campaign
    out.xferAsciiString(end); // no mission
    int32_t campaignRankPoints = 0;
    out.xferInt(campaignRankPoints);
    int32_t difficulty = 1;
    out.xferUser(&difficulty, sizeof(difficulty));
    bool challenge = false;
    out.xferBool(challenge);
    int32_t challengeTemplate = -1;
    out.xferInt(challengeTemplate);
    CaveSystem caves;
    out.xferSnapshot(&caves);
    bool scoring = true;
    out.xferBool(scoring);
    out.xferUnsignedInt(zero); // trigger areas
    int32_t rankLimit = 7;
    out.xferInt(rankLimit);
    out.xferAsciiString(end); // buildable overrides
    for (int i = 0; i < 3; ++i) {
        bool flag = true;
        out.xferBool(flag);
    }
    int32_t hulk = -1;
    out.xferInt(hulk);
    out.xferAsciiString(end); // command-button overrides
    int32_t rankPoints = 5;
    out.xferInt(rankPoints);
    if (version >= 10) {
        uint16_t superweapons = 4;
        out.xferUnsignedShort(superweapons);
    }
    return out.bytes();
}

TEST_F(GameLogicSaveTest, OlderSavesKeepTheirSuperweaponLimitAndBuildTheHeapFromTheList)
{
    for (const auto& [version, limit] : {std::pair<XferVersion, uint16_t>{9, 0}, {10, 4}}) {
        SCOPED_TRACE(static_cast<int>(version));
        LogicTestHarness& game = fresh();
        game.logic.setGraceEndFrame(77);
        game.logic.setSuperweaponLimit(5);
        Object* ticker = game.create("Ticker");
        const std::size_t modules = game.logic.getSleepyHeap().size();
        loadMatch(game, olderMatchSave(version));
        EXPECT_EQ(game.logic.getSuperweaponLimit(), limit);
        EXPECT_EQ(game.logic.getGraceEndFrame(), 0u);
        EXPECT_EQ(game.logic.getRankLevelLimit(), 7);
        EXPECT_FALSE(game.logic.hasLoadedRandomState());
        EXPECT_EQ(game.logic.getSleepyHeap().size(), modules) << "the heap comes from the object list";
        for (const UpdateModule* module : game.logic.getSleepyHeap())
            EXPECT_EQ(module->getObject(), ticker);
    }
}

// Units with the real unit AI: they idle, search for enemies on their mood timers and draw from the
// logic generator whenever they enter idle.
const char* skirmishUnitTypes()
{
    return "Object Grunt\n"
           "  KindOf = INFANTRY\n  VisionRange = 100\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n    AutoAcquireEnemiesWhenIdle = YES\n  End\n"
           "End\n";
}

// A harness for the skirmish: the logic object types and the unit AI.
void prepareSkirmish(LogicTestHarness& game)
{
    game.load(logicObjectTypes());
    game.load(skirmishUnitTypes());
}

// One skirmish frame: the modules (Tickers draw their sleep from the logic generator), then every
// 37th frame a new Ticker for a player the generator picks, every 29th the newest Grunt is told to
// be busy or to idle again, and every 53rd the oldest object goes.
void skirmishFrame(LogicTestHarness& game)
{
    const uint32_t frame = game.logic.getFrame();
    if (frame % 37 == 0)
        game.create("Ticker", &game.players.player(getLogicRandomInt(1, 4)).team);
    if (frame % 29 == 0)
        for (Object* object = game.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (AIUpdate* ai = aiUpdateOf(object)) {
                ai->dispatchCommand(AICommandRecord(frame % 58 == 0 ? AICMD_IDLE : AICMD_BUSY, CMD_FROM_SCRIPT));
                break;
            }
    if (frame % 53 == 0) {
        Object* oldest = game.logic.getFirstObject();
        while (oldest != nullptr && oldest->getNextObject() != nullptr)
            oldest = oldest->getNextObject();
        game.logic.destroyObject(oldest);
    }
    game.runFrame();
}

void startSkirmish(LogicTestHarness& game)
{
    seedRandom(4242);
    for (int32_t player = 1; player <= 4; ++player) {
        game.create("Ticker", &game.players.player(player).team);
        game.create("Clock", &game.players.player(player).team);
        game.create("Crate", &game.players.player(player).team);
        for (int32_t i = 0; i < 2; ++i)
            game.create("Grunt", &game.players.player(player).team)
                ->setPosition({40.0f * static_cast<float>(player), 30.0f * static_cast<float>(i), 0.0f});
    }
}

TEST(MatchSaveLoad, ResumedRunMatchesUninterruptedRun)
{
    constexpr uint32_t SAVE_FRAME = 150;
    constexpr uint32_t LAST_FRAME = 300;
    std::vector<uint32_t> uninterrupted;
    {
        LogicTestHarness game;
        prepareSkirmish(game);
        startSkirmish(game);
        while (game.logic.getFrame() < LAST_FRAME) {
            skirmishFrame(game);
            if (game.logic.getFrame() >= SAVE_FRAME)
                uninterrupted.push_back(game.logic.getCRC());
        }
    }

    std::vector<uint32_t> resumed;
    std::vector<uint8_t> saved;
    {
        LogicTestHarness game;
        prepareSkirmish(game);
        startSkirmish(game);
        while (game.logic.getFrame() < SAVE_FRAME)
            skirmishFrame(game);
        saved = saveMatch(game.logic);
        resumed.push_back(game.logic.getCRC());
    }
    {
        LogicTestHarness game; // a fresh game logic; its generator starts from another seed
        prepareSkirmish(game);
        seedRandom(1);
        loadMatch(game, saved);
        ASSERT_EQ(game.logic.getFrame(), SAVE_FRAME);
        EXPECT_EQ(game.logic.getCRC(), resumed.front());
        while (game.logic.getFrame() < LAST_FRAME) {
            skirmishFrame(game);
            resumed.push_back(game.logic.getCRC());
        }
    }
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    for (std::size_t i = 0; i < resumed.size(); ++i)
        ASSERT_EQ(resumed[i], uninterrupted[i]) << "frame " << SAVE_FRAME + i;
}

} // namespace
