#pragma once
// DumbProjectileBehavior: a projectile that flies a precomputed cubic Bezier arc from its launch
// point to its target, one point per frame. The arc's two control points lie on the start-to-end
// line at FirstPercentIndent and SecondPercentIndent of its length, FirstHeight and SecondHeight
// above the highest of the start, the end and the terrain under the line. A moving victim drags the
// end point along by at most FlightPathAdjustDistPerSecond a frame (the arc is recomputed with the
// same point count). The projectile detonates at the end of the arc, once MaxLifespan has passed,
// on the first contact its weapon allows, or when it passes under a bridge it was flying over; a
// contact with a garrisoned building may instead kill GarrisonHitKillCount occupants.
//
// The point count is ceil(arc length / speed), at least 1 and at most MAX_FLIGHT_PATH_POINTS; a
// speed that is not positive gives the largest count (the projectile crawls until its lifespan
// ends it).
//
// Saves: version byte 2, UpdateModule's part, launcher, victim, point count, flight speed, start and
// end positions, the detonation weapon's name (empty for none; a name no weapon has is refused as
// XFER_STATUS_UNKNOWN_NAME), the lifespan end frame; then (version 2) the current point, the launcher
// bonus flags and the detonated flag. A loaded projectile rebuilds its arc from the saved ends and
// point count; a version 1 block has no arc and detonates at its first update.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>
#include <vector>

class FXList;
class Object;
class WeaponTemplate;

class DumbProjectileBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t maxLifespan = 300; // frames
    bool tumbleRandomly = false;
    bool detonateCallsKill = false;
    bool orientToFlightPath = true;
    float firstHeight = 0.0f;
    float secondHeight = 0.0f;
    float firstPercentIndent = 0.0f;
    float secondPercentIndent = 0.0f;
    KindOfMaskType garrisonHitKillRequiredKindOf;
    KindOfMaskType garrisonHitKillForbiddenKindOf;
    uint32_t garrisonHitKillCount = 0;
    const FXList* garrisonHitKillFX = nullptr;
    float flightPathAdjustDistPerFrame = 0.0f;
};

class DumbProjectileBehavior : public UpdateModule, public ProjectileUpdateInterface {
    MODULE_GLUE(DumbProjectileBehavior, DumbProjectileBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr int32_t MAX_FLIGHT_PATH_POINTS = 10000;

    DumbProjectileBehavior(Thing* thing, const ModuleData* moduleData);

    ProjectileUpdateInterface* getProjectileUpdate() override { return this; }

    // --- ProjectileUpdateInterface ---
    void launchFrom(const Object* victim, const Coord3D* target, const Object* launcher, int32_t weaponSlot,
                    int32_t barrel, const WeaponTemplate* detonationWeapon, const AsciiString& exhaustName) override;
    void fireAt(const Object* victim, const Coord3D* target, const WeaponTemplate* detonationWeapon,
                const AsciiString& exhaustName) override;
    bool isArmed() const override { return true; }
    ObjectID getLauncherId() const override { return m_launcherID; }
    bool handleCollision(Object* other, const Coord3D* location, const Coord3D* normal) override;

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    const std::vector<Coord3D>& getFlightPath() const { return m_flightPath; }
    int32_t getCurrentPoint() const { return m_currentPoint; }
    int32_t getPointCount() const { return m_pointCount; }
    float getFlightSpeed() const { return m_flightSpeed; }
    const Coord3D& getStartPosition() const { return m_startPosition; }
    const Coord3D& getEndPosition() const { return m_endPosition; }
    uint32_t getLifespanEndFrame() const { return m_lifespanEndFrame; }
    bool hasDetonated() const { return m_detonated; }
    ObjectID getVictimId() const { return m_victimID; }

private:
    // The arc from the start to the end position; a new point count first when `newCount`. False
    // (the path left empty) when the line crosses no terrain cell.
    bool calcFlightPath(bool newCount);
    void detonate();
    bool killGarrisoned(Object& building);

public:
    // A garrison hit (shared by the projectile kinds): kills up to `count` occupants of `building`
    // that are not effectively dead and match the kinds, crediting `launcher` (may be null). Nothing
    // for a building without occupants, not garrisonable or immune to clear-building attacks. True
    // when at least one died.
    static bool killGarrisonedOccupants(Object& building, Object* launcher, uint32_t count,
                                        const KindOfMaskType& required, const KindOfMaskType& forbidden);

private:
    ObjectID m_launcherID = INVALID_ID;
    ObjectID m_victimID = INVALID_ID;
    const WeaponTemplate* m_detonationWeapon = nullptr;
    uint32_t m_lifespanEndFrame = 0;
    std::vector<Coord3D> m_flightPath;
    Coord3D m_startPosition{};
    Coord3D m_endPosition{};
    float m_flightSpeed = 0.0f;
    int32_t m_pointCount = 0;
    int32_t m_currentPoint = 0;
    uint32_t m_launcherBonusFlags = 0;
    bool m_detonated = false;
    bool m_rebuildPathOnLoad = false; // a loaded block kept the flight's position (not saved)
};
