/*
 * Creates objects or pieces of debris from settings read out of INI data, at a source object or at
 * a bare position. One class serves both modes: the parse functions choose the field table and set
 * the mode, which later decides whether a picked name is an object type or a debris model. Both
 * creation entry points lead to one loop, which makes the pieces, places them and hands each to a
 * setup step; that step applies lifetime, health, veterancy and launch forces, and may finally
 * contain, destroy or kill the piece. Random values come from the logic generator, so the order of
 * the draws is part of the simulation and must be alike on all machines.
 */
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationHelpers.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cmath>

// Stays null until a receiver is installed. The queued request tests it when it runs, not when it
// is pushed.
ParticleSystemRequestReceiver TheParticleSystemRequestReceiver = nullptr;

// parseNameFlags turns names into flags through this table, so its order has to agree with the
// disposition flags tested in applyDispositions. The nullptr ends the list.
const char* const DispositionNames[] = {
    "LIKE_EXISTING", "ON_GROUND_ALIGNED", "SEND_IT_FLYING",   "SEND_IT_UP", "SEND_IT_OUT",
    "RANDOM_FORCE",  "FLOATING",          "INHERIT_VELOCITY", "WHIRLING",   nullptr};
// parseMinLOD stores the index of the name, so "Low" gives 0 and "High" gives 2; reordering the
// list changes what existing data means.
const char* const CreationLODNames[] = {"Low", "Medium", "High", "VeryHigh", "Custom", nullptr};

namespace {

constexpr int32_t GROUND_LAYER = 1;
// The spin rate of a launch without SpinRate: DispositionIntensity x this, radians a frame.
constexpr float INTENSITY_TO_SPIN_RATE = 0.09817477f;
// An object dies in water this far above the surface or lower.
constexpr float DROWNING_DEPTH_MARGIN = 10.0f;

// Caps the number of rounds reallyCreate runs for one nugget. The value is stored before it is
// tested, and too large a count ends the parse with an exception.
void parseCount(INI& ini, void* instance, void* store, const void* userData)
{
    INI::parsePositiveInt(ini, instance, store, userData);
    if (*static_cast<int32_t*>(store) > MAX_OBJECT_CREATION_COUNT)
        throw ERROR_BUG;
}

} // namespace

// Without a ready pathfinding map nothing counts as bad, so objects are not killed for lack of
// data. A position that has no cell on a ready map does count, as impassable.
bool standsOnBadPathCell(const Object& object)
{
    auto* grid = GridPathfinder::installed();
    if (grid == nullptr || !grid->isMapReady())
        return false;
    const PathfindCell* cell = grid->cellAtWorld(object.getLayer(), *object.getPosition());
    const PathfindCellType type = cell != nullptr ? cell->getType() : CELL_IMPASSABLE;
    return type == CELL_WATER || type == CELL_CLIFF || type == CELL_IMPASSABLE;
}

#define GOCN_OFFSET(member) MODULE_DATA_OFFSET(GenericObjectCreationNugget, member)

// Fields valid in both modes. Durations and rates are converted while parsing, so the creation
// code works in frames, radians and per-frame values and must not convert again.
const FieldParse* GenericObjectCreationNugget::getCommonFieldParse()
{
    static const FieldParse table[] = {
        {"PutInContainer", INI::parseAsciiString, nullptr, GOCN_OFFSET(putInContainer)},
        {"ParticleSystem", INI::parseAsciiString, nullptr, GOCN_OFFSET(particleSystemName)},
        {"Count", parseCount, nullptr, GOCN_OFFSET(count)},
        {"IgnorePrimaryObstacle", INI::parseBool, nullptr, GOCN_OFFSET(ignorePrimaryObstacle)},
        {"OrientInForceDirection", INI::parseBool, nullptr, GOCN_OFFSET(orientInForceDirection)},
        {"ExtraBounciness", INI::parseReal, nullptr, GOCN_OFFSET(extraBounciness)},
        // Friction per second, stored per frame.
        {"ExtraFriction", INI::parsePerSecond, nullptr, GOCN_OFFSET(extraFriction)},
        {"Offset", INI::parseCoord3D, nullptr, GOCN_OFFSET(offset)},
        {"Disposition", INI::parseNameFlags, DispositionNames, GOCN_OFFSET(disposition)},
        {"DispositionIntensity", INI::parseReal, nullptr, GOCN_OFFSET(dispositionIntensity)},
        {"SpinRate", INI::parseDegreesPerSecond, nullptr, GOCN_OFFSET(spinRate)},
        {"YawRate", INI::parseDegreesPerSecond, nullptr, GOCN_OFFSET(yawRate)},
        {"RollRate", INI::parseDegreesPerSecond, nullptr, GOCN_OFFSET(rollRate)},
        {"PitchRate", INI::parseDegreesPerSecond, nullptr, GOCN_OFFSET(pitchRate)},
        {"MinForceMagnitude", INI::parseReal, nullptr, GOCN_OFFSET(minMagnitude)},
        {"MaxForceMagnitude", INI::parseReal, nullptr, GOCN_OFFSET(maxMagnitude)},
        {"MinForcePitch", INI::parseDegreesToRadians, nullptr, GOCN_OFFSET(minPitch)},
        {"MaxForcePitch", INI::parseDegreesToRadians, nullptr, GOCN_OFFSET(maxPitch)},
        {"MinLifetime", INI::parseMillisecondsToFrames, nullptr, GOCN_OFFSET(minFrames)},
        {"MaxLifetime", INI::parseMillisecondsToFrames, nullptr, GOCN_OFFSET(maxFrames)},
        {"SpreadFormation", INI::parseBool, nullptr, GOCN_OFFSET(spreadFormation)},
        {"MinDistanceAFormation", INI::parseReal, nullptr, GOCN_OFFSET(minDistanceAFormation)},
        {"MinDistanceBFormation", INI::parseReal, nullptr, GOCN_OFFSET(minDistanceBFormation)},
        {"MaxDistanceFormation", INI::parseReal, nullptr, GOCN_OFFSET(maxDistanceFormation)},
        {"FadeIn", INI::parseBool, nullptr, GOCN_OFFSET(fadeIn)},
        {"FadeOut", INI::parseBool, nullptr, GOCN_OFFSET(fadeOut)},
        {"FadeTime", INI::parseMillisecondsToFrames, nullptr, GOCN_OFFSET(fadeFrames)},
        {"FadeSound", INI::parseAsciiString, nullptr, GOCN_OFFSET(fadeSoundName)},
        {"PreserveLayer", INI::parseBool, nullptr, GOCN_OFFSET(preserveLayer)},
        {"DiesOnBadLand", INI::parseBool, nullptr, GOCN_OFFSET(diesOnBadLand)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

// Fields of object mode. ObjectNames fills the same list that ModelNames fills for debris; the
// mode alone tells how its entries are read.
const FieldParse* GenericObjectCreationNugget::getObjectFieldParse()
{
    static const FieldParse table[] = {
        {"ContainInsideSourceObject", INI::parseBool, nullptr, GOCN_OFFSET(containInsideSourceObject)},
        {"ObjectNames", GenericObjectCreationNugget::parseNames, nullptr, GOCN_OFFSET(names)},
        {"ObjectCount", INI::parseInt, nullptr, GOCN_OFFSET(objectCount)},
        {"InheritsVeterancy", INI::parseBool, nullptr, GOCN_OFFSET(inheritsVeterancy)},
        {"SkipIfSignificantlyAirborne", INI::parseBool, nullptr, GOCN_OFFSET(skipIfSignificantlyAirborne)},
        {"InvulnerableTime", INI::parseMillisecondsToFrames, nullptr, GOCN_OFFSET(invulnerableTime)},
        {"MinHealth", INI::parsePercentToReal, nullptr, GOCN_OFFSET(minHealth)},
        {"MaxHealth", INI::parsePercentToReal, nullptr, GOCN_OFFSET(maxHealth)},
        {"RequiresLivePlayer", INI::parseBool, nullptr, GOCN_OFFSET(requiresLivePlayer)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

// Fields of debris mode. Mass is given to the physics module in this mode only; a created object
// keeps the mass of its own type.
const FieldParse* GenericObjectCreationNugget::getDebrisFieldParse()
{
    static const FieldParse table[] = {
        {"ModelNames", GenericObjectCreationNugget::parseNames, nullptr, GOCN_OFFSET(names)},
        {"Mass", INI::parsePositiveReal, nullptr, GOCN_OFFSET(mass)},
        {"AnimationSet", GenericObjectCreationNugget::parseAnimationSet, nullptr, GOCN_OFFSET(animationSets)},
        {"FXFinal", INI::parseFXList, nullptr, GOCN_OFFSET(fxFinal)},
        {"OkToChangeModelColor", INI::parseBool, nullptr, GOCN_OFFSET(okToChangeModelColor)},
        {"MinLODRequired", GenericObjectCreationNugget::parseMinLOD, nullptr, GOCN_OFFSET(minLODRequired)},
        {"Shadow", INI::parseNameFlags, ShadowTypeNames, GOCN_OFFSET(shadowType)},
        {"BounceSound", INI::parseAudioEvent, nullptr, GOCN_OFFSET(bounceSound)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

ObjectCreationNugget* GenericObjectCreationNugget::parseObject(INI& ini)
{
    return parseNugget(ini, true);
}

ObjectCreationNugget* GenericObjectCreationNugget::parseDebris(INI& ini)
{
    return parseNugget(ini, false);
}

// The mode is set before the fields are read and picks the second table, so a debris field is not
// in the chain of an object nugget, nor the reverse.
ObjectCreationNugget* GenericObjectCreationNugget::parseNugget(INI& ini, bool objectMode)
{
    auto* nugget = new GenericObjectCreationNugget;
    nugget->objectMode = objectMode;
    FieldParseChain chain;
    chain.add(getCommonFieldParse(), 0);
    chain.add(objectMode ? getObjectFieldParse() : getDebrisFieldParse(), 0);
    return readNuggetFields(ini, nugget, nugget, chain);
}

// Appends to the list, so a repeated field adds names instead of replacing them. "A 0 B 0" and "A
// 0 B" both give A and B. A name listed twice is picked twice as often: with A, A, B, A comes up
// in two of three draws on average.
void GenericObjectCreationNugget::parseNames(INI& ini, void*, void* store, const void*)
{
    auto& list = *static_cast<std::vector<AsciiString>*>(store);
    while (const char* name = ini.nextTokenOrNull()) {
        list.emplace_back(name);
        // The second token of each pair is read and dropped.
        if (ini.nextTokenOrNull() == nullptr)
            break;
    }
}

// Each use of the field adds one whole set. A debris draw later takes a set as a unit, so the
// names in it stay together.
void GenericObjectCreationNugget::parseAnimationSet(INI& ini, void*, void* store, const void*)
{
    AnimationSet set;
    for (AsciiString& name : set)
        name = ini.nextQuotedString();
    static_cast<std::vector<AnimationSet>*>(store)->push_back(set);
}

void GenericObjectCreationNugget::parseMinLOD(INI& ini, void*, void* store, const void*)
{
    *static_cast<int32_t*>(store) = INI::lookupNameIndex(ini.nextToken(), CreationLODNames);
}

// --- Creation ---

Object* GenericObjectCreationNugget::createAtObject(const Object* primary, const Object*, uint32_t lifetime) const
{
    // Without a primary there is neither a place nor a facing to create at.
    if (primary == nullptr || (skipIfSignificantlyAirborne && primary->isSignificantlyAirborne()))
        return nullptr;
    // The matrix turns the offset and orients the piece; the separate angle is the default launch
    // direction.
    return reallyCreate(*primary->getPosition(), primary->getTransformMatrix(), primary->getOrientation(), primary,
                        lifetime);
}

// There is no matrix on this path, so the offset is applied along the world axes and pieces are
// turned by the angle alone. The primary may be null; when given, it still acts as the source for
// team, producer and veterancy.
Object* GenericObjectCreationNugget::createAtPosition(const Object* primary, const Coord3D* primaryPosition,
                                                      const Coord3D*, float angle, uint32_t lifetime) const
{
    if (primaryPosition == nullptr)
        return nullptr;
    return reallyCreate(*primaryPosition, nullptr, angle == NO_ANGLE ? 0.0f : angle, primary, lifetime);
}

// Returns the container when one was made, otherwise the first object created, or null if there
// was none. Callers learn nothing of the other pieces.
Object* GenericObjectCreationNugget::reallyCreate(const Coord3D& position, const Matrix3D* transform, float angle,
                                                  const Object* source, uint32_t lifetime) const
{
    // An empty list would also make the range of the random pick below run from 0 to -1.
    if (names.empty() || TheThingFactory == nullptr)
        return nullptr;
    const Player* sourcePlayer = source != nullptr ? source->getControllingPlayer() : nullptr;
    // A missing source or player counts as not alive, so such a nugget creates nothing from a bare
    // position.
    if (requiresLivePlayer && (sourcePlayer == nullptr || !sourcePlayer->isInPlay()))
        return nullptr;

    Team* team = nullptr; // the neutral player's default team
    // New objects join the default team of the source's player, even when the source itself
    // belongs to another team of that player.
    if (sourcePlayer != nullptr)
        team = sourcePlayer->getDefaultTeam();
    else if (ThePlayerList != nullptr && ThePlayerList->getNeutralPlayer() != nullptr)
        team = ThePlayerList->getNeutralPlayer()->getDefaultTeam();

    Object* container = nullptr;
    if (!putInContainer.isEmpty()) {
        // An unknown container type leaves the container null, and the pieces are then created
        // loose. A known type that cannot be created ends the call before any piece exists.
        if (const ThingTemplate* containerType = TheThingFactory->findTemplateByName(putInContainer)) {
            container = TheThingFactory->createObject(containerType, team);
            if (container == nullptr)
                return nullptr;
            container->setProducer(source);
        }
    }

    // All debris shares this one type; the name picked in each round becomes the model it shows.
    const ThingTemplate* debrisType = objectMode ? nullptr : TheThingFactory->findTemplateByName("GenericDebris");
    Object* first = nullptr;
    for (int32_t round = 0; round < count; ++round) {
        // Each round picks anew, so one call can mix types. An unknown type name uses up its round
        // and its draw: with a count of 3 and one such pick, two objects appear.
        const int index = getLogicRandomInt(0, static_cast<int>(names.size()) - 1);
        const AsciiString& name = names[static_cast<std::size_t>(index)];
        // Every machine creates every piece; the detail counter only decides whether this machine
        // shows it.
        bool showModel = true;
        const ThingTemplate* type = nullptr;
        if (objectMode) {
            type = TheThingFactory->findTemplateByName(name);
        } else {
            type = debrisType;
            showModel = TheGameLODManager == nullptr || TheGameLODManager->countDebrisPiece();
        }
        if (type == nullptr)
            continue;

        Object* object = TheThingFactory->createObject(type, team);
        if (object == nullptr)
            return container != nullptr ? container : first;
        object->setProducer(source);
        if (first == nullptr)
            first = object;

        // Contained pieces do not take over the source's layer. For loose ones this keeps debris
        // from a bridge on the bridge, unless ON_GROUND_ALIGNED chooses a layer later.
        if (container != nullptr)
            putIntoContainer(*container, *object);
        else if (preserveLayer && source != nullptr && source->getLayer() != GROUND_LAYER)
            object->setLayer(source->getLayer());

        Coord3D placement = position;
        if (spreadFormation) {
            // The inner radius is random and the outer one fixed: with distances 20, 40 and 100 a
            // piece may search from 31 out to 100. If no clear spot is found, the piece stays at
            // the common position. The draw comes before the partition manager test, so it does
            // not depend on the search.
            const float minRadius = getLogicRandomReal(minDistanceAFormation, minDistanceBFormation);
            SpotSearchOptions options;
            options.flags = SPOT_CLEAR_CELLS_ONLY;
            options.minRadius = minRadius;
            options.maxRadius = maxDistanceFormation;
            options.placedObject = object;
            Coord3D found;
            if (ThePartitionManager != nullptr &&
                ThePartitionManager->findClearPositionInRings(&position, &options, &found))
                placement = found;
        }

        setUpObject(*object, name, placement, transform, angle, source, lifetime, showModel);

        // Sound and fade are handled once per piece. With both flags set the piece fades in, since
        // the direction passed on is fadeIn.
        if (fadeIn || fadeOut) {
            if (TheLogicAudioQueue != nullptr && !fadeSoundName.isEmpty()) {
                // Without a source the sound plays where the object was created.
                AudioEventRTS sound = source != nullptr ? AudioEventRTS(fadeSoundName, source->getID())
                                                        : AudioEventRTS(fadeSoundName, object->getPosition());
                TheLogicAudioQueue->addAudioEvent(sound);
            }
            if (TheLogicToClient != nullptr && object->getDrawable() != nullptr) {
                const bool in = fadeIn;
                const uint32_t frames = fadeFrames;
                TheLogicToClient->drawableFade(object->getDrawable(), in, frames);
            }
        }
    }

    // The container is set up last, once it has been filled, and at the original position instead
    // of a spread one. It gets the same offset, health and dispositions as the pieces.
    if (container != nullptr) {
        setUpObject(*container, AsciiString(), position, transform, angle, source, lifetime, true);
        return container;
    }
    return first;
}

// Finishes one new object. The dispositions need the placement worked out first, and containment
// and the bad-land test come last because they depend on where the object ended up.
void GenericObjectCreationNugget::setUpObject(Object& object, const AsciiString& name, const Coord3D& position,
                                              const Matrix3D* transform, float angle, const Object* source,
                                              uint32_t lifetime, bool showDebrisModel) const
{
    object.setProducer(source);

    // A lifetime from the caller wins over the nugget: 90 becomes the range 90 to 90, which leaves
    // no spread. With neither given, the module keeps its own setting.
    if (auto* lifetimeUpdate = findModuleInterface<LifetimeUpdateInterface>(object, "LifetimeUpdate")) {
        if (lifetime != 0)
            lifetimeUpdate->setLifetimeRange(lifetime, lifetime);
        else if (maxFrames != 0)
            lifetimeUpdate->setLifetimeRange(minFrames, maxFrames);
    }

    if (!objectMode) {
        // One animation set per debris draw entry of the type's draw-module list: data every peer
        // has, so the draws do not depend on a drawable existing.
        DebrisDrawSettings settings;
        settings.modelName = name;
        // A colour of 0 is passed when the model may not be recoloured.
        settings.colour = okToChangeModelColor ? object.getIndicatorColor() : 0;
        settings.shadow = shadowType;
        settings.finalFX = fxFinal;
        const ThingTemplate* type = object.resolvedTemplate();
        const ModuleInfo* draws = type != nullptr ? &type->getDrawModuleInfo() : nullptr;
        for (int entry = 0; draws != nullptr && entry < draws->getCount(); ++entry) {
            if (!(draws->getNth(entry).moduleName == DEBRIS_DRAW_MODULE_NAME))
                continue;
            // An empty list takes no draw. Otherwise the draw is made even for a piece this
            // machine will not show, because showDebrisModel is tested only after the loop; moving
            // that test up would let the random sequences of the machines drift apart.
            if (!animationSets.empty()) {
                const int pick = getLogicRandomInt(0, static_cast<int>(animationSets.size()) - 1);
                settings.animations.push_back(animationSets[static_cast<std::size_t>(pick)]);
            }
        }
        if (showDebrisModel && TheLogicToClient != nullptr && object.getDrawable() != nullptr)
            TheLogicToClient->drawableSetDebrisLook(object.getDrawable(), settings);
    }

    // The matrix contributes its rotation but not its translation, as the position is added
    // separately. With an offset of (10, 0, 0) and a source turned 90 degrees to the left, the
    // shift is (0, 10, 0), so a position of (100, 50, 0) gives (100, 60, 0). Without a matrix it
    // gives (110, 50, 0).
    Coord3D shift = offset;
    if (transform != nullptr) {
        const Vector3 rotated = transform->Rotate_Vector(Vector3(offset.x, offset.y, offset.z));
        shift = Coord3D{rotated.X, rotated.Y, rotated.Z};
    }
    const Coord3D placement{position.x + shift.x, position.y + shift.y, position.z + shift.z};

    // The client decides whether the template exists; the simulation does not depend on it.
    if (!particleSystemName.isEmpty() && TheLogicToClient != nullptr) {
        // The id and the name are captured by value because the request may run after this call,
        // when references to the object or the nugget could be stale.
        const ObjectID id = object.getID();
        const AsciiString templateName = particleSystemName;
        TheLogicToClient->push([id, templateName] {
            if (TheParticleSystemRequestReceiver != nullptr)
                TheParticleSystemRequestReceiver(id, templateName);
        });
    }

    // A piece often starts inside the shape of its source; the exemption stops the two from
    // colliding there.
    if (ignorePrimaryObstacle)
        if (PhysicsBehaviorInterface* physics = physicsOf(object))
            physics->setCollisionExemptObject(source);

    // A fraction between the two limits, passed on as a whole percentage and truncated: 0.755
    // becomes 75. The draw is made even for an object without a body.
    const float health = getLogicRandomReal(minHealth, maxHealth);
    if (BodyModuleInterface* body = object.getBodyModule())
        body->setInitialHealthPercent(static_cast<int32_t>(health * 100.0f));

    // The first module that offers the slave interface is tied to the source; later ones are left
    // alone.
    if (source != nullptr) {
        for (BehaviorModule* module : object.getModules()) {
            if (SlavedUpdateInterface* slaved = module->getSlavedUpdate()) {
                slaved->attachToMaster(source);
                break;
            }
        }
    }

    // setVeterancyLevel would accept an untrainable owner too, so the isTrainable test is what
    // keeps such objects at their own level. The script name moves along with the level, so
    // scripts that refer to the source by name now reach the new object.
    if (inheritsVeterancy && source != nullptr) {
        ExperienceTracker* experience = object.getExperienceTracker();
        if (experience != nullptr && experience->isTrainable()) {
            experience->setVeterancyLevel(source->getVeterancyLevel(), true);
            if (TheScriptEngine != nullptr)
                TheScriptEngine->transferObjectName(*source, object);
        }
    }

    if (invulnerableTime != 0) {
        for (BehaviorModule* module : object.getModules()) {
            if (auto* invulnerability = dynamic_cast<TimedInvulnerabilityInterface*>(module)) {
                invulnerability->goInvulnerable(invulnerableTime);
                break;
            }
        }
    }

    // Both points are passed: the placement includes the offset, while the position is the bare
    // creation point.
    applyDispositions(object, placement, position, transform, angle, source);

    // Comes after the dispositions, since they still move the object. A source that accepts the
    // object has the drawable hidden with it; if it refuses, the object is destroyed, and the
    // return keeps the bad-land test away from it.
    if (containInsideSourceObject && source != nullptr) {
        // Without a source the object stays where it was placed.
        if (putIntoContainer(const_cast<Object&>(*source), object)) {
            if (TheLogicToClient != nullptr && object.getDrawable() != nullptr) {
                const ObjectID container = source->getID();
                TheLogicToClient->drawableHideWithContainer(object.getDrawable(), container);
            }
        } else if (TheGameLogic != nullptr) {
            TheGameLogic->destroyObject(&object);
            return;
        }
    }

    // Tests the final position, so it has to follow the dispositions.
    if (diesOnBadLand)
        killOnBadLand(object);
}

// Drowning is dealt as water damage and goes through the body, while bad ground kills outright.
// The second test runs even if the first has already done its damage. Both use the position copied
// at the start.
void GenericObjectCreationNugget::killOnBadLand(Object& object) const
{
    if (TheTerrainLogic == nullptr)
        return;
    const Coord3D at = *object.getPosition();
    float waterZ = 0.0f;
    // Objects on another layer, such as a bridge over the water, are spared. With the water at 20
    // and the margin of 10, an object at height 30 is flooded and one at 31 is not.
    if (TheTerrainLogic->isUnderwater(at.x, at.y, &waterZ, nullptr) && object.getLayer() == GROUND_LAYER &&
        at.z <= waterZ + DROWNING_DEPTH_MARGIN) {
        DamageInfo damage;
        damage.in.damageType = DAMAGE_WATER;
        damage.in.deathType = DEATH_FLOODED;
        damage.in.amount = HUGE_DAMAGE_AMOUNT;
        object.attemptDamage(damage);
    }
    const Region2D map = TheTerrainLogic->getActiveBoundary();
    // The border belongs to the map: an object exactly on it is still inside.
    const bool outside = at.x < map.lo.x || at.y < map.lo.y || at.x > map.hi.x || at.y > map.hi.y;
    if (outside || standsOnBadPathCell(object))
        object.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

// The dispositions are flags and may be combined. They are applied in the fixed order below, so a
// later one overrides the position, facing or spin set by an earlier one. Parts that need physics
// are skipped for an object without it, but placement still happens.
void GenericObjectCreationNugget::applyDispositions(Object& object, const Coord3D& placement, const Coord3D& position,
                                                    const Matrix3D* transform, float angle, const Object* source) const
{
    const float intensity = dispositionIntensity;
    PhysicsBehaviorInterface* physics = physicsOf(object);

    // Needs physics on both sides; the source's velocity is handed over as a force.
    if ((disposition & INHERIT_VELOCITY) && source != nullptr && physics != nullptr)
        if (PhysicsBehaviorInterface* sourcePhysics = physicsOf(*source))
            physics->applyForce(sourcePhysics->getVelocity());

    if (disposition & LIKE_EXISTING) {
        if (transform != nullptr)
            object.setTransform(*transform);
        else
            object.setFacingAngle(angle);
        // Has to follow setTransform, which brings the source's own position along and would undo
        // the offset.
        object.setPosition(placement);
        // A source above the terrain leaves the piece in the air, so it must be allowed to fall.
        if (source != nullptr && source->cachedHeightAboveTerrain() > 0.0f && physics != nullptr)
            physics->setAllowToFall(true);
        // The terrain is flattened before its height is read, so the structure stands on the new
        // ground. The pathfinder is told last, when the position is final.
        if (object.isStructure()) {
            if (TheTerrainLogic != nullptr)
                TheTerrainLogic->flattenTerrain(object);
            const float ground =
                TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(position.x, position.y) : position.z;
            object.setPositionZ(ground);
            if (TheAI != nullptr && TheAI->getPathfinder() != nullptr)
                TheAI->getPathfinder()->updateObstacleForObject(object, true);
        }
    }

    // The very large z takes the placement's own height out of the choice of layer. On a layer
    // other than the ground the piece is set 1 unit above the surface.
    if (disposition & ON_GROUND_ALIGNED) {
        const int32_t layer =
            TheTerrainLogic != nullptr
                ? TheTerrainLogic->chooseLayerAtDestination(Coord3D{placement.x, placement.y, 99999.0f}, false)
                : GROUND_LAYER;
        object.setFacingAngle(getLogicRandomReal(0.0f, TWO_PI));
        Coord3D ground = placement;
        ground.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getLayerHeight(placement.x, placement.y, layer) : 0.0f;
        if (layer != GROUND_LAYER)
            ground.z += 1.0f;
        object.setLayer(layer);
        object.setPosition(ground);
    }

    // Read only by the launch block below. With orientInForceDirection, SEND_IT_OUT can already
    // replace it by the direction of its own force.
    float launchAngle = angle;
    // Puts the piece on the ground with a random facing and pushes it sideways, without lift. An
    // intensity of 2 gives a force between -8 and 8 on both horizontal axes.
    if (disposition & SEND_IT_OUT) {
        object.setFacingAngle(getLogicRandomReal(0.0f, TWO_PI));
        Coord3D ground = placement;
        ground.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(placement.x, placement.y) : 0.0f;
        object.setPosition(ground);
        if (physics != nullptr) {
            if (!objectMode)
                physics->setMass(mass);
            physics->setExtraFriction(extraFriction);
            Coord3D force;
            // Separate statements fix the order of the draws. As arguments of one call they could
            // be evaluated in either order, and machines built differently would disagree.
            force.x = getLogicRandomReal(-4.0f * intensity, 4.0f * intensity);
            force.y = getLogicRandomReal(-4.0f * intensity, 4.0f * intensity);
            force.z = 0.0f;
            physics->applyForce(force);
            if (orientInForceDirection)
                launchAngle = std::atan2(force.y, force.x);
        }
    }

    // The three launches share this setup and differ in the force alone. If several are set,
    // SEND_IT_FLYING goes before SEND_IT_UP, and that before RANDOM_FORCE.
    if (disposition & (SEND_IT_FLYING | SEND_IT_UP | RANDOM_FORCE)) {
        if (transform != nullptr)
            object.setTransform(*transform);
        object.setPosition(placement);
        if (physics != nullptr) {
            if (!objectMode)
                physics->setMass(mass);
            physics->setExtraBounciness(extraBounciness);
            physics->setExtraFriction(extraFriction);
            physics->setAllowBouncing(true);
            // This is the address of the nugget's own member, not a copy, so the nugget must live
            // for as long as the physics module uses it.
            physics->setBounceAudio(&bounceSound);
            // A negative rate means not given, while 0 is a real value that stops the spin. The
            // fallback goes from the axis rate to SpinRate to the intensity: an intensity of 5
            // gives about 0.49 radians a frame, or 28 degrees. The result is a limit, and the spin
            // is drawn between minus and plus that value.
            const float rate = spinRate >= 0.0f ? spinRate : intensity * INTENSITY_TO_SPIN_RATE;
            const float yawLimit = yawRate >= 0.0f ? yawRate : rate;
            const float rollLimit = rollRate >= 0.0f ? rollRate : rate;
            const float pitchLimit = pitchRate >= 0.0f ? pitchRate : rate;
            const float yaw = getLogicRandomReal(-yawLimit, yawLimit);
            const float roll = getLogicRandomReal(-rollLimit, rollLimit);
            const float pitch = getLogicRandomReal(-pitchLimit, pitchLimit);
            Coord3D force;
            if (disposition & SEND_IT_FLYING) {
                force.x = getLogicRandomReal(-4.0f * intensity, 4.0f * intensity);
                force.y = getLogicRandomReal(-4.0f * intensity, 4.0f * intensity);
                // With an intensity of 10 the lift lies between 9.9 and 30 against up to 40
                // sideways. SEND_IT_UP draws 30 to 40 upward and at most 20 sideways, so it climbs
                // more steeply.
                force.z = getLogicRandomReal(0.33f * 3.0f * intensity, 3.0f * intensity);
            } else if (disposition & SEND_IT_UP) {
                force.x = getLogicRandomReal(-2.0f * intensity, 2.0f * intensity);
                force.y = getLogicRandomReal(-2.0f * intensity, 2.0f * intensity);
                force.z = getLogicRandomReal(0.75f * 4.0f * intensity, 4.0f * intensity);
            } else {
                // The intensity has no part in this force, which comes from the magnitude and
                // pitch limits; it still sets the spin when no rate is given.
                force = makeRandomForce(minMagnitude, maxMagnitude, minPitch, maxPitch);
            }
            physics->applyForce(force);
            if (orientInForceDirection)
                launchAngle = std::atan2(force.y, force.x);
            // Replaces the orientation copied from the source's matrix, so the piece starts level
            // and faces the launch angle.
            physics->setTransformFromAngles(launchAngle, 0.0f, 0.0f);
            physics->setFirstAngularRate(yaw);
            physics->setSecondAngularRate(roll);
            physics->setThirdAngularRate(pitch);
        }
    }

    // Comes after the launch and overwrites its spin. Here the intensity is itself the limit,
    // without the conversion factor: 0.2 draws rates between -0.2 and 0.2.
    if ((disposition & WHIRLING) && physics != nullptr) {
        const float yaw = getLogicRandomReal(-intensity, intensity);
        const float roll = getLogicRandomReal(-intensity, intensity);
        const float pitch = getLogicRandomReal(-intensity, intensity);
        physics->setFirstAngularRate(yaw);
        physics->setSecondAngularRate(roll);
        physics->setThirdAngularRate(pitch);
    }

    // Has an effect only on a type that carries the FloatUpdate module.
    if (disposition & FLOATING)
        if (auto* floating = findModuleInterface<FloatUpdateInterface>(object, "FloatUpdate"))
            floating->setEnabled(true);
}
