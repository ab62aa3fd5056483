#pragma once
// BridgeScaffoldBehavior: a scaffold or support piece of a bridge being rebuilt. The bridge places
// the piece below the ground at its create point and sets it rising; the piece rises to its rise
// point, builds across to its build point and stands still. Turned back, a standing piece tears
// down across to the rise point, sinks to the create point and destroys itself; a rising piece
// sinks at once, a piece building across tears down, a sinking one rises again.
//
// Each update the piece moves toward its target by step = remaining / (quarter of the whole leg) x
// speed, held between 8% of the speed (never below 0.001) and the full speed: full speed until the
// last quarter of the leg, slowing toward its end. When the step reaches or passes the target the
// piece stands on it and the motion advances in the same update.
//
// Saves: version byte 1, UpdateModule's part, the motion (4 bytes), the create, rise and build
// points, the lateral and vertical speeds, the target point. A motion outside 0..4 is
// SAVE_CODE_INVALID_DATA.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class BridgeScaffoldBehavior : public UpdateModule, public BridgeScaffoldBehaviorInterface {
    MODULE_GLUE(BridgeScaffoldBehavior, UpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The slowest a piece moves near the end of a leg, as a share of its speed, and at all.
    static constexpr float MIN_SPEED_SHARE = 0.08f;
    static constexpr float MIN_STEP = 0.001f;

    BridgeScaffoldBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

    BridgeScaffoldBehaviorInterface* getBridgeScaffold() override { return this; }

    void setTrackPoints(const Coord3D& createPoint, const Coord3D& risePoint, const Coord3D& buildPoint) override;
    void changeMotion(ScaffoldMotion motion) override;
    ScaffoldMotion currentMotion() const override { return m_motion; }
    void turnBack() override;
    void setAcrossSpeed(float speed) override { m_lateralSpeed = speed; }
    void setRiseSpeed(float speed) override { m_verticalSpeed = speed; }
    const Coord3D& getTargetPoint() const { return m_targetPoint; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    ScaffoldMotion m_motion = SCAFFOLD_STILL;
    Coord3D m_createPoint{};
    Coord3D m_risePoint{};
    Coord3D m_buildPoint{};
    float m_lateralSpeed = 1.0f;  // per frame
    float m_verticalSpeed = 1.0f; // per frame
    Coord3D m_targetPoint{};
};
