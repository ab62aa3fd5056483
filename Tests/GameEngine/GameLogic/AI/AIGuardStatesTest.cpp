// The guard machines' parts that stand without movement and attacks: the scans (guard, retaliate,
// tunnel network), the strike-back condition, the exit conditions, the idle states, the tunnel
// network's nearest tunnel and shared target, and the machines' saves.
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGuardStates.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/SearchArena.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Tests;

// A door that records what it released.
class RecordingExit : public ExitInterface {
public:
    void setRallyPoint(const Coord3D*) override {}
    bool exitIsBlocked() const override { return blocked; }
    void releaseThroughExit(Object* object) override { released.push_back(object->getID()); }
    bool blocked = false;
    std::vector<ObjectID> released;
};

// Player 1 guards (Guard: a Scout with a body), 2 is its enemy, 3 its ally, 4 neutral to it.
class AIGuardStatesTest : public ::testing::Test {
protected:
    AIGuardStatesTest()
    {
        h().load("Object Guard\n  KindOf = INFANTRY\n  VisionRange = 100\n"
                 "  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\n"
                 "  Body = ActiveBody ModuleTag_Body\n  End\n"
                 "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                 "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY SearchGun\n  End\n"
                 "End\n"
                 "Object Raider\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n"
                 "  GeometryHeight = 2\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
                 "Object Depot\n  KindOf = STRUCTURE IMMOBILE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n"
                 "  GeometryHeight = 2\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
                 "Object Tunnel\n  KindOf = STRUCTURE IMMOBILE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n"
                 "  GeometryHeight = 2\n  Body = ActiveBody ModuleTag_Body\n  End\n"
                 "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n");
        arena.fixture.harness.players.setRelation(1, 4, NEUTRAL);
        TAiData& data = h().ai.data;
        data.guardInnerModifierAI = data.guardInnerModifierHuman = 0.5f;
        data.guardOuterModifierAI = data.guardOuterModifierHuman = 1.5f;
        guard = arena.place("Guard", 1, 200.0f);
        inner = guardInnerRange(*guard);
    }
    ~AIGuardStatesTest() override { PolygonTrigger::deleteTriggers(); }

    LogicTestHarness& h() { return arena.fixture.harness; }
    void setFrame(uint32_t frame) { h().logic.setFrame(frame); }
    static RecordingBody& body(Object* object) { return *dynamic_cast<RecordingBody*>(object->getBodyModule()); }
    FakeTeam& team(int32_t player) { return h().players.player(player).team; }

    SearchArena arena;
    Object* guard = nullptr;
    float inner = 0.0f;
};

TEST_F(AIGuardStatesTest, GuardScanFindsTheNearestAttackableEnemyWithinTheInnerRange)
{
    ASSERT_GT(inner, 20.0f);
    AIGuardMachine machine(guard);
    machine.setGuardPosition({200.0f, 200.0f, 0.0f});
    EXPECT_FALSE(machine.findGuardTarget()); // nobody around

    arena.place("Raider", 3, 205.0f);            // an ally
    arena.place("Raider", 4, 206.0f);            // neutral
    arena.place("Raider", 2, 200.0f + inner + 5.0f); // an enemy beyond the inner range
    EXPECT_FALSE(machine.findGuardTarget());
    Object* far = arena.place("Raider", 2, 200.0f + inner - 2.0f);
    Object* near = arena.place("Raider", 2, 200.0f - inner / 2.0f);
    ASSERT_TRUE(machine.findGuardTarget());
    EXPECT_EQ(machine.getTargetID(), near->getID());

    // The guarded object's position is the centre while it lives.
    Object* guarded = arena.place("Raider", 1, 200.0f + inner);
    machine.setGuardedObjectID(guarded->getID());
    ASSERT_TRUE(machine.findGuardTarget());
    EXPECT_EQ(machine.getTargetID(), far->getID());

    // A shared team target wins wherever it stands.
    Object* elsewhere = arena.place("Raider", 2, 700.0f, 700.0f);
    team(1).sharesTarget = true;
    team(1).teamTarget = elsewhere;
    ASSERT_TRUE(machine.findGuardTarget());
    EXPECT_EQ(machine.getTargetID(), elsewhere->getID());
    team(1).teamTarget = nullptr;
}

TEST_F(AIGuardStatesTest, AnAreaGuardFindsNothingWithoutARecentTriggerAreaChange)
{
    auto* area = new PolygonTrigger(4);
    for (ICoord3D corner : {ICoord3D{300, 100, 0}, ICoord3D{400, 100, 0}, ICoord3D{400, 300, 0}, ICoord3D{300, 300, 0}})
        area->addPoint(corner);
    area->setTriggerName("Yard");
    PolygonTrigger::addPolygonTrigger(area);
    AIGuardMachine machine(guard);
    machine.setGuardArea(area);
    Object* intruder = arena.place("Raider", 2, 350.0f); // far beyond the inner range, inside the area
    arena.place("Raider", 2, 250.0f);                     // near the guard, outside the area

    const uint32_t rate = h().ai.getAiData().guardEnemyScanRate;
    setFrame(1000);
    h().logic.markObjectsChanged();
    setFrame(1000 + rate);
    ASSERT_TRUE(machine.findGuardTarget());
    EXPECT_EQ(machine.getTargetID(), intruder->getID());
    setFrame(1001 + rate);
    EXPECT_FALSE(machine.findGuardTarget());

    // The area is saved by name; an unknown name loads as no area.
    SaveMemoryXfer save;
    machine.xfer(save);
    AIGuardMachine loaded(guard);
    LoadMemoryXfer load(save.bytes());
    loaded.xfer(load);
    EXPECT_EQ(loaded.getGuardArea(), area);
    area->setTriggerName("Gone");
    AIGuardMachine orphan(guard);
    LoadMemoryXfer again(save.bytes());
    orphan.xfer(again);
    EXPECT_EQ(orphan.getGuardArea(), nullptr);
}

TEST_F(AIGuardStatesTest, OnlyAnAttackableEnemyStartsTheStrikeBackButTheMarkIsAlwaysCleared)
{
    struct Case {
        const char* what;
        int32_t player;
        bool dead;
        bool strikesBack;
    };
    AIGuardMachine machine(guard);
    machine.setGuardPosition(*guard->getPosition());
    State* idle = machine.internalGetState(GUARD_IDLE);
    for (const Case& c : {Case{"enemy", 2, false, true}, Case{"ally", 3, false, false},
                          Case{"neutral", 4, false, false}, Case{"dying enemy", 2, true, false}}) {
        Object* attacker = arena.place("Guard", c.player, 150.0f);
        if (c.dead)
            attacker->setEffectivelyDead(true);
        body(guard).lastAttacker = attacker->getID();
        EXPECT_EQ(attackedByAttackableEnemy(idle, nullptr), c.strikesBack) << c.what;
        EXPECT_EQ(body(guard).lastAttacker, INVALID_ID) << c.what;
    }
}

TEST_F(AIGuardStatesTest, ExitConditionsByFlags)
{
    Object* target = arena.place("Raider", 2, 230.0f);
    AIGuardMachine attack(guard); // stands in for the attack machine: its goal is the target
    attack.setGoalObject(target);
    setFrame(500);
    struct Case {
        const char* what;
        int32_t flags;
        float radius;
        uint32_t chaseEnd;
        bool targetGone;
        bool ends;
    };
    for (const Case& c : {
             Case{"inside the circle", 1, 40.0f, 0, false, false},
             Case{"outside the circle", 1, 25.0f, 0, false, true},
             Case{"outside, but the radius is not asked", 6, 25.0f, 9999, false, false},
             Case{"chase time up", 2, 40.0f, 500, false, true},
             Case{"chase time left", 3, 40.0f, 501, false, false},
             Case{"target gone, asked", 4, 40.0f, 0, true, true},
             Case{"target gone, not asked", 3, 40.0f, 0, true, false},
         }) {
        ExitConditions conditions;
        conditions.flags = c.flags;
        conditions.centre = {200.0f, 200.0f, 0.0f};
        conditions.radiusSquared = c.radius * c.radius;
        conditions.chaseEndFrame = c.chaseEnd;
        AIGuardMachine machine(guard);
        machine.setGoalObject(c.targetGone ? nullptr : target);
        EXPECT_EQ(conditions.attackShouldEnd(machine), c.ends) << c.what;
    }

    // The retaliating unit also stops once it strays beyond its inner range of its post.
    GuardRetaliateExitConditions retaliate;
    retaliate.flags = ExitConditions::EXIT_IF_OUTSIDE_RADIUS | ExitConditions::EXIT_IF_NO_TARGET;
    retaliate.centre = {230.0f, 200.0f, 0.0f};
    retaliate.radiusSquared = 1.5f * inner * 1.5f * inner;
    EXPECT_FALSE(retaliate.attackShouldEnd(attack));
    guard->setPosition({230.0f + inner + 1.0f, 200.0f, 0.0f});
    EXPECT_TRUE(retaliate.attackShouldEnd(attack));

    TunnelNetworkExitConditions tunnel;
    tunnel.chaseEndFrame = 501;
    target->setPosition({5000.0f, 5000.0f, 0.0f});
    EXPECT_FALSE(tunnel.attackShouldEnd(attack)); // wherever the target goes
    setFrame(501);
    EXPECT_TRUE(tunnel.attackShouldEnd(attack));
}

TEST_F(AIGuardStatesTest, TheGuardReturnsWhenTheGuardedObjectMovesMoreThan20OnAnAxis)
{
    h().ai.data.guardEnemyScanRate = 10;
    Object* guarded = arena.place("Raider", 1, 100.0f, 100.0f);
    AIGuardMachine machine(guard);
    machine.setGuardedObjectID(guarded->getID());
    setFrame(100);
    machine.setState(GUARD_IDLE);
    auto& idle = static_cast<AIGuardIdleState&>(*machine.getCurrentState());
    EXPECT_LE(idle.getNextScanFrame(), 110u);
    setFrame(110);
    EXPECT_EQ(idle.update(), STATE_FAILURE); // first seen far from the origin

    const auto scan = [&](float x, float y) {
        guarded->setPosition({x, y, 0.0f});
        setFrame(h().frame() + 10);
        return idle.update();
    };
    EXPECT_EQ(scan(115.0f, 115.0f), stateSleep(10)); // 15 diagonally
    EXPECT_EQ(scan(125.0f, 100.0f), STATE_FAILURE);  // 25 along x from the last seen position
    EXPECT_EQ(scan(125.0f, 100.0f), stateSleep(10));

    // The last seen position survives a save, so a loaded guard does not return at once.
    SnapshotXfer<RecordingXfer> save;
    idle.xfer(save);
    AIGuardMachine other(guard);
    auto& loaded = static_cast<AIGuardIdleState&>(*other.internalGetState(GUARD_IDLE));
    SnapshotXfer<ReplayXfer> load(save.bytes());
    loaded.xfer(load);
    EXPECT_EQ(loaded.getLastSeenPosition().x, 125.0f);
    EXPECT_EQ(loaded.getNextScanFrame(), idle.getNextScanFrame());

    // An enemy inside the inner range at a scan ends the idle with success.
    arena.place("Raider", 2, 100.0f + inner / 2.0f, 100.0f);
    setFrame(h().frame() + 10);
    EXPECT_EQ(idle.update(), STATE_SUCCESS);
}

TEST_F(AIGuardStatesTest, TheRetaliateIdleEndsTheOrderWhenNothingIsLeft)
{
    AIGuardRetaliateMachine machine(guard);
    machine.setGuardPosition(*guard->getPosition());
    machine.setState(GUARD_IDLE);
    setFrame(h().frame() + 1000);
    EXPECT_EQ(machine.update(), STATE_SUCCESS);
    EXPECT_EQ(machine.getCurrentState(), nullptr);

    // Buildings are no targets for a human player's unit unless worth fighting.
    arena.place("Depot", 2, 210.0f);
    EXPECT_FALSE(machine.findRetaliateTarget());
    Object* enemy = arena.place("Raider", 2, 215.0f);
    ASSERT_TRUE(machine.findRetaliateTarget());
    EXPECT_EQ(machine.getTargetID(), enemy->getID());
}

// A network of three tunnels for player 1 (at x 100, 400 and 700).
class TunnelNetworkTest : public AIGuardStatesTest {
protected:
    TunnelNetworkTest()
    {
        for (float x : {100.0f, 400.0f, 700.0f}) {
            Object* tunnel = arena.place("Tunnel", 1, x, 500.0f);
            auto* contain = SearchArena::findTestContain(tunnel);
            exits.push_back(std::make_unique<RecordingExit>());
            contain->exitInterface = exits.back().get();
            tunnels.push_back(tunnel);
            network.addTunnel(*tunnel);
        }
        h().players.player(1).tunnelTracker = &network;
    }
    ~TunnelNetworkTest() override { h().players.player(1).tunnelTracker = nullptr; }

    void damage(Object* tunnel, Object* source)
    {
        DamageInfo info;
        info.in.sourceID = source->getID();
        body(tunnel).lastDamage = info;
        body(tunnel).lastDamageFrame = h().frame();
    }
    void putInside(Object* unit, Object* tunnel) { SearchArena::putInside(unit, tunnel); }

    TunnelTracker network;
    std::vector<Object*> tunnels;
    std::vector<std::unique_ptr<RecordingExit>> exits;
};

TEST_F(TunnelNetworkTest, ClosestTunnelWalksTheLiveTunnelsInOrder)
{
    const Player* owner = &h().players.player(1);
    EXPECT_EQ(closestTunnel(owner, {350.0f, 0.0f, 0.0f}), tunnels[1]);
    EXPECT_EQ(closestTunnel(owner, {250.0f, 500.0f, 0.0f}), tunnels[0]); // a tie keeps the earlier
    h().logic.destroyObject(tunnels[1]);
    h().runFrame();
    EXPECT_EQ(closestTunnel(owner, {350.0f, 0.0f, 0.0f}), tunnels[0]);
    EXPECT_EQ(closestTunnel(&h().players.player(2), {0.0f, 0.0f, 0.0f}), nullptr); // no network
}

TEST_F(TunnelNetworkTest, DamageToOneTunnelBringsEveryGuardOutNearestTheAttacker)
{
    h().ai.data.guardEnemyScanRate = 15;
    Object* attacker = arena.place("Raider", 2, 650.0f, 450.0f);
    Object* first = arena.place("Guard", 1, 100.0f, 500.0f);
    Object* second = arena.place("Guard", 1, 400.0f, 500.0f);
    putInside(first, tunnels[0]);
    putInside(second, tunnels[1]);
    AITNGuardMachine one(first);
    AITNGuardMachine two(second);
    setFrame(1000);
    one.setState(GUARD_IDLE);
    two.setState(GUARD_IDLE);

    setFrame(1010);
    damage(tunnels[0], attacker);
    setFrame(1015);
    for (AITNGuardMachine* machine : {&one, &two})
        EXPECT_EQ(machine->getCurrentState()->update(), STATE_CONTINUE);
    EXPECT_EQ(exits[2]->released, (std::vector<ObjectID>{first->getID(), second->getID()}));
    EXPECT_EQ(network.getSharedTarget(), attacker);
    EXPECT_EQ(team(1).teamTarget, attacker);

    // Outside, the next scan sends the guard to fight.
    first->friend_setContainedBy(nullptr);
    setFrame(1030);
    EXPECT_EQ(one.getCurrentState()->update(), STATE_SUCCESS);
    EXPECT_EQ(one.getTargetID(), attacker->getID());
}

TEST_F(TunnelNetworkTest, TunnelScanTakesOnlyRecentEffectiveDamageFromEnemies)
{
    h().ai.data.guardEnemyScanRate = 15;
    Object* unit = arena.place("Guard", 1, 100.0f, 500.0f);
    AITNGuardMachine machine(unit);
    Object* enemy = arena.place("Raider", 2, 650.0f, 450.0f);
    Object* ally = arena.place("Raider", 3, 650.0f, 450.0f);
    setFrame(2000);
    damage(tunnels[2], ally);
    EXPECT_FALSE(machine.findTunnelTarget());
    damage(tunnels[2], enemy);
    setFrame(2015);
    EXPECT_FALSE(machine.findTunnelTarget()); // too old
    setFrame(2014);
    body(tunnels[2]).lastDamage->out.noEffect = true;
    EXPECT_FALSE(machine.findTunnelTarget());
    body(tunnels[2]).lastDamage->out.noEffect = false;
    ASSERT_TRUE(machine.findTunnelTarget());
    EXPECT_EQ(machine.getTargetID(), enemy->getID());

    // The network shares it for 120 frames.
    body(tunnels[2]).lastDamage.reset();
    setFrame(2014 + TunnelTracker::SHARED_TARGET_FRAMES - 1);
    team(1).teamTarget = nullptr;
    EXPECT_TRUE(machine.findTunnelTarget());
    setFrame(2014 + TunnelTracker::SHARED_TARGET_FRAMES);
    EXPECT_FALSE(machine.findTunnelTarget());

    // A guard left outside with nothing to do goes back into the network.
    machine.setState(GUARD_IDLE);
    setFrame(3000);
    EXPECT_EQ(machine.getCurrentState()->update(), STATE_FAILURE);
}

TEST_F(TunnelNetworkTest, MachineSavesRoundTripAndTheSharedTargetSurvives)
{
    AITNGuardMachine machine(guard);
    machine.setGuardPosition({1.0f, 2.0f, 3.0f});
    machine.setTargetID(tunnels[2]->getID());
    machine.setState(GUARD_IDLE);
    SnapshotXfer<RecordingXfer> save;
    machine.xfer(save);
    AITNGuardMachine loaded(guard);
    SnapshotXfer<ReplayXfer> load(save.bytes());
    loaded.xfer(load);
    EXPECT_EQ(loaded.getTargetID(), tunnels[2]->getID());
    EXPECT_EQ(loaded.getGuardPosition().z, 3.0f);
    EXPECT_EQ(loaded.getCurrentStateID(), StateID{GUARD_IDLE});
    EXPECT_EQ(loaded.getGuardMode(), GUARD_MODE_NORMAL);

    network.updateSharedTarget(guard);
    SnapshotXfer<RecordingXfer> saveNetwork;
    network.xfer(saveNetwork);
    TunnelTracker restored;
    SnapshotXfer<ReplayXfer> loadNetwork(saveNetwork.bytes());
    restored.xfer(loadNetwork);
    EXPECT_EQ(restored.getSharedTarget(), guard);

    // A bad state id in the machine block is refused.
    std::vector<uint8_t> bytes = save.bytes();
    AIGuardRetaliateMachine retaliate(guard);
    SnapshotXfer<RecordingXfer> retaliateSave;
    retaliate.xfer(retaliateSave);
    std::vector<uint8_t> broken = retaliateSave.bytes();
    broken[1 + 1 + 4 + 1] ^= 0x40; // the default state id
    AIGuardRetaliateMachine refused(guard);
    SnapshotXfer<ReplayXfer> loadBroken(broken);
    EXPECT_EQ(thrownSaveCode([&] { refused.xfer(loadBroken); }), SAVE_CODE_INVALID_DATA);
}

} // namespace
