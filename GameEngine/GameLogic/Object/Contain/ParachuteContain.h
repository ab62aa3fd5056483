#pragma once
// ParachuteContain: the parachute of one dropped rider. It falls free until it is ParachuteOpenDist
// below the height where the fall began (never less than twice that distance above the ground), then
// opens, swings like a pendulum (the locomotor's stiffness and damping, more damping low down),
// steers to its drop target (or a clear spot nearby) and lets the rider go when it touches the
// ground. Riders landing in water within KillWhenLandingInWaterSlop of the surface drown; on a cliff,
// on water or off the map they die. A parachute shot down in the air drops its rider, who takes
// FreeFallDamagePercent of its maximum health in falling damage.
//
// The bones ("PARA_MAN" of the rider, "PARA_ATTCH" and "PARA_COG" of the parachute) come from the
// logic bone source; the swing reaches the drawables as closures, and so does the canopy's
// visibility.
//
// Saves: version byte 1, the OpenContain part, the pitch and roll angles and rates, the start
// height, the landing point and its flag, the rider bone, a reserved position, the attach and
// centre-of-gravity bones, the rider offset, the swing pivot, the attach and centre-of-gravity
// offsets, and the rider-bone, parachute-bone and opened flags.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"

#include <cstdint>

class ParachuteContainModuleData : public OpenContainModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float pitchRateMax = 0.0f; // radians per frame
    float rollRateMax = 0.0f;  // radians per frame
    float lowAltitudeDamping = 0.2f;
    float paraOpenDist = 0.0f;
    float killWhenLandingInWaterSlop = 10.0f;
    float freeFallDamagePercent = 0.5f; // a fraction of the rider's maximum health
    AudioEventRTS parachuteOpenSound;
};

class ParachuteContain : public OpenContain {
    MODULE_GLUE(ParachuteContain, ParachuteContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The height above the ground below which the extra damping applies.
    static constexpr float LOW_ALTITUDE = 20.0f;
    // The start height before the first update.
    static constexpr float UNKNOWN_START_HEIGHT = 1.0e10f;

    ParachuteContain(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void onDrawableBoundToObject() override;
    void xfer(Xfer& xfer) override;

    bool countsContentsAsTransportSlots() const override { return true; }
    bool isEnclosingContainerFor(const Object*) const override { return false; }
    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    void setDropTarget(const Coord3D& position) override;
    void redeployOccupants() override;
    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    void onDie(const DamageInfo& damage) override;

    bool isOpened() const { return m_opened; }
    float getStartHeight() const { return m_startHeight; }
    float getPitchAngle() const { return m_pitch; }

private:
    // The bones asked again where needed, and the offsets from them.
    void updateBonePositions();
    void positionRider(Object& rider);
    void positionRiders();
    void showCanopy(bool shown);
    void open();
    Object* rider() const;

    float m_pitch = 0.0f;
    float m_roll = 0.0f;
    float m_pitchRate = 0.0f;
    float m_rollRate = 0.0f;
    float m_startHeight = UNKNOWN_START_HEIGHT;
    bool m_landingPointValid = false;
    Coord3D m_landingPoint{};
    Coord3D m_riderBone{};
    Coord3D m_reservedPosition{};
    Coord3D m_attachBone{};
    Coord3D m_gravityBone{};
    Coord3D m_riderOffset{};
    Coord3D m_swingPivot{};
    Coord3D m_attachOffset{};
    Coord3D m_gravityOffset{};
    bool m_needRiderBone = true;
    bool m_needParachuteBones = true;
    bool m_opened = false;
};
