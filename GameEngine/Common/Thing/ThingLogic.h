#pragma once
// What the object-type layer asks of the game logic and of the game client, which both sit above it.
//
// ThingLogicInterface (slot TheThingLogic): the game logic installs it when it is created and clears
// it when it goes; while the slot is empty no object can be made (ThingFactory::createObject
// answers null) and upgrade removals change nothing.
//
// ThingClientInterface (slot TheThingClient): the game client installs it; while the slot is empty
// no drawable is made (ThingFactory::createDrawable answers null) and the logic runs without
// visuals, as it does headless.
//
// Logic thread only (the client's drawable creation is called by the logic step while the main
// thread waits).

#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class AsciiString;
class CommandButton;
class Drawable;
class Object;
class Team;
class ThingTemplate;

class ThingLogicInterface {
public:
    virtual ~ThingLogicInterface() = default;

    // A new object of `thing` (already the chosen build variation) with the initial status bits,
    // on `team` (null: the neutral player's default team), constructed and registered.
    virtual Object* newObject(const ThingTemplate* thing, uint64_t statusBits, Team* team) = 0;
    // Finishes the creation that ThingFactory::createObject started: every create module's
    // on-create, the partition add, then the object's initObject.
    virtual void finishObjectCreation(Object& object) = 0;
    // Object::removeUpgrade with the upgrade of this mask (UpgradeMuxData's RemovesUpgrades).
    virtual void removeUpgrade(Object& object, const UpgradeMaskType& upgrade) = 0;
    // The match's buildable status for the type (set by a script); false without an override.
    virtual bool getBuildableStatusOverride(const ThingTemplate* thing, int32_t& value) const = 0;
    // The match's override of slot `slot` of the command set `commandSetName` (set by a script):
    // true with `button` set (null for an emptied slot) when there is one; false otherwise.
    virtual bool getCommandButtonOverride(const AsciiString& commandSetName, int32_t slot,
                                          const CommandButton*& button) const = 0;
    // The match's superweapon limit, which types limited by it answer as their maximum.
    virtual uint16_t getSuperweaponLimit() const = 0;
};

class ThingClientInterface {
public:
    virtual ~ThingClientInterface() = default;

    // A new drawable of `thing` with the drawable status bits, or null when none can be made.
    virtual Drawable* createDrawable(const ThingTemplate* thing, uint32_t statusBits) = 0;
    // Destroys a drawable made by createDrawable.
    virtual void destroyDrawable(Drawable* drawable) = 0;
};

// Null while no game logic, respectively no game client, exists.
extern ThingLogicInterface* TheThingLogic;
extern ThingClientInterface* TheThingClient;
