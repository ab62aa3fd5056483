// The context state of vkdev::Gpu: bindings, the attachment rules, renderings, clears and ClearState.
#include <algorithm>

#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {
namespace {

// Replaces a counted binding: the new object is retained before the old one is released.
template <class Slot, class T>
void Bind(Slot& slot, T* object)
{
    // Binding the same object again leaves its reference count untouched.
    if (slot.Get() != object)
        slot = Slot::Share(object);
}

} // namespace

// Null stands for both a missing view and one that Accept refuses, so callers need a single test.
// The cast comes from a void pointer and adjusts nothing: Get_Native must already point at the
// ViewBase part of the object.
const ViewBase* Gpu::As_View(GpuObject* view) const
{
    if (view == nullptr || !Accept(view))
        return nullptr;
    return static_cast<const ViewBase*>(view->Get_Native());
}

// Compares textures, not views, so a view of one mip counts as bound even when the attachment is
// another mip of the same texture.
bool Gpu::Is_Bound_As_Attachment(const Texture& texture) const
{
    for (const GpuRef<GpuRenderTargetView>& target : renderTargets) {
        if (target && static_cast<const ViewBase*>(target->Get_Native())->texture == &texture)
            return true;
    }
    return depthTarget && static_cast<const ViewBase*>(depthTarget->Get_Native())->texture == &texture;
}

// A layout that Accept refuses leaves the previous one bound, unlike the buffers, shaders and
// states below, whose slot is emptied.
void Gpu::IASetInputLayout(GpuInputLayout* layout)
{
    if (Accept(layout))
        Bind(inputLayout, layout);
}

void Gpu::IASetVertexBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                             const uint32_t* offsets)
{
    // Slots past the end are ignored rather than failing the call: starting at the last slot with
    // a count of 3 sets one slot. A null buffers array empties the range, and null strides or
    // offsets store 0.
    for (uint32_t i = 0; i < count && startSlot + i < RESOURCE_SLOTS; ++i) {
        GpuBuffer* buffer = buffers != nullptr ? buffers[i] : nullptr;
        if (!Accept(buffer))
            buffer = nullptr;
        Bind(vertexBuffers[startSlot + i], buffer);
        vertexStrides[startSlot + i] = strides != nullptr ? strides[i] : 0;
        vertexOffsets[startSlot + i] = offsets != nullptr ? offsets[i] : 0;
    }
}

void Gpu::IASetIndexBuffer(GpuBuffer* buffer, uint32_t format, uint32_t offset)
{
    Bind(indexBuffer, Accept(buffer) ? buffer : nullptr);
    indexFormat = format;
    indexOffset = offset;
}

void Gpu::Set_Shader(uint32_t stage, GpuObject* shader)
{
    Bind(stages[stage].shader, Accept(shader) ? shader : nullptr);
}

void Gpu::Set_Constant_Buffers(uint32_t stage, uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                               const uint32_t* firstConstant, const uint32_t* numConstants)
{
    StageState& state = stages[stage];
    for (uint32_t i = 0; i < count && startSlot + i < CONSTANT_BUFFER_SLOTS; ++i) {
        GpuBuffer* buffer = buffers != nullptr ? buffers[i] : nullptr;
        Bind(state.constantBuffers[startSlot + i], Accept(buffer) ? buffer : nullptr);
        // Plain binding without ranges stores 0 for both first and count, which also wipes a range
        // left by an earlier call on the slot.
        state.firstConstant[startSlot + i] = firstConstant != nullptr ? firstConstant[i] : 0;
        state.constantCount[startSlot + i] = numConstants != nullptr ? numConstants[i] : 0;
    }
}

// One half of the rule that a texture is never both attachment and shader input;
// OMSetRenderTargets holds the other half. Here the attachment wins and the new view is dropped.
void Gpu::Set_Shader_Resources(uint32_t stage, uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views)
{
    StageState& state = stages[stage];
    for (uint32_t i = 0; i < count && startSlot + i < RESOURCE_SLOTS; ++i) {
        GpuShaderResourceView* view = views != nullptr ? views[i] : nullptr;
        const ViewBase* base = As_View(view);
        // A texture bound as a render target or depth target cannot be read at the same time: the slot
        // is left empty instead.
        if (base == nullptr || Is_Bound_As_Attachment(*base->texture))
            view = nullptr;
        Bind(state.views[startSlot + i], view);
    }
}

void Gpu::Set_Samplers(uint32_t stage, uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers)
{
    StageState& state = stages[stage];
    for (uint32_t i = 0; i < count && startSlot + i < RESOURCE_SLOTS; ++i) {
        GpuSamplerState* sampler = samplers != nullptr ? samplers[i] : nullptr;
        Bind(state.samplers[startSlot + i], Accept(sampler) ? sampler : nullptr);
    }
}

void Gpu::OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth)
{
    // Slots beyond count stay null and are therefore unbound: going from targets A and B to a
    // count of 1 with A removes B.
    GpuRenderTargetView* wanted[RENDER_TARGET_SLOTS] = {};
    for (uint32_t i = 0; i < count && i < RENDER_TARGET_SLOTS && views != nullptr; ++i) {
        wanted[i] = As_View(views[i]) != nullptr ? views[i] : nullptr;
    }
    if (As_View(depth) == nullptr)
        depth = nullptr;
    // Setting identical targets returns early, which keeps an open rendering going instead of
    // splitting it.
    bool same = depthTarget.Get() == depth;
    for (uint32_t i = 0; i < RENDER_TARGET_SLOTS && same; ++i)
        same = renderTargets[i].Get() == wanted[i];
    if (same)
        return;
    // The open rendering was begun with the old attachments, so it has to end before they are
    // replaced.
    End_Rendering();
    for (uint32_t i = 0; i < RENDER_TARGET_SLOTS; ++i)
        Bind(renderTargets[i], wanted[i]);
    Bind(depthTarget, depth);
    // What is now an attachment cannot stay bound for reading in any stage.
    for (StageState& state : stages) {
        for (GpuRef<GpuShaderResourceView>& slot : state.views) {
            if (slot && Is_Bound_As_Attachment(*static_cast<const ViewBase*>(slot->Get_Native())->texture))
                slot.Reset();
        }
    }
}

void Gpu::OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t)
{
    Bind(blendState, Accept(state) ? state : nullptr);
    // A null factor means 1 in all four channels, the same value ClearState restores. The unnamed
    // last parameter is ignored.
    for (int i = 0; i < 4; ++i)
        blendFactor[i] = factor != nullptr ? factor[i] : 1.0f;
    dynamicStateDirty = true;
}

void Gpu::OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t reference)
{
    Bind(depthStencilState, Accept(state) ? state : nullptr);
    stencilRef = reference;
    dynamicStateDirty = true;
}

void Gpu::RSSetViewports(uint32_t count, const GPU_VIEWPORT* viewports)
{
    // An empty call keeps the previous viewport, and of several viewports only the first is used.
    if (count < 1 || viewports == nullptr)
        return;
    viewport = viewports[0];
    viewportSet = true;
    dynamicStateDirty = true;
}

void Gpu::RSSetState(GpuRasterizerState* state)
{
    Bind(rasterizerState, Accept(state) ? state : nullptr);
}

// Forgets what the command buffer is known to hold; the objects and values the caller bound are
// kept. No end command is recorded for an open rendering, so one must have been ended beforehand.
void Gpu::Reset_Context_Caches()
{
    renderingActive = false;
    barrierBeforeNextDraw = false;
    attachmentsWritten = false;
    dynamicStateDirty = true;
    boundPipeline = VK_NULL_HANDLE;
    // A value no real topology has, so it cannot match one that is set later.
    boundTopology = VK_PRIMITIVE_TOPOLOGY_MAX_ENUM;
    for (VertexBinding& binding : vertexBindings)
        binding = {};
    boundIndexBuffer = VK_NULL_HANDLE;
    boundIndexOffset = 0;
    for (DescriptorContent& content : lastContent)
        content = {};
}

// Does nothing when no rendering is open, so callers can use it freely before barriers, layout
// changes and transfers.
void Gpu::End_Rendering()
{
    if (!renderingActive)
        return;
    vkCmdEndRendering(Main_Commands());
    renderingActive = false;
}

// Opens a rendering on the given views and returns false, with nothing recorded, when there are
// none. The images must already be in the attachment layouts named here, since this method makes
// no transitions.
bool Gpu::Begin_Rendering(const ViewBase* const* colour, uint32_t colourCount, const ViewBase* depth)
{
    VkRenderingAttachmentInfo colourInfos[RENDER_TARGET_SLOTS] = {};
    uint32_t attachmentCount = 0;
    uint32_t width = UINT32_MAX;
    uint32_t height = UINT32_MAX;
    // The render area has to fit inside every attachment, so the smallest mip size wins: 1024 and
    // 512 wide targets give 512.
    auto extend = [&](const ViewBase& view) {
        width = std::min(width, Texture::Mip_Size(view.texture->Desc().Width, view.firstMip));
        height = std::min(height, Texture::Mip_Size(view.texture->Desc().Height, view.firstMip));
    };
    for (uint32_t i = 0; i < colourCount; ++i) {
        // Set even for empty slots, because Vulkan reads every entry below the attachment count.
        colourInfos[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        if (colour[i] == nullptr)
            continue;
        colourInfos[i].imageView = colour[i]->imageView;
        colourInfos[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // Loading and storing keep the contents, so a rendering can be ended for a barrier and
        // begun again without losing what was drawn.
        colourInfos[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        colourInfos[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        // Gaps are kept so that each target stays at its own index: A, null, B gives a count of 3
        // with an empty middle entry. Trailing empty slots are cut off.
        attachmentCount = i + 1;
        extend(*colour[i]);
    }
    VkRenderingAttachmentInfo depthInfo = {};
    depthInfo.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    if (depth != nullptr) {
        depthInfo.imageView = depth->imageView;
        depthInfo.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        depthInfo.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        depthInfo.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        extend(*depth);
    }
    if (attachmentCount == 0 && depth == nullptr)
        return false;
    ++renderingCount;
    VkRenderingInfo renderingInfo = {};
    renderingInfo.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    renderingInfo.renderArea = {{0, 0}, {width, height}};
    renderingInfo.layerCount = 1;
    renderingInfo.colorAttachmentCount = attachmentCount;
    renderingInfo.pColorAttachments = colourInfos;
    if (depth != nullptr) {
        renderingInfo.pDepthAttachment = &depthInfo;
        // Depth and stencil share one view and one info; stencil is attached only if the view
        // covers it.
        if (depth->aspect & VK_IMAGE_ASPECT_STENCIL_BIT)
            renderingInfo.pStencilAttachment = &depthInfo;
    }
    vkCmdBeginRendering(Main_Commands(), &renderingInfo);
    renderExtent = {width, height};
    renderingActive = true;
    dynamicStateDirty = true;
    return true;
}

bool Gpu::Begin_Bound_Rendering()
{
    const ViewBase* colour[RENDER_TARGET_SLOTS] = {};
    for (uint32_t i = 0; i < RENDER_TARGET_SLOTS; ++i) {
        if (renderTargets[i])
            colour[i] = static_cast<const ViewBase*>(renderTargets[i]->Get_Native());
    }
    const ViewBase* depth = depthTarget ? static_cast<const ViewBase*>(depthTarget->Get_Native()) : nullptr;
    return Begin_Rendering(colour, RENDER_TARGET_SLOTS, depth);
}

// Clears through vkCmdClearAttachments, which accepts rectangles but works only inside a
// rendering. A view that is currently bound is cleared within the rendering of the bound targets,
// which stays open afterwards; another view gets a short rendering of its own. Without rectangles
// the whole area is cleared.
void Gpu::Clear_Attachment_View(const ViewBase& view, const VkClearValue& value, VkImageAspectFlags aspects,
                                const GPU_RECT* rects, uint32_t count)
{
    if (!Recording() || aspects == 0)
        return;
    VkCommandBuffer commands = Main_Commands();
    const bool depthView = (view.aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0;
    const VkImageLayout target =
        depthView ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    const uint32_t mipWidth = Texture::Mip_Size(view.texture->Desc().Width, view.firstMip);
    const uint32_t mipHeight = Texture::Mip_Size(view.texture->Desc().Height, view.firstMip);

    int32_t colourIndex = -1;
    // Matches the view object itself, so a second view of a bound texture takes the temporary
    // path.
    bool bound = depthTarget && static_cast<const ViewBase*>(depthTarget->Get_Native()) == &view && depthView;
    for (uint32_t i = 0; i < RENDER_TARGET_SLOTS && !bound; ++i) {
        if (renderTargets[i] && static_cast<const ViewBase*>(renderTargets[i]->Get_Native()) == &view) {
            colourIndex = static_cast<int32_t>(i);
            bound = true;
        }
    }
    bool temporary = false;
    if (bound) {
        // An open rendering can be used only if no barrier is pending and each bound attachment is
        // already in its attachment layout.
        bool ready = !barrierBeforeNextDraw;
        for (const GpuRef<GpuRenderTargetView>& slot : renderTargets) {
            if (slot && static_cast<const ViewBase*>(slot->Get_Native())->texture->Layout() !=
                            VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL) {
                ready = false;
            }
        }
        if (depthTarget && static_cast<const ViewBase*>(depthTarget->Get_Native())->texture->Layout() !=
                               VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL) {
            ready = false;
        }
        if (!ready) {
            // Neither the barrier nor the transitions below may be recorded while the rendering is
            // open.
            End_Rendering();
            if (barrierBeforeNextDraw) {
                Full_Barrier(commands);
                barrierBeforeNextDraw = false;
            }
            for (const GpuRef<GpuRenderTargetView>& slot : renderTargets) {
                if (slot) {
                    Transition_Texture(*static_cast<const ViewBase*>(slot->Get_Native())->texture, commands,
                                       VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
                }
            }
            if (depthTarget) {
                Transition_Texture(*static_cast<const ViewBase*>(depthTarget->Get_Native())->texture, commands,
                                   VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
            }
        }
        // Covers both a rendering just ended above and one that was never begun.
        if (!renderingActive && !Begin_Bound_Rendering())
            return;
    } else {
        End_Rendering();
        // Earlier attachment writes may have gone to this same texture, so they also call for a
        // barrier before it is attached again.
        if (barrierBeforeNextDraw || attachmentsWritten) {
            Full_Barrier(commands);
            barrierBeforeNextDraw = false;
        }
        Transition_Texture(*view.texture, commands, target);
        const ViewBase* single = &view;
        if (!(depthView ? Begin_Rendering(nullptr, 0, single) : Begin_Rendering(&single, 1, nullptr)))
            return;
        temporary = true;
        // The view is the sole attachment of its rendering, whichever slot its texture may have
        // elsewhere.
        colourIndex = 0;
    }

    // Clear rectangles must stay inside the render area, which can be smaller than the view's mip
    // when other attachments are bound beside it.
    const uint32_t limitWidth = std::min(mipWidth, renderExtent.width);
    const uint32_t limitHeight = std::min(mipHeight, renderExtent.height);
    std::vector<VkClearRect> clearRects;
    // Clips to the area and drops what is left empty, as Vulkan rejects rectangles of zero size.
    // With a limit of 40, a span from -10 to 50 becomes 0 to 40, and one from 45 to 50 disappears.
    auto add = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        left = std::max<int64_t>(left, 0);
        top = std::max<int64_t>(top, 0);
        right = std::min<int64_t>(right, limitWidth);
        bottom = std::min<int64_t>(bottom, limitHeight);
        if (left >= right || top >= bottom)
            return;
        VkClearRect rect = {};
        rect.rect = {{static_cast<int32_t>(left), static_cast<int32_t>(top)},
                     {static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)}};
        rect.baseArrayLayer = 0;
        rect.layerCount = 1;
        clearRects.push_back(rect);
    };
    if (rects != nullptr && count != 0) {
        for (uint32_t i = 0; i < count; ++i)
            add(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    } else {
        add(0, 0, limitWidth, limitHeight);
    }
    // If every given rectangle was clipped away, nothing is cleared; this does not fall back to
    // the whole area.
    if (!clearRects.empty()) {
        VkClearAttachment attachment = {};
        attachment.aspectMask = aspects;
        // The index stays -1 for bound depth, where Vulkan ignores this field.
        attachment.colorAttachment = colourIndex < 0 ? 0 : static_cast<uint32_t>(colourIndex);
        attachment.clearValue = value;
        vkCmdClearAttachments(commands, 1, &attachment, static_cast<uint32_t>(clearRects.size()), clearRects.data());
    }
    // Left open, this rendering would send the next draw to the cleared view instead of the bound
    // targets.
    if (temporary)
        End_Rendering();
    // Makes a later upload to the texture in this frame go to the main command buffer, behind the
    // clear, instead of running ahead of it.
    view.texture->lastUseSerial = Current_Serial();
    attachmentsWritten = true;
}

void Gpu::ClearRenderTargetView(GpuRenderTargetView* view, const float color[4])
{
    const ViewBase* base = As_View(view);
    if (base == nullptr || color == nullptr)
        return;
    VkClearValue value = {};
    for (int i = 0; i < 4; ++i)
        value.color.float32[i] = color[i];
    Clear_Attachment_View(*base, value, VK_IMAGE_ASPECT_COLOR_BIT, nullptr, 0);
}

void Gpu::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth, uint8_t stencil)
{
    const ViewBase* base = As_View(view);
    if (base == nullptr)
        return;
    VkImageAspectFlags aspects = 0;
    // Bit 1 asks for depth and bit 2 for stencil, each limited to what the view has. Asking only
    // for stencil on a depth-only view leaves no aspects, and Clear_Attachment_View then returns
    // without recording.
    if ((clearFlags & 1) != 0)
        aspects |= base->aspect & VK_IMAGE_ASPECT_DEPTH_BIT;
    if ((clearFlags & 2) != 0)
        aspects |= base->aspect & VK_IMAGE_ASPECT_STENCIL_BIT;
    VkClearValue value = {};
    value.depthStencil = {depth, stencil};
    Clear_Attachment_View(*base, value, aspects, nullptr, 0);
}

void Gpu::ClearView(GpuView* view, const float color[4], const GPU_RECT* rects, uint32_t count)
{
    const ViewBase* base = As_View(view);
    // Depth views are refused because the value is a colour; they are cleared through
    // ClearDepthStencilView.
    if (base == nullptr || color == nullptr || (base->aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0)
        return;
    VkClearValue value = {};
    for (int i = 0; i < 4; ++i)
        value.color.float32[i] = color[i];
    Clear_Attachment_View(*base, value, VK_IMAGE_ASPECT_COLOR_BIT, rects, count);
}

void Gpu::ClearState()
{
    // An end command can only be recorded while the frame is recording. It has to come before the
    // targets are released below.
    if (frameRecording)
        End_Rendering();
    // Assigning a fresh state releases the shader, constant buffers, views and samplers of the
    // stage in one step.
    for (StageState& state : stages)
        state = StageState();
    inputLayout.Reset();
    primitiveTopology = 0;
    for (uint32_t i = 0; i < RESOURCE_SLOTS; ++i) {
        vertexBuffers[i].Reset();
        vertexStrides[i] = 0;
        vertexOffsets[i] = 0;
    }
    indexBuffer.Reset();
    indexFormat = 57;
    indexOffset = 0;
    blendState.Reset();
    std::fill(std::begin(blendFactor), std::end(blendFactor), 1.0f);
    depthStencilState.Reset();
    stencilRef = 0;
    rasterizerState.Reset();
    // The stored viewport keeps its numbers; the flag alone marks it as not set.
    viewportSet = false;
    for (GpuRef<GpuRenderTargetView>& target : renderTargets)
        target.Reset();
    depthTarget.Reset();
    dynamicStateDirty = true;
}

} // namespace vkdev
