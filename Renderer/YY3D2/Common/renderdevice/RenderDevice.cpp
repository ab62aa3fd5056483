/*
 * Collects the wanted draw state in one shared record and sends it to the render backend when a
 * draw needs it. Deferred setters change the record and mark dirty bits, which Apply_Dirty_State
 * turns into backend calls just before a draw; the immediate setters compare with a cache of what
 * was last sent and forward a change at once. Draws then pick device buffers or copy sorting
 * arrays into dynamic ones. A backend has to be set first, because many calls use it without a
 * test. Snapshots copy the record out and back in with references of their own.
 */
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "GameEngine/Common/System/LogLine.h"
#include "Platform/Os/Clock.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace {

// These capacities size the caches in DeviceState and bound the range checks of the setters, so
// raising one is enough to let higher state numbers through.
constexpr uint32_t RENDER_STATE_COUNT = 256;
constexpr uint32_t STAGE_STATE_COUNT = 33;
constexpr uint32_t SAMPLER_STATE_COUNT = 16;
constexpr uint32_t TRANSFORM_COUNT = 257;
constexpr uint32_t VERTEX_CONSTANT_COUNT = 96;
constexpr uint32_t PIXEL_CONSTANT_COUNT = 32;
constexpr uint32_t DECLARATION_ELEMENT_CAPACITY = 65;

constexpr uint32_t PRIMITIVE_TRIANGLE_LIST = 4;
constexpr uint32_t PRIMITIVE_TRIANGLE_STRIP = 5;
constexpr uint32_t PRIMITIVE_TRIANGLE_FAN = 6;

constexpr uint32_t RS_FOG_ENABLE = 28;
constexpr uint32_t RS_TABLE_FOG_MODE = 35;
constexpr uint32_t RS_RANGE_FOG = 48;
constexpr uint32_t RS_LIGHTING = 137;
constexpr uint32_t RS_AMBIENT = 139;
constexpr uint32_t RS_VERTEX_FOG_MODE = 140;
constexpr uint32_t RS_COLOUR_VERTEX = 141;
constexpr uint32_t RS_SPECULAR_MATERIAL_SOURCE = 146;
constexpr uint32_t RS_DEPTH_BIAS = 195;

// Stage states of a TextureStageBlock, in its order.
constexpr uint32_t STAGE_BLOCK_STATES[10] = {1, 2, 3, 26, 4, 5, 6, 27, 11, 24};
constexpr uint32_t TSS_COLOUR_OP = 1;
constexpr uint32_t TSS_ALPHA_OP = 4;
constexpr uint32_t TOP_DISABLE = 1;

// Draw needs the vertex and the index buffer to pass the same one of these two tests; a mixed pair
// draws nothing.
bool Is_Device_Type(uint32_t type)
{
    return type == BUFFER_TYPE_DEVICE || type == BUFFER_TYPE_DYNAMIC_DEVICE;
}
bool Is_Sorting_Type(uint32_t type)
{
    return type == BUFFER_TYPE_SORTING || type == BUFFER_TYPE_DYNAMIC_SORTING;
}

// Stores `value` in a cache entry; true when it differs from what the entry held.
bool Cache_Changed(uint32_t& cached, uint32_t value)
{
    // An equal value lets the caller skip the backend call. The entry is updated before the caller
    // sends, so a true result has to be followed by the send or the cache no longer matches the
    // device.
    if (cached == value)
        return false;
    cached = value;
    return true;
}

// Stage states travel as uint32_t, so a float is handed over by its bit pattern: 1.0f becomes
// 0x3F800000, where a cast would give 1.
uint32_t Float_Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Matrix4x4 Zero_Matrix()
{
    const Vector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    return Matrix4x4(zero, zero, zero, zero);
}

// 3x4 column-vector engine matrix to the render core's row-vector 4x4.
Matrix4x4 To_Row_Vector(const Matrix3D& m)
{
    // The missing fourth row (0, 0, 0, 1) is added first; the transpose then moves the translation
    // from the last column to the last row.
    return Matrix4x4(m.Row[0], m.Row[1], m.Row[2], Vector4(0.0f, 0.0f, 0.0f, 1.0f)).Transpose();
}

// Each channel 0..1 times 255, truncated; out-of-range channels are clamped first.
uint32_t Pack_Channel(float value)
{
    // Written as a negated test so that NaN also ends here instead of reaching the integer cast.
    // In range, 0.5 gives 127.5 and is cut to 127.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint32_t>(value * 255.0f);
}

// Holds the one reference Create_Vertex_Declaration returned; Release_Declarations gives it back.
struct DeclarationEntry {
    uint32_t code;
    CoreVertexDeclaration* declaration;
};

// The record is what callers want; the arrays beside it are what the backend was last given. The
// two may differ until Apply_Dirty_State runs, or after a direct setter has gone round the record.
struct DeviceState {
    RenderStateRecord record;
    // Mixes two kinds of bits: DIRTY_ bits are work still to be sent, while WORLD_IDENTITY and
    // VIEW_IDENTITY describe the matrix in the record and survive a flush.
    uint32_t dirty = 0;
    uint32_t renderStates[RENDER_STATE_COUNT] = {};
    uint32_t stageStates[RenderDevice::MAX_TEXTURE_STAGES][STAGE_STATE_COUNT] = {};
    uint32_t samplerStates[RenderDevice::MAX_TEXTURE_STAGES][SAMPLER_STATE_COUNT] = {};
    // One backend reference is held for each texture that is not null.
    CoreTexture* deviceTextures[RenderDevice::MAX_TEXTURE_STAGES] = {};
    // Remembers which lights are on at the backend, so switching off a light that is already off
    // sends nothing.
    bool lightsSent[RenderDevice::MAX_LIGHTS] = {};
    Matrix4x4 transformsSent[TRANSFORM_COUNT];
    float vertexConstants[VERTEX_CONSTANT_COUNT][4] = {};
    float pixelConstants[PIXEL_CONSTANT_COUNT][4] = {};
    DeclarationEntry declarations[RenderDevice::MAX_VERTEX_DECLARATIONS] = {};
    // Entries below this count are valid. They are not evicted one by one, so a declaration handed
    // out stays valid until Release_Declarations.
    uint32_t declarationCount = 0;
    uint32_t currentFVF = 0;
    CoreVertexDeclaration* currentDeclaration = nullptr;
    // Set when the last vertex format asked for got no declaration: draws are skipped until one has.
    bool declarationMissing = false;
    // Worked out when the index buffer is applied, from the vertex range offset plus the index
    // base offset. A change to either part therefore has to mark DIRTY_INDEX_BUFFER.
    int32_t baseVertexIndex = 0;
    uint32_t pixelShaderId = 0;
    // Compared with the record's softDraw on every flush; this takes the place of a dirty bit.
    bool softDrawSent = false;
    RenderDeviceCounters counters;
    // Borrowed: no reference is taken, so the caller keeps the environment alive for as long as
    // Get_Light_Environment may hand it out.
    const LightEnvironmentClass* lightEnvironment = nullptr;
};

DeviceState state;
// Kept outside the state, so it is not tied to one backend.
EffectSettings effectSettings;
// Null sends error lines to the ordinary log.
RenderDevice::ErrorLineSink errorLineSink = nullptr;
// One flag for all formats: after the first missing declaration is logged, further ones stay quiet
// until a new backend is set.
bool missingDeclarationLogged = false;

// Changes a buffer slot of the record, where a buffer carries two counts: the ordinary reference
// and an engine reference that marks it as bound. Both are taken on the new buffer before the old
// one is let go, so setting the buffer already held cannot destroy it. The engine count is dropped
// first because Release_Ref may end the object.
template <class Buffer>
void Swap_Buffer(Buffer*& slot, Buffer* buffer)
{
    if (buffer != nullptr) {
        buffer->Add_Ref();
        buffer->Add_Engine_Ref();
    }
    if (slot != nullptr) {
        slot->Release_Engine_Ref();
        slot->Release_Ref();
    }
    slot = buffer;
}

// The same order as Swap_Buffer, but without the engine count. Materials and textures use it, and
// so do the buffers of snapshots, which are held but not bound.
template <class Counted>
void Swap_Reference(Counted*& slot, Counted* object)
{
    if (object != nullptr)
        object->Add_Ref();
    if (slot != nullptr)
        slot->Release_Ref();
    slot = object;
}

// The downcast is unchecked: the caller must already know from the buffer type that this is a
// device buffer.
CoreBuffer* Core_Buffer_Of(VertexBufferClass* buffer)
{
    return static_cast<DeviceVertexBufferClass*>(buffer)->Get_Core_Buffer();
}

CoreBuffer* Core_Buffer_Of(IndexBufferClass* buffer)
{
    return static_cast<DeviceIndexBufferClass*>(buffer)->Get_Core_Buffer();
}

// Switches to the declaration of `code`; a format without one marks the draws to be skipped.
void Switch_To_FVF(uint32_t code)
{
    // A vertex shader set earlier is dropped even when the lookup below fails. On failure the old
    // declaration stays current and declarationMissing stops the draws from using it with the
    // wrong vertex layout.
    state.currentFVF = code;
    RenderDevice::Get_Render_Backend()->Set_Vertex_Shader(nullptr);
    CoreVertexDeclaration* declaration = RenderDevice::Get_Vertex_Declaration(code);
    state.declarationMissing = declaration == nullptr;
    if (declaration == nullptr) {
        if (!missingDeclarationLogged) {
            missingDeclarationLogged = true;
            char line[128];
            std::snprintf(line, sizeof line,
                          "RenderDevice: no vertex declaration for format 0x%X; its draws are skipped", code);
            writeLogLine(line);
        }
        return;
    }
    RenderDevice::Set_Vertex_Declaration(declaration);
}

// The types become invalid together with the pointers, so a Draw before new buffers are set finds
// neither a device nor a sorting pair and does nothing. No dirty bit is set here; a caller that
// needs the backend told marks them itself.
void Release_Record_Buffers()
{
    RenderStateRecord& record = state.record;
    Swap_Buffer(record.indexBuffer, static_cast<IndexBufferClass*>(nullptr));
    Swap_Buffer(record.vertexBuffers[0], static_cast<VertexBufferClass*>(nullptr));
    Swap_Buffer(record.vertexBuffers[1], static_cast<VertexBufferClass*>(nullptr));
    record.vertexBufferTypes[0] = record.vertexBufferTypes[1] = BUFFER_TYPE_INVALID;
    record.indexBufferType = BUFFER_TYPE_INVALID;
}

// Gives up the counted references but leaves the matrices, lights, shader and dirty bits as they
// are.
void Release_Record()
{
    RenderStateRecord& record = state.record;
    Release_Record_Buffers();
    Swap_Reference(record.material, static_cast<VertexMaterialClass*>(nullptr));
    for (TextureBaseClass*& texture : record.textures)
        Swap_Reference(texture, static_cast<TextureBaseClass*>(nullptr));
}

void Draw_From_Sorting_Arrays(uint32_t type, uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                              uint16_t vertexCount);

} // namespace

// ---- start-up ----

void RenderDevice::Set_Render_Backend(RenderBackend* newBackend)
{
    // Has to run while the old backend is still in place, because the textures and declarations go
    // back to the one that made them.
    Release_State();
    backend = newBackend;
    const EffectSettings keptSettings = effectSettings;
    // A plain overwrite that releases nothing; Release_State has already emptied the pointers,
    // otherwise their references would leak here.
    state = DeviceState{};
    effectSettings = keptSettings;
    state.record.shader = ShaderClass(ShaderClass::OPAQUE_DEFAULT);
    drawingEnabled = true;
    shadowCasterOnly = false;
    missingDeclarationLogged = false;
    // Runs last so that the new backend receives the empty textures and declaration, and so that
    // no cached value from the old one suppresses a first send.
    Invalidate_Cached_State();
}

void RenderDevice::Release_State()
{
    // The record goes first, while the backend can still take back whatever its objects release.
    Release_Record();
    Set_Render_Target(nullptr, false);
    Release_Missing_Texture();
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage) {
        // Without a backend there is nobody to take the reference, so the pointer is simply
        // forgotten.
        if (state.deviceTextures[stage] != nullptr && backend != nullptr)
            backend->Release_Texture(state.deviceTextures[stage]);
        state.deviceTextures[stage] = nullptr;
    }
    Release_Declarations();
}

void RenderDevice::Release_Declarations()
{
    for (uint32_t i = 0; i < state.declarationCount; ++i)
        if (backend != nullptr)
            backend->Release_Vertex_Declaration(state.declarations[i].declaration);
    // The current declaration may be one of those just released, so it is cleared with the list.
    // The next format asked for creates its declaration again.
    state.declarationCount = 0;
    state.currentDeclaration = nullptr;
}

void RenderDevice::Release_Buffers_For_Reset()
{
    // Lets go of the buffers around a device reset and marks them dirty, so the next flush unbinds
    // them or binds their replacements. Textures and material stay in the record.
    Release_Record_Buffers();
    state.dirty |= DIRTY_VERTEX_BUFFERS | DIRTY_INDEX_BUFFER;
    // With the caches zeroed, constants that differ from zero are sent again even if they equal
    // the ones sent before.
    std::memset(state.vertexConstants, 0, sizeof(state.vertexConstants));
    std::memset(state.pixelConstants, 0, sizeof(state.pixelConstants));
}

void RenderDevice::Release_Record_Resources()
{
    Release_Record();
}

// ---- state snapshots ----

namespace {

// Everything of a record but its counted references; lights from light 0 while enabled.
void Copy_Uncounted_State(RenderStateRecord& to, const RenderStateRecord& from)
{
    // Shared by Capture_State and Load_State, which handle the counted pointers themselves because
    // the two directions count buffers differently. A new plain field of the record has to be
    // added here or snapshots lose it.
    to.softDraw = from.softDraw;
    for (uint32_t i = 0; i < RenderDevice::MAX_LIGHTS; ++i)
        to.lightEnabled[i] = from.lightEnabled[i];
    // Stops at the first disabled light: with flags on, on, off, lights 0 and 1 are copied. Lights
    // therefore have to be enabled from 0 without gaps.
    for (uint32_t i = 0; i < RenderDevice::MAX_LIGHTS && from.lightEnabled[i]; ++i)
        to.lights[i] = from.lights[i];
    to.shader = from.shader;
    to.world = from.world;
    to.view = from.view;
    to.vertexBufferTypes[0] = from.vertexBufferTypes[0];
    to.vertexBufferTypes[1] = from.vertexBufferTypes[1];
    to.indexBufferType = from.indexBufferType;
    to.vertexRangeOffset = from.vertexRangeOffset;
    to.vertexRangeCount = from.vertexRangeCount;
    to.indexRangeOffset = from.indexRangeOffset;
    to.indexBaseOffset = from.indexBaseOffset;
}

// The loops here walk these arrays up to the device limits, so a record array of another size
// would be overrun or left partly unused.
static_assert(std::size(RenderStateRecord{}.textures) == RenderDevice::MAX_TEXTURE_STAGES);
static_assert(std::size(RenderStateRecord{}.lights) == RenderDevice::MAX_LIGHTS);

} // namespace

// Replaces what the snapshot held, releasing it, so its pointers must be null or valid on entry.
// Each capture has to be matched by Release_Snapshot. Dirty bits are not part of a snapshot.
void RenderDevice::Capture_State(RenderStateRecord& snapshot)
{
    const RenderStateRecord& record = state.record;
    Swap_Reference(snapshot.material, record.material);
    // Swap_Reference rather than Swap_Buffer: a snapshot keeps the buffer alive without counting
    // it as bound by the engine.
    for (uint32_t stream = 0; stream < 2; ++stream)
        Swap_Reference(snapshot.vertexBuffers[stream], record.vertexBuffers[stream]);
    Swap_Reference(snapshot.indexBuffer, record.indexBuffer);
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
        Swap_Reference(snapshot.textures[stage], record.textures[stage]);
    Copy_Uncounted_State(snapshot, record);
}

// The snapshot keeps its own references, so it can be loaded again and still has to be released.
void RenderDevice::Load_State(const RenderStateRecord& snapshot)
{
    RenderStateRecord& record = state.record;
    Swap_Reference(record.material, snapshot.material);
    // Here the buffers do become bound, so the engine count is taken as well.
    for (uint32_t stream = 0; stream < 2; ++stream)
        Swap_Buffer(record.vertexBuffers[stream], snapshot.vertexBuffers[stream]);
    Swap_Buffer(record.indexBuffer, snapshot.indexBuffer);
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
        Swap_Reference(record.textures[stage], snapshot.textures[stage]);
    Copy_Uncounted_State(record, snapshot);
    // Assigned, not or-ed, which also clears the two identity bits. If WORLD_IDENTITY survived,
    // Get_Transform would report identity for a loaded matrix and Set_World_Identity would return
    // without doing its work.
    state.dirty = DIRTY_WORLD | DIRTY_VIEW | DIRTY_MATERIAL | DIRTY_SHADER | DIRTY_VERTEX_BUFFERS | DIRTY_INDEX_BUFFER;
    for (uint32_t i = 0; i < MAX_LIGHTS; ++i)
        state.dirty |= DIRTY_LIGHT0 << i;
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
        state.dirty |= DIRTY_TEXTURE0 << stage;
}

// Uses the plain count, matching Capture_State. The pointers end up null, so a second call does
// nothing.
void RenderDevice::Release_Snapshot(RenderStateRecord& snapshot)
{
    Swap_Reference(snapshot.material, static_cast<VertexMaterialClass*>(nullptr));
    for (VertexBufferClass*& buffer : snapshot.vertexBuffers)
        Swap_Reference(buffer, static_cast<VertexBufferClass*>(nullptr));
    Swap_Reference(snapshot.indexBuffer, static_cast<IndexBufferClass*>(nullptr));
    for (TextureBaseClass*& texture : snapshot.textures)
        Swap_Reference(texture, static_cast<TextureBaseClass*>(nullptr));
}

// ---- deferred setters ----

void RenderDevice::Set_Shader(const ShaderClass& shader)
{
    // After an invalidation an equal shader is taken too, because the backend can no longer be
    // assumed to hold its states.
    if (ShaderClass::Is_Invalidated() || !(shader == state.record.shader)) {
        state.record.shader = shader;
        state.dirty |= DIRTY_SHADER;
    }
}

const ShaderClass& RenderDevice::Get_Shader()
{
    return state.record.shader;
}

// The held material is not compared: setting the same one again marks it dirty and it is applied
// once more at the next flush.
void RenderDevice::Set_Material(VertexMaterialClass* material)
{
    Swap_Reference(state.record.material, material);
    state.dirty |= DIRTY_MATERIAL;
}

// A null texture is a valid setting and empties the stage at the next flush. Stages out of range
// are ignored.
void RenderDevice::Set_Engine_Texture(uint32_t stage, TextureBaseClass* texture)
{
    if (stage >= MAX_TEXTURE_STAGES || state.record.textures[stage] == texture)
        return;
    Swap_Reference(state.record.textures[stage], texture);
    state.dirty |= DIRTY_TEXTURE0 << stage;
}

VertexMaterialClass* RenderDevice::Peek_Material()
{
    return state.record.material;
}

TextureBaseClass* RenderDevice::Peek_Engine_Texture(uint32_t stage)
{
    return stage < MAX_TEXTURE_STAGES ? state.record.textures[stage] : nullptr;
}

void RenderDevice::Set_Transform(uint32_t index, const Matrix3D& matrix)
{
    // World and view wait in the record until the next draw; any other transform goes to the
    // backend at once, ahead of world and view changes still pending.
    const Matrix4x4 rowVector = To_Row_Vector(matrix);
    if (index == TRANSFORM_WORLD) {
        state.record.world = rowVector;
        // The identity bit is cleared in the same step, otherwise Get_Transform would go on
        // returning identity.
        state.dirty = (state.dirty & ~WORLD_IDENTITY) | DIRTY_WORLD;
    } else if (index == TRANSFORM_VIEW) {
        state.record.view = rowVector;
        state.dirty = (state.dirty & ~VIEW_IDENTITY) | DIRTY_VIEW;
    } else {
        ++state.counters.transforms;
        backend->Set_Transform(index, rowVector);
    }
}

void RenderDevice::Set_Transform_4x4(uint32_t index, const Matrix4x4& matrix)
{
    const Matrix4x4 rowVector = matrix.Transpose();
    if (index == TRANSFORM_WORLD) {
        state.record.world = rowVector;
        state.dirty = (state.dirty & ~WORLD_IDENTITY) | DIRTY_WORLD;
    } else if (index == TRANSFORM_VIEW) {
        state.record.view = rowVector;
        state.dirty = (state.dirty & ~VIEW_IDENTITY) | DIRTY_VIEW;
    } else if (index == TRANSFORM_PROJECTION) {
        // A projection given this way comes without its depth range, so the values kept from
        // Set_Projection_Transform_With_Z_Bias no longer apply and are cleared.
        zNear = 0.0f;
        zFar = 0.0f;
        backend->Set_Transform(index, rowVector);
    } else {
        ++state.counters.transforms;
        backend->Set_Transform(index, rowVector);
    }
}

// The bit outlives the flush, so repeated calls between other world changes cost nothing. Each
// path that stores another world matrix has to clear it.
void RenderDevice::Set_World_Identity()
{
    if (state.dirty & WORLD_IDENTITY)
        return;
    state.record.world.Make_Identity();
    state.dirty |= WORLD_IDENTITY | DIRTY_WORLD;
}

void RenderDevice::Set_View_Identity()
{
    if (state.dirty & VIEW_IDENTITY)
        return;
    state.record.view.Make_Identity();
    state.dirty |= VIEW_IDENTITY | DIRTY_VIEW;
}

// Null switches the light off but leaves its old data in the record. Nothing reaches the backend
// before the next flush.
void RenderDevice::Set_Light(uint32_t index, const YY3DLight* light)
{
    if (index >= MAX_LIGHTS)
        return;
    if (light != nullptr)
        state.record.lights[index] = *light;
    state.record.lightEnabled[index] = light != nullptr;
    state.dirty |= DIRTY_LIGHT0 << index;
}

void RenderDevice::Set_Light_Environment(const LightEnvironmentClass* environment)
{
    // Null just forgets the environment; the lights and the ambient colour set before stay in
    // force.
    state.lightEnvironment = environment;
    if (environment == nullptr)
        return;

    // Packed as 0xRRGGBB: ambient (1, 0.5, 0) becomes 0xFF7F00.
    const uint32_t ambient = (Pack_Channel(environment->ambient[0]) << 16) |
                             (Pack_Channel(environment->ambient[1]) << 8) | Pack_Channel(environment->ambient[2]);
    // The ambient colour goes out at once through the cache, and the material is marked so that it
    // is applied again under the new value.
    if (state.renderStates[RS_AMBIENT] != ambient) {
        Set_Render_State(RS_AMBIENT, ambient);
        state.dirty |= DIRTY_MATERIAL;
    }

    // Extra lights of the environment beyond its own limit are left out rather than read past the
    // array.
    const uint32_t count = std::min(environment->lightCount, LightEnvironmentClass::MAX_LIGHTS);
    for (uint32_t i = 0; i < count; ++i) {
        const LightEnvironmentLight& source = environment->lights[i];
        // Zeroed first, so fields that a light type does not set, such as the specular colour of a
        // point light, are 0.
        YY3DLight light = {};
        if (source.point) {
            light.type = YY3D_LIGHT_POINT;
            light.diffuse = {source.diffuseBeforeFade[0], source.diffuseBeforeFade[1], source.diffuseBeforeFade[2],
                             0.0f};
            light.ambient = {source.ambientBeforeFade[0], source.ambientBeforeFade[1], source.ambientBeforeFade[2],
                             0.0f};
            light.position = {source.position[0], source.position[1], source.position[2]};
            const float start = source.farAttenuationStart;
            const float end = source.farAttenuationEnd;
            // The light ends at the far distance. For start 50 and end 100 the factors are 1, 0.1
            // / 50 = 0.002 and 8 / 10000 = 0.0008, so at distance 100 the usual divisor is 1 + 0.2
            // + 8 = 9.2. When start and end coincide the linear term is dropped.
            light.range = end;
            light.attenuation0 = 1.0f;
            light.attenuation1 = std::fabs(start - end) < 1e-5f ? 0.0f : 0.1f / start;
            light.attenuation2 = 8.0f / (end * end);
        } else {
            light.type = YY3D_LIGHT_DIRECTIONAL;
            light.diffuse = {source.diffuse[0], source.diffuse[1], source.diffuse[2], 0.0f};
            // The environment's vector is reversed for the backend: (0, 0, 1) is sent as (0, 0,
            // -1).
            light.direction = {-source.direction[0], -source.direction[1], -source.direction[2]};
            // Light 0 alone gives highlights, and only when it is directional; if it is a point
            // light, no light of the environment has a specular colour.
            if (i == 0)
                light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
        }
        state.record.lights[i] = light;
        state.record.lightEnabled[i] = true;
        state.dirty |= DIRTY_LIGHT0 << i;
    }
    // The remaining lights are switched off, so none of an earlier, larger set stays on and the
    // enabled ones run from 0 without gaps, as Copy_Uncounted_State expects.
    for (uint32_t i = count; i < MAX_LIGHTS; ++i) {
        state.record.lightEnabled[i] = false;
        state.dirty |= DIRTY_LIGHT0 << i;
    }
}

const LightEnvironmentClass* RenderDevice::Get_Light_Environment()
{
    return state.lightEnvironment;
}

void RenderDevice::Set_Vertex_Buffer(VertexBufferClass* buffer, uint32_t stream)
{
    if (stream > 1)
        return;
    RenderStateRecord& record = state.record;
    // A buffer set here is used from its first vertex, so the range left by
    // Set_Dynamic_Vertex_Buffer is cleared.
    record.vertexRangeOffset = 0;
    record.vertexRangeCount = 0;
    Swap_Buffer(record.vertexBuffers[stream], buffer);
    record.vertexBufferTypes[stream] = buffer != nullptr ? buffer->Type() : BUFFER_TYPE_INVALID;
    state.dirty |= DIRTY_VERTEX_BUFFERS;
}

// A dynamic range feeds stream 0 alone; stream 1 is emptied so that an earlier second buffer is
// not read along with it.
void RenderDevice::Set_Dynamic_Vertex_Buffer(const DynamicVBAccessClass& range)
{
    RenderStateRecord& record = state.record;
    Swap_Buffer(record.vertexBuffers[1], static_cast<VertexBufferClass*>(nullptr));
    record.vertexBufferTypes[1] = BUFFER_TYPE_INVALID;
    Swap_Buffer(record.vertexBuffers[0], range.Get_Vertex_Buffer());
    // An access that failed to get its memory is recorded as invalid, which makes Draw skip it.
    record.vertexBufferTypes[0] = range.Is_Valid() ? range.Get_Type() : BUFFER_TYPE_INVALID;
    record.vertexRangeOffset = range.Get_Vertex_Offset();
    record.vertexRangeCount = range.Get_Vertex_Count();
    // The index buffer is marked as well because the base vertex index contains the range offset
    // and is recomputed only with the index buffer.
    state.dirty |= DIRTY_VERTEX_BUFFERS | DIRTY_INDEX_BUFFER;
}

// The base vertex offset is added to each index by way of baseVertexIndex: with an offset of 24,
// index 3 reads vertex 27 of a buffer that has no range.
void RenderDevice::Set_Index_Buffer(IndexBufferClass* buffer, uint16_t baseVertexOffset)
{
    RenderStateRecord& record = state.record;
    record.indexRangeOffset = 0;
    Swap_Buffer(record.indexBuffer, buffer);
    record.indexBaseOffset = baseVertexOffset;
    record.indexBufferType = buffer != nullptr ? buffer->Type() : BUFFER_TYPE_INVALID;
    state.dirty |= DIRTY_INDEX_BUFFER;
}

void RenderDevice::Set_Dynamic_Index_Buffer(const DynamicIBAccessClass& range, uint16_t baseVertexOffset)
{
    RenderStateRecord& record = state.record;
    Swap_Buffer(record.indexBuffer, range.Get_Index_Buffer());
    record.indexBufferType = range.Is_Valid() ? range.Get_Type() : BUFFER_TYPE_INVALID;
    // Where this range starts inside the shared dynamic buffer. Draw adds it to the first index,
    // so a range at 600 drawn from index 6 starts at 606.
    record.indexRangeOffset = range.Get_Index_Offset();
    record.indexBaseOffset = baseVertexOffset;
    state.dirty |= DIRTY_INDEX_BUFFER;
}

void RenderDevice::Set_Soft_Draw(bool on)
{
    // Needs no dirty bit, because the flush compares the flag with the value last sent.
    state.record.softDraw = on;
}

// ---- immediate, cached setters ----

void RenderDevice::Set_Render_State(uint32_t renderState, uint32_t value)
{
    // Numbers out of range are dropped silently, which also keeps the cache from being written
    // past its end.
    if (renderState >= RENDER_STATE_COUNT || !Cache_Changed(state.renderStates[renderState], value))
        return;
    ++state.counters.renderStates;
    backend->Set_Render_State(renderState, value);
}

uint32_t RenderDevice::Get_Render_State(uint32_t renderState)
{
    // Answers from the cache, not the device: INVALID_STATE means out of range or not set since
    // the last invalidation.
    return renderState < RENDER_STATE_COUNT ? state.renderStates[renderState] : INVALID_STATE;
}

void RenderDevice::Set_Texture_Stage_State(uint32_t stage, uint32_t stageState, uint32_t value)
{
    if (stage >= MAX_TEXTURE_STAGES || stageState >= STAGE_STATE_COUNT)
        return;
    if (!Cache_Changed(state.stageStates[stage][stageState], value))
        return;
    ++state.counters.stageStates;
    backend->Set_Texture_Stage_State(stage, stageState, value);
}

void RenderDevice::Set_Texture_Stage_Block(uint32_t stage, const TextureStageBlock& block)
{
    // Same order as STAGE_BLOCK_STATES; the two lists are paired by index, so an entry moved in
    // one has to move in the other.
    const int32_t values[10] = {block.colourOp,      block.colourArg1,    block.colourArg2, block.colourArg0,
                                block.alphaOp,       block.alphaArg1,     block.alphaArg2,  block.alphaArg0,
                                block.texCoordIndex, block.transformFlags};
    // A value of -1 leaves that state as it is, so a block can change some states of the stage and
    // keep the rest.
    for (uint32_t i = 0; i < 10; ++i)
        if (values[i] != -1)
            Set_Texture_Stage_State(stage, STAGE_BLOCK_STATES[i], static_cast<uint32_t>(values[i]));
}

// Both operations are switched off, colour and alpha, so neither keeps a value from an earlier
// shader.
void RenderDevice::Disable_Texture_Stage(uint32_t stage)
{
    Set_Texture_Stage_State(stage, TSS_COLOUR_OP, TOP_DISABLE);
    Set_Texture_Stage_State(stage, TSS_ALPHA_OP, TOP_DISABLE);
}

void RenderDevice::Set_Sampler_State(uint32_t stage, uint32_t samplerState, uint32_t value)
{
    if (stage >= MAX_TEXTURE_STAGES || samplerState >= SAMPLER_STATE_COUNT)
        return;
    if (!Cache_Changed(state.samplerStates[stage][samplerState], value))
        return;
    // Sampler changes are counted together with the stage states.
    ++state.counters.stageStates;
    backend->Set_Sampler_State(stage, samplerState, value);
}

void RenderDevice::Set_Texture(uint32_t stage, CoreTexture* texture)
{
    // The same texture again is no change, so neither its reference count nor the counter moves.
    if (stage >= MAX_TEXTURE_STAGES || state.deviceTextures[stage] == texture)
        return;
    // The render core looks at the texture it had bound when it takes the new one, so the old one is
    // released only after that: this reference may be its last.
    CoreTexture* old = state.deviceTextures[stage];
    if (texture != nullptr)
        backend->Add_Ref_Texture(texture);
    state.deviceTextures[stage] = texture;
    ++state.counters.textures;
    backend->Set_Texture(stage, texture);
    if (old != nullptr)
        backend->Release_Texture(old);
}

void RenderDevice::Set_Vertex_Shader_Constants(int32_t first, const float* data, int32_t count)
{
    // Counts are in registers of four floats. A range that does not fit is refused whole, not
    // shortened: first 90 with count 7 would end at 97 of 96 and sends nothing.
    if (data == nullptr || first < 0 || count <= 0 || first + count > static_cast<int32_t>(VERTEX_CONSTANT_COUNT))
        return;
    const size_t bytes = static_cast<size_t>(count) * sizeof(float[4]);
    // Compares bytes, not numbers, so 0.0f and -0.0f count as different and are sent again. One
    // changed register resends the whole range.
    if (std::memcmp(state.vertexConstants[first], data, bytes) == 0)
        return;
    std::memcpy(state.vertexConstants[first], data, bytes);
    backend->Set_Vertex_Shader_Constant(static_cast<uint32_t>(first), data, static_cast<uint32_t>(count));
}

void RenderDevice::Set_Pixel_Shader_Constants(int32_t first, const float* data, int32_t count)
{
    // The same rules as for vertex constants, with room for 32 registers.
    if (data == nullptr || first < 0 || count <= 0 || first + count > static_cast<int32_t>(PIXEL_CONSTANT_COUNT))
        return;
    const size_t bytes = static_cast<size_t>(count) * sizeof(float[4]);
    if (std::memcmp(state.pixelConstants[first], data, bytes) == 0)
        return;
    std::memcpy(state.pixelConstants[first], data, bytes);
    backend->Set_Pixel_Shader_Constant(static_cast<uint32_t>(first), data, static_cast<uint32_t>(count));
}

void RenderDevice::Set_Vertex_Declaration(CoreVertexDeclaration* declaration)
{
    // Done before the early return. After format A, then a format without a declaration, then A
    // again, the current declaration is still A; without this order the flag would stay set and
    // the draws of A would be skipped.
    if (declaration != nullptr)
        state.declarationMissing = false;
    if (declaration == state.currentDeclaration)
        return;
    state.currentDeclaration = declaration;
    backend->Set_Vertex_Declaration(declaration);
    // The vertex buffers are bound again at the next flush after a declaration change, unless the
    // change was made by the flush itself.
    state.dirty |= DIRTY_VERTEX_BUFFERS;
}

void RenderDevice::Set_FVF(uint32_t code)
{
    Switch_To_FVF(code);
}

// The id is only remembered for comparison; a new one clears the pixel shader at the backend.
void RenderDevice::Set_Pixel_Shader_Id(uint32_t id)
{
    if (id == state.pixelShaderId)
        return;
    state.pixelShaderId = id;
    backend->Set_Pixel_Shader(nullptr);
}

// ---- immediate, uncached ----

void RenderDevice::Set_Transform_Direct(uint32_t index, const Matrix4x4& rowVectorMatrix)
{
    // The record is not changed here. A caller that overrides world or view has to mark them dirty
    // afterwards, as Draw_Screen_Quad does, or later draws keep this matrix.
    if (index < TRANSFORM_COUNT)
        state.transformsSent[index] = rowVectorMatrix;
    ++state.counters.transforms;
    backend->Set_Transform(index, rowVectorMatrix);
}

void RenderDevice::Set_Light_Direct(uint32_t index, const YY3DLight* light)
{
    if (index >= MAX_LIGHTS)
        return;
    // Nothing to switch off: the backend does not have this light on. A light that is not null is
    // sent even if it equals the last one.
    if (light == nullptr && !state.lightsSent[index])
        return;
    state.lightsSent[index] = light != nullptr;
    backend->Set_Light(index, light);
}

void RenderDevice::Set_Material_Direct(const YY3DMaterial& material)
{
    ++state.counters.materials;
    backend->Set_Material(&material);
}

// Goes round the record and its dirty bits, so the record's buffers come back only when something
// marks them dirty.
void RenderDevice::Set_Vertex_Buffer_Direct(uint32_t stream, CoreBuffer* buffer, uint32_t offset, uint32_t stride)
{
    backend->Set_Vertex_Buffer(stream, buffer, offset, stride);
}

void RenderDevice::Set_Index_Buffer_Direct(CoreBuffer* buffer)
{
    backend->Set_Index_Buffer(buffer);
}

YY3DResult RenderDevice::Set_Vertex_Shader(CoreVertexShader* shader)
{
    return backend->Set_Vertex_Shader(shader);
}

YY3DResult RenderDevice::Set_Pixel_Shader(CorePixelShader* shader)
{
    return backend->Set_Pixel_Shader(shader);
}

void RenderDevice::Set_Viewport(const YY3DViewport& viewport)
{
    backend->Set_Viewport(&viewport);
}

void RenderDevice::Get_Device_Transform(uint32_t index, Matrix4x4& rowVectorMatrix)
{
    backend->Get_Transform(index, rowVectorMatrix);
}

// The matrix is sent unchanged apart from the transpose; near and far are stored beside it, until
// Set_Transform_4x4 replaces the projection.
void RenderDevice::Set_Projection_Transform_With_Z_Bias(const Matrix4x4& matrix, float znear, float zfar)
{
    zNear = znear;
    zFar = zfar;
    const Matrix4x4 rowVector = matrix.Transpose();
    state.transformsSent[TRANSFORM_PROJECTION] = rowVector;
    backend->Set_Transform(TRANSFORM_PROJECTION, rowVector);
}

// ---- queries ----

void RenderDevice::Get_Transform(uint32_t index, Matrix4x4& matrix)
{
    // World and view come from the record, so a value not yet flushed is already seen here; the
    // others are read back from the backend. Both are turned back to the column-vector form that
    // Set_Transform_4x4 takes.
    if (index == TRANSFORM_WORLD) {
        matrix = (state.dirty & WORLD_IDENTITY) ? Matrix4x4() : state.record.world.Transpose();
    } else if (index == TRANSFORM_VIEW) {
        matrix = (state.dirty & VIEW_IDENTITY) ? Matrix4x4() : state.record.view.Transpose();
    } else {
        Matrix4x4 rowVector;
        backend->Get_Transform(index, rowVector);
        matrix = rowVector.Transpose();
    }
}

// Looks the format up in the list and creates it on first use. The list owns the result, so
// callers must not release it.
CoreVertexDeclaration* RenderDevice::Get_Vertex_Declaration(uint32_t code)
{
    for (uint32_t i = 0; i < state.declarationCount; ++i)
        if (state.declarations[i].code == code)
            return state.declarations[i].declaration;

    YY3DVertexElement elements[DECLARATION_ELEMENT_CAPACITY];
    Build_Vertex_Declaration(code, elements, DECLARATION_ELEMENT_CAPACITY);
    CoreVertexDeclaration* declaration = nullptr;
    const YY3DResult result = backend->Create_Vertex_Declaration(elements, &declaration);
    if (result != YY3D_OK)
        Report_Error(result);
    // A negative code is a failure. A positive one has been reported above but its declaration is
    // still used.
    if (result < 0 || declaration == nullptr)
        return nullptr;
    // With the list full, the new declaration has no owner and goes back at once; the null result
    // makes Switch_To_FVF skip the draws of this format.
    if (state.declarationCount == MAX_VERTEX_DECLARATIONS) {
        backend->Release_Vertex_Declaration(declaration);
        return nullptr;
    }
    state.declarations[state.declarationCount++] = DeclarationEntry{code, declaration};
    return declaration;
}

// ---- draws ----

void RenderDevice::Draw(uint32_t type, uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                        uint16_t vertexCount)
{
    // Flushed even while drawing is off, so the backend stays in step with the record and no
    // changes pile up.
    Apply_Dirty_State();
    if (!drawingEnabled)
        return;

    const RenderStateRecord& record = state.record;
    const uint32_t vertexType = record.vertexBufferTypes[0];
    const uint32_t indexType = record.indexBufferType;
    // Fewer than 3 vertices cannot form a triangle, so such a count asks for all that are
    // available: a device buffer of 100 vertices with a base offset of 20 gives 80.
    if (vertexCount < 3) {
        minVertexIndex = 0;
        if (vertexType == BUFFER_TYPE_DEVICE || vertexType == BUFFER_TYPE_SORTING) {
            // Signed, so that offsets beyond the end of the buffer give a negative count, which is
            // then raised to 0.
            const int32_t count = static_cast<int32_t>(record.vertexBuffers[0]->Get_Vertex_Count()) -
                                  record.vertexRangeOffset - record.indexBaseOffset;
            vertexCount = static_cast<uint16_t>(std::max(count, 0));
        } else if (vertexType == BUFFER_TYPE_DYNAMIC_DEVICE || vertexType == BUFFER_TYPE_DYNAMIC_SORTING) {
            vertexCount = record.vertexRangeCount;
        }
    }

    if (Is_Device_Type(vertexType) && Is_Device_Type(indexType)) {
        // Tested after the flush, which is where the format of the bound buffer is looked up.
        if (state.declarationMissing)
            return;
        // Shadow caster draws still go to the backend but are left out of the statistics.
        if (!shadowCasterOnly) {
            FrameStatistics::Record_Draw(polygonCount, vertexCount, record.shader);
            ++state.counters.drawCalls;
        }
        backend->Draw_Indexed_Primitive(type, state.baseVertexIndex, minVertexIndex, vertexCount,
                                        static_cast<uint32_t>(firstIndex) + record.indexRangeOffset, polygonCount);
    } else if (Is_Sorting_Type(vertexType) && Is_Sorting_Type(indexType)) {
        Draw_From_Sorting_Arrays(type, firstIndex, polygonCount, minVertexIndex, vertexCount);
    }
}

namespace {

// Draws sorting buffers straight away, in the order of their indices: the used part of both arrays
// is copied into dynamic device buffers and drawn from there.
void Draw_From_Sorting_Arrays(uint32_t type, uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                              uint16_t vertexCount)
{
    const RenderStateRecord& record = state.record;
    const auto* vertexArray = static_cast<SortingVertexBufferClass*>(record.vertexBuffers[0]);
    const auto* indexArray = static_cast<SortingIndexBufferClass*>(record.indexBuffer);
    uint32_t indexCount = 0;
    // A list of 10 triangles reads 30 indices; a strip or fan of 10 reads 12.
    if (type == PRIMITIVE_TRIANGLE_LIST)
        indexCount = 3u * polygonCount;
    else if (type == PRIMITIVE_TRIANGLE_STRIP || type == PRIMITIVE_TRIANGLE_FAN)
        indexCount = polygonCount + 2u;
    // The copy starts at the lowest vertex used: range offset 40, base 8 and lowest index 2 start
    // at vertex 50.
    const uint32_t firstVertex =
        static_cast<uint32_t>(record.vertexRangeOffset) + record.indexBaseOffset + minVertexIndex;
    const uint32_t firstSourceIndex = static_cast<uint32_t>(record.indexRangeOffset) + firstIndex;
    // Polygons that would read past either array are not drawn.
    if (firstVertex + vertexCount > vertexArray->Get_Vertex_Count() ||
        firstSourceIndex + indexCount > indexArray->Get_Index_Count())
        return;

    // Vertices are copied byte for byte without conversion, so the sorting array must have the
    // layout of DYNAMIC_FVF_TYPE.
    const uint32_t vertexSize = vertexArray->FVF_Info().Get_FVF_Size();
    DynamicVBAccessClass vertices(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, vertexCount);
    DynamicIBAccessClass indices(BUFFER_TYPE_DYNAMIC_DEVICE, indexCount);
    if (!vertices.Is_Valid() || !indices.Is_Valid())
        return;
    {
        // The lock lives in its own scope so that the buffer is unlocked before the draw reads it.
        DynamicVBLockClass lock(&vertices);
        if (lock.Get_Formatted_Vertex_Array() == nullptr)
            return;
        std::memcpy(lock.Get_Formatted_Vertex_Array(),
                    vertexArray->Get_Array() + static_cast<size_t>(firstVertex) * vertexSize,
                    static_cast<size_t>(vertexCount) * vertexSize);
    }
    {
        DynamicIBLockClass lock(&indices);
        uint16_t* destination = lock.Get_Index_Array();
        if (destination == nullptr)
            return;
        const uint16_t* source = indexArray->Get_Array() + firstSourceIndex;
        // The copied vertices begin at minVertexIndex, so the indices move down by as much: with a
        // minimum of 100, index 103 becomes 3.
        for (uint32_t i = 0; i < indexCount; ++i)
            destination[i] = static_cast<uint16_t>(source[i] - minVertexIndex);
    }

    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    // Bound directly, because the record goes on naming the sorting buffers.
    backend->Set_Vertex_Buffer(0, Core_Buffer_Of(vertices.Get_Vertex_Buffer()), 0, vertices.FVF_Info().Get_FVF_Size());
    Switch_To_FVF(DYNAMIC_FVF_TYPE);
    ++state.counters.vertexBuffers;
    if (state.declarationMissing)
        return;
    backend->Set_Index_Buffer(Core_Buffer_Of(indices.Get_Index_Buffer()));
    ++state.counters.indexBuffers;
    // The vertex offset of the dynamic range serves as the base vertex, and the lowest index is 0
    // after the rebasing above.
    backend->Draw_Indexed_Primitive(type, vertices.Get_Vertex_Offset(), 0, vertexCount, indices.Get_Index_Offset(),
                                    polygonCount);
    if (!RenderDevice::Is_Shadow_Caster_Only()) {
        FrameStatistics::Record_Draw(polygonCount, vertexCount, record.shader);
        ++state.counters.drawCalls;
    }
}

} // namespace

void RenderDevice::Draw_Triangles(uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex,
                                  uint16_t vertexCount)
{
    Draw(PRIMITIVE_TRIANGLE_LIST, firstIndex, polygonCount, minVertexIndex, vertexCount);
}

void RenderDevice::Draw_Strip(uint16_t firstIndex, uint16_t polygonCount, uint16_t minVertexIndex, uint16_t vertexCount)
{
    Draw(PRIMITIVE_TRIANGLE_STRIP, firstIndex, polygonCount, minVertexIndex, vertexCount);
}

void RenderDevice::Draw_Sorted_Triangles(uint32_t bufferType, uint16_t firstIndex, uint16_t polygonCount,
                                         uint16_t minVertexIndex, uint16_t vertexCount)
{
    // With a hook, sorting draws are handed over to it instead of being drawn here. Without one
    // they fall through to Draw, which draws them at once and unsorted.
    if (Is_Sorting_Type(bufferType) && sortedTrianglesHook != nullptr) {
        sortedTrianglesHook(firstIndex, polygonCount, minVertexIndex, vertexCount);
        return;
    }
    Draw_Triangles(firstIndex, polygonCount, minVertexIndex, vertexCount);
}

// Neither flushes the dirty state nor looks at drawingEnabled; the caller has bound everything
// itself.
void RenderDevice::Draw_Indexed_Direct(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                       uint32_t firstIndex, uint32_t polygonCount)
{
    if (!shadowCasterOnly)
        ++state.counters.drawCalls;
    backend->Draw_Indexed_Primitive(type, baseVertex, minIndex, vertexCount, firstIndex, polygonCount);
}

// Draws four vertices, given in pixels, as a strip of two triangles. The state it overrides goes
// round the record and is put back before it returns or marked dirty for the next flush.
void RenderDevice::Draw_Screen_Quad(const void* vertices, uint32_t stride, uint32_t code)
{
    YY3DViewport viewport = {};
    backend->Get_Viewport(&viewport);
    // An empty viewport shows nothing and would divide by zero in the projection below.
    if (viewport.width == 0 || viewport.height == 0)
        return;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    backend->Get_Render_Scale(&scaleX, &scaleY);
    Matrix4x4 savedProjection;
    // Read from the backend because Set_Transform and Set_Transform_4x4 send a projection without
    // noting it in transformsSent.
    backend->Get_Transform(TRANSFORM_PROJECTION, savedProjection);

    const Matrix4x4 identity;
    Set_Transform_Direct(TRANSFORM_WORLD, identity);
    Set_Transform_Direct(TRANSFORM_VIEW, identity);
    const float w = static_cast<float>(viewport.width);
    const float h = static_cast<float>(viewport.height);
    const float x = static_cast<float>(viewport.x);
    const float y = static_cast<float>(viewport.y);
    // Maps pixels to clip space with y pointing down. For an 800 by 600 viewport at (0, 0) and
    // scale 1, x 0, 400 and 800 become -1, 0 and 1, and y 0 and 600 become 1 and -1. The last row
    // takes off the viewport's own position, and z passes through.
    const Matrix4x4 projection(Vector4(2.0f * scaleX / w, 0.0f, 0.0f, 0.0f),
                               Vector4(0.0f, -2.0f * scaleY / h, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
                               Vector4(-1.0f - 2.0f * x / w, 1.0f + 2.0f * y / h, 0.0f, 1.0f));
    backend->Set_Transform(TRANSFORM_PROJECTION, projection);

    const uint32_t savedLighting = state.renderStates[RS_LIGHTING];
    const uint32_t savedFog = state.renderStates[RS_FOG_ENABLE];
    Set_Render_State(RS_LIGHTING, 0);
    Set_Render_State(RS_FOG_ENABLE, 0);
    Set_FVF(code);
    // A skipped draw still runs on to the lines below, so the saved states come back either way.
    if (!state.declarationMissing)
        backend->Draw_Primitive_User(PRIMITIVE_TRIANGLE_STRIP, 2, vertices, stride);
    Set_Render_State(RS_LIGHTING, savedLighting);
    Set_Render_State(RS_FOG_ENABLE, savedFog);
    backend->Set_Transform(TRANSFORM_PROJECTION, savedProjection);
    // The record still holds the real world and view matrices; marking them replaces the
    // identities sent above at the next flush.
    state.dirty |= DIRTY_WORLD | DIRTY_VIEW;
}

void RenderDevice::Draw_Particles(const float* positions, uint32_t count, const ParticleDrawData* data)
{
    if (backend == nullptr || count == 0 || !drawingEnabled)
        return;
    Apply_Dirty_State();
    backend->Draw_Particles(positions, count, data);
    // The record's vertex buffers are bound again at the next flush, so a later draw does not
    // depend on what the particle draw left bound.
    state.dirty |= DIRTY_VERTEX_BUFFERS;
}

void RenderDevice::Draw_Particle_Range(uint32_t first, uint32_t count, const ParticleDrawData* data)
{
    if (backend == nullptr || count == 0 || !drawingEnabled)
        return;
    Apply_Dirty_State();
    backend->Draw_Particle_Range(first, count, data);
    state.dirty |= DIRTY_VERTEX_BUFFERS;
}

bool RenderDevice::Upload_Particles(const ParticleDrawData* data, uint32_t count)
{
    return backend != nullptr && backend->Upload_Particles(data, count);
}

// ---- maintenance ----

void RenderDevice::Apply_Dirty_State()
{
    RenderStateRecord& record = state.record;
    // Stands before the early return because a soft draw change sets no dirty bit.
    if (record.softDraw != state.softDrawSent) {
        state.softDrawSent = record.softDraw;
        backend->Set_Soft_Draw(record.softDraw);
    }
    // A copy, so bits that get set while the state is being applied do not change which parts are
    // sent in this pass.
    const uint32_t dirty = state.dirty;
    if (dirty == 0)
        return;

    if (dirty & DIRTY_SHADER)
        ShaderClass::Apply(record.shader);

    // Stages the device does not have are not sent, and their bits are dropped at the end with the
    // others.
    const uint32_t stageCount = Device_Caps::Get_Texture_Stage_Count();
    for (uint32_t stage = 0; stage < stageCount; ++stage) {
        if ((dirty & (DIRTY_TEXTURE0 << stage)) == 0)
            continue;
        if (record.textures[stage] != nullptr)
            record.textures[stage]->Apply(stage);
        else
            Set_Texture(stage, nullptr);
    }

    if (dirty & DIRTY_MATERIAL) {
        if (record.material != nullptr)
            record.material->Apply();
        else
            VertexMaterialClass::Apply_Null();
    }

    for (uint32_t i = 0; i < MAX_LIGHTS; ++i) {
        if ((dirty & (DIRTY_LIGHT0 << i)) == 0)
            continue;
        // An enabled light is sent whole. A disabled one is sent as null, and only if the backend
        // still has it on.
        if (record.lightEnabled[i]) {
            ++state.counters.lights;
            backend->Set_Light(i, &record.lights[i]);
            state.lightsSent[i] = true;
        } else if (state.lightsSent[i]) {
            ++state.counters.lights;
            state.lightsSent[i] = false;
            backend->Set_Light(i, nullptr);
        }
    }

    if (dirty & DIRTY_WORLD) {
        state.transformsSent[TRANSFORM_WORLD] = record.world;
        ++state.counters.transforms;
        backend->Set_Transform(TRANSFORM_WORLD, record.world);
    }
    if (dirty & DIRTY_VIEW) {
        state.transformsSent[TRANSFORM_VIEW] = record.view;
        ++state.counters.transforms;
        backend->Set_Transform(TRANSFORM_VIEW, record.view);
    }

    if (dirty & DIRTY_VERTEX_BUFFERS) {
        for (uint32_t stream = 0; stream < 2; ++stream) {
            // Null unbinds the stream. A sorting buffer sends nothing here, since its vertices are
            // copied at the draw.
            VertexBufferClass* buffer = record.vertexBuffers[stream];
            const uint32_t type = record.vertexBufferTypes[stream];
            if (buffer == nullptr) {
                backend->Set_Vertex_Buffer(stream, nullptr, 0, 0);
                ++state.counters.vertexBuffers;
            } else if (Is_Device_Type(type)) {
                const FVFInfoClass& info = buffer->FVF_Info();
                backend->Set_Vertex_Buffer(stream, Core_Buffer_Of(buffer), 0, info.Get_FVF_Size());
                ++state.counters.vertexBuffers;
                // A buffer without a format code leaves the declaration chosen by the caller in
                // place. Stream 1 comes second, so its format wins if both have one.
                if (info.Get_FVF() != 0)
                    Switch_To_FVF(info.Get_FVF());
            }
        }
    }

    if (dirty & DIRTY_INDEX_BUFFER) {
        IndexBufferClass* buffer = record.indexBuffer;
        if (buffer == nullptr) {
            state.baseVertexIndex = 0;
            backend->Set_Index_Buffer(nullptr);
            ++state.counters.indexBuffers;
        } else if (Is_Device_Type(record.indexBufferType)) {
            // With a range starting at vertex 200 and a base offset of 24, index 0 reads vertex
            // 224.
            state.baseVertexIndex = static_cast<int32_t>(record.vertexRangeOffset) + record.indexBaseOffset;
            backend->Set_Index_Buffer(Core_Buffer_Of(buffer));
            ++state.counters.indexBuffers;
        }
    }

    // The identity bits stay, since they describe the record and not pending work. This also drops
    // the vertex buffer bit that a declaration change set during this pass; those buffers have
    // just been bound.
    state.dirty &= WORLD_IDENTITY | VIEW_IDENTITY;
}

// Makes the caches forget the device, so the next set of a state is sent even if its value is the
// same as before. It also empties the record, so callers have to set buffers, textures and
// material again.
void RenderDevice::Invalidate_Cached_State()
{
    state.dirty = 0;
    std::fill_n(state.renderStates, RENDER_STATE_COUNT, INVALID_STATE);
    std::fill_n(&state.stageStates[0][0], MAX_TEXTURE_STAGES * STAGE_STATE_COUNT, INVALID_STATE);
    std::fill_n(&state.samplerStates[0][0], MAX_TEXTURE_STAGES * SAMPLER_STATE_COUNT, INVALID_STATE);
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage) {
        if (backend != nullptr) {
            // Unbound first and released after, in the same order as Set_Texture.
            backend->Set_Texture(stage, nullptr);
            if (state.deviceTextures[stage] != nullptr)
                backend->Release_Texture(state.deviceTextures[stage]);
        }
        state.deviceTextures[stage] = nullptr;
    }
    if (backend != nullptr)
        backend->Set_Vertex_Declaration(nullptr);
    state.currentDeclaration = nullptr;
    // Makes Set_Shader accept the next shader even when it equals the one in the record.
    ShaderClass::Invalidate();
    Release_Record();
    std::fill_n(state.transformsSent, TRANSFORM_COUNT, Zero_Matrix());
}

// Goes through the cached setters, so after the device has lost its states Invalidate_Cached_State
// has to run first or equal values are not sent.
void RenderDevice::Set_Default_Render_States()
{
    Set_Render_State(RS_RANGE_FOG, Device_Caps::Supports_Range_Fog() ? 1 : 0);
    Set_Render_State(RS_TABLE_FOG_MODE, 0);
    Set_Render_State(RS_VERTEX_FOG_MODE, 3);
    Set_Render_State(RS_SPECULAR_MATERIAL_SOURCE, 0);
    Set_Render_State(RS_COLOUR_VERTEX, 1);
    Set_Render_State(RS_DEPTH_BIAS, 0);
    Set_Texture_Stage_State(1, 22, Float_Bits(1.0f));
    Set_Texture_Stage_State(1, 23, Float_Bits(0.0f));
    Set_Texture_Stage_State(0, 7, Float_Bits(1.0f));
    Set_Texture_Stage_State(0, 8, Float_Bits(0.0f));
    Set_Texture_Stage_State(0, 9, Float_Bits(0.0f));
    Set_Texture_Stage_State(0, 10, Float_Bits(1.0f));
}

// Includes the identity bits, so a value other than 0 does not by itself mean that something is
// waiting to be sent.
uint32_t RenderDevice::Get_Dirty_Bits()
{
    return state.dirty;
}

// ---- scene and frame ----

void RenderDevice::Begin_Scene()
{
    backend->Begin_Scene();
}

void RenderDevice::End_Scene(bool present)
{
    backend->End_Scene();
    if (present) {
        const YY3DResult result = backend->Present();
        // A lost device is either ready to be reset, and the hook does that, or not yet available;
        // then the thread sleeps 200 ms instead of retrying at full speed.
        if (result == YY3D_ERR_DEVICELOST) {
            if (backend->Test_Device() == YY3D_ERR_DEVICENOTRESET) {
                if (deviceResetHook != nullptr)
                    deviceResetHook();
            } else {
                Os::systemClock().sleepMilliseconds(200);
            }
        } else if (result != YY3D_OK) {
            Report_Error(result);
        }
    }
    // The frame's buffers, textures and material are let go so that the record does not keep them
    // alive into the next frame, whether or not the frame was presented. Stream 1 keeps its
    // buffer. Callers have to set the rest again before the next draw.
    RenderStateRecord& record = state.record;
    record.vertexRangeOffset = 0;
    record.vertexRangeCount = 0;
    Swap_Buffer(record.vertexBuffers[0], static_cast<VertexBufferClass*>(nullptr));
    record.vertexBufferTypes[0] = BUFFER_TYPE_INVALID;
    Swap_Buffer(record.indexBuffer, static_cast<IndexBufferClass*>(nullptr));
    record.indexBufferType = BUFFER_TYPE_INVALID;
    record.indexRangeOffset = 0;
    record.indexBaseOffset = 0;
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage) {
        Swap_Reference(record.textures[stage], static_cast<TextureBaseClass*>(nullptr));
        state.dirty |= DIRTY_TEXTURE0 << stage;
    }
    Swap_Reference(record.material, static_cast<VertexMaterialClass*>(nullptr));
    state.dirty |= DIRTY_MATERIAL | DIRTY_VERTEX_BUFFERS | DIRTY_INDEX_BUFFER;
}

void RenderDevice::Clear(bool clearColour, bool clearDepth, float red, float green, float blue, float alpha,
                         float depth, uint32_t stencil)
{
    // Packed as 0xAARRGGBB: alpha 1 with red 0.5 and no green or blue gives 0xFF7F0000.
    const uint32_t colour =
        (Pack_Channel(alpha) << 24) | (Pack_Channel(red) << 16) | (Pack_Channel(green) << 8) | Pack_Channel(blue);
    backend->Clear(clearColour, clearDepth, colour, depth, stencil);
}

void RenderDevice::Begin_Shadow_Map(ShadowLightDesc* light)
{
    if (backend == nullptr || light == nullptr || (Get_Effect_Settings().flags & EFFECT_SHADOW_MAP) == 0)
        return;
    // The view comes from the record, in row-vector form and including a change not yet flushed,
    // while the projection is read from the backend. Both have to be set before this call.
    std::memcpy(light->view, &state.record.view, sizeof light->view);
    Matrix4x4 projection;
    backend->Get_Projection_Transform(projection);
    std::memcpy(light->projection, &projection, sizeof light->projection);
    backend->Begin_Shadow_Map(light);
}

void RenderDevice::Set_Shadow_Caster_Only(bool on)
{
    // Can be switched on only while a shadow map is active, so Begin_Shadow_Map comes first;
    // otherwise the request turns into off. The stored flag also keeps these draws out of the
    // counters.
    shadowCasterOnly = on && backend != nullptr && backend->Is_Shadow_Map_Active();
    if (backend != nullptr)
        backend->Set_Shadow_Caster_Only(shadowCasterOnly);
}

// ---- effect settings ----

void RenderDevice::Set_Effect_Settings(const EffectSettings& settings)
{
    effectSettings = settings;
}

const EffectSettings& RenderDevice::Get_Effect_Settings()
{
    return effectSettings;
}

// ---- errors ----

const char* RenderDevice::Get_Error_Name(YY3DResult code)
{
    // Failure codes are negative as signed values, so the code is compared as unsigned to match
    // the hexadecimal labels.
    switch (static_cast<uint32_t>(code)) {
    case 0: return "YY3D_OK";
    case 0x80004005u: return "E_FAIL";
    case 0x8007000Eu: return "E_OUTOFMEMORY";
    case 0x80070057u: return "E_INVALIDARG";
    case 0x8876017Cu: return "YY3D_ERR_OUTOFVIDEOMEMORY";
    case 0x8876021Cu: return "YY3D_ERR_WASSTILLDRAWING";
    case 0x88760827u: return "YY3D_ERR_DRIVERINTERNALERROR";
    case 0x88760868u: return "YY3D_ERR_DEVICELOST";
    case 0x88760869u: return "YY3D_ERR_DEVICENOTRESET";
    case 0x8876086Au: return "YY3D_ERR_NOTAVAILABLE";
    case 0x8876086Cu: return "YY3D_ERR_INVALIDCALL";
    default: return "unknown";
    }
}

void RenderDevice::Report_Error(YY3DResult code)
{
    char line[256];
    // For a lost device the line reads "DX Error: 0x88760868 (YY3D_ERR_DEVICELOST)".
    std::snprintf(line, sizeof line, "DX Error: 0x%08X (%s)", static_cast<uint32_t>(code), Get_Error_Name(code));
    (errorLineSink != nullptr ? errorLineSink : writeLogLine)(line);
}

void RenderDevice::Set_Error_Line_Sink(ErrorLineSink sink)
{
    // Null goes back to the ordinary log. The sink is called while Report_Error's buffer is alive,
    // so it has to copy the line to keep it.
    errorLineSink = sink;
}

void RenderDevice::Invalidate_Mesh_Cache()
{
    if (meshCacheHook != nullptr)
        meshCacheHook();
}

// ---- counters ----

const RenderDeviceCounters& RenderDevice::Get_Counters()
{
    return state.counters;
}

// The counters otherwise keep adding up until a new backend is set.
void RenderDevice::Reset_Counters()
{
    state.counters = RenderDeviceCounters{};
}

// ---- buffer wrappers ----

YY3DResult RenderDevice::Create_Vertex_Buffer(uint32_t size, uint32_t usage, uint32_t fvf, uint32_t pool,
                                              CoreBuffer** buffer)
{
    if (buffer == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *buffer = nullptr;
    // The output is cleared before this test, so a caller without a backend gets null and not an
    // old pointer.
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Create_Vertex_Buffer(size, usage, fvf, pool, buffer);
}

YY3DResult RenderDevice::Create_Index_Buffer(uint32_t size, uint32_t usage, uint32_t format, uint32_t pool,
                                             CoreBuffer** buffer)
{
    if (buffer == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *buffer = nullptr;
    if (backend == nullptr)
        return YY3D_ERR_INVALIDCALL;
    return backend->Create_Index_Buffer(size, usage, format, pool, buffer);
}

namespace {

using LockSlot = YY3DResult (RenderBackend::*)(CoreBuffer*, uint32_t, uint32_t, void**, uint32_t);
using UnlockSlot = YY3DResult (RenderBackend::*)(CoreBuffer*);

// A lock through `slot`: invalid call without a render core, buffer or out pointer; a refusal is
// reported and leaves no pointer.
YY3DResult Lock_Buffer(LockSlot slot, CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    // Cleared before the checks, so that each refusal with an output given leaves null.
    if (data != nullptr)
        *data = nullptr;
    if (backend == nullptr || buffer == nullptr || data == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // Calls the backend through a member pointer, which lets vertex and index buffers share the
    // checks and the reporting.
    const YY3DResult result = (backend->*slot)(buffer, offset, size, data, flags);
    // Any code but YY3D_OK counts as a refusal, positive ones included; the caller gets the code
    // unchanged.
    if (result != YY3D_OK) {
        RenderDevice::Report_Error(result);
        *data = nullptr;
    }
    return result;
}

// Reports a failure like the lock does, but has no pointer to clear: the caller must stop using
// the locked memory itself.
YY3DResult Unlock_Buffer(UnlockSlot slot, CoreBuffer* buffer)
{
    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    if (backend == nullptr || buffer == nullptr)
        return YY3D_ERR_INVALIDCALL;
    const YY3DResult result = (backend->*slot)(buffer);
    if (result != YY3D_OK)
        RenderDevice::Report_Error(result);
    return result;
}

} // namespace

YY3DResult RenderDevice::Lock_Vertex_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                            uint32_t flags)
{
    return Lock_Buffer(&RenderBackend::Lock_Vertex_Buffer, buffer, offset, size, data, flags);
}

YY3DResult RenderDevice::Unlock_Vertex_Buffer(CoreBuffer* buffer)
{
    return Unlock_Buffer(&RenderBackend::Unlock_Vertex_Buffer, buffer);
}

YY3DResult RenderDevice::Lock_Index_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                           uint32_t flags)
{
    return Lock_Buffer(&RenderBackend::Lock_Index_Buffer, buffer, offset, size, data, flags);
}

YY3DResult RenderDevice::Unlock_Index_Buffer(CoreBuffer* buffer)
{
    return Unlock_Buffer(&RenderBackend::Unlock_Index_Buffer, buffer);
}

void RenderDevice::Release_Vertex_Buffer(CoreBuffer* buffer)
{
    // Null buffers are accepted, and without a backend the call does nothing, so buffers may be
    // given up after the backend has gone.
    if (backend != nullptr && buffer != nullptr)
        backend->Release_Vertex_Buffer(buffer);
}

void RenderDevice::Release_Index_Buffer(CoreBuffer* buffer)
{
    if (backend != nullptr && buffer != nullptr)
        backend->Release_Index_Buffer(buffer);
}
