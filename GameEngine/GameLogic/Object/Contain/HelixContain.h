#pragma once
// HelixContain: a transport that also carries one portable structure (a PORTABLE_STRUCTURE object)
// on top, apart from its passengers: the structure is held by id, rides visibly at the helix's
// position and facing, shows the helix's damage state (never its rubble), joins the helix's new
// owner and dies or vanishes with it. A second structure comes aboard only after the first is gone.
// PayloadTemplateName objects are made inside when the helix is created.
//
// Saves: version byte 2, from version 2 the portable structure's id (0 for none), then the
// TransportContain part. A loaded id must name an object.

#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"

#include <cstdint>

class HelixContainModuleData : public TransportContainModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    void checkNamesAfterLoad() const override { checkCarrierPayloadNames(payloadTemplateNames); }

    CarrierPayloadNames payloadTemplateNames;
    bool shouldDrawPips = true;
};

class HelixContain : public TransportContain {
    MODULE_GLUE(HelixContain, HelixContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // How far above the helix its passengers are put when they are placed again.
    static constexpr float REDEPLOY_HEIGHT = 8.0f;

    HelixContain(Thing* thing, const ModuleData* moduleData);

    void onObjectCreated() override;
    UpdateSleepTime update() override;
    void onDelete() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    void createInitialPayload() override;
    bool isRiderCarrier() const override { return true; }
    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void addToContain(Object* object) override;
    void addToContainList(Object* object) override;
    void removeFromContain(Object* object, bool exposeStealthUnits) override;
    bool isEnclosingContainerFor(const Object* object) const override;
    Object* getRiderObject() const override;
    void flashRiderAsSelected() override;
    bool isPassengerAllowedToFire(ObjectID passenger) const override;
    bool getPipInfo(int32_t& total, int32_t& full) const override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    void redeployOccupants() override;
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override;
    void onDie(const DamageInfo& damage) override;
    void onCapture(Player* oldOwner, Player* newOwner) override;

    ObjectID getPortableStructureID() const { return m_portableStructureID; }

private:
    // True (and recorded) when the object rides on top instead of inside.
    bool takeAsPortableStructure(Object* object);

    ObjectID m_portableStructureID = INVALID_ID;
};
