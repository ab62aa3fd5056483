#pragma once
// SpectreGunshipDeploymentUpdate: the building's side of the gunship power. When the power is fired
// at a location it creates a gunship of GunshipTemplateName for the building's team on the map edge
// CreateLocation names, at its locomotor's preferred height and facing the location, fires the
// gunship's own copy of the power at the location (its SpectreGunshipUpdate carries it out), and
// makes the gunship the sole selection of the building's player (the client selects it through a
// closure). The building's power is then marked triggered, also when no gunship could be made.
// With RequiredScience set, the module only takes the power while the player owns that science, so
// of several such modules the first whose science the player owns sends its gunship.
//
// The update does no work: it runs every frame while the building is finished, not sold and alive,
// also while hacked, EMP-disabled, underpowered or subdued, and sleeps for ever otherwise.
//
// Saves: version byte 1, UpdateModule's part, the last gunship sent.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"

#include <cstdint>

enum GunshipCreateLocation : int32_t {
    GUNSHIP_CREATE_AT_EDGE_NEAR_SOURCE = 0,
    GUNSHIP_CREATE_AT_EDGE_FARTHEST_FROM_SOURCE = 1,
    GUNSHIP_CREATE_AT_EDGE_NEAR_TARGET = 2,
    GUNSHIP_CREATE_AT_EDGE_FARTHEST_FROM_TARGET = 3,
};

class SpectreGunshipDeploymentUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString gunshipTemplateName;
    ScienceType requiredScience = -1;
    const SpecialPowerTemplate* specialPower = nullptr;
    float attackAreaRadius = 200.0f; // read, not used
    int32_t createLocation = GUNSHIP_CREATE_AT_EDGE_FARTHEST_FROM_TARGET;
};

class SpectreGunshipDeploymentUpdate : public SpecialPowerUpdateModule {
    MODULE_GLUE(SpectreGunshipDeploymentUpdate, SpectreGunshipDeploymentUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The facing handed to the gunship's power: none.
    static constexpr float NO_FACING = -100.0f;

    SpectreGunshipDeploymentUpdate(Thing* thing, const ModuleData* moduleData);

    ScienceType getExtraRequiredScience() const override { return getData().requiredScience; }
    bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                        const Coord3D* location, const Waypoint* path,
                                        uint32_t commandOptions) override;
    bool isSpecialAbility() const override { return false; }
    bool hasOverridableDestination() const override { return false; }
    void setSpecialPowerOverridableDestination(const Coord3D*) override {}
    bool isPowerCurrentlyInUse(const CommandButton*) const override { return false; }
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().specialPower; }

    DisabledMaskType getDisabledTypesToProcess() const override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    ObjectID getGunshipID() const { return m_gunshipID; }

private:
    SpecialPowerModuleInterface* powerModule() const;
    // The edge point the gunship starts from for a target at `location`.
    Coord3D startPoint(const Coord3D& location) const;
    // Places, arms and selects a new gunship; nothing without its template.
    void sendGunship(const Coord3D& location, uint32_t commandOptions);

    ObjectID m_gunshipID = INVALID_ID;
};
