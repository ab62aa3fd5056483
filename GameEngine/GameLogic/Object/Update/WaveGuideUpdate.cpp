/*
 * Drives a wave object through one update per frame: it disables itself once, waits, builds its
 * front, then pushes water and strikes objects until it nears the path's end. The front is built
 * once in the object's local space (m_frontPoints), and each running update derives m_worldPoints
 * from it, which the water push and the hit search then use. Sounds go to the logic audio queue.
 * Particles, shadows and the radar refresh go through TheLogicToClient, so the logic never waits
 * for a result from them.
 */
#include "GameEngine/GameLogic/Object/Update/WaveGuideUpdate.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

using LogicHelpers::currentFrame;
using LogicHelpers::kindOf;

namespace {

// Without terrain the ground counts as height 0.
float waveGroundHeight(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

void queueWaveSound(const AsciiString& name, const Object& object)
{
    if (name.isEmpty() || TheLogicAudioQueue == nullptr)
        return;
    AudioEventRTS event(name, object.getID());
    TheLogicAudioQueue->addAudioEvent(event);
}

Coord3D toWorld(const Object& object, const Coord3D& local)
{
    Coord3D world;
    object.transformToWorld(&local, nullptr, &world, nullptr);
    return world;
}

} // namespace

void WaveGuideUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = WaveGuideUpdateModuleData;
    // WaveDelay is parsed to frames as a real, so a fraction of a frame survives, and update
    // compares it as a float. WaterVelocity is given per second and stored per frame.
    static const FieldParse table[] = {
        {"WaveDelay", &INI::parseMillisecondsToFramesReal, nullptr, MODULE_DATA_OFFSET(D, waveDelay)},
        {"YSize", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, ySize)},
        {"LinearWaveSpacing", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, linearWaveSpacing)},
        {"WaveBendMagnitude", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, waveBendMagnitude)},
        {"WaterVelocity", &INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, waterVelocity)},
        {"PreferredHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, preferredHeight)},
        {"ShorelineEffectDistance", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, shorelineEffectDistance)},
        {"DamageRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, damageRadius)},
        {"DamageAmount", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, damageAmount)},
        {"ToppleForce", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, toppleForce)},
        {"RandomSplashSound", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, randomSplashSound)},
        {"RandomSplashSoundFrequency", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, randomSplashSoundFrequency)},
        {"BridgeParticle", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, bridgeParticle)},
        {"BridgeParticleAngleFudge", &INI::parseDegreesToRadians, nullptr,
         MODULE_DATA_OFFSET(D, bridgeParticleAngleFudge)},
        {"LoopingSound", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, loopingSound)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

WaveGuideUpdate::WaveGuideUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Wakes on the next frame, because the first update is what disables the wave.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

uint32_t WaveGuideUpdate::particleGroup() const
{
    // The shift leaves the low two bits zero. The splashes, sprays and hit effects of this module
    // share this one group.
    return static_cast<uint32_t>(getModuleTagNameKey()) << 2;
}

// The closure holds copies of the id, group, name and position and touches neither this module nor
// the wave. Update relies on that when it queues the last splash just before destroying the
// object.
void WaveGuideUpdate::placeSplash(const char* templateName, const Coord3D& position) const
{
    if (TheLogicToClient == nullptr)
        return;
    TheLogicToClient->push(
        [id = getObject()->getID(), group = particleGroup(), name = AsciiString(templateName), position] {
            if (TheDamageParticleClient != nullptr)
                TheDamageParticleClient->createParticleSystemAt(id, group, name, position);
        });
}

// True means that the front may be built, which includes a map without the waypoint: heading,
// position and m_pathEnd then stay as they were. The looping sound is queued before the path is
// checked.
bool WaveGuideUpdate::startPath()
{
    Object& wave = *getObject();
    queueWaveSound(getData().loopingSound, wave);
    const Waypoint* first = TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName("WaveGuide1") : nullptr;
    if (first == nullptr)
        return true;
    if (first->getNumLinks() == 0)
        return false;
    // Along the links to the end; a branch cannot be followed, and a path that comes back to a
    // waypoint ends there.
    std::set<const Waypoint*> seen{first};
    // Follows single links while recording the visited waypoints. On a path A, B, C and back to A,
    // the insert of A fails, the loop stops with last at C, and C becomes the path end. Without
    // the set such a path would loop forever.
    const Waypoint* last = first;
    while (last->getNumLinks() > 0) {
        if (last->getNumLinks() > 1)
            return false;
        const Waypoint* next = last->getLink(0);
        if (!seen.insert(next).second)
            break;
        last = next;
    }
    m_pathEnd = *last->getLocation();
    const Coord3D& from = *first->getLocation();
    // Link 0 exists here, since a first waypoint without links has already returned.
    const Coord3D& to = *first->getLink(0)->getLocation();
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The wave faces from the first waypoint to the second: a step along +x gives 0, a step along
    // +y a quarter turn. Two waypoints at the same place give 0.
    wave.setFacingAngle(dx == 0.0f && dy == 0.0f ? 0.0f : GameMath::atan2(dy, dx));
    // Only a wave whose AI takes commands is moved to the first waypoint and sent along the path.
    // Without one it keeps its position but has the new heading.
    if (auto* ai = dynamic_cast<AICommandInterface*>(wave.getAI())) {
        wave.setPosition({from.x, from.y, waveGroundHeight(from.x, from.y)});
        ai->commandFollowWaypointPath(first, CMD_FROM_AI);
    }
    return true;
}

// Runs until it succeeds once. On failure nothing is built, and update destroys the wave.
bool WaveGuideUpdate::buildFront()
{
    if (!startPath())
        return false;
    const Data& data = getData();
    // Steps across the front in whole units, the upper end excluded. With ySize 100 and spacing
    // 30, half is 50 and b takes -50, -20, 10 and 40, so there are four points. A ySize below 2
    // makes half 0 and yields no points. The limit of 64 protects the arrays and also ends the
    // loop when a spacing of 0 leaves b unchanged.
    const float half = std::trunc(data.ySize * 0.5f);
    m_pointCount = 0;
    for (float b = -half; b < half && m_pointCount < MAX_WAVE_POINTS; b = std::trunc(b + data.linearWaveSpacing)) {
        // A parabola that trails toward the edges: with a bend of 100, b = -50 lies 25 behind the
        // centre and b = 10 lies 1 behind. A bend of 0 means a straight front and avoids the
        // division.
        const float back = data.waveBendMagnitude != 0.0f ? -(b * b) / data.waveBendMagnitude : 0.0f;
        m_frontPoints[m_pointCount++] = {back, b, 0.0f};
    }
    if (TheLogicToClient != nullptr) {
        std::vector<std::pair<AsciiString, Coord3D>> sprays;
        for (int32_t i = 0; i < m_pointCount; ++i) {
            sprays.emplace_back("WaveSpray01", m_frontPoints[i]);
            sprays.emplace_back("WaveSpray02", m_frontPoints[i]);
            // Points 0, 5, 10 and so on get a third spray, so a full front of 64 points has 128 +
            // 13 = 141 sprays.
            if (i % 5 == 0)
                sprays.emplace_back("WaveSpray03", m_frontPoints[i]);
        }
        // The offsets are the local front points, as the sprays are attached to the wave object
        // and not placed in the world. The list is moved into the closure and is empty here
        // afterwards.
        TheLogicToClient->push([id = getObject()->getID(), group = particleGroup(), sprays = std::move(sprays)] {
            if (TheDamageParticleClient != nullptr)
                for (const auto& [name, offset] : sprays)
                    TheDamageParticleClient->attachParticleSystem(id, group, name, offset);
        });
    }
    m_frontBuilt = true;
    return true;
}

UpdateSleepTime WaveGuideUpdate::update()
{
    Object& wave = *getObject();
    const Data& data = getData();
    // The flag is cleared as the wave is disabled, so a wave that is enabled later is not disabled
    // again. It is saved, so a load does not repeat the step either.
    if (m_needsDisabling) {
        m_needsDisabling = false;
        wave.setDisabled(DISABLED_DEFAULT);
        return UPDATE_SLEEP_NONE;
    }
    if (wave.isDisabled())
        return UPDATE_SLEEP_NONE;
    const uint32_t now = currentFrame();
    // 0 marks a wave that has not started. Disabled updates return above, so the delay counts from
    // the first update after the wave is enabled.
    if (m_startFrame == 0)
        m_startFrame = now;
    // With a delay of 90 and a start at frame 200, the wave holds through frame 289 and goes on at
    // 290.
    if (data.waveDelay > static_cast<float>(now - m_startFrame))
        return UPDATE_SLEEP_NONE;
    if (!m_frontBuilt && !buildFront()) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&wave);
        return UPDATE_SLEEP_NONE;
    }

    // The gap between two rolls is at least 16 frames: after a roll at 100 the next comes at 116.
    // The frame is noted whether or not a sound follows, and the roll is drawn even when no sound
    // is named.
    if (now - m_lastSplashSoundFrame > 15) {
        m_lastSplashSoundFrame = now;
        if (getLogicRandomInt(1, 100, __FILE__, __LINE__) > data.randomSplashSoundFrequency)
            queueWaveSound(data.randomSplashSound, wave);
    }
    for (int32_t i = 0; i < m_pointCount; ++i) {
        // Recomputed each frame because the wave moves and turns. The transformed height is
        // dropped for the ground height at that spot.
        m_worldPoints[i] = toWorld(wave, m_frontPoints[i]);
        m_worldPoints[i].z = waveGroundHeight(m_worldPoints[i].x, m_worldPoints[i].y);
    }

    const Coord3D& position = *wave.getPosition();
    const float ex = position.x - m_pathEnd.x;
    const float ey = position.y - m_pathEnd.y;
    // Compares squared 2D distances, so no root is needed: offsets of 60 and 80 give exactly 10000
    // and end the wave. The test stands before the water push and the hits, so the last frame does
    // neither.
    if (ex * ex + ey * ey <= PATH_END_DISTANCE * PATH_END_DISTANCE) {
        placeSplash("WaveSplash01", position);
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&wave);
        if (TheLogicToClient != nullptr)
            TheLogicToClient->radarQueueTerrainRefresh();
        return UPDATE_SLEEP_NONE;
    }

    if (TheTerrainLogic != nullptr)
        for (int32_t i = 0; i < m_pointCount; ++i)
            TheTerrainLogic->pushWaterSurface(m_worldPoints[i].x, m_worldPoints[i].y, data.waterVelocity,
                                              data.preferredHeight);
    if (now % 2 == 0)
        splashShores();
    for (int32_t i = 0; i < m_pointCount; ++i)
        hitObjectsNear(m_worldPoints[i], m_frontPoints[i]);
    return UPDATE_SLEEP_NONE;
}

// Walks the front in index order, each point set back along local x by shorelineEffectDistance,
// and looks for changes between ground above the preferred height and ground at or below it. For
// the row wet, wet, dry, dry, wet it places the right splash at point 1 and the left splash at
// point 4, so both lie on the wet side of the shore.
void WaveGuideUpdate::splashShores() const
{
    const Object& wave = *getObject();
    const float preferred = getData().preferredHeight;
    bool underwater = true;
    Coord3D previous{};
    for (int32_t i = 0; i < m_pointCount; ++i) {
        const Coord3D local{m_frontPoints[i].x - getData().shorelineEffectDistance, m_frontPoints[i].y,
                            m_frontPoints[i].z};
        const Coord3D shore = toWorld(wave, local);
        if (waveGroundHeight(shore.x, shore.y) > preferred) {
            // The index test keeps point 0 from splashing: there is no earlier point to compare it
            // with, and previous is not filled yet.
            if (underwater && i > 0)
                placeSplash("WaveSplashRight01", previous);
            underwater = false;
        } else {
            if (!underwater && i > 0)
                placeSplash("WaveSplashLeft01", shore);
            underwater = true;
        }
        previous = shore;
    }
}

// The world point is the centre of the search, while the local front point is where the hit effect
// is attached to the wave. Objects are gathered first and struck afterwards, so toppling, damage
// and the removal of a bridge do not happen while the iterator is being walked.
void WaveGuideUpdate::hitObjectsNear(const Coord3D& point, const Coord3D& frontPoint)
{
    if (ThePartitionManager == nullptr)
        return;
    const Data& data = getData();
    Object& wave = *getObject();
    // The kinds are looked up by name once, on the first call that gets this far.
    static const KindOfType waveKind = kindOf("WAVEGUIDE");
    static const KindOfType towerKind = kindOf("BRIDGE_TOWER");
    static const KindOfType bridgeKind = kindOf("BRIDGE");
    PartitionFilter* const noFilters[] = {nullptr};
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        point, data.damageRadius, FROM_CENTER_2D, noFilters, ITER_FASTEST));
    if (found == nullptr)
        return;
    std::vector<Object*> hits;
    for (Object* other = found->first(); other != nullptr; other = found->next()) {
        if (other->hasKindOf(waveKind) || other->hasKindOf(towerKind))
            continue;
        if (other->getPosition()->z > data.preferredHeight && !other->hasKindOf(bridgeKind))
            continue;
        Coord3D d{other->getPosition()->x - point.x, other->getPosition()->y - point.y, 0.0f};
        const float length = GameMath::sqrt(d.x * d.x + d.y * d.y);
        // An object exactly on the point keeps a zero vector. Its product below is 0, not
        // negative, so this point does not hit it.
        if (length > 0.0f) {
            d.x /= length;
            d.y /= length;
        }
        // The front point's world position taken as a vector, as the wave has always tested it.
        if (point.x * d.x + point.y * d.y < 0.0f && !other->testStatus(OBJECT_STATUS_WET))
            hits.push_back(other);
    }
    for (Object* other : hits) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->push([id = wave.getID(), group = particleGroup(),
                                    at = Coord3D{frontPoint.x, frontPoint.y, other->getPosition()->z}] {
                if (TheDamageParticleClient != nullptr)
                    TheDamageParticleClient->attachParticleSystem(id, group, "WaveHit01", at);
            });
        // Marks the object as struck. Front points are handled one after another and their circles
        // may overlap, so this keeps the next point, and later frames, from hitting it again while
        // the status lasts.
        other->setStatus(objectStatusBit(OBJECT_STATUS_WET), true);
        // Points from the front point to the object, so it falls away from the wave. The length is
        // not normalized.
        const Coord3D direction{other->getPosition()->x - point.x, other->getPosition()->y - point.y, 0.0f};
        other->topple(direction, data.toppleForce, 0);
        DamageInfo damage;
        damage.in.sourceID = wave.getID();
        damage.in.damageType = DAMAGE_WATER;
        damage.in.deathType = DEATH_FLOODED;
        damage.in.amount = data.damageAmount;
        other->attemptDamage(damage);
        other->setModelConditionState(ModelConditionFlags::bitOf("FLOODED"));
        if (TheLogicToClient != nullptr)
            TheLogicToClient->drawableSetShadowsEnabled(other->getDrawable(), false);
        // Comes last for each object, since it deletes the bridge and nothing here uses the object
        // afterwards.
        if (other->hasKindOf(bridgeKind))
            washAwayBridge(*other);
    }
}

// Replaces a bridge by debris turned along its span and an optional particle effect. A missing
// factory or template only leaves out the debris; the bridge still goes.
void WaveGuideUpdate::washAwayBridge(Object& bridgeObject)
{
    // Without terrain the pointer is null and the method returns, which makes the unchecked use of
    // TheTerrainLogic at the end valid.
    Bridge* bridge = TheTerrainLogic != nullptr ? TheTerrainLogic->findBridgeAt(*bridgeObject.getPosition()) : nullptr;
    if (bridge == nullptr)
        return;
    const BridgeInfo& info = bridge->getInfo();
    const float dx = info.to.x - info.from.x;
    const float dy = info.to.y - info.from.y;
    const float angle = dx == 0.0f && dy == 0.0f ? 0.0f : GameMath::atan2(dy, dx);
    if (TheThingFactory != nullptr)
        if (const ThingTemplate* type = TheThingFactory->findTemplateByName("WaterWaveBridge"))
            if (Object* debris = TheThingFactory->createObject(type, nullptr)) {
                debris->setPosition(*bridgeObject.getPosition());
                debris->setFacingAngle(angle);
            }
    if (!getData().bridgeParticle.isEmpty())
        placeSplash(getData().bridgeParticle.str(), *bridgeObject.getPosition());
    // Must stay last: info is a reference obtained from the bridge, and the angle and position are
    // read before the bridge is deleted.
    TheTerrainLogic->deleteBridge(bridge);
}

void WaveGuideUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_startFrame);
    xfer.xferBool(m_needsDisabling);
    xfer.xferBool(m_frontBuilt);
    // The arrays are written whole, whatever the point count, so the block has a fixed length and
    // the count can follow them.
    for (Coord3D& point : m_frontPoints)
        xfer.xferCoord3D(point);
    for (Coord3D& point : m_worldPoints)
        xfer.xferCoord3D(point);
    // The sprays are the client's: written as 0, loaded ids dropped.
    for (int32_t i = 0; i < MAX_WAVE_POINTS * SPRAYS_PER_POINT; ++i) {
        uint32_t spray = 0;
        xfer.xferUnsignedInt(spray);
    }
    int32_t count = m_pointCount;
    xfer.xferInt(count);
    // Checked before it is stored, since m_pointCount bounds the loops over the 64-entry arrays.
    if (count < 0 || count > MAX_WAVE_POINTS)
        throw SAVE_CODE_INVALID_DATA;
    m_pointCount = count;
    xfer.xferUnsignedInt(m_lastSplashSoundFrame);
    xfer.xferCoord3D(m_pathEnd);
}
