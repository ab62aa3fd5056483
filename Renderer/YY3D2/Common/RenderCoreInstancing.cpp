// The batch that draws equal indexed draws as one instanced draw, the bone matrices of vertex-shader
// skinning, and the ring of dynamic vertices that particles and user-pointer draws upload into.
#include <algorithm>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"

namespace {

// Both are vertex-shader constant buffer slots, so the shaders must declare their bone and
// instance buffers at the same register numbers.
constexpr uint32_t BONE_SLOT = 9;
constexpr uint32_t INSTANCE_SLOT = 12;

// The per-object part of the fixed-function block: what each instance carries.
const uint8_t* Block_Bytes(const FixedFunctionConstants& block)
{
    return reinterpret_cast<const uint8_t*>(&block);
}
uint8_t* Block_Bytes(FixedFunctionConstants& block)
{
    return reinterpret_cast<uint8_t*>(&block);
}

} // namespace

// ---- dynamic vertices ----

bool RenderCore::Upload_Dynamic_Vertices(const void* data, uint32_t bytes, const char* traceName, uint32_t* offset)
{
    // A block larger than the whole ring is refused up front, so after a wrap to position 0 the
    // data is sure to fit. The offset is written only on success.
    DrawState& d = state->draw;
    if (bytes > USER_VERTEX_BYTES || !d.userVertices)
        return false;
    // Rounds the start up to a multiple of 16: a fill of 20 gives 35 / 16 = 2, so the data goes to
    // byte 32.
    uint32_t position = (d.userVertexFill + 15) / 16 * 16;
    uint32_t mapType = D3D11_MAP_WRITE_NO_OVERWRITE;
    if (position + bytes > USER_VERTEX_BYTES) {
        Retain_Shadow_Ring(); // casters still drawing from the ranges about to be overwritten
        position = 0;
        // Discard hands back new storage, so draws still reading the old contents are undisturbed.
        // The no-overwrite mode used otherwise is a promise not to touch ranges already handed
        // out, which holds because the fill only grows between wraps.
        mapType = D3D11_MAP_WRITE_DISCARD;
    }
    GpuBuffer* buffer = d.userVertices.Get();
    GPU_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(Call().Map(buffer, 0, mapType, 0, &mapped)) || mapped.pData == nullptr)
        return false;
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + position, data, bytes);
    UploadTrace::Record_Upload(traceName, buffer, position, data, bytes, false);
    Call().Unmap(buffer, 0);
    // Moves on only after a successful map, so a failed upload uses up no space.
    d.userVertexFill = position + bytes;
    *offset = position;
    return true;
}

// ---- 135, 136: mesh instancing ----

void RenderCore::Begin_Instancing()
{
    ParticleInstancingState& p = state->particles;
    if (!p.instancingFailed)
        p.instancing = true;
}

void RenderCore::End_Instancing()
{
    ParticleInstancingState& p = state->particles;
    if (!p.instancing)
        return;
    // The waiting draws must go out before the mode ends.
    Flush_Instanced_Draws();
    p.instancing = false;
}

// Returns true when the draw was taken into the batch and will be issued by a later flush. False
// means it was not taken, and whatever was queued before it has already been drawn, which keeps
// the draw order.
bool RenderCore::Queue_Instanced_Draw(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t indexCount)
{
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    InstancedBatch& b = p.batch;
    // The terrain pass binds its own layers per draw, so it is never batched. Caster-only draws never
    // reach the screen, so they are not batched either.
    if (s.draw.userVertexShader != nullptr || p.boneCount != 0 || p.particleDraw || s.context == nullptr ||
        s.shadows.replaying || s.shadows.casterOnly || s.terrain.terrainPass) {
        Flush_Instanced_Draws();
        return false;
    }
    // The per-draw block as the draw would upload it (built here when the stored state changed).
    bool& blockDirty = s.fixedState.dirty.fixedFunction;
    if (blockDirty) {
        Build_Fixed_Function_Block();
        blockDirty = false;
    }
    const FixedFunctionConstants& block = s.draw.fixedFunction;
    if (b.count != 0) {
        const bool sameDraw = b.type == type && b.baseVertex == baseVertex && b.minIndex == minIndex &&
                              b.vertexCount == vertexCount && b.startIndex == startIndex && b.indexCount == indexCount;
        // Only the leading INSTANCE_RECORD_BYTES may differ between objects of one batch. The rest
        // of the block is shared by all instances, so a difference there starts a new batch.
        const bool sameBlock =
            std::memcmp(Block_Bytes(block) + INSTANCE_RECORD_BYTES, Block_Bytes(b.saved) + INSTANCE_RECORD_BYTES,
                        sizeof block - INSTANCE_RECORD_BYTES) == 0;
        if (!sameDraw || !sameBlock || b.count == MAX_INSTANCES) {
            // The flush overwrites the current block with the saved one and its records, so the
            // block is rebuilt for the draw being queued. The reference above sees the rebuilt
            // contents.
            Flush_Instanced_Draws();
            Build_Fixed_Function_Block();
            blockDirty = false;
        }
    }
    // Also reached right after a flush, when this draw becomes the first of the next batch and its
    // whole block is kept as the shared part.
    if (b.count == 0) {
        b.saved = block;
        b.type = type;
        b.baseVertex = baseVertex;
        b.minIndex = minIndex;
        b.vertexCount = vertexCount;
        b.startIndex = startIndex;
        b.indexCount = indexCount;
    }
    // The index stays in range because a batch that has reached MAX_INSTANCES is flushed above.
    std::memcpy(b.instances[b.count], Block_Bytes(block), INSTANCE_RECORD_BYTES);
    ++b.count;
    if (s.shadows.active) {
        s.shadows.drawTopology = Primitive_Topology(type);
        Record_Shadow_Caster(true, indexCount, startIndex, baseVertex, minIndex, vertexCount, 0, 0);
    }
    return true;
}

// Creates, on first use, a vertex buffer holding the numbers 0 to MAX_INSTANCES - 1. Later calls
// return at once.
bool RenderCore::Ensure_Instance_Ids()
{
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    if (p.instanceIds)
        return true;
    uint32_t ids[MAX_INSTANCES];
    for (uint32_t i = 0; i < MAX_INSTANCES; ++i)
        ids[i] = i;
    GPU_BUFFER_DESC desc = {};
    desc.ByteWidth = sizeof ids;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    const GPU_SUBRESOURCE_DATA initial = {ids, 0, 0};
    if (s.device == nullptr || FAILED(s.device->CreateBuffer(&desc, &initial, p.instanceIds.Put())) || !p.instanceIds) {
        p.instanceIds.Reset();
        return false;
    }
    return true;
}

// Once set, Begin_Instancing no longer turns the mode on and flushes draw their objects singly.
// The early return keeps the warning to one line.
void RenderCore::Latch_Instancing_Failed(const char* what)
{
    ParticleInstancingState& p = state->particles;
    if (p.instancingFailed)
        return;
    p.instancingFailed = true;
    p.instancing = false;
    logFormat(LogCategory::Client, LogLevel::Warn, "mesh instancing switched off for this device: %s failed", what);
}

void RenderCore::Flush_Instanced_Draws()
{
    RenderCoreState& s = *state;
    DrawState& d = s.draw;
    ParticleInstancingState& p = s.particles;
    InstancedBatch& b = p.batch;
    if (b.count == 0)
        return;
    const uint32_t count = b.count;
    // Cleared before any drawing, so a nested flush finds an empty batch and returns instead of
    // drawing it twice.
    b.count = 0;
    // The current block may already describe a later draw that did not match, so the batch's own
    // block is put back.
    d.fixedFunction = b.saved;
    p.flushing = true;
    s.fixedState.dirty.fixedFunction = true;

    bool drawn = false;
    // A lone object gains nothing from instancing and goes straight to the single draws. A failed
    // upload of the records also ends up there, but without latching the failure.
    if (count >= 2 && !p.instancingFailed) {
        if (!Create_Frame_Resources()) {
            // No draw at all: the single draws below fail the same way.
        } else if (!Ensure_Instance_Ids()) {
            Latch_Instancing_Failed("the instance buffers");
        } else if (Write_Constants(d.instanceData.Get(), b.instances, count * INSTANCE_RECORD_BYTES, "instanced")) {
            // Set only around the preparation, so the single draws below are prepared as ordinary
            // ones.
            p.instancedDraw = true;
            UploadTrace::Set_Next_Draw("instanced", b.indexCount, b.startIndex, b.baseVertex);
            const bool prepared = Prepare_Draw(b.type);
            p.instancedDraw = false;
            if (prepared) {
                GpuBuffer* ids = p.instanceIds.Get();
                const uint32_t stride = 4;
                const uint32_t offset = 0;
                Call().IASetVertexBuffers(1, 1, &ids, &stride, &offset);
                GpuBuffer* instances = d.instanceData.Get();
                Call().VSSetConstantBuffers(INSTANCE_SLOT, 1, &instances);
                // Five queued objects of 36 indices become one call with 36 indices and 5
                // instances, counted as one instanced draw replacing five.
                Call().DrawIndexedInstanced(b.indexCount, count, b.startIndex, b.baseVertex, 0);
                // Empties vertex stream 1 again so the ids do not stay bound for later draws.
                GpuBuffer* none = nullptr;
                Call().IASetVertexBuffers(1, 1, &none, &stride, &offset);
                Undo_Target_Mode();
                s.counters.instancedDraws += 1;
                s.counters.replacedDraws += count;
                drawn = true;
            } else {
                Latch_Instancing_Failed("the instanced draw preparation");
            }
        }
    }
    // Fallback that draws the objects in queued order, changing only the per-object bytes each
    // time. A failed preparation skips just that object.
    for (uint32_t i = 0; i < count && !drawn; ++i) {
        std::memcpy(Block_Bytes(d.fixedFunction), b.instances[i], INSTANCE_RECORD_BYTES);
        s.fixedState.dirty.fixedFunction = true;
        UploadTrace::Set_Next_Draw("indexed", b.indexCount, b.startIndex, b.baseVertex);
        if (Prepare_Draw(b.type)) {
            Call().DrawIndexed(b.indexCount, b.startIndex, b.baseVertex);
            Undo_Target_Mode();
        }
    }
    p.flushing = false;
    // The block now holds batch data, not the stored state, so the next queued draw must rebuild
    // it.
    s.fixedState.dirty.fixedFunction = true;
}

// ---- 132, 133: skin bones ----

uint32_t RenderCore::Get_Max_Skin_Bones()
{
    return state->device != nullptr ? MAX_SKIN_BONES : 0;
}

void RenderCore::Set_Skin_Bones(const float* matrices, uint32_t count)
{
    ParticleInstancingState& p = state->particles;
    // Too many bones switch skinning off rather than being cut down to the limit.
    const uint32_t n = matrices == nullptr || count > MAX_SKIN_BONES ? 0 : count;
    if (n == 0) {
        p.boneCount = 0;
        return;
    }
    const size_t bytes = static_cast<size_t>(n) * 48;
    // Repeating the bones already uploaded costs no new upload.
    if (n == p.boneCount && !p.bonesDirty && std::memcmp(p.bones + 4, matrices, bytes) == 0)
        return;
    // The count sits in a four-float header, and the matrices follow at 12 floats each.
    p.bones[0] = static_cast<float>(n);
    p.bones[1] = p.bones[2] = p.bones[3] = 0.0f;
    std::memcpy(p.bones + 4, matrices, bytes);
    p.boneCount = n;
    p.bonesDirty = true;
}

// From the draw preparation: uploads pending bones and binds them while a count is set.
bool RenderCore::Bind_Skin_Bones()
{
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    if (p.boneCount == 0)
        return true;
    if (!p.boneBuffer) {
        GPU_BUFFER_DESC desc = {};
        desc.ByteWidth = BONE_BUFFER_BYTES;
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        if (FAILED(s.device->CreateBuffer(&desc, nullptr, p.boneBuffer.Put())) || !p.boneBuffer) {
            p.boneBuffer.Reset();
            return false;
        }
        // A new buffer is empty, so the bones must be uploaded even if they have not changed.
        p.bonesDirty = true;
    }
    if (p.bonesDirty) {
        // Sends only the part in use: 3 bones take 16 + 3 * 48 = 160 bytes. On failure the dirty
        // flag stays set, so the next draw tries again.
        if (!Write_Constants(p.boneBuffer.Get(), p.bones, 16 + p.boneCount * 48, "bones"))
            return false;
        p.bonesDirty = false;
    }
    GpuBuffer* bones = p.boneBuffer.Get();
    Call().VSSetConstantBuffers(BONE_SLOT, 1, &bones);
    s.counters.skinnedDraws += 1;
    s.counters.skinnedBones += p.boneCount;
    return true;
}
