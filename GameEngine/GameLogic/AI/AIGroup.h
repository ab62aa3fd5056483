#pragma once
// AIGroup: a set of objects that receive one order together. The logic's dispatcher gathers a
// player's selection into a group for each message and destroys it before the next (TheAI's
// createGroup and removeGroup); a group never outlives a message, so it holds plain pointers.
//
// Membership, weapon locks and special powers are the group's own; the orders to units go to the
// unit AI, which overrides them (the defaults order nothing).
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"

#include <cstdint>
#include <vector>

class Object;
class Player;
class SpecialPowerTemplate;

class AIGroup {
public:
    // The shot count of an attack without limit.
    static constexpr int32_t UNLIMITED_SHOTS = 0x7FFFFFFF;

    virtual ~AIGroup() = default;

    // --- Membership ---
    // An object already in the group is not added again; null is ignored.
    void add(Object* object);
    // Removes the object; true when the group is empty afterwards.
    bool remove(Object* object);
    const std::vector<Object*>& getMembers() const { return m_members; }
    bool isEmpty() const { return m_members.empty(); }
    Object* getFirstMember() const { return m_members.empty() ? nullptr : m_members.front(); }
    // Removes every member whose controlling player is not `player`.
    void removeMembersNotOwnedBy(const Player* player);

    // --- Weapon locks ---
    // Every member locks the slot; true when at least one did.
    bool setWeaponLockForGroup(int32_t slot, WeaponLockType lock);
    void releaseWeaponLockForGroup(WeaponLockType lock);

    // --- Special powers ---
    // Every member that may use the power (known template, the science of its player, a module for
    // it, the action manager's consent) uses it; its neutral override is cleared.
    void groupDoSpecialPower(uint32_t powerId, uint32_t commandOptions);
    void groupDoSpecialPowerAtLocation(uint32_t powerId, const Coord3D& location, float angle,
                                       const Object* objectAtLocation, uint32_t commandOptions);
    void groupDoSpecialPowerAtObject(uint32_t powerId, Object* target, uint32_t commandOptions);
    // Each member's first special-power update module whose destination may be overridden takes the
    // location.
    void groupSetSpecialPowerDestination(const Coord3D& location);

    // --- Orders to units (the unit AI's) ---
    // A null position: every member attacks its own position.
    virtual void groupAttackPosition(const Coord3D* position, int32_t maxShots, CommandSourceType source) {}
    virtual void groupAttackObject(Object* target, bool forced, int32_t maxShots, CommandSourceType source) {}
    virtual void groupAttackMoveToPosition(const Coord3D& position, int32_t maxShots, CommandSourceType source) {}
    virtual void groupMoveToPosition(const Coord3D& position, bool addWaypoint, CommandSourceType source) {}
    virtual void groupGuardPosition(const Coord3D& position, int32_t guardMode, CommandSourceType source) {}
    virtual void groupGuardObject(Object* target, int32_t guardMode, CommandSourceType source) {}
    virtual void groupIdle(CommandSourceType source) {}
    virtual void groupScatter(CommandSourceType source) {}
    virtual void groupEvacuate(CommandSourceType source) {}
    virtual void groupExecuteRailedTransport(CommandSourceType source) {}
    virtual void groupCombatDrop(Object* target, const Coord3D& position, CommandSourceType source) {}
    virtual void groupGetRepaired(Object* repairer, CommandSourceType source) {}
    virtual void groupGetHealed(Object* healer, CommandSourceType source) {}
    virtual void groupRepair(Object* structure, CommandSourceType source) {}
    virtual void groupResumeConstruction(Object* structure, CommandSourceType source) {}
    virtual void groupEnter(Object* container, CommandSourceType source) {}
    virtual void groupDock(Object* dock, CommandSourceType source) {}
    virtual void groupHackInternet(CommandSourceType source) {}
    virtual void groupCreateFormation(CommandSourceType source) {}
    virtual bool isIdle() const { return true; }

private:
    std::vector<Object*> m_members;
};
