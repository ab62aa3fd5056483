/*
 * Turns four kinds of INI sub-block into creation-list nuggets and carries them out for a source
 * object. Parsing and execution are separate: parse() allocates a nugget and fills it through
 * tables of field names and byte offsets, and the const create methods later read those fields.
 * Three of the nuggets act on an object that already exists and so return null. The payload nugget
 * instead spawns a formation of transports, gives each delivery AI its orders and loads the cargo;
 * its other create methods both end in createWithOwner. Random values come from the logic random
 * functions, so the order of draws is part of the behaviour.
 */
#include "GameEngine/GameLogic/Object/ObjectCreationNuggets.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // WeaponSlotNames
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationHelpers.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"

#include <cmath>

namespace {

// Reads a count into an int32_t or uint32_t field: above MAX_OBJECT_CREATION_COUNT is ERROR_BUG.
void checkCount(uint32_t count)
{
    // The bound itself is accepted, so the first refused value is MAX_OBJECT_CREATION_COUNT + 1.
    // Without this test a mistyped count would go straight into the creation loops of
    // createWithOwner.
    if (count > static_cast<uint32_t>(MAX_OBJECT_CREATION_COUNT))
        throw ERROR_BUG;
}

void parseFormationSize(INI& ini, void*, void* store, const void*)
{
    const uint32_t size = INI::scanUnsignedToken(ini.nextToken());
    // The check comes before the store, so a refused size never reaches the nugget. Zero passes;
    // createWithOwner then skips its formation loop and returns null.
    checkCount(size);
    *static_cast<uint32_t*>(store) = size;
}

// Serves the nuggets whose fields all lie in a single table. The chain offset is 0 because the
// table's offsets already count from the start of the nugget. DeliverPayloadNugget needs a second
// table at another offset and therefore builds its own chain.
template <typename Nugget>
ObjectCreationNugget* parseNugget(INI& ini)
{
    auto* nugget = new Nugget;
    FieldParseChain chain;
    chain.add(Nugget::getFieldParse(), 0);
    return readNuggetFields(ini, nugget, nugget, chain);
}

// The team of objects made for `source`: its controlling player's default team, or null (the
// neutral player's) without one.
Team* teamOf(const Object& source)
{
    const Player* player = source.getControllingPlayer();
    return player != nullptr ? player->getDefaultTeam() : nullptr;
}

const ThingTemplate* findThing(const AsciiString& name)
{
    // An empty name gives null without a lookup, so callers cannot tell a field left out of the
    // INI block from an unknown type. A non-null result also proves that TheThingFactory exists,
    // which createWithOwner relies on when it calls createObject without testing the pointer.
    return TheThingFactory != nullptr && !name.isEmpty() ? TheThingFactory->findTemplateByName(name) : nullptr;
}

} // namespace

// --- ApplyRandomForce ---

#define ARF_OFFSET(member) MODULE_DATA_OFFSET(ApplyRandomForceNugget, member)

const FieldParse* ApplyRandomForceNugget::getFieldParse()
{
    // Angles are converted while parsing, the pitches to radians and the spin to radians a frame,
    // so createAtObject uses the stored values as they are. The row of nulls ends the table, and
    // new fields must go above it.
    static const FieldParse table[] = {
        {"SpinRate", INI::parseDegreesPerSecond, nullptr, ARF_OFFSET(spinRate)},
        {"MinForceMagnitude", INI::parseReal, nullptr, ARF_OFFSET(minMagnitude)},
        {"MaxForceMagnitude", INI::parseReal, nullptr, ARF_OFFSET(maxMagnitude)},
        {"MinForcePitch", INI::parseDegreesToRadians, nullptr, ARF_OFFSET(minPitch)},
        {"MaxForcePitch", INI::parseDegreesToRadians, nullptr, ARF_OFFSET(maxPitch)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

ObjectCreationNugget* ApplyRandomForceNugget::parse(INI& ini)
{
    return parseNugget<ApplyRandomForceNugget>(ini);
}

// The result is null on success too, since an existing object is pushed and none is made; a caller
// cannot read it as a failure. An object without a physics module is left alone, and no random
// number is drawn for it.
Object* ApplyRandomForceNugget::createAtObject(const Object* primary, const Object*, uint32_t) const
{
    if (primary == nullptr)
        return nullptr;
    PhysicsBehaviorInterface* physics = physicsOf(*primary);
    if (physics == nullptr)
        return nullptr;
    physics->applyForce(makeRandomForce(minMagnitude, maxMagnitude, minPitch, maxPitch));
    // Three separate draws, so the axes spin independently: a spinRate of 0.2 might give 0.15,
    // -0.03 and 0.1. They follow the draws for the force, and changing the order would hand
    // different numbers of the random sequence to each axis.
    const float yaw = getLogicRandomReal(-spinRate, spinRate);
    const float roll = getLogicRandomReal(-spinRate, spinRate);
    const float pitch = getLogicRandomReal(-spinRate, spinRate);
    physics->setFirstAngularRate(yaw);
    physics->setSecondAngularRate(roll);
    physics->setThirdAngularRate(pitch);
    return nullptr;
}

// --- FireWeapon ---

const FieldParse* FireWeaponNugget::getFieldParse()
{
    static const FieldParse table[] = {
        {"Weapon", INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(FireWeaponNugget, weapon)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

ObjectCreationNugget* FireWeaponNugget::parse(INI& ini)
{
    return parseNugget<FireWeaponNugget>(ini);
}

// The primary position must be present but is otherwise unused: the shot is described by the
// firing object and the secondary position. A block without a Weapon line leaves the pointer null
// and the nugget does nothing.
Object* FireWeaponNugget::createAtPosition(const Object* primary, const Coord3D* primaryPosition,
                                           const Coord3D* secondaryPosition, float, uint32_t) const
{
    if (primary == nullptr || primaryPosition == nullptr || secondaryPosition == nullptr || weapon == nullptr ||
        TheWeaponStore == nullptr)
        return nullptr;
    // The creation interface passes the source as const, while the weapon store takes a mutable
    // object as the one that fires, hence the cast.
    TheWeaponStore->createAndFireTemporaryWeapon(weapon, const_cast<Object*>(primary), *secondaryPosition);
    return nullptr;
}

// --- Attack ---

#define ATTACK_OFFSET(member) MODULE_DATA_OFFSET(AttackNugget, member)

const FieldParse* AttackNugget::getFieldParse()
{
    // WeaponSlot is written in the INI as a name and stored as its index in WeaponSlotNames, the
    // form lockWeaponSlot takes.
    static const FieldParse table[] = {
        {"NumberOfShots", INI::parseInt, nullptr, ATTACK_OFFSET(numberOfShots)},
        {"WeaponSlot", INI::parseNameIndex, WeaponSlotNames, ATTACK_OFFSET(weaponSlot)},
        {"DeliveryDecal", RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr, ATTACK_OFFSET(deliveryDecal)},
        {"DeliveryDecalRadius", INI::parseReal, nullptr, ATTACK_OFFSET(deliveryDecalRadius)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

ObjectCreationNugget* AttackNugget::parse(INI& ini)
{
    return parseNugget<AttackNugget>(ini);
}

// The attack order and the decal are independent steps. An object without an AI still gets its
// decal, and one without the decal module still gets its order.
Object* AttackNugget::createAtPosition(const Object* primary, const Coord3D* primaryPosition,
                                       const Coord3D* secondaryPosition, float, uint32_t) const
{
    if (primary == nullptr || primaryPosition == nullptr || secondaryPosition == nullptr)
        return nullptr;
    Object& attacker = const_cast<Object&>(*primary);
    if (AIUpdateInterface* ai = attacker.getAI()) {
        // The slot is locked before the order goes out, so the attack starts with the chosen
        // weapon already selected. The lock is the temporary kind, not a lasting change to the
        // object's weapon choice.
        attacker.getWeaponSet()->lockWeaponSlot(weaponSlot, LOCKED_TEMPORARILY);
        if (auto* commands = dynamic_cast<AICommandInterface*>(ai)) {
            AICommandRecord command;
            command.command = AICMD_ATTACK_POSITION;
            command.source = CMD_FROM_AI;
            command.position = *secondaryPosition;
            // The command record's general integer field carries the shot count for this command.
            command.integer = numberOfShots;
            commands->dispatchCommand(command);
        }
    }
    if (auto* decal = findModuleInterface<RadiusDecalUpdateInterface>(attacker, "RadiusDecalUpdate")) {
        decal->createRadiusDecal(deliveryDecal, deliveryDecalRadius, *secondaryPosition);
        // Ties the decal just created to the attack, so that it goes away when the attack ends;
        // the call has to follow createRadiusDecal, which supplies the decal.
        decal->killWhenNoLongerAttacking(true);
    }
    return nullptr;
}

// --- DeliverPayload ---

#define DELIVERY_OFFSET(member) static_cast<int32_t>(offsetof(DeliverPayloadData, member))

// The offsets in this table count from the start of DeliverPayloadData, not from the nugget that
// holds it. Whoever parses with it must add the position of the record inside the outer object, as
// DeliverPayloadNugget::parse does.
const FieldParse* DeliverPayloadData::getFieldParse()
{
    static const FieldParse table[] = {
        {"DeliveryDistance", INI::parseReal, nullptr, DELIVERY_OFFSET(distToTarget)},
        {"PreOpenDistance", INI::parseReal, nullptr, DELIVERY_OFFSET(preOpenDistance)},
        {"MaxAttempts", INI::parseInt, nullptr, DELIVERY_OFFSET(maxAttempts)},
        {"DropDelay", INI::parseMillisecondsToFrames, nullptr, DELIVERY_OFFSET(dropDelay)},
        {"DropOffset", INI::parseCoord3D, nullptr, DELIVERY_OFFSET(dropOffset)},
        {"DropVariance", INI::parseCoord3D, nullptr, DELIVERY_OFFSET(dropVariance)},
        {"InheritTransportVelocity", INI::parseBool, nullptr, DELIVERY_OFFSET(inheritTransportVelocity)},
        {"ExitPitchRate", INI::parseDegreesPerSecond, nullptr, DELIVERY_OFFSET(exitPitchRate)},
        {"ParachuteDirectly", INI::parseBool, nullptr, DELIVERY_OFFSET(parachuteDirectly)},
        {"VisibleItemsDroppedPerInterval", INI::parseInt, nullptr, DELIVERY_OFFSET(visibleItemsDroppedPerInterval)},
        {"VisibleDropBoneBaseName", INI::parseAsciiString, nullptr, DELIVERY_OFFSET(visibleDropBoneName)},
        {"VisibleSubObjectBaseName", INI::parseAsciiString, nullptr, DELIVERY_OFFSET(visibleSubObjectName)},
        {"VisibleNumBones", INI::parseInt, nullptr, DELIVERY_OFFSET(visibleNumBones)},
        {"VisiblePayloadTemplateName", INI::parseAsciiString, nullptr, DELIVERY_OFFSET(visiblePayloadTemplateName)},
        {"VisiblePayloadWeaponTemplate", INI::parseWeaponTemplate, nullptr,
         DELIVERY_OFFSET(visiblePayloadWeaponTemplate)},
        {"SelfDestructObject", INI::parseBool, nullptr, DELIVERY_OFFSET(selfDestructObject)},
        {"FireWeapon", INI::parseBool, nullptr, DELIVERY_OFFSET(fireWeapon)},
        {"DiveStartDistance", INI::parseReal, nullptr, DELIVERY_OFFSET(diveStartDistance)},
        {"DiveEndDistance", INI::parseReal, nullptr, DELIVERY_OFFSET(diveEndDistance)},
        {"StrafingWeaponSlot", INI::parseNameIndex, WeaponSlotNames, DELIVERY_OFFSET(strafingWeaponSlot)},
        {"StrafeWeaponFX", INI::parseFXList, nullptr, DELIVERY_OFFSET(strafeFX)},
        {"StrafeLength", INI::parseReal, nullptr, DELIVERY_OFFSET(strafeLength)},
        {"DeliveryDecal", RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr, DELIVERY_OFFSET(deliveryDecal)},
        {"DeliveryDecalRadius", INI::parseReal, nullptr, DELIVERY_OFFSET(deliveryDecalRadius)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

#define PAYLOAD_OFFSET(member) MODULE_DATA_OFFSET(DeliverPayloadNugget, member)

const FieldParse* DeliverPayloadNugget::getFieldParse()
{
    static const FieldParse table[] = {
        {"Transport", INI::parseAsciiString, nullptr, PAYLOAD_OFFSET(transportName)},
        {"StartAtPreferredHeight", INI::parseBool, nullptr, PAYLOAD_OFFSET(startAtPreferredHeight)},
        {"StartAtMaxSpeed", INI::parseBool, nullptr, PAYLOAD_OFFSET(startAtMaxSpeed)},
        {"FormationSize", parseFormationSize, nullptr, PAYLOAD_OFFSET(formationSize)},
        {"FormationSpacing", INI::parseReal, nullptr, PAYLOAD_OFFSET(formationSpacing)},
        {"WeaponConvergenceFactor", INI::parseReal, nullptr, PAYLOAD_OFFSET(convergenceFactor)},
        {"WeaponErrorRadius", INI::parseReal, nullptr, PAYLOAD_OFFSET(errorRadius)},
        {"DelayDeliveryMax", INI::parseMillisecondsToFrames, nullptr, PAYLOAD_OFFSET(delayDeliveryFramesMax)},
        {"Payload", DeliverPayloadNugget::parsePayload, nullptr, PAYLOAD_OFFSET(payload)},
        {"PutInContainer", INI::parseAsciiString, nullptr, PAYLOAD_OFFSET(putInContainerName)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

ObjectCreationNugget* DeliverPayloadNugget::parse(INI& ini)
{
    // Two tables feed one block, so delivery fields and transport fields can be mixed freely in
    // the INI. The second table is shifted by the position of `data`: if `data` began at byte 100,
    // a delivery field at offset 8 would be written at byte 108 of the nugget.
    auto* nugget = new DeliverPayloadNugget;
    FieldParseChain chain;
    chain.add(getFieldParse(), 0);
    chain.add(DeliverPayloadData::getFieldParse(), PAYLOAD_OFFSET(data));
    return readNuggetFields(ini, nugget, nugget, chain);
}

void DeliverPayloadNugget::parsePayload(INI& ini, void*, void* store, const void*)
{
    Payload entry;
    entry.name = AsciiString(ini.nextToken());
    // Without a second token the entry keeps its default count of 1. A count of 0 is accepted and
    // creates no items, though the type name must still resolve at delivery time.
    if (const char* count = ini.nextTokenOrNull()) {
        entry.count = INI::scanIntToken(count);
        // Tested before the cast to unsigned: -1 would become 4294967295 and be reported by
        // checkCount as ERROR_BUG instead of as bad INI data.
        if (entry.count < 0)
            throw ERROR_BAD_INI;
        checkCount(static_cast<uint32_t>(entry.count));
    }
    // Entries are appended, so repeated Payload lines add up and are loaded in the order they were
    // written.
    static_cast<std::vector<Payload>*>(store)->push_back(entry);
}

// Both objects are required here, because the target is taken from the secondary object's
// position.
Object* DeliverPayloadNugget::createAtObject(const Object* primary, const Object* secondary, uint32_t lifetime) const
{
    if (primary == nullptr || secondary == nullptr)
        return nullptr;
    return createWithOwner(primary, primary->getPosition(), secondary->getPosition(), true, lifetime);
}

Object* DeliverPayloadNugget::createAtPosition(const Object* primary, const Coord3D* primaryPosition,
                                               const Coord3D* secondaryPosition, float, uint32_t lifetime) const
{
    return createWithOwner(primary, primaryPosition, secondaryPosition, true, lifetime);
}

Object* DeliverPayloadNugget::createWithOwner(const Object* primary, const Coord3D* primaryPosition,
                                              const Coord3D* secondaryPosition, bool createOwner, uint32_t) const
{
    if (primary == nullptr || primaryPosition == nullptr || secondaryPosition == nullptr)
        return nullptr;
    Object& source = const_cast<Object&>(*primary);
    Team* team = teamOf(source);
    // Copies, because the pointers may refer to the live position of an object, as they do when
    // createAtObject calls.
    const Coord3D start = *primaryPosition;
    const Coord3D target = *secondaryPosition;

    // The side vectors: u from the target toward the start, L = u + u turned by +90 degrees,
    // R = u + u turned by -90 degrees (both of length sqrt 2).
    Coord3D left{}, right{};
    // The vectors are needed from the second member on, as the leader has no offset. With start
    // (100, 0) and target (0, 0), u is (1, 0), left is (1, 1) and right is (1, -1), so wingmen sit
    // behind the leader and out to the sides. If start and target coincide in the plane, the
    // length test avoids a division by zero and both vectors stay zero.
    if (formationSize >= 2) {
        float ux = start.x - target.x;
        float uy = start.y - target.y;
        const float length = std::sqrt(ux * ux + uy * uy);
        if (length > 0.0f) {
            ux /= length;
            uy /= length;
        }
        left = Coord3D{ux - uy, uy + ux, 0.0f};
        right = Coord3D{ux + uy, uy - ux, 0.0f};
    }

    const ThingTemplate* transportType = nullptr;
    if (createOwner) {
        // Resolved once before the loop, so an unknown type ends the call before any object
        // exists.
        transportType = findThing(transportName);
        if (transportType == nullptr) {
            logFormat(LogCategory::Logic, LogLevel::Error,
                      "DeliverPayload: unknown Transport object type '%s': nothing delivered", transportName.str());
            return nullptr;
        }
    }

    Object* firstTransport = nullptr;
    for (uint32_t member = 0; member < formationSize; ++member) {
        // Odd members go left and even ones right, in pairs of growing distance. With a spacing of
        // 25, members 1 and 2 get a spread of 25, members 3 and 4 get 50. In the example above
        // member 3 is offset by (50, 50). The side vectors have length sqrt 2, so the real
        // distance from the leader is about 1.41 times the spread.
        const float spread = static_cast<float>((member + 1) / 2) * formationSpacing;
        const Coord3D& side = (member % 2 == 1) ? left : right;
        const Coord3D offset = member == 0 ? Coord3D{} : Coord3D{spread * side.x, spread * side.y, 0.0f};

        Coord3D memberStart{start.x + offset.x, start.y + offset.y, start.z};
        const Coord3D memberTarget{target.x + offset.x, target.y + offset.y, target.z};
        // Factor 0 leaves each aim point as far from the target as the member is from the leader;
        // factor 1 puts all aim points on the target. At 0.5 an offset of (50, 50) shrinks to (25,
        // 25).
        const float keep = 1.0f - convergenceFactor;
        Coord3D aim{target.x + keep * offset.x, target.y + keep * offset.y, target.z};
        // The leader's aim is never scattered, and an error radius of 1 or less counts as none.
        // The distance is drawn evenly, not the area, so aim points gather toward the middle of
        // the circle.
        if (member > 0 && errorRadius > 1.0f) {
            const float distance = getLogicRandomReal(0.0f, errorRadius);
            const float angle = getLogicRandomReal(0.0f, TWO_PI);
            aim.x += distance * std::cos(angle);
            aim.y += distance * std::sin(angle);
        }

        // Taken before the start is moved back. The same offset is on both ends, so the members
        // fly parallel courses.
        const float heading = std::atan2(memberTarget.y - memberStart.y, memberTarget.x - memberStart.x);
        if (data.distToTarget > 0.0f) {
            // Gives the transport a run-up along its course: a delivery distance of 400 moves the
            // start 600 units farther from the target.
            const float back = 1.5f * data.distToTarget;
            memberStart.x -= back * std::cos(heading);
            memberStart.y -= back * std::sin(heading);
        }

        Object* transport = &source;
        if (createOwner) {
            transport = TheThingFactory->createObject(transportType, team);
            if (transport == nullptr)
                return nullptr;
            transport->setPosition(memberStart);
            transport->setFacingAngle(heading);
            transport->setProducer(&source);
            transport->setScriptStatus(Object::SCRIPT_STATUS_TARGETABLE, true);
            // Each transport draws its own delay, from 0 up to and including the maximum, so the
            // formation does not set off all at once.
            if (delayDeliveryFramesMax != 0) {
                const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
                const int delay = getLogicRandomInt(0, static_cast<int>(delayDeliveryFramesMax));
                transport->setDisabledUntil(DISABLED_DEFAULT, frame + static_cast<uint32_t>(delay));
            }
            if (firstTransport == nullptr)
                firstTransport = transport;
        }

        // The leader alone carries the source's ID; the other members get INVALID_ID, so one
        // formation is tied to the creator through a single transport.
        setCompletionCreator(*transport, member == 0 ? source.getID() : INVALID_ID);

        auto* delivery = findModuleInterface<DeliverPayloadAIInterface>(*transport, "DeliverPayloadAIUpdate");
        // A transport without the delivery module stays in the world but gets neither orders nor
        // payload.
        if (delivery == nullptr)
            continue;
        if (startAtMaxSpeed && createOwner) {
            if (PhysicsBehaviorInterface* physics = physicsOf(*transport)) {
                // Mass times speed is the push that brings a body at rest to that speed in one
                // time step: mass 50 and top speed 3 give 150 along the facing direction.
                const float speed = physics->getMass() * delivery->getCurrentLocomotorMaxSpeed();
                const Coord3D* facing = transport->facingDirection2D();
                physics->applyForce(Coord3D{facing->x * speed, facing->y * speed, facing->z * speed});
            }
        }
        // A copy, since the nugget is shared by later uses. Wingmen get a decal radius of 0, which
        // leaves the leader's decal as the one for the whole formation.
        DeliverPayloadData memberData = data;
        if (member != 0)
            memberData.deliveryDecalRadius = 0.0f;
        delivery->deliverPayload(memberTarget, aim, memberData);
        if (startAtPreferredHeight && createOwner) {
            const float ground =
                TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(memberStart.x, memberStart.y) : 0.0f;
            transport->setPositionZ(ground + delivery->getCurrentLocomotorPreferredHeight());
        }

        // Null when no container is named or the name is unknown; the items then go into the
        // transport directly.
        const ThingTemplate* containerType = findThing(putInContainerName);
        for (const Payload& entry : payload) {
            const ThingTemplate* payloadType = findThing(entry.name);
            if (payloadType == nullptr) {
                logFormat(LogCategory::Logic, LogLevel::Error,
                          "DeliverPayload: unknown Payload object type '%s': delivery ended", entry.name.str());
                return nullptr;
            }
            for (int32_t index = 0; index < entry.count; ++index) {
                Object* item = TheThingFactory->createObject(payloadType, team);
                if (item == nullptr)
                    return nullptr;
                item->setPosition(memberStart);
                item->setProducer(transport);
                setCompletionCreator(*item, member == 0 && index == 0 ? source.getID() : INVALID_ID);
                if (containerType != nullptr) {
                    Object* container = TheThingFactory->createObject(containerType, team);
                    if (container == nullptr)
                        return nullptr;
                    container->setPosition(memberStart);
                    container->setProducer(transport);
                    // The container takes the item's place in the transport if it accepted the
                    // item; otherwise the bare item is loaded.
                    if (putIntoContainer(*container, *item))
                        item = container;
                }
                putIntoContainer(*transport, *item);
            }
        }
    }
    // Null when createOwner is false, because the source did the work and no transport was
    // created.
    return firstTransport;
}
