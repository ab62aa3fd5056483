#pragma once
// AssaultTransportAIUpdate: the AI module of transports that fight with their passengers (module
// kind "AssaultTransportAIUpdate"). Up to ten passengers form its assault team. While the transport
// has a designated target (its deploying weapon names it, beginAssault) the healthy members go out
// against it, wounded ones (health ratio below MembersGetHealedAtLifeRatio) come back in to heal
// and healed ones leave again; without one, an attack-moving transport resumes its attack-move and
// an attacking one calls its members back. A member that someone else gives an order (the last
// command source is not the AI) leaves the team. When the transport dies, its members carry on
// the last attack or attack-move as a player's order.
//
// Save (version 2): AIUpdate's part, member count (0..10, else XFER_STATUS_BAD_VALUE), per member
// its id and wounded-when-recruited flag, the attack-move destination, the designated target, two
// kept integers, the attack-moving and attacking-an-object flags; version 2 adds the joined-late
// flags and the initialised flag (a version 1 block leaves them false).
//
// Logic thread only.

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

class AssaultTransportAIUpdateModuleData : public AIUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float membersGetHealedAtLifeRatio = 0.0f;
    float clearRangeRequiredToContinueAttackMove = 50.0f; // read and kept
};

class AssaultTransportAIUpdate : public AIUpdate, public AssaultTransportAIInterface {
    MODULE_GLUE(AssaultTransportAIUpdate, AssaultTransportAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr int32_t MAX_MEMBERS = 10;
    static constexpr int32_t ALL_SHOTS = 0x7FFFFFFF;
    // The sleep of a module whose transport has died.
    static constexpr uint32_t SLEEP_FOR_GOOD = 0x3FFFFFFF;

    AssaultTransportAIUpdate(Thing* thing, const ModuleData* moduleData);

    const AssaultTransportAIInterface* getAssaultTransportAIInterface() const override { return this; }
    void beginAssault(const Object* target) override;

    int32_t getMemberCount() const { return m_memberCount; }
    ObjectID getMember(int32_t index) const { return m_members[index].id; }
    bool isMember(ObjectID id) const;
    ObjectID getDesignatedTarget() const { return m_designatedTarget; }
    bool isAttackMoving() const { return m_attackMoving; }
    const Coord3D& getAttackMoveDestination() const { return m_attackMoveDestination; }

    UpdateSleepTime update() override;
    void dispatchCommand(const AICommandRecord& command) override;
    void xfer(Xfer& xfer) override;

private:
    struct Member {
        ObjectID id = INVALID_ID;
        bool woundedWhenRecruited = false;
        bool joinedLate = false;
    };
    // Health below MembersGetHealedAtLifeRatio of the maximum.
    bool isWounded(const Object& member) const;
    // Every member outside a container that is not entering already is ordered into the transport.
    void recallMembers();
    void reset();
    void dropLostMembers();
    void recruitPassengers();
    void orderMembersAgainst(Object& target);
    // The transport has died: the members carry on its last order.
    void releaseMembers();

    Member m_members[MAX_MEMBERS];
    int32_t m_memberCount = 0;
    Coord3D m_attackMoveDestination{};
    ObjectID m_designatedTarget = INVALID_ID;
    int32_t m_keptInt = 0;
    uint32_t m_keptUnsigned = 0;
    bool m_attackMoving = false;
    bool m_attackingObject = false;
    bool m_initialized = false;
};
