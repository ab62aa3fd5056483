/*
 * Sizes and loads the terrain textures and sets the fixed-function pipeline for the passes that
 * draw with them. The constructors choose sizes, level counts and filters; the two Apply overrides
 * let the base class bind the texture first and then set filters, addressing, stage records and
 * blending over it. These are device states that outlast the draw, so restoreTerrainStageStates
 * has to follow the blend passes. Stage records are partial, and a field left at KEEP retains what
 * an earlier record put there, so the order of the calls matters.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextureClasses.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

#include <algorithm>

namespace {

using namespace Y3DDeviceStates;

// Texture operations and arguments of the stage records.
constexpr int32_t DISABLE = 1, SELECT1 = 2, MODULATE = 4, ADD = 7;
// COMPLEMENT and REPLICATE are flags or-ed onto a source: the first reads 1 - x, the second
// spreads the alpha over the colour channels.
constexpr int32_t DIFFUSE = 0, CURRENT = 1, TEXTURE = 2, TFACTOR = 3, COMPLEMENT = 0x10, REPLICATE = 0x20;
constexpr int32_t KEEP = -1;

// transformFlags stays at the block's default here, so a record never disturbs what transformOff
// set, and the two can be applied in either order.
TextureStageBlock record(int32_t colourOp, int32_t colour1, int32_t colour2, int32_t alphaOp, int32_t alpha1,
                         int32_t alpha2, int32_t coordinates = KEEP)
{
    TextureStageBlock block;
    block.colourOp = colourOp;
    block.colourArg1 = colour1;
    block.colourArg2 = colour2;
    block.alphaOp = alphaOp;
    block.alphaArg1 = alpha1;
    block.alphaArg2 = alpha2;
    block.texCoordIndex = coordinates;
    return block;
}

TextureStageBlock transformOff()
{
    TextureStageBlock block;
    block.transformFlags = 0;
    return block;
}

// Linear with bilinear or trilinear terrain texturing, else point; mip linear only with trilinear.
void terrainFilters(uint32_t stage)
{
    // Trilinear alone also turns on linear min and mag filtering; without global data all three
    // filters are point.
    const GlobalData* global = TheWritableGlobalData;
    const bool linear = global != nullptr && (global->bilinearTerrainTex || global->trilinearTerrainTex);
    const bool trilinear = global != nullptr && global->trilinearTerrainTex;
    RenderDevice::Set_Sampler_State(stage, SAMPLER_MIN_FILTER, linear ? FILTER_LINEAR : FILTER_POINT);
    RenderDevice::Set_Sampler_State(stage, SAMPLER_MAG_FILTER, linear ? FILTER_LINEAR : FILTER_POINT);
    RenderDevice::Set_Sampler_State(stage, SAMPLER_MIP_FILTER, trilinear ? FILTER_LINEAR : FILTER_POINT);
    Y3DShaderManager::applyTextureFiltering(stage);
}

// Works on stage 0 whichever stage is being bound. Clamping keeps linear filtering at a picture's
// border from mixing in texels of the opposite edge.
void clampStageZero()
{
    RenderDevice::Set_Sampler_State(0, SAMPLER_ADDRESS_U, ADDRESS_CLAMP);
    RenderDevice::Set_Sampler_State(0, SAMPLER_ADDRESS_V, ADDRESS_CLAMP);
}

void alphaBlending(bool on)
{
    RenderDevice::Set_Render_State(BLEND_ENABLE, on ? 1u : 0u);
    RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_SRC_ALPHA);
    RenderDevice::Set_Render_State(DEST_BLEND, BLEND_INV_SRC_ALPHA);
}

bool multiPass()
{
    return TheWritableGlobalData == nullptr || TheWritableGlobalData->multiPassTerrain;
}

uint32_t atlasWidth(int32_t scale)
{
    return static_cast<uint32_t>(TerrainAtlas::WIDTH * scale);
}

} // namespace

// Both sizes are given at scale 1 and multiplied here: height 512 at scale 2 makes 4,096 x 1,024
// with 4 levels. A height of 0 or less counts as 1, so the texture never has zero rows.
TerrainTextureClass::TerrainTextureClass(int32_t height, int32_t scale)
    : TextureClass(atlasWidth(scale), static_cast<uint32_t>(std::max(height, 1) * scale), YY3D_FORMAT_A8R8G8B8,
                   levelsForScale(scale), POOL_MANAGED, false, false)
{}

AlphaTerrainTextureClass::AlphaTerrainTextureClass(TextureClass& atlas)
    : TextureClass(8, 8, YY3D_FORMAT_A8R8G8B8, 1, POOL_MANAGED, false, false)
{
    // The device texture is taken once, at this moment, so the atlas must already have one. Pixels
    // written into that texture later show through both objects.
    Set_Device_Texture(atlas.Peek_Device_Texture());
}

AlphaEdgeTextureClass::AlphaEdgeTextureClass(int32_t height, int32_t scale)
    : TextureClass(atlasWidth(scale), static_cast<uint32_t>(std::max(height, 1) * scale), YY3D_FORMAT_A8R8G8B8,
                   TerrainTextureClass::levelsForScale(scale), POOL_MANAGED, false, false)
{}

void AlphaTerrainTextureClass::Apply(uint32_t stage)
{
    TextureClass::Apply(stage);
    terrainFilters(stage);
    clampStageZero();
    // The quad's coordinate set 1 addresses the blend tiles. Disabling stage 1 ends the cascade,
    // so a record left there cannot alter the result.
    if (stage == 0) {
        RenderDevice::Set_Texture_Stage_Block(0, record(MODULATE, TEXTURE, DIFFUSE, MODULATE, KEEP, KEEP, 1));
        alphaBlending(true);
        RenderDevice::Disable_Texture_Stage(1);
        return;
    }
    if (stage != 1)
        return;
    if (multiPass()) {
        // The two records add up: the first sets only colour argument 1, the second selects it and
        // does the same for alpha. Stage 0 thus passes its texture on, and stage 1 multiplies its
        // own colour by it while taking alpha from its own texture alone.
        RenderDevice::Set_Texture_Stage_Block(0, record(KEEP, TEXTURE, KEEP, KEEP, KEEP, KEEP));
        RenderDevice::Set_Texture_Stage_Block(0, record(SELECT1, KEEP, KEEP, SELECT1, TEXTURE, KEEP));
        RenderDevice::Set_Texture_Stage_Block(1, record(MODULATE, TEXTURE, CURRENT, SELECT1, TEXTURE, KEEP));
        return;
    }
    // The single pass over eight stages.
    static const TextureStageBlock stages[RenderDevice::MAX_TEXTURE_STAGES] = {
        record(MODULATE, TEXTURE, DIFFUSE, MODULATE, TEXTURE, DIFFUSE, 0),
        record(ADD, DIFFUSE | COMPLEMENT | REPLICATE, DIFFUSE, ADD, TFACTOR | COMPLEMENT, TFACTOR, 1),
        record(MODULATE, TEXTURE, TEXTURE, MODULATE, TFACTOR, TFACTOR, 2),
        record(SELECT1, DIFFUSE | REPLICATE, DIFFUSE, SELECT1, TFACTOR, TFACTOR, 3),
        record(MODULATE, CURRENT, DIFFUSE, MODULATE, CURRENT, DIFFUSE, 4),
        record(ADD, DIFFUSE, DIFFUSE, ADD, TFACTOR | COMPLEMENT, TFACTOR, 5),
        record(MODULATE, TFACTOR, TFACTOR, MODULATE, TFACTOR, TFACTOR, 6),
        record(SELECT1, TFACTOR, TFACTOR, SELECT1, TFACTOR, TFACTOR, 7),
    };
    // The table is built once, which is fine because it depends on no setting. In records 1 and 5
    // the alpha is (1 - f) + f, so a factor of 0.25 gives 0.75 + 0.25 = 1. Stages 0 and 1 keep
    // their textures; the rest are unbound.
    for (uint32_t s = 0; s < RenderDevice::MAX_TEXTURE_STAGES; ++s) {
        RenderDevice::Set_Texture_Stage_Block(s, stages[s]);
        if (s >= 2)
            RenderDevice::Set_Texture(s, nullptr);
    }
}

CloudMapTerrainTextureClass::CloudMapTerrainTextureClass(int32_t mipLevels)
    : TextureClass(FILE_NAME, nullptr, mipLevels, 0, true, true)
{
    Get_Filter().MipFilter = 1;
}

LightMapTerrainTextureClass::LightMapTerrainTextureClass(const char* name, int32_t mipLevels)
    : TextureClass(name == nullptr || name[0] == '\0' ? DEFAULT_NAME : name, nullptr, mipLevels, 0, true, true)
{
    // Changed after the base constructor has set up its own filter; the v addressing stays as that
    // left it.
    Get_Filter().MinFilter = 2;
    Get_Filter().MagFilter = 2;
    Get_Filter().UAddressMode = 0;
}

ScorchTextureClass::ScorchTextureClass(int32_t mipLevels) : TextureClass(FILE_NAME, nullptr, mipLevels, 0, true, true)
{}

// Only the binding and the filters follow `stage`; the records and the clamp address stage 0, so
// they match the bound texture only when it is bound there.
void ScorchTextureClass::Apply(uint32_t stage)
{
    TextureClass::Apply(stage);
    terrainFilters(stage);
    RenderDevice::Set_Texture_Stage_Block(0, transformOff());
    clampStageZero();
    // Alpha selects argument 1 but leaves that argument at KEEP, so its source is whatever stage 0
    // already holds.
    RenderDevice::Set_Texture_Stage_Block(0, record(MODULATE, TEXTURE, DIFFUSE, SELECT1, KEEP, KEEP, 0));
    alphaBlending(true);
    RenderDevice::Disable_Texture_Stage(1);
}

void restoreTerrainStageStates()
{
    for (uint32_t stage = 0; stage < 2; ++stage) {
        RenderDevice::Set_Texture_Stage_Block(stage, record(MODULATE, TEXTURE, DIFFUSE, SELECT1, KEEP, KEEP));
        RenderDevice::Set_Sampler_State(stage, SAMPLER_ADDRESS_U, ADDRESS_WRAP);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_ADDRESS_V, ADDRESS_WRAP);
        RenderDevice::Set_Texture_Stage_Block(stage, transformOff());
    }
    alphaBlending(false);
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->multiPassTerrain)
        return;
    // Runs after the loop above because it overwrites the operations set there, while the wrapped
    // addressing and the cleared transform remain. Each stage gets its own index as coordinate
    // set, and the next user must bind its textures again.
    for (uint32_t stage = 0; stage < RenderDevice::MAX_TEXTURE_STAGES; ++stage) {
        RenderDevice::Set_Texture_Stage_Block(
            stage, record(DISABLE, TEXTURE, DIFFUSE, DISABLE, TEXTURE, DIFFUSE, static_cast<int32_t>(stage)));
        RenderDevice::Set_Texture(stage, nullptr);
    }
}
