// Particles drawn as instanced quads from 24-byte records (the batch of equal indexed draws, the skin
// bones and the dynamic vertex ring are in RenderCoreInstancing.cpp).
#include <algorithm>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"

namespace {

// Draws particles as six-vertex instances whose position, colour and texture data come from
// 24-byte records, through a vertex shader with its own constants and lookup tables. The shader,
// layout and buffers are built on first use, and a failed build switches particle drawing off.
// Draw_Particles uploads and draws in one call, while Upload_Particles followed by
// Draw_Particle_Range lets several draws share one upload. Both routes go through
// Prepare_Particle_Draw, which refreshes tables and constants before the general draw preparation,
// and both read the shared user vertex buffer.
constexpr uint32_t PARTICLE_STRIDE = 24;
// Whole records only: 10922 * 24 = 262128 bytes, and one more record would not fit.
constexpr uint32_t PARTICLES_PER_DRAW = USER_VERTEX_BYTES / PARTICLE_STRIDE; // 10922
constexpr uint32_t TRIANGLE_LIST = 4;
// Two consecutive vertex shader slots are taken from here: 10 holds the constants and 11 the
// tables.
constexpr uint32_t PARTICLE_CONSTANT_SLOT = 10;

} // namespace

// ---- particle resources ----

bool RenderCore::Ensure_Particle_Resources()
{
    // Safe to call before each draw, because the finished set is recognised and returned at once.
    // A missing device is not recorded as a failure, so a later call can still build the set.
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    if (p.particlesFailed || s.device == nullptr)
        return false;
    if (p.particleShader.shader != nullptr && p.particleLayout && p.particleConstants && p.particleTables)
        return true;
    // A partly built set is dropped first, so that the raw shader and code pointers are not
    // overwritten while they still hold references.
    Release_Particle_Resources();

    bool ok = false;
    uint32_t length = 0;
    std::unique_ptr<char[]> source = Load_Shader_Source("particles.vs.hlsl", &length);
    GpuBlob* code = nullptr;
    if (source && Compile_Cached_Shader(source.get(), length, "particles.vs.hlsl", nullptr, "vs_4_0", &code) >= 0 &&
        code != nullptr) {
        // The compiled code is kept in the state even if the shader creation below fails; the
        // release at the end then frees it. The input layout also needs it, to match its elements
        // against the shader's inputs.
        p.particleShader.code = code;
        GpuVertexShader* shader = nullptr;
        if (SUCCEEDED(
                s.device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader))) {
            p.particleShader.shader = shader;
        }
    }
    if (p.particleShader.shader != nullptr) {
        // All three elements advance once per instance, not per vertex. Their offsets 0, 16 and 20
        // must match the record, whose 24 bytes are the PARTICLE_STRIDE given when the buffer is
        // bound.
        const GPU_INPUT_ELEMENT_DESC elements[3] = {
            {"POSITION", 0, 2, 0, 0, 1, 1}, {"COLOR", 0, 28, 0, 16, 1, 1}, {"TEXCOORD", 0, 30, 0, 20, 1, 1}};
        ok = SUCCEEDED(s.device->CreateInputLayout(elements, 3, code->GetBufferPointer(), code->GetBufferSize(),
                                                   p.particleLayout.Put())) &&
             p.particleLayout;
    }
    auto make_constants = [&](uint32_t size, GpuRef<GpuBuffer>* out) {
        GPU_BUFFER_DESC desc = {};
        desc.ByteWidth = size;
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        return SUCCEEDED(s.device->CreateBuffer(&desc, nullptr, out->Put())) && *out;
    };
    // The constant buffer is sized by the shadow copy p.constants, so the two grow together. The
    // short circuit leaves out both buffers once the shader or layout has failed.
    ok = ok && make_constants(sizeof p.constants, &p.particleConstants) &&
         make_constants(PARTICLE_TABLE_BYTES, &p.particleTables);
    if (!ok) {
        Release_Particle_Resources();
        p.particlesFailed = true;
        logFormat(LogCategory::Client, LogLevel::Warn,
                  "particle draws switched off until restart: particles.vs.hlsl (vs_4_0) or its buffers failed");
        return false;
    }
    // The first draw uploads its constants.
    std::memset(p.constants, 0xFF, sizeof p.constants);
    // A new buffer holds no tables yet, even if they were uploaded to an earlier one, so the next
    // draw must write them again.
    p.tablesDirty = true;
    return true;
}

void RenderCore::Release_Particle_Resources()
{
    // Tolerates a half-built set, since the raw pointers are tested and then cleared with the
    // record. The failure mark particlesFailed is left alone, so this call does not bring back
    // particles that were switched off.
    ParticleInstancingState& p = state->particles;
    if (p.particleShader.shader != nullptr)
        p.particleShader.shader->Release();
    if (p.particleShader.code != nullptr)
        p.particleShader.code->Release();
    p.particleShader = CoreVertexShader{};
    p.particleLayout.Reset();
    p.particleConstants.Reset();
    p.particleTables.Reset();
}

// The device release: particle, bone and instancing objects go, the batch is emptied and instancing
// may be tried again on the next device.
void RenderCore::Release_Particles_And_Instancing()
{
    ParticleInstancingState& p = state->particles;
    Release_Particle_Resources();
    p.boneBuffer.Reset();
    p.boneCount = 0;
    p.bonesDirty = false;
    p.instanceIds.Reset();
    p.batch.count = 0;
    p.instancing = false;
    p.instancingFailed = false;
    // Draw_Particle_Range checks against this count, so zero makes it refuse each range until the
    // next upload.
    p.uploadedCount = 0;
}

bool RenderCore::Prepare_Particle_Draw(const ParticleDrawData& parameters)
{
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    if (s.context == nullptr || !Create_Frame_Resources() || !Ensure_Particle_Resources())
        return false;
    // The mark is cleared only after a successful write, so a failed one is tried again at the
    // next particle draw.
    if (p.tablesDirty) {
        if (!Write_Constants(p.particleTables.Get(), p.tables, PARTICLE_TABLE_BYTES, "particles"))
            return false;
        p.tablesDirty = false;
    }
    const EffectSettings& settings = Effects();
    const bool lighting =
        parameters.lighting != 0 && (settings.flags & EFFECT_PARTICLE_LIGHT) != 0 && settings.particleLight > 0.0f;
    const bool ground = parameters.soft != 0 && (settings.flags & EFFECT_PARTICLE_GROUND) != 0;
    // The terrain light constants are prepared only if one of the two effects asks for them. If
    // that fails, ground and terrain lighting go to zero below, but constants[1] still reports
    // plain particle lighting.
    const bool terrainLight = (lighting || ground) && Prepare_Terrain_Light_Constants();

    float constants[PARTICLE_CONSTANT_FLOATS] = {};
    constants[0] = parameters.soft != 0 ? 1.0f : 0.0f;
    constants[1] = lighting ? 1.0f : 0.0f;
    constants[2] = ground && terrainLight ? 1.0f : 0.0f;
    constants[3] = lighting && terrainLight ? 1.0f : 0.0f;
    // The caller's values start at index 4. Tint and light strength are written afterwards, at
    // indices 12 to 15.
    std::memcpy(&constants[4], parameters.values, sizeof parameters.values);
    if (p.tintSet) {
        std::copy(p.tint, p.tint + 3, &constants[12]);
    } else {
        constants[12] = constants[13] = constants[14] = 1.0f;
    }
    constants[15] = settings.particleLight;
    // The buffer is written only when the bytes differ from the last upload.
    if (std::memcmp(constants, p.constants, sizeof constants) != 0) {
        std::memcpy(p.constants, constants, sizeof constants);
        if (!Write_Constants(p.particleConstants.Get(), p.constants, sizeof p.constants, "particles")) {
            // The shadow copy was already updated, so it is spoiled again; otherwise the next
            // equal draw would skip an upload that never happened.
            std::memset(p.constants, 0xFF, sizeof p.constants);
            return false;
        }
    }
    GpuBuffer* buffers[2] = {p.particleConstants.Get(), p.particleTables.Get()};
    Call().VSSetConstantBuffers(PARTICLE_CONSTANT_SLOT, 2, buffers);

    // These marks are up only while Prepare_Draw runs, and come down whether or not it succeeds.
    // Wants_Pixel_Lighting reads particleDraw to keep the lighting variant away from particles.
    p.particleDraw = true;
    p.particleTerrainLight = terrainLight;
    const bool prepared = Prepare_Draw(TRIANGLE_LIST);
    p.particleDraw = false;
    p.particleTerrainLight = false;
    s.draw.Forget_Shader_Bindings();
    return prepared;
}

void RenderCore::Draw_Particle_Instances(uint32_t offset, uint32_t count, uint32_t first)
{
    // Records can be chosen in two ways: Draw_Particles moves the byte offset for each chunk and
    // passes first as 0, while Draw_Particle_Range keeps the upload's offset and moves first.
    RenderCoreState& s = *state;
    GpuBuffer* buffer = s.draw.userVertices.Get();
    const uint32_t stride = PARTICLE_STRIDE;
    Call().IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    Call().DrawInstanced(6, count, 0, first);
    s.counters.particleDraws += 1;
    s.counters.particles += count;
}

// ---- 134, 137 to 141: particles ----

bool RenderCore::Can_Instance_Particles()
{
    // This is more than a query: the first call with a device and tables compiles the shader and
    // creates the buffers.
    return state->device != nullptr && state->particles.tablesSet && Ensure_Particle_Resources();
}

void RenderCore::Set_Particle_Tables(const ParticleTables* first, const ParticleTables* second)
{
    // Both tables or nothing: a missing one would leave the shader reading stale corners.
    if (first == nullptr || second == nullptr)
        return;
    ParticleInstancingState& p = state->particles;
    // The first table has 512 records and the second 256, placed from element 512 * 4 = 2048 of
    // p.tables. Nothing goes to the GPU here; the next prepared draw uploads both.
    std::memcpy(p.tables, first, 512 * sizeof(ParticleTables));
    std::memcpy(p.tables + 512 * 4, second, 256 * sizeof(ParticleTables));
    p.tablesSet = true;
    p.tablesDirty = true;
}

void RenderCore::Set_Particle_Tint(const float* tint)
{
    if (tint == nullptr)
        return;
    // Only three floats are read. The tint stays in force for later draws, which notice the change
    // when they compare constants; until the first call they use 1, 1, 1.
    ParticleInstancingState& p = state->particles;
    std::copy(tint, tint + 3, p.tint);
    p.tintSet = true;
}

void RenderCore::Draw_Particles(const float* records, uint32_t count, const ParticleDrawData* data)
{
    RenderCoreState& s = *state;
    if (records == nullptr || count == 0 || data == nullptr)
        return;
    Flush_Instanced_Draws(); // queued draws come first, in the order they were made
    UploadTrace::Set_Next_Draw("particles", count, 0, 0);
    if (Prepare_Particle_Draw(*data)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(records);
        // Large counts are split: 25000 particles become draws of 10922, 10922 and 3156. If an
        // upload fails, the chunks already drawn stay and the rest are dropped.
        for (uint32_t done = 0; done < count;) {
            const uint32_t n = std::min(count - done, PARTICLES_PER_DRAW);
            uint32_t offset = 0;
            if (!Upload_Dynamic_Vertices(bytes + static_cast<size_t>(done) * PARTICLE_STRIDE, n * PARTICLE_STRIDE,
                                         "particles", &offset)) {
                break;
            }
            Draw_Particle_Instances(offset, n, 0);
            done += n;
        }
        Undo_Target_Mode();
    }
    // Slot 0 was bound directly to the particle buffer, so the remembered vertex buffers no longer
    // describe it and are forgotten.
    s.draw.vertexBuffer = nullptr;
    s.draw.streamBuffer = nullptr;
    // The chunks went through the same vertex buffer, so a range from an earlier Upload_Particles
    // is no longer offered for drawing.
    s.particles.uploadedCount = 0;
}

// The records come in the landed signature's pointer type: they are 24-byte particle records.
bool RenderCore::Upload_Particles(const ParticleDrawData* records, uint32_t count)
{
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    // Cleared before the checks, so after a failed upload no older records can be drawn by
    // mistake. Unlike Draw_Particles this does not split: a count above 10922 is refused.
    p.uploadedCount = 0;
    if (records == nullptr || count < 1 || count > PARTICLES_PER_DRAW || s.context == nullptr ||
        !Create_Frame_Resources()) {
        return false;
    }
    uint32_t offset = 0;
    if (!Upload_Dynamic_Vertices(records, count * PARTICLE_STRIDE, "particles", &offset))
        return false;
    p.uploadedOffset = offset;
    p.uploadedCount = count;
    return true;
}

void RenderCore::Draw_Particle_Range(uint32_t first, uint32_t count, const ParticleDrawData* data)
{
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    // The sum is taken in 64 bits, as a first near the 32-bit limit would otherwise wrap to a
    // small number and pass. With 100 records uploaded, first 90 and count 10 is accepted and
    // count 11 is not. The upload stays valid afterwards for further ranges.
    if (count == 0 || data == nullptr || static_cast<uint64_t>(first) + count > p.uploadedCount)
        return;
    Flush_Instanced_Draws();
    UploadTrace::Set_Next_Draw("particles", count, first, 0);
    if (Prepare_Particle_Draw(*data)) {
        Draw_Particle_Instances(p.uploadedOffset, count, first);
        Undo_Target_Mode();
    }
    s.draw.vertexBuffer = nullptr;
    s.draw.streamBuffer = nullptr;
}
