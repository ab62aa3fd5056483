// The bridge object and its towers (shared damage, healing and death) and the scaffold pieces'
// motion, with the saves of the three kinds.

#include "GameEngine/GameLogic/Object/Behavior/BridgeBehavior.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeScaffoldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeTowerBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Tests::DamageTestHarness;

// The health figures make shares easy to tell apart: a tenth is 100 points on the bridge, 20 on a
// tower. No type here names an armor, and the tests count on a hit landing in full.
const char* const BRIDGE_PARTS =
    "Object TestBridge\n  KindOf = BRIDGE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
    "  Behavior = BridgeBehavior ModuleTag_Bridge\n    LateralScaffoldSpeed = 60\n  End\nEnd\n"
    "Object TestTower\n  KindOf = BRIDGE_TOWER\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 200\n    InitialHealth = 200\n  End\n"
    "  Behavior = BridgeTowerBehavior ModuleTag_Tower\n  End\nEnd\n"
    "Object Attacker\n  KindOf = VEHICLE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Piece\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n"
    "  Behavior = BridgeScaffoldBehavior ModuleTag_Scaffold\n  End\nEnd\n";

float healthOf(const Object* object)
{
    return object->getBodyModule()->getHealth();
}

// A bridge with its four towers, linked as the terrain logic links them.
struct BridgeWorld {
    // The module kinds must be in place before the definitions load, because the text names
    // modules such as BridgeBehavior by those kinds.
    BridgeWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(BRIDGE_PARTS);
        bridge = harness.place("TestBridge", 0, {});
        for (int32_t corner = 0; corner < BRIDGE_MAX_TOWERS; ++corner) {
            towers[corner] = harness.place("TestTower", 0, {10.0f * corner, 50.0f, 0.0f});
            // The link has two directions and needs both: the bridge stores the tower's ID under
            // its corner, and the tower is told its bridge and its corner. With one half missing,
            // damage could pass only one way.
            bridge->findBridgeBehaviorInterface()->assignTower(corner, towers[corner]);
            BridgeTowerBehaviorInterface* tower = towers[corner]->findBridgeTowerInterface();
            tower->linkBridge(bridge);
            tower->assignCorner(corner);
        }
        attacker = harness.place("Attacker", 1, {-50.0f, 0.0f, 0.0f});
    }
    // Sends the damage through the victim's own attemptDamage, so the sharing between towers and
    // bridge runs as a side effect of the call and can be checked right after it, with no frame
    // run in between.
    void hit(Object* victim, float amount)
    {
        DamageInfo damage;
        damage.in.sourceID = attacker->getID();
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.amount = amount;
        victim->attemptDamage(damage);
    }
    DamageTestHarness harness;
    // These pointers own nothing. The objects were placed through the harness above, so they must
    // not be used once it is gone.
    Object* bridge = nullptr;
    Object* towers[BRIDGE_MAX_TOWERS] = {};
    Object* attacker = nullptr;
};

// The share is taken of full health, not of what is left. A hit of 20 on a tower is 20 / 200 =
// 0.1, so the bridge loses 0.1 * 1000 = 100 and the towers 20 each. If a tower passed on the share
// it receives, the bridge would fall below 900.
TEST(BridgeBehaviorTest, TowersAndBridgeShareDamageByShareOfHealthWithoutEcho)
{
    BridgeWorld world;
    world.hit(world.towers[1], 20.0f); // a tenth of a tower
    EXPECT_FLOAT_EQ(healthOf(world.bridge), 900.0f) << "the bridge loses a tenth of its own health";
    for (Object* tower : world.towers)
        EXPECT_FLOAT_EQ(healthOf(tower), 180.0f) << "each tower a tenth, nothing echoed back";

    // The bridge stands at 900 here, yet 100 still counts as 100 / 1000 = 0.1 and takes 20 from
    // each tower, 180 to 160. Measured against the remaining 900, the share would be about 0.111
    // and the towers would end near 178.
    world.hit(world.bridge, 100.0f); // another tenth, now of the bridge
    EXPECT_FLOAT_EQ(healthOf(world.bridge), 800.0f);
    for (Object* tower : world.towers)
        EXPECT_FLOAT_EQ(healthOf(tower), 160.0f) << "the towers pass the bridge's share on to no one";

    // Healing 20 on a tower is again 0.1 of 200, which gives the bridge 100 back and the other
    // towers 20 each.
    world.towers[2]->attemptHealing(20.0f, world.attacker);
    EXPECT_FLOAT_EQ(healthOf(world.bridge), 900.0f) << "healing is shared the same way";
    for (Object* tower : world.towers)
        EXPECT_FLOAT_EQ(healthOf(tower), 180.0f);
}

// The corner that dies first must not matter, so each of the four gets its turn. A new world is
// built per corner because the kill leaves nothing alive to test again.
TEST(BridgeBehaviorTest, KillingAnyTowerKillsTheBridgeAndTheOtherTowers)
{
    for (int32_t corner = 0; corner < BRIDGE_MAX_TOWERS; ++corner) {
        BridgeWorld world;
        // The clock has to move on before the kill: a death frame of 0 is what a living bridge
        // reports, so a death stamped with frame 0 could not be told from no death.
        world.harness.runFrame();
        world.towers[corner]->kill();
        EXPECT_TRUE(world.bridge->isEffectivelyDead()) << corner;
        for (Object* tower : world.towers)
            EXPECT_TRUE(tower->isEffectivelyDead()) << corner;
        // The death frame is read from the concrete class, so the interface pointer is cast down.
        // The assertion stops the test before a failed cast is dereferenced.
        auto* behavior = dynamic_cast<BridgeBehavior*>(world.bridge->findBridgeBehaviorInterface());
        ASSERT_NE(behavior, nullptr);
        EXPECT_NE(behavior->getDeathFrame(), 0u) << "the death frame is stamped";
    }
}

// Corners run from 0 to 3, and 4 and -1 are the nearest values outside. The attacker is offered as
// the tower because its ID belongs to no corner: had either call written into a neighbouring slot,
// the closing loop would find the wrong ID there.
TEST(BridgeBehaviorTest, TowerIdsOutsideTheFourCornersAreIgnored)
{
    BridgeWorld world;
    BridgeBehaviorInterface* bridge = world.bridge->findBridgeBehaviorInterface();
    bridge->assignTower(4, world.attacker);
    bridge->assignTower(-1, world.attacker);
    EXPECT_EQ(bridge->towerIdFor(4), INVALID_ID);
    EXPECT_EQ(bridge->towerIdFor(-1), INVALID_ID);
    for (int32_t corner = 0; corner < BRIDGE_MAX_TOWERS; ++corner)
        EXPECT_EQ(bridge->towerIdFor(corner), world.towers[corner]->getID());
}

// A line is accepted with colons or with spaces between key and value, with keys in either case,
// and with the bone left out. Delays are given in milliseconds and stored as logic frames at 30
// per second, rounded up: 100 ms is exactly 3 frames.
TEST(BridgeBehaviorTest, DieEffectLinesTakeBothTokenFormsAndRefuseOthers)
{
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions("Object Span\n  Behavior = BridgeBehavior ModuleTag_Bridge\n"
                            "    BridgeDieFX = FX:None Delay:100 Bone:Deck01\n"
                            "    BridgeDieFX = fx None delay 0\n"
                            "    BridgeDieOCL = OCL None Delay 34 Bone ParentObject\n  End\nEnd\n");
    const Object* span = harness.create("Span");
    ASSERT_NE(span, nullptr);
    // The static cast is valid only because this tag belongs to the BridgeBehavior block in the
    // text above. With a tag of another module kind it would read the wrong type.
    const auto& data = static_cast<const BridgeBehaviorModuleData&>(
        *Tests::findModuleByTag(*span, "ModuleTag_Bridge")->getModuleData());
    ASSERT_EQ(data.dieFX.size(), 2u);
    EXPECT_EQ(data.dieFX[0].delay, 3u);
    EXPECT_EQ(data.dieFX[0].boneName, AsciiString("Deck01"));
    EXPECT_EQ(data.dieFX[1].delay, 0u);
    EXPECT_TRUE(data.dieFX[1].boneName.isEmpty());
    ASSERT_EQ(data.dieOCL.size(), 1u);
    EXPECT_EQ(data.dieOCL[0].delay, 2u) << "34 ms is 1.02 frames, up to 2";
    EXPECT_EQ(data.dieOCL[0].boneName, AsciiString("ParentObject"));

    // Each line breaks one token and keeps the rest well formed: an OCL key on an FX line, Wait in
    // place of Delay, and Joint in place of Bone. A refusal therefore points to that token.
    for (const char* line : {"BridgeDieFX = OCL None Delay 0", "BridgeDieFX = FX None Wait 0",
                             "BridgeDieOCL = OCL None Delay 0 Joint J1"}) {
        // Every line defines the same type name, so each gets a harness of its own and does not
        // meet what the line before left behind.
        DamageTestHarness refusing;
        Tests::useLogicModuleKinds(refusing.modules);
        const std::string text =
            std::string("Object Bad\n  Behavior = BridgeBehavior ModuleTag_Bridge\n    ") + line + "\n  End\nEnd\n";
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), text, nullptr, INI_LOAD_NORMAL, "Object.ini"),
                  ERROR_BAD_INI)
            << line;
    }
    // The scaffold pieces' and the towers' blocks take no field line.
    for (const char* kind : {"BridgeScaffoldBehavior", "BridgeTowerBehavior"}) {
        DamageTestHarness refusing;
        Tests::useLogicModuleKinds(refusing.modules);
        const std::string text =
            std::string("Object Bad\n  Behavior = ") + kind + " ModuleTag_X\n    Speed = 1\n  End\nEnd\n";
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), text, nullptr, INI_LOAD_NORMAL, "Object.ini"),
                  ERROR_BAD_INI)
            << kind;
    }
}

// --- Scaffold pieces ---

struct ScaffoldPiece {
    // Lays out a track of two straight legs, 10 up from the create point to the rise point and
    // then 100 along x to the build point. The expected values in the tests below follow from
    // these two lengths.
    ScaffoldPiece()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(BRIDGE_PARTS);
        piece = harness.place("Piece", 0, {});
        scaffold = dynamic_cast<BridgeScaffoldBehavior*>(piece->findBridgeScaffoldInterface());
        scaffold->setTrackPoints(CREATE, RISE, BUILD);
    }
    // Runs exactly one update after setting everything, so a test sees the result of a single
    // step. Both speeds get the same value, which lets one helper serve the vertical and the
    // sideways motions. It can be called again on the same piece, since position, motion and
    // speeds are all set anew.
    void startAt(const Coord3D& position, ScaffoldMotion motion, float speed)
    {
        piece->setPosition(position);
        scaffold->changeMotion(motion);
        scaffold->setRiseSpeed(speed);
        scaffold->setAcrossSpeed(speed);
        scaffold->update();
    }
    static constexpr Coord3D CREATE{0.0f, 0.0f, -10.0f};
    static constexpr Coord3D RISE{0.0f, 0.0f, 0.0f};
    static constexpr Coord3D BUILD{100.0f, 0.0f, 0.0f};
    DamageTestHarness harness;
    Object* piece = nullptr;
    BridgeScaffoldBehavior* scaffold = nullptr;
};

// The rising leg is 10 long, so easing starts 2.5 from its end and scales the speed by distance /
// 2.5. From -1 the factor is 1 / 2.5 = 0.4, giving -0.6. From -0.1 it would be 0.04, so the floor
// of 0.08 applies, giving -0.02. From -0.005 at speed 0.01 even the floor gives only 0.0008, so
// the least step of 0.001 is taken, giving -0.004.
TEST(BridgeScaffoldBehaviorTest, StepIsFullSpeedFarAndEasesToEightPercentNearTheEnd)
{
    struct Case {
        const char* what;
        float startZ;
        float speed;
        float expectedZ;
    };
    const Case cases[] = {
        {"far from the end: full speed", -10.0f, 1.0f, -9.0f},
        {"last quarter: slowing", -1.0f, 1.0f, -0.6f},
        {"near the end: no less than 8%", -0.1f, 1.0f, -0.02f},
        {"never below 0.001", -0.005f, 0.01f, -0.004f},
    };
    for (const Case& c : cases) {
        ScaffoldPiece world;
        world.startAt({0.0f, 0.0f, c.startZ}, SCAFFOLD_RISING, c.speed);
        // The tolerance must stay well below 0.0002, the gap between a step of 0.0008 and one of
        // 0.001, or the last case would pass without the least step.
        EXPECT_NEAR(world.piece->getPosition()->z, c.expectedZ, 1e-5f) << c.what;
        // No case covers its whole remaining distance, so the motion must not have advanced yet.
        EXPECT_EQ(world.scaffold->currentMotion(), SCAFFOLD_RISING) << c.what;
    }
}

// Arrival is noticed in the update itself: a piece with no distance left switches to the next
// motion and takes that motion's target at once, without spending a frame standing at the corner
// of its track.
TEST(BridgeScaffoldBehaviorTest, APieceAtItsTargetArrivesAndAdvancesInTheSameUpdate)
{
    ScaffoldPiece world;
    world.startAt(ScaffoldPiece::RISE, SCAFFOLD_RISING, 1.0f);
    EXPECT_EQ(world.scaffold->currentMotion(), SCAFFOLD_BUILDING_ACROSS);
    EXPECT_FLOAT_EQ(world.scaffold->getTargetPoint().x, ScaffoldPiece::BUILD.x);

    // Overshooting lands on the target: the last step across ends standing still on the build point.
    world.startAt({99.5f, 0.0f, 0.0f}, SCAFFOLD_BUILDING_ACROSS, 10.0f);
    EXPECT_EQ(world.scaffold->currentMotion(), SCAFFOLD_STILL);
    EXPECT_FLOAT_EQ(world.piece->getPosition()->x, 100.0f);
}

// The table covers all five motions. A still piece has no opposite of its own and is treated like
// one building across: it goes back to the rise point. Turning it back a second time sends it
// across again, to the build point.
TEST(BridgeScaffoldBehaviorTest, TurnBackReversesEveryMotionAndSinkingEndsInDestruction)
{
    struct Case {
        ScaffoldMotion from;
        ScaffoldMotion to;
        float targetZ;
        float targetX;
    };
    const Case cases[] = {
        {SCAFFOLD_STILL, SCAFFOLD_TEARING_DOWN, 0.0f, 0.0f},
        {SCAFFOLD_BUILDING_ACROSS, SCAFFOLD_TEARING_DOWN, 0.0f, 0.0f},
        {SCAFFOLD_RISING, SCAFFOLD_SINKING, -10.0f, 0.0f},
        {SCAFFOLD_TEARING_DOWN, SCAFFOLD_BUILDING_ACROSS, 0.0f, 100.0f},
        {SCAFFOLD_SINKING, SCAFFOLD_RISING, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ScaffoldPiece world;
        world.scaffold->changeMotion(c.from);
        world.scaffold->turnBack();
        EXPECT_EQ(world.scaffold->currentMotion(), c.to) << c.from;
        // Rising and tearing down share the rise point as their target, so the target alone does
        // not tell them apart. The motion is checked first for that reason.
        EXPECT_FLOAT_EQ(world.scaffold->getTargetPoint().z, c.targetZ) << c.from;
        EXPECT_FLOAT_EQ(world.scaffold->getTargetPoint().x, c.targetX) << c.from;
    }

    ScaffoldPiece sinking;
    // Starting on the create point leaves no distance, so the first update already counts as the
    // arrival. The status is read before another frame runs, while the object can still be looked
    // at.
    sinking.startAt(ScaffoldPiece::CREATE, SCAFFOLD_SINKING, 1.0f);
    EXPECT_TRUE(sinking.piece->testStatus(OBJECT_STATUS_DESTROYED)) << "a piece back at its create point is removed";
}

// --- Raising the scaffold over a road deck ---

const char* const SCAFFOLD_TYPES =
    "Object GenericBridge\n  KindOf = BRIDGE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
    "  Behavior = BridgeBehavior ModuleTag_Bridge\n    LateralScaffoldSpeed = 30\n    VerticalScaffoldSpeed = 30\n"
    "    BridgeDieFX = FX:FX_AtOnce Delay:0\n    BridgeDieFX = FX:FX_Later Delay:100\n  End\nEnd\n"
    "Object ScaffoldPiece\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 5\n"
    "  Behavior = BridgeScaffoldBehavior ModuleTag_Scaffold\n  End\nEnd\n"
    "Object ScaffoldSupport\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 10\n"
    "  Behavior = BridgeScaffoldBehavior ModuleTag_Scaffold\n  End\nEnd\n";

// A road deck along x from 0 to `length` at height `z`, 40 wide, of a bridge type with scaffold pieces;
// with `ownLayer` the deck gets a path layer of its own (else it lies on the ground layer).
struct DeckWorld {
    // The order matters. The road collection and the bridge type must be in place before the
    // bridge is added under the name TestSpan, and the object definitions must be loaded by then,
    // since adding it also creates the bridge object that is looked up at the end.
    DeckWorld(float length, float z, bool ownLayer = false) : previousRoads(TheTerrainRoads)
    {
        TheTerrainRoads = &roads;
        type = roads.newBridge("TestSpan");
        type->scaffoldObjectName = "ScaffoldPiece";
        type->scaffoldSupportObjectName = "ScaffoldSupport";
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(SCAFFOLD_TYPES);
        BridgeInfo info;
        info.from = {0.0f, 0.0f, z};
        info.to = {length, 0.0f, z};
        info.bridgeWidth = 40.0f;
        // The left corners lie at y = 20 and the right ones at y = -20, half the width of 40 to
        // either side of the centre line. They must agree with bridgeWidth if the width or the
        // ends are changed.
        info.fromLeft = {0.0f, 20.0f, z};
        info.fromRight = {0.0f, -20.0f, z};
        info.toLeft = {length, 20.0f, z};
        info.toRight = {length, -20.0f, z};
        // The swap has to come before the bridge is added, because the test reads the deck's layer
        // from the bridge as it stands after that call.
        if (ownLayer)
            TheAI = &layeredAI;
        harness.terrain.addBridgeToLogic(info, nullptr, "TestSpan");
        bridgeObject = harness.logic.findObjectByID(harness.terrain.getFirstBridge()->getInfo().bridgeObjectID);
        bridge = dynamic_cast<BridgeBehavior*>(bridgeObject->findBridgeBehaviorInterface());
    }
    // The objects go first, while the globals still point at what they were created with. Then
    // both globals are turned away from members of this struct: layeredAI is declared after the
    // harness and so is destroyed before it, and TheAI would dangle during the harness's own
    // teardown.
    ~DeckWorld()
    {
        harness.logic.reset();
        TheAI = &harness.ai;
        TheTerrainRoads = previousRoads;
    }
    // Keeps the order of the bridge's ID list, which the placement test relies on: there the index
    // of a piece tells which end it rises from. The parameter hides the member of the same name.
    std::vector<const Object*> pieces(const char* type) const
    {
        std::vector<const Object*> found;
        for (ObjectID id : bridge->getScaffoldIDs())
            if (const Object* piece = harness.logic.findObjectByID(id); piece->getTemplate()->getName() == type)
                found.push_back(piece);
        return found;
    }
    // The piece must carry a scaffold module, as both scaffold types here do, since the cast is
    // dereferenced unchecked.
    const BridgeScaffoldBehavior& scaffoldOf(const Object* piece) const
    {
        return *dynamic_cast<const BridgeScaffoldBehavior*>(piece->findBridgeScaffoldInterface());
    }
    // Matches by the effect list's identity, not by its name. The record is not cleared between
    // calls, so counts add up over the whole test: an effect that fired once must still count 1
    // later on.
    size_t effectsOf(const char* name) const
    {
        return std::count_if(harness.client.positionEffects.begin(), harness.client.positionEffects.end(),
                             [&](const auto& effect) { return effect.first == fx.fx(name); });
    }
    // Declared ahead of the harness, so it exists before the definitions naming its effects are
    // loaded and outlives the objects using them.
    Tests::NamedFXLists fx;
    TerrainRoadCollection roads;
    TerrainRoadCollection* previousRoads;
    TerrainRoadType* type = nullptr;
    DamageTestHarness harness;
    Tests::WallAI layeredAI;
    Object* bridgeObject = nullptr;
    BridgeBehavior* bridge = nullptr;
};

// A piece of radius 10 takes up 20 of the deck. The first piece stands at distance 0, so there is
// one more piece than there are spacings: 100 / 20 + 1 = 6. With 3 supports under each that makes
// 18, and 24 IDs in all.
TEST(BridgeBehaviorTest, ScaffoldPiecesArePlacedAlternatelyFromBothEndsWithTheirSupports)
{
    // 100 long with pieces 20 apart: 6 pieces; at height 20 with supports 10 high: 3 under each.
    DeckWorld world(100.0f, 20.0f);
    ASSERT_NE(world.bridge, nullptr);
    world.bridge->raiseScaffold();
    ASSERT_TRUE(world.bridge->hasScaffold());
    const std::vector<const Object*> pieces = world.pieces("ScaffoldPiece");
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(world.pieces("ScaffoldSupport").size(), 18u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const BridgeScaffoldBehavior& scaffold = world.scaffoldOf(pieces[i]);
        EXPECT_EQ(scaffold.currentMotion(), SCAFFOLD_RISING) << i;
        // The start height is 20 - 5 - 8 = 7: the deck height less the height of the piece and a
        // further 8.
        EXPECT_NEAR(pieces[i]->getPosition()->z, 20.0f - 5.0f - 8.0f, 1e-4f)
            << "below its rise point by its height and 8";
        // Even indices rise at x = 0 and odd ones at x = 100, so the scaffold closes in from both
        // ends.
        EXPECT_NEAR(pieces[i]->getPosition()->x, i % 2 == 0 ? 0.0f : 100.0f, 1e-4f) << "rises out of its own end";
        EXPECT_FLOAT_EQ(scaffold.getTargetPoint().z, 20.0f) << i;
    }
    EXPECT_TRUE(world.bridge->isScaffoldMoving());

    world.bridge->raiseScaffold();
    EXPECT_EQ(world.bridge->getScaffoldIDs().size(), 24u) << "raising again makes no second set";

    // The bridge lets go of its scaffold at once: the ID list is empty while the pieces still
    // exist and sink by themselves. The pointers gathered earlier are therefore the way to look at
    // them here.
    world.bridge->dismantleScaffold();
    EXPECT_FALSE(world.bridge->hasScaffold());
    EXPECT_TRUE(world.bridge->getScaffoldIDs().empty());
    EXPECT_EQ(world.scaffoldOf(pieces[0]).currentMotion(), SCAFFOLD_SINKING) << "a rising piece sinks at once";
}

// Pieces are the length over 20, rounded up, plus one: 45 / 20 = 2.25 becomes 3, so 4 pieces.
// Supports under each are the height over 10, rounded down, plus one: 25 gives 2 + 1 = 3, 0 gives
// 1, and -1 rounds down to -1 and gives 0.
TEST(BridgeBehaviorTest, ScaffoldCountsFollowTheDeckLengthAndHeight)
{
    struct Case {
        float length;
        float z;
        size_t pieces;
        size_t supports;
    };
    const Case cases[] = {
        {20.0f, 20.0f, 2, 6}, // exactly one spacing: two pieces, the second from the far end
        {40.0f, 25.0f, 3, 9}, // floor(25 / 10) + 1 supports under each
        {40.0f, -1.0f, 3, 0}, // a deck below 0 stands on nothing
        {45.0f, 0.0f, 4, 4},  // a deck at 0 gets one support each
    };
    for (const Case& c : cases) {
        DeckWorld world(c.length, c.z);
        world.bridge->raiseScaffold();
        const std::vector<const Object*> pieces = world.pieces("ScaffoldPiece");
        EXPECT_EQ(pieces.size(), c.pieces) << c.length << " at " << c.z;
        EXPECT_EQ(world.pieces("ScaffoldSupport").size(), c.supports) << c.length << " at " << c.z;
        if (c.pieces == 2) {
            EXPECT_NEAR(pieces[1]->getPosition()->x, c.length, 1e-4f) << "the second at distance 0 from the far end";
        }
    }
}

TEST(BridgeBehaviorTest, AScaffoldOfPiecesWithoutSpacingOrHeightDoesNotRise)
{
    // Counted by spacing and stacked by height, such pieces would make no end of work.
    struct Case {
        const char* piece;
        const char* support;
    };
    // The first case has no width to space by, the second a piece without height, the third a
    // support without height. FlatPiece has a valid radius, so the last two are refused for the
    // height alone.
    const Case cases[] = {
        {"NoSpacingPiece", "ScaffoldSupport"},
        {"FlatPiece", "ScaffoldSupport"},
        {"ScaffoldPiece", "FlatPiece"},
    };
    for (const Case& c : cases) {
        DeckWorld world(100.0f, 20.0f);
        world.harness.loadDefinitions(
            "Object NoSpacingPiece\n  Geometry = CYLINDER\n  GeometryMajorRadius = 0\n  GeometryHeight = 5\n"
            "  Behavior = BridgeScaffoldBehavior ModuleTag_Scaffold\n  End\nEnd\n"
            "Object FlatPiece\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 0\n"
            "  Behavior = BridgeScaffoldBehavior ModuleTag_Scaffold\n  End\nEnd\n");
        // The names are changed after the bridge was added but before the scaffold is raised,
        // which works because they are looked up at the raising.
        world.type->scaffoldObjectName = c.piece;
        world.type->scaffoldSupportObjectName = c.support;
        world.bridge->raiseScaffold();
        EXPECT_FALSE(world.bridge->hasScaffold()) << c.piece << " on " << c.support;
        EXPECT_TRUE(world.bridge->getScaffoldIDs().empty()) << c.piece << " on " << c.support;
    }
}

TEST(BridgeBehaviorTest, DamageStatesPlayTheirSetsAndRepairFromRubbleRefreshesTheRadar)
{
    DeckWorld world(100.0f, 20.0f);
    // Only one slot of the rubble set is filled, so two plays of FX_Break come from two passes
    // over the set and not from two entries. The same goes for FX_Repair in slot 1.
    world.type->numFXPerType = 2;
    world.type->damageToFX[BODY_RUBBLE][0] = "FX_Break";
    world.type->damageToSound[BODY_RUBBLE] = "BridgeBreaks";
    world.type->repairedToFX[BODY_REALLYDAMAGED][1] = "FX_Repair";
    world.type->repairedToSound[BODY_REALLYDAMAGED] = "BridgeRepaired";
    // A decoy in the damage set of the very state the repair leads to. It would play if healing
    // picked its effects by the new state without regard to the direction of the change.
    world.type->damageToFX[BODY_REALLYDAMAGED][1] = "FX_Wrong";
    world.harness.runFrame();

    world.bridgeObject->kill();
    // The queue is flushed before every count of effects in this test; without that, effects still
    // waiting in it would be missed.
    world.harness.queue.flush();
    EXPECT_EQ(world.effectsOf("FX_Break"), 2u) << "NumFXPerType passes of the rubble set";
    EXPECT_EQ(world.harness.client.radarTerrainRefreshes, 1);
    EXPECT_NE(world.bridge->getDeathFrame(), 0u);

    // Each death effect fires once, in the update whose frame is its delay after the death: the
    // next update still runs in the frame of the death, so the one of delay 0 fires there.
    world.harness.runFrame();
    world.harness.queue.flush();
    EXPECT_EQ(world.effectsOf("FX_AtOnce"), 1u);
    EXPECT_EQ(world.effectsOf("FX_Later"), 0u);
    // Six frames run well past the delay of 100 ms, which is 3 frames, so a second firing of
    // either effect would show up in the counts.
    for (int frame = 0; frame < 6; ++frame)
        world.harness.runFrame();
    world.harness.queue.flush();
    EXPECT_EQ(world.effectsOf("FX_AtOnce"), 1u) << "never again";
    EXPECT_EQ(world.effectsOf("FX_Later"), 1u) << "3 frames later, once";

    world.bridgeObject->attemptHealing(50.0f, nullptr); // rubble to really damaged
    world.harness.queue.flush();
    EXPECT_EQ(world.bridgeObject->getBodyModule()->getDamageState(), BODY_REALLYDAMAGED);
    EXPECT_EQ(world.effectsOf("FX_Repair"), 2u) << "the repair set of the new state";
    EXPECT_EQ(world.effectsOf("FX_Wrong"), 0u) << "not the damage set on the way up";
    EXPECT_EQ(world.harness.client.radarTerrainRefreshes, 2);
    EXPECT_EQ(world.bridge->getDeathFrame(), 0u) << "alive again";
    // The sounds are checked only after one more frame, so that the audio requested by the repair
    // has been played by then.
    world.harness.runFrame();
    const std::vector<std::string>& played = world.harness.audio.played;
    EXPECT_NE(std::find(played.begin(), played.end(), "BridgeBreaks"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "BridgeRepaired"), played.end());
}

// When the deck breaks, what stands on it leaves its layer for the ground. An object with physics
// survives and falls, while one without physics dies. The drop has to come before the layer's own
// destruction, which kills whatever is still on it.
TEST(BridgeBehaviorTest, ADeckTurningToRubbleDropsPhysicsObjectsAndKillsTheOthers)
{
    DeckWorld world(100.0f, 0.0f, true);
    world.harness.loadDefinitions(
        "Object DeckTank\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
        "    InitialHealth = 100\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n"
        "Object DeckTrooper\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
        "    InitialHealth = 100\n  End\nEnd\n");
    const int32_t layer = world.harness.terrain.getFirstBridge()->getLayer();
    // A deck on the ground layer would make the layer checks below pass without anything having
    // been dropped.
    ASSERT_GT(layer, LAYER_GROUND);
    auto onDeck = [&](const char* type, const Coord3D& position) {
        Object* object = world.harness.create(type);
        object->setPosition(position);
        object->setLayer(layer);
        return object;
    };
    Object* tank = onDeck("DeckTank", {30.0f, 5.0f, 0.0f});
    Object* trooper = onDeck("DeckTrooper", {70.0f, -5.0f, 0.0f});
    // At x = 130 it is past the deck's end at 100. It keeps its layer after the kill, which shows
    // that being dropped depends on the position over the deck and not on the layer alone.
    Object* offDeck = onDeck("DeckTank", {130.0f, 0.0f, 0.0f}); // on the layer, outside the deck
    world.harness.runFrame();

    world.bridgeObject->kill();
    EXPECT_EQ(tank->getLayer(), LAYER_GROUND);
    EXPECT_FALSE(tank->isEffectivelyDead()) << "dropped before the broken layer kills what stays on it";
    EXPECT_TRUE(dynamic_cast<::PhysicsBehavior*>(tank->getPhysics())->isInFreeFlight()) << "allowed to fall";
    EXPECT_EQ(trooper->getLayer(), LAYER_GROUND);
    EXPECT_TRUE(trooper->isEffectivelyDead());
    EXPECT_EQ(offDeck->getLayer(), layer);
}

// --- Saves ---

TEST(BridgeBehaviorTest, EveryBridgeKindRoundTripsItsSave)
{
    for (const char* tag : {"ModuleTag_Bridge", "ModuleTag_Tower", "ModuleTag_Scaffold"}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = BRIDGE_PARTS;
        bench.typeName = std::string(tag) == "ModuleTag_Bridge"  ? "TestBridge"
                         : std::string(tag) == "ModuleTag_Tower" ? "TestTower"
                                                                 : "Piece";
        bench.moduleTag = tag;
        // One setup serves all three kinds, because each block runs only if the object has that
        // interface. It moves the fields away from their defaults, since a field that the save
        // leaves out would go unnoticed if it held its default on both sides.
        bench.setup = [](DamageTestHarness&, Object& object) {
            if (auto* scaffold = object.findBridgeScaffoldInterface()) {
                scaffold->setTrackPoints({0.0f, 0.0f, -30.0f}, {}, {40.0f, 0.0f, 0.0f});
                scaffold->changeMotion(SCAFFOLD_RISING);
            }
            if (auto* tower = object.findBridgeTowerInterface())
                tower->assignCorner(BRIDGE_TOWER_TO_RIGHT);
            // The bridge is entered as its own tower merely to have the ID of a real object in the
            // slot.
            if (auto* bridge = object.findBridgeBehaviorInterface())
                bridge->assignTower(BRIDGE_TOWER_FROM_RIGHT, &object);
        };
        SCOPED_TRACE(tag);
        Tests::checkSaveRoundTrip(bench);
    }
}

// Overwrites the four bytes that begin `fromEnd` bytes before the end of a fresh save, so
// `fromEnd` must be at least 4 and no more than the save's size. The module itself is not changed.
template <typename Module>
std::vector<uint8_t> withIntAt(Module& module, size_t fromEnd, int32_t value)
{
    std::vector<uint8_t> bytes = Tests::savedBytes(module);
    std::memcpy(bytes.data() + bytes.size() - fromEnd, &value, sizeof(value));
    return bytes;
}

// The corner is the last value of the tower's save, at 4 from the end. The motion is at 60 from
// the end, with 56 bytes after it. Saving another field behind either one moves these offsets, and
// they must then be changed here too.
TEST(BridgeBehaviorTest, LoadRefusesACornerOrMotionOutsideItsRange)
{
    BridgeWorld world;
    auto* tower = dynamic_cast<BridgeTowerBehavior*>(world.towers[0]->findBridgeTowerInterface());
    for (int32_t corner : {-1, 4}) {
        const std::vector<uint8_t> bad = withIntAt(*tower, 4, corner);
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*tower, bad); }), SAVE_CODE_INVALID_DATA) << corner;
    }
    // The tower was linked as corner 0, so reading 3 back proves that the patched bytes really are
    // the corner. Without this, the refusals above might have come from damage to some other
    // field.
    const std::vector<uint8_t> good = withIntAt(*tower, 4, 3);
    Tests::loadBytes(*tower, good);
    EXPECT_EQ(tower->getCorner(), 3);

    ScaffoldPiece piece;
    // The motions run from 0 to 4, so -1 and 5 are the nearest values outside.
    for (int32_t motion : {-1, 5}) {
        const std::vector<uint8_t> bad = withIntAt(*piece.scaffold, 60, motion);
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*piece.scaffold, bad); }), SAVE_CODE_INVALID_DATA)
            << motion;
    }
    // As with the corner, a valid value at the same offset must load and show up as the motion.
    const std::vector<uint8_t> sinking = withIntAt(*piece.scaffold, 60, SCAFFOLD_SINKING);
    Tests::loadBytes(*piece.scaffold, sinking);
    EXPECT_EQ(piece.scaffold->currentMotion(), SCAFFOLD_SINKING);
}

} // namespace
