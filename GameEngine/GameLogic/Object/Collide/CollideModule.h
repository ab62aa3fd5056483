#pragma once
// CollideModule: the base of the modules that react when their object touches another object (the
// partition's contact pass) or lands on the ground (`other` null). It answers the collide query and
// nothing else; every query of CollideModuleInterface answers false.
//
// FireWeaponCollide: fires CollideWeapon from its object at whatever touches it, while the object
// has every RequiredStatus bit and no ForbiddenStatus bit; with FireOnce only at the first such
// contact.
//
// SquishCollide: a crushing vehicle kills the module's object (infantry) when its geometry covers the
// object's centre while it moves toward it. Allies, crusher level 0, crushers without physics and the
// vehicle a hijacker (or a TNT hunter) is running at spare it.
//
// Saves: CollideModule version byte 1, then BehaviorModule's part. FireWeaponCollide: version byte
// 1, CollideModule's part, whether it has a weapon, the weapon's own block when it has one, and the
// fired flag; a weapon flag that does not match the data's weapon is SAVE_CODE_INVALID_DATA.
// SquishCollide: version byte 1, CollideModule's part.
//
// Logic thread only.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"

#include <memory>

class Weapon;
class WeaponTemplate;

class CollideModule : public BehaviorModule, public CollideModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    CollideModuleInterface* getCollide() override { return this; }
    bool isCrate() const override { return false; }
    void xfer(Xfer& xfer) override;

protected:
    CollideModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}
};

class FireWeaponCollideModuleData : public CollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const WeaponTemplate* collideWeapon = nullptr;
    uint64_t requiredStatus = 0;
    uint64_t forbiddenStatus = 0;
    bool fireOnce = false;
};

class FireWeaponCollide : public CollideModule {
    MODULE_GLUE(FireWeaponCollide, FireWeaponCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    FireWeaponCollide(Thing* thing, const ModuleData* moduleData);
    ~FireWeaponCollide() override;

    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    // The status tests, then: never again after a shot with FireOnce.
    bool mayFire() const;
    bool hasFired() const { return m_fired; }
    void xfer(Xfer& xfer) override;

private:
    Weapon* m_weapon = nullptr;
    bool m_fired = false;
};

class SquishCollide : public CollideModule {
    MODULE_GLUE(SquishCollide, CollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    SquishCollide(Thing* thing, const ModuleData* moduleData) : CollideModule(thing, moduleData) {}
    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CollideModule>(this, xfer); }

private:
    // The victim is running at `other` to hijack it or to blow it up.
    bool isRunningAt(const Object& victim, const Object& other) const;
};
