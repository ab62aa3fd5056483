/*
 * Drives the per-frame client effects attached to drawables: laser beams, beacon smoke and radar
 * pulses, swaying in the breeze, and particle systems that follow animated bones. Each effect is a
 * module whose clientUpdate() advances it and whose xfer() saves its running state. Drawables and
 * particle systems are mostly held by id and looked up again at each use, so one that has vanished
 * is simply skipped. Laser beams also share a registry keyed by source and target drawable, which
 * setupBeam() fills and the destructor empties, so that beams between the same pair use one set of
 * particle systems.
 */
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace {

// A logic frame in seconds (the radar counts its events in seconds).
constexpr float SecondsPerFrame = 0.033333335f;
// The object's shroud status up to 2 (clear, partly clear) lets the local player see it.
constexpr int32_t LASER_SOURCE_SEEN_SHROUD = 2;

uint32_t clientUpdateFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

Drawable* drawableWithId(DrawableID id)
{
    return TheGameClient != nullptr ? TheGameClient->drawableById(id) : nullptr;
}

ParticleSystem* particleSystemWithId(ParticleSystemID id)
{
    return TheParticleSystemManager != nullptr ? TheParticleSystemManager->findSystemById(id) : nullptr;
}

// A new system of the template (null: none) and its id; 0 when none was made.
ParticleSystemID createSystemOf(const ParticleSystemTemplate* particleTemplate)
{
    if (particleTemplate == nullptr || TheParticleSystemManager == nullptr)
        return 0;
    ParticleSystem* system = TheParticleSystemManager->createSystem(particleTemplate, true);
    return system != nullptr ? system->getSystemID() : 0;
}

// The part of a fade from `start` to `end` done at `frame`; a fade without frames between its ends
// (a loaded save may hold one) is done.
float fadeDone(uint32_t start, uint32_t end, uint32_t frame)
{
    // Also prevents a division by zero. A fade from 100 to 110 is 0.3 done at frame 103 and 1.2 at
    // frame 112, so callers have to limit the result themselves.
    if (end <= start)
        return 1.0f;
    return static_cast<float>(frame - start) / static_cast<float>(end - start);
}

bool sameCoord(const Coord3D& a, const Coord3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// ---- The beam-pair registry: one entry per (source drawable, target drawable).

struct BeamPair {
    // Identifies the beam that registered last. It stays set after that beam is destroyed, unlike
    // the pointer below.
    DrawableID ownerDrawableId = INVALID_DRAWABLE_ID;
    // Not owned. The destructor of the beam it points to clears it, so setupBeam() does not reach
    // into a destroyed module.
    LaserUpdate* owner = nullptr;
    // Beams registered under this key and not yet destroyed; the entry goes when this reaches 0.
    int32_t count = 0;
    // Follows count smoothly; advanced only by the owner's clientUpdate().
    float share = 0.0f;
};

using BeamPairKey = std::pair<DrawableID, DrawableID>;
using BeamPairRegistry = std::map<BeamPairKey, BeamPair>;

// Made on the first registration and dropped with its last entry.
std::unique_ptr<BeamPairRegistry>& beamPairs()
{
    static std::unique_ptr<BeamPairRegistry> registry;
    return registry;
}

// The pointer stays valid while other pairs come and go, since map entries do not move, but not
// beyond the erasure of its own entry.
BeamPair* findBeamPair(DrawableID source, DrawableID target)
{
    BeamPairRegistry* registry = beamPairs().get();
    if (registry == nullptr)
        return nullptr;
    const auto found = registry->find({source, target});
    return found != registry->end() ? &found->second : nullptr;
}

} // namespace

// ---- LaserUpdate.

void LaserUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    ModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"MuzzleParticleSystem", &INI::parseParticleSystemTemplate, nullptr,
         MODULE_DATA_OFFSET(LaserUpdateModuleData, muzzleParticleSystem)},
        {"TargetParticleSystem", &INI::parseParticleSystemTemplate, nullptr,
         MODULE_DATA_OFFSET(LaserUpdateModuleData, targetParticleSystem)},
        {"PunchThroughScalar", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(LaserUpdateModuleData, punchThroughScalar)},
        {"ParentFireBoneName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(LaserUpdateModuleData, parentFireBoneName)},
        {"ParentFireBoneOnTurret", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(LaserUpdateModuleData, parentFireBoneOnTurret)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

LaserUpdate::LaserUpdate(Thing* thing, const ModuleData* moduleData) : ClientUpdateModule(thing, moduleData) {}

// Leaves the registry first, then kills the particle systems this beam still holds. Systems handed
// over to a later beam have id 0 here and live on.
LaserUpdate::~LaserUpdate()
{
    if (hasPairKey()) {
        if (BeamPair* pair = findBeamPair(m_pairSourceId, m_pairTargetId)) {
            if (pair->owner == this)
                pair->owner = nullptr;
            if (--pair->count <= 0) {
                // The entry is gone after this, so pair must not be used below.
                beamPairs()->erase({m_pairSourceId, m_pairTargetId});
                if (beamPairs()->empty())
                    beamPairs().reset();
            }
        }
    }
    killParticleSystems();
}

std::size_t LaserUpdate::registeredPairCount()
{
    return beamPairs() != nullptr ? beamPairs()->size() : 0;
}

// Fixes the beam's two ends, its fade, its particle systems and its registry entry. A source
// object takes precedence over start, while an explicit end takes precedence over the target's
// position. If either end cannot be determined, the laser drawable is discarded and nothing
// further is set up.
void LaserUpdate::setupBeam(const Object* source, const Object* target, const Coord3D* start, const Coord3D* end,
                            const AsciiString& boneName, int32_t fadeFrames)
{
    const uint32_t frame = clientUpdateFrame();
    // The sign selects the direction: at frame 200, a value of 15 fades in until 215 and -15 fades
    // out until 215. Zero leaves the alpha and both fades as they are.
    if (fadeFrames > 0) {
        m_fadingIn = true;
        m_fadeInStartFrame = frame;
        m_fadeInEndFrame = frame + static_cast<uint32_t>(fadeFrames);
        m_alpha = 0.0f;
    } else if (fadeFrames < 0) {
        m_fadingOut = true;
        m_fadeOutStartFrame = frame;
        // Widened to 64 bits before negation, because the lowest int32_t has no positive
        // counterpart.
        m_fadeOutEndFrame = frame + static_cast<uint32_t>(-static_cast<int64_t>(fadeFrames));
        m_alpha = 1.0f;
    }
    // Has to be set before refreshStartFromSource() below, which looks the bone up by this name.
    m_boneName = boneName.isEmpty() ? getData().parentFireBoneName : boneName;

    Drawable* const laser = getDrawable();
    if (source != nullptr) {
        if (const Drawable* drawable = source->getDrawable())
            m_sourceDrawableId = drawable->drawableId();
        refreshStartFromSource();
    } else if (start == nullptr) {
        TheGameClient->discardDrawable(laser);
        return;
    } else {
        m_start = *start;
    }

    // The target's id is kept only without an explicit end; clientUpdate() then moves the end
    // along with the target. With an explicit end the beam stays where it was aimed.
    if (target != nullptr && end == nullptr) {
        if (const Drawable* drawable = target->getDrawable())
            m_targetDrawableId = drawable->drawableId();
        m_end = *target->getPosition();
    } else if (end == nullptr) {
        TheGameClient->discardDrawable(laser);
        return;
    } else {
        m_end = *end;
    }
    const Drawable* const targetDrawable = target != nullptr ? target->getDrawable() : nullptr;
    // Kept apart from m_targetDrawableId, so a beam with an explicit end still shares its pair's
    // particle systems.
    const DrawableID pairTargetId = targetDrawable != nullptr ? targetDrawable->drawableId() : INVALID_DRAWABLE_ID;

    // A later beam between the same pair takes the systems of the pair's owner over.
    if (m_sourceDrawableId != 0 && pairTargetId != 0 && m_muzzleSystemId == 0 && m_targetSystemId == 0) {
        BeamPair* pair = findBeamPair(m_sourceDrawableId, pairTargetId);
        if (pair != nullptr && pair->owner != nullptr && pair->owner != this) {
            // The exchange leaves 0 in the former owner, so neither its update nor its destructor
            // can kill the systems that now belong to this beam.
            m_muzzleSystemId = std::exchange(pair->owner->m_muzzleSystemId, 0);
            m_targetSystemId = std::exchange(pair->owner->m_targetSystemId, 0);
        }
    }

    // Systems taken over above are reused, so new ones are made only when there is no muzzle
    // system yet.
    if (m_muzzleSystemId == 0) {
        const int32_t local = ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() != nullptr
                                  ? ThePlayerList->getLocalPlayer()->getPlayerIndex()
                                  : -1;
        // Without a source object or a local player there is nothing to test against, and the beam
        // counts as seen.
        const bool seen =
            source == nullptr || local < 0 || source->getShroudedStatus(local) <= LASER_SOURCE_SEEN_SHROUD;
        if (seen) {
            m_muzzleSystemId = createSystemOf(getData().muzzleParticleSystem);
            m_targetSystemId = createSystemOf(getData().targetParticleSystem);
        }
    }
    if (ParticleSystem* muzzle = particleSystemWithId(m_muzzleSystemId))
        muzzle->moveTo(m_start);
    if (ParticleSystem* targetSystem = particleSystemWithId(m_targetSystemId))
        targetSystem->moveTo(m_end);

    if (source != nullptr) {
        laser->setPosition(*source->getPosition());
    } else {
        // Without a source object the drawable sits halfway along the beam: ends at (0, 0, 0) and
        // (10, 20, 0) put it at (5, 10, 0).
        laser->setPosition({(m_start.x + m_end.x) * 0.5f, (m_start.y + m_end.y) * 0.5f, (m_start.z + m_end.z) * 0.5f});
    }

    // Each beam registers at most once, even if it is set up again, which keeps count in balance
    // with the single decrement in the destructor. The newest beam becomes the owner: after three
    // beams the count is 3 and the third one owns the pair.
    if (m_sourceDrawableId != 0 && pairTargetId != 0 && !hasPairKey()) {
        m_pairSourceId = m_sourceDrawableId;
        m_pairTargetId = pairTargetId;
        if (beamPairs() == nullptr)
            beamPairs() = std::make_unique<BeamPairRegistry>();
        // Creates the entry with its defaults if the pair is new; otherwise the existing count and
        // share carry on.
        BeamPair& pair = (*beamPairs())[{m_pairSourceId, m_pairTargetId}];
        pair.ownerDrawableId = laser->drawableId();
        pair.owner = this;
        pair.count += 1;
    }
    m_dirty = true;
}

// Moves the start to the named bone of the source drawable, or to the drawable's position if there
// is no name or no such bone. If the source is gone, the last start is kept.
void LaserUpdate::refreshStartFromSource()
{
    Drawable* source = drawableWithId(m_sourceDrawableId);
    if (source == nullptr)
        return;
    Coord3D start = *source->getPosition();
    Matrix3D bone;
    if (!m_boneName.isEmpty() && source->currentBoneTransform(m_boneName.str(), bone)) {
        const Vector3 translation = bone.Get_Translation();
        start = {translation.X, translation.Y, translation.Z};
    }
    // Compared exactly, so a beam at rest is not marked dirty.
    if (!sameCoord(start, m_start)) {
        m_start = start;
        m_dirty = true;
    }
}

// The start is refreshed first because the punch-through below stretches the beam from it. Ends,
// pair and fade are then handled in turn.
void LaserUpdate::clientUpdate()
{
    refreshStartFromSource();

    if (m_targetDrawableId != 0) {
        const Drawable* target = drawableWithId(m_targetDrawableId);
        Coord3D end = m_end;
        // When the target dies or disappears, the beam can shoot on past it: with a scalar of 1.5,
        // a start at 0 and an end at 100, the new end is 150. A scalar of 0 or less leaves the end
        // where it was.
        if (target == nullptr || (target->getObject() != nullptr && target->getObject()->isEffectivelyDead())) {
            const float scalar = getData().punchThroughScalar;
            if (scalar > 0.0f) {
                end = {m_start.x + (m_end.x - m_start.x) * scalar, m_start.y + (m_end.y - m_start.y) * scalar,
                       m_start.z + (m_end.z - m_start.z) * scalar};
            }
            // Forgetting the target makes the punch-through happen once; otherwise the beam would
            // grow by the scalar on each update.
            m_targetDrawableId = INVALID_DRAWABLE_ID;
        } else {
            end = *target->getPosition();
        }
        if (!sameCoord(end, m_end)) {
            m_end = end;
            m_dirty = true;
        }
    }

    if (hasPairKey()) {
        if (BeamPair* pair = findBeamPair(m_pairSourceId, m_pairTargetId)) {
            // Only the newest beam of a pair keeps its particle systems. The owner moves the share
            // a tenth of the way to the count per update: for three beams it goes 0, 0.3, 0.57 and
            // on towards 3.
            if (pair->ownerDrawableId != getDrawable()->drawableId())
                killParticleSystems();
            else
                pair->share += (static_cast<float>(pair->count) - pair->share) * 0.1f;
        }
    }

    const uint32_t frame = clientUpdateFrame();
    // Fading out takes precedence over fading in. The flag stays set at the end, and the lower
    // limit holds the alpha at 0 from then on.
    if (m_fadingOut) {
        m_dirty = true;
        m_alpha = std::max(0.0f, 1.0f - fadeDone(m_fadeOutStartFrame, m_fadeOutEndFrame, frame));
    } else if (m_fadingIn) {
        m_dirty = true;
        m_alpha = fadeDone(m_fadeInStartFrame, m_fadeInEndFrame, frame);
        if (m_alpha >= 1.0f) {
            // fadeDone() can exceed 1 if updates were missed, so the alpha is cut back to full
            // here.
            m_alpha = 1.0f;
            m_fadingIn = false;
        }
    }
}

// Starts again from full alpha, even if a fade-in was under way; clientUpdate() tests the fade-out
// first, so the fade-in no longer has an effect.
void LaserUpdate::startFadeOut(int32_t frames)
{
    if (frames == 0)
        return;
    const uint32_t frame = clientUpdateFrame();
    m_fadingOut = true;
    m_fadeOutStartFrame = frame;
    m_fadeOutEndFrame = frame + static_cast<uint32_t>(frames);
    m_alpha = 1.0f;
}

// True for a registered beam that a later one between the same drawables has replaced as owner.
// Beams without a pair are not duplicates.
bool LaserUpdate::isDuplicateBeam() const
{
    if (!hasPairKey())
        return false;
    const BeamPair* pair = findBeamPair(m_pairSourceId, m_pairTargetId);
    return pair != nullptr && pair->ownerDrawableId != getDrawable()->drawableId();
}

// A beam without a registry entry counts as a single one, hence 1.0.
float LaserUpdate::beamShare() const
{
    const BeamPair* pair = hasPairKey() ? findBeamPair(m_pairSourceId, m_pairTargetId) : nullptr;
    return pair != nullptr ? pair->share : 1.0f;
}

// Half the width of the first draw module that offers a laser interface, scaled by the fade: a
// width of 6 at alpha 0.5 gives 1.5. Without such a module the radius is 0.
float LaserUpdate::currentRadius()
{
    for (DrawModule* const* module = getDrawable()->drawModules(); *module != nullptr; ++module)
        if (const LaserDrawInterface* laser = (*module)->getLaserDrawInterface())
            return laser->getLaserTemplateWidth() * 0.5f * m_alpha;
    return 0.0f;
}

void LaserUpdate::killParticleSystems()
{
    if (TheParticleSystemManager != nullptr) {
        if (m_muzzleSystemId != 0)
            TheParticleSystemManager->killSystemWithId(m_muzzleSystemId);
        if (m_targetSystemId != 0)
            TheParticleSystemManager->killSystemWithId(m_targetSystemId);
    }
    // Cleared so that a repeated call, as a replaced beam makes on each update, has nothing left
    // to kill.
    m_muzzleSystemId = 0;
    m_targetSystemId = 0;
}

// The order of these calls is the layout of the saved data, so loading depends on it. The pair key
// and the registry are not written.
void LaserUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<ClientUpdateModule>(this, xfer);
    xfer.xferCoord3D(m_start);
    xfer.xferCoord3D(m_end);
    xfer.xferBool(m_dirty);
    xfer.xferUser(&m_muzzleSystemId, sizeof(m_muzzleSystemId));
    xfer.xferUser(&m_targetSystemId, sizeof(m_targetSystemId));
    xfer.xferBool(m_fadingIn);
    xfer.xferBool(m_fadingOut);
    xfer.xferUnsignedInt(m_fadeInStartFrame);
    xfer.xferUnsignedInt(m_fadeInEndFrame);
    xfer.xferReal(m_alpha);
    xfer.xferUnsignedInt(m_fadeOutStartFrame);
    xfer.xferUnsignedInt(m_fadeOutEndFrame);
    xfer.xferDrawableID(m_sourceDrawableId);
    xfer.xferDrawableID(m_targetDrawableId);
    xfer.xferAsciiString(m_boneName);
}

// ---- BeaconClientUpdate.

void BeaconClientUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    ModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"RadarPulseFrequency", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(BeaconClientUpdateModuleData, radarPulseFrequency)},
        {"RadarPulseDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(BeaconClientUpdateModuleData, radarPulseDuration)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Counting from creation makes the first radar pulse wait for a full interval.
BeaconClientUpdate::BeaconClientUpdate(Thing* thing, const ModuleData* moduleData)
    : ClientUpdateModule(thing, moduleData), m_lastPulseFrame(clientUpdateFrame())
{}

// Looks for a smoke template named after the object's colour, such as BeaconSmokeFF0000 for red,
// and falls back on the white one, tinted to match. On each early return m_smokeSystemId stays 0,
// so clientUpdate() tries again next frame.
void BeaconClientUpdate::createSmoke()
{
    Drawable* drawable = getDrawable();
    const Object* object = drawable->getObject();
    if (object == nullptr || TheParticleSystemManager == nullptr)
        return;
    // Drops the top byte; with it the name could have eight digits and match no six-digit
    // template.
    const uint32_t colour = static_cast<uint32_t>(object->getIndicatorColor()) & 0xFFFFFFu;
    char name[32];
    std::snprintf(name, sizeof name, "BeaconSmoke%6.6X", static_cast<unsigned>(colour));
    bool tint = false;
    const ParticleSystemTemplate* smoke = TheParticleSystemManager->findTemplateByName(AsciiString(name));
    if (smoke == nullptr) {
        smoke = TheParticleSystemManager->findTemplateByName(AsciiString("BeaconSmokeFFFFFF"));
        tint = true;
    }
    if (smoke == nullptr)
        return;
    ParticleSystem* system = TheParticleSystemManager->createSystem(smoke, true);
    if (system == nullptr)
        return;
    system->followDrawable(drawable);
    if (tint)
        system->tintColorKeys(colour);
    m_smokeSystemId = system->getSystemID();
}

void BeaconClientUpdate::clientUpdate()
{
    Drawable* drawable = getDrawable();
    if (drawable == nullptr)
        return;
    if (m_smokeSystemId == 0)
        createSmoke();
    // Hidden beacons send no pulse, but the smoke attempt above has already been made.
    if (drawable->isHidden() || drawable->isHiddenByStealth())
        return;
    const uint32_t frame = clientUpdateFrame();
    // The comparison is strict: with a frequency of 30 and a last pulse at frame 100, the next
    // comes at 131.
    if (m_lastPulseFrame + getData().radarPulseFrequency < frame) {
        if (TheGameClient != nullptr)
            TheGameClient->addRadarEvent(*drawable->getPosition(), RADAR_EVENT_BEACON_PULSE,
                                         static_cast<float>(getData().radarPulseDuration) * SecondsPerFrame);
        m_lastPulseFrame = frame;
    }
}

// Hides the beacon and lets its smoke run out, since only emission is stopped.
void BeaconClientUpdate::hideBeacon()
{
    Drawable* drawable = getDrawable();
    drawable->setHidden(true);
    drawable->setShadowsEnabled(false);
    // The smoke is made even though it is stopped at once: with an id still at 0, the next
    // clientUpdate() would start a system that keeps emitting.
    if (m_smokeSystemId == 0)
        createSmoke();
    if (ParticleSystem* smoke = particleSystemWithId(m_smokeSystemId))
        smoke->stopEmission();
}

void BeaconClientUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<ClientUpdateModule>(this, xfer);
    // A restored id other than 0 keeps clientUpdate() from making smoke a second time.
    xfer.xferUser(&m_smokeSystemId, sizeof(m_smokeSystemId));
    xfer.xferUnsignedInt(m_lastPulseFrame);
}

// ---- SwayClientUpdate.

SwayClientUpdate::SwayClientUpdate(Thing* thing, const ModuleData* moduleData) : ClientUpdateModule(thing, moduleData)
{}

namespace {

Breeze currentBreeze()
{
    return TheScriptEngine != nullptr ? TheScriptEngine->getBreeze() : Breeze{};
}

} // namespace

// Draws this drawable's own variation of the current breeze. A randomness of 0.4 gives factors
// between 0.8 and 1.2. A randomness of 0 makes the factors 1 and resets the phase, so drawables
// reseeded together sway in step.
void SwayClientUpdate::reseed()
{
    const Breeze breeze = currentBreeze();
    if (breeze.randomness == 0.0f)
        m_phase = 0.0f;
    const float spread = breeze.randomness * 0.5f;
    const float amplitude = getClientRandomReal(1.0f - spread, 1.0f + spread);
    const float step = getClientRandomReal(1.0f - spread, 1.0f + spread);
    const float lean = getClientRandomReal(1.0f - spread, 1.0f + spread);
    m_amplitude = amplitude * breeze.intensity;
    // One full turn per period: a period of 30 frames and a factor of 1 give 12 degrees a frame.
    // The minimum of 1 prevents a division by zero.
    m_phaseStep = step * TWO_PI / static_cast<float>(std::max<int16_t>(breeze.period, 1));
    m_lean = lean * breeze.lean;
    m_breezeVersion = breeze.version;
}

void SwayClientUpdate::clientUpdate()
{
    if (!m_active)
        return;
    Drawable* drawable = getDrawable();
    const Breeze breeze = currentBreeze();
    // Tested before visibility, so a changed breeze is picked up even by a drawable out of view.
    // Otherwise an unseen drawable skips its sway and keeps its phase.
    if (m_breezeVersion != breeze.version)
        reseed();
    else if (!drawable->isAnyDrawModuleVisible())
        return;

    m_phase += m_phaseStep;
    if (m_phase > TWO_PI)
        m_phase -= TWO_PI;
    const float sway = GameMath::cos(m_phase) * m_amplitude + m_lean;
    // The extra transform already contains the previous sway, so only the difference is rotated
    // in: from 0.10 to 0.13 it turns by 0.03. Applying the whole sway would add up frame after
    // frame.
    const float change = sway - m_lastSway;
    Matrix3D transform = *drawable->extraTransform();
    transform.In_Place_Pre_Rotate_X(-change * breeze.directionX);
    transform.In_Place_Pre_Rotate_Y(change * breeze.directionY);
    drawable->setExtraTransform(&transform);
    m_lastSway = sway;

    // A burned object stops swaying for good and stays at the tilt just applied.
    const Object* object = drawable->getObject();
    if (object != nullptr && object->testStatus(OBJECT_STATUS_BURNED))
        m_active = false;
}

void SwayClientUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<ClientUpdateModule>(this, xfer);
    xfer.xferReal(m_phase);
    // Needed after loading, because the next change is measured from it.
    xfer.xferReal(m_lastSway);
    xfer.xferReal(m_phaseStep);
    xfer.xferReal(m_amplitude);
    xfer.xferReal(m_lean);
    xfer.xferUnsignedShort(m_breezeVersion);
    xfer.xferBool(m_active);
}

void SwayClientUpdate::loadPostProcess()
{
    // Replaces the loaded step, amplitude and lean with fresh ones for the current breeze. The
    // last sway is kept, so the next update still turns by a difference only.
    reseed();
}

// ---- AnimatedParticleSysBoneClientUpdate.

void AnimatedParticleSysBoneClientUpdate::clientUpdate()
{
    ++m_life;
    // Stops at the first draw module that reports having updated its bones; later modules are not
    // asked.
    for (DrawModule* const* module = getDrawable()->drawModules(); *module != nullptr; ++module) {
        ObjectDrawInterface* draw = (*module)->getObjectDrawInterface();
        if (draw != nullptr && draw->updateBonesForClientParticleSystems())
            break;
    }
}

// Writes the version and base state only; m_life is not saved.
void AnimatedParticleSysBoneClientUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<ClientUpdateModule>(this, xfer);
}

// The table has static storage, so the returned span remains valid after the call.
std::span<const ModuleKindBuild> clientModuleKindBuilds()
{
    static constexpr ModuleKindBuild builds[] = {
        moduleKindBuild<LaserUpdate>(),
        moduleKindBuild<BeaconClientUpdate>(),
        moduleKindBuild<SwayClientUpdate>(),
        moduleKindBuild<AnimatedParticleSysBoneClientUpdate>(),
    };
    return builds;
}
