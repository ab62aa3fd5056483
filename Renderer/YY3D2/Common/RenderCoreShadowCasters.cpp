// Shadow casters: the draws of the scene recorded for the replay into the shadow maps, and the copies
// that keep their geometry when a buffer would change under them before the end of the scene.
#include <algorithm>
#include <cstring>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// The RS_, TSS_ and transform values index straight into renderStates, stageStates and transforms,
// so they must keep the numbering under which those arrays are filled.
constexpr uint32_t RS_ZENABLE = 7;
constexpr uint32_t RS_ZWRITEENABLE = 14;
constexpr uint32_t RS_ALPHATESTENABLE = 15;
constexpr uint32_t RS_ALPHAREF = 24;
constexpr uint32_t RS_ALPHAFUNC = 25;
constexpr uint32_t RS_ALPHABLENDENABLE = 27;
constexpr uint32_t RS_COLORWRITEENABLE = 168;
constexpr uint32_t TSS_TEXCOORDINDEX = 11;
constexpr uint32_t TSS_TEXTURETRANSFORMFLAGS = 24;
constexpr uint32_t VIEW = 2;
constexpr uint32_t PROJECTION = 3;
constexpr uint32_t TEXTURE0 = 16;
constexpr uint32_t TREE_REGISTER = 8;
constexpr uint32_t PATCH_LIST_3 = 35;
constexpr uint32_t TRIANGLE_LIST_TOPOLOGY = 4;
constexpr uint32_t RETAINED_STEP = 64 * 1024;

// Returns the first match as a pointer into the declaration itself, so it is valid only as long as
// the declaration; null means the element is absent.
const YY3DVertexElement* Find_Element(const CoreVertexDeclaration* declaration, uint8_t usage, uint8_t usageIndex)
{
    for (uint32_t i = 0; i < declaration->elementCount; ++i) {
        const YY3DVertexElement& element = declaration->elements[i];
        if (element.usage == usage && element.usageIndex == usageIndex)
            return &element;
    }
    return nullptr;
}

// Grows a buffer record's used range for the frame (a mark of an older frame starts anew).
void Mark_Used(CoreBuffer& buffer, uint32_t frameId, uint32_t start, uint32_t end)
{
    if (buffer.shadowFrame != frameId) {
        buffer.shadowFrame = frameId;
        buffer.shadowUsedStart = start;
        buffer.shadowUsedEnd = end;
        return;
    }
    // One span stands for all uses, gaps included: marks of 0..100 and 500..600 give 0..600. That
    // may copy too much later, but never too little.
    buffer.shadowUsedStart = std::min(buffer.shadowUsedStart, start);
    buffer.shadowUsedEnd = std::max(buffer.shadowUsedEnd, end);
}

} // namespace

// Takes a snapshot of the current draw state as one ShadowCaster, because transforms, registers
// and bones change before the replay. A draw that fails a check is skipped. Buffers are held by
// plain pointer and their used byte range is marked, which lets Protect_Shadow_Buffer and
// Retain_Shadow_Ring move the casters to a copy in time.
void RenderCore::Record_Shadow_Caster(bool indexed, uint32_t count, uint32_t startIndex, int32_t baseVertex,
                                      uint32_t minIndex, uint32_t numVertices, uint32_t ringOffset, uint32_t ringStride)
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    const FixedFunctionState& f = s.fixedState;
    const uint32_t* rs = f.renderStates;
    DrawState& d = s.draw;
    if (!sh.active || Off_Screen_Target_Bound() || count == 0 || !sh.casters || s.device == nullptr)
        return;
    if (rs[RS_ZENABLE] == 0 || rs[RS_ZWRITEENABLE] == 0 || rs[RS_COLORWRITEENABLE] == 0)
        return;
    // Blended draws cast no shadow unless they are alpha tested too, since the test still gives
    // them a clear outline.
    if (rs[RS_ALPHABLENDENABLE] != 0 && rs[RS_ALPHATESTENABLE] == 0)
        return;
    // Only draws of the view that opened the shadow pass.
    const float* projection = f.transforms[PROJECTION];
    // Three projection elements are compared, not all sixteen, so a draw that differs only in
    // others, such as 10 or 14, still counts as the same view.
    if (std::memcmp(f.transforms[VIEW], sh.savedView, sizeof sh.savedView) != 0 ||
        projection[0] != sh.savedProjection[0] || projection[5] != sh.savedProjection[5] ||
        projection[11] != sh.savedProjection[11]) {
        return;
    }
    const bool trees = d.userVertexShader != nullptr && d.userVertexShader->inputKind == SHADER_INPUT_TREES;
    if (d.userVertexShader != nullptr && !trees)
        return;
    CoreVertexDeclaration* declaration = s.vertexDeclaration;
    if (declaration == nullptr)
        return;
    bool position = false;
    // A position of another type than FLOAT3, such as an already transformed FLOAT4 one, does not
    // qualify.
    for (uint32_t i = 0; i < declaration->elementCount; ++i) {
        const YY3DVertexElement& element = declaration->elements[i];
        position |= element.usage == YY3D_DECLUSAGE_POSITION && element.type == YY3D_DECLTYPE_FLOAT3;
    }
    if (!position)
        return;
    if (sh.casterCount >= MAX_SHADOW_CASTERS) {
        Log_Shadow_Drop(SHADOW_DROP_CASTERS);
        return;
    }

    ShadowCaster caster = {};
    const uint32_t bones = s.particles.boneCount;
    if (trees) {
        caster.permutation = SHADOW_PERMUTATION_TREES;
    } else if (bones != 0 && Find_Element(declaration, YY3D_DECLUSAGE_TEXCOORD, 2) != nullptr) {
        // boneFill counts float4 rows, three for each bone. The check comes before anything is
        // written, so a draw that does not fit leaves the store unchanged for smaller ones after
        // it.
        if (sh.boneFill + 3 * bones > SHADOW_BONE_FLOAT4) {
            Log_Shadow_Drop(SHADOW_DROP_BONES);
            return;
        }
        caster.permutation = SHADOW_PERMUTATION_SKIN;
        caster.boneCount = bones;
    }

    // The alpha test: the tree kind keeps its permutation, the others read the stage's coordinates.
    GpuShaderResourceView* alphaTexture = nullptr;
    CoreTexture* texture = f.textures[0];
    // Skinned casters skip this block and cast solid, because an alpha permutation would replace
    // the skin one. The view is read only after Revive_Texture has succeeded.
    if (caster.boneCount == 0 && rs[RS_ALPHATESTENABLE] != 0 && texture != nullptr &&
        Revive_Texture(texture) == YY3D_OK && texture->view) {
        if (trees) {
            alphaTexture = texture->view.Get();
        } else {
            const uint32_t index = f.stageStates[0][TSS_TEXCOORDINDEX];
            // Coordinate sets 0 to 3 have a permutation. A larger index, as when generation flags
            // sit in the high bits, finds no element and the caster stays solid.
            const YY3DVertexElement* coordinates =
                index <= 3 ? Find_Element(declaration, YY3D_DECLUSAGE_TEXCOORD, static_cast<uint8_t>(index)) : nullptr;
            if (coordinates != nullptr && coordinates->type <= YY3D_DECLTYPE_FLOAT4) {
                // Set 0 gives permutation 1 and set 3 gives 4, while 0 remains the plain one
                // without alpha test. The component count comes from the type's number, so a type
                // numbered 1 has 2 components.
                caster.permutation = index + 1;
                caster.uvComponents = static_cast<float>(coordinates->type + 1);
                caster.uvTransformed = f.stageStates[0][TSS_TEXTURETRANSFORMFLAGS] != 0 ? 1.0f : 0.0f;
                alphaTexture = texture->view.Get();
            }
        }
    }

    CoreVertexShader* shader = Get_Shadow_Vertex_Shader(caster.permutation);
    GpuInputLayout* layout = shader != nullptr ? Get_Input_Layout(s.device, declaration, shader) : nullptr;
    if (layout == nullptr)
        return;

    if (indexed) {
        CoreBuffer* vertices = d.vertexBuffer;
        CoreBuffer* indices = d.indexBuffer;
        if (vertices == nullptr || indices == nullptr || !vertices->buffer || !indices->buffer || d.vertexStride == 0) {
            return;
        }
        caster.vertexBuffer = vertices->buffer.Get();
        caster.indexBuffer = indices->buffer.Get();
        caster.offset = d.vertexOffset;
        caster.stride = d.vertexStride;
        if (numVertices > 0) {
            // Signed 64-bit arithmetic is needed as baseVertex may be negative. With stride 32,
            // offset 64, minIndex 10, baseVertex 5 and 20 vertices, first is 15 and the range is
            // bytes 544 to 1184, then clamped to the buffer.
            const int64_t first = static_cast<int64_t>(minIndex) + baseVertex;
            const int64_t from = std::max<int64_t>(0, d.vertexStride * first + d.vertexOffset);
            const int64_t to =
                std::min<int64_t>(vertices->size, d.vertexStride * (first + numVertices) + d.vertexOffset);
            if (from < to)
                Mark_Used(*vertices, sh.frameId, static_cast<uint32_t>(from), static_cast<uint32_t>(to));
        }
        // Indices are two bytes wide: count 300 from startIndex 100 marks bytes 200 to 800.
        const uint64_t indexEnd = std::min<uint64_t>(indices->size, 2ull * (uint64_t(count) + startIndex));
        const uint64_t indexStart = 2ull * startIndex;
        if (indexStart < indexEnd) {
            Mark_Used(*indices, sh.frameId, static_cast<uint32_t>(indexStart), static_cast<uint32_t>(indexEnd));
        }
    } else {
        if (!d.userVertices || ringStride == 0)
            return;
        caster.vertexBuffer = d.userVertices.Get();
        caster.offset = ringOffset;
        caster.stride = ringStride;
        const uint32_t end = ringOffset + count * ringStride;
        // The ring has its own range in the pass state instead of a CoreBuffer mark, and it
        // follows the same rule: a new frame starts it anew, later draws widen it.
        if (sh.ringFrame != sh.frameId) {
            sh.ringFrame = sh.frameId;
            sh.ringStart = ringOffset;
            sh.ringEnd = end;
        } else {
            sh.ringStart = std::min(sh.ringStart, ringOffset);
            sh.ringEnd = std::max(sh.ringEnd, end);
        }
    }

    if (trees) {
        const float* registers = f.vertexRegisters[TREE_REGISTER];
        const size_t bytes = SHADOW_TREE_FLOAT4 * 16;
        // Only the last block is compared, so draws with registers A, A, B, A take blocks 0, 0, 1,
        // 2. The comparison comes before the limit, so a full store still accepts a draw that
        // repeats the last block.
        if (sh.treeCount != 0 &&
            std::memcmp(sh.treeBlocks.get() + (sh.treeCount - 1) * SHADOW_TREE_FLOAT4 * 4, registers, bytes) == 0) {
            caster.treeBlock = sh.treeCount - 1;
        } else if (sh.treeCount == SHADOW_TREE_BLOCKS) {
            Log_Shadow_Drop(SHADOW_DROP_TREES);
            return;
        } else {
            std::memcpy(sh.treeBlocks.get() + sh.treeCount * SHADOW_TREE_FLOAT4 * 4, registers, bytes);
            caster.treeBlock = sh.treeCount++;
        }
    }

    caster.topology = sh.drawTopology;
    // A patch of three control points reads the same vertices as a triangle, so the replay can
    // draw it as a plain list with count unchanged.
    if (caster.topology == PATCH_LIST_3)
        caster.topology = TRIANGLE_LIST_TOPOLOGY;
    caster.count = count;
    caster.startIndex = startIndex;
    caster.baseVertex = baseVertex;
    caster.inputLayout = layout;
    // No return follows from here on, so each reference taken ends up in a stored caster and
    // Clear_Shadow_Casters can release it. A new early exit belongs above this line.
    layout->AddRef();
    caster.alphaTexture = alphaTexture;
    if (alphaTexture != nullptr)
        alphaTexture->AddRef();
    // The instanced layout is optional: if the shader or layout cannot be had, the field stays
    // null and the caster is still recorded.
    if (indexed && !trees && caster.boneCount == 0) {
        CoreVertexShader* instanced = Get_Shadow_Vertex_Shader(caster.permutation + SHADOW_INSTANCED);
        GpuInputLayout* instancedLayout =
            instanced != nullptr ? Get_Input_Layout(s.device, declaration, instanced) : nullptr;
        if (instancedLayout != nullptr) {
            instancedLayout->AddRef();
            caster.instancedLayout = instancedLayout;
        }
    }
    if (caster.boneCount != 0) {
        caster.boneStart = sh.boneFill;
        // Each bone takes 48 bytes, three float4. With boneFill 6 and two bones, 96 bytes go to
        // float 24 and boneFill becomes 12. The first four elements of the source array are
        // skipped.
        std::memcpy(sh.boneStore.get() + sh.boneFill * 4, s.particles.bones + 4, caster.boneCount * 48);
        sh.boneFill += 3 * caster.boneCount;
    }
    // World and light are combined now, so lightMatrix must be set before the first caster of the
    // pass is recorded.
    multiplyMatrix4(Shadow_Rows(f.world), Shadow_Rows(caster.worldLight), Shadow_Rows(sh.lightMatrix));
    std::memcpy(caster.textureMatrix, f.transforms[TEXTURE0], sizeof caster.textureMatrix);
    caster.alphaRef = static_cast<float>(rs[RS_ALPHAREF] & 0xFF);
    caster.alphaFunc = static_cast<float>(rs[RS_ALPHAFUNC]);
    sh.casters[sh.casterCount++] = caster;
}

// Must run before the buffer's contents change, as the copy reads the old ones. A discard loses
// everything, so the whole used range is kept; otherwise a write counts only if it overlaps that
// range.
void RenderCore::Protect_Shadow_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, bool discard, uint32_t kind)
{
    ShadowPassState& sh = state->shadows;
    if (buffer == nullptr || !buffer->buffer || buffer->shadowFrame != sh.frameId || sh.casterCount == 0)
        return;
    if (!discard) {
        if (buffer->Is_Dynamic_Kind())
            return;
        const uint64_t end = size == 0 ? buffer->size : uint64_t(offset) + size;
        // Both ranges exclude their end: with 1000..2000 in use, a write at offset 2000 needs no
        // copy.
        if (end <= buffer->shadowUsedStart || offset >= buffer->shadowUsedEnd)
            return;
    }
    Retain_Shadow_Buffer_Range(buffer->buffer.Get(), buffer->shadowUsedStart, buffer->shadowUsedEnd, kind);
    // The casters now point at the copy, so the mark is dropped; later draws from this buffer
    // start a new range and may lead to a second copy.
    buffer->shadowFrame = 0;
}

// Copies start..end to the same offset in a retained buffer and redirects the casters that used
// the source. Entries below retainedTaken are in use this frame and must not be handed out again.
// Kind 0 is a vertex buffer, any other an index buffer.
void RenderCore::Retain_Shadow_Buffer_Range(GpuBuffer* source, uint32_t start, uint32_t end, uint32_t kind)
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    if (start >= end || s.device == nullptr || s.context == nullptr || source == nullptr)
        return;
    GpuBuffer* copy = nullptr;
    // A buffer not yet taken in this frame, of the kind and large enough, moves to the next taken place.
    for (uint32_t i = sh.retainedTaken; i < SHADOW_RETAINED_BUFFERS && copy == nullptr; ++i) {
        RetainedShadowBuffer& entry = sh.retained[i];
        // The size is held against end, not end - start, because data keeps its offset and the
        // casters' offset, startIndex and baseVertex stay valid.
        if (entry.buffer && entry.kind == kind && entry.size >= end) {
            std::swap(entry, sh.retained[sh.retainedTaken]);
            copy = sh.retained[sh.retainedTaken++].buffer.Get();
        }
    }
    if (copy == nullptr && sh.retainedTaken < SHADOW_RETAINED_BUFFERS) {
        uint32_t place = sh.retainedTaken;
        // An empty entry is preferred; without one, the unsuitable buffer at retainedTaken is
        // given up for the new one.
        for (uint32_t i = sh.retainedTaken; i < SHADOW_RETAINED_BUFFERS; ++i) {
            if (!sh.retained[i].buffer) {
                place = i;
                break;
            }
        }
        std::swap(sh.retained[place], sh.retained[sh.retainedTaken]);
        RetainedShadowBuffer& entry = sh.retained[sh.retainedTaken];
        entry = RetainedShadowBuffer{};
        GPU_BUFFER_DESC desc = {};
        // Rounded up to whole steps so that later requests fit more often: end 70000 gives 131072.
        desc.ByteWidth = static_cast<uint32_t>((uint64_t(end) + RETAINED_STEP - 1) / RETAINED_STEP * RETAINED_STEP);
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = kind == 0 ? D3D11_BIND_VERTEX_BUFFER : D3D11_BIND_INDEX_BUFFER;
        if (SUCCEEDED(s.device->CreateBuffer(&desc, nullptr, entry.buffer.Put())) && entry.buffer) {
            entry.size = desc.ByteWidth;
            entry.kind = static_cast<uint8_t>(kind);
            copy = entry.buffer.Get();
            ++sh.retainedTaken;
        } else {
            entry = RetainedShadowBuffer{};
        }
    }
    if (copy == nullptr) {
        Log_Shadow_Drop(SHADOW_DROP_RETAINED);
        for (uint32_t i = 0; i < sh.casterCount; ++i) {
            ShadowCaster& caster = sh.casters[i];
            // A zero count disables the draw, yet the caster stays in the list so that its
            // references are still released.
            if (caster.vertexBuffer == source || caster.indexBuffer == source)
                caster.count = 0;
        }
        return;
    }
    // For a buffer the box is in bytes from left to right, and the other two axes must span 0 to
    // 1.
    const GPU_BOX box = {start, 0, 0, end, 1, 1};
    Call().CopySubresourceRegion(copy, 0, start, 0, 0, source, 0, &box);
    for (uint32_t i = 0; i < sh.casterCount; ++i) {
        ShadowCaster& caster = sh.casters[i];
        if (caster.vertexBuffer == source)
            caster.vertexBuffer = copy;
        if (caster.indexBuffer == source)
            caster.indexBuffer = copy;
    }
    s.counters.shadowCopies += 1;
}

// Before the user-vertex ring starts over: the range casters used in this frame is kept.
void RenderCore::Retain_Shadow_Ring()
{
    RenderCoreState& s = *state;
    ShadowPassState& sh = s.shadows;
    if (sh.casterCount == 0 || sh.ringFrame != sh.frameId)
        return;
    Retain_Shadow_Buffer_Range(s.draw.userVertices.Get(), sh.ringStart, sh.ringEnd, 0);
    // Draws after the restart begin a new ring range instead of widening the old one.
    sh.ringFrame = 0;
}

// Belongs after the replay, since it drops the references the casters hold. Retained buffers stay
// allocated and become free to take again.
void RenderCore::Clear_Shadow_Casters()
{
    ShadowPassState& sh = state->shadows;
    for (uint32_t i = 0; i < sh.casterCount; ++i) {
        ShadowCaster& caster = sh.casters[i];
        if (caster.inputLayout != nullptr)
            caster.inputLayout->Release();
        if (caster.instancedLayout != nullptr)
            caster.instancedLayout->Release();
        if (caster.alphaTexture != nullptr)
            caster.alphaTexture->Release();
        caster = ShadowCaster{};
    }
    sh.casterCount = 0;
    sh.treeCount = 0;
    sh.boneFill = 0;
    sh.retainedTaken = 0;
    sh.ringFrame = 0;
    // A new id makes the marks on all buffers stale at once, without visiting them.
    sh.frameId = Next_Shadow_Frame_Id(sh.frameId);
}
