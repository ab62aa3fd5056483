#pragma once
// OverlordContain: a transport whose first passenger rides visibly on top. Once a portable structure
// (a PORTABLE_STRUCTURE object) is aboard, the overlord "redirects": the container questions and
// the entering and leaving of others go to the rider's own contain module, so infantry that enter
// the vehicle garrison the bunker on its back. The rider shows the overlord's damage state (never its
// rubble), joins its new owner, earns experience for it (ExperienceSinkForRider) and dies or is
// emptied with it. PayloadTemplateName objects are made inside when the overlord is created.
//
// Saves: version byte 1, the TransportContain part, then the redirect flag.

#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"

#include <cstdint>

class OverlordContainModuleData : public TransportContainModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    void checkNamesAfterLoad() const override { checkCarrierPayloadNames(payloadTemplateNames); }

    CarrierPayloadNames payloadTemplateNames;
    bool experienceSinkForRider = true;
};

class OverlordContain : public TransportContain {
    MODULE_GLUE(OverlordContain, OverlordContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    OverlordContain(Thing* thing, const ModuleData* moduleData);

    void onObjectCreated() override;
    void onDelete() override;
    void xfer(Xfer& xfer) override;

    void createInitialPayload() override;
    bool isRiderCarrier() const override { return true; }
    bool isGarrisonable() const override;
    bool showsContentsInInterface() const override;
    bool releasesPassengersOnDefection() const override;
    int32_t getContainMax() const override;
    uint32_t getContainCount() const override;
    const std::list<Object*>* getContainedItemsList() const override;
    void iterateContained(ContainIterateFunc func, void* userData, bool reverse) override;
    bool getPipInfo(int32_t& total, int32_t& full) const override;
    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void addToContain(Object* object) override;
    void addToContainList(Object* object) override;
    void removeFromContain(Object* object, bool exposeStealthUnits) override;
    void removeAllContained(bool exposeStealthUnits) override;
    void killAllContained() override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    bool isEnclosingContainerFor(const Object* object) const override;
    bool isPassengerAllowedToFire(ObjectID passenger) const override;
    Object* getRiderObject() const override;
    void flashRiderAsSelected() override;
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override;
    void onDie(const DamageInfo& damage) override;
    void onCapture(Player* oldOwner, Player* newOwner) override;

    bool isRedirecting() const { return redirectTarget() != nullptr; }

private:
    // The rider's contain module while the overlord redirects to it, else null.
    ContainModuleInterface* redirectTarget() const;

    bool m_redirect = false;
};
