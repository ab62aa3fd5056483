// The guard machines: the scans (guard, retaliate, tunnel network), the strike-back condition, the
// exit conditions, the idle states, the tunnel network's nearest tunnel and shared target, the
// machines' saves; then the three guard orders fought through with real AI modules and weapons
// (attack, chase time, return, the guard modes, the retaliate order's end, the tunnel guard's
// fight) and the orders a unit gives itself while its guard holds its machine; last, guards that
// move on a real grid: an enter guard entering, the tunnel guard's way back into the network and a
// guard of flying units only.
#include "GameEngine/GameLogic/AI/AIGuardStates.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/GarrisonContain.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/MovementHarness.h"
#include "Tests/Support/SearchArena.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// A door that records what it released.
class RecordingExit : public ExitInterface {
public:
    // The rally point is ignored and the door counts as free unless a test sets blocked, so a
    // release shows up as nothing but an entry in the list.
    void setRallyPoint(const Coord3D*) override {}
    bool isExitBusy() const override { return blocked; }
    // Notes the id and leaves the object as it is: a unit let out here still counts as contained
    // until the test lifts that itself. The order of the list is the order of the calls.
    void exitObjectDirectly(Object* object) override { released.push_back(object->getID()); }
    bool blocked = false;
    std::vector<ObjectID> released;
};

// Player 1 guards (Guard: a Scout with a body), 2 is its enemy, 3 its ally, 4 neutral to it.
class AIGuardStatesTest : public ::testing::Test {
protected:
    AIGuardStatesTest()
    {
        // Guard is the one type here with an AI and a weapon, so the machines are built on it.
        // Depot differs from Raider in nothing but its KindOf, which lets a test tell a refusal by
        // kind from one by distance or side. Tunnel adds a contain module for the network tests.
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
        // Both modifiers get the same number for AI and human players, so the ranges do not hang
        // on who controls the unit. They have to be set before guardInnerRange is asked at the end
        // of this constructor, since the tests build their distances from that result.
        data.guardInnerModifierAI = data.guardInnerModifierHuman = 0.5f;
        data.guardOuterModifierAI = data.guardOuterModifierHuman = 1.5f;
        guard = arena.place("Guard", 1, 200.0f);
        inner = guardInnerRange(*guard);
    }
    // The trigger areas sit in a static list that outlives the fixture. Without this an area added
    // by one test would still be there for the next.
    ~AIGuardStatesTest() override { PolygonTrigger::deleteTriggers(); }

    LogicTestHarness& h() { return arena.fixture.harness; }
    void setFrame(uint32_t frame) { h().logic.setFrame(frame); }
    // The cast result is dereferenced unchecked, so the object's type must have a body module that
    // is a RecordingBody. Tests write the last attacker and the last damage straight into it in
    // place of dealing real damage.
    static RecordingBody& body(Object* object) { return *dynamic_cast<RecordingBody*>(object->getBodyModule()); }
    FakeTeam& team(int32_t player) { return h().players.player(player).team; }

    SearchArena arena;
    Object* guard = nullptr;
    float inner = 0.0f;
};

TEST_F(AIGuardStatesTest, GuardScanFindsTheNearestAttackableEnemyWithinTheInnerRange)
{
    // The distances below lean on this. With an inner range above 20 the expected enemy at half
    // the range stands more than 10 away, so the ally at 5 and the neutral at 6 are both nearer
    // and would win if the scan went by distance alone.
    ASSERT_GT(inner, 20.0f);
    AIGuardMachine machine(guard);
    machine.setGuardPosition({200.0f, 200.0f, 0.0f});
    EXPECT_FALSE(machine.findGuardTarget()); // nobody around

    arena.place("Raider", 3, 205.0f);                // an ally
    arena.place("Raider", 4, 206.0f);                // neutral
    arena.place("Raider", 2, 200.0f + inner + 5.0f); // an enemy beyond the inner range
    EXPECT_FALSE(machine.findGuardTarget());
    // The farther enemy is placed first, so a scan that took the first match in place of the
    // nearest would fail. For an inner range of 50 this one stands 48 from the post and the next
    // one 25.
    Object* far = arena.place("Raider", 2, 200.0f + inner - 2.0f);
    Object* near = arena.place("Raider", 2, 200.0f - inner / 2.0f);
    ASSERT_TRUE(machine.findGuardTarget());
    EXPECT_EQ(machine.getTargetID(), near->getID());

    // The guarded object's position is the centre while it lives.
    Object* guarded = arena.place("Raider", 1, 200.0f + inner);
    // The guard position set earlier stays in the machine, but the guarded object now gives the
    // centre. It stands at 200 + inner, so the enemy at 200 + inner - 2 is 2 away, the one at 200
    // + inner + 5 is 5 away and the former nearest is one and a half ranges off.
    machine.setGuardedObjectID(guarded->getID());
    ASSERT_TRUE(machine.findGuardTarget());
    EXPECT_EQ(machine.getTargetID(), far->getID());

    // A shared team target wins wherever it stands.
    Object* elsewhere = arena.place("Raider", 2, 700.0f, 700.0f);
    // The shared target stands at (700, 700), far outside the circle round the guarded object,
    // while nearer enemies are still in place. The machine must therefore take it before it looks
    // at distances at all.
    team(1).sharesTarget = true;
    team(1).teamTarget = elsewhere;
    ASSERT_TRUE(machine.findGuardTarget());
    EXPECT_EQ(machine.getTargetID(), elsewhere->getID());
    team(1).teamTarget = nullptr;
}

TEST_F(AIGuardStatesTest, AnAreaGuardFindsNothingWithoutARecentTriggerAreaChange)
{
    auto* area = new PolygonTrigger(4);
    // The corners make a rectangle from x 300 to 400 and y 100 to 300. The intruder at x 350 lies
    // in it. The second raider at x 250 is nearer to the guard but outside, so picking it would
    // mean that the scan still used a circle.
    for (ICoord3D corner : {ICoord3D{300, 100, 0}, ICoord3D{400, 100, 0}, ICoord3D{400, 300, 0}, ICoord3D{300, 300, 0}})
        area->addPoint(corner);
    area->setTriggerName("Yard");
    PolygonTrigger::addPolygonTrigger(area);
    AIGuardMachine machine(guard);
    machine.setGuardArea(area);
    Object* intruder = arena.place("Raider", 2, 350.0f); // far beyond the inner range, inside the area
    arena.place("Raider", 2, 250.0f);                    // near the guard, outside the area

    const uint32_t rate = h().ai.getAiData().guardEnemyScanRate;
    setFrame(1000);
    h().logic.markObjectsChanged();
    // The window after a change includes its last frame. With the change marked at frame 1000 and
    // a rate of R, the scan at 1000 + R still looks and finds the intruder, and the one at 1001 +
    // R gives up although nothing has moved.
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
    // The saved bytes still hold the name Yard. Renaming the live area after the save leaves that
    // name without a match, which is how the unknown name comes about without building a second
    // save.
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
    // The state is fetched without being entered: the condition is called on it directly first,
    // and the loop then checks it again as a transition of a machine that runs.
    State* idle = machine.internalGetState(GUARD_IDLE);
    for (const Case& c : {Case{"enemy", 2, false, true}, Case{"ally", 3, false, false},
                          Case{"neutral", 4, false, false}, Case{"dying enemy", 2, true, false}}) {
        Object* attacker = arena.place("Guard", c.player, 150.0f);
        if (c.dead)
            attacker->setEffectivelyDead(true);
        // The mark is set to the same attacker twice in each round, here and again before the
        // running machine's update, because the direct call of the condition clears it whatever
        // its answer is.
        body(guard).lastAttacker = attacker->getID();
        EXPECT_EQ(attackedByAttackableEnemy(idle, nullptr), c.strikesBack) << c.what;
        EXPECT_EQ(body(guard).lastAttacker, INVALID_ID) << c.what;

        // In a running guard machine only the enemy's damage leads to the strike-back state, which
        // takes the damage's source as its target.
        AIGuardMachine running(guard);
        // The attackers of earlier rounds stay in the arena near the guard. With the post this far
        // off no scan can pick one of them or the present attacker, so a target that equals the
        // attacker must have come through the strike-back.
        running.setGuardPosition({-5000.0f, -5000.0f, 0.0f}); // nothing to find around the post
        running.setState(GUARD_IDLE);
        body(guard).lastAttacker = attacker->getID();
        // An empty record has to be assigned before its source can be written through the arrow,
        // since the body may hold no last damage yet.
        body(guard).lastDamage = DamageInfo{};
        body(guard).lastDamage->in.sourceID = attacker->getID();
        running.update();
        // The two truth values are compared, so the cases that must not strike back are tested as
        // well: there the machine's target has to be something other than the attacker.
        EXPECT_EQ(running.getTargetID() == attacker->getID(), c.strikesBack) << c.what;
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
    // The flags add up: 1 asks for the circle, 2 for the chase time, 4 for a missing target. The
    // target stands 30 from the centre, so a radius of 40 holds it (900 against 1600) and one of
    // 25 does not (900 against 625). At frame 500 a chase end of 500 is over, while 501 leaves one
    // frame.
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
        // In the last case the flags ask for the chase time, whose end of 0 is long past at frame
        // 500, and still the answer is no. With no goal object the missing-target flag settles the
        // matter before circle and time are looked at.
        machine.setGoalObject(c.targetGone ? nullptr : target);
        EXPECT_EQ(conditions.attackShouldEnd(machine), c.ends) << c.what;
    }

    // The retaliating unit also stops once it strays beyond its inner range of its post.
    GuardRetaliateExitConditions retaliate;
    // The target stands exactly on the centre, so the circle cannot end the attack in either check
    // below. What changes between them is the unit's own distance from the centre: first 30, then
    // one more than the inner range.
    retaliate.flags = ExitConditions::EXIT_IF_OUTSIDE_RADIUS | ExitConditions::EXIT_IF_NO_TARGET;
    retaliate.centre = {230.0f, 200.0f, 0.0f};
    retaliate.radiusSquared = 1.5f * inner * 1.5f * inner;
    EXPECT_FALSE(retaliate.attackShouldEnd(attack));
    guard->setPosition({230.0f + inner + 1.0f, 200.0f, 0.0f});
    EXPECT_TRUE(retaliate.attackShouldEnd(attack));

    TunnelNetworkExitConditions tunnel;
    // No centre, radius or flags are set here. Moving the target to (5000, 5000) changes nothing,
    // and the attack ends once the frame reaches 501, the chase end itself.
    tunnel.chaseEndFrame = 501;
    target->setPosition({5000.0f, 5000.0f, 0.0f});
    EXPECT_FALSE(tunnel.attackShouldEnd(attack)); // wherever the target goes
    setFrame(501);
    EXPECT_TRUE(tunnel.attackShouldEnd(attack));
}

TEST_F(AIGuardStatesTest, TheGuardReturnsWhenTheGuardedObjectMovesMoreThan20OnAnAxis)
{
    // A short fixed rate lets the test count the scans: the first comes at most 10 frames after
    // the idle state is entered, and each later one 10 frames after the last.
    h().ai.data.guardEnemyScanRate = 10;
    Object* guarded = arena.place("Raider", 1, 100.0f, 100.0f);
    AIGuardMachine machine(guard);
    machine.setGuardedObjectID(guarded->getID());
    setFrame(100);
    machine.setState(GUARD_IDLE);
    auto& idle = static_cast<AIGuardIdleState&>(*machine.getCurrentState());
    EXPECT_LE(idle.getNextScanFrame(), 110u);
    setFrame(110);
    // The idle state's last seen position starts at the origin and the guarded object is at (100,
    // 100), so the very first scan counts as a move and sends the guard back. That scan also
    // stores the position, which the next ones are measured from.
    EXPECT_EQ(idle.update(), STATE_FAILURE); // first seen far from the origin

    // Moves the guarded object and goes on exactly one scan period, so each call lands on a frame
    // where a scan is due. Fewer frames would let the state answer without looking.
    const auto scan = [&](float x, float y) {
        guarded->setPosition({x, y, 0.0f});
        setFrame(h().frame() + 10);
        return idle.update();
    };
    // The limit holds for each axis by itself. From (100, 100) to (115, 115) is about 21.2 in a
    // straight line, yet no axis changed by more than 15, so the guard stays.
    EXPECT_EQ(scan(115.0f, 115.0f), stateSleep(10)); // 15 diagonally
    // A scan that lets the guard stay does not move the last seen position. Measured from (115,
    // 115) this step would be 10 and 15 and pass unnoticed; measured from the (100, 100) still
    // stored it is 25 along x. The repeat below stays, because the failing scan stored the new
    // position.
    EXPECT_EQ(scan(125.0f, 100.0f), STATE_FAILURE);  // 25 along x from the last seen position
    EXPECT_EQ(scan(125.0f, 100.0f), stateSleep(10));

    // The last seen position survives a save, so a loaded guard does not return at once.
    SnapshotXfer<RecordingXfer> save;
    idle.xfer(save);
    AIGuardMachine other(guard);
    // The state is loaded without being entered, so the values checked below come from the save
    // and not from the state's own start.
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
    // Goes far past the first scan, so the one update below is sure to look for enemies. With none
    // around, the machine leaves its last state and hands success to its owner, which is what ends
    // a retaliation order.
    setFrame(h().frame() + 1000);
    EXPECT_EQ(machine.update(), STATE_SUCCESS);
    EXPECT_EQ(machine.getCurrentState(), nullptr);

    // Buildings are no targets for a human player's unit unless worth fighting.
    arena.place("Depot", 2, 210.0f);
    // The building is the nearer of the two at 10 against the raider's 15. It is refused here and
    // must be passed over again when the raider is there, so the kind decides before the distance.
    EXPECT_FALSE(machine.findRetaliateTarget());
    Object* enemy = arena.place("Raider", 2, 215.0f);
    ASSERT_TRUE(machine.findRetaliateTarget());
    EXPECT_EQ(machine.getTargetID(), enemy->getID());
}

// A network of three tunnels for player 1 (at x 100, 400 and 700).
class TunnelNetworkTest : public AIGuardStatesTest {
protected:
    // Tunnels, exits and the network are filled in the same order, so one index means the same
    // tunnel in all three.
    TunnelNetworkTest()
    {
        for (float x : {100.0f, 400.0f, 700.0f}) {
            Object* tunnel = arena.place("Tunnel", 1, x, 500.0f);
            auto* contain = SearchArena::findTestContain(tunnel);
            // The contain module keeps a plain pointer to the exit. Holding the exits through
            // unique_ptr keeps their addresses fixed when the vector grows; exits stored by value
            // would move and leave the earlier tunnels with dangling pointers.
            exits.push_back(std::make_unique<RecordingExit>());
            contain->exitInterface = exits.back().get();
            tunnels.push_back(tunnel);
            network.addTunnel(*tunnel);
        }
        h().players.player(1).tunnelTracker = &network;
    }
    // The player belongs to the base fixture's harness and outlives the network, which is a member
    // of this class, so the pointer must be cleared before the network goes.
    ~TunnelNetworkTest() override { h().players.player(1).tunnelTracker = nullptr; }

    // Writes the record that the tunnel scan reads, the damage with its source and the frame it
    // came in, without any real hit. The frame is the current one, so setFrame has to come before
    // this call.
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
    // All tunnels share one y, so x decides: 350 is 50 from the second tunnel and 250 from the
    // first. In the tie below, 250 is 150 from both the first and the second.
    EXPECT_EQ(closestTunnel(owner, {350.0f, 0.0f, 0.0f}), tunnels[1]);
    EXPECT_EQ(closestTunnel(owner, {250.0f, 500.0f, 0.0f}), tunnels[0]); // a tie keeps the earlier
    h().logic.destroyObject(tunnels[1]);
    // The frame lets the destruction take effect before the network is asked again. From x 350 the
    // first tunnel is then 250 away and the third 350.
    h().runFrame();
    EXPECT_EQ(closestTunnel(owner, {350.0f, 0.0f, 0.0f}), tunnels[0]);
    EXPECT_EQ(closestTunnel(&h().players.player(2), {0.0f, 0.0f, 0.0f}), nullptr); // no network
}

TEST_F(TunnelNetworkTest, DamageToOneTunnelBringsEveryGuardOutNearestTheAttacker)
{
    h().ai.data.guardEnemyScanRate = 15;
    // The attacker is about 71 from the third tunnel and about 255 from the second. The tunnel
    // that is hit is the first and the guards sit in the first and second, so a release at the
    // third shows that the way out is chosen by the attacker's place.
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

    // The damage is 5 frames old at the scan at 1015, well inside the rate of 15. Both machines
    // entered their idle state at 1000, so both scans are due by then.
    setFrame(1010);
    damage(tunnels[0], attacker);
    setFrame(1015);
    for (AITNGuardMachine* machine : {&one, &two})
        EXPECT_EQ(machine->getCurrentState()->update(), STATE_CONTINUE);
    // The result of both updates was to continue, since the guards still count as contained after
    // being let out. The ids stand in the order in which the loop updated the machines.
    EXPECT_EQ(exits[2]->released, (std::vector<ObjectID>{first->getID(), second->getID()}));
    EXPECT_EQ(network.getSharedTarget(), attacker);
    EXPECT_EQ(team(1).teamTarget, attacker);

    // Outside, the next scan sends the guard to fight.
    first->friend_setContainedBy(nullptr);
    // By now the damage of frame 1010 is 20 frames old, more than the rate of 15 allows. The
    // target found here therefore comes from what was shared at the first scan, not from a second
    // look at the tunnel.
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
    // Damage has to be younger than the scan rate: hit at 2000 with a rate of 15, it is too old at
    // 2015 and still counts at 2014. The boundary itself is out, unlike the area guard's window,
    // which includes it.
    setFrame(2015);
    EXPECT_FALSE(machine.findTunnelTarget()); // too old
    setFrame(2014);
    // The same fresh hit is tried twice and nothing but this mark differs, so the refusal can have
    // no other cause.
    body(tunnels[2]).lastDamage->out.noEffect = true;
    EXPECT_FALSE(machine.findTunnelTarget());
    body(tunnels[2]).lastDamage->out.noEffect = false;
    ASSERT_TRUE(machine.findTunnelTarget());
    EXPECT_EQ(machine.getTargetID(), enemy->getID());

    // The network shares it for 120 frames.
    body(tunnels[2]).lastDamage.reset();
    // The tunnel's record and the team target are both emptied, which leaves the network's memory
    // as the sole source. The target was shared at 2014, so 2133 is its last frame and 2134 has
    // none. Being used at 2133 does not lengthen the time.
    setFrame(2014 + TunnelTracker::SHARED_TARGET_FRAMES - 1);
    team(1).teamTarget = nullptr;
    EXPECT_TRUE(machine.findTunnelTarget());
    setFrame(2014 + TunnelTracker::SHARED_TARGET_FRAMES);
    EXPECT_FALSE(machine.findTunnelTarget());

    // A guard left outside with nothing to do goes back into the network.
    machine.setState(GUARD_IDLE);
    setFrame(3000);
    // Failure is the idle state's signal to go back, while success would mean a fight. The unit
    // was never put inside a tunnel in this test, and no target is left to find at this frame.
    EXPECT_EQ(machine.getCurrentState()->update(), STATE_FAILURE);
}

TEST_F(TunnelNetworkTest, MachineSavesRoundTripAndTheSharedTargetSurvives)
{
    AITNGuardMachine machine(guard);
    machine.setGuardPosition({1.0f, 2.0f, 3.0f});
    // The target is one of the player's own tunnels. That does no harm, as the machine is never
    // updated: the id merely has to come back unchanged.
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

    // Any live object will do as the shared target here, so the guard itself is used. The restored
    // network has to lead back to the same object.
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
    // Flips one bit at index 7 and leaves the length and the other bytes alone, so the refusal
    // comes from the id and not from a block that is too short. The load goes into a fresh machine
    // that has no state yet.
    broken[1 + 1 + 4 + 1] ^= 0x40; // the default state id
    AIGuardRetaliateMachine refused(guard);
    SnapshotXfer<ReplayXfer> loadBroken(broken);
    EXPECT_EQ(thrownSaveCode([&] { refused.xfer(loadBroken); }), SAVE_CODE_INVALID_DATA);
}

// --- The guard orders fought through ---

// A unit kind that orders itself to attack another target when it loses its own.
class SelfOrderingAI : public AIUpdate {
    MODULE_GLUE(SelfOrderingAI, AIUpdateModuleData)
public:
    SelfOrderingAI(Thing* thing, const ModuleData* data) : AIUpdate(thing, data) {}
    // Runs from inside the attack that loses its target, so the order is dispatched while the
    // machines above that attack are still in their update. The count shows whether the loss is
    // reported once or over and over. nextTarget must be set beforehand, or the order carries no
    // object.
    void onAttackTargetLost() override
    {
        ++targetsLost;
        AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_AI);
        attack.object = nextTarget;
        attack.integer = 0x7FFFFFFF;
        dispatchCommand(attack);
    }
    Object* nextTarget = nullptr;
    int targetsLost = 0;
};

// Builds the definition text of an armed vehicle. The AI module's name picks the class that drives
// it, so the same unit can be made with the plain AI or the self-ordering one, and the weapon must
// be defined before the type is loaded.
std::string armedType(const char* name, const char* aiModule, const char* weapon = "LongGun")
{
    return std::string("Object ") + name +
           "\n  KindOf = VEHICLE CAN_ATTACK\n  VisionRange = 300\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY " +
           weapon +
           "\n  End\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
           "  Behavior = DestroyDie ModuleTag_Die\n  End\n"
           "  Behavior = " +
           aiModule + " ModuleTag_AI\n  End\nEnd\n";
}

// Player 1 guards with Gunners (a gun that reaches 1,000, so no fight needs movement); 2 is its
// enemy, 3 its ally. Targets are Soldiers that take thousands of shots.
class GuardOrderTest : public ::testing::Test {
protected:
    GuardOrderTest()
    {
        // The pool registry is shared by the whole program, while this constructor runs for each
        // test. The row is added the first time and found from then on.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("SelfOrderingAI"))
            theMemoryPoolRegistry().addPoolSizeRow("SelfOrderingAI", 16, 16);
        // The module kind has to be known before the types below are loaded, since Deserter names
        // it as its behavior.
        h.modules.registerModuleKind(&SelfOrderingAI::createInstance, &createModuleDataOf<AIUpdateModuleData>,
                                     MODULE_KIND_BEHAVIOR, "SelfOrderingAI", MODULE_IFACE_UPDATE);
        h.loadDefinitions(
            "Weapon LongGun\n  PrimaryDamage = 1\n  AttackRange = 1000\n  DelayBetweenShots = 333\nEnd\n"
            // The test bodies keep no health in a save: a gun too weak to change it.
            "Weapon BlankGun\n  PrimaryDamage = 0.001\n  AttackRange = 1000\n  DelayBetweenShots = 333\nEnd\n");
        h.load(armedType("Gunner", "AIUpdateInterface") + armedType("Deserter", "SelfOrderingAI") +
               "Object Soldier\n  KindOf = INFANTRY SELECTABLE\n"
               "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100000\n  End\n"
               "  Behavior = DestroyDie ModuleTag_Die\n  End\nEnd\n" +
               armedType("Blanker", "AIUpdateInterface", "BlankGun"));
        h.players.setRelation(1, 2, ENEMIES);
        h.players.setRelation(2, 1, ENEMIES);
        TAiData& data = h.ai.data;
        data.guardInnerModifierAI = data.guardInnerModifierHuman = 0.5f;
        data.guardOuterModifierAI = data.guardOuterModifierHuman = 1.5f;
        data.guardChaseUnitsFrames = CHASE;
        // Both scan rates are 10 frames, so the usual limit of 60 steps covers several scans, and
        // the chase time of 30 is longer than a scan period.
        data.guardEnemyScanRate = 10;
        data.guardEnemyReturnScanRate = 10;
    }
    // One test hands the player a network that is a local variable. It is gone by now while the
    // harness still lives, so the player must not keep the pointer.
    ~GuardOrderTest() override { h.players.player(1).tunnelTracker = nullptr; }

    static constexpr uint32_t CHASE = 30;

    // Positions from the harness's origin.
    static Coord3D at(float x, float y = 0.0f) { return DamageTestHarness::at({x, y, 0.0f}); }
    // Takes coordinates counted from the harness's origin, as at does. Orders and setPosition need
    // the absolute position instead, so those calls pass their coordinates through at first.
    Object* place(const char* type, int32_t player, float x, float y = 0.0f)
    {
        return h.place(type, player, {x, y, 0.0f});
    }
    // Needs a unit with an AI module. The Soldiers have none, and for them this would dereference
    // a null pointer.
    static AIUpdate& ai(Object* unit) { return *aiUpdateOf(unit); }
    static StateID unitState(Object* unit) { return ai(unit).currentStateId(); }
    static void order(Object* unit, AICommandType kind, const Coord3D& position, int32_t integer,
                      Object* object = nullptr)
    {
        // Retaliation is the AI's own order.
        AICommandRecord command(kind, kind == AICMD_GUARD_RETALIATE ? CMD_FROM_AI : CMD_FROM_PLAYER);
        command.position = position;
        command.integer = integer;
        command.object = object;
        ai(unit).dispatchCommand(command);
    }
    // The inner machine of the unit's current guard state (of the owner class `Owner`).
    template <typename Owner>
    static StateMachine* guardMachine(Object* unit)
    {
        // The cast gives null when the unit is in another state or in a different kind of guard,
        // so each guard order needs its own Owner type to reach its machine.
        auto* owner = dynamic_cast<Owner*>(ai(unit).getStateMachine()->getCurrentState());
        return owner != nullptr ? owner->getGuardMachine() : nullptr;
    }
    // Covers the plain guard order alone. For a unit that retaliates, guards tunnels or has
    // stopped guarding it gives the invalid id, so a wait on a guard state simply stays
    // unfulfilled.
    static StateID guardStateOf(Object* unit)
    {
        const StateMachine* machine = guardMachine<AIGuardState>(unit);
        return machine != nullptr ? machine->getCurrentStateID() : INVALID_STATE_ID;
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            h.runCombatFrame();
    }
    // Steps until `done` holds (at most `limit` frames); whether it did.
    template <typename Done>
    bool stepUntil(Done done, int limit = 60)
    {
        // The condition is asked before the first step, so one that already holds costs no frame.
        // It is asked again for the result, which means that it must not change anything itself.
        for (int i = 0; i < limit && !done(); ++i)
            step();
        return done();
    }

    DamageTestHarness h;
};

TEST_F(GuardOrderTest, GuardModesDecideWhatIsAttackedAndWhetherItIsChased)
{
    struct Case {
        const char* what;
        int32_t mode;
        bool attacks;
        bool chases;
    };
    float y = 0.0f;
    for (const Case& c : {Case{"normal", GUARD_MODE_NORMAL, true, true},
                          Case{"without pursuit", GUARD_MODE_WITHOUT_PURSUIT, true, false},
                          Case{"flying units only, a ground enemy", GUARD_MODE_FLYING_UNITS_ONLY, false, false}}) {
        // The units of earlier rounds are not removed. At 5000 apart they are five times the gun's
        // reach away and cannot draw a guard of a later round.
        y += 5000.0f;
        Object* gunner = place("Gunner", 1, 0.0f, y);
        const float inner = guardInnerRange(*gunner);
        // The enemy will be moved 20 beyond the inner range. It must still be within the outer
        // range there, or the chase would end for the distance and the first case could not be
        // told from the second.
        ASSERT_LT(inner + 20.0f, guardOuterRange(*gunner));
        Object* enemy = place("Soldier", 2, inner / 2.0f, y);
        order(gunner, AICMD_GUARD_POSITION, at(0.0f, y), c.mode);
        ASSERT_EQ(unitState(gunner), StateID{AI_GUARD}) << c.what;

        // For the flying-only guard the whole limit of 60 frames passes, six scan periods, so the
        // missing attack is not just a scan that had not come round yet.
        const bool attacked = stepUntil([&] { return guardStateOf(gunner) == GUARD_INNER; });
        EXPECT_EQ(attacked, c.attacks) << c.what;
        if (!attacked)
            continue;
        EXPECT_EQ(guardMachine<AIGuardState>(gunner)->getGoalObjectID(), enemy->getID()) << c.what;
        EXPECT_TRUE(ai(gunner).isAttacking()) << c.what;

        // The enemy leaves the inner circle: a chase, or straight back.
        enemy->setPosition(at(inner + 20.0f, y));
        step();
        // Return and idle both count as giving up the chase; which of the two is reached within
        // this single step is not part of the rule.
        const StateID after = guardStateOf(gunner);
        if (c.chases)
            EXPECT_EQ(after, StateID{GUARD_OUTER}) << c.what;
        else
            EXPECT_TRUE(after == GUARD_RETURN || after == GUARD_IDLE) << c.what << " " << after;
    }
}

TEST_F(GuardOrderTest, TheChaseLastsTheChaseTimeRefreshedWhileTheTargetIsInsideTheInnerRange)
{
    Object* gunner = place("Gunner", 1, 0.0f);
    const float inner = guardInnerRange(*gunner);
    Object* enemy = place("Soldier", 2, inner / 2.0f);
    order(gunner, AICMD_GUARD_POSITION, at(0.0f), GUARD_MODE_NORMAL);
    ASSERT_TRUE(stepUntil([&] { return guardStateOf(gunner) == GUARD_INNER; }));

    const auto outside = [&] { enemy->setPosition(at(inner + 20.0f, 0.0f)); };
    outside();
    uint32_t chaseEnd = h.frame() + CHASE;
    step();
    ASSERT_EQ(guardStateOf(gunner), StateID{GUARD_OUTER});
    // Uses up most of the first chase time. If the chase began at frame F, it is now F + 21 and
    // the first end would be F + 30.
    step(20);
    // Back inside the inner range for a frame: the chase time starts again.
    enemy->setPosition(at(inner / 2.0f, 0.0f));
    // The new end is F + 21 + 30 = F + 51. If being inside the inner range did not renew the time,
    // the loop below would find the chase over some 20 frames too early and fail there.
    chaseEnd = h.frame() + CHASE;
    step();
    outside();
    while (h.frame() < chaseEnd) {
        ASSERT_EQ(guardStateOf(gunner), StateID{GUARD_OUTER}) << "frame " << h.frame();
        step();
    }
    // The loop stops with the frame at the chase end. One more step lets the guard's update see
    // that frame and drop the chase, while the unit itself stays under its guard order.
    step();
    const StateID after = guardStateOf(gunner);
    EXPECT_TRUE(after == GUARD_RETURN || after == GUARD_IDLE) << after;
    EXPECT_EQ(unitState(gunner), StateID{AI_GUARD});
}

// The fight is saved with the guard state; a state of the older layout (its version byte only)
// starts its attack again after the load.
TEST_F(GuardOrderTest, AFightingGuardLoadedFromASaveGoesOnWithItsAttackOrStartsItAgainFromTheOlderLayout)
{
    Object* gunner = place("Gunner", 1, 0.0f);
    Object* enemy = place("Soldier", 2, 50.0f);
    for (StateID id : {GUARD_INNER, GUARD_OUTER, GUARD_ATTACK_AGGRESSOR}) {
        AIGuardMachine machine(gunner);
        machine.setGuardPosition(at(0.0f));
        // The target has to be known before the state is set: entering any of these three states
        // starts an attack, and its goal is taken from this id.
        machine.setTargetID(enemy->getID());
        machine.setState(id);
        ASSERT_EQ(machine.getCurrentStateID(), id);
        SnapshotXfer<RecordingXfer> save;
        machine.xfer(save);

        AIGuardMachine loaded(gunner);
        SnapshotXfer<ReplayXfer> load(save.bytes());
        loaded.xfer(load);
        ASSERT_EQ(loaded.getCurrentStateID(), id);
        EXPECT_TRUE(loaded.getCurrentState()->isAttack()) << id;
        const auto attackOf = [&loaded] {
            auto* fight = dynamic_cast<AIGuardAttackingState<ExitConditions>*>(loaded.getCurrentState());
            return fight != nullptr ? fight->getAttackState() : nullptr;
        };
        // The address is kept so that the check after loadPostProcess can tell the loaded attack
        // from a new one. Comparing goals would not do, since a fresh attack would have the same
        // goal.
        const AIAttackState* savedAttack = attackOf();
        loaded.getCurrentState()->loadPostProcess();
        EXPECT_EQ(attackOf(), savedAttack) << id; // not replaced by a fresh one
        EXPECT_EQ(loaded.getGoalObjectID(), enemy->getID()) << id;

        // The state takes this single version byte as its whole save. Reading it drops the attack
        // the state held, which is why isAttack turns false, and loadPostProcess then has to start
        // one again from the machine's target.
        SnapshotXfer<ReplayXfer> older(std::vector<uint8_t>{1});
        loaded.getCurrentState()->xfer(older);
        EXPECT_FALSE(loaded.getCurrentState()->isAttack()) << id;
        loaded.getCurrentState()->loadPostProcess();
        EXPECT_TRUE(loaded.getCurrentState()->isAttack()) << id;
        EXPECT_EQ(loaded.getGoalObjectID(), enemy->getID()) << id;
        // A state that is not current stays as it is.
        State* other = loaded.internalGetState(id == GUARD_INNER ? GUARD_OUTER : GUARD_INNER);
        // Two states of one machine could otherwise both run an attack after a load. The step that
        // restarts the fight must act on the machine's current state and leave the rest alone.
        other->loadPostProcess();
        EXPECT_FALSE(other->isAttack()) << id;
    }
}

// A guard saved while it fights and loaded again starts a fresh attack, but the match goes on as
// the saved one: the gun keeps the shots it has left and the frames after the load have the CRCs
// of the saved match's own continuation.
TEST_F(GuardOrderTest, AMatchSavedWhileAGuardFightsLoadsWithItsWeaponsShotCountAndRunsOnTheSame)
{
    Object* gunner = place("Blanker", 1, 0.0f);
    // The id is kept because resetting the logic removes the object; after the load the pointer
    // must be looked up again.
    const ObjectID gunnerID = gunner->getID();
    place("Soldier", 2, guardInnerRange(*gunner) / 2.0f);
    order(gunner, AICMD_GUARD_POSITION, at(0.0f), GUARD_MODE_NORMAL);
    // Waits for a count of 0x7FFFFFFE, one below the largest 32-bit signed number, so the save
    // falls in the middle of a fight with a count of its own. The same number is looked for after
    // the load.
    ASSERT_TRUE(stepUntil([&] {
        return guardStateOf(gunner) == GUARD_INNER && gunner->getCurrentWeapon()->getMaxShotCount() == 0x7FFFFFFE;
    }));

    const std::vector<uint8_t> saved = saveMatch(h.logic);
    // The first value belongs to the moment of the save, before any step, and 60 more follow. The
    // second list is built the same way, so a difference at index 0 points to the load itself and
    // one at a later index to the frames run after it.
    std::vector<uint32_t> continuation{h.logic.getCRC()};
    for (int i = 0; i < 60; ++i) {
        step();
        continuation.push_back(h.logic.getCRC());
    }

    h.logic.reset();
    loadMatch(h, saved);
    gunner = h.logic.findObjectByID(gunnerID);
    ASSERT_NE(gunner, nullptr);
    ASSERT_EQ(guardStateOf(gunner), StateID{GUARD_INNER});
    EXPECT_TRUE(ai(gunner).isAttacking());
    EXPECT_EQ(gunner->getCurrentWeapon()->getMaxShotCount(), 0x7FFFFFFE);
    std::vector<uint32_t> resumed{h.logic.getCRC()};
    for (int i = 0; i < 60; ++i) {
        step();
        resumed.push_back(h.logic.getCRC());
    }
    // Must stop the test if it fails, as the loop below indexes both lists by the length of one.
    ASSERT_EQ(resumed.size(), continuation.size());
    for (std::size_t i = 0; i < resumed.size(); ++i)
        EXPECT_EQ(resumed[i], continuation[i]) << "frame " << i << " after the save";
}

TEST_F(GuardOrderTest, RetaliationChasesWithinOuterPlusInnerRangeOfThePostForTheChaseTime)
{
    struct Case {
        const char* what;
        float fromPost; // where the aggressor goes, as a part of outer + inner range
        bool endsAtOnce;
    };
    float y = 0.0f;
    for (const Case& c : {Case{"stays within reach", 0.9f, false}, Case{"runs beyond reach", 1.05f, true}}) {
        y += 5000.0f;
        Object* gunner = place("Gunner", 1, 0.0f, y);
        // The aggressor may go as far as both ranges added together. If that were 600, the first
        // case would put it at 540 and the second at 630, and both are within the gun's 1000, so
        // the weapon's range does not decide the outcome.
        const float reach = guardInnerRange(*gunner) + guardOuterRange(*gunner);
        Object* aggressor = place("Soldier", 2, 50.0f, y);
        order(gunner, AICMD_GUARD_RETALIATE, at(0.0f, y), 0x7FFFFFFF, aggressor);
        ASSERT_EQ(unitState(gunner), StateID{AI_GUARD_RETALIATE}) << c.what;
        const StateMachine* machine = guardMachine<AIGuardRetaliateState>(gunner);
        ASSERT_EQ(machine->getCurrentStateID(), StateID{GUARD_ATTACK_AGGRESSOR}) << c.what;
        // Taken right after the order, since the unit is already in the attacking state when
        // dispatchCommand returns and its chase time counts from there.
        const uint32_t chaseEnd = h.frame() + CHASE;
        step(); // the unit's first update

        aggressor->setPosition(at(c.fromPost * reach, y));
        step();
        // The second case ends within one step, long before the 30 frames are up, so there the
        // distance must be the cause. The first case goes on to the loop, where time is all that
        // can end it.
        EXPECT_EQ(machine->getCurrentStateID() != GUARD_ATTACK_AGGRESSOR, c.endsAtOnce) << c.what;
        if (c.endsAtOnce)
            continue;
        while (h.frame() < chaseEnd) {
            ASSERT_EQ(machine->getCurrentStateID(), StateID{GUARD_ATTACK_AGGRESSOR}) << c.what << " " << h.frame();
            step();
        }
        step();
        EXPECT_NE(machine->getCurrentStateID(), StateID{GUARD_ATTACK_AGGRESSOR}) << c.what;
    }
}

TEST_F(GuardOrderTest, RetaliationEndsWithSuccessAtItsPostOnceNoEnemyIsLeft)
{
    Object* gunner = place("Gunner", 1, 0.0f);
    Object* aggressor = place("Soldier", 2, 50.0f);
    Object* neighbour = place("Soldier", 2, 60.0f);
    order(gunner, AICMD_GUARD_RETALIATE, at(0.0f), 0x7FFFFFFF, aggressor);
    ASSERT_EQ(unitState(gunner), StateID{AI_GUARD_RETALIATE});
    // The machine belongs to the unit's retaliation state, so this pointer is good while the order
    // lasts. Once the order has ended the test asks the unit alone.
    StateMachine* machine = guardMachine<AIGuardRetaliateState>(gunner);
    step();

    // The aggressor falls; the neighbour inside the inner range is fought next.
    h.logic.destroyObject(aggressor);
    // The neighbour is fought in the inner state and not in the one for the aggressor: the machine
    // found it by its own scan after the ordered target was gone.
    ASSERT_TRUE(stepUntil([&] { return machine->getCurrentStateID() == GUARD_INNER; }));
    EXPECT_EQ(machine->getGoalObjectID(), neighbour->getID());

    // The last enemy falls: back to the post.
    h.logic.destroyObject(neighbour);
    ASSERT_TRUE(stepUntil([&] { return machine->getCurrentStateID() == GUARD_RETURN; }));
    // The cast relies on the state just waited for. The goal must be the post given with the
    // order, wherever the fight took place.
    const auto& back = static_cast<const AIGuardReturnStateBase&>(*machine->getCurrentState());
    EXPECT_EQ(back.getGoalPosition().x, at(0.0f).x);
    EXPECT_EQ(unitState(gunner), StateID{AI_GUARD_RETALIATE});

    // At the post (this harness plans no paths, so the arrival is made here) one scan finds nobody
    // and the order ends with success: the unit idles.
    machine->setState(GUARD_IDLE);
    EXPECT_TRUE(stepUntil([&] { return unitState(gunner) == AI_IDLE; }));
}

TEST_F(GuardOrderTest, ATunnelGuardThatKillsItsTargetFightsOnAgainstTheNetworksTarget)
{
    TunnelTracker network;
    h.players.player(1).tunnelTracker = &network;
    // The second round is the counter-check: with nothing shared, the guard must not turn to the
    // second soldier although it stands well within the gun's reach.
    for (const bool shared : {true, false}) {
        Object* gunner = place("Gunner", 1, 0.0f);
        Object* first = place("Soldier", 2, 50.0f);
        Object* second = place("Soldier", 2, 400.0f);
        AITNGuardMachine machine(gunner);
        machine.setTargetID(first->getID());
        machine.setState(GUARD_INNER);
        ASSERT_EQ(machine.getGoalObjectID(), first->getID());
        if (shared)
            network.updateSharedTarget(second);

        h.logic.destroyObject(first);
        // The destruction takes effect in this frame. The guard machine is not part of the unit's
        // own AI, so it does not move on by itself and is updated by hand below.
        step();
        machine.update(); // the fallen target is replaced by the shared one
        machine.update();
        // State and goal must both fit for the left side to be true, and that has to equal the
        // round's setting. So one line covers the fight going on as well as its not going on.
        EXPECT_EQ(machine.getCurrentStateID() == GUARD_OUTER && machine.getGoalObjectID() == second->getID(), shared)
            << shared << " " << machine.getCurrentStateID();
        // The network outlives the round, so its target is cleared before the soldier is
        // destroyed. Otherwise the second round would start with a shared target and test nothing.
        network.updateSharedTarget(nullptr);
        h.logic.destroyObject(second);
        step();
    }
}

TEST_F(GuardOrderTest, AGuardOrderWithoutTunnelsEndsThroughTheNestingLimit)
{
    Object* gunner = place("Gunner", 1, 0.0f);
    order(gunner, AICMD_GUARD_TUNNEL_NETWORK, {}, GUARD_MODE_NORMAL);
    // No frame is stepped here: the order has already run out when dispatchCommand returns, and
    // the unit is back to idle instead of hanging in a guard with nowhere to go.
    EXPECT_EQ(unitState(gunner), StateID{AI_IDLE});
}

TEST_F(GuardOrderTest, AnOrderAUnitGivesItselfWhileGuardingRunsOnceTheLockIsLifted)
{
    // Has to stand before the enemy changes teams: it is this relation that makes the soldier of
    // player 3 no longer attackable.
    h.players.setRelation(1, 3, ALLIES);
    Object* deserter = place("Deserter", 1, 0.0f);
    const float inner = guardInnerRange(*deserter);
    Object* enemy = place("Soldier", 2, inner / 2.0f);
    order(deserter, AICMD_GUARD_POSITION, at(0.0f), GUARD_MODE_NORMAL);
    ASSERT_TRUE(stepUntil([&] { return guardStateOf(deserter) == GUARD_INNER; }));

    // The target changes sides: the attack drops it and the unit orders itself to attack another,
    // from inside the guard machine's update, while the guard holds the unit's machine.
    auto& self = static_cast<SelfOrderingAI&>(ai(deserter));
    self.nextTarget = place("Soldier", 2, -50.0f);
    // The soldier stays alive and in place, so the attack loses it for its side alone. That takes
    // the path where the unit is told of the loss and answers with an order of its own.
    enemy->setTeam(&h.players.player(3).team);
    step();
    EXPECT_EQ(self.targetsLost, 1);
    // One step is enough for the loss, the order and its start. The order must replace the whole
    // guard, so the unit's own machine is checked here and not the one inside the guard state.
    EXPECT_EQ(unitState(deserter), StateID{AI_ATTACK_OBJECT});
    EXPECT_EQ(ai(deserter).getStateMachine()->getGoalObjectID(), self.nextTarget->getID());
    EXPECT_FALSE(ai(deserter).getStateMachine()->isLocked());
    step(5);
    EXPECT_EQ(self.targetsLost, 1); // given once, not again every frame
}

// --- Guards that move ---

// Player 0 guards on a flat grid with riflemen; Sneaks guard by entering. Player 1 is its enemy, 2
// neutral to it. Huts and Tunnels take in every unit.
class MovingGuardTest : public ::testing::Test, public MovementHarness {
protected:
    MovingGuardTest()
    {
        // The container kind and the weapon must both be known before the unit and building types
        // below are loaded, since those name them.
        Garrison::registerWith(h.logic);
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(),
                                     "Weapon Rifle\n  PrimaryDamage = 1\n  AttackRange = 100\nEnd\n", &message,
                                     INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        const std::string rifle =
            "  TransportSlotCount = 1\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n";
        const std::string container = "  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n"
                                      "  GeometryHeight = 6\n  Behavior = Garrison ModuleTag_Contain\n  End\nEnd\n";
        // Sneak is the Rifleman with EnterGuard added to it and is otherwise built from the same
        // text, so any difference in how the two guard comes from that one entry.
        h.logic.load(unit("Rifleman", "INFANTRY CAN_ATTACK", 2, "Legs", rifle) +
                     unit("Sneak", "INFANTRY CAN_ATTACK", 2, "Legs", rifle + "  EnterGuard = Yes\n") + "Object Hut\n" +
                     container + "Object Tunnel\n" + container);
        setFlatMap(60, 30);
        h.logic.players.setRelation(0, 1, ENEMIES);
        h.logic.players.setRelation(1, 0, ENEMIES);
        h.logic.players.setRelation(0, 2, NEUTRAL);
        TAiData& data = h.logic.ai.data;
        data.guardInnerModifierAI = data.guardInnerModifierHuman = 0.5f;
        data.guardOuterModifierAI = data.guardOuterModifierHuman = 1.5f;
        data.guardEnemyScanRate = 5;
        data.guardEnemyReturnScanRate = 5;
    }
    ~MovingGuardTest() override
    {
        // The networks are local to the tests and already gone here. The pointer is cleared before
        // the reset below takes the units away, so nothing reaches for a dead network on the way.
        h.logic.players.player(0).tunnelTracker = nullptr;
        h.logic.logic.reset(); // the units go while their weapons' store exists
    }

    Object* building(const char* type, float x, float y, int32_t player)
    {
        Object* object = h.logic.create(type, h.logic.players.player(player).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return object;
    }
    // The position is used as it stands, in map coordinates. The integer carries the guard mode.
    static void guard(AIUpdate& ai, AICommandType kind, float x, float y, int32_t mode)
    {
        AICommandRecord command(kind, CMD_FROM_PLAYER);
        command.position = {x, y, 0.0f};
        command.integer = mode;
        ai.dispatchCommand(command);
    }
    template <typename Owner>
    static StateMachine* guardMachine(AIUpdate& ai)
    {
        auto* owner = dynamic_cast<Owner*>(ai.getStateMachine()->getCurrentState());
        return owner != nullptr ? owner->getGuardMachine() : nullptr;
    }
    // The limit is ten times that of the standing guards, because these units have to walk to
    // where the condition comes true.
    template <typename Done>
    bool stepUntil(Done done, int limit = 600)
    {
        for (int i = 0; i < limit && !done(); ++i)
            step();
        return done();
    }

    // Members are destroyed before the base classes, so this store would go while the harness
    // still holds armed units. That is why the destructor body empties the logic itself.
    WeaponStore weapons;
    ActionManager actions;
};

TEST_F(MovingGuardTest, AnEnterGuardEntersTheContainerItsScanFinds)
{
    AIUpdate& sneak = place("Sneak", 100.0f, 150.0f);
    // The hut belongs to the neutral player and stands at half the inner range from the post. An
    // ordinary guard looks for enemies; for the entering one this building is the target.
    Object* hut = building("Hut", 100.0f + guardInnerRange(objectOf(sneak)) / 2.0f, 150.0f, 2);
    guard(sneak, AICMD_GUARD_POSITION, 100.0f, 150.0f, GUARD_MODE_NORMAL);
    ASSERT_EQ(sneak.currentStateId(), StateID{AI_GUARD});
    StateMachine* machine = guardMachine<AIGuardState>(sneak);
    ASSERT_TRUE(stepUntil([&] { return machine->getCurrentStateID() == GUARD_INNER; }));
    const auto& inner = static_cast<const AIGuardInnerState&>(*machine->getCurrentState());
    // The inner state holds either an attack or a way in. This pair of checks shows that the guard
    // chose to enter and did not start a fight alongside.
    ASSERT_NE(inner.getEnterState(), nullptr);
    EXPECT_EQ(inner.getAttackState(), nullptr);
    EXPECT_EQ(machine->getGoalObjectID(), hut->getID());

    const ObjectID id = objectOf(sneak).getID();
    EXPECT_TRUE(stepUntil([&] { return !Garrison::of(hut).takenIn.empty(); }));
    EXPECT_EQ(Garrison::of(hut).takenIn, std::vector<ObjectID>{id});
    // The first wish must be the one to enter, from this very unit: the container is told of the
    // plan as well as taking the unit in at the end.
    EXPECT_EQ(Garrison::of(hut).wishes.front(), (std::pair<ObjectID, int32_t>{id, WISH_TO_ENTER}));
}

TEST_F(MovingGuardTest, ATunnelGuardReturnsIntoTheNearestTunnelThroughTheEnterState)
{
    Object* far = building("Tunnel", 450.0f, 150.0f, 0);
    Object* near = building("Tunnel", 250.0f, 150.0f, 0);
    TunnelTracker network;
    network.addTunnel(*far); // first in the network, yet farther
    network.addTunnel(*near);
    h.logic.players.player(0).tunnelTracker = &network;
    AIUpdate& rifleman = place("Rifleman", 100.0f, 150.0f);
    guard(rifleman, AICMD_GUARD_TUNNEL_NETWORK, 100.0f, 150.0f, GUARD_MODE_NORMAL);
    ASSERT_EQ(rifleman.currentStateId(), StateID{AI_GUARD_TUNNEL_NETWORK});
    StateMachine* machine = guardMachine<AITunnelNetworkGuardState>(rifleman);
    // No frame has passed since the order. A guard that starts outside with nothing to fight goes
    // straight to its return, which here is a way into a tunnel and not a walk to the post.
    ASSERT_EQ(machine->getCurrentStateID(), StateID{GUARD_RETURN});
    const auto* back = dynamic_cast<const AIEnterState*>(machine->getCurrentState());
    ASSERT_NE(back, nullptr);
    // The rifleman at x 100 is 150 from the near tunnel and 350 from the far one. As the far one
    // was added first, taking the first tunnel in the list would give the wrong id.
    EXPECT_EQ(back->getContainerID(), near->getID());
    // The class name is needed because the local variable machine hides the harness's function of
    // that name. The unit's own machine carries the tunnel as its goal too, not just the guard's
    // inner one.
    EXPECT_EQ(MovementHarness::machine(rifleman).getGoalObjectID(), near->getID());

    const ObjectID id = objectOf(rifleman).getID();
    ASSERT_TRUE(stepUntil([&] { return !Garrison::of(near).takenIn.empty(); }));
    EXPECT_EQ(Garrison::of(near).takenIn, std::vector<ObjectID>{id});
    // The tunnel's radius is 10, so the unit must really have walked there. It started 150 away.
    EXPECT_LT(std::hypot(objectOf(rifleman).getPosition()->x - 250.0f, objectOf(rifleman).getPosition()->y - 150.0f),
              10.0f);
    EXPECT_TRUE(Garrison::of(far).takenIn.empty());
    EXPECT_EQ(Garrison::of(near).wishes.front(), (std::pair<ObjectID, int32_t>{id, WISH_TO_ENTER}));
}

TEST_F(MovingGuardTest, ATunnelGuardOrderedHomeEntersTheNearerOfTwoRealTunnels)
{
    GlobalData globalData;
    globalData.maxTunnelCapacity = 5;
    // Only the tunnel is the logic's own class: the units keep the harness's movers.
    useLogicModuleKind(h.logic.modules, std::string("TunnelContain"));
    h.logic.load("Object RealTunnel\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n"
                 "  GeometryHeight = 6\n  Body = ActiveBody ModuleTag_Body\n"
                 "  End\n  Behavior = TunnelContain ModuleTag_Contain\n  End\nEnd\n");
    TunnelTracker network;
    // Must come before the tunnels are built, because each one joins its player's network while it
    // is being made. Set later, the network would stay empty and the count below would be 0.
    h.logic.players.player(0).tunnelTracker = &network;
    // Each tunnel joins the network when it is made: the farther one first.
    Object* far = building("RealTunnel", 450.0f, 150.0f, 0);
    Object* near = building("RealTunnel", 250.0f, 150.0f, 0);
    ASSERT_EQ(network.getTunnelCount(), 2u);
    AIUpdate& rifleman = place("Rifleman", 100.0f, 150.0f);
    guard(rifleman, AICMD_GUARD_TUNNEL_NETWORK, 100.0f, 150.0f, GUARD_MODE_NORMAL);
    ASSERT_TRUE(stepUntil([&] { return objectOf(rifleman).getContainedBy() != nullptr; }));
    EXPECT_EQ(objectOf(rifleman).getContainedBy(), near);
    // Both tunnels count the one passenger because the network holds it, not the single entrance.
    // To learn where the unit went in, the test has to ask the unit for its container.
    EXPECT_EQ(near->getContain()->getContainCount(), 1u);
    EXPECT_EQ(far->getContain()->getContainCount(), 1u) << "every entrance shows the network's passengers";
}

TEST_F(MovingGuardTest, TheTunnelReturnSavesItsEntryAndLoadsTheEarlierFormWithoutAWish)
{
    Object* tunnel = building("Tunnel", 250.0f, 150.0f, 0);
    TunnelTracker network;
    network.addTunnel(*tunnel);
    h.logic.players.player(0).tunnelTracker = &network;
    AIUpdate& rifleman = place("Rifleman", 100.0f, 150.0f);
    guard(rifleman, AICMD_GUARD_TUNNEL_NETWORK, 100.0f, 150.0f, GUARD_MODE_NORMAL);
    StateMachine* machine = guardMachine<AITunnelNetworkGuardState>(rifleman);
    ASSERT_NE(machine, nullptr);
    // The state is taken from the machine that the order set going, so it already has a goal, a
    // tunnel and a next scan frame worth comparing.
    auto& back = static_cast<AITNGuardReturnState&>(*machine->internalGetState(GUARD_RETURN));
    SnapshotXfer<RecordingXfer> save;
    back.xfer(save);
    // The earlier form: version 1, the drive, the tunnel's id (no wish was announced to it), the
    // next scan frame; the current one wraps the drive and the id in the enter state's form.
    std::vector<uint8_t> earlier = save.bytes();
    ASSERT_EQ(earlier.at(0), AITNGuardReturnState::SAVE_VERSION);
    // Taking off the outer version brings the wrapped part's own leading byte to the front, and
    // that is overwritten with 1. Bytes V, w, rest become w, rest and then 1, rest, so everything
    // after the version stays as the current form wrote it.
    earlier.erase(earlier.begin());
    earlier.at(0) = 1;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ObjectID container;
    };
    for (const Case& c : {Case{"current", save.bytes(), tunnel->getID()}, Case{"earlier", earlier, INVALID_ID}}) {
        AITNGuardMachine other(&objectOf(rifleman));
        auto& loaded = static_cast<AITNGuardReturnState&>(*other.internalGetState(GUARD_RETURN));
        SnapshotXfer<ReplayXfer> load(c.bytes);
        loaded.xfer(load);
        // The earlier form does contain the tunnel's id, yet the loaded state must name no
        // container: the tunnel was never told of a wish, so the state must not act as if one were
        // open.
        EXPECT_EQ(loaded.getContainerID(), c.container) << c.what;
        // The scan frame stands behind the id in the stream. If it comes out right for the earlier
        // form, the id was read and passed over and the reading did not slip.
        EXPECT_EQ(loaded.getNextScanFrame(), back.getNextScanFrame()) << c.what;
        EXPECT_EQ(loaded.getGoalPosition().x, back.getGoalPosition().x) << c.what;
    }
}

TEST_F(MovingGuardTest, AGuardOfFlyingUnitsOnlyAttacksAFlyingEnemyPastANearerGroundOne)
{
    AIUpdate& rifleman = place("Rifleman", 100.0f, 150.0f);
    const float inner = guardInnerRange(objectOf(rifleman));
    // The ground enemy stands at a quarter of the inner range and the flier at half of it on the
    // other side. A scan by distance alone would pick the trooper.
    place("Trooper", 100.0f + inner / 4.0f, 150.0f, 0.0f, 1);
    Object& flier = objectOf(place("Flier", 100.0f - inner / 2.0f, 150.0f, 0.0f, 1));
    guard(rifleman, AICMD_GUARD_POSITION, 100.0f, 150.0f, GUARD_MODE_FLYING_UNITS_ONLY);
    StateMachine* machine = guardMachine<AIGuardState>(rifleman);
    ASSERT_NE(machine, nullptr);
    // The limit of 60 frames is twelve scan periods of 5, enough for a target that is in range
    // from the start and needs no walk.
    ASSERT_TRUE(stepUntil([&] { return machine->getCurrentStateID() == GUARD_INNER; }, 60));
    EXPECT_EQ(machine->getGoalObjectID(), flier.getID());
    EXPECT_TRUE(rifleman.isAttacking());
}

} // namespace
