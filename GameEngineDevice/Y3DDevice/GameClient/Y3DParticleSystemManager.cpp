/*
 * Draws the particle systems once per queued frame and adds up the figures for the timing line.
 * doParticles leads the way: it sets the tint, finds the visible box, packs the systems fit for
 * instancing into one shared record array with a Batch for each, then walks the system list again
 * to draw. In that second walk a system goes to its batch, to the CPU path or into the smudge set,
 * and the snow and smudge managers follow. Both walks must see the list in the same order, because
 * batches are matched to systems by a cursor that only moves forward. The point group and the
 * streak may be released before the manager itself, so the drawing code tests them for null.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.h"

#include "BaseLib/Boxes.h"
#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/SmudgeManager.h"
#include "GameEngine/GameClient/SnowManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSmudgeManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSnowManager.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <strings.h>

namespace {

// These types are kept out of instancing: drawable systems are skipped in doParticles, streak and
// volume systems take the CPU path.
constexpr int32_t PARTICLE_TYPE_DRAWABLE = 2;
constexpr int32_t PARTICLE_TYPE_STREAK = 3;
constexpr int32_t PARTICLE_TYPE_VOLUME = 4;
constexpr uint32_t VOLUME_LAYERS = 6;

// The render state of a particle shader type: textured, depth less-or-equal, culled, colour
// modulated by the vertex colour.
uint32_t shaderBits(int32_t shaderType)
{
    using S = ShaderClass;
    const uint32_t common =
        S::PASS_LEQUAL | S::COLOR_WRITE | (1u << S::PRIMARY_GRADIENT_SHIFT) | S::TEXTURING | S::CULL;
    // The blend pairs give source + target for additive, a weighted mix for alpha, and source *
    // target for multiply. With a source of 0.5 on a target of 0.4, additive yields 0.9 and
    // multiply 0.2; alpha blending at 0.25 yields 0.125 + 0.3 = 0.425.
    switch (shaderType) {
    case PARTICLE_SHADER_ADDITIVE:
        return common | (S::SRCBLEND_ONE << S::SRC_BLEND_SHIFT) | (S::DSTBLEND_ONE << S::DST_BLEND_SHIFT);
    case PARTICLE_SHADER_ALPHA:
        return common | (S::SRCBLEND_SRC_ALPHA << S::SRC_BLEND_SHIFT) |
               (S::DSTBLEND_ONE_MINUS_SRC_ALPHA << S::DST_BLEND_SHIFT);
    // The one type that writes depth: pixels passing the alpha test replace the target, so they
    // can hide what is drawn behind them later.
    case PARTICLE_SHADER_ALPHA_TEST:
        return common | S::DEPTH_WRITE | S::ALPHA_TEST | (S::SRCBLEND_ONE << S::SRC_BLEND_SHIFT) |
               (S::DSTBLEND_ZERO << S::DST_BLEND_SHIFT);
    case PARTICLE_SHADER_MULTIPLY:
        return common | (S::SRCBLEND_ZERO << S::SRC_BLEND_SHIFT) | (S::DSTBLEND_SRC_COLOR << S::DST_BLEND_SHIFT);
    // Callers take 0 as "set no shader", and the renderer keeps the one it had.
    default: return 0;
    }
}

inline bool finite(const Vector3& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

// Moves the stored position along the velocity without changing the state. At x = 10 with velocity
// 4, a fraction of 0.5 gives 12, and 0 gives the stored 10.
Vector3 positionOf(const ParticleState& state, float fraction)
{
    return Vector3(state.position.x + fraction * state.velocity.x, state.position.y + fraction * state.velocity.y,
                   state.position.z + fraction * state.velocity.z);
}

// The caller owns the reference on the returned texture and must release it; null means no asset
// manager, an empty name or a failed lookup.
TextureClass* textureNamed(const AsciiString& name)
{
    return TheAssetManager != nullptr && !name.isEmpty() ? TheAssetManager->Get_Texture(name.str()) : nullptr;
}

inline uint8_t orientationByte(float angle)
{
    const float turns = 255.0f * angle / TWO_PI;
    if (!std::isfinite(turns))
        return 0;
    // Whole turns dropped first, so any angle converts without overflow.
    const float inTurn = turns >= 0.0f && turns < 256.0f ? turns : std::fmod(turns, 256.0f);
    // Going through a signed integer makes negative angles wrap: half a turn is 127.5 and becomes
    // 127, while minus a quarter turn is -63.75, becomes -63 and ends as 193.
    return static_cast<uint8_t>(static_cast<int32_t>(inTurn) & 0xFF);
}

// A colour channel clamped to [0, 1] (NaN: 0) times 255, truncated.
inline uint32_t channelByte(float v)
{
    const float c = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
    // Truncation means 0.5 gives 127, and just 1.0 or more reaches 255.
    return static_cast<uint32_t>(c * 255.0f);
}

// Grows the box by the particle's size on each axis and tests the centre against it. With a box
// centre of 0, an extent of 100 and a size of 5, a particle at 104 is kept and one at 106 dropped.
// A NaN coordinate fails the comparison and counts as outside.
inline bool insideCube(const Vector3& p, float size, const Vector3& centre, const Vector3& extent)
{
    return std::fabs(p.X - centre.X) <= size + extent.X && std::fabs(p.Y - centre.Y) <= size + extent.Y &&
           std::fabs(p.Z - centre.Z) <= size + extent.Z;
}

// The record of a particle; false for a non-finite position or size.
inline bool fillRecord(const ParticleState& state, const Vector3& position, PointGroupClass::Sprite_Record& out)
{
    // Tested before the first write, so a rejected particle leaves the slot untouched and the
    // caller can use it for the next one.
    if (!finite(position) || !std::isfinite(state.size))
        return false;
    out.position[0] = position.X;
    out.position[1] = position.Y;
    out.position[2] = position.Z;
    out.size = state.size;
    // Alpha lies in the top byte, then the three colour channels in order: alpha 1 with colour (1,
    // 0.5, 0) packs to 0xFFFF7F00.
    out.colour = (channelByte(state.alpha) << 24) | (channelByte(state.color[0]) << 16) |
                 (channelByte(state.color[1]) << 8) | channelByte(state.color[2]);
    out.orientation = orientationByte(state.angleZ);
    out.zero = 0;
    out.zeroWord = 0;
    return true;
}

} // namespace

Y3DParticleSystemManager::Y3DParticleSystemManager(DefinitionLoader* loader) : ParticleSystemManager(loader)
{
    // The destructor does not run for an object whose constructor throws, so the handler has to
    // free what was already created. The members start as null in the class, which lets
    // releaseRenderData work on a half-built object.
    try {
        m_pointGroup = new PointGroupClass();
        m_pointGroup->Set_Point_Mode(PointGroupClass::POINT_MODE_QUADS);
        m_pointGroup->Set_Flag(PointGroupClass::POINT_FLAG_WORLD_SPACE, true);
        m_streak = new StreakLineClass();
        m_positions = new ShareBufferClass<Vector3>(MAX_PARTICLES_PER_SYSTEM, "Y3DParticleSystemManager::positions");
        m_colours = new ShareBufferClass<Vector4>(MAX_PARTICLES_PER_SYSTEM, "Y3DParticleSystemManager::colours");
        m_sizes = new ShareBufferClass<float>(MAX_PARTICLES_PER_SYSTEM, "Y3DParticleSystemManager::sizes");
        m_orientations =
            new ShareBufferClass<uint8_t>(MAX_PARTICLES_PER_SYSTEM, "Y3DParticleSystemManager::orientations");
        // Has the same length as the shared arrays, because drawCpu writes it with the same index
        // and never grows it.
        m_packedColours.assign(MAX_PARTICLES_PER_SYSTEM, 0u);
    } catch (...) {
        releaseRenderData();
        Ref_Ptr_Release(m_positions);
        Ref_Ptr_Release(m_colours);
        Ref_Ptr_Release(m_sizes);
        Ref_Ptr_Release(m_orientations);
        throw;
    }
}

Y3DParticleSystemManager::~Y3DParticleSystemManager()
{
    releaseRenderData();
    Ref_Ptr_Release(m_positions);
    Ref_Ptr_Release(m_colours);
    Ref_Ptr_Release(m_sizes);
    Ref_Ptr_Release(m_orientations);
}

// Can run twice, first for the display and again from the destructor, because both pointers are
// null after the first call. The point group is deleted outright, while the streak is
// reference-counted and gives up one reference. The four arrays stay until the destructor.
void Y3DParticleSystemManager::releaseRenderData()
{
    delete m_pointGroup;
    m_pointGroup = nullptr;
    if (m_streak != nullptr)
        m_streak->Release_Ref();
    m_streak = nullptr;
}

void Y3DParticleSystemManager::recordSimulationTime(double milliseconds)
{
    ++m_ticks;
    m_simulationMs += milliseconds;
    // Adds the particle count at each tick, so dividing by the ticks later gives an average: 100
    // and then 300 particles print as 200.0.
    m_simulatedParticles += getParticleCount();
}

bool Y3DParticleSystemManager::formatTimingLine(std::string& out) const
{
    if (m_ticks == 0 && m_frames == 0)
        return false;
    // A divisor of 1 avoids dividing by zero when only ticks or only frames were counted; the
    // totals of the other half are still 0 and print as 0.
    const double ticks = m_ticks == 0 ? 1.0 : m_ticks;
    const double frames = m_frames == 0 ? 1.0 : m_frames;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "PARTIKELZEIT simulation %.4f ms je Tick (%u Ticks, %.1f Partikel) aufbereiten %.4f ms je Bild "
                  "(%u Bilder, %.1f Partikel sichtbar)",
                  m_simulationMs / ticks, m_ticks, m_simulatedParticles / ticks, m_drawMs / frames, m_frames,
                  m_visibleParticles / frames);
    out = text;
    return true;
}

float Y3DParticleSystemManager::extrapolationFraction(bool interpolates, int64_t lastStep, int64_t currentFrame,
                                                      float blend)
{
    // Systems already stepped in the current logic frame stand where they belong and must not be
    // pushed further. With a blend of 0.4 in frame 100, a last step in frame 99 gives 0.4 and one
    // in frame 100 gives 0.
    if (!interpolates || lastStep == currentFrame || !std::isfinite(blend))
        return 0.0f;
    return blend;
}

float Y3DParticleSystemManager::tintChannel(float sum, float afternoonSum)
{
    // Written as a negation so that a NaN afternoon sum also ends here, and a nearly black
    // afternoon cannot blow up the quotient. Above the limit, 0.7 against 1.0 gives 0.7, 0.1 gives
    // 0.2 and 2.0 gives 1.25.
    if (!(afternoonSum > 0.05f))
        return 1.0f;
    return std::clamp(sum / afternoonSum, 0.2f, 1.25f);
}

// Opens the file-local fillRecord to callers outside. fillBatch uses the inline function directly,
// so a change to the rule belongs there and not here; insideBox and insideCube stand in the same
// relation.
bool Y3DParticleSystemManager::makeRecord(const ParticleState& state, const Vector3& position,
                                          PointGroupClass::Sprite_Record& out)
{
    return fillRecord(state, position, out);
}

bool Y3DParticleSystemManager::insideBox(const Vector3& p, float size, const Vector3& centre, const Vector3& extent)
{
    return insideCube(p, size, centre, extent);
}

bool Y3DParticleSystemManager::isSmudgeTexture(const char* name)
{
    // Compares the first four letters without regard to case: "smudge.tga" matches, "smoke.tga"
    // does not, and a null name is no smudge.
    return name != nullptr && strncasecmp(name, "SMUD", 4) == 0;
}

void Y3DParticleSystemManager::visibleBox(RenderInfoClass& info, Vector3& centre, Vector3& extent)
{
    AxisBoxClass box;
    if (TheTerrainRenderObject != nullptr && TheTerrainRenderObject->cameraTerrainBox(info.Camera, &box)) {
        centre = box.Center;
        extent = box.Extent;
        return;
    }
    // Reached without a terrain or when it yields no box. The extent is far beyond map coordinates
    // but still finite, so adding a particle's size to it in insideCube does not overflow.
    centre = Vector3(0.0f, 0.0f, 0.0f);
    extent = Vector3(1.0e30f, 1.0e30f, 1.0e30f);
}

float Y3DParticleSystemManager::frameExtrapolation() const
{
    if (TheGameClient == nullptr || TheGameLogic == nullptr)
        return 0.0f;
    const float blend = TheGameClient->renderBlend();
    // A blend below 1 means the picture lies between two logic frames; at 1 or above the fraction
    // is 0 and stored positions are used.
    return extrapolationFraction(blend < 1.0f, lastStepFrame(), TheGameLogic->getFrame(), blend);
}

bool Y3DParticleSystemManager::instancingAvailable() const
{
    // The upload's result doubles as the test of the device, and it is not attempted when
    // instancing is switched off.
    return m_instancingAllowed && PointGroupClass::Upload_Sprite_Tables();
}

void Y3DParticleSystemManager::applyTint()
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr || (RenderDevice::Get_Effect_Settings().flags & EFFECT_PARTICLE_TINT) == 0)
        return;
    const int32_t timeOfDay = data->timeOfDay;
    // The time of day indexes the lighting table below, so values outside 1 to 4 must leave before
    // that.
    if (timeOfDay < 1 || timeOfDay > 4)
        return;
    const int32_t lights = std::clamp(data->numberGlobalLights, 0, 3);
    // Per channel, the ambient part of light 0 plus half the diffuse part of each counted light.
    // Ambient 0.2 with two lights of 0.6 and 0.4 sums to 0.7; with no lights the ambient part
    // stands alone.
    auto sums = [&](int32_t tod, float out[3]) {
        const TerrainLighting* l = data->terrainObjectsLighting[tod];
        out[0] = l[0].ambient.red, out[1] = l[0].ambient.green, out[2] = l[0].ambient.blue;
        for (int32_t i = 0; i < lights; ++i) {
            out[0] += 0.5f * l[i].diffuse.red;
            out[1] += 0.5f * l[i].diffuse.green;
            out[2] += 0.5f * l[i].diffuse.blue;
        }
    };
    float now[3];
    float afternoon[3];
    sums(timeOfDay, now);
    // The afternoon is the reference: in the afternoon itself both sums are equal and the tint is
    // 1. The fourth value stays 1, so alpha is not tinted.
    sums(TIME_OF_DAY_AFTERNOON, afternoon);
    const float tint[4] = {tintChannel(now[0], afternoon[0]), tintChannel(now[1], afternoon[1]),
                           tintChannel(now[2], afternoon[2]), 1.0f};
    RenderDevice::Set_Particle_Tint(tint);
}

// Culls and packs one system into its own slice of m_records, starting at batch.first. doParticles
// must have sized the array and set `first` beforehand, since nothing is grown here.
void Y3DParticleSystemManager::fillBatch(Batch& batch, const Vector3& centre, const Vector3& extent, float fraction)
{
    ParticleSystem& system = *batch.system;
    const std::vector<Particle*>& handles = system.particles();
    const std::vector<ParticleState>& states = system.states();
    const bool areaEffect = system.priority == PARTICLE_PRIORITY_AREA_EFFECT && system.isGroundAligned;
    PointGroupClass::Sprite_Record* out = m_records.data() + batch.first;
    // Must match the room doParticles reserves for the system, or the records would run into the
    // next batch's slice.
    const uint32_t capacity = std::min<uint32_t>(MAX_PARTICLES_PER_SYSTEM, static_cast<uint32_t>(states.size()));
    uint32_t count = 0;
    for (size_t i = 0; i < states.size() && count < capacity; ++i) {
        const ParticleState& state = states[i];
        // Handles and states run in parallel by index; an entry counts only with a handle and a
        // live state.
        if (handles[i] == nullptr || !state.alive)
            continue;
        const Vector3 at = positionOf(state, fraction);
        // The count moves on only when both tests pass, so visible records lie without gaps and a
        // rejected slot is filled by the next particle.
        if (insideCube(at, state.size, centre, extent) && fillRecord(state, at, out[count]))
            ++count;
    }
    batch.count = count;
    // Priority and alignment belong to the system, so either all its records count as area effect
    // or none.
    batch.groundAligned = areaEffect ? count : 0;
}

void Y3DParticleSystemManager::addSmudges(ParticleSystem& system, const Vector3& centre, const Vector3& extent)
{
    SmudgeManager* smudges = TheSmudgeManager;
    const GlobalData* data = TheWritableGlobalData;
    if (smudges == nullptr || smudges->getHardwareSupport() == SmudgeManager::SUPPORT_NONE || data == nullptr ||
        !data->useHeatEffects)
        return;
    // Needs the set that doParticles asks for before its draw loop; with none in use the particles
    // are left out.
    SmudgeSet* set = smudges->usedSets().Tail();
    if (set == nullptr)
        return;
    const std::vector<Particle*>& handles = system.particles();
    const std::vector<ParticleState>& states = system.states();
    for (size_t i = 0; i < states.size(); ++i) {
        const ParticleState& state = states[i];
        if (handles[i] == nullptr || !state.alive)
            continue;
        // Smudges use the stored position; the frame's fraction is not passed in. The 512 limit of
        // the sprite paths does not apply either.
        const Vector3 at(state.position.x, state.position.y, state.position.z);
        if (!finite(at) || !insideCube(at, state.size, centre, extent))
            continue;
        Smudge* smudge = set->addSmudge();
        smudge->position = at;
        // The offset may range twice as far in x as in y. Since y is drawn first, swapping the two
        // lines would give each axis the other's random number.
        const float y = getClientRandomReal(-0.03f, 0.03f);
        const float x = getClientRandomReal(-0.06f, 0.06f);
        smudge->offset = Vector2(x, y);
        smudge->size = state.size;
        smudge->opacity = state.alpha;
        ++m_smudgeCount;
    }
}

void Y3DParticleSystemManager::drawBatch(const Batch& batch)
{
    ParticleSystem& system = *batch.system;
    TextureClass* texture = textureNamed(system.particleName);
    m_pointGroup->Set_Texture(texture);
    // The reference from textureNamed ends here, so the drawing below relies on the point group
    // holding the texture itself.
    if (texture != nullptr)
        texture->Release_Ref();
    if (const uint32_t bits = shaderBits(system.shader); bits != 0)
        m_pointGroup->Set_Shader(ShaderClass(bits));
    m_pointGroup->Set_Billboard(!system.isGroundAligned);
    // An empty batch sets the state but issues no draw. Its system still has a batch, which keeps
    // the cursor in doParticles in step.
    if (batch.count > 0)
        m_pointGroup->Render_Sprite_Records(m_records.data() + batch.first, batch.count);
    m_areaEffectCount += static_cast<int32_t>(batch.groundAligned);
    m_onScreenCount += static_cast<int32_t>(batch.count);
}

// Copies the visible particles into arrays shared by all systems, so their content is valid only
// until the next call. Drawing therefore has to finish within this method.
void Y3DParticleSystemManager::drawCpu(ParticleSystem& system, RenderInfoClass& info, const Vector3& centre,
                                       const Vector3& extent, float fraction)
{
    const std::vector<Particle*>& handles = system.particles();
    const std::vector<ParticleState>& states = system.states();
    Vector3* positions = m_positions->Get_Array();
    Vector4* colours = m_colours->Get_Array();
    float* sizes = m_sizes->Get_Array();
    uint8_t* orientations = m_orientations->Get_Array();
    int32_t count = 0;
    // The limit counts accepted particles, so dead and culled entries use up no room.
    for (size_t i = 0; i < states.size() && count < static_cast<int32_t>(MAX_PARTICLES_PER_SYSTEM); ++i) {
        const ParticleState& state = states[i];
        if (handles[i] == nullptr || !state.alive)
            continue;
        const Vector3 at = positionOf(state, fraction);
        if (!finite(at) || !std::isfinite(state.size) || !insideCube(at, state.size, centre, extent))
            continue;
        positions[count] = at;
        sizes[count] = state.size;
        colours[count] = Vector4(state.color[0], state.color[1], state.color[2], state.alpha);
        // Read by the streak branch alone; the point group gets the unpacked colours.
        m_packedColours[static_cast<size_t>(count)] = PointGroupClass::Pack_Colour(colours[count]);
        orientations[count] = orientationByte(state.angleZ);
        ++count;
    }
    if (count == 0)
        return;
    TextureClass* texture = textureNamed(system.particleName);
    const uint32_t bits = shaderBits(system.shader);
    // A line needs two points, so a streak system with a single visible particle is drawn as a
    // sprite by the point group, as is one without a streak object.
    if (system.particleType == PARTICLE_TYPE_STREAK && count >= 2 && m_streak != nullptr) {
        // One streak object serves all streak systems, so the scroll left by the previous one is
        // cleared first.
        m_streak->Reset_Scroll();
        m_streak->Set_Texture(texture);
        if (bits != 0)
            m_streak->Set_Shader(ShaderClass(bits));
        m_streak->Set_Locs(count, positions, sizes, colours, m_packedColours.data());
        m_streak->Render(info);
        m_streakParticles += count;
    } else if (m_pointGroup != nullptr) {
        m_pointGroup->Set_Texture(texture);
        if (bits != 0)
            m_pointGroup->Set_Shader(ShaderClass(bits));
        m_pointGroup->Set_Arrays(m_positions, m_colours, nullptr, m_sizes, m_orientations, nullptr, count);
        m_pointGroup->Set_Billboard(!system.isGroundAligned);
        if (system.particleType == PARTICLE_TYPE_VOLUME)
            m_pointGroup->Render_Volume(info, VOLUME_LAYERS);
        else
            m_pointGroup->Render();
        m_pointGroupParticles += count;
    } else {
        // Neither renderer is there, so nothing was drawn and the on-screen totals must not grow.
        count = 0;
    }
    // Released only after the render call, and for all three branches alike.
    if (texture != nullptr)
        texture->Release_Ref();
    m_onScreenCount += count;
    if (system.priority == PARTICLE_PRIORITY_AREA_EFFECT && system.isGroundAligned)
        m_areaEffectCount += count;
}

void Y3DParticleSystemManager::doParticles(RenderInfoClass& info)
{
    if (!m_mayRender)
        return;
    // Cleared at once, so a second call in the same frame draws nothing until renderParticles
    // queues again.
    m_mayRender = false;
    const float fraction = frameExtrapolation();
    const uint64_t started = steadyMicroseconds();
    applyTint();

    // The draw methods only add to these counters, so they must be zeroed before the first system.
    m_onScreenCount = 0;
    m_smudgeCount = 0;
    m_pointGroupParticles = 0;
    m_streakParticles = 0;
    SmudgeManager* smudges = TheSmudgeManager;
    if (smudges != nullptr)
        smudges->setSmudgeCountLastFrame(0);
    // Has to precede visibleBox, which hands this camera to the terrain.
    info.Camera.Update_Frustum();
    Vector3 centre;
    Vector3 extent;
    visibleBox(info, centre, extent);
    m_areaEffectCount = 0;
    // Must come before the draw loop, because addSmudges fills the last set in use and creates
    // none.
    if (smudges != nullptr)
        smudges->addSmudgeSet();
    m_batches.clear();

    auto instanced = [](const ParticleSystem& system) {
        return system.particleType != PARTICLE_TYPE_DRAWABLE && !isSmudgeTexture(system.particleName.str()) &&
               system.particleType != PARTICLE_TYPE_STREAK && system.particleType != PARTICLE_TYPE_VOLUME;
    };
    if (m_pointGroup != nullptr && instancingAvailable()) {
        uint32_t sum = 0;
        for (ParticleSystem* system = firstSystem(); system != nullptr; system = system->nextSystem()) {
            if (!instanced(*system))
                continue;
            // `first` is the running sum of the reserved room. Systems with 100, 700 and 30 states
            // start at 0, 100 and 612, and the sum ends at 642, because the second reserves just
            // 512.
            m_batches.push_back(Batch{system, sum, 0, 0});
            sum += std::min<uint32_t>(static_cast<uint32_t>(system->states().size()), MAX_PARTICLES_PER_SYSTEM);
        }
        // Grows but never shrinks, so records beyond the current batches may be left from earlier
        // frames. Filling waits until the full sum is known, because a resize can move the array.
        if (m_records.size() < sum)
            m_records.resize(sum);
        for (Batch& batch : m_batches)
            fillBatch(batch, centre, extent, fraction);
    }

    // The cursor advances only when the next batch belongs to the system at hand. Without
    // instancing the list is empty, and the systems that would have had a batch go to drawCpu.
    size_t nextBatch = 0;
    for (ParticleSystem* system = firstSystem(); system != nullptr; system = system->nextSystem()) {
        if (system->particleType == PARTICLE_TYPE_DRAWABLE)
            continue;
        if (isSmudgeTexture(system->particleName.str())) {
            addSmudges(*system, centre, extent);
        } else if (nextBatch < m_batches.size() && m_batches[nextBatch].system == system) {
            // Drawing in list order, rather than all batches first, keeps instanced and CPU
            // systems in their mutual order, which matters for blended particles.
            drawBatch(m_batches[nextBatch++]);
        } else if (m_pointGroup != nullptr || system->particleType == PARTICLE_TYPE_STREAK) {
            drawCpu(*system, info, centre, extent, fraction);
        }
    }

    setOnScreenParticleCount(m_onScreenCount);
    if (auto* snow = dynamic_cast<Y3DSnowManager*>(TheSnowManager))
        snow->render(info);
    if (smudges != nullptr) {
        if (auto* device = dynamic_cast<Y3DSmudgeManager*>(smudges))
            device->render(info);
        // Comes after the render call, which needs the collected smudges. The count is kept in
        // m_smudgeCount and handed over afterwards.
        smudges->reset();
        smudges->setSmudgeCountLastFrame(m_smudgeCount);
    }

    // Microseconds to milliseconds: 2500 adds 2.5. The span runs from the tint to the smudges, so
    // snow and heat haze are part of the figure.
    m_drawMs += static_cast<double>(steadyMicroseconds() - started) / 1000.0;
    m_visibleParticles += m_onScreenCount;
    ++m_frames;
}
