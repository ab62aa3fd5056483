#pragma once
// Update modules that serve projectiles and the weapons firing them:
//  - ProjectileStreamUpdate, on the invisible stream object of a stream weapon: a ring of the last
//    STREAM_SIZE projectiles fired into the stream (0 marks a gap, written when the target changes),
//    from which the client draws one continuous stream. The stream object goes once every projectile
//    is gone and its owner no longer exists.
//  - StickyBombUpdate: a bomb riding on its target (at the ground under itself for an immobile
//    target, OffsetZ above a mobile one), pinging every PING_INTERVAL frames (in step with its
//    LifetimeUpdate's end when it has one), destroyed without a blast when the target dies; its
//    detonation damages everything around the target by the target's size with the values of
//    GeometryBasedDamageWeapon.
//  - SmartBombTargetHomingUpdate: a falling bomb keeps CourseCorrectionScalar of its own horizontal
//    position each frame and takes the rest from its target position.
//  - AssistedTargetingUpdate: a unit of the same type as one that fires a weapon asking for
//    assistance attacks that weapon's victim with AssistingWeaponSlot (locked for the attack) for
//    AssistingClipSize shots, with laser objects from the requester to it and from it to the target.
//    A laser object survives only when its type lists the client module "LaserUpdate" that draws it
//    (data every peer has).
//
// Saves (version byte first, then UpdateModule's part):
//  - ProjectileStreamUpdate, version 2: the ring (STREAM_SIZE object ids as raw bytes), the next and
//    first index, the owner, then (version 2) the last target object and position;
//  - StickyBombUpdate, version 1: target, die frame, next ping frame;
//  - SmartBombTargetHomingUpdate, version 1: nothing more (the target is given again by its dropper);
//  - AssistedTargetingUpdate, version 1: nothing more (the laser types are looked up again).

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <array>
#include <cstdint>
#include <vector>

class FXList;
class Object;
class ThingTemplate;
class WeaponTemplate;

class ProjectileStreamUpdate : public UpdateModule, public ProjectileStreamUpdateInterface {
    MODULE_GLUE(ProjectileStreamUpdate, UpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr int32_t STREAM_SIZE = 20;

    ProjectileStreamUpdate(Thing* thing, const ModuleData* moduleData);

    ProjectileStreamUpdateInterface* getProjectileStreamUpdate() override { return this; }
    void addProjectile(ObjectID source, ObjectID projectile, ObjectID victim, const Coord3D& target) override;
    // The stream's points from the oldest entry in use to the newest: each projectile's position, or
    // (0, 0, 0) for a gap or a projectile that is gone. Points near a vehicle owner are raised to at
    // least just above its top.
    void getAllPoints(std::vector<Coord3D>& points) const;

    const std::array<ObjectID, STREAM_SIZE>& getProjectiles() const { return m_projectiles; }
    int32_t getNextIndex() const { return m_nextIndex; }
    int32_t getFirstIndex() const { return m_firstIndex; }
    ObjectID getOwner() const { return m_owner; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    // Writes `id` at the next index and advances it; reaching the oldest entry drops that.
    void push(ObjectID id);

    std::array<ObjectID, STREAM_SIZE> m_projectiles{};
    int32_t m_nextIndex = 0;
    int32_t m_firstIndex = 0;
    ObjectID m_owner = INVALID_ID;
    ObjectID m_lastTargetObject = INVALID_ID;
    Coord3D m_lastTargetPosition{};
};

class StickyBombUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString attachToTargetBone;
    float offsetZ = 10.0f;
    const WeaponTemplate* geometryBasedDamageWeapon = nullptr;
    const FXList* geometryBasedDamageFX = nullptr;
};

class StickyBombUpdate : public UpdateModule, public StickyBombUpdateInterface {
    MODULE_GLUE(StickyBombUpdate, StickyBombUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr uint32_t PING_INTERVAL = 30;

    StickyBombUpdate(Thing* thing, const ModuleData* moduleData);

    StickyBombUpdateInterface* getStickyBombUpdate() override { return this; }
    // A bomb made by a unit that is going for a target sticks to that target.
    void onObjectCreated() override;

    // Sticks the bomb to `target` (may be null): at `specificPosition` on the ground when given, else
    // at the ground under `bomber` for an immobile target bombed by someone, else above the target.
    void initStickyBomb(Object* target, const Object* bomber, const Coord3D* specificPosition);
    void detonate() override;
    void setTargetObject(const Object* target);
    Object* getTargetObject() const;
    uint32_t getDieFrame() const { return m_dieFrame; }
    uint32_t getNextPingFrame() const { return m_nextPingFrame; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    ObjectID m_targetID = INVALID_ID;
    uint32_t m_dieFrame = 0;
    uint32_t m_nextPingFrame = 0;
};

class SmartBombTargetHomingUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float courseCorrectionScalar = 0.99f;
};

class SmartBombTargetHomingUpdate : public UpdateModule {
    MODULE_GLUE(SmartBombTargetHomingUpdate, SmartBombTargetHomingUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    SmartBombTargetHomingUpdate(Thing* thing, const ModuleData* moduleData);

    // Takes a target with a positive length (the point (0, 0, 0) is no target); returns the length.
    float setTargetPosition(const Coord3D& position);
    bool hasTarget() const { return m_targetReceived; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }

private:
    bool m_targetReceived = false;
    Coord3D m_target{};
};

class AssistedTargetingUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    int32_t assistingClipSize = 1;
    int32_t assistingWeaponSlot = 0;
    AsciiString laserFromAssisted;
    AsciiString laserToTarget;
};

class AssistedTargetingUpdate : public UpdateModule {
    MODULE_GLUE(AssistedTargetingUpdate, AssistedTargetingUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    AssistedTargetingUpdate(Thing* thing, const ModuleData* moduleData);

    // The unit can attack now with a current weapon that is ready to fire.
    bool isFreeToAssist() const;
    // Attacks `target` for `requester` (nothing without a unit AI).
    void assist(const Object* requester, Object* target);
    // Every unit of `requester`'s player and type within `range` of it, other than itself, whose
    // module is free to assist attacks `target`.
    static void requestAssistance(const Object& requester, Object& target, float range);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }
    void loadPostProcess() override { findLaserTypes(); }

private:
    void findLaserTypes();
    // A laser of `type` from `from` to `to`, removed at once when no client module draws it.
    void createLaser(const ThingTemplate* type, const Object& from, const Object& to) const;

    const ThingTemplate* m_laserFromAssisted = nullptr;
    const ThingTemplate* m_laserToTarget = nullptr;
};
