#pragma once
// RadarUpdate: the extension of a radar dish. When the radar upgrade tells it to extend, the object
// shows RADAR_EXTENDING for RadarExtendTime and then RADAR_UPGRADED.
//
// Saves: version byte 1, UpdateModule's part, the extension end frame, the extended flag and the
// extending flag.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class RadarUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float radarExtendTime = 0.0f; // frames
};

class RadarUpdate : public UpdateModule {
    MODULE_GLUE(RadarUpdate, RadarUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    RadarUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

    void extendRadar();
    bool isRadarExtended() const { return m_radarExtended; }
    bool isExtending() const { return m_extending; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    uint32_t m_extendCompleteFrame = 0; // 0: none
    bool m_radarExtended = false;
    bool m_extending = false;
};
