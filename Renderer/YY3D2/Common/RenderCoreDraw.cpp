// The fixed-function draws: streams, user shaders, the per-frame resources, draw preparation (shaders,
// input layout, constants, state objects, samplers and textures, the scene-alpha target modes) and
// the two draw operations.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"

namespace {

// A value no bound object ever has.
const void* const FORGOTTEN = &FORGOTTEN;
// Marks the bound topology as unknown, so that the next prepared draw sets it again.
constexpr uint32_t NO_TOPOLOGY = 0xFFFFFFFF;
constexpr uint32_t BLEND_DESTINATION_ALPHA = 7;
constexpr uint32_t BLEND_INVERSE_DESTINATION_ALPHA = 8;
// Lies beyond the eight stage slots 0 to 7, so rebinding the stage textures doesn't disturb the
// scene alpha view.
constexpr uint32_t SCENE_ALPHA_SLOT = 15;
// Indexed by the ring block numbers, in the same order as Block_Data and Block_Dirty. The plain
// path keeps the same blocks in constants[block + 1], after the per-view buffer.
constexpr uint32_t BLOCK_BYTES[3] = {sizeof(FixedFunctionConstants), VERTEX_REGISTER_CONSTANT_BYTES,
                                     PIXEL_REGISTER_CONSTANT_BYTES};

// Rounds up to a multiple of step, which must not be zero: 300 with step 256 gives 555 / 256 * 256
// = 512, and 256 stays 256.
uint32_t Round_Up(uint32_t value, uint32_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

// Makes every later comparison with the bound record fail, so the next draw sets everything again.
// Null would not do as the marker, because null is a real binding: Set_Vertex_Shader records it
// when no shader is given.
void DrawState::Forget_Bound_State()
{
    bound.inputLayout = FORGOTTEN;
    bound.topology = NO_TOPOLOGY;
    bound.vertexShader = FORGOTTEN;
    bound.pixelShader = FORGOTTEN;
    bound.blend = FORGOTTEN;
    bound.depthStencil = FORGOTTEN;
    bound.rasterizer = FORGOTTEN;
    for (uint32_t stage = 0; stage < 8; ++stage) {
        bound.views[stage] = FORGOTTEN;
        bound.samplers[stage] = FORGOTTEN;
        bound.samplerKeyValid[stage] = false;
    }
    // Both flags matter: this one covers the whole constant buffer set, ringBound the offsets of
    // the three ring blocks.
    bound.constantsBound = false;
    for (bool& ring : bound.ringBound)
        ring = false;
}

// Narrower than Forget_Bound_State: only the input layout and vertex shader are set again, while
// the other records stay valid.
void DrawState::Forget_Shader_Bindings()
{
    bound.inputLayout = FORGOTTEN;
    bound.vertexShader = FORGOTTEN;
}

// Call this after anything has changed the context without updating the records. The terrain's own
// two records are kept outside DrawState and need the same reset, and the dirty flag makes the
// state objects be chosen again.
void RenderCore::Forget_Bound_State()
{
    state->draw.Forget_Bound_State();
    state->terrain.vertexBlockBound = FORGOTTEN;
    state->terrain.vertexHeightBound = FORGOTTEN;
    state->fixedState.dirty.stateObjects = true;
}

// ---- 44, 45: streams ----

void RenderCore::Set_Vertex_Buffer(uint32_t stream, CoreBuffer* buffer, uint32_t offset, uint32_t stride)
{
    RenderCoreState& s = *state;
    // Only stream 0 exists here; calls for other streams are ignored.
    if (stream != 0)
        return;
    // The request is remembered even without a context. vertexBuffer is what the caller asked for,
    // while streamBuffer further down is what was really bound, which can be null if the revival
    // failed.
    s.draw.vertexBuffer = buffer;
    s.draw.vertexOffset = offset;
    s.draw.vertexStride = stride;
    if (s.context == nullptr)
        return;
    // A record of an earlier device is made again first; one that cannot be binds nothing.
    GpuBuffer* gpu = buffer != nullptr && Revive_Buffer(buffer) == YY3D_OK ? buffer->buffer.Get() : nullptr;
    Call().IASetVertexBuffers(0, 1, &gpu, &stride, &offset);
    s.draw.streamBuffer = gpu;
    s.draw.streamOffset = offset;
    s.draw.streamStride = stride;
}

void RenderCore::Set_Index_Buffer(CoreBuffer* buffer)
{
    RenderCoreState& s = *state;
    s.draw.indexBuffer = buffer;
    if (s.context == nullptr)
        return;
    GpuBuffer* gpu = buffer != nullptr && Revive_Buffer(buffer) == YY3D_OK ? buffer->buffer.Get() : nullptr;
    // Indices are 16 bits wide, so one index reaches at most 65535 before the base vertex is
    // added.
    Call().IASetIndexBuffer(gpu, DXGI_FORMAT_R16_UINT, 0);
}

// ---- 48, 49: user shaders ----

YY3DResult RenderCore::Set_Vertex_Shader(CoreVertexShader* shader)
{
    RenderCoreState& s = *state;
    // Null hands the choice back to Choose_Vertex_Shader, which then builds a fixed-function key
    // from the vertex declaration.
    s.draw.userVertexShader = shader;
    if (s.context != nullptr) {
        GpuVertexShader* gpu = shader != nullptr ? shader->shader : nullptr;
        Call().VSSetShader(gpu);
        // Keeping the record in step lets Prepare_Draw skip the call if it chooses this same
        // shader, and set another one if it doesn't.
        s.draw.bound.vertexShader = gpu;
    }
    return YY3D_OK;
}

YY3DResult RenderCore::Set_Pixel_Shader(CorePixelShader* shader)
{
    RenderCoreState& s = *state;
    s.draw.userPixelShader = shader;
    if (s.context != nullptr) {
        GpuPixelShader* gpu = shader != nullptr ? shader->shader : nullptr;
        Call().PSSetShader(gpu);
        s.draw.bound.pixelShader = gpu;
    }
    return YY3D_OK;
}

// ---- per-frame resources ----

void RenderCore::Set_Constant_Offsets_Allowed(bool allowed)
{
    constantOffsetsAllowed = allowed;
}

// Either pointer may be null. The plain count also grows on the ring path, because the per-view
// block always has a buffer of its own.
void RenderCore::Get_Constant_Discards(uint64_t* ring, uint64_t* plain) const
{
    if (ring != nullptr)
        *ring = state->draw.ringDiscards;
    if (plain != nullptr)
        *plain = state->draw.plainDiscards;
}

bool RenderCore::Is_Offset_Path_On() const
{
    return state->draw.offsetPath;
}

// Makes the buffers shared by all draws once per device and returns at once while they exist. The
// context must be set: Prepare_Draw and Draw_Primitive_User test it before they call. Any failure
// releases what was made, so made is true only for a complete set.
bool RenderCore::Create_Frame_Resources()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    if (d.made)
        return true;
    if (s.device == nullptr)
        return false;
    auto make_buffer = [&](uint32_t size, uint32_t bindFlags, GpuRef<GpuBuffer>* out) {
        GPU_BUFFER_DESC desc = {};
        // Constant buffer sizes must be multiples of 16 bytes: a block of 100 bytes gets a buffer
        // of 112.
        desc.ByteWidth = Round_Up(size, 16);
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = bindFlags;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        return SUCCEEDED(s.device->CreateBuffer(&desc, nullptr, out->Put())) && *out;
    };
    const uint32_t sizes[4] = {sizeof(PerViewConstants), sizeof(FixedFunctionConstants), VERTEX_REGISTER_CONSTANT_BYTES,
                               PIXEL_REGISTER_CONSTANT_BYTES};
    bool ok = true;
    for (uint32_t i = 0; i < 4 && ok; ++i)
        ok = make_buffer(sizes[i], D3D11_BIND_CONSTANT_BUFFER, &d.constants[i]);
    if (ok) {
        // The effect passes' blocks start zeroed: they are read before those passes write them.
        const std::vector<uint8_t> zeros(EFFECT_TERRAIN_CONSTANT_BYTES, 0);
        // Both buffers take their initial bytes from the one zero array, so the vertex block must
        // not be larger than the terrain block that sized it. These sizes aren't rounded and must
        // already be multiples of 16.
        const uint32_t effectSizes[2] = {EFFECT_VERTEX_CONSTANT_BYTES, EFFECT_TERRAIN_CONSTANT_BYTES};
        for (uint32_t i = 0; i < 2 && ok; ++i) {
            GPU_BUFFER_DESC desc = {};
            desc.ByteWidth = effectSizes[i];
            desc.Usage = D3D11_USAGE_DYNAMIC;
            desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
            const GPU_SUBRESOURCE_DATA initial = {zeros.data(), 0, 0};
            ok = SUCCEEDED(s.device->CreateBuffer(&desc, &initial, d.effectConstants[i].Put())) && d.effectConstants[i];
        }
    }
    ok = ok && make_buffer(INSTANCE_DATA_BYTES, D3D11_BIND_CONSTANT_BUFFER, &d.instanceData);
    if (ok) {
        d.offsetPath = constantOffsetsAllowed && s.context->Supports_Constant_Buffer_Offsets();
        // Without the ring the plain path carries every block.
        if (d.offsetPath && !make_buffer(CONSTANT_RING_BYTES, D3D11_BIND_CONSTANT_BUFFER, &d.ring))
            d.offsetPath = false;
        d.ringFill = 0;
    }
    if (ok) {
        // One opaque white pixel stands in for an empty texture stage, so that multiplying by its
        // sample changes nothing.
        const uint32_t white = 0xFFFFFFFF;
        const GPU_TEXTURE2D_DESC desc =
            Texture_Desc(1, 1, GPU_FORMAT_B8G8R8A8_UNORM, 1, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
        const GPU_SUBRESOURCE_DATA initial = {&white, 4, 4};
        ok = SUCCEEDED(s.device->CreateTexture2D(&desc, &initial, d.white.Put())) && d.white &&
             SUCCEEDED(s.device->CreateShaderResourceView(d.white.Get(), nullptr, d.whiteView.Put())) && d.whiteView;
    }
    ok = ok && make_buffer(USER_VERTEX_BYTES, D3D11_BIND_VERTEX_BUFFER, &d.userVertices);
    if (!ok) {
        Release_Device_Resources();
        return false;
    }
    d.userVertexFill = 0;
    d.made = true;
    // The new buffers hold none of the tracked state yet, so the dirty flags go back to their
    // defaults and the bound records are forgotten.
    s.fixedState.dirty = FixedFunctionDirty{};
    Forget_Bound_State();
    return true;
}

// Also clears the plain pointers to buffers and state objects, which must not outlive the device
// objects behind them. The next Create_Frame_Resources starts from here, because made is false.
void RenderCore::Release_Frame_Resources()
{
    DrawState& d = state->draw;
    for (auto& buffer : d.constants)
        buffer.Reset();
    for (auto& buffer : d.effectConstants)
        buffer.Reset();
    d.instanceData.Reset();
    d.ring.Reset();
    d.offsetPath = false;
    d.whiteView.Reset();
    d.white.Reset();
    d.userVertices.Reset();
    d.streamBuffer = nullptr;
    d.made = false;
    d.blend = nullptr;
    d.depthStencil = nullptr;
    d.rasterizer = nullptr;
    d.targetMode = d.boundTargetMode = TARGET_MODE_NORMAL;
    Forget_Bound_State();
}

// ---- constants ----

bool RenderCore::Write_Constants(GpuBuffer* buffer, const void* data, uint32_t size, const char* traceName)
{
    GPU_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(Call().Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) || mapped.pData == nullptr)
        return false;
    std::memcpy(mapped.pData, data, size);
    UploadTrace::Record_Upload(traceName, buffer, 0, data, size, true);
    Call().Unmap(buffer, 0);
    return true;
}

// Collects the inputs kept outside the fixed state. Target mode and worldOnStage3 are among them,
// which is why Prepare_Draw marks this block dirty whenever one of the two changes.
void RenderCore::Build_Fixed_Function_Block()
{
    RenderCoreState& s = *state;
    FixedFunctionInputs inputs;
    inputs.projection = Get_Jittered_Projection();
    inputs.declaration = s.vertexDeclaration;
    inputs.sampleCount = s.sampleCount;
    inputs.sceneFormat = s.sceneFormat;
    inputs.hdrActive = Is_Hdr_Active();
    inputs.additiveLightWeight = Effects().hdrAdditive;
    inputs.targetMode = s.draw.targetMode;
    inputs.worldOnStage3 = s.terrain.worldOnStage3;
    Build_Fixed_Function_Constants(s.fixedState, inputs, &s.draw.fixedFunction);
}

const void* RenderCore::Block_Data(uint32_t block) const
{
    const RenderCoreState& s = *state;
    if (block == RING_FIXED_FUNCTION)
        return &s.draw.fixedFunction;
    if (block == RING_VERTEX_REGISTERS)
        return s.fixedState.vertexRegisters;
    // Any other block number falls through to the pixel registers, here as well as in Block_Dirty.
    return s.fixedState.pixelRegisters;
}

bool& RenderCore::Block_Dirty(uint32_t block)
{
    FixedFunctionDirty& dirty = state->fixedState.dirty;
    if (block == RING_FIXED_FUNCTION)
        return dirty.fixedFunction;
    if (block == RING_VERTEX_REGISTERS)
        return dirty.vertexRegisters;
    return dirty.pixelRegisters;
}

// Starts the ring again at offset 0. The discard that goes with it loses all earlier contents, so
// all three blocks are marked dirty and unbound, including those written a moment ago. The caller
// has to do the discarding map itself.
void RenderCore::Wrap_Ring()
{
    DrawState& d = state->draw;
    d.ringFill = 0;
    ++d.ringWraps;
    ++d.ringDiscards;
    state->counters.ringWraps += 1;
    for (uint32_t block = 0; block < 3; ++block) {
        Block_Dirty(block) = true;
        d.bound.ringBound[block] = false;
    }
}

bool RenderCore::Ring_Allocate(uint32_t block)
{
    DrawState& d = state->draw;
    return Ring_Write(Block_Data(block), BLOCK_BYTES[block], &d.ringFirst[block], &d.ringCount[block]);
}

// Appends one block to the ring and returns its place in units of 16-byte constants. At fill 1024
// a 300-byte block takes 512 bytes, so first is 64, count is 32 and the fill moves on to 1536.
bool RenderCore::Ring_Write(const void* data, uint32_t length, uint32_t* first, uint32_t* count)
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    // Constant buffer offsets must be multiples of 16 constants, that is 256 bytes. Rounding each
    // size keeps the next offset aligned too.
    const uint32_t size = Round_Up(length, 256);
    if (size > CONSTANT_RING_BYTES)
        return false;
    uint32_t mapType = D3D11_MAP_WRITE_NO_OVERWRITE;
    // No-overwrite promises the driver that bytes in use by earlier draws stay untouched, which
    // holds only while the ring moves forward. Going back to the start therefore needs a discard.
    if (size > CONSTANT_RING_BYTES - d.ringFill) {
        Wrap_Ring();
        mapType = D3D11_MAP_WRITE_DISCARD;
    }
    GPU_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(Call().Map(d.ring.Get(), 0, mapType, 0, &mapped)) || mapped.pData == nullptr)
        return false;
    uint8_t* target = static_cast<uint8_t*>(mapped.pData) + d.ringFill;
    std::memcpy(target, data, length);
    const int fill = UploadTrace::Get_Fill_Byte();
    // A trace setting can give the padding a fixed value, so that recorded uploads don't differ by
    // leftover bytes.
    if (fill >= 0)
        std::memset(target + length, fill, size - length);
    UploadTrace::Record_Upload("cbr", d.ring.Get(), d.ringFill, target, size, false);
    Call().Unmap(d.ring.Get(), 0);
    *first = d.ringFill / 16;
    *count = size / 16;
    d.ringFill += size;
    s.counters.ringWrites += 1;
    return true;
}

bool RenderCore::Ring_Upload_Dirty_Blocks()
{
    DrawState& d = state->draw;
    for (uint32_t block = 0; block < 3; ++block) {
        if (!Block_Dirty(block))
            continue;
        // An effect pass that holds the fixed-function block keeps what it wrote there, and so does the
        // flush of an instanced batch.
        if (block == RING_FIXED_FUNCTION && !state->particles.flushing)
            Build_Fixed_Function_Block();
        // The flag is cleared only after this call, because a wrap inside it marks this very block
        // dirty again although it is then written to the new memory.
        if (!Ring_Allocate(block))
            return false;
        Block_Dirty(block) = false;
        d.bound.ringBound[block] = false;
    }
    return true;
}

// Brings the constant data on the GPU up to date before a draw. The per-view block goes to its own
// buffer; the other three go to the ring if offsets are supported, or else to one buffer each.
// Binding is left to Bind_Constant_Buffers, which must run afterwards.
void RenderCore::Upload_Constants()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    FixedFunctionDirty& dirty = s.fixedState.dirty;
    if (dirty.perView) {
        PerViewInputs inputs;
        inputs.projection = Get_Jittered_Projection();
        inputs.viewport = &s.viewport;
        inputs.terrainLighting = reinterpret_cast<const uint8_t*>(s.terrain.terrainLighting);
        inputs.additiveLightWeight = Effects().hdrAdditive;
        Build_Per_View_Constants(s.fixedState, inputs, &d.perView);
        if (Write_Constants(d.constants[0].Get(), &d.perView, sizeof d.perView, "cb"))
            ++d.plainDiscards;
        dirty.perView = false;
    }
    if (d.offsetPath) {
        // Wrapping early, while no block of this draw has been written, normally avoids a wrap in
        // the middle. The empty discard gives the ring fresh memory, so the writes that follow can
        // use no-overwrite from offset 0.
        if (CONSTANT_RING_BYTES - d.ringFill < CONSTANT_RING_RESERVE) {
            GPU_MAPPED_SUBRESOURCE mapped = {};
            if (SUCCEEDED(Call().Map(d.ring.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
                Call().Unmap(d.ring.Get(), 0);
            Wrap_Ring();
        }
        // If block 0 is written and block 1 wraps, blocks 1 and 2 land in the new memory but block
        // 0 is lost. The changed count shows this, and the second run writes just block 0.
        const uint32_t wrapsBefore = d.ringWraps;
        bool ok = Ring_Upload_Dirty_Blocks();
        if (ok && d.ringWraps != wrapsBefore) {
            // A wrap in the middle marked the blocks already written dirty again: write them once more.
            const uint32_t wrapsAgain = d.ringWraps;
            ok = Ring_Upload_Dirty_Blocks() && d.ringWraps == wrapsAgain;
        }
        if (ok)
            return;
        // The ring failed: the plain path carries the blocks for the rest of this device's life.
        d.ring.Reset();
        d.offsetPath = false;
        // Blocks counted as clean were only in the ring, so the plain buffers need all three, and
        // the buffer set has to be bound again.
        dirty.fixedFunction = dirty.vertexRegisters = dirty.pixelRegisters = true;
        d.bound.constantsBound = false;
    }
    for (uint32_t block = 0; block < 3; ++block) {
        if (!Block_Dirty(block))
            continue;
        if (block == RING_FIXED_FUNCTION && !s.particles.flushing)
            Build_Fixed_Function_Block();
        if (Write_Constants(d.constants[block + 1].Get(), Block_Data(block), BLOCK_BYTES[block], "cb"))
            ++d.plainDiscards;
        Block_Dirty(block) = false;
    }
}

void RenderCore::Bind_Constant_Buffers()
{
    DrawState& d = state->draw;
    if (!d.bound.constantsBound) {
        // On the ring path only slot 0 is bound here; slots 1 to 3 get the ring with offsets
        // below. On the plain path all four slots are bound once, since their buffers stay the
        // same and only the contents change.
        if (d.offsetPath) {
            GpuBuffer* perView = d.constants[0].Get();
            Call().VSSetConstantBuffers(0, 1, &perView);
            Call().PSSetConstantBuffers(0, 1, &perView);
        } else {
            GpuBuffer* const buffers[4] = {d.constants[0].Get(), d.constants[1].Get(), d.constants[2].Get(),
                                           d.constants[3].Get()};
            Call().VSSetConstantBuffers(0, 4, buffers);
            Call().PSSetConstantBuffers(0, 4, buffers);
        }
        d.bound.constantsBound = true;
    }
    // One moved block is enough to bind all three again, as the call takes the offsets as a group.
    if (d.offsetPath && !(d.bound.ringBound[0] && d.bound.ringBound[1] && d.bound.ringBound[2])) {
        GpuBuffer* const ring[3] = {d.ring.Get(), d.ring.Get(), d.ring.Get()};
        Call().VSSetConstantBuffers1(1, 3, ring, d.ringFirst, d.ringCount);
        Call().PSSetConstantBuffers1(1, 3, ring, d.ringFirst, d.ringCount);
        for (bool& bound : d.bound.ringBound)
            bound = true;
    }
}

// ---- state objects ----

template <class Object, class Make>
Object* RenderCore::Find_State_Object(StateObjectCache<Object>& cache, const StateObjectKey& key, Make make,
                                      const void** boundMemory)
{
    if (Object* found = cache.Find(key))
        return found;
    Object* made = make();
    if (made == nullptr)
        return nullptr; // nothing bound for this kind; the next dirty pass tries again
    // An emptied cache released what may be bound: a new object could reuse its address.
    if (cache.Insert(key, made))
        *boundMemory = FORGOTTEN;
    return made;
}

// Looks up the three state objects for the current render states. Each key has to cover everything
// its description depends on, hence the target mode in the blend key and the sample count in the
// rasterizer key; otherwise two different states would share one object.
void RenderCore::Choose_State_Objects()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    const uint32_t* rs = s.fixedState.renderStates;
    StateObjectCaches& caches = *s.stateObjects;
    d.blend = Find_State_Object(
        caches.blend, Blend_Key(rs, d.targetMode),
        [&]() -> GpuBlendState* {
            GPU_BLEND_DESC desc = {};
            Make_Blend_Desc(rs, &desc);
            Apply_Target_Mode(d.targetMode, &desc);
            GpuBlendState* made = nullptr;
            return SUCCEEDED(s.device->CreateBlendState(&desc, &made)) ? made : nullptr;
        },
        &d.bound.blend);
    d.depthStencil = Find_State_Object(
        caches.depthStencil, Depth_Stencil_Key(rs),
        [&]() -> GpuDepthStencilState* {
            GPU_DEPTH_STENCIL_DESC desc = {};
            Make_Depth_Stencil_Desc(rs, &desc);
            GpuDepthStencilState* made = nullptr;
            return SUCCEEDED(s.device->CreateDepthStencilState(&desc, &made)) ? made : nullptr;
        },
        &d.bound.depthStencil);
    d.rasterizer = Find_State_Object(
        caches.rasterizer, Rasterizer_Key(rs, s.sampleCount),
        [&]() -> GpuRasterizerState* {
            GPU_RASTERIZER_DESC desc = {};
            Make_Rasterizer_Desc(rs, s.sampleCount >= 2, &desc);
            GpuRasterizerState* made = nullptr;
            return SUCCEEDED(s.device->CreateRasterizerState(&desc, &made)) ? made : nullptr;
        },
        &d.bound.rasterizer);
}

void RenderCore::Bind_State_Objects()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    if (s.fixedState.dirty.stateObjects) {
        Choose_State_Objects();
        s.fixedState.dirty.stateObjects = false;
    }
    // A null choice leaves the object bound earlier in place.
    if (d.blend != nullptr && d.blend != d.bound.blend) {
        Call().OMSetBlendState(d.blend, nullptr, 0xFFFFFFFF);
        d.bound.blend = d.blend;
    }
    // Only the low 8 bits count: 0x105 gives 5. The reference is passed with the object but isn't
    // part of it, so a change of the reference alone also needs the call.
    const uint32_t reference = s.fixedState.renderStates[57] & 0xFF;
    if (d.depthStencil != nullptr &&
        (d.depthStencil != d.bound.depthStencil || reference != d.bound.stencilReference)) {
        Call().OMSetDepthStencilState(d.depthStencil, reference);
        d.bound.depthStencil = d.depthStencil;
        d.bound.stencilReference = reference;
    }
    if (d.rasterizer != nullptr && d.rasterizer != d.bound.rasterizer) {
        Call().RSSetState(d.rasterizer);
        d.bound.rasterizer = d.rasterizer;
    }
}

// ---- samplers and textures ----

GpuSamplerState* RenderCore::Sampler_For(const StateObjectKey& key, const uint32_t samplerStates[16], float bias,
                                         bool* emptied)
{
    RenderCoreState& s = *state;
    StateObjectCache<GpuSamplerState>& cache = s.stateObjects->sampler;
    if (GpuSamplerState* found = cache.Find(key))
        return found;
    GPU_SAMPLER_DESC desc = {};
    Make_Sampler_Desc(samplerStates, &desc);
    // The bias is added to the one from the sampler states. It must also be in the key, as the
    // caller does, or samplers of different bias would be mixed up.
    if (bias != 0.0f)
        desc.MipLODBias += bias;
    GpuSamplerState* made = nullptr;
    if (FAILED(s.device->CreateSamplerState(&desc, &made)) || made == nullptr)
        return nullptr;
    *emptied = cache.Insert(key, made) || *emptied;
    return made;
}

void RenderCore::Bind_Samplers_And_Textures()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    const float bias = Render_Scale_Lod_Bias();
    // The sampler keys include the bias, so a new one makes all stages look up their samplers
    // again.
    if (bias != d.lodBias) {
        d.lodBias = bias;
        for (bool& valid : d.bound.samplerKeyValid)
            valid = false;
    }
    const CoreTexture* renderedTexture = s.targetOverride != nullptr ? s.targetOverride->parent : nullptr;
    GpuShaderResourceView* views[8] = {};
    GpuSamplerState* samplers[8] = {};
    bool viewsChanged = false;
    bool samplersChanged = false;
    for (uint32_t stage = 0; stage < 8; ++stage) {
        CoreTexture* texture = s.fixedState.textures[stage];
        // The white pixel is the default for a stage with no texture or with one that can't be
        // revived or has no view.
        GpuShaderResourceView* view = d.whiteView.Get();
        if (texture != nullptr && texture == renderedTexture) {
            view = nullptr; // never read a texture while drawing into it
        } else if (texture != nullptr && Revive_Texture(texture) == YY3D_OK && texture->view) {
            view = texture->view.Get();
        }
        views[stage] = view;
        if (view != d.bound.views[stage])
            viewsChanged = true;
    }
    // A sampler cache emptied on the way released the samplers already chosen: choose them all again.
    bool emptied = false;
    // The second run happens only if the cache was emptied during the first, and there is no
    // third. For example, stage 5 empties the cache: the samplers of stages 0 to 4 are gone, so
    // all eight keys are made invalid and looked up again.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t stage = 0; stage < 8; ++stage) {
            const StateObjectKey key = Sampler_Key(s.fixedState.samplerStates[stage], bias);
            if (!d.bound.samplerKeyValid[stage] || d.bound.samplerKeys[stage] != key) {
                d.bound.samplerKeys[stage] = key;
                d.bound.samplerKeyValid[stage] = true;
                d.stageSamplers[stage] = Sampler_For(key, s.fixedState.samplerStates[stage], bias, &emptied);
            }
            samplers[stage] = d.stageSamplers[stage];
        }
        if (!emptied || pass == 1)
            break;
        emptied = false;
        for (uint32_t stage = 0; stage < 8; ++stage) {
            d.bound.samplerKeyValid[stage] = false;
            d.bound.samplers[stage] = FORGOTTEN;
        }
    }
    for (uint32_t stage = 0; stage < 8; ++stage) {
        if (samplers[stage] != d.bound.samplers[stage])
            samplersChanged = true;
    }
    // One changed stage sends all eight, which keeps the call and the record equally simple.
    if (viewsChanged) {
        Call().PSSetShaderResources(0, 8, views);
        std::copy(std::begin(views), std::end(views), d.bound.views);
    }
    if (samplersChanged) {
        Call().PSSetSamplers(0, 8, samplers);
        std::copy(std::begin(samplers), std::end(samplers), d.bound.samplers);
    }
}

// Render scaling comes with its own passes; until then no view is scaled.
// ---- target modes ----

uint32_t RenderCore::Choose_Target_Mode() const
{
    const RenderCoreState& s = *state;
    if (!s.sceneAlphaTargetView || s.sceneConverted)
        return TARGET_MODE_NORMAL;
    const GpuRenderTargetView* target = s.targetViewOverride ? s.targetViewOverride.Get() : s.sceneTargetView.Get();
    if (target != s.sceneTargetView.Get())
        return TARGET_MODE_NORMAL;
    const uint32_t* rs = s.fixedState.renderStates;
    if ((rs[168] & 15) == 8)
        return TARGET_MODE_WRITES_ALPHA_ONLY;
    const bool readsDestinationAlpha = rs[19] == BLEND_DESTINATION_ALPHA || rs[19] == BLEND_INVERSE_DESTINATION_ALPHA ||
                                       rs[20] == BLEND_DESTINATION_ALPHA || rs[20] == BLEND_INVERSE_DESTINATION_ALPHA;
    // Blend factors alone are not enough; render state 27 must be nonzero for them to count.
    if (rs[27] != 0 && readsDestinationAlpha)
        return TARGET_MODE_READS_DESTINATION_ALPHA;
    return TARGET_MODE_NORMAL;
}

void RenderCore::Bind_Target_Mode()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    // Alpha-only draws go to the separate alpha target in place of the scene, with the depth view
    // unchanged. The reading mode keeps the scene target and gives the pixel shader the alpha as a
    // texture.
    if (d.targetMode == TARGET_MODE_WRITES_ALPHA_ONLY) {
        GpuRenderTargetView* alpha = s.sceneAlphaTargetView.Get();
        Call().OMSetRenderTargets(1, &alpha, s.depthViewOverride ? s.depthViewOverride.Get() : s.depthView.Get());
    } else if (d.targetMode == TARGET_MODE_READS_DESTINATION_ALPHA) {
        GpuShaderResourceView* alpha = s.sceneAlphaView.Get();
        Call().PSSetShaderResources(SCENE_ALPHA_SLOT, 1, &alpha);
    }
    // Remembered apart from targetMode, so that Undo_Target_Mode knows what was really bound even
    // after another mode has been chosen.
    d.boundTargetMode = d.targetMode;
}

// Takes back what Bind_Target_Mode did. The alpha texture must leave its slot before the same
// texture can be drawn to. A second call does nothing, since the bound mode is normal by then.
void RenderCore::Undo_Target_Mode()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    if (d.boundTargetMode == TARGET_MODE_WRITES_ALPHA_ONLY) {
        GpuRenderTargetView* target = s.targetViewOverride ? s.targetViewOverride.Get() : s.sceneTargetView.Get();
        Call().OMSetRenderTargets(1, &target, s.depthViewOverride ? s.depthViewOverride.Get() : s.depthView.Get());
    } else if (d.boundTargetMode == TARGET_MODE_READS_DESTINATION_ALPHA) {
        GpuShaderResourceView* none = nullptr;
        Call().PSSetShaderResources(SCENE_ALPHA_SLOT, 1, &none);
    }
    d.boundTargetMode = TARGET_MODE_NORMAL;
}

// ---- draw preparation ----

CoreVertexShader* RenderCore::Choose_Vertex_Shader(bool pixelLight)
{
    RenderCoreState& s = *state;
    s.particles.pixelLight = false;
    if (s.particles.particleDraw)
        return &s.particles.particleShader;
    if (s.draw.userVertexShader != nullptr)
        return s.draw.userVertexShader;
    uint32_t key = Vertex_Shader_Key(s.vertexDeclaration);
    if (s.particles.instancedDraw)
        key |= FFP_KEY_INSTANCED;
    // With bones set, a vertex with its bone index in coordinate set 2 is moved by its bone.
    const uint32_t skinned =
        s.particles.boneCount != 0 && Is_Fixed_Function_Key(key | FFP_KEY_SKINNED) ? FFP_KEY_SKINNED : 0;
    if (pixelLight && (key & FFP_KEY_NORMAL) != 0 && Wants_Pixel_Lighting()) {
        CoreVertexShader* lit = s.fixedFunction->Vertex_Shader_For_Key(s.device, key | skinned | FFP_KEY_PIXEL_LIGHT);
        if (lit == nullptr && skinned != 0)
            lit = s.fixedFunction->Vertex_Shader_For_Key(s.device, key | FFP_KEY_PIXEL_LIGHT);
        if (lit != nullptr) {
            s.particles.pixelLight = true;
            return lit;
        }
    }
    CoreVertexShader* shader = s.fixedFunction->Vertex_Shader_For_Key(s.device, key | skinned);
    if (shader == nullptr && skinned != 0)
        shader = s.fixedFunction->Vertex_Shader_For_Key(s.device, key);
    return shader;
}

// Runs after Choose_Vertex_Shader because it reads the pixelLight flag set there. A user shader
// wins outright; after it come the soft particle shader, the alpha coverage shader and then the
// lit or plain one.
CorePixelShader* RenderCore::Choose_Pixel_Shader()
{
    RenderCoreState& s = *state;
    // -1 means that no soft particle shader is in use; Prepare_Draw binds its inputs only for 0
    // and above.
    s.particles.softMode = -1;
    if (s.draw.userPixelShader != nullptr)
        return s.draw.userPixelShader;
    CorePixelShader* plain = s.fixedFunction->Pixel_Shader(s.device);
    if (s.particles.pixelLight) {
        CorePixelShader* lit = Get_Pixel_Light_Shader(false);
        if (lit == nullptr) {
            s.particles.pixelLight = false; // the caller takes the vertex shader again without it
        } else {
            plain = lit;
        }
    }
    if (s.effects.softDraw) {
        const int32_t mode = Get_Soft_Particle_Mode();
        if (mode >= 0) {
            if (CorePixelShader* soft = Get_Soft_Particle_Shader()) {
                s.particles.softMode = mode;
                return soft;
            }
        }
    }
    if (Wants_Alpha_Coverage()) {
        CorePixelShader* coverage = s.particles.pixelLight ? Get_Pixel_Light_Shader(true) : Get_Alpha_Coverage_Shader();
        if (coverage != nullptr)
            return coverage;
    }
    return plain;
}

// Settles everything a draw needs and binds what differs from the record. Each false return lies
// before Bind_Target_Mode, so the caller has to call Undo_Target_Mode only after true.
bool RenderCore::Prepare_Draw(uint32_t primitiveType)
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    if (s.device == nullptr || s.context == nullptr)
        return false;
    uint32_t topology = Primitive_Topology(primitiveType);
    if (topology == 0)
        return false; // triangle fans are not drawn
    if (!Create_Frame_Resources())
        return false;
    // Restores the normal target before a new mode is chosen, so no binding of the previous mode
    // is left behind.
    Undo_Target_Mode();

    const uint32_t mode = Choose_Target_Mode();
    if (mode != d.targetMode) {
        d.targetMode = mode;
        // The blend object depends on the mode through its key and the fixed-function block
        // through its inputs, so both have to be made again.
        s.fixedState.dirty.stateObjects = true;
        s.fixedState.dirty.fixedFunction = true;
    }

    CoreVertexShader* vertexShader = Choose_Vertex_Shader();
    if (vertexShader == nullptr || vertexShader->shader == nullptr)
        return false;
    // Kept because Choose_Pixel_Shader may clear the flag; the difference is tested further down.
    const bool pixelLight = s.particles.pixelLight;
    // A terrain triangle list of the tessellated pass goes as patches through the hull and domain stages.
    if (CoreVertexShader* patches = pixelLight ? nullptr : Choose_Tessellation_Vertex_Shader(topology)) {
        vertexShader = patches;
        topology = Tessellation_Topology();
    }
    CorePixelShader* pixelShader = Choose_Pixel_Shader();
    // The terrain pass replaces the terrain's own shader by the variant of the layers it draws.
    pixelShader = Select_Terrain_Shader(s.draw.userPixelShader, pixelShader);
    pixelShader = Select_Tessellation_Probe(pixelShader);
    pixelShader = Select_Terrain_Light_Shader(s.draw.userPixelShader, pixelShader);
    if (pixelShader == nullptr || pixelShader->shader == nullptr)
        return false;
    const bool worldOnStage3 = s.terrain.drawRock || s.terrain.drawRelief || s.terrain.drawLight;
    if (worldOnStage3 != s.terrain.worldOnStage3) {
        s.terrain.worldOnStage3 = worldOnStage3;
        s.fixedState.dirty.fixedFunction = true;
    }
    // The lit pixel shader was not available, so the lit vertex shader would no longer match it.
    // The vertex shader is chosen again without pixel lighting.
    if (pixelLight && !s.particles.pixelLight) {
        vertexShader = Choose_Vertex_Shader(false);
        if (vertexShader == nullptr || vertexShader->shader == nullptr)
            return false;
    }
    // Comes after the last change of the vertex shader, because the layout is looked up for the
    // declaration and that shader together.
    GpuInputLayout* layout = s.particles.particleDraw ? s.particles.particleLayout.Get()
                                                      : Get_Input_Layout(s.device, s.vertexDeclaration, vertexShader);
    if (layout == nullptr)
        return false;

    if (layout != d.bound.inputLayout) {
        Call().IASetInputLayout(layout);
        d.bound.inputLayout = layout;
    }
    if (topology != d.bound.topology) {
        Call().IASetPrimitiveTopology(topology);
        d.bound.topology = topology;
    }
    if (vertexShader->shader != d.bound.vertexShader) {
        Call().VSSetShader(vertexShader->shader);
        d.bound.vertexShader = vertexShader->shader;
    }
    if (pixelShader->shader != d.bound.pixelShader) {
        Call().PSSetShader(pixelShader->shader);
        d.bound.pixelShader = pixelShader->shader;
    }

    // Uploading goes first: it sets the ring offsets that the binding passes on, and it may give
    // up the ring, which changes the buffers to bind.
    Upload_Constants();
    Bind_Constant_Buffers();
    if (!Bind_Skin_Bones())
        return false;
    Bind_Terrain_Light_Vertex();
    if (s.terrain.drawTessellated) {
        Bind_Terrain_Tessellation();
    } else {
        Unbind_Tessellation();
    }
    // Needs the target mode chosen above, since the blend object is picked for that mode.
    Bind_State_Objects();
    Bind_Samplers_And_Textures();
    Bind_Target_Mode();
    if (s.particles.softMode >= 0)
        Bind_Soft_Particle_Inputs(s.particles.softMode);
    if (s.particles.pixelLight)
        Bind_Normal_Map();
    Bind_Terrain_Layers();

    // From here on, the state is only gathered for the trace; nothing more is bound.
    UploadTrace::DrawInputs inputs;
    for (uint32_t stage = 0; stage < 8; ++stage)
        inputs.textures[stage] = s.fixedState.textures[stage];
    inputs.samplerCache = reinterpret_cast<const uint64_t*>(s.fixedState.samplerStates);
    inputs.renderStateCache = reinterpret_cast<const uint64_t*>(s.fixedState.renderStates);
    inputs.stageStateCache = reinterpret_cast<const uint64_t*>(s.fixedState.stageStates);
    inputs.vertexConstants = reinterpret_cast<const uint64_t*>(s.fixedState.vertexRegisters);
    inputs.pixelConstants = reinterpret_cast<const uint64_t*>(s.fixedState.pixelRegisters);
    inputs.objectConstants = reinterpret_cast<const uint64_t*>(&d.fixedFunction);
    inputs.frameConstants = reinterpret_cast<const uint64_t*>(&d.perView);
    inputs.vertexBuffer = d.streamBuffer;
    inputs.indexBuffer = d.indexBuffer != nullptr ? d.indexBuffer->buffer.Get() : nullptr;
    inputs.vertexOffset = d.streamOffset;
    inputs.vertexStride = d.streamStride;
    Record_Draw(inputs);
    return true;
}

// ---- 46, 47: draws ----

void RenderCore::Draw_Indexed_Primitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                        uint32_t startIndex, uint32_t primitiveCount)
{
    const uint32_t indexCount = Primitive_Vertex_Count(type, primitiveCount);
    if (indexCount == 0)
        return;
    // While the queue is being flushed its own draws must get through to the GPU, so they are not
    // queued again.
    if (state->particles.instancing && !state->particles.flushing &&
        Queue_Instanced_Draw(type, baseVertex, minIndex, vertexCount, startIndex, indexCount)) {
        return;
    }
    UploadTrace::Set_Next_Draw("indexed", indexCount, startIndex, baseVertex);
    if (!Prepare_Draw(type))
        return;
    ShadowPassState& sh = state->shadows;
    // A caster-only draw skips the colour pass but is still prepared, because the shadow record
    // below follows from the same state.
    if (!sh.casterOnly)
        Call().DrawIndexed(indexCount, startIndex, baseVertex);
    // The normal target is restored before the shadow caster is recorded, so that step doesn't see
    // the alpha bindings.
    Undo_Target_Mode();
    if (sh.active) {
        sh.drawTopology = Primitive_Topology(type);
        Record_Shadow_Caster(true, indexCount, startIndex, baseVertex, minIndex, vertexCount, 0, 0);
    }
}

// Draws from the caller's memory by copying the vertices into the shared dynamic buffer. The
// vertices are needed only during this call, and a draw larger than that buffer is dropped whole.
void RenderCore::Draw_Primitive_User(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    const uint32_t vertexCount = Primitive_Vertex_Count(type, primitiveCount);
    if (vertexCount == 0 || vertices == nullptr || stride == 0 || s.context == nullptr)
        return;
    Flush_Instanced_Draws(); // queued draws come first, in the order they were made
    // Needed before the upload, which writes into the vertex buffer made here; the call inside
    // Prepare_Draw would come too late.
    if (!Create_Frame_Resources())
        return;
    // Multiplied in 64 bits so that the limit test sees the true size: 100000 vertices of 65536
    // bytes would wrap in 32 bits and could pass.
    const uint64_t size = static_cast<uint64_t>(vertexCount) * stride;
    if (size > USER_VERTEX_BYTES)
        return;

    uint32_t position = 0;
    if (!Upload_Dynamic_Vertices(vertices, static_cast<uint32_t>(size), "up", &position))
        return;
    GpuBuffer* buffer = d.userVertices.Get();
    // The buffer is bound at the byte position of the upload, so the draw itself starts at vertex
    // 0.
    Call().IASetVertexBuffers(0, 1, &buffer, &stride, &position);
    d.streamBuffer = buffer;
    d.streamOffset = position;
    d.streamStride = stride;
    // The trace gets the first vertex as an index: position 240 with stride 24 is vertex 10.
    UploadTrace::Set_Next_Draw("up", vertexCount, position / stride, 0);
    if (Prepare_Draw(type)) {
        Call().Draw(vertexCount, 0);
        Undo_Target_Mode();
        if (s.shadows.active) {
            s.shadows.drawTopology = Primitive_Topology(type);
            Record_Shadow_Caster(false, vertexCount, 0, 0, 0, 0, position, stride);
        }
    }
    // The next Set_Vertex_Buffer binds its buffer again.
    d.vertexBuffer = nullptr;
    // Cleared along with it, so later trace records don't name the shared buffer as the current
    // stream.
    d.streamBuffer = nullptr;
}
