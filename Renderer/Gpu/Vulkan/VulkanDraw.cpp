// Draws of vkdev::Gpu: the preparation every draw slot runs first (layout transitions, barriers, the
// rendering, the pipeline, dynamic state, vertex buffers and one descriptor set per stage), the
// descriptor pools of a frame, and the four draw slots.
#include <algorithm>
#include <cstring>

#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanShader.h"
#include "Renderer/Gpu/Vulkan/VulkanState.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {
namespace {

// Turns the state held in the device's members into Vulkan commands at the moment of a draw. Each
// draw slot runs Prepare_Draw first and records its draw command only when that succeeds; the
// indexed ones then bind the index buffer as well. What was last bound is remembered and compared,
// so an unchanged value is not recorded again, and those remembered values must describe the
// command buffer now being recorded. Descriptor sets come from the pools of the current frame
// record, so they stay valid until that frame is reclaimed.
constexpr uint32_t SETS_PER_POOL = 256;
constexpr uint32_t INDEX_FORMAT_R32_UINT = 42;

// Textures that must change layout before the draw, in the order they were found.
struct TransitionList {
    // Room for each texture slot of each stage, each render target slot and two more, of which the
    // depth target takes one. Add relies on this size and does no bounds check.
    Texture* textures[Gpu::STAGE_COUNT * Gpu::RESOURCE_SLOTS + Gpu::RENDER_TARGET_SLOTS + 2];
    VkImageLayout layouts[Gpu::STAGE_COUNT * Gpu::RESOURCE_SLOTS + Gpu::RENDER_TARGET_SLOTS + 2];
    uint32_t count = 0;

    // Lists a texture at most once, with the first requested layout that differs from its present
    // one. A texture read by several slots or stages thus gets a single transition.
    void Add(Texture* texture, VkImageLayout layout)
    {
        if (texture->Layout() == layout)
            return;
        for (uint32_t i = 0; i < count; ++i) {
            if (textures[i] == texture)
                return;
        }
        textures[count] = texture;
        layouts[count++] = layout;
    }
};

// Null for an empty slot, which callers turn into a fallback. The cast is unchecked, so only view
// objects may be passed.
const ViewBase* View_Of(GpuObject* view)
{
    return view != nullptr ? static_cast<const ViewBase*>(view->Get_Native()) : nullptr;
}

// An input with a negative location does not count. For a shader with only such inputs
// Prepare_Draw binds no vertex buffers, even when an input layout is set.
bool Has_Vertex_Inputs(const SpirvReflection& reflection)
{
    for (uint32_t i = 0; i < reflection.inputCount; ++i) {
        if (reflection.inputs[i].location >= 0)
            return true;
    }
    return false;
}

} // namespace

// Brings the command buffer to the point where a draw command may follow. The cheap refusals and
// the pipeline lookup come before the first command, so a draw refused there leaves the recording
// as it was. A later failure, in beginning the rendering or in a descriptor set, can leave
// commands recorded; the caller must then leave out its draw.
bool Gpu::Prepare_Draw()
{
    if (!Recording() || !stages[SHADER_STAGE_VERTEX].shader)
        return false;
    // Only a viewport that was set is tested; without one the whole render extent is used further
    // down.
    if (viewportSet && (viewport.Width <= 0 || viewport.Height <= 0))
        return false;
    bool anyAttachment = static_cast<bool>(depthTarget);
    for (const GpuRef<GpuRenderTargetView>& target : renderTargets)
        anyAttachment = anyAttachment || target;
    if (!anyAttachment)
        return false; // nothing to draw into: nothing is recorded

    PipelineKey key;
    const VkPipeline pipeline = Get_Pipeline(&key);
    if (pipeline == VK_NULL_HANDLE)
        return false;
    const bool tessellated = key.topologyClass > 100; // a built patch pipeline has both stages
    // Sends each draw through the barrier branch below, which also ends the rendering between
    // draws.
    if (serialSubmission)
        barrierBeforeNextDraw = true;

    // Stages before the hull stage count whenever they hold a shader, the hull stage and those
    // after it only with a patch pipeline. Hull and domain shaders left bound during an ordinary
    // draw thus cost no transitions or descriptor sets.
    auto usedStage = [&](uint32_t stage) {
        if (!stages[stage].shader)
            return false;
        return stage < SHADER_STAGE_HULL || tessellated;
    };
    Texture* fallback = static_cast<Texture*>(static_cast<ResourceBase*>(fallbackTexture->Get_Native()));
    TransitionList transitions;
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        if (!usedStage(stage))
            continue;
        // Only slots the shader reads matter: a mask of 5 (binary 101) visits slots 0 and 2, and a
        // texture left in slot 1 keeps its layout.
        const uint32_t mask = Shader_Base_Of(stages[stage].shader.Get())->Get_Reflection().textureMask;
        for (uint32_t slot = 0; slot < RESOURCE_SLOTS; ++slot) {
            if ((mask & (1u << slot)) == 0)
                continue;
            const ViewBase* view = View_Of(stages[stage].views[slot].Get());
            // The fallback texture stands in for an empty slot and is sampled like any other, so
            // it needs the same layout.
            transitions.Add(view != nullptr ? view->texture : fallback, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        }
    }
    for (const GpuRef<GpuRenderTargetView>& target : renderTargets) {
        if (target)
            transitions.Add(View_Of(target.Get())->texture, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    }
    if (depthTarget)
        transitions.Add(View_Of(depthTarget.Get())->texture, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);

    const VkCommandBuffer commands = Main_Commands();
    // Layout changes and the full barrier are recorded outside a rendering, so an active one is
    // ended here and begun again below. When nothing is pending, the rendering simply carries on
    // from the draw before; this is why all transitions are collected first.
    if (transitions.count > 0 || barrierBeforeNextDraw) {
        End_Rendering();
        if (barrierBeforeNextDraw) {
            Full_Barrier(commands);
            barrierBeforeNextDraw = false;
        }
        for (uint32_t i = 0; i < transitions.count; ++i)
            Transition_Texture(*transitions.textures[i], commands, transitions.layouts[i]);
    }
    if (!renderingActive && !Begin_Bound_Rendering())
        return false;

    if (pipeline != boundPipeline) {
        vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        boundPipeline = pipeline;
        ++pipelineBinds;
        // No real binding has a null buffer, so the comparison further down fails and each slot in
        // use is bound again after a pipeline change.
        for (VertexBinding& binding : vertexBindings)
            binding.buffer = VK_NULL_HANDLE;
    }

    if (dynamicStateDirty) {
        // A negative height turns Vulkan's upward y axis into Direct3D's downward one.
        VkViewport area = {0,
                           static_cast<float>(renderExtent.height),
                           static_cast<float>(renderExtent.width),
                           -static_cast<float>(renderExtent.height),
                           0,
                           1};
        // With TopLeftY 10 and Height 100 the area starts at y 110 with height -100: clip y +1
        // lands on row 10 and clip y -1 on row 110.
        if (viewportSet) {
            area = {viewport.TopLeftX, viewport.TopLeftY + viewport.Height,
                    viewport.Width,    -viewport.Height,
                    viewport.MinDepth, viewport.MaxDepth};
        }
        vkCmdSetViewport(commands, 0, 1, &area);
        // The scissor spans the whole render extent whatever the viewport is, so it never cuts a
        // draw further than the attachments do.
        const VkRect2D scissor = {{0, 0}, renderExtent};
        vkCmdSetScissor(commands, 0, 1, &scissor);
        vkCmdSetBlendConstants(commands, blendFactor);
        vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, stencilRef);
        dynamicStateDirty = false;
    }
    // Tracked apart from the dirty flag, so switching between topologies that share a pipeline
    // records this one command and leaves viewport and blend constants alone.
    const VkPrimitiveTopology topology = Vulkan_Topology(primitiveTopology);
    if (topology != boundTopology) {
        vkCmdSetPrimitiveTopology(commands, topology);
        boundTopology = topology;
    }

    // Vertex buffers of the slots the input layout names; a pipeline without vertex bindings reads none.
    const SpirvReflection& vertexReflection =
        Shader_Base_Of(stages[SHADER_STAGE_VERTEX].shader.Get())->Get_Reflection();
    if (inputLayout && Has_Vertex_Inputs(vertexReflection)) {
        const uint32_t slots = Native_Of<InputLayout>(inputLayout.Get())->Slot_Mask();
        for (uint32_t slot = 0; slot < RESOURCE_SLOTS; ++slot) {
            if ((slots & (1u << slot)) == 0)
                continue;
            // A slot the layout names but nobody filled reads the fallback buffer with stride 0,
            // so each vertex fetches the same bytes and the reads do not advance with the vertex
            // count.
            VertexBinding wanted = {static_cast<Buffer*>(fallbackBuffer.Get())->Current().buffer, 0, 0};
            if (Buffer* buffer = As_Buffer(vertexBuffers[slot].Get())) {
                buffer->Mark_Used(Current_Serial());
                wanted = {buffer->Current().buffer, buffer->Current().offset + vertexOffsets[slot],
                          vertexStrides[slot]};
            } else {
                wanted.offset = static_cast<Buffer*>(fallbackBuffer.Get())->Current().offset;
            }
            VertexBinding& bound = vertexBindings[slot];
            // Compares the Vulkan buffer, offset and stride, not the buffer object, so an object
            // whose current memory has changed is bound again.
            if (bound.buffer == wanted.buffer && bound.offset == wanted.offset && bound.stride == wanted.stride)
                continue;
            // The stride is given at bind time here, so a change of stride alone also needs a new
            // bind. The null sizes argument lets each binding reach to the end of its Vulkan
            // buffer.
            vkCmdBindVertexBuffers2(commands, slot, 1, &wanted.buffer, &wanted.offset, nullptr, &wanted.stride);
            bound = wanted;
        }
    }

    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        if (usedStage(stage) && !Update_Descriptor_Set(stage))
            return false;
    }

    // Textures are stamped only once nothing can fail any more. Each bound view of a used stage is
    // stamped, including those in slots the shader does not read.
    const uint64_t serial = Current_Serial();
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        if (!usedStage(stage))
            continue;
        for (const GpuRef<GpuShaderResourceView>& view : stages[stage].views) {
            if (view)
                View_Of(view.Get())->texture->lastUseSerial = serial;
        }
    }
    for (const GpuRef<GpuRenderTargetView>& target : renderTargets) {
        if (target)
            View_Of(target.Get())->texture->lastUseSerial = serial;
    }
    if (depthTarget)
        View_Of(depthTarget.Get())->texture->lastUseSerial = serial;
    attachmentsWritten = true;
    return true;
}

// Takes a set from the pool at the frame's cursor, moving on and creating pools as needed. The
// 257th set of a frame leaves the first pool and uses the second, which is created only if the
// frame has none yet. Pools stay with the frame record for its next round. Returns null when a
// pool cannot be made or the driver reports another error.
VkDescriptorSet Gpu::Allocate_Descriptor_Set(uint32_t stage)
{
    FrameRecord& frame = Current_Frame();
    while (true) {
        // A full pool is left without asking: not every driver refuses sets beyond a pool's maximum.
        if (frame.descriptorSetsInPool >= SETS_PER_POOL) {
            ++frame.descriptorPoolCursor;
            frame.descriptorSetsInPool = 0;
        }
        if (frame.descriptorPoolCursor >= frame.descriptorPools.size()) {
            // Each set holds all constant buffer, texture and sampler bindings, so the pool
            // provides for 256 full sets and the set count is the limit that is reached first.
            const VkDescriptorPoolSize sizes[3] = {
                {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, CONSTANT_BUFFER_SLOTS * SETS_PER_POOL},
                {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, RESOURCE_SLOTS * SETS_PER_POOL},
                {VK_DESCRIPTOR_TYPE_SAMPLER, RESOURCE_SLOTS * SETS_PER_POOL}};
            VkDescriptorPoolCreateInfo poolInfo = {};
            poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
            poolInfo.maxSets = SETS_PER_POOL;
            poolInfo.poolSizeCount = 3;
            poolInfo.pPoolSizes = sizes;
            VkDescriptorPool pool = VK_NULL_HANDLE;
            if (vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool) != VK_SUCCESS)
                return VK_NULL_HANDLE;
            frame.descriptorPools.push_back(pool);
        }
        VkDescriptorSetAllocateInfo info = {};
        info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        info.descriptorPool = frame.descriptorPools[frame.descriptorPoolCursor];
        info.descriptorSetCount = 1;
        info.pSetLayouts = &setLayouts[stage];
        VkDescriptorSet set = VK_NULL_HANDLE;
        const VkResult result = vkAllocateDescriptorSets(device, &info, &set);
        if (result == VK_SUCCESS) {
            ++frame.descriptorSetsInPool;
            return set;
        }
        // These two results mean only that this pool is used up, so the next one is tried; any
        // other error would not be cured by a new pool.
        if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL)
            return VK_NULL_HANDLE;
        ++frame.descriptorPoolCursor;
        frame.descriptorSetsInPool = 0;
    }
}

// Collects what the shader would read, and writes and binds a new set only when that differs from
// the stage's last set. A set already bound is not rewritten, because earlier draws in the command
// buffer still refer to it. On failure the remembered content stays as it was.
bool Gpu::Update_Descriptor_Set(uint32_t stage)
{
    StageState& state = stages[stage];
    const ShaderBase& shader = *Shader_Base_Of(state.shader.Get());
    const SpirvReflection& reflection = shader.Get_Reflection();
    // Slots the shader does not read stay zero here, so a change in such a slot does not cause a
    // new set.
    DescriptorContent content = {};
    // Part of the comparison, so a change of shader leads to a new set even with the same
    // resources. Ids are not reused, so a new shader cannot pass for a destroyed one.
    content.shaderId = shader.Get_Object_Id();
    const uint32_t maxRange = properties.limits.maxUniformBufferRange;
    Buffer* fallback = static_cast<Buffer*>(fallbackBuffer.Get());
    for (uint32_t slot = 0; slot < CONSTANT_BUFFER_SLOTS; ++slot) {
        if ((reflection.constantBufferMask & (1u << slot)) == 0)
            continue;
        Buffer* buffer = As_Buffer(state.constantBuffers[slot].Get());
        UniformRange range = {true, 0, 0};
        if (buffer != nullptr) {
            range = Uniform_Buffer_Range(buffer->Byte_Width(), state.firstConstant[slot], state.constantCount[slot],
                                         maxRange);
        }
        if (range.useFallback) {
            // An empty slot, or a first constant past the buffer's end: zeros rather than memory outside it.
            buffer = fallback;
            // The whole fallback buffer, cut to the largest uniform range the device accepts.
            range = {false, 0, std::min<VkDeviceSize>(fallback->Byte_Width(), maxRange)};
        }
        buffer->Mark_Used(Current_Serial());
        content.buffers[slot] = buffer->Current().buffer;
        content.offsets[slot] = buffer->Current().offset + range.offset;
        content.ranges[slot] = range.range;
    }
    for (uint32_t slot = 0; slot < RESOURCE_SLOTS; ++slot) {
        if (reflection.textureMask & (1u << slot)) {
            const ViewBase* view = View_Of(state.views[slot].Get());
            content.views[slot] = view != nullptr ? view->imageView : fallbackView;
        }
        if (reflection.samplerMask & (1u << slot)) {
            const SamplerState* sampler = Native_Of<SamplerState>(state.samplers[slot].Get());
            content.samplers[slot] = sampler != nullptr ? sampler->Sampler() : fallbackSampler;
        }
    }
    DescriptorContent& last = lastContent[stage];
    // Skips the set handle, which a fresh content does not have yet. This relies on the handle
    // being the first member of DescriptorContent.
    if (last.set != VK_NULL_HANDLE && std::memcmp(reinterpret_cast<const uint8_t*>(&last) + sizeof last.set,
                                                  reinterpret_cast<const uint8_t*>(&content) + sizeof content.set,
                                                  sizeof content - sizeof content.set) == 0) {
        return true; // the set bound earlier in this command buffer still holds this content
    }
    content.set = Allocate_Descriptor_Set(stage);
    if (content.set == VK_NULL_HANDLE)
        return false;

    VkDescriptorBufferInfo bufferInfos[CONSTANT_BUFFER_SLOTS];
    // The first half holds the textures, the second half the samplers. The writes point into these
    // arrays, so both must live until vkUpdateDescriptorSets returns.
    VkDescriptorImageInfo imageInfos[RESOURCE_SLOTS * 2];
    VkWriteDescriptorSet writes[CONSTANT_BUFFER_SLOTS + RESOURCE_SLOTS * 2];
    uint32_t writeCount = 0;
    auto write = [&](uint32_t binding, VkDescriptorType type) -> VkWriteDescriptorSet& {
        VkWriteDescriptorSet& entry = writes[writeCount++];
        entry = {};
        entry.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        entry.dstSet = content.set;
        entry.dstBinding = binding;
        entry.descriptorCount = 1;
        entry.descriptorType = type;
        return entry;
    };
    // Every binding of the set is written, the ones the shader does not read with the fallbacks: some
    // drivers read every binding of a bound set.
    const VkDescriptorBufferInfo fallbackRange = {fallback->Current().buffer, fallback->Current().offset,
                                                  std::min<VkDeviceSize>(fallback->Byte_Width(), maxRange)};
    for (uint32_t slot = 0; slot < CONSTANT_BUFFER_SLOTS; ++slot) {
        bufferInfos[slot] =
            content.buffers[slot] != VK_NULL_HANDLE
                ? VkDescriptorBufferInfo{content.buffers[slot], content.offsets[slot], content.ranges[slot]}
                : fallbackRange;
        write(slot, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER).pBufferInfo = &bufferInfos[slot];
    }
    for (uint32_t slot = 0; slot < RESOURCE_SLOTS; ++slot) {
        const VkImageView view = content.views[slot] != VK_NULL_HANDLE ? content.views[slot] : fallbackView;
        imageInfos[slot] = {VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        // Constant buffers start at binding 0, textures at 16 and samplers at 32, so slot 3 of
        // each is binding 3, 19 and 35. The set layouts must use the same numbers.
        write(16 + slot, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE).pImageInfo = &imageInfos[slot];
        const VkSampler sampler = content.samplers[slot] != VK_NULL_HANDLE ? content.samplers[slot] : fallbackSampler;
        imageInfos[RESOURCE_SLOTS + slot] = {sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
        write(32 + slot, VK_DESCRIPTOR_TYPE_SAMPLER).pImageInfo = &imageInfos[RESOURCE_SLOTS + slot];
    }
    vkUpdateDescriptorSets(device, writeCount, writes, 0, nullptr);
    // The stage number is also the set index, so the sets of the other stages stay bound and an
    // unchanged stage can be skipped.
    vkCmdBindDescriptorSets(Main_Commands(), VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, stage, 1, &content.set, 0,
                            nullptr);
    ++descriptorSetsWritten;
    last = content;
    return true;
}

// Binds the index buffer if its Vulkan buffer, offset or index type differs from the last bind.
// Returns false when none is set.
bool Gpu::Bind_Index_Buffer()
{
    Buffer* buffer = As_Buffer(indexBuffer.Get());
    if (buffer == nullptr)
        return false;
    buffer->Mark_Used(Current_Serial());
    const VkDeviceSize offset = buffer->Current().offset + indexOffset;
    // Any format other than the 32-bit one is read as 16-bit indices.
    const VkIndexType type = indexFormat == INDEX_FORMAT_R32_UINT ? VK_INDEX_TYPE_UINT32 : VK_INDEX_TYPE_UINT16;
    if (buffer->Current().buffer != boundIndexBuffer || offset != boundIndexOffset || type != boundIndexType) {
        vkCmdBindIndexBuffer(Main_Commands(), buffer->Current().buffer, offset, type);
        boundIndexBuffer = buffer->Current().buffer;
        boundIndexOffset = offset;
        boundIndexType = type;
    }
    return true;
}

// A draw that cannot be prepared is dropped without an error to the caller.
void Gpu::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    if (Prepare_Draw())
        vkCmdDraw(Main_Commands(), vertexCount, 1, startVertex, 0);
}

void Gpu::DrawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex, uint32_t startInstance)
{
    if (Prepare_Draw())
        vkCmdDraw(Main_Commands(), vertexCount, instanceCount, startVertex, startInstance);
}

// The index buffer is tested before the preparation, so a draw without one records nothing and
// does not end an active rendering.
void Gpu::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    if (indexBuffer && Prepare_Draw() && Bind_Index_Buffer())
        vkCmdDrawIndexed(Main_Commands(), indexCount, 1, startIndex, baseVertex, 0);
}

// Keeps the same order of tests as DrawIndexed. baseVertex is added to each index after it is
// read, while startIndex counts indices from the offset Bind_Index_Buffer bound.
void Gpu::DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                               uint32_t startInstance)
{
    if (indexBuffer && Prepare_Draw() && Bind_Index_Buffer())
        vkCmdDrawIndexed(Main_Commands(), indexCount, instanceCount, startIndex, baseVertex, startInstance);
}

} // namespace vkdev
