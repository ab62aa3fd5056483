/*
 * Builds the keys under which StateObjectCache finds GPU state objects, and rewrites a blend
 * description for a scene without an alpha channel. Draws with equal keys share one object, so a
 * value that shapes the object has to be in its key; that is why the target mode is part of the
 * blend key. Slots a key does not use stay zero.
 */
#include "Renderer/YY3D2/Common/StateObjectCache.h"

#include <cstring>

namespace {

constexpr uint32_t BLEND_DESTINATION_ALPHA = 7;
constexpr uint32_t BLEND_INVERSE_DESTINATION_ALPHA = 8;
constexpr uint32_t BLEND_SOURCE_ALPHA = 5;
constexpr uint32_t BLEND_INVERSE_SOURCE_ALPHA = 6;

// 7 becomes 5 and 8 becomes 6; other factors pass through.
uint32_t Source_Alpha_For(uint32_t factor)
{
    if (factor == BLEND_DESTINATION_ALPHA)
        return BLEND_SOURCE_ALPHA;
    if (factor == BLEND_INVERSE_DESTINATION_ALPHA)
        return BLEND_INVERSE_SOURCE_ALPHA;
    return factor;
}

} // namespace

StateObjectKey Blend_Key(const uint32_t renderStates[256], uint32_t targetMode)
{
    return {renderStates[27], renderStates[19], renderStates[20], renderStates[171], renderStates[168], targetMode};
}

StateObjectKey Depth_Stencil_Key(const uint32_t renderStates[256])
{
    return {renderStates[7],  renderStates[14], renderStates[23], renderStates[52], renderStates[53],
            renderStates[54], renderStates[55], renderStates[56], renderStates[58], renderStates[59]};
}

StateObjectKey Rasterizer_Key(const uint32_t renderStates[256], uint32_t sampleCount)
{
    return {renderStates[22], renderStates[8], renderStates[195], renderStates[175], renderStates[161], sampleCount};
}

StateObjectKey Sampler_Key(const uint32_t samplerStates[16], float renderScaleBias)
{
    StateObjectKey key = {};
    // States 1 to 10 fill slots 0 to 9, which leaves slot 10 for the bias.
    for (int i = 0; i < 10; ++i)
        key[i] = samplerStates[i + 1];
    // Kept as raw bits, so keys compare exactly: 0.0 and -0.0 make different keys.
    std::memcpy(&key[10], &renderScaleBias, sizeof renderScaleBias);
    return key;
}

void Apply_Target_Mode(uint32_t targetMode, GPU_BLEND_DESC* desc)
{
    GPU_RENDER_TARGET_BLEND_DESC& target = desc->RenderTarget[0];
    if (targetMode == TARGET_MODE_WRITES_ALPHA_ONLY) {
        target.RenderTargetWriteMask = 1;
    } else if (targetMode == TARGET_MODE_READS_DESTINATION_ALPHA) {
        target.SrcBlend = Source_Alpha_For(target.SrcBlend);
        target.DestBlend = Source_Alpha_For(target.DestBlend);
        target.SrcBlendAlpha = Source_Alpha_For(target.SrcBlendAlpha);
        target.DestBlendAlpha = Source_Alpha_For(target.DestBlendAlpha);
    }
}
