#pragma once
// Special powers: the power module and the update that carries a power out.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class AudioEventRTS;
class CommandButton;
class Object;
class SpecialPowerTemplate;
class ThingTemplate;
class Waypoint;

class SpecialPowerModuleInterface {
public:
    virtual ~SpecialPowerModuleInterface() = default;
    virtual bool isModuleForPower(const SpecialPowerTemplate* power) const = 0;
    virtual bool isReady() const { return getPercentReady() >= 1.0f; }
    // 1.0 when ready.
    virtual float getPercentReady() const = 0;
    virtual uint32_t getReadyFrame() const { return 0; }
    virtual AsciiString getPowerName() const { return AsciiString(); }
    virtual const SpecialPowerTemplate* getSpecialPowerTemplate() const = 0;
    // -1: none.
    virtual ScienceType getRequiredScience() const { return -1; }
    virtual void onSpecialPowerCreation() {}
    virtual void setReadyFrame(uint32_t frame) { (void)frame; }
    virtual void pauseCountdown(bool pause) = 0;
    virtual bool doSpecialPower(uint32_t commandOptions) = 0;
    virtual bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) = 0;
    // `facing` in radians; NO_FACING for none.
    virtual bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) = 0;
    // Does the power along the waypoint path that starts at `path`.
    virtual bool doSpecialPowerUsingWaypoints(const Waypoint* path, uint32_t commandOptions) = 0;
    virtual void markSpecialPowerTriggered(const Coord3D* location) { (void)location; }
    virtual void startPowerRecharge() {}
    // The sound played when the power starts; null for none.
    virtual const AudioEventRTS* getInitiateSound() const { return nullptr; }
    virtual bool isScriptOnly() const { return false; }
    virtual const ThingTemplate* getReferenceThingTemplate() const { return nullptr; }

    static constexpr float NO_FACING = -100.0f;
};

class SpecialPowerUpdateInterface {
public:
    virtual ~SpecialPowerUpdateInterface() = default;
    // True when getExtraRequiredScience is none (-1) or the controlling player owns it; the
    // implementers share one answer built on the two operations.
    virtual bool doesSpecialPowerUpdatePassScienceTest() const { return getExtraRequiredScience() < 0; }
    virtual ScienceType getExtraRequiredScience() const { return -1; }
    // Starts carrying out the power; true when accepted.
    virtual bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                                const Coord3D* location, const Waypoint* path, uint32_t commandOptions)
    {
        (void)power;
        (void)target;
        (void)location;
        (void)path;
        (void)commandOptions;
        return false;
    }
    virtual bool isSpecialAbility() const = 0;
    virtual bool isSpecialPower() const { return !isSpecialAbility(); }
    virtual bool isActive() const { return false; }
    virtual uint32_t getCommandOption() const { return 0; }
    virtual bool isOverridableDestinationActive() const { return false; }
    virtual bool hasOverridableDestination() const = 0;
    virtual void setSpecialPowerOverridableDestination(const Coord3D* position) = 0;
    // Whether the command button of the power (null: any) shows as in use.
    virtual bool isPowerCurrentlyInUse(const CommandButton* button) const = 0;

    // Object itself asks these, whatever the kind of the module:
    // The special-power template of the module's data; null when it names none.
    virtual const SpecialPowerTemplate* getSpecialPowerTemplate() const { return nullptr; }
    // The special objects (charges, bombs) the module has placed and still has alive, and how many
    // it may have at once; a module that places none answers 0 for both.
    virtual uint32_t getSpecialObjectCount() const { return 0; }
    virtual uint32_t getSpecialObjectMax() const { return 0; }
    // The first living special object whose producer is `target` (a charge stuck on it); null when
    // none.
    virtual Object* findSpecialObjectOnTarget(const Object* target) const
    {
        (void)target;
        return nullptr;
    }
};
