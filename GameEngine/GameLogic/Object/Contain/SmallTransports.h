#pragma once
// Two transports with one rule of their own each.
//
// InternetHackContain: whoever boards (and has an AI) starts hacking at once.
// RailedTransportContain: a transport on rails. Its riders are free to leave only while its dock is
// open (always without a dock), the dock opens again when the last rider is out, and its own exit
// does nothing: the railed dock unloads the passengers itself.
//
// Both save version byte 1, then the TransportContain part.

#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"

#include <cstdint>

class InternetHackContainModuleData : public TransportContainModuleData {};

class InternetHackContain : public TransportContain {
    MODULE_GLUE(InternetHackContain, InternetHackContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    InternetHackContain(Thing* thing, const ModuleData* moduleData);

    void onContaining(Object* object, bool wasSelected) override;
    void xfer(Xfer& xfer) override;
};

class RailedTransportContain : public TransportContain {
    MODULE_GLUE(RailedTransportContain, TransportContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    RailedTransportContain(Thing* thing, const ModuleData* moduleData);

    bool isRiderFreeToExit(const Object* object) const override;
    void onRemoving(Object* object) override;
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void xfer(Xfer& xfer) override;
};
