#pragma once
// A mixed unit-AI world for end-to-end scenarios and the frame benchmark, on the movement harness
// (real grid pathfinder, request queue, unit AI, locomotors, a simple body per unit):
//  - types: "Rifleman" (infantry, a rifle), "TurretTank" (tracks, a cannon on a turret), "Truck" (tracks,
//    no weapon), "Depot" (a structure with a QueueDock), "Block" (a plain structure);
//  - SavedPhysics, as "PhysicsBehavior" in place of the movement harness's body: the same body,
//    saving its velocity so a loaded world moves on as the saved one would, and keeping no record
//    (the frame benchmark runs it for thousands of units and hundreds of frames);
//  - QueueDock: a dock with three approach slots west of it, one docker at a time at its action
//    point for DOCK_ACTIONS actions; saved;
//  - a weapon store and an action manager; players 1 and 2 are enemies;
//  - scheduled actions (at), one frame (advance: the actions due, the request queue, the modules,
//    the weapon store, the destroy list, the bodies), and a save of the whole world (the logic, the
//    AI's pathfinder and groups) that loads into a fresh world.

#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/Xfer.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/MovementHarness.h"
#include "Tests/Support/PairContactPass.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tests {

class SavedPhysics : public RecordingPhysics {
    MODULE_GLUE_WITH_NAMES(SavedPhysics, ModuleData, "PhysicsBehavior", "SavedPhysics")
public:
    SavedPhysics(Thing* thing, const ModuleData* data) : RecordingPhysics(thing, data) {}
    // The body ignores speed clamps; a list of them would grow by one per unit and frame.
    void clampHorizontalSpeed(float) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        BehaviorModule::xfer(xfer);
        xfer.xferCoord3D(velocity);
        xfer.xferReal(forwardSpeed);
    }
};

class QueueDock : public BehaviorModule, public DockUpdateInterface {
    MODULE_GLUE(QueueDock, ModuleData)
public:
    static constexpr int32_t DOCK_ACTIONS = 30;
    static constexpr int32_t SLOTS = 3;

    QueueDock(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) { m_slots.fill(INVALID_ID); }

    DockUpdateInterface* getDockUpdate() override { return this; }
    bool isDockOpen() const override { return true; }
    bool reserveApproachPosition(Object& docker, Coord3D& position, int32_t& slot) override
    {
        for (int32_t i = 0; i < SLOTS; ++i)
            if (m_slots[i] == INVALID_ID || m_slots[i] == docker.getID()) {
                m_slots[i] = docker.getID();
                m_reached[i] = false;
                slot = i;
                position = at(-40.0f - 20.0f * static_cast<float>(i));
                return true;
            }
        return false;
    }
    bool advanceApproachPosition(Object& docker, Coord3D& position, int32_t& slot) override
    {
        if (slot <= 0 || slot >= SLOTS || m_slots[slot - 1] != INVALID_ID)
            return false;
        m_slots[slot - 1] = docker.getID();
        m_slots[slot] = INVALID_ID;
        m_reached[slot - 1] = m_reached[slot] = false;
        --slot;
        position = at(-40.0f - 20.0f * static_cast<float>(slot));
        return true;
    }
    bool isClearToAdvance(const Object& docker, int32_t slot) const override
    {
        return slot >= 1 && slot < SLOTS && m_slots[slot] == docker.getID() && m_reached[slot] &&
               m_slots[slot - 1] == INVALID_ID;
    }
    bool isClearToEnter(const Object& docker) const override
    {
        return m_slots[0] == docker.getID() && (m_active == INVALID_ID || m_active == docker.getID());
    }
    void getEnterPosition(const Object&, Coord3D& position) const override { position = at(-20.0f); }
    void getDockPosition(const Object&, Coord3D& position) const override { position = at(0.0f); }
    void getExitPosition(const Object&, Coord3D& position) const override { position = at(30.0f); }
    void onApproachReached(Object& docker) override
    {
        for (int32_t i = 0; i < SLOTS; ++i)
            if (m_slots[i] == docker.getID())
                m_reached[i] = true;
    }
    void onEnter(Object& docker) override
    {
        m_active = docker.getID();
        free(docker.getID());
    }
    bool action(Object& docker, Object*) override
    {
        ++actions;
        return ++m_done[docker.getID()] % DOCK_ACTIONS != 0;
    }
    void cancelDock(Object& docker) override
    {
        if (m_active == docker.getID())
            m_active = INVALID_ID;
        free(docker.getID());
    }

    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        BehaviorModule::xfer(xfer);
        for (int32_t i = 0; i < SLOTS; ++i) {
            xfer.xferObjectID(m_slots[i]);
            xfer.xferBool(m_reached[i]);
        }
        xfer.xferObjectID(m_active);
        xfer.xferInt(actions);
        uint32_t count = static_cast<uint32_t>(m_done.size());
        xfer.xferUnsignedInt(count);
        if (xfer.mode() == XFER_MODE_LOAD) {
            m_done.clear();
            for (uint32_t i = 0; i < count; ++i) {
                ObjectID id = INVALID_ID;
                int32_t done = 0;
                xfer.xferObjectID(id);
                xfer.xferInt(done);
                m_done[id] = done;
            }
        } else {
            for (auto& [id, done] : m_done) {
                ObjectID key = id;
                xfer.xferObjectID(key);
                xfer.xferInt(done);
            }
        }
    }

    int32_t actions = 0; // every dock action so far

private:
    Coord3D at(float dx) const
    {
        const Coord3D* centre = getObject()->getPosition();
        return {centre->x + dx, centre->y, centre->z};
    }
    void free(ObjectID id)
    {
        for (int32_t i = 0; i < SLOTS; ++i)
            if (m_slots[i] == id) {
                m_slots[i] = INVALID_ID;
                m_reached[i] = false;
            }
    }

    std::array<ObjectID, SLOTS> m_slots{};
    std::array<bool, SLOTS> m_reached{};
    ObjectID m_active = INVALID_ID;
    std::map<ObjectID, int32_t> m_done; // actions per docker, in id order
};

// The bodies of the units: the saving stand-in, or the logic's own physics module with a contact
// pass over every pair of bodies after each frame's modules (in object-list order, as the
// partition's pass would hand them over).
enum class WorldPhysics { SAVED, REAL };

class MixedAIWorld : public MovementHarness {
public:
    explicit MixedAIWorld(WorldPhysics physics = WorldPhysics::SAVED) : m_physics(physics)
    {
        for (const char* pool : {"SavedPhysics", "QueueDock"})
            if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
                theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
        if (physics == WorldPhysics::SAVED)
            h.logic.modules.registerModuleKind(&SavedPhysics::createInstance, &createModuleDataOf<ModuleData>,
                                               MODULE_KIND_BEHAVIOR, SavedPhysics::KIND_NAME, MODULE_IFACE_UPDATE);
        else
            for (const ModuleKindBuild& build : logicModuleKindBuilds())
                if (std::string_view(build.name) == "PhysicsBehavior")
                    h.logic.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType,
                                                       build.name,
                                                       h.logic.modules.interfaceMaskOf(build.name, build.kindType));
        h.logic.modules.registerModuleKind(&QueueDock::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "QueueDock", MODULE_IFACE_NONE);
        std::string message;
        EXPECT_EQ(loadDefinitionText(
                      definitionBlockTable(),
                      "Weapon Rifle\n  PrimaryDamage = 1\n  AttackRange = 100\n  DelayBetweenShots = 400\nEnd\n"
                      "Weapon Cannon\n  PrimaryDamage = 2\n  AttackRange = 150\n  DelayBetweenShots = 900\nEnd\n",
                      &message, INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        h.logic.load(
            armed("Rifleman", "INFANTRY CAN_ATTACK", 2, "Legs", "Rifle", "") +
            armed("TurretTank", "VEHICLE CAN_ATTACK", 5, "Tracks", "Cannon",
                  "    Turret\n      TurretTurnRate = 180\n      ControlledWeaponSlots = PRIMARY\n    End\n") +
            savedUnit("Truck", "VEHICLE", 4, "Tracks", "", "") +
            "Object Depot\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n"
            "  GeometryMinorRadius = 10\n  GeometryHeight = 10\n  Body = ActiveBody ModuleTag_Body\n  End\n"
            "  Behavior = QueueDock ModuleTag_Dock\n  End\nEnd\n"
            "Object Block\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 8\n"
            "  GeometryMinorRadius = 8\n  GeometryHeight = 10\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n");
        for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}})
            h.logic.players.setRelation(a, b, ENEMIES);
        h.logic.logic.setFrame(0);
    }
    ~MixedAIWorld() { h.logic.logic.reset(); } // the units go while their weapons' store exists

    Object* add(const char* type, int32_t player, float x, float y)
    {
        return place(type, x, y, 0.0f, player).getObject();
    }
    Object* addStructure(const char* type, int32_t player, float x, float y)
    {
        Object* object = h.logic.create(type, h.logic.players.player(player).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return object;
    }
    static AIUpdate& ai(Object* object) { return *aiUpdateOf(object); }

    // Orders of the player: an attack (no shot limit), a dock, guarding a position or an object.
    static void attack(Object* attacker, Object* victim)
    {
        give(attacker, AICMD_ATTACK_OBJECT, victim, {}, 0x7FFFFFFF);
    }
    static void dock(Object* unit, Object* depot) { give(unit, AICMD_DOCK, depot, {}, 0); }
    static void guardPosition(Object* unit, const Coord3D& position)
    {
        give(unit, AICMD_GUARD_POSITION, nullptr, position, 0);
    }
    static void guardObject(Object* unit, Object* guarded) { give(unit, AICMD_GUARD_OBJECT, guarded, {}, 0); }
    // A new group of the units, moved to `destination`.
    static void groupMove(const std::vector<Object*>& units, const Coord3D& destination)
    {
        AIGroup* group = TheAI->createGroup();
        for (Object* unit : units)
            group->addMember(unit);
        group->groupMoveToPosition(destination, false, CMD_FROM_PLAYER);
    }

    // Runs `action` at the start of logic frame `frame`; several in the order given.
    void at(uint32_t frame, std::function<void()> action) { m_actions.emplace(frame, std::move(action)); }
    void advance()
    {
        const auto due = m_actions.equal_range(frame());
        for (auto it = due.first; it != due.second; ++it)
            it->second();
        m_actions.erase(due.first, due.second);
        pathfinder.processPathfindQueue();
        weapons.update();
        h.logic.runFrame();
        if (m_physics == WorldPhysics::REAL)
            contacts ? contacts() : contactPass();
        else
            moveBodies();
        h.logic.queue.flush();
    }
    // Every pair of bodies whose ground circles overlap meets (PairContactPass.h).
    void contactPass() { pairContactPass(h.logic.logic); }
    // Runs the world up to logic frame `last`; the light CRC after each frame.
    std::vector<uint32_t> runTo(uint32_t last)
    {
        std::vector<uint32_t> crcs;
        while (frame() < last) {
            advance();
            crcs.push_back(h.logic.logic.getCRC());
        }
        return crcs;
    }

    // The world's save: the logic, then the AI (its pathfinder and groups) as the game state orders
    // them; a load into a fresh world runs every post-load step and takes the saved random state.
    std::vector<uint8_t> save()
    {
        SaveMemoryXfer out;
        out.xferSnapshot(&h.logic.logic);
        pathfinder.xferPathfinder(out);
        out.xferSnapshot(&h.logic.ai); // its own (unused) grid and the groups
        return out.bytes();
    }
    void load(const std::vector<uint8_t>& bytes)
    {
        LoadMemoryXfer in(bytes);
        in.xferSnapshot(&h.logic.logic);
        pathfinder.xferPathfinder(in);
        in.xferSnapshot(&h.logic.ai);
        h.logic.upgrades.runPostProcess();
        h.logic.logic.applyLoadedRandomState();
    }

    WeaponStore weapons;
    ActionManager actions;
    // With real physics: the contact pass after each frame's modules (a real partition's update, say);
    // none set: contactPass.
    std::function<void()> contacts;

private:
    static void give(Object* unit, AICommandType kind, Object* object, const Coord3D& position, int32_t integer)
    {
        AICommandRecord command(kind, CMD_FROM_PLAYER);
        command.object = object;
        command.position = position;
        command.integer = integer;
        ai(unit).dispatchCommand(command);
    }
    static std::string savedUnit(const char* name, const char* kinds, int radius, const char* locomotor,
                                 const std::string& extra, const std::string& aiFields)
    {
        std::string text = unit(name, kinds, radius, locomotor, extra);
        const std::string ai = "ModuleTag_AI\n";
        text.insert(text.find(ai) + ai.size(), "    AutoAcquireEnemiesWhenIdle = YES\n" + aiFields);
        return text;
    }
    static std::string armed(const char* name, const char* kinds, int radius, const char* locomotor, const char* weapon,
                             const std::string& turret)
    {
        // Appended in place: a chain of temporaries here makes g++ 12 warn of a copy past a
        // temporary's bounds that does not happen.
        std::string weaponSet = "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY ";
        weaponSet.append(weapon).append("\n  End\n");
        return savedUnit(name, kinds, radius, locomotor, weaponSet, turret);
    }
    std::multimap<uint32_t, std::function<void()>> m_actions;
    WorldPhysics m_physics;
};

} // namespace Tests
