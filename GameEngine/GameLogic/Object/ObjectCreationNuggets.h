#pragma once
// The creation-list nuggets that push, fire, attack and deliver payloads ("ApplyRandomForce",
// "FireWeapon", "Attack", "DeliverPayload"); the nugget that creates objects and debris is
// GenericObjectCreationNugget. Each kind has its own memory pool and reads its own sub-block.
//
// Definitions: main thread, or the thread that loads definitions while the main thread waits.
// Creation: logic thread only.

#include "GameEngine/Common/Thing/ModuleData.h" // MODULE_DATA_OFFSET
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"

#include <vector>

class FXList;
class ThingTemplate;
class WeaponTemplate;

class ApplyRandomForceNugget : public ObjectCreationNugget {
    MEMORY_POOL_GLUE(ApplyRandomForceNugget)
public:
    static ObjectCreationNugget* parse(INI& ini);
    static const FieldParse* getFieldParse();

    // A random force from the four force values, then yaw, roll and pitch rates in
    // [-SpinRate, SpinRate], all applied to the primary object's physics module.
    Object* createAtObject(const Object* primary, const Object* secondary, uint32_t lifetimeFrames) const override;
    // Does nothing.
    Object* createAtPosition(const Object*, const Coord3D*, const Coord3D*, float, uint32_t) const override
    {
        return nullptr;
    }

    float spinRate = 0.0f; // radians a frame
    float minMagnitude = 0.0f;
    float maxMagnitude = 0.0f;
    float minPitch = 0.0f; // radians
    float maxPitch = 0.0f;
};

class FireWeaponNugget : public ObjectCreationNugget {
    MEMORY_POOL_GLUE(FireWeaponNugget)
public:
    static ObjectCreationNugget* parse(INI& ini);
    static const FieldParse* getFieldParse();

    // Fires a one-shot weapon from the primary object at the secondary position.
    Object* createAtPosition(const Object* primary, const Coord3D* primaryPosition, const Coord3D* secondaryPosition,
                             float angle, uint32_t lifetimeFrames) const override;

    const WeaponTemplate* weapon = nullptr;
};

class AttackNugget : public ObjectCreationNugget {
    MEMORY_POOL_GLUE(AttackNugget)
public:
    static ObjectCreationNugget* parse(INI& ini);
    static const FieldParse* getFieldParse();

    // Orders the primary object's AI to attack the secondary position with its weapon slot locked,
    // and shows the delivery decal through its RadiusDecalUpdate.
    Object* createAtPosition(const Object* primary, const Coord3D* primaryPosition, const Coord3D* secondaryPosition,
                             float angle, uint32_t lifetimeFrames) const override;

    int32_t numberOfShots = 1;
    int32_t weaponSlot = 0;
    RadiusDecalTemplate deliveryDecal;
    float deliveryDecalRadius = 0.0f;
};

// The delivery record that the payload aircraft's AI module takes (DeliverPayloadAIUpdate).
struct DeliverPayloadData {
    float distToTarget = 0.0f;    // DeliveryDistance
    float preOpenDistance = 0.0f; // PreOpenDistance
    int32_t maxAttempts = 1;      // MaxAttempts
    uint32_t dropDelay = 0;       // DropDelay, frames
    Coord3D dropOffset{};         // DropOffset
    Coord3D dropVariance{};       // DropVariance
    bool inheritTransportVelocity = false;
    float exitPitchRate = 0.0f; // radians a frame
    bool parachuteDirectly = false;
    int32_t visibleItemsDroppedPerInterval = 0;
    AsciiString visibleDropBoneName;
    AsciiString visibleSubObjectName;
    int32_t visibleNumBones = 0;
    AsciiString visiblePayloadTemplateName;
    const WeaponTemplate* visiblePayloadWeaponTemplate = nullptr;
    bool selfDestructObject = false;
    bool fireWeapon = false;
    float diveStartDistance = 0.0f;
    float diveEndDistance = 0.0f;
    int32_t strafingWeaponSlot = -1; // -1: none
    const FXList* strafeFX = nullptr;
    float strafeLength = 0.0f;
    RadiusDecalTemplate deliveryDecal;
    float deliveryDecalRadius = 0.0f;

    // The 24 rows of the delivery table.
    static const FieldParse* getFieldParse();
};

class DeliverPayloadNugget : public ObjectCreationNugget {
    MEMORY_POOL_GLUE(DeliverPayloadNugget)
public:
    struct Payload {
        AsciiString name; // object type
        int32_t count = 1;
    };

    static ObjectCreationNugget* parse(INI& ini);
    static const FieldParse* getFieldParse();
    // "Payload": an object type name and an optional count (default 1), appended as one entry.
    static void parsePayload(INI& ini, void* instance, void* store, const void* userData);

    // From the primary object's position toward the secondary object's, creating the transports.
    Object* createAtObject(const Object* primary, const Object* secondary, uint32_t lifetimeFrames) const override;
    // createWithOwner with the create-owner flag set.
    Object* createAtPosition(const Object* primary, const Coord3D* primaryPosition, const Coord3D* secondaryPosition,
                             float angle, uint32_t lifetimeFrames) const override;
    // Sends FormationSize transports (or the source itself without `createOwner`) from the start to
    // the target; the first transport created, or null.
    Object* createWithOwner(const Object* primary, const Coord3D* primaryPosition, const Coord3D* secondaryPosition,
                            bool createOwner, uint32_t lifetimeFrames) const override;

    AsciiString transportName;
    bool startAtPreferredHeight = true;
    bool startAtMaxSpeed = false;
    uint32_t formationSize = 1;
    float formationSpacing = 25.0f;
    float convergenceFactor = 0.0f;
    float errorRadius = 0.0f;
    uint32_t delayDeliveryFramesMax = 0;
    std::vector<Payload> payload;
    AsciiString putInContainerName;
    DeliverPayloadData data;
};
