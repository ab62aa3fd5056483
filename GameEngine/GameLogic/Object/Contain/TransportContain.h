#pragma once
// TransportContain: the open container of vehicles and aircraft that carry units of their own
// player. Room is counted in transport slots (Slots), riders are held (DISABLED_HELD) while inside,
// the vehicle shows LOADED while it carries anybody, an initial payload is made at its first
// update, riders heal by HealthRegen%PerSec, and exits wait ExitDelay apart (and, with
// DelayExitInAir, for the vehicle to land). A rider leaves at ExitBone of the logic bone source,
// optionally with the vehicle's facing, velocity and a pitch spin, and an idle one looks for a target
// at once (ResetMoodCheckTimeOnExit). When the vehicle dies, riders
// whose locomotors cannot stand under it die with it (or vanish with
// DestroyRidersWhoAreNotFreeToExit); the others are scattered around the wreck.
//
// Saves: version byte 1, the OpenContain part, the payload-created flag, the extra slots in use
// and the frame from which the next exit is allowed.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"

#include <cstdint>
#include <vector>

class TransportContainModuleData : public OpenContainModuleData {
public:
    TransportContainModuleData();
    static void buildFieldParse(FieldParseChain& chain);
    // "InitialPayload = <type> [count]": the count is 1 when left out.
    static void parseInitialPayload(INI& ini, void* instance, void* store, const void* userData);
    // An InitialPayload type that names no object type stops the start-up with its file and line.
    void checkNamesAfterLoad() const override;

    struct Payload {
        AsciiString name;
        int32_t count = 0;
        AsciiString file; // where the line was read
        uint32_t line = 0;
    };

    int32_t slots = 0;
    bool scatterNearbyOnExit = true; // kept for the kinds that read it
    bool orientLikeContainerOnExit = false;
    bool keepContainerVelocityOnExit = false;
    bool goAggressiveOnExit = false;
    bool resetMoodCheckTimeOnExit = true;
    bool destroyRidersWhoAreNotFreeToExit = false;
    AsciiString exitBone;
    float exitPitchRate = 0.0f; // radians per frame
    Payload initialPayload;
    float healthRegenPercentPerSecond = 0.0f;
    uint32_t exitDelay = 0; // frames
    bool armedRidersUpgradeMyWeaponSet = false;
    bool delayExitInAir = false;
};

// Carrier helpers the transport-like containers share.
// The object a boarding test looks at: the rider of a parachute (a container counting its contents
// as transport slots), else the object itself.
const Object* boardingTestSubject(const Object& object);
// Riders below their maximum health heal `percentPerSecond` of it a second, from the carrier.
void healRiders(const Object& carrier, const std::list<Object*>& riders, float percentPerSecond);
// A leaving rider stands at the carrier's `exitBone` (logic bone source), takes the carrier's facing
// with `orient`, and with `keepVelocity` its velocity and a pitch spin of `pitchRate`.
void placeLeavingRider(const Object& carrier, Object& rider, const AsciiString& exitBone, bool orient,
                       bool keepVelocity, float pitchRate);
// Whether the rider may step out where the carrier is: the carrier's AI allows it, and the carrier
// flies or the cell under it suits the rider's locomotor. True for no rider.
bool riderMayLeave(const Object& carrier, const Object* rider);
// The rider a carrier takes on top: an object of kind PORTABLE_STRUCTURE.
bool isPortableStructure(const Object& object);

// The PayloadTemplateName list of the rider carriers: type names, each with where it was written.
struct CarrierPayloadName {
    AsciiString name;
    AsciiString file;
    uint32_t line = 0;
};
using CarrierPayloadNames = std::vector<CarrierPayloadName>;
// Each line appends its type names to the CarrierPayloadNames at `store`.
void parseCarrierPayloadNames(INI& ini, void* instance, void* store, const void* userData);
// A payload name that names no object type is a definition error of its file and line.
void checkCarrierPayloadNames(const CarrierPayloadNames& names);
// One object of each named type is made for the carrier's team and put in when `contain` admits it;
// the enter sounds stay off meanwhile.
void createCarrierPayload(Object& carrier, ContainModuleInterface& contain, const CarrierPayloadNames& names);

class TransportContain : public OpenContain {
    MODULE_GLUE(TransportContain, TransportContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    TransportContain(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    virtual bool isRiderFreeToExit(const Object* object) const;
    virtual void createInitialPayload();

    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    void onCapture(Player* oldOwner, Player* newOwner) override;
    int32_t getContainMax() const override { return getData().slots; }
    bool showsContentsInInterface() const override { return true; }
    int32_t getExtraSlotsInUse() const override { return m_extraSlotsInUse; }
    void prepareOccupantsForDeath() override;

    bool isExitBusy() const override;
    int32_t reserveExitDoor(const ThingTemplate* thing, const Object* object) override;

    bool isPayloadCreated() const { return m_payloadCreated; }

protected:
    // A kind that makes its own payload marks it made, so the first update makes no other.
    void setPayloadCreated() { m_payloadCreated = true; }

private:
    // The weapon-set flag PLAYER_UPGRADE while some infantry rider carries a weapon that hurts.
    void checkArmedRiders();

    bool m_payloadCreated = false;
    int32_t m_extraSlotsInUse = 0;
    uint32_t m_exitAllowedFrame = 0;
};
