/*
 * Ties a bridge object to the terrain's Bridge at its position, which is looked up on each use and
 * not stored. Damage and healing are shared with the towers, a change of body state plays the road
 * type's effects and updates the terrain, and death starts the frame count that update compares
 * with the delays of the configured effects. raiseScaffold and dismantleScaffold launch and send
 * back the scaffold and switch the deck off and on for the pathfinder. Towers and scaffold pieces
 * are held by ID, so one that has gone is skipped.
 */
#include "GameEngine/GameLogic/Object/Behavior/BridgeBehavior.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/RegionClip.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeTowerBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <memory>

using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
using LogicHelpers::kindOf;

namespace {

// "FX <name> Delay <ms> [Bone <name>]" (or "OCL ..."), blank or colon separated.
void parseDieEffect(INI& ini, void* store, const char* keyword, DefinitionKind kind)
{
    // Tokens are read strictly in order, and a wrong keyword ends the parse with an error. The
    // delay is written in milliseconds but kept in frames, the unit update counts in.
    const char* seps = ini.colonSeparators();
    BridgeDieEffect entry;
    if (AsciiString(ini.nextToken(seps)).compareNoCase(keyword) != 0)
        throw ERROR_BAD_INI;
    const AsciiString name = ini.nextToken(seps);
    // "None" skips the lookup but not the entry, whose delay and bone are still read and stored.
    if (name.compareNoCase("None") != 0) {
        const DefinitionLookup* lookup = definitionLookup(kind);
        entry.effect = lookup != nullptr ? lookup->findByName(name) : nullptr;
    }
    if (AsciiString(ini.nextToken(seps)).compareNoCase("Delay") != 0)
        throw ERROR_BAD_INI;
    entry.delay = INI::millisecondsToFrames(INI::scanUnsignedToken(ini.nextToken(seps)));
    if (const char* token = ini.nextTokenOrNull(seps)) {
        if (AsciiString(token).compareNoCase("Bone") != 0)
            throw ERROR_BAD_INI;
        entry.boneName = ini.nextToken(seps);
    }
    // Each line of the field adds an entry, so one bridge can have many effects. The field's
    // offset must therefore lead to a vector of BridgeDieEffect.
    static_cast<std::vector<BridgeDieEffect>*>(store)->push_back(entry);
}

void parseDieFX(INI& ini, void*, void* store, const void*)
{
    parseDieEffect(ini, store, "FX", DefinitionKind::FX_LIST);
}

void parseDieOCL(INI& ini, void*, void* store, const void*)
{
    parseDieEffect(ini, store, "OCL", DefinitionKind::OBJECT_CREATION_LIST);
}

float distance3D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return GameMath::sqrt(dx * dx + dy * dy + dz * dz);
}

// The height of a piece of that type: its extent above and below its position.
float pieceHeight(const ThingTemplate& type)
{
    const GeometryInfo& geometry = type.getTemplateGeometryInfo();
    return geometry.getMaxHeightAbovePosition() + geometry.getMaxHeightBelowPosition();
}

void playFX(const FXList* fx, const Coord3D& position)
{
    if (fx != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtPosition(fx, position);
}

// A null bridge gives a null type, so callers that have a type also know that the bridge exists.
const TerrainRoadType* bridgeTypeOf(const Bridge* bridge)
{
    return bridge != nullptr && TheTerrainRoads != nullptr ? TheTerrainRoads->findBridge(bridge->getTemplateName())
                                                           : nullptr;
}

} // namespace

void BridgeBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"LateralScaffoldSpeed", &INI::parsePerSecond, nullptr,
         MODULE_DATA_OFFSET(BridgeBehaviorModuleData, lateralScaffoldSpeed)},
        {"VerticalScaffoldSpeed", &INI::parsePerSecond, nullptr,
         MODULE_DATA_OFFSET(BridgeBehaviorModuleData, verticalScaffoldSpeed)},
        {"BridgeDieFX", &parseDieFX, nullptr, MODULE_DATA_OFFSET(BridgeBehaviorModuleData, dieFX)},
        {"BridgeDieOCL", &parseDieOCL, nullptr, MODULE_DATA_OFFSET(BridgeBehaviorModuleData, dieOCL)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

BridgeBehavior::BridgeBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // The module stays awake for its whole life, because update matches death delays frame by
    // frame.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

Bridge* BridgeBehavior::bridgeUnderObject() const
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->findBridgeAt(*getObject()->getPosition()) : nullptr;
}

// A null tower clears its slot, and an index out of range is ignored.
void BridgeBehavior::assignTower(int32_t towerType, Object* tower)
{
    if (towerType >= 0 && towerType < BRIDGE_MAX_TOWERS)
        m_towers[towerType] = tower != nullptr ? tower->getID() : INVALID_ID;
}

ObjectID BridgeBehavior::towerIdFor(int32_t towerType) const
{
    return towerType >= 0 && towerType < BRIDGE_MAX_TOWERS ? m_towers[towerType] : INVALID_ID;
}

// Passes a blow or a heal on as a fraction of the bridge's health, so parts with different maximum
// health can change in proportion. What came from a bridge part in the first place stops here;
// otherwise shares could go round between bridge and towers.
void BridgeBehavior::shareWithTowers(const DamageInfo* damage, bool healing)
{
    const Object* self = getObject();
    const float maxHealth = bridgePartMaxHealth(*self);
    if (damage == nullptr || maxHealth <= 0.0f || isFromBridgePart(*damage, false))
        return;
    // A blow of 50 on a bridge with 1000 maximum health gives 0.05. The test above keeps the
    // divisor above zero.
    const float ratio = damage->in.amount / maxHealth;
    for (ObjectID id : m_towers)
        if (Object* tower = findObject(id))
            passBridgeShare(*self, *tower, *damage, ratio, healing);
}

void BridgeBehavior::onDamage(const DamageInfo* damage)
{
    shareWithTowers(damage, false);
}

void BridgeBehavior::onHealing(const DamageInfo* damage)
{
    shareWithTowers(damage, true);
}

// Picks a random point by walking from the fromLeft corner a share g along the deck and a share u
// across it. With fromLeft (0, 0), toLeft (100, 0) and fromRight (0, 20), g 0.25 and u 0.5 give
// (25, 10). The toRight corner is not used, so the area is a parallelogram.
Coord3D BridgeBehavior::pickDeckPoint(const Bridge& bridge, const TerrainRoadType& type) const
{
    const BridgeInfo& info = bridge.getInfo();
    // The draws are separate statements in a fixed order. They come from the logic random
    // sequence, so adding, dropping or reordering one changes the logic results that follow.
    const float g = getLogicRandomReal(0.0f, 1.0f, __FILE__, __LINE__);
    const float u = getLogicRandomReal(0.0f, 1.0f, __FILE__, __LINE__);
    Coord3D point{info.fromLeft.x + (info.toLeft.x - info.fromLeft.x) * g + (info.fromRight.x - info.fromLeft.x) * u,
                  info.fromLeft.y + (info.toLeft.y - info.fromLeft.y) * g + (info.fromRight.y - info.fromLeft.y) * u,
                  info.fromLeft.z + (info.toLeft.z - info.fromLeft.z) * g + (info.fromRight.z - info.fromLeft.z) * u};
    point.z += getLogicRandomReal(0.0f, type.transitionEffectsHeight, __FILE__, __LINE__);
    return point;
}

// With numFXPerType 2 and both effects set, this makes two FX and two creations at four separately
// drawn points.
void BridgeBehavior::playTransitionEffects(const TerrainRoadType& type, const Bridge& bridge,
                                           const ObjectCreationList* ocl, const FXList* fx) const
{
    if ((ocl == nullptr && fx == nullptr) || type.numFXPerType <= 0)
        return;
    for (int32_t i = 0; i < type.numFXPerType; ++i) {
        // The point is drawn before playFX tests for a client, so the number of random draws does
        // not depend on a client being there.
        if (fx != nullptr)
            playFX(fx, pickDeckPoint(bridge, type));
        if (ocl != nullptr) {
            const Coord3D point = pickDeckPoint(bridge, type);
            ocl->createAtPosition(getObject(), &point, nullptr, ObjectCreationNugget::NO_ANGLE);
        }
    }
}

// Turns the effect names of the road type into pointers once, so that later state changes need no
// lookup by name.
void BridgeBehavior::resolveTransitionEffects()
{
    const TerrainRoadType* type = bridgeTypeOf(bridgeUnderObject());
    if (type == nullptr)
        return;
    for (int32_t state = 0; state < BODY_DAMAGE_COUNT; ++state) {
        for (int32_t slot = 0; slot < MAX_BRIDGE_BODY_FX; ++slot) {
            m_damageOCL[state][slot] = findDefinition<ObjectCreationList>(DefinitionKind::OBJECT_CREATION_LIST,
                                                                          type->damageToOCL[state][slot]);
            m_repairOCL[state][slot] = findDefinition<ObjectCreationList>(DefinitionKind::OBJECT_CREATION_LIST,
                                                                          type->repairedToOCL[state][slot]);
            m_damageFX[state][slot] = findDefinition<FXList>(DefinitionKind::FX_LIST, type->damageToFX[state][slot]);
            m_repairFX[state][slot] = findDefinition<FXList>(DefinitionKind::FX_LIST, type->repairedToFX[state][slot]);
        }
        m_damageSound[state] = type->damageToSound[state];
        m_repairSound[state] = type->repairedToSound[state];
    }
    // Set only after a road type was found; until then each state change tries again. The flag is
    // not saved, so a loaded bridge resolves its effects at its next state change.
    m_effectsResolved = true;
}

// Reacts to a body state change in either direction: effects first, then the falling objects, then
// the terrain, whose update needs the deck already cleared.
void BridgeBehavior::onBodyDamageStateChange(const DamageInfo*, BodyDamageType oldState, BodyDamageType newState)
{
    // A bridge that is no longer rubble is not dead, so update stops counting and the remaining
    // death effects do not play.
    if (newState != BODY_RUBBLE)
        m_deathFrame = 0;
    if (!m_effectsResolved)
        resolveTransitionEffects();
    const Bridge* bridge = bridgeUnderObject();
    const TerrainRoadType* type = bridgeTypeOf(bridge);
    // The state is used as an array index below, hence the range test.
    if (!m_effectsResolved || bridge == nullptr || type == nullptr || newState < 0 || newState >= BODY_DAMAGE_COUNT)
        return;
    // Higher states are worse, so a falling value is a repair. Both tables are indexed by the
    // state being entered, not the one being left.
    const bool repair = oldState > newState;
    const AsciiString& sound = repair ? m_repairSound[newState] : m_damageSound[newState];
    if (TheLogicAudioQueue != nullptr && !sound.isEmpty()) {
        AudioEventRTS event(sound, getObject()->getID());
        TheLogicAudioQueue->addAudioEvent(event);
    }
    for (int32_t slot = 0; slot < MAX_BRIDGE_BODY_FX; ++slot)
        playTransitionEffects(*type, *bridge, repair ? m_repairOCL[newState][slot] : m_damageOCL[newState][slot],
                              repair ? m_repairFX[newState][slot] : m_damageFX[newState][slot]);
    // A deck turning to rubble drops what stands on it before the terrain closes the layer, which
    // kills whatever is still on it: the physics objects fall to the ground instead.
    if (newState == BODY_RUBBLE && oldState != BODY_RUBBLE)
        dropObjectsOffDeck();
    // TheTerrainLogic needs no test here, since the bridge found above came from it.
    TheTerrainLogic->updateBridgeDamageStates();
    // Only entering or leaving rubble makes the deck vanish or return, so other changes leave the
    // radar's terrain as it is.
    if ((oldState == BODY_RUBBLE || newState == BODY_RUBBLE) && TheLogicToClient != nullptr)
        TheLogicToClient->radarQueueTerrainRefresh();
}

// Takes the towers down with the bridge and starts the clock for the effects in update. An update
// in this same frame counts as elapsed 0 and plays the entries without delay.
void BridgeBehavior::onDie(const DamageInfo&)
{
    for (ObjectID id : m_towers)
        if (Object* tower = findObject(id))
            tower->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    dropObjectsOffDeck();
    m_deathFrame = currentFrame();
}

// May run twice for one collapse, from the change to rubble and from onDie. Objects already moved
// to the ground layer fail the layer test and are left alone the second time.
void BridgeBehavior::dropObjectsOffDeck()
{
    const Bridge* bridge = bridgeUnderObject();
    if (bridge == nullptr || ThePartitionManager == nullptr)
        return;
    const BridgeInfo& info = bridge->getInfo();
    // The corners go round the edge of the deck; in another order the sides would cross and the
    // polygon test would miss part of it.
    const Coord3D outline[4] = {info.fromLeft, info.fromRight, info.toRight, info.toLeft};
    const float lowest = std::min({info.fromLeft.z, info.fromRight.z, info.toRight.z, info.toLeft.z});
    const Object* self = getObject();
    // The search circle only narrows the candidates: it reaches from the object to one corner, and
    // the polygon test below decides.
    const float radius = LogicHelpers::distance2D(*self->getPosition(), info.toLeft);
    static const KindOfType bridgeKind = kindOf("BRIDGE");
    static const KindOfType towerKind = kindOf("BRIDGE_TOWER");
    PartitionFilter* const noFilters[] = {nullptr};
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        *self->getPosition(), radius, FROM_CENTER_2D, noFilters, ITER_FASTEST));
    if (found == nullptr)
        return;
    // The hits are collected first because changing layers and killing objects during the search
    // could upset the iterator.
    std::vector<Object*> affected;
    for (Object* other = found->first(); other != nullptr; other = found->next()) {
        // Leaves out the bridge's own parts, anything in the air, anything lower than the lowest
        // corner, such as traffic passing beneath, and whatever belongs to another layer.
        if (other->hasKindOf(bridgeKind) || other->hasKindOf(towerKind) || other->cachedHeightAboveTerrain() > 0.0f ||
            other->getPosition()->z < lowest || !pointInPolygon(*other->getPosition(), outline, 4) ||
            other->getLayer() != bridge->getLayer())
            continue;
        affected.push_back(other);
    }
    for (Object* other : affected) {
        other->setLayer(LAYER_GROUND);
        // The cast also gives null for an object with no physics at all. Such an object cannot
        // fall, so it is killed.
        if (auto* physics = dynamic_cast<PhysicsBehavior*>(other->getPhysics()))
            physics->setAllowToFall(true);
        else
            other->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    }
}

// Tries the named bone, then a random deck point, then the object's own position. An entry with a
// missing bone thus still plays somewhere on the bridge.
Coord3D BridgeBehavior::deathEffectPosition(const BridgeDieEffect& entry, const Bridge* bridge,
                                            const TerrainRoadType* type) const
{
    Coord3D position = *getObject()->getPosition();
    if (!entry.boneName.isEmpty() && getObject()->getSingleBonePosition(entry.boneName, &position, nullptr))
        return position;
    if (bridge != nullptr && type != nullptr)
        return pickDeckPoint(*bridge, *type);
    // Read again rather than taken from the local, which was handed to the bone lookup as its
    // output.
    return *getObject()->getPosition();
}

// Plays each death effect on the one frame where the elapsed count equals its delay: death at
// frame 1000 with a delay of 30 plays at 1030. The test is for equality, so update must run every
// frame; a skipped frame would lose its effects.
UpdateSleepTime BridgeBehavior::update()
{
    if (m_deathFrame == 0)
        return UPDATE_SLEEP_NONE;
    const uint32_t elapsed = currentFrame() - m_deathFrame;
    const Bridge* bridge = bridgeUnderObject();
    const TerrainRoadType* type = bridgeTypeOf(bridge);
    for (const BridgeDieEffect& entry : getData().dieFX)
        if (entry.delay == elapsed)
            playFX(static_cast<const FXList*>(entry.effect), deathEffectPosition(entry, bridge, type));
    for (const BridgeDieEffect& entry : getData().dieOCL) {
        // A creation entry without an effect is dropped before a position is picked, so it uses up
        // no random draws.
        if (entry.delay != elapsed || entry.effect == nullptr)
            continue;
        const auto* ocl = static_cast<const ObjectCreationList*>(entry.effect);
        // This bone name is a keyword: the list is created at the bridge object itself and no bone
        // is searched.
        if (entry.boneName == "ParentObject") {
            ocl->createAtObject(getObject(), nullptr);
        } else {
            const Coord3D position = deathEffectPosition(entry, bridge, type);
            ocl->createAtPosition(getObject(), &position, nullptr, ObjectCreationNugget::NO_ANGLE);
        }
    }
    return UPDATE_SLEEP_NONE;
}

// Creates one piece below its rise point and gives it its path: up from create to rise, then
// across to build. The reference point only serves to work out the speed.
void BridgeBehavior::launchScaffoldPiece(const ThingTemplate& pieceType, float angle, float height, const Coord3D& rise,
                                         const Coord3D& build, const Coord3D& reference)
{
    Object* piece = TheThingFactory->createObject(&pieceType, getObject()->getTeam());
    if (piece == nullptr)
        return;
    // Recorded before the interface is looked up, so a piece that has no scaffold behavior is
    // still in the list; the loops that use the list test for that.
    m_scaffoldIDs.push_back(piece->getID());
    // Starts the piece its own height and 8 units more below the rise point: a rise height of 30
    // and a piece height of 10 give 12.
    const Coord3D create{rise.x, rise.y, rise.z - height - 8.0f};
    piece->setPosition(create);
    piece->setFacingAngle(angle);
    BridgeScaffoldBehaviorInterface* scaffold = piece->findBridgeScaffoldInterface();
    if (scaffold == nullptr)
        return;
    scaffold->setTrackPoints(create, rise, build);
    scaffold->changeMotion(SCAFFOLD_RISING);
    // A piece with a longer way across moves faster, so that the pieces arrive together; one whose
    // reference lies at its rise point moves at the lateral speed.
    const float toReference = distance3D(reference, rise);
    // With 60 to cross and a reference 50 away the ratio is 1.2. The trip then takes 60 / (1.2 *
    // speed), the same as 50 at plain speed, whatever the distance to build.
    const float ratio = toReference > 0.0f ? distance3D(build, rise) / toReference : 1.0f;
    scaffold->setAcrossSpeed(ratio * getData().lateralScaffoldSpeed);
    scaffold->setRiseSpeed(getData().verticalScaffoldSpeed);
}

// Launches columns of scaffold from both ends of the deck towards the middle, each one a deck
// piece with supports under it. Nothing changes unless the road type and both piece types are
// found, so a failed call can be repeated.
void BridgeBehavior::raiseScaffold()
{
    if (m_scaffoldPresent || TheThingFactory == nullptr)
        return;
    const Bridge* bridge = bridgeUnderObject();
    const TerrainRoadType* type = bridgeTypeOf(bridge);
    // This covers the bridge as well, because bridgeTypeOf gives no type for a null bridge.
    if (type == nullptr)
        return;
    const ThingTemplate* pieceType = TheThingFactory->findTemplateByName(type->scaffoldObjectName);
    const ThingTemplate* supportType = TheThingFactory->findTemplateByName(type->scaffoldSupportObjectName);
    if (pieceType == nullptr || supportType == nullptr)
        return;
    const float spacing = 2.0f * pieceType->getTemplateGeometryInfo().getMajorRadius();
    const float height = pieceHeight(*pieceType);
    const float supportHeight = pieceHeight(*supportType);
    // The spacing is a divisor and the support height is the step of a loop, so neither may be
    // zero. Written as negated comparisons, the tests also turn away NaN.
    if (!(spacing > 0.0f) || !(height > 0.0f) || !(supportHeight > 0.0f))
        return;

    const BridgeInfo& info = bridge->getInfo();
    const Coord3D fromMid = deckMidpoint(info.fromLeft, info.fromRight);
    const Coord3D toMid = deckMidpoint(info.toLeft, info.toRight);
    const float dx = toMid.x - fromMid.x;
    const float dy = toMid.y - fromMid.y;
    const float angle = dx == 0.0f && dy == 0.0f ? 0.0f : GameMath::atan2(dy, dx);
    const float backAngle = angle + 2.0f * PI; // a full turn: the far pieces face the same way
    const float length = distance3D(fromMid, toMid);
    // A length of 100 with a spacing of 30 gives ceil(3.33) + 1 = 5 pieces, unless the cap is
    // lower, and 3 passes. One piece more than the bare quotient makes the columns cover both
    // ends.
    const int32_t pieces = std::min(static_cast<int32_t>(std::ceil(length / spacing)) + 1, MAX_SCAFFOLD_PIECES);
    const int32_t passes = static_cast<int32_t>(std::ceil(pieces * 0.5f));
    // With zero length the differences are zero too, so a scale of 1 gives a zero direction
    // without dividing by zero, and a single column is placed.
    const float scale = length != 0.0f ? 1.0f / length : 1.0f;
    const Coord3D dir{dx * scale, dy * scale, (toMid.z - fromMid.z) * scale};
    const Coord3D reference = *getObject()->getPosition();

    auto placeColumn = [&](const Coord3D& end, float sign, float d, float facing) {
        // The 0.1 keeps the first column's build point, where d is 0, apart from its rise point;
        // with no way to go its across speed would be zero.
        const Coord3D build{end.x + sign * dir.x * d + 0.1f, end.y + sign * dir.y * d, end.z + sign * dir.z * d};
        launchScaffoldPiece(*pieceType, facing, height, end, build, reference);
        Coord3D rise = end;
        Coord3D buildPoint = build;
        Coord3D referencePoint = reference;
        int32_t supports = 0;
        // Stacks supports downwards until height zero is passed: an end at 25 with supports 10
        // high gets three, at 15, 5 and -5. All three points drop together, so the distances stay
        // the same and supports cross as fast as the piece above them.
        for (float h = end.z; h >= 0.0f && supports < MAX_SUPPORTS_PER_PIECE; h -= supportHeight, ++supports) {
            rise.z -= supportHeight;
            buildPoint.z -= supportHeight;
            referencePoint.z -= supportHeight;
            launchScaffoldPiece(*supportType, facing, supportHeight, rise, buildPoint, referencePoint);
        }
    };
    int32_t placed = 0;
    for (int32_t k = 0; k < passes; ++k) {
        const float d = static_cast<float>(k) * spacing;
        placeColumn(fromMid, 1.0f, d, angle);
        // Keeps an odd count right. For 5 pieces the from side gets distances 0, 30 and 60 and the
        // to side 0 and 30, as the last pass finds the count already reached.
        if (++placed < pieces) {
            placeColumn(toMid, -1.0f, d, backAngle);
            ++placed;
        }
    }
    m_scaffoldPresent = true;
    // The deck is closed to path finding while the scaffold stands; dismantleScaffold opens it
    // again.
    if (Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr)
        pathfinder->changeBridgeState(bridge->getLayer(), false);
}

// Sends the pieces back the way they came and then forgets them. Does nothing without a scaffold,
// so it can be called more than once.
void BridgeBehavior::dismantleScaffold()
{
    if (!m_scaffoldPresent)
        return;
    for (ObjectID id : m_scaffoldIDs)
        if (Object* piece = findObject(id))
            if (BridgeScaffoldBehaviorInterface* scaffold = piece->findBridgeScaffoldInterface())
                scaffold->turnBack();
    // From here on isScaffoldMoving returns false, even while the pieces are still on their way
    // back.
    m_scaffoldIDs.clear();
    m_scaffoldPresent = false;
    const BodyModuleInterface* body = getObject()->getBodyModule();
    // A bridge that is still rubble, for instance after a broken-off repair, keeps its deck
    // closed. The scaffold state has been cleared by then, so a new scaffold can be raised.
    if (body != nullptr && body->getDamageState() == BODY_RUBBLE)
        return;
    const Bridge* bridge = bridgeUnderObject();
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    if (bridge != nullptr && pathfinder != nullptr)
        pathfinder->changeBridgeState(bridge->getLayer(), true);
}

// True as long as one piece has not come to rest. Pieces that are gone or have no scaffold
// interface count as resting, and so does an empty list.
bool BridgeBehavior::isScaffoldMoving() const
{
    for (ObjectID id : m_scaffoldIDs)
        if (const Object* piece = findObject(id))
            if (const BridgeScaffoldBehaviorInterface* scaffold = piece->findBridgeScaffoldInterface())
                if (scaffold->currentMotion() != SCAFFOLD_STILL)
                    return true;
    return false;
}

// The towers are destroyed outright here, not killed as in onDie.
void BridgeBehavior::onDelete()
{
    m_scaffoldIDs.clear();
    // The towers leave the world with their bridge.
    if (TheGameLogic != nullptr)
        for (ObjectID id : m_towers)
            if (Object* tower = findObject(id))
                TheGameLogic->destroyObject(tower);
}

// The order of the calls is the save layout. Loading also writes this object's ID and its tower
// IDs back into the terrain's bridge, which is found by position.
void BridgeBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    Bridge* bridge = loading ? bridgeUnderObject() : nullptr;
    if (bridge != nullptr)
        bridge->getInfo().bridgeObjectID = getObject()->getID();
    for (ObjectID& tower : m_towers)
        xfer.xferObjectID(tower);
    // Must follow the loop above, which reads the tower IDs that are copied here.
    if (bridge != nullptr)
        for (int32_t i = 0; i < BRIDGE_MAX_TOWERS; ++i)
            bridge->getInfo().towerObjectID[i] = m_towers[i];
    xfer.xferBool(m_scaffoldPresent);
    // Saved as 16 bits ahead of the IDs, so a load knows how many to read. Loading appends, so the
    // list has to be empty beforehand.
    uint16_t count = static_cast<uint16_t>(m_scaffoldIDs.size());
    xfer.xferUnsignedShort(count);
    if (loading) {
        for (uint16_t i = 0; i < count; ++i) {
            ObjectID id = INVALID_ID;
            xfer.xferObjectID(id);
            m_scaffoldIDs.push_back(id);
        }
    } else {
        for (ObjectID& id : m_scaffoldIDs)
            xfer.xferObjectID(id);
    }
    // Saving the death frame lets a bridge loaded in the middle of its collapse play the effects
    // still due.
    xfer.xferUnsignedInt(m_deathFrame);
}
