// The turret's and the attack machine's save blocks: any bytes loaded into the turret of a tank in a
// fight, or into the machine of its attack, must load or be refused with a save code, a transfer
// status or an engine error code, never crash or leave a state, a target kind or a turret index
// out of range. A block that loads runs a few frames of the fight, a checksum and a save (once
// only for the state of the unchanged valid block, see Fight below).
//
// The first input byte chooses: bit 1 the block (clear: the turret, set: the attack machine); bit 0
// as Fuzz::withValidPrefix reads it (clear: the next two bytes give how much of a valid block, saved
// mid-fight, comes before the rest of the input; set: the bytes are the whole block).
//
// The fight lives for the whole run (see Fight below): building and running a fight for every input
// spent nearly all the time in the fuzzer's own bookkeeping of the code each input reached.
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/AIAttackStates.h"
#include "GameEngine/GameLogic/AI/TurretAI.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/CombatWorld.h"
#include "Tests/Support/MemoryXfer.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

std::unique_ptr<CombatWorld> makeWorld()
{
    auto world = std::make_unique<CombatWorld>();
    world->h.loadDefinitions(
        "Weapon Cannon\n  PrimaryDamage = 1\n  AttackRange = 150\n  DelayBetweenShots = 300\nEnd\n");
    world->loadTypes(CombatWorld::tank("Tank", "Cannon"));
    world->setFlatMap(40, 40);
    world->h.players.setRelation(1, 2, ENEMIES);
    world->h.players.setRelation(2, 1, ENEMIES);
    return world;
}

// A tank of player 1 ordered to attack one of player 2 a little off its turret's aim.
Object* startFight(CombatWorld& world)
{
    Object* tank = world.place("Tank", 1, 100.0f, 200.0f);
    Object* target = world.place("Tank", 2, 200.0f, 260.0f, static_cast<float>(M_PI));
    AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_PLAYER);
    attack.object = target;
    attack.integer = 0x7FFFFFFF;
    CombatWorld::ai(tank).dispatchCommand(attack);
    return tank;
}

TurretAI* turretOf(Object* tank)
{
    return CombatWorld::ai(tank).getTurretAI(0);
}

StateMachine* attackMachineOf(Object* tank)
{
    auto* attack = dynamic_cast<AIAttackState*>(CombatWorld::ai(tank).getStateMachine()->getCurrentState());
    return attack != nullptr ? attack->getAttackMachine() : nullptr;
}

// The save block of the turret (`attackMachine` false) or of the attack machine.
std::vector<uint8_t> saved(Object* tank, bool attackMachine)
{
    SnapshotXfer<RecordingXfer> out;
    if (attackMachine) {
        if (StateMachine* machine = attackMachineOf(tank))
            machine->xfer(out);
    } else {
        turretOf(tank)->xfer(out);
    }
    return out.bytes();
}

const std::vector<uint8_t>& validBlock(bool attackMachine)
{
    static const std::array<std::vector<uint8_t>, 2> blocks = [] {
        std::unique_ptr<CombatWorld> world = makeWorld();
        Object* tank = startFight(*world);
        for (int i = 0; i < 12; ++i)
            world->step();
        std::vector<uint8_t> turret = saved(tank, false);
        std::vector<uint8_t> machine = saved(tank, true);
        world->h.logic.reset();
        return std::array<std::vector<uint8_t>, 2>{turret, machine};
    }();
    return blocks[attackMachine ? 1 : 0];
}

// Loads `bytes` into the tank's turret or attack machine; false when they are refused.
bool load(Object* tank, bool attackMachine, const std::vector<uint8_t>& bytes)
{
    try {
        SnapshotXfer<ReplayXfer> in(bytes);
        if (attackMachine) {
            if (StateMachine* machine = attackMachineOf(tank))
                machine->xfer(in);
        } else {
            turretOf(tank)->xfer(in);
        }
        return true;
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    return false;
}

// After a block loaded: a few frames of the fight, a checksum of the tank's AI and a save (the
// match's own checksum would mostly fold in the pathfinder's cells, which no block reaches).
void runLoaded(CombatWorld& world, Object* tank, bool attackMachine)
{
    world.h.logic.rebuildSleepyHeap({});
    for (int i = 0; i < 3; ++i)
        world.advance();
    SnapshotXfer<RecordingXfer> crc;
    CombatWorld::ai(tank).crc(crc);
    saved(tank, attackMachine);
}

// The fight every input meets, one frame after the order to attack. It lives for the whole run: a
// refused block touches only the turret or machine it was loaded into, so loading the block saved
// at the start puts the fight back; a block that loads and runs frames starts the fight over.
class Fight {
public:
    // The valid blocks run here once each, so an input that loads to the very state of one of them
    // (the whole block with bytes after it, say: nearly half of all inputs) need not run again.
    Fight()
    {
        start();
        for (bool attackMachine : {false, true}) {
            if (load(m_tank, attackMachine, validBlock(attackMachine))) {
                runLoaded(*m_world, m_tank, attackMachine);
                restart();
            }
        }
    }

    Object* tank() const { return m_tank; }

    // After an input that ran no frames: the turret or machine as it was, or a new fight when its
    // saved block does not come back the same.
    void restore(bool attackMachine)
    {
        const std::vector<uint8_t>& block = m_blocks[attackMachine ? 1 : 0];
        if (!load(m_tank, attackMachine, block) || saved(m_tank, attackMachine) != block)
            restart();
    }

    void restart()
    {
        m_world->h.logic.reset();
        Fuzz::endSteadyLogicInput(m_world->h);
        start();
    }

    CombatWorld& world() { return *m_world; }

private:
    void start()
    {
        m_tank = startFight(*m_world);
        m_world->advance();
        m_blocks = {saved(m_tank, false), saved(m_tank, true)};
    }

    std::unique_ptr<CombatWorld> m_world = makeWorld();
    Object* m_tank = nullptr;
    std::array<std::vector<uint8_t>, 2> m_blocks;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    const bool attackMachine = (data[0] & 2) != 0;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, validBlock(attackMachine));

    static Fight fight;
    Object* tank = fight.tank();
    if (load(tank, attackMachine, bytes) && saved(tank, attackMachine) != validBlock(attackMachine)) {
        runLoaded(fight.world(), tank, attackMachine);
        fight.restart();
    } else {
        fight.restore(attackMachine);
    }
    Fuzz::endSteadyLogicInputKeepingObjects(fight.world().h);
    return 0;
}
