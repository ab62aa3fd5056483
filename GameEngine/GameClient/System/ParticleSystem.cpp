/*
 * Runs particle systems on the client: each step places a system at whatever it follows, emits a
 * burst when one is due and advances the particles already alive. ParticleSystem::update drives
 * this through emitBurst and updateParticles, which deletes the particles whose record has run
 * out. A particle's data lies in three parallel arrays, m_states, m_keys and m_particles, joined
 * by its m_index, so a slot may move only where that index is rewritten too. Systems link to each
 * other as master and slave, and to particles as attached system and carrier; the destructors on
 * both sides undo these links. Saving stores the links as ids, and the loadPostProcess methods
 * turn them back into pointers after loading.
 */
#include "GameEngine/GameClient/System/ParticleSystem.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

// A burst never makes more than the larger of MaxParticleCount and this.
constexpr int64_t MIN_BURST_CAP = 1000;
// Upper bound of the extra start size that successive particles of one system build up through
// startSizeRate; emitParticle applies it after each addition.
constexpr float MAX_ACCUMULATED_START_SIZE = 50.0f;
// Distance from the wind centre at which the push has faded to nothing.
constexpr float WIND_REACH = 200.0f;
// Up to this distance the push is at full strength, then it falls linearly: at 137.5 it is 1 -
// 62.5 / 125 = 0.5 of full strength.
constexpr float WIND_FULL_STRENGTH_REACH = 75.0f;
// Slave chains deeper than this are cut (a definition whose chain names itself would never end).
constexpr int MAX_SLAVE_DEPTH = 16;

// The one creation record every emission fills.
ParticleInfo theEmissionRecord;

// Without global data the effects count as on.
bool effectsOn()
{
    return TheWritableGlobalData == nullptr || TheWritableGlobalData->effectsOn;
}

// The neutral 1 without global data leaves sizes, positions and velocities as the definition gives
// them.
float particleScale()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->particleScale : 1.0f;
}

// The time base of start and creation stamps; key frames are compared with differences of it. It
// is 0 while there is no client.
uint32_t clientFrame()
{
    return TheGameClient != nullptr ? TheGameClient->frameNumber() : 0;
}

// A drawn count or delay as an unsigned integer (a negative or NaN draw is 0).
uint32_t truncatedUnsigned(float value)
{
    // Written as a negated comparison because NaN compares false with everything: a test for value
    // <= 0 would let it through to the cast.
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is 0xFFFFFF00, the largest float below 2^32. Casting a float of 2^32 or more to
    // uint32_t is undefined, so larger draws stop here.
    return value >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(value);
}

Coord3D toCoord(const Vector3& v)
{
    return {v.X, v.Y, v.Z};
}

Vector3 toVector(const Coord3D& c)
{
    return {c.x, c.y, c.z};
}

float length(const Coord3D& c)
{
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

Coord3D scaled(const Coord3D& c, float factor)
{
    return {c.x * factor, c.y * factor, c.z * factor};
}

// The unit vector of c; zero stays zero.
Coord3D normalised(const Coord3D& c)
{
    const float len = length(c);
    return len > 0.0f ? scaled(c, 1.0f / len) : Coord3D{};
}

// Draws a point in the cube from -1 to 1 and scales it to length 1, so even draws favour the
// directions towards the cube's corners. The zero point has no direction and is drawn again.
Coord3D randomUnitVector()
{
    Coord3D v;
    do {
        // A braced list is evaluated left to right, so the generator is asked for x, y and z in
        // that order.
        v = {getClientRandomReal(-1.0f, 1.0f), getClientRandomReal(-1.0f, 1.0f), getClientRandomReal(-1.0f, 1.0f)};
    } while (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
    return normalised(v);
}

// The rate from one key to the next; keys at the same frame give a jump (rate 0).
float keyRate(float from, float to, uint32_t fromFrame, uint32_t toFrame)
{
    // Both frames become floats before the subtraction; in unsigned arithmetic a key earlier than
    // its predecessor would wrap to a huge span. From value 0 at frame 10 to value 1 at frame 30
    // the rate is 1 / 20 = 0.05 per frame.
    const float span = static_cast<float>(toFrame) - static_cast<float>(fromFrame);
    return span != 0.0f ? (to - from) / span : 0.0f;
}

// Saves or loads the matrix in place, row by row. This order is the stored layout, so changing it
// breaks existing saves.
void xferMatrixRows(Xfer& xfer, Matrix3D& matrix)
{
    for (Vector4& row : matrix.Row) {
        xfer.xferReal(row.X);
        xfer.xferReal(row.Y);
        xfer.xferReal(row.Z);
        xfer.xferReal(row.W);
    }
}

// The alpha keys all come before the colour keys, each with its value ahead of its frame; the
// order is part of the stored layout.
void xferKeys(Xfer& xfer, ParticleInfo::AlphaKey (&alphaKeys)[MAX_KEYFRAMES],
              ParticleColorKey (&colorKeys)[MAX_KEYFRAMES])
{
    for (ParticleInfo::AlphaKey& key : alphaKeys) {
        xfer.xferReal(key.value);
        xfer.xferUnsignedInt(key.frame);
    }
    for (ParticleColorKey& key : colorKeys)
        xferColorKey(xfer, key);
}

// The frame of a target key after loading: keys 1 to 7 are pending, any other is reached.
template <typename Key>
uint32_t targetFrameOf(const Key (&keys)[MAX_KEYFRAMES], int32_t target)
{
    // The range test guards the array: a target of MAX_KEYFRAMES is legal and lies one past the
    // last key. Frame 0 is the mark for "no key pending" that updateParticleRecord tests.
    return target >= 1 && target < MAX_KEYFRAMES ? keys[target].frame : 0;
}

} // namespace

// ---- ParticleInfo

void ParticleInfo::xfer(Xfer& xfer)
{
    // angularDamping has no place in this layout; after a load a particle keeps the one from the
    // record it was created with.
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferCoord3D(velocity);
    xfer.xferCoord3D(position);
    xfer.xferCoord3D(emitterPosition);
    xfer.xferReal(velocityDamping);
    // X and Y angles and their rates keep their places in the stream, but the members are not
    // transferred: a save writes 0 and a load drops what it reads. The variable is reset before
    // each use because a load writes into it.
    float placeholder = 0.0f;
    xfer.xferReal(placeholder); // angleX
    placeholder = 0.0f;
    xfer.xferReal(placeholder); // angleY
    xfer.xferReal(angleZ);
    placeholder = 0.0f;
    xfer.xferReal(placeholder); // angularRateX
    placeholder = 0.0f;
    xfer.xferReal(placeholder); // angularRateY
    xfer.xferReal(angularRateZ);
    xfer.xferUnsignedInt(lifetime);
    xfer.xferReal(size);
    xfer.xferReal(sizeRate);
    xfer.xferReal(sizeRateDamping);
    xferKeys(xfer, alphaKeys, colorKeys);
    xfer.xferReal(colorScale);
    xfer.xferBool(particleUpTowardsEmitter);
    xfer.xferReal(windRandomness);
}

// ---- Particle

Particle::~Particle()
{
    // The slot is given up first, while m_system and m_index still lead to it. A particle that was
    // never recorded has no slot, hence the m_inSystem test.
    if (m_inSystem && m_system != nullptr)
        m_system->particleDestroyed(this);
    // The attached system outlives its carrier. Its back pointer is cleared so that its next
    // update does not read the position of a deleted particle, and marking it destroyed stops its
    // emission while its own particles run out.
    if (m_attachedSystem != nullptr) {
        m_attachedSystem->m_carrierParticle = nullptr;
        m_attachedSystem->markDestroyed();
        m_attachedSystem = nullptr;
    }
    // The manager is told whether or not the particle had a slot, because createParticle registers
    // it there before it gets one.
    if (m_system != nullptr)
        m_system->m_manager.removeParticle(this);
}

// The reference points into a vector: creating a particle in this system or compacting it can move
// the data, so do not hold it across either. It needs a particle that has a slot.
ParticleState& Particle::state() const
{
    return m_system->m_states[m_index];
}

const ParticleKeyRecord& Particle::keys() const
{
    return m_system->m_keys[m_index];
}

// Works through a temporary ParticleInfo so that the common fields use the same layout as a
// creation record; the remaining fields go straight to and from the slot. The particle must
// already have its slot, also when loading.
void Particle::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    ParticleState& s = state();
    // Taken from the array directly because keys() gives only const access, and a load writes
    // here.
    ParticleKeyRecord& k = m_system->m_keys[m_index];
    ParticleInfo info;
    info.velocity = s.velocity;
    info.position = s.position;
    info.emitterPosition = s.emitterPosition;
    info.velocityDamping = s.velocityDamping;
    info.angleZ = s.angleZ;
    info.angularRateZ = s.angularRateZ;
    info.lifetime = k.initialLifetime;
    info.size = s.size;
    info.sizeRate = s.sizeRate;
    info.sizeRateDamping = s.sizeRateDamping;
    for (int key = 0; key < MAX_KEYFRAMES; ++key) {
        info.alphaKeys[key] = {k.alphaKeys[key].value, k.alphaKeys[key].frame};
        info.colorKeys[key] = {k.colorKeys[key].red, k.colorKeys[key].green, k.colorKeys[key].blue,
                               k.colorKeys[key].frame};
    }
    info.colorScale = s.colorScale;
    info.particleUpTowardsEmitter = s.upTowardsEmitter;
    info.windRandomness = s.windRandomness;
    info.xfer(xfer);

    xfer.xferUnsignedInt(s.particleNumber);
    xfer.xferCoord3D(s.acceleration);
    // Position and drawable id keep their places in the stream with nothing behind them.
    Coord3D placeholderPosition;
    xfer.xferCoord3D(placeholderPosition);
    xfer.xferUnsignedInt(s.lifetimeLeft);
    xfer.xferUnsignedInt(s.createTimestamp);
    xfer.xferReal(s.alpha);
    xfer.xferReal(s.alphaRate);
    xfer.xferInt(s.alphaTargetKey);
    for (float& channel : s.color)
        xfer.xferReal(channel);
    for (float& channel : s.colorRate)
        xfer.xferReal(channel);
    xfer.xferInt(s.colorTargetKey);
    DrawableID placeholderDrawable = INVALID_DRAWABLE_ID;
    xfer.xferDrawableID(placeholderDrawable);
    // The attached system is saved by id, since a pointer means nothing in another session;
    // loadPostProcess looks it up again.
    ParticleSystemID attachedId =
        m_attachedSystem != nullptr ? m_attachedSystem->getSystemID() : INVALID_PARTICLE_SYSTEM_ID;
    xfer.xferUnsignedInt(attachedId);
    if (xfer.mode() != XFER_MODE_LOAD)
        return;

    // A target key runs from 1 (at creation) to one past the last key.
    if (s.alphaTargetKey < 1 || s.alphaTargetKey > MAX_KEYFRAMES || s.colorTargetKey < 1 ||
        s.colorTargetKey > MAX_KEYFRAMES)
        throw XFER_STATUS_BAD_VALUE;
    // The fields held in info are copied back only after the target keys have passed the range
    // check, as those keys index the key arrays during updates.
    s.velocity = info.velocity;
    s.position = info.position;
    s.emitterPosition = info.emitterPosition;
    s.velocityDamping = info.velocityDamping;
    s.angleZ = info.angleZ;
    s.angularRateZ = info.angularRateZ;
    s.size = info.size;
    s.sizeRate = info.sizeRate;
    s.sizeRateDamping = info.sizeRateDamping;
    s.colorScale = info.colorScale;
    s.upTowardsEmitter = info.particleUpTowardsEmitter;
    s.windRandomness = info.windRandomness;
    k.initialLifetime = info.lifetime;
    for (int key = 0; key < MAX_KEYFRAMES; ++key) {
        k.alphaKeys[key] = {info.alphaKeys[key].value, info.alphaKeys[key].frame};
        k.colorKeys[key] = {info.colorKeys[key].red, info.colorKeys[key].green, info.colorKeys[key].blue,
                            info.colorKeys[key].frame};
    }
    // The target frames are not stored but derived from the keys, so this has to follow the loop
    // above. A target of 3 takes the frame of key 3; a target of MAX_KEYFRAMES gives 0, and the
    // next update stops the change.
    s.alphaTargetFrame = targetFrameOf(k.alphaKeys, s.alphaTargetKey);
    s.colorTargetFrame = targetFrameOf(k.colorKeys, s.colorTargetKey);
    // Only remembered here, because the system with this id may not have been loaded yet.
    m_loadedAttachedSystemId = attachedId;
}

void Particle::loadPostProcess()
{
    // The id is taken out and cleared first, so a second call finds nothing to do.
    const ParticleSystemID id = m_loadedAttachedSystemId;
    m_loadedAttachedSystemId = INVALID_PARTICLE_SYSTEM_ID;
    if (id == INVALID_PARTICLE_SYSTEM_ID || m_system == nullptr)
        return;
    // A system that can't be found is no error here: the particle just goes on without one, unlike
    // the master and slave links, which are refused.
    ParticleSystem* system = m_system->m_manager.findSystemById(id);
    // A system another particle carries already stays with that one.
    if (system == nullptr || system->isDestroyed() || system->m_carrierParticle != nullptr || system == m_system)
        return;
    // Both sides are set together, because each destructor relies on its own pointer to clear the
    // other side.
    system->m_carrierParticle = this;
    m_attachedSystem = system;
}

// ---- ParticleSystem: construction and destruction

ParticleSystem::ParticleSystem(ParticleSystemManager& manager, const ParticleSystemTemplate* particleTemplate,
                               ParticleSystemID id, bool createSlaves)
    : ParticleSystemInfo(*particleTemplate), m_manager(manager), m_systemId(id), m_template(particleTemplate)
{
    // The definition gives the colour scale on a scale of 255, while particle colours run from 0
    // to 1: 51 becomes 0.2. The range is drawn uniformly from here on, whatever distribution the
    // template had.
    colorScale.setRange(particleTemplate->colorScale.getMinimumValue() / 255.0f,
                        particleTemplate->colorScale.getMaximumValue() / 255.0f, RandomVariable::UNIFORM);
    m_initialDelayLeft = truncatedUnsigned(initialDelay.getClientValue());
    m_startTimestamp = clientFrame();
    m_systemLifetimeLeft = systemLifetime;
    // A lifetime of 0 in the definition means endless. This has to be kept apart, because a finite
    // lifetime also counts down to 0.
    m_isForever = systemLifetime == 0;
    // With no delay left, the first burst comes in the first update after the initial delay.
    m_burstDelayLeft = 0;

    // The two ends are drawn before the angle, which is then drawn between them.
    windPingPongStartAngle = getClientRandomReal(windPingPongStartAngleMin, windPingPongStartAngleMax);
    windPingPongEndAngle = getClientRandomReal(windPingPongEndAngleMin, windPingPongEndAngleMax);
    windAngle = getClientRandomReal(windPingPongStartAngle, windPingPongEndAngle);

    if (createSlaves) {
        // The slave's template is looked up by name once and then kept on this template. A failed
        // lookup stores null, so the next system of this template searches again.
        const ParticleSystemTemplate* slaveTemplate = particleTemplate->getSlaveTemplate();
        if (slaveTemplate == nullptr && !slaveSystemName.isEmpty()) {
            slaveTemplate = m_manager.findTemplateByName(slaveSystemName);
            particleTemplate->setSlaveTemplate(slaveTemplate);
        }
        // Static because the recursion runs through createSystem into the constructor of the
        // slave: it counts nested constructions, not systems. The first system starts at 0 and the
        // sixteenth slave is built at 16, where no further one is made, so a chain has at most 17
        // systems.
        static int slaveDepth = 0;
        if (slaveTemplate != nullptr && slaveDepth < MAX_SLAVE_DEPTH) {
            ++slaveDepth;
            ParticleSystem* slave = nullptr;
            // The counter must come back down on a throw too; otherwise later systems would be
            // left with shorter slave chains or none.
            try {
                slave = m_manager.createSystem(slaveTemplate, true);
            } catch (...) {
                --slaveDepth;
                throw;
            }
            --slaveDepth;
            // createSystem may return null; this system then runs without a slave.
            if (slave != nullptr) {
                m_slaveSystem = slave;
                // The ids are kept next to the pointers because they are what xfer stores.
                m_slaveSystemId = slave->m_systemId;
                slave->m_masterSystem = this;
                slave->m_masterSystemId = m_systemId;
            }
        }
    }
    // Registered last, so a throw further up does not leave the manager with a pointer to a
    // half-built system. The slaves are therefore registered before their master.
    m_manager.addSystem(this);
}

ParticleSystem::~ParticleSystem()
{
    // The other side is cleared only if it still points back here. The slave is not deleted:
    // without a master it may emit bursts of its own, unless it has been marked destroyed.
    if (m_slaveSystem != nullptr && m_slaveSystem->m_masterSystem == this) {
        m_slaveSystem->m_masterSystem = nullptr;
        m_slaveSystem->m_masterSystemId = INVALID_PARTICLE_SYSTEM_ID;
    }
    m_slaveSystem = nullptr;
    m_slaveSystemId = INVALID_PARTICLE_SYSTEM_ID;
    if (m_masterSystem != nullptr && m_masterSystem->m_slaveSystem == this) {
        m_masterSystem->m_slaveSystem = nullptr;
        m_masterSystem->m_slaveSystemId = INVALID_PARTICLE_SYSTEM_ID;
    }
    m_masterSystem = nullptr;
    m_masterSystemId = INVALID_PARTICLE_SYSTEM_ID;
    // Deleting a particle empties its slot through particleDestroyed but does not shrink the
    // array, so the index walk stays valid. Slots already empty hold null, which delete ignores.
    for (std::size_t slot = 0; slot < m_particles.size(); ++slot)
        delete m_particles[slot]; // its destructor clears the slot
    m_followedDrawableId = INVALID_DRAWABLE_ID;
    m_followedObjectId = INVALID_ID;
    // Without this the carrier's destructor would later reach into a deleted system.
    if (m_carrierParticle != nullptr) {
        m_carrierParticle->m_attachedSystem = nullptr;
        m_carrierParticle = nullptr;
    }
    // Comes after the particles are gone, since their destructors still use this system and its
    // manager.
    m_manager.removeSystem(this);
}

// ---- Operations of the owners

void ParticleSystem::followDrawable(const Drawable* drawable)
{
    // The id is kept, not the pointer: update looks the drawable up in each step and so notices
    // when it is gone. Null ends the following.
    m_followedDrawableId = drawable != nullptr ? drawable->drawableId() : INVALID_DRAWABLE_ID;
}

void ParticleSystem::followObject(const Object* object)
{
    // Like followDrawable, this keeps an id. In update a followed drawable takes precedence, and
    // the object is asked only when there is none.
    m_followedObjectId = object != nullptr ? object->getID() : INVALID_ID;
}

void ParticleSystem::setOffsetTransform(const Matrix3D& transform)
{
    m_localTransform = transform;
    // The flag has to go with the matrix: while it is set, update leaves the local transform out.
    m_localTransformIsIdentity = false;
}

void ParticleSystem::moveTo(const Coord3D& position)
{
    // Replaces the translation and keeps the rotation set so far.
    m_localTransform.Set_Translation(toVector(position));
    m_localTransformIsIdentity = false;
}

void ParticleSystem::getPosition(Coord3D* position) const
{
    if (position != nullptr)
        *position = toCoord(m_localTransform.Get_Translation());
}

namespace {

// In each row the columns (a, b) become (a cos + b sin, b cos - a sin).
void rotateColumns(Matrix3D& matrix, int a, int b, float angle)
{
    // Mixing columns is a multiplication from the right, so the turn happens in the system's own
    // axes. The callers pass columns 0 to 2, which leaves the fourth column, the translation,
    // alone. At 90 degrees a pair (1, 0) becomes (0, -1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (Vector4& row : matrix.Row) {
        float& first = (&row.X)[a];
        float& second = (&row.X)[b];
        // The old value is needed for the second column after the first has been overwritten.
        const float oldFirst = first;
        first = oldFirst * c + second * s;
        second = second * c - oldFirst * s;
    }
}

} // namespace

void ParticleSystem::rotateLocalTransformX(float angle)
{
    // Columns 1 and 2 are the Y and Z axes; the X column stays as it is.
    rotateColumns(m_localTransform, 1, 2, angle);
    m_localTransformIsIdentity = false;
}

void ParticleSystem::rotateLocalTransformY(float angle)
{
    // (a cos - b sin, b cos + a sin) is the column pair's rotation by -angle.
    rotateColumns(m_localTransform, 0, 2, -angle);
    m_localTransformIsIdentity = false;
}

void ParticleSystem::rotateLocalTransformZ(float angle)
{
    rotateColumns(m_localTransform, 0, 1, angle);
    m_localTransformIsIdentity = false;
}

// Sets a mark on this system and its slaves, and deletes nothing. Marked systems stop emitting,
// and their update returns false once their last particle is gone.
void ParticleSystem::markDestroyed()
{
    // A chain that came back to a system already marked ends there.
    for (ParticleSystem* system = this; system != nullptr && !system->m_isDestroyed; system = system->m_slaveSystem)
        system->m_isDestroyed = true;
}

void ParticleSystem::setKeepInSaveGame(bool keep)
{
    // The step count bounds the walk to 17 systems, the longest chain the constructor builds. The
    // flag itself can't end the walk as it does in markDestroyed, because a system may already
    // hold the wanted value.
    int steps = 0;
    for (ParticleSystem* system = this; system != nullptr && steps <= MAX_SLAVE_DEPTH;
         system = system->m_slaveSystem, ++steps)
        system->m_keepInSaveGame = keep;
}

// ---- One step

void ParticleSystem::updateWindAngle()
{
    switch (windMotion) {
    case WIND_MOTION_PING_PONG: {
        // The angle swings fastest midway between the two ends and slows towards them. With ends 0
        // and 2 and a change of 0.1, the rate is 0.1 at angle 1 and 0.05 at angle 0.5.
        const float half = (windPingPongEndAngle - windPingPongStartAngle) / 2.0f;
        // At an end the formula gives 0, so without this minimum the angle would stick there.
        float rate = 0.005f; // also when the two angles are equal
        if (half != 0.0f)
            rate = std::max(0.005f,
                            windAngleChange * (1.0f - std::fabs(windPingPongStartAngle + half - windAngle) / half));
        // Moves the angle and tests for the end in one expression; reaching the end exactly counts
        // as a turn.
        const bool turn = windMovingToEnd ? (windAngle += rate) >= windPingPongEndAngle
                                          : (windAngle -= rate) <= windPingPongStartAngle;
        if (turn) {
            // Speed and both ends are drawn anew at each turn, so no two swings need be alike. The
            // angle itself goes on from where it stands.
            windMovingToEnd = !windMovingToEnd;
            windAngleChange = getClientRandomReal(windAngleChangeMin, windAngleChangeMax);
            windPingPongStartAngle = getClientRandomReal(windPingPongStartAngleMin, windPingPongStartAngleMax);
            windPingPongEndAngle = getClientRandomReal(windPingPongEndAngleMin, windPingPongEndAngleMax);
        }
        break;
    }
    case WIND_MOTION_CIRCULAR:
        // A change of 0 stands for "not drawn yet".
        if (windAngleChange == 0.0f)
            windAngleChange = getClientRandomReal(windAngleChangeMin, windAngleChangeMax);
        // One correction per step brings the angle back into 0 to TWO_PI as long as the change is
        // less than a full turn.
        windAngle += windAngleChange;
        if (windAngle > TWO_PI)
            windAngle -= TWO_PI;
        else if (windAngle < 0.0f)
            windAngle += TWO_PI;
        break;
    default: break; // NONE and Unused keep the angle
    }
}

// Returns false when effects are off, when a system marked destroyed has no live particle, or when
// a finite lifetime has run out and no particle is left. In other cases the system still has work
// to do.
bool ParticleSystem::update(int32_t localPlayerIndex)
{
    if (!effectsOn())
        return false;
    // Nothing else runs during the initial delay, not even in the step that brings it to 0. With a
    // delay of 2, two updates return here and the third may emit.
    if (m_initialDelayLeft != 0) {
        if (--m_initialDelayLeft == 0)
            m_startTimestamp = clientFrame();
        return true;
    }
    updateWindAngle();

    const Matrix3D* parent = nullptr;
    // Decided afresh in each step. A hidden system emits nothing, but its particles go on moving
    // and ageing.
    m_hidden = false;
    if (m_followedDrawableId != INVALID_DRAWABLE_ID) {
        const Drawable* drawable =
            TheGameClient != nullptr ? TheGameClient->drawableById(m_followedDrawableId) : nullptr;
        if (drawable == nullptr) {
            // The followed thing is gone: the system is marked destroyed but the step goes on, so
            // that its particles can live out their time.
            m_followedDrawableId = INVALID_DRAWABLE_ID;
            markDestroyed();
        } else {
            m_hidden = drawable->isShroudHidden();
            parent = drawable->getTransform();
            // The last two positions are kept because emitParticle spreads a burst along the way
            // between them.
            m_previousPosition = m_currentPosition;
            m_currentPosition = *drawable->getPosition();
        }
    } else if (m_followedObjectId != INVALID_ID) {
        const Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_followedObjectId) : nullptr;
        if (object == nullptr) {
            m_followedObjectId = INVALID_ID;
            markDestroyed();
        } else {
            m_hidden = object->getShroudedStatus(localPlayerIndex) > 2;
            // The drawable's transform is preferred where the object has one; the position below
            // is the object's own.
            parent =
                object->getDrawable() != nullptr ? object->getDrawable()->getTransform() : object->getTransformMatrix();
            m_previousPosition = m_currentPosition;
            m_currentPosition = *object->getPosition();
        }
    }

    if (clientFrame() == m_startTimestamp)
        logAction(clientFrame(), "particle", m_template != nullptr ? m_template->getName().str() : "unknown",
                  m_currentPosition.x, m_currentPosition.y, m_currentPosition.z);

    // With a parent, the local transform is an offset in the parent's axes, hence parent * local
    // in this order. m_localTransformIsWorld makes it absolute and leaves the parent's transform
    // out.
    if (parent != nullptr) {
        if (m_localTransformIsWorld)
            m_worldTransform = m_localTransform;
        else if (m_localTransformIsIdentity)
            m_worldTransform = *parent;
        else
            m_worldTransform = *parent * m_localTransform;
        m_worldTransformIsIdentity = false;
    } else if (m_localTransformIsIdentity) {
        // The matrix is not written in this case; the flag makes emitParticle skip the
        // transformation.
        m_worldTransformIsIdentity = true;
    } else {
        m_worldTransform = m_localTransform;
        m_worldTransformIsIdentity = false;
    }

    // Has to follow the transform above, whose translation it replaces; the rotation stays. The
    // position is copied, so nothing here keeps a reference into the carrier's system.
    if (m_carrierParticle != nullptr) {
        const Coord3D carrier = m_carrierParticle->state().position;
        m_worldTransform.Set_Translation(toVector(carrier));
        m_worldTransformIsIdentity = false;
        m_previousPosition = m_currentPosition;
        m_currentPosition = carrier;
    }

    // A system with a master does not emit by itself: the master makes its particles in emitBurst.
    if (!m_isDestroyed && (m_systemLifetimeLeft != 0 || m_isForever) && !m_hidden && !m_isStopped &&
        m_masterSystem == nullptr) {
        // The delay counts the updates between two bursts: after a delay of 3, three updates count
        // down and the fourth emits again.
        if (m_burstDelayLeft == 0) {
            emitBurst();
            // Truncated both before and after the coefficient: a draw of 2.9 with coefficient 1.5
            // gives 2 * 1.5 = 3 steps.
            const float delay =
                static_cast<float>(truncatedUnsigned(burstDelay.getClientValue())) * m_burstDelayCoefficient;
            m_burstDelayLeft = truncatedUnsigned(delay);
        } else {
            --m_burstDelayLeft;
        }
    }

    // Runs after the burst, so new particles make their first move in the step that created them.
    updateParticles();

    if (m_isDestroyed && m_liveCount == 0)
        return false;
    if (m_isForever)
        return true;
    // Counted down after the emission, so a lifetime of 1 still leaves one step in which a burst
    // can start.
    if (m_systemLifetimeLeft != 0)
        --m_systemLifetimeLeft;
    // A finite system that has run out stays until its last particle is gone.
    return m_liveCount > 0 || m_systemLifetimeLeft != 0;
}

void ParticleSystem::emitBurst()
{
    // The draw is truncated before the coefficient and the product again below, so a fraction of a
    // particle is dropped.
    const float drawn = static_cast<float>(truncatedUnsigned(burstCount.getClientValue())) * m_burstCountCoefficient;
    const int64_t maxParticles = TheWritableGlobalData != nullptr ? TheWritableGlobalData->maxParticleCount : 0;
    // With a MaxParticleCount of 2500 a burst of 5000 is cut to 2500, with one of 500 to 1000.
    const int64_t cap = std::max(maxParticles, MIN_BURST_CAP);
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(truncatedUnsigned(drawn), cap));
    for (uint32_t i = 0; i < count; ++i) {
        // info refers to the shared emission record and holds only until the next emission.
        // Dropped particles pass through here too, so they also advance the start size.
        const ParticleInfo& info = emitParticle(i, count);
        // Checked before the particle exists. Without a terrain the height can't be asked, and the
        // particle is kept.
        if (isEmitAboveGroundOnly && TheTerrainLogic != nullptr &&
            TheTerrainLogic->getGroundHeight(info.position.x, info.position.y) > info.position.z)
            continue;
        Particle* particle = createParticle(info, priority, false);
        // The manager may refuse the particle; then neither an attached system nor a slave
        // particle is made for it.
        if (particle == nullptr)
            continue;
        if (!attachedSystemName.isEmpty()) {
            if (const ParticleSystemTemplate* attached = m_manager.findTemplateByName(attachedSystemName)) {
                if (ParticleSystem* system = m_manager.createSystem(attached, true)) {
                    particle->m_attachedSystem = system;
                    system->attachToParticle(particle);
                }
            }
        }
        // Has to come after createParticle: slaveParticleInfo refills the record that info refers
        // to. The slave's particle is created with this system's priority.
        if (m_slaveSystem != nullptr)
            m_slaveSystem->createParticle(slaveParticleInfo(*this, *m_slaveSystem), priority, false);
    }
}

void ParticleSystem::compactParticles()
{
    // Moves the live slots down over the empty ones and keeps their order, oldest first: A, empty,
    // B, empty, C becomes A, B, C with indices 0, 1 and 2. Each moved particle gets its new
    // m_index, through which it finds its data.
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < m_particles.size(); ++slot) {
        Particle* particle = m_particles[slot];
        if (particle == nullptr)
            continue;
        if (kept != slot) {
            m_states[kept] = m_states[slot];
            m_keys[kept] = m_keys[slot];
            m_particles[kept] = particle;
            particle->m_index = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    m_states.resize(kept);
    m_keys.resize(kept);
    m_particles.resize(kept);
    m_deadCount = 0;
}

void ParticleSystem::updateParticles()
{
    // Compacts once a quarter of the slots are empty: with 100 slots at 25 dead, not at 24. This
    // is done before the loop, so no slot moves while it runs.
    if (static_cast<std::size_t>(m_deadCount) * 4 >= m_particles.size())
        compactParticles();
    if (m_particles.empty())
        return;
    WindFrame wind;
    wind.on = windMotion != WIND_MOTION_NOT_USED; // "NONE" still pushes, at a fixed angle
    if (wind.on) {
        // The centre is the system's local offset added to the position of the followed thing; the
        // offset is not turned with it.
        wind.centre = toCoord(m_localTransform.Get_Translation());
        const Coord3D* followed = nullptr;
        if (m_followedObjectId != INVALID_ID && TheGameLogic != nullptr) {
            if (const Object* object = TheGameLogic->findObjectByID(m_followedObjectId))
                followed = object->getPosition();
        } else if (m_followedDrawableId != INVALID_DRAWABLE_ID && TheGameClient != nullptr) {
            if (const Drawable* drawable = TheGameClient->drawableById(m_followedDrawableId))
                followed = drawable->getPosition();
        }
        if (followed != nullptr)
            wind.centre = {wind.centre.x + followed->x, wind.centre.y + followed->y, wind.centre.z + followed->z};
        // The angle is the same for the whole step, so sine and cosine are worked out once and not
        // per particle.
        wind.cosine = std::cos(windAngle);
        wind.sine = std::sin(windAngle);
    }
    const uint32_t now = clientFrame();
    for (std::size_t slot = 0; slot < m_states.size(); ++slot) {
        ParticleState& state = m_states[slot];
        if (!state.alive)
            continue;
        // Added anew in each step, because updateParticleRecord clears the acceleration after
        // using it.
        if (gravity != 0.0f)
            state.acceleration.z += gravity;
        // Deleting only empties the slot through particleDestroyed. The arrays keep their size, so
        // the loop's index and the references into them stay good.
        if (!updateParticleRecord(state, m_keys[slot], wind, now))
            delete m_particles[slot];
    }
}

bool ParticleSystem::updateParticleRecord(ParticleState& s, const ParticleKeyRecord& keys, const WindFrame& wind,
                                          uint32_t now)
{
    // The acceleration is added before the damping, and the position then uses the new velocity:
    // velocity 10, acceleration -1 and damping 0.5 give 4.5.
    s.velocity.x = (s.velocity.x + s.acceleration.x) * s.velocityDamping;
    s.velocity.y = (s.velocity.y + s.acceleration.y) * s.velocityDamping;
    s.velocity.z = (s.velocity.z + s.acceleration.z) * s.velocityDamping;
    // The drift moves the position without entering the velocity, so damping does not wear it
    // down.
    s.position.x += s.velocity.x + driftVelocity.x;
    s.position.y += s.velocity.y + driftVelocity.y;
    s.position.z += s.velocity.z + driftVelocity.z;

    if (wind.on) {
        // The distance is measured in three dimensions, but the push acts in x and y alone.
        const Coord3D offset{s.position.x - wind.centre.x, s.position.y - wind.centre.y, s.position.z - wind.centre.z};
        const float distance = length(offset);
        if (distance < WIND_REACH) {
            // With the randomness of 0.7 to 1.3 that emitParticle draws, the full push is 1.4 to
            // 2.6 units per step.
            float strength = s.windRandomness * 2.0f;
            if (distance > WIND_FULL_STRENGTH_REACH)
                strength *= 1.0f - (distance - WIND_FULL_STRENGTH_REACH) / (WIND_REACH - WIND_FULL_STRENGTH_REACH);
            s.position.x += strength * wind.cosine;
            s.position.y += strength * wind.sine;
        }
    }

    s.angleZ += s.angularRateZ;
    s.angularRateZ *= s.angularDamping;

    if (s.upTowardsEmitter) {
        const float dx = s.position.x - s.emitterPosition.x;
        const float dy = s.position.y - s.emitterPosition.y;
        const float planar = std::sqrt(dx * dx + dy * dy);
        float angle = 0.0f;
        if (planar != 0.0f) {
            if (dy == 0.0f)
                angle = dx > 0.0f ? PI : 0.0f;
            else {
                // Rounding can carry the quotient just past 1, where acos gives NaN, hence the
                // clamp. acos covers 0 to PI only, so the sign of dx picks the side: offset (1, 1)
                // gives PI / 4 and a final 1.25 PI, offset (-1, 1) gives 0.75 PI.
                angle = std::acos(std::clamp(dy / planar, -1.0f, 1.0f));
                if (dx <= 0.0f)
                    angle = -angle;
            }
        }
        // Replaces the spin added above. A particle straight over or under its emitter gets PI.
        s.angleZ = PI + angle;
    }

    s.size += s.sizeRate;
    s.sizeRate *= s.sizeRateDamping;

    // Additive particles keep the alpha they started with; their visibility is judged by colour at
    // the end.
    if (shader != PARTICLE_SHADER_ADDITIVE) {
        s.alpha += s.alphaRate;
        if (s.alphaTargetFrame == 0) {
            s.alphaRate = 0.0f;
        } else if (now - s.createTimestamp >= s.alphaTargetFrame) {
            // Key frames are ages counted from creation. At the key's age the alpha is set to the
            // key's exact value, which removes the rounding error of the added rates, and the rate
            // towards the next key is worked out.
            s.alpha = keys.alphaKeys[s.alphaTargetKey].value;
            ++s.alphaTargetKey;
            computeAlphaRate(s, keys);
        }
        s.alpha = std::clamp(s.alpha, 0.0f, 1.0f);
    }

    for (int channel = 0; channel < 3; ++channel)
        s.color[channel] += s.colorRate[channel];
    if (s.colorTargetFrame == 0) {
        s.colorRate[0] = s.colorRate[1] = s.colorRate[2] = 0.0f;
    } else if (now - s.createTimestamp >= s.colorTargetFrame) {
        // Unlike alpha, the colour is not set to the key's value, so what colorScale has added
        // stays in.
        ++s.colorTargetKey;
        computeColorRate(s, keys);
    }
    // The scale is added in each step and so builds up: with 0.02, a channel at 0.5 without a key
    // rate reaches 0.6 after five steps.
    for (float& channel : s.color)
        channel = std::clamp(channel + s.colorScale, 0.0f, 1.0f);

    // An acceleration lasts for one step.
    s.acceleration = {};

    // A lifetime of 0 sets no limit; such a particle ends through the tests below. A lifetime of 1
    // ends in the first update.
    if (s.lifetimeLeft != 0 && --s.lifetimeLeft == 0)
        return false;

    // Ends particles that can no longer be seen, by the way each shader blends.
    switch (shader) {
    // Black adds nothing to the picture, but a particle with a colour key still pending may
    // brighten again and is kept.
    case PARTICLE_SHADER_ADDITIVE: return !(s.colorTargetFrame == 0 && s.color[0] + s.color[1] + s.color[2] <= 0.06f);
    // Applies even with alpha keys pending: a particle that starts at alpha 0 has to reach 0.02 in
    // its first step.
    case PARTICLE_SHADER_ALPHA: return s.alpha >= 0.02f;
    case PARTICLE_SHADER_ALPHA_TEST: return true;
    // Multiplying by white changes nothing. Three channels at 0.99 give about 0.970 and end the
    // particle; at 0.98 they give about 0.941 and keep it.
    case PARTICLE_SHADER_MULTIPLY: return !(s.colorTargetFrame == 0 && s.color[0] * s.color[1] * s.color[2] > 0.95f);
    default: return false; // NONE
    }
}

// Sets the rate and frame for the current target key, so it has to be called after each change of
// alphaTargetKey.
void ParticleSystem::computeAlphaRate(ParticleState& s, const ParticleKeyRecord& keys)
{
    const int32_t k = s.alphaTargetKey;
    // The range test comes first because the target may lie one past the last key. A frame of 0
    // ends the list: if key 1 has it, the alpha stays constant.
    if (k >= 1 && k < MAX_KEYFRAMES && keys.alphaKeys[k].frame != 0) {
        s.alphaTargetFrame = keys.alphaKeys[k].frame;
        s.alphaRate = keyRate(keys.alphaKeys[k - 1].value, keys.alphaKeys[k].value, keys.alphaKeys[k - 1].frame,
                              keys.alphaKeys[k].frame);
    } else {
        s.alphaTargetFrame = 0;
        s.alphaRate = 0.0f;
    }
}

// Works like computeAlphaRate, with one target key and frame shared by the three channels.
void ParticleSystem::computeColorRate(ParticleState& s, const ParticleKeyRecord& keys)
{
    const int32_t k = s.colorTargetKey;
    if (k >= 1 && k < MAX_KEYFRAMES && keys.colorKeys[k].frame != 0) {
        const ParticleKeyRecord::ColorKey& from = keys.colorKeys[k - 1];
        const ParticleKeyRecord::ColorKey& to = keys.colorKeys[k];
        s.colorTargetFrame = to.frame;
        s.colorRate[0] = keyRate(from.red, to.red, from.frame, to.frame);
        s.colorRate[1] = keyRate(from.green, to.green, from.frame, to.frame);
        s.colorRate[2] = keyRate(from.blue, to.blue, from.frame, to.frame);
    } else {
        s.colorTargetFrame = 0;
        s.colorRate[0] = s.colorRate[1] = s.colorRate[2] = 0.0f;
    }
}

// ---- Emission

Coord3D ParticleSystem::computeEmissionPosition() const
{
    // The point is in the system's own coordinates; emitParticle applies the world transform.
    Coord3D point;
    switch (volumeType) {
    case EMISSION_VOLUME_LINE: {
        // One draw for the three axes keeps the point on the line.
        const float t = getClientRandomReal(0.0f, 1.0f);
        point = {volumeFirst.x + (volumeSecond.x - volumeFirst.x) * t,
                 volumeFirst.y + (volumeSecond.y - volumeFirst.y) * t,
                 volumeFirst.z + (volumeSecond.z - volumeFirst.z) * t};
        break;
    }
    case EMISSION_VOLUME_BOX: {
        // The box is given by half its extent on each axis and lies around the origin.
        const Coord3D& half = volumeFirst;
        if (!isHollow) {
            point = {getClientRandomReal(-half.x, half.x), getClientRandomReal(-half.y, half.y),
                     getClientRandomReal(-half.z, half.z)};
            break;
        }
        // One of the six faces; the coordinate across it is fixed at -half or +half.
        const int face = getClientRandomInt(0, 5);
        // The lowest bit of the face picks the side and the rest the axis: face 3 is axis 1 on the
        // positive side, so y becomes +half.y.
        const float sign = (face & 1) != 0 ? 1.0f : -1.0f;
        point = {getClientRandomReal(-half.x, half.x), getClientRandomReal(-half.y, half.y),
                 getClientRandomReal(-half.z, half.z)};
        switch (face / 2) {
        case 0: point.x = sign * half.x; break;
        case 1: point.y = sign * half.y; break;
        default: point.z = sign * half.z; break;
        }
        break;
    }
    case EMISSION_VOLUME_SPHERE: {
        const float radius = volumeFirst.x;
        // For a filled sphere the radius itself is drawn, so with even draws the points lie denser
        // near the centre.
        point = scaled(randomUnitVector(), isHollow ? radius : getClientRandomReal(0.0f, radius));
        break;
    }
    case EMISSION_VOLUME_CYLINDER: {
        // The first volume value is the radius, the second the full length along z.
        const float radius = volumeFirst.x;
        const float halfLength = volumeFirst.y / 2.0f;
        const float angle = getClientRandomReal(0.0f, TWO_PI);
        const float r = isHollow ? radius : getClientRandomReal(0.0f, radius);
        point = {std::cos(angle) * r, std::sin(angle) * r, getClientRandomReal(-halfLength, halfLength)};
        break;
    }
    default: break; // POINT and NONE: the origin
    }
    // Only half of the effect follows the particle scale: 1 leaves the point alone, 0.5 gives a
    // factor of 0.75 and 0 one of 0.5.
    return scaled(point, 0.5f * particleScale() + 0.5f);
}

// Works in the system's own axes like the position. The emitted point matters only for the outward
// type, which takes its direction from it.
Coord3D ParticleSystem::computeEmissionVelocity(const Coord3D& point) const
{
    Coord3D v;
    switch (velocityType) {
    case EMISSION_VELOCITY_ORTHO:
        v = {velocity[0].getClientValue(), velocity[1].getClientValue(), velocity[2].getClientValue()};
        break;
    case EMISSION_VELOCITY_SPHERICAL: v = scaled(randomUnitVector(), velocity[0].getClientValue()); break;
    case EMISSION_VELOCITY_HEMISPHERICAL: {
        Coord3D direction;
        // z is drawn from 0 to 1, so the direction does not point below the system's horizontal
        // plane.
        do {
            direction = {getClientRandomReal(-1.0f, 1.0f), getClientRandomReal(-1.0f, 1.0f),
                         getClientRandomReal(0.0f, 1.0f)};
        } while (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f);
        v = scaled(normalised(direction), velocity[0].getClientValue());
        break;
    }
    case EMISSION_VELOCITY_CYLINDRICAL: {
        const float angle = getClientRandomReal(0.0f, TWO_PI);
        const float speed = velocity[0].getClientValue();
        // The first value is the speed away from the axis, the second the speed along it.
        v = {std::cos(angle) * speed, std::sin(angle) * speed, velocity[1].getClientValue()};
        break;
    }
    case EMISSION_VELOCITY_OUTWARD: {
        // Both values are drawn before the volume is looked at, so the outward type takes these
        // two draws for any volume.
        const float speed = velocity[0].getClientValue();
        const float other = velocity[1].getClientValue();
        switch (volumeType) {
        case EMISSION_VOLUME_POINT: v = scaled(randomUnitVector(), speed); break;
        case EMISSION_VOLUME_LINE: {
            // A line of length 0 has no direction: no velocity.
            const Coord3D d = normalised(
                {volumeSecond.x - volumeFirst.x, volumeSecond.y - volumeFirst.y, volumeSecond.z - volumeFirst.z});
            // p is level and at right angles to the line, and q is the cross product of the line
            // and p. For a line along x, p is +y and q is +z, so the two speeds act sideways and
            // upwards.
            const Coord3D p{-d.y, d.x, 0.0f};
            const Coord3D q{d.y * p.z - d.z * p.y, d.z * p.x - d.x * p.z, d.x * p.y - d.y * p.x};
            v = {p.x * speed + q.x * other, p.y * speed + q.y * other, p.z * speed + q.z * other};
            break;
        }
        case EMISSION_VOLUME_BOX:
        // A point exactly in the centre has no direction and gets no velocity.
        case EMISSION_VOLUME_SPHERE: v = scaled(normalised(point), speed); break;
        case EMISSION_VOLUME_CYLINDER: {
            // Without z the first speed acts straight away from the axis; the second is the speed
            // along it.
            Coord3D planar{point.x, point.y, 0.0f};
            if (length(planar) > 0.0f)
                planar = normalised(planar);
            v = {planar.x * speed, planar.y * speed, other};
            break;
        }
        default: break; // no volume: no direction, so no velocity
        }
        break;
    }
    default: break;
    }
    // Uses the same damped scale as the position. The coefficients act on the system's own axes,
    // before emitParticle turns the velocity.
    const float scale = 0.5f * particleScale() + 0.5f;
    return {v.x * scale * m_velocityCoefficient.x, v.y * scale * m_velocityCoefficient.y,
            v.z * scale * m_velocityCoefficient.z};
}

// Fills the one shared record and returns a reference to it, so a caller that needs two results
// must copy the first. It also changes the system: the start size grows and the first position is
// used up.
const ParticleInfo& ParticleSystem::emitParticle(uint32_t index, uint32_t count)
{
    ParticleInfo& info = theEmissionRecord;
    const Coord3D point = computeEmissionPosition();
    const Coord3D v = computeEmissionVelocity(point);
    if (!m_worldTransformIsIdentity) {
        // In the first emission there is no earlier position; taking the current one keeps the
        // burst from being stretched from a stale point.
        if (m_isFirstPosition) {
            m_previousPosition = m_currentPosition;
            m_isFirstPosition = false;
        }
        // Spreads the burst along the way of the last step. With 4 particles the factors are 1,
        // 0.75, 0.5 and 0.25: the first sits at the previous position, the later ones nearer to
        // the current. max keeps a count of 0 from dividing by zero.
        const float back = 1.0f - static_cast<float>(index) / static_cast<float>(std::max<uint32_t>(count, 1));
        const Coord3D placed = toCoord(m_worldTransform.Transform_Vector(toVector(point)));
        info.position = {placed.x - (m_currentPosition.x - m_previousPosition.x) * back,
                         placed.y - (m_currentPosition.y - m_previousPosition.y) * back,
                         placed.z - (m_currentPosition.z - m_previousPosition.z) * back};
        // A velocity is a direction, so it is only rotated and does not take the translation.
        info.velocity = toCoord(m_worldTransform.Rotate_Vector(toVector(v)));
    } else {
        info.position = point;
        info.velocity = v;
    }
    info.velocityDamping = velocityDamping.getClientValue();
    info.angularDamping = angularDamping.getClientValue();
    info.angleX = angleX.getClientValue();
    info.angleY = angleY.getClientValue();
    info.angleZ = angleZ.getClientValue();
    info.angularRateX = angularRateX.getClientValue();
    info.angularRateY = angularRateY.getClientValue();
    info.angularRateZ = angularRateZ.getClientValue();
    info.sizeRateDamping = sizeRateDamping.getClientValue();
    info.lifetime = truncatedUnsigned(lifetime.getClientValue());

    const float scale = m_sizeCoefficient * particleScale();
    // The accumulated part is added after the scaling and is not scaled itself.
    info.size = size.getClientValue() * scale + m_accumulatedStartSize;
    info.sizeRate = sizeRate.getClientValue() * scale;
    // Grows after its use, so the first particle has no extra: a rate of 2 gives 0, 2, 4 and so on
    // up to the limit.
    m_accumulatedStartSize += startSizeRate.getClientValue();
    if (m_accumulatedStartSize != 0.0f)
        m_accumulatedStartSize = std::min(m_accumulatedStartSize, MAX_ACCUMULATED_START_SIZE);

    for (int key = 0; key < MAX_KEYFRAMES; ++key) {
        // Each particle draws its own alpha values, while the colour keys are copied as they are.
        info.alphaKeys[key] = {alphaKeys[key].value.getClientValue(), alphaKeys[key].frame};
        info.colorKeys[key] = colorKeys[key];
    }
    info.colorScale = colorScale.getClientValue();
    info.emitterPosition = toCoord(m_worldTransform.Get_Translation());
    info.windRandomness = getClientRandomReal(0.7f, 1.3f);
    info.particleUpTowardsEmitter = isParticleUpTowardsEmitter;
    return info;
}

const ParticleInfo& ParticleSystem::slaveParticleInfo(ParticleSystem& master, ParticleSystem& slave)
{
    // Must be a copy: the slave's emission below writes into the same record. Index 1 of 1 makes
    // the spreading factor 0, so the particle sits at the current position.
    const ParticleInfo fromMaster = master.emitParticle(1, 1);
    ParticleInfo& info = theEmissionRecord;
    slave.emitParticle(1, 1); // fills the record with the slave's looks
    // Where the particle is and how it moves come from the master. The offset is added along the
    // world's axes, after the master's rotation has been applied.
    info.position = {fromMaster.position.x + slave.slavePosOffset.x, fromMaster.position.y + slave.slavePosOffset.y,
                     fromMaster.position.z + slave.slavePosOffset.z};
    info.velocity = fromMaster.velocity;
    info.emitterPosition = fromMaster.emitterPosition;
    info.velocityDamping = fromMaster.velocityDamping;
    info.windRandomness = fromMaster.windRandomness;
    info.particleUpTowardsEmitter = fromMaster.particleUpTowardsEmitter;
    // The sizes multiply, so the slave's values work as factors: a master of 2 and a slave of 3
    // give 6.
    info.size *= fromMaster.size;
    info.sizeRate *= fromMaster.sizeRate;
    info.sizeRateDamping *= fromMaster.sizeRateDamping;
    return info;
}

Particle* ParticleSystem::createParticle(const ParticleInfo& info, int32_t particlePriority, bool forced)
{
    // forced goes past the manager's admission; loading uses it, as a saved particle has to be
    // made in any case.
    if (!forced && !m_manager.admitsParticle(*this, particlePriority))
        return nullptr;
    auto* particle = new Particle(this); // from "ParticlePool"
    // Registration comes before the record, which is why the destructor tests m_inSystem on its
    // own.
    m_manager.addParticle(particle, particlePriority);
    addParticleRecord(particle, info);
    return particle;
}

void ParticleSystem::addParticleRecord(Particle* particle, const ParticleInfo& info)
{
    // A second record would leave the first slot pointing at a particle that no longer knows it.
    if (particle->m_inSystem)
        return;
    ParticleState state{};
    state.position = info.position;
    state.velocity = info.velocity;
    state.emitterPosition = info.emitterPosition;
    state.velocityDamping = info.velocityDamping;
    state.angleZ = info.angleZ;
    state.angularRateZ = info.angularRateZ;
    state.angularDamping = info.angularDamping;
    state.size = info.size;
    state.sizeRate = info.sizeRate;
    state.sizeRateDamping = info.sizeRateDamping;
    state.colorScale = info.colorScale;
    state.windRandomness = info.windRandomness;
    state.upTowardsEmitter = info.particleUpTowardsEmitter;
    state.lifetimeLeft = info.lifetime;

    ParticleKeyRecord keys{};
    for (int key = 0; key < MAX_KEYFRAMES; ++key) {
        keys.alphaKeys[key] = {info.alphaKeys[key].value, info.alphaKeys[key].frame};
        keys.colorKeys[key] = {info.colorKeys[key].red, info.colorKeys[key].green, info.colorKeys[key].blue,
                               info.colorKeys[key].frame};
    }
    keys.initialLifetime = info.lifetime;

    // The particle starts on key 0 and heads for key 1. The target key must be set before the rate
    // is computed from it.
    state.alpha = keys.alphaKeys[0].value;
    state.alphaTargetKey = 1;
    computeAlphaRate(state, keys);
    state.color[0] = keys.colorKeys[0].red;
    state.color[1] = keys.colorKeys[0].green;
    state.color[2] = keys.colorKeys[0].blue;
    state.colorTargetKey = 1;
    computeColorRate(state, keys);
    // The key frames count from here.
    state.createTimestamp = clientFrame();
    state.particleNumber = m_particleCounter++;
    state.alive = true;

    // The index is the size before the append. The three arrays must grow together, or a
    // particle's index would lead to another one's data.
    particle->m_index = static_cast<uint32_t>(m_particles.size());
    m_states.push_back(state);
    m_keys.push_back(keys);
    m_particles.push_back(particle);
    particle->m_inSystem = true;
    ++m_liveCount;
}

void ParticleSystem::particleDestroyed(Particle* particle)
{
    // The particle must really be the one in its slot; otherwise the counts below would go wrong.
    const uint32_t slot = particle->m_index;
    if (slot >= m_particles.size() || m_particles[slot] != particle)
        return;
    // The slot is only marked empty and goes away in compactParticles. That keeps the other
    // indices fixed while updateParticles is in its loop.
    m_states[slot].alive = false;
    m_particles[slot] = nullptr;
    particle->m_inSystem = false;
    ++m_deadCount;
    --m_liveCount;
}

// ---- Save and load

void ParticleSystem::xfer(Xfer& xfer)
{
    // The order of the fields is the stored layout. Links to other systems go out as ids and are
    // resolved in loadPostProcess.
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    ParticleSystemInfo::xfer(xfer);
    xfer.xferUnsignedInt(m_systemId);
    xfer.xferDrawableID(m_followedDrawableId);
    xfer.xferObjectID(m_followedObjectId);
    xfer.xferBool(m_localTransformIsIdentity);
    xferMatrixRows(xfer, m_localTransform);
    xfer.xferBool(m_worldTransformIsIdentity);
    xferMatrixRows(xfer, m_worldTransform);
    xfer.xferUnsignedInt(m_burstDelayLeft);
    xfer.xferUnsignedInt(m_initialDelayLeft);
    xfer.xferUnsignedInt(m_startTimestamp);
    xfer.xferUnsignedInt(m_systemLifetimeLeft);
    xfer.xferUnsignedInt(m_particleCounter);
    xfer.xferBool(m_isForever);
    xfer.xferReal(m_accumulatedStartSize);
    xfer.xferBool(m_isStopped);
    xfer.xferCoord3D(m_velocityCoefficient);
    xfer.xferReal(m_burstCountCoefficient);
    xfer.xferReal(m_burstDelayCoefficient);
    xfer.xferReal(m_sizeCoefficient);
    xfer.xferCoord3D(m_currentPosition);
    xfer.xferCoord3D(m_previousPosition);
    xfer.xferBool(m_isFirstPosition);
    xfer.xferUnsignedInt(m_slaveSystemId);
    xfer.xferUnsignedInt(m_masterSystemId);
    // A copy, because a load reads into it while m_liveCount must go on counting the particles
    // that really exist.
    uint32_t count = m_liveCount;
    xfer.xferUnsignedInt(count);
    if (xfer.mode() == XFER_MODE_SAVE) {
        // The slots are walked oldest first and empty ones are skipped, so as many particles are
        // written as the count says.
        for (Particle* particle : m_particles)
            if (particle != nullptr)
                xfer.xferSnapshot(particle);
        return;
    }
    // Past this point only a load with particles goes on.
    if (xfer.mode() != XFER_MODE_LOAD || count == 0)
        return;
    if (m_liveCount != 0)
        throw XFER_STATUS_LIST_NOT_EMPTY;
    // One creation record serves every particle; the emission's side effects on the loaded state
    // are undone so that the loaded system saves as it was saved.
    const float accumulated = m_accumulatedStartSize;
    const bool firstPosition = m_isFirstPosition;
    const Coord3D previous = m_previousPosition;
    const ParticleInfo info = emitParticle(0, 1);
    m_accumulatedStartSize = accumulated;
    m_isFirstPosition = firstPosition;
    m_previousPosition = previous;
    // Each particle is made once its bytes are there to read: a count beyond the bytes left ends in
    // a short read after one particle. The particles bring their own numbers.
    const uint32_t counter = m_particleCounter;
    // Forced, because a refused particle would leave its bytes unread and shift everything after
    // them. The record's values mostly serve as a start that Particle::xfer overwrites.
    for (uint32_t entry = 0; entry < count; ++entry)
        xfer.xferSnapshot(createParticle(info, priority, true));
    // Creating the particles has advanced the counter; it goes back to the saved value so that
    // numbering continues where it stopped.
    m_particleCounter = counter;
}

void ParticleSystem::loadPostProcess()
{
    // Every link is made on both sides at once (by whichever of the two comes first), so a refusal
    // halfway leaves no one-sided pointer. A second run is refused.
    if (m_linksResolved)
        throw SAVE_CODE_INVALID_DATA;
    // Set before the checks, so a call that fails can't be repeated either.
    m_linksResolved = true;
    if (m_slaveSystemId != INVALID_PARTICLE_SYSTEM_ID) {
        // The slave must exist, be alive and name this system as its master; a link stated by one
        // side alone is refused.
        ParticleSystem* slave = m_manager.findSystemById(m_slaveSystemId);
        if (slave == nullptr || slave->isDestroyed() || slave == this || slave->m_masterSystemId != m_systemId)
            throw SAVE_CODE_INVALID_DATA;
        // If the slave came first, it has already linked both sides and nothing is left to do. A
        // pointer to some other system on either side is refused.
        if (m_slaveSystem != slave || slave->m_masterSystem != this) {
            if (m_slaveSystem != nullptr || slave->m_masterSystem != nullptr)
                throw SAVE_CODE_INVALID_DATA;
            // The chain below may not come back here.
            int steps = 0;
            // Walks down from the slave: meeting this system again would close a ring, in which
            // walks along the slaves would find no end. The step limit also stops a ring that does
            // not pass through here.
            for (const ParticleSystem* below = slave->m_slaveSystem; below != nullptr; below = below->m_slaveSystem)
                if (below == this || ++steps > MAX_SLAVE_DEPTH)
                    throw SAVE_CODE_INVALID_DATA;
            m_slaveSystem = slave;
            slave->m_masterSystem = this;
        }
    }
    if (m_masterSystemId != INVALID_PARTICLE_SYSTEM_ID) {
        // The same from the other side, for a slave whose master has not yet made the link.
        ParticleSystem* master = m_manager.findSystemById(m_masterSystemId);
        if (master == nullptr || master->isDestroyed() || master == this || master->m_slaveSystemId != m_systemId)
            throw SAVE_CODE_INVALID_DATA;
        if (m_masterSystem != master || master->m_slaveSystem != this) {
            if (m_masterSystem != nullptr || master->m_slaveSystem != nullptr)
                throw SAVE_CODE_INVALID_DATA;
            int steps = 0;
            // Here the new link goes in above, so the walk starts at this system's own slave and
            // looks for the master.
            for (const ParticleSystem* below = m_slaveSystem; below != nullptr; below = below->m_slaveSystem)
                if (below == master || ++steps > MAX_SLAVE_DEPTH)
                    throw SAVE_CODE_INVALID_DATA;
            m_masterSystem = master;
            master->m_slaveSystem = this;
        }
    }
}
