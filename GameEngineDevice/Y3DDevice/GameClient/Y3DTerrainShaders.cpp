/*
 * Sets up the device's texture stages, samplers and blending for drawing terrain, roads, the
 * shroud, the cross-fade mask and clouds, either with pixel shaders or in fixed-function passes. A
 * TerrainSetShader does one of these jobs, chosen by its kind: init loads what it needs and
 * registers shader numbers and pass counts with Y3DShaderManager, set prepares one pass, and reset
 * clears stages afterwards. Within a set-up, textures and shader words are sent to the device
 * before the individual stage states are written, because sending overwrites those states.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"

#include <cstring>

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScreenFilters.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

using namespace TerrainStageState;

using namespace Y3DDeviceStates;

namespace {

// A shader word: depth compare, depth write, blend, texturing; colour writes, primary gradient
// modulate and culling always.
ShaderClass Make_Shader(uint32_t depthCompare, bool depthWrite, uint32_t source, uint32_t destination, bool texturing,
                        bool primaryGradient = true)
{
    uint32_t bits = depthCompare | ShaderClass::COLOR_WRITE | ShaderClass::CULL;
    if (depthWrite)
        bits |= ShaderClass::DEPTH_WRITE;
    bits |= destination << ShaderClass::DST_BLEND_SHIFT;
    bits |= source << ShaderClass::SRC_BLEND_SHIFT;
    if (primaryGradient)
        bits |= 1u << ShaderClass::PRIMARY_GRADIENT_SHIFT;
    if (texturing)
        bits |= ShaderClass::TEXTURING;
    return ShaderClass(bits);
}

const ShaderClass TERRAIN_OPAQUE =
    Make_Shader(ShaderClass::PASS_LEQUAL, true, ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ZERO, true);
// Blends by source alpha: at alpha 0.25 the pixel becomes a quarter new colour and three quarters
// of what is there.
const ShaderClass ALPHA_TEXTURED = Make_Shader(ShaderClass::PASS_LEQUAL, true, ShaderClass::SRCBLEND_SRC_ALPHA,
                                               ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA, true);
// Source times frame, plus nothing. Depth is not written, as this pass goes over ground already in
// the depth buffer.
const ShaderClass MULTIPLY_TEXTURED =
    Make_Shader(ShaderClass::PASS_LEQUAL, false, ShaderClass::SRCBLEND_DEST_COLOR, ShaderClass::DSTBLEND_ZERO, true);
const ShaderClass SHROUD_SHADER =
    Make_Shader(ShaderClass::PASS_LEQUAL, false, ShaderClass::SRCBLEND_ZERO, ShaderClass::DSTBLEND_SRC_COLOR, true);
const ShaderClass ROAD_SHADER = Make_Shader(ShaderClass::PASS_LEQUAL, false, ShaderClass::SRCBLEND_SRC_ALPHA,
                                            ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA, true);

// The material, shader and textures set so far are sent now. Sent at the draw instead, they would
// replace the stage, sampler and coordinate states a set-up writes after them (a material resets
// every stage's coordinates, a shader word stages 0 and 1, a texture applies its own filters).
void Send_Deferred()
{
    if (RenderDevice::Get_Render_Backend() != nullptr)
        RenderDevice::Apply_Dirty_State();
}

void Bind(uint32_t stage, int32_t input)
{
    // The stage and the input are separate numbers: Layer(2, 3, false) puts the manager's input 3
    // on stage 2.
    RenderDevice::Set_Engine_Texture(stage, Y3DShaderManager::getShaderTexture(input));
    Send_Deferred();
}

bool Trilinear()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->trilinearTerrainTex;
}
bool Filtered()
{
    return TheWritableGlobalData != nullptr &&
           (TheWritableGlobalData->bilinearTerrainTex || TheWritableGlobalData->trilinearTerrainTex);
}

// Stages 0 and 1 of the terrain: the sampler rules, then the configured filtering.
void Terrain_Samplers()
{
    const uint32_t filter = Filtered() ? FILTER_LINEAR : FILTER_POINT;
    // With both options off, stage 0 gets point filtering throughout while stage 1 keeps linear
    // between mip levels. The two calls below come last so that the configured filtering has the
    // final word.
    setFilters(0, filter, filter, Trilinear() ? FILTER_LINEAR : FILTER_POINT);
    setFilters(1, filter, filter, FILTER_LINEAR);
    Y3DShaderManager::applyTextureFiltering(0);
    Y3DShaderManager::applyTextureFiltering(1);
}

// A cloud (true) or noise layer on `stage` from the camera-space position, wrapped.
void Layer(uint32_t stage, int32_t input, bool cloud)
{
    float view[4][4];
    inverseView(view);
    float transform[4][4];
    if (cloud)
        Y3DShaderManager::updateCloudTransform(transform, view);
    else
        Y3DShaderManager::noiseTransform(transform, view);
    // Bind has to precede the settings below, because the texture it sends brings its own filters
    // and would replace them.
    Bind(stage, input);
    setCameraSpaceCoordinates(stage, transform);
    setAddress(stage, ADDRESS_WRAP);
    if (cloud)
        setFilters(stage, FILTER_LINEAR, FILTER_LINEAR, FILTER_LINEAR);
    else
        setFilters(stage, FILTER_POINT, FILTER_LINEAR, FILTER_LINEAR);
}

void Release_Shader(CorePixelShader*& shader)
{
    if (shader != nullptr && RenderDevice::Get_Render_Backend() != nullptr)
        RenderDevice::Get_Render_Backend()->Release_Pixel_Shader(shader);
    // Cleared through the reference even when there is no backend, so the caller's slot keeps no
    // stale pointer and a second call does nothing.
    shader = nullptr;
}

CorePixelShader* Load(const char* name, bool& ok)
{
    void* handle = nullptr;
    // The flag is only ever lowered, so several loads can share it and one failure is not hidden
    // by a later success.
    if (Y3DShaderManager::loadShaderFile(name, false, &handle) != 0)
        ok = false;
    return static_cast<CorePixelShader*>(handle);
}

void Reset_Terrain_Stages()
{
    Y3DShaderManager::resetTextureFiltering(0);
    Y3DShaderManager::resetTextureFiltering(1);
    // Stages 2 and 3 carry the cloud and noise layers of the pixel-shader terrain; their
    // coordinates go back from camera position to the vertex set of the same number.
    for (uint32_t stage = 2; stage < 4; ++stage) {
        RenderDevice::Set_Engine_Texture(stage, nullptr);
        resetCoordinates(stage, stage);
    }
    RenderDevice::Set_Pixel_Shader(nullptr);
    unbindStages();
    ShaderClass::Invalidate();
}

} // namespace

namespace TerrainStageState {

void setAddress(uint32_t stage, uint32_t mode)
{
    RenderDevice::Set_Sampler_State(stage, SAMPLER_ADDRESS_U, mode);
    RenderDevice::Set_Sampler_State(stage, SAMPLER_ADDRESS_V, mode);
}

void setFilters(uint32_t stage, uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter)
{
    RenderDevice::Set_Sampler_State(stage, SAMPLER_MIN_FILTER, minFilter);
    RenderDevice::Set_Sampler_State(stage, SAMPLER_MAG_FILTER, magFilter);
    RenderDevice::Set_Sampler_State(stage, SAMPLER_MIP_FILTER, mipFilter);
}

void setColor(uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    RenderDevice::Set_Texture_Stage_State(stage, COLOR_OP, op);
    RenderDevice::Set_Texture_Stage_State(stage, COLOR_ARG1, arg1);
    RenderDevice::Set_Texture_Stage_State(stage, COLOR_ARG2, arg2);
}

void setAlpha(uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    RenderDevice::Set_Texture_Stage_State(stage, ALPHA_OP, op);
    RenderDevice::Set_Texture_Stage_State(stage, ALPHA_ARG1, arg1);
    RenderDevice::Set_Texture_Stage_State(stage, ALPHA_ARG2, arg2);
}

void setCameraSpaceCoordinates(uint32_t stage, const float transform[4][4])
{
    Matrix4x4 matrix;
    // Rows are copied without transposing, so a translation stays in row 3, where bindShroud puts
    // it.
    for (int r = 0; r < 4; ++r)
        matrix.Row[r] = Vector4(transform[r][0], transform[r][1], transform[r][2], transform[r][3]);
    RenderDevice::Set_Transform_Direct(TRANSFORM_TEXTURE0 + stage, matrix);
    // The flag makes the device feed the vertex's camera-space position through the stage's matrix
    // instead of using stored coordinates; the two-coordinate count keeps only u and v.
    RenderDevice::Set_Texture_Stage_State(stage, TEXCOORD_INDEX, CAMERA_SPACE_POSITION | stage);
    RenderDevice::Set_Texture_Stage_State(stage, TRANSFORM_FLAGS, TRANSFORM_COUNT2);
}

void resetCoordinates(uint32_t stage, uint32_t index)
{
    // The index picks the vertex coordinate set and may differ from the stage: the second terrain
    // pass reads set 1 on stage 0. Zero flags switch the texture matrix off.
    RenderDevice::Set_Texture_Stage_State(stage, TEXCOORD_INDEX, index);
    RenderDevice::Set_Texture_Stage_State(stage, TRANSFORM_FLAGS, 0);
}

void inverseView(float out[4][4])
{
    Matrix4x4 view;
    RenderDevice::Get_Device_Transform(TRANSFORM_VIEW, view);
    float m[4][4];
    for (int r = 0; r < 4; ++r) {
        m[r][0] = view.Row[r].X;
        m[r][1] = view.Row[r].Y;
        m[r][2] = view.Row[r].Z;
        m[r][3] = view.Row[r].W;
    }
    // A view that cannot be inverted yields the identity, so callers get defined values in either
    // case.
    if (!invertMatrix4(m, out))
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[r][c] = r == c ? 1.0f : 0.0f;
}

void bindShroud(uint32_t stage, TextureClass* texture, const float cell[2], const float offset[2],
                const uint32_t size[2], bool modulateCurrent)
{
    float view[4][4];
    // Generated coordinates start in camera space; the inverse view takes them back to the world,
    // where the shroud's cells lie.
    inverseView(view);
    float toShroud[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float width = cell[0] * static_cast<float>(size[0]);
    const float height = cell[1] * static_cast<float>(size[1]);
    // Maps the full texture width in world units to 1. A zero width gives scale 0 instead of a
    // division by zero, and the coordinate collapses to 0.
    toShroud[0][0] = width != 0.0f ? 1.0f / width : 0.0f;
    toShroud[1][1] = height != 0.0f ? 1.0f / height : 0.0f;
    // translate(dx, dy) then scale, as row vectors: the translation is scaled too.
    toShroud[3][0] = (cell[0] - offset[0]) * toShroud[0][0];
    // With cells of 10, 128 texels and offset 0, the extent is 1280 and the shift 10 / 1280, one
    // texel: world 0 lands on 1/128 and world 630 on 0.5.
    toShroud[3][1] = (cell[1] - offset[1]) * toShroud[1][1];
    float transform[4][4];
    // The middle argument receives the product. With row vectors the left factor acts first:
    // camera to world, then world to shroud.
    multiplyMatrix4(view, transform, toShroud);
    RenderDevice::Set_Engine_Texture(stage, texture);
    Send_Deferred();
    setCameraSpaceCoordinates(stage, transform);
    // Ground beyond the shroud repeats its edge texel instead of wrapping round to the far side.
    setAddress(stage, ADDRESS_CLAMP);
    if (modulateCurrent) {
        setColor(stage, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
        setAlpha(stage, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
    }
}

void resetStageZeroSampler()
{
    RenderDevice::Set_Sampler_State(0, SAMPLER_ADDRESS_U, ADDRESS_CLAMP);
    RenderDevice::Set_Sampler_State(0, SAMPLER_ADDRESS_V, ADDRESS_CLAMP);
    RenderDevice::Set_Sampler_State(0, SAMPLER_ADDRESS_W, ADDRESS_CLAMP);
    setFilters(0, FILTER_LINEAR, FILTER_LINEAR, FILTER_NONE);
}

void unbindStages()
{
    for (uint32_t stage = 0; stage < 4; ++stage) {
        RenderDevice::Set_Engine_Texture(stage, nullptr);
        if (stage > 0)
            RenderDevice::Disable_Texture_Stage(stage);
    }
}

} // namespace TerrainStageState

namespace {

// ---- terrain, pixel shaders ----

bool Terrain_Pixel_Init(Y3DShaderInterface* self, CorePixelShader* shaders[3])
{
    bool ok = true;
    shaders[0] = Load("shaders\\terrain.pso", ok);
    shaders[1] = Load("shaders\\terrainnoise.pso", ok);
    shaders[2] = Load("shaders\\terrainnoise2.pso", ok);
    // All three loads are tried first. On failure nothing has been registered, and init calls
    // shutdown, which releases those that did load.
    if (!ok)
        return false;
    // Each number takes one pass, because the pixel shader combines base, blend and layers at
    // once.
    for (int32_t number = Y3DShaderManager::ST_TERRAIN_BASE; number <= Y3DShaderManager::ST_TERRAIN_BASE_NOISE12;
         ++number)
        Y3DShaderManager::registerShader(number, self, 1);
    Y3DShaderManager::restartClouds();
    return true;
}

int32_t Terrain_Pixel_Set(CorePixelShader* const shaders[3])
{
    const int32_t number = Y3DShaderManager::getCurrentShader();
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Shader(TERRAIN_OPAQUE);
    // Inputs here are 0 for the base, 1 for the blend texture, 2 for the cloud and 3 for the
    // noise; base and blend read vertex sets 0 and 1.
    Bind(0, 0);
    Bind(1, 1);
    setAddress(0, ADDRESS_CLAMP);
    setAddress(1, ADDRESS_CLAMP);
    resetCoordinates(0, 0);
    resetCoordinates(1, 1);
    Terrain_Samplers();
    CorePixelShader* shader = shaders[0];
    if (number == Y3DShaderManager::ST_TERRAIN_BASE_NOISE12) {
        Layer(2, 2, true);
        Layer(3, 3, false);
        shader = shaders[2];
    } else if (number == Y3DShaderManager::ST_TERRAIN_BASE_NOISE1) {
        Layer(2, 2, true);
        shader = shaders[1];
    } else if (number == Y3DShaderManager::ST_TERRAIN_BASE_NOISE2) {
        // A single layer sits on stage 2 whether it is cloud or noise, which lets both cases share
        // shaders[1].
        Layer(2, 3, false);
        shader = shaders[1];
    }
    RenderDevice::Set_Pixel_Shader(shader);
    return 1;
}

// ---- road 10, pixel shader ----

bool Road_Pixel_Init(Y3DShaderInterface* self, CorePixelShader* shaders[3])
{
    bool ok = true;
    shaders[0] = Load("shaders\\roadnoise2.pso", ok);
    if (!ok)
        return false;
    // 7-9 keep the fixed-function form; 10 is drawn here in one pass.
    static TerrainSetShader fixedForm(TerrainShaderKind::RoadStages);
    // The object is static because the manager is handed its address and may use it after this
    // call returns. Its init also registers number 10, with two passes, so the one-pass
    // registration below has to follow it.
    fixedForm.init();
    Y3DShaderManager::registerShader(Y3DShaderManager::ST_ROAD_BASE_NOISE12, self, 1);
    return true;
}

int32_t Road_Pixel_Set(CorePixelShader* shader)
{
    RenderDevice::Set_Shader(ROAD_SHADER);
    RenderDevice::Set_Render_State(LIGHTING, 0);
    Bind(0, 0);
    resetCoordinates(0, 0);
    // Roads number their inputs differently from the terrain: 1 is the cloud and 2 the noise.
    Layer(1, 1, true);
    Layer(2, 2, false);
    const uint32_t mip = Trilinear() ? FILTER_LINEAR : FILTER_POINT;
    // Layer has just set stage 1 to linear between mip levels; the configured choice replaces
    // that, so it must come later.
    RenderDevice::Set_Sampler_State(0, SAMPLER_MIP_FILTER, mip);
    RenderDevice::Set_Sampler_State(1, SAMPLER_MIP_FILTER, mip);
    RenderDevice::Set_Pixel_Shader(shader);
    return 1;
}

// ---- terrain, two fixed-function stages ----

bool Terrain_Two_Stage_Init(Y3DShaderInterface* self)
{
    Y3DShaderManager::registerShader(Y3DShaderManager::ST_TERRAIN_BASE, self, 2);
    // The third pass lays cloud or noise over the finished ground; plain terrain needs only base
    // and blend.
    for (int32_t number = Y3DShaderManager::ST_TERRAIN_BASE_NOISE1; number <= Y3DShaderManager::ST_TERRAIN_BASE_NOISE12;
         ++number)
        Y3DShaderManager::registerShader(number, self, 3);
    Y3DShaderManager::restartClouds();
    return true;
}

int32_t Terrain_Two_Stage_Set(int32_t pass)
{
    const int32_t number = Y3DShaderManager::getCurrentShader();
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    // Pass 2 can leave a noise layer on stage 1, and the first two passes use stage 0 alone.
    RenderDevice::Disable_Texture_Stage(1);
    Terrain_Samplers();
    switch (pass) {
    case 0:
    case 1: {
        // The base texture (set 0) opaque, then the blend texture (set 1) over it by its alpha.
        const uint32_t layer = static_cast<uint32_t>(pass);
        RenderDevice::Set_Shader(layer == 0 ? TERRAIN_OPAQUE : ALPHA_TEXTURED);
        Bind(0, pass);
        // Repeated because the texture sent by Bind applies its own filters over the earlier
        // setting.
        Terrain_Samplers();
        setAddress(0, ADDRESS_CLAMP);
        resetCoordinates(0, layer);
        setColor(0, OP_MODULATE, ARG_TEXTURE, ARG_DIFFUSE);
        // The base pass is opaque and needs no alpha. The blend pass multiplies texture alpha by
        // vertex alpha, so 1.0 and 0.5 mix the two textures evenly.
        setAlpha(0, layer == 0 ? OP_DISABLE : OP_MODULATE, ARG_TEXTURE, ARG_DIFFUSE);
        return 1;
    }
    case 2:
        RenderDevice::Set_Shader(MULTIPLY_TEXTURED);
        Send_Deferred();
        if (number == Y3DShaderManager::ST_TERRAIN_BASE_NOISE12) {
            Layer(0, 2, true);
            Layer(1, 3, false);
            // Both layers go into one pass: cloud 0.8 times noise 0.9 darkens the frame to 0.72.
            setColor(1, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
            setAlpha(1, OP_DISABLE, ARG_TEXTURE, ARG_CURRENT);
        } else {
            Layer(0, number == Y3DShaderManager::ST_TERRAIN_BASE_NOISE1 ? 2 : 3,
                  number == Y3DShaderManager::ST_TERRAIN_BASE_NOISE1);
        }
        // The texture alone is used, since the first two passes already multiplied in the vertex
        // colour.
        setColor(0, OP_SELECT_ARG1, ARG_TEXTURE, ARG_DIFFUSE);
        setAlpha(0, OP_DISABLE, ARG_TEXTURE, ARG_DIFFUSE);
        return 1;
    default: return 0;
    }
}

void Terrain_Two_Stage_Reset()
{
    // Pass 2 may have put camera-space coordinates on stages 0 and 1, which the shared reset
    // leaves alone.
    for (uint32_t stage = 0; stage < 2; ++stage)
        resetCoordinates(stage, stage);
    Reset_Terrain_Stages();
}

// ---- shroud ----

bool Shroud_Init(Y3DShaderInterface* self)
{
    Y3DShaderManager::registerShader(Y3DShaderManager::ST_SHROUD_TEXTURE, self, 1);
    return true;
}

int32_t Shroud_Set(uint32_t& stage, int32_t pass)
{
    // The pass number doubles as the stage and is kept in the object, so that reset clears the
    // stage that was used. Only pass 0 sets the shader word; on a later stage the one already set
    // stays.
    stage = static_cast<uint32_t>(pass);
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    if (pass == 0)
        RenderDevice::Set_Shader(SHROUD_SHADER);
    TextureClass* texture = Y3DShaderManager::getShaderTexture(0);
    if (texture == nullptr)
        texture = Y3DShaderManager::peekShroudTexture();
    if (Y3DShaderManager::peekShroudTexture() != nullptr) {
        Y3DShaderManager::setShroudTextureStage(stage);
        // The frame is multiplied by the shroud alone: on the first stage the current colour is the
        // terrain's lit vertex colour, which the ground already carries.
        if (stage == 0) {
            setColor(stage, OP_SELECT_ARG1, ARG_TEXTURE, ARG_CURRENT);
            setAlpha(stage, OP_SELECT_ARG1, ARG_TEXTURE, ARG_CURRENT);
        }
    } else {
        RenderDevice::Set_Engine_Texture(stage, texture);
    }
    // Only pixels at exactly the depth already drawn are touched, so the same geometry must be
    // drawn again.
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_EQUAL);
    return 1;
}

void Shroud_Reset(uint32_t stage)
{
    RenderDevice::Set_Engine_Texture(stage, nullptr);
    // Left on equal, later geometry would fail the depth test wherever its depth is not already in
    // the buffer.
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_LESS_EQUAL);
    resetCoordinates(stage, 0);
}

// ---- mask ----

bool Mask_Init(Y3DShaderInterface* self)
{
    Y3DShaderManager::registerShader(Y3DShaderManager::ST_MASK_TEXTURE, self, 1);
    return true;
}

int32_t Mask_Set()
{
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Engine_Texture(0, ScreenCrossFadeMask::peek());
    RenderDevice::Set_Shader(Make_Shader(ShaderClass::PASS_LEQUAL, true, ShaderClass::SRCBLEND_ONE,
                                         ShaderClass::DSTBLEND_ZERO, true, false));
    // Sent by hand, as the mask does not go through Bind; a later send would reset the
    // camera-space coordinates.
    Send_Deferred();
    float view[4][4];
    inverseView(view);
    float transform[4][4];
    ScreenCrossFadeMask::maskTransform(transform, view, Y3DShaderManager::crossFade.amount);
    setCameraSpaceCoordinates(0, transform);
    return 1;
}

void Mask_Reset()
{
    RenderDevice::Set_Engine_Texture(0, nullptr);
    resetCoordinates(0, 0);
}

// ---- roads, fixed-function stages ----

bool Road_Two_Stage_Init(Y3DShaderInterface* self)
{
    for (int32_t number = Y3DShaderManager::ST_ROAD_BASE; number <= Y3DShaderManager::ST_ROAD_BASE_NOISE12; ++number)
        Y3DShaderManager::registerShader(number, self, number == Y3DShaderManager::ST_ROAD_BASE_NOISE12 ? 2 : 1);
    return true;
}

int32_t Road_Two_Stage_Set(int32_t pass)
{
    const int32_t number = Y3DShaderManager::getCurrentShader();
    RenderDevice::Set_Render_State(LIGHTING, 0);
    Bind(0, 0);
    resetCoordinates(0, 0);
    if (pass == 0) {
        RenderDevice::Set_Shader(ROAD_SHADER);
        // Bind sent its texture before this shader word was chosen, so the word needs a send of
        // its own ahead of the stage operations.
        Send_Deferred();
        setColor(0, OP_MODULATE, ARG_TEXTURE, ARG_DIFFUSE);
        setAlpha(0, OP_MODULATE, ARG_TEXTURE, ARG_DIFFUSE);
        if (number == Y3DShaderManager::ST_ROAD_BASE) {
            RenderDevice::Disable_Texture_Stage(1);
            return 1;
        }
        // The combined number takes the cloud here and leaves the noise for pass 1.
        const bool cloud = number != Y3DShaderManager::ST_ROAD_BASE_NOISE2;
        Layer(1, cloud ? 1 : 2, cloud);
        RenderDevice::Set_Sampler_State(1, SAMPLER_MIP_FILTER, Trilinear() ? FILTER_LINEAR : FILTER_POINT);
        setColor(1, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
        setAlpha(1, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
        return 1;
    }
    if (pass != 1 || number != Y3DShaderManager::ST_ROAD_BASE_NOISE12)
        return 0;
    // The frame multiplied by the noise where the road texture is opaque.
    RenderDevice::Set_Shader(Make_Shader(ShaderClass::PASS_LEQUAL, false, ShaderClass::SRCBLEND_ZERO,
                                         ShaderClass::DSTBLEND_SRC_COLOR, true));
    Send_Deferred();
    setColor(0, OP_SELECT_ARG1, ARG_DIFFUSE | 0x20, ARG_TEXTURE);
    setAlpha(0, OP_SELECT_ARG1, ARG_TEXTURE, ARG_DIFFUSE);
    Layer(1, 2, false);
    // Noise x alpha + stage 0 colour x (1 - alpha): with noise 0.8, road alpha 0.25 and a stage 0
    // colour of 1 the factor is 0.95, so nearly transparent road barely darkens.
    setColor(1, OP_BLEND_CURRENT_ALPHA, ARG_TEXTURE, ARG_CURRENT);
    setAlpha(1, OP_SELECT_ARG1, ARG_CURRENT, ARG_CURRENT);
    return 1;
}

// ---- cloud layer ----

bool Cloud_Init(Y3DShaderInterface* self)
{
    Y3DShaderManager::registerShader(Y3DShaderManager::ST_CLOUD_TEXTURE, self, 1);
    return true;
}

int32_t Cloud_Set(uint32_t& stage, int32_t pass)
{
    // The pass serves as both stage and input number, and is remembered for reset.
    stage = static_cast<uint32_t>(pass);
    Layer(stage, pass, true);
    // No shader word is set here, so the layer multiplies whatever the caller's shader and earlier
    // stages produce.
    setColor(stage, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
    setAlpha(stage, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
    return 1;
}

void Cloud_Reset(uint32_t stage)
{
    RenderDevice::Set_Engine_Texture(stage, nullptr);
    resetCoordinates(stage, stage);
}

} // namespace

int32_t TerrainSetShader::set(int32_t pass)
{
    switch (kind) {
    case TerrainShaderKind::TerrainPixel: return Terrain_Pixel_Set(shaders);
    case TerrainShaderKind::TerrainStages: return Terrain_Two_Stage_Set(pass);
    case TerrainShaderKind::Shroud: return Shroud_Set(stage, pass);
    case TerrainShaderKind::Mask: return Mask_Set();
    case TerrainShaderKind::RoadPixel: return Road_Pixel_Set(shaders[0]);
    case TerrainShaderKind::RoadStages: return Road_Two_Stage_Set(pass);
    case TerrainShaderKind::Cloud: return Cloud_Set(stage, pass);
    }
    return 0;
}

void TerrainSetShader::reset()
{
    switch (kind) {
    case TerrainShaderKind::TerrainStages: Terrain_Two_Stage_Reset(); break;
    case TerrainShaderKind::Shroud: Shroud_Reset(stage); break;
    case TerrainShaderKind::Mask: Mask_Reset(); break;
    case TerrainShaderKind::Cloud: Cloud_Reset(stage); break;
    case TerrainShaderKind::TerrainPixel:
    case TerrainShaderKind::RoadPixel:
    case TerrainShaderKind::RoadStages: Reset_Terrain_Stages(); break;
    }
}

bool TerrainSetShader::init()
{
    bool ok = false;
    switch (kind) {
    case TerrainShaderKind::TerrainPixel: ok = Terrain_Pixel_Init(this, shaders); break;
    case TerrainShaderKind::TerrainStages: ok = Terrain_Two_Stage_Init(this); break;
    case TerrainShaderKind::Shroud: ok = Shroud_Init(this); break;
    case TerrainShaderKind::Mask: ok = Mask_Init(this); break;
    case TerrainShaderKind::RoadPixel: ok = Road_Pixel_Init(this, shaders); break;
    case TerrainShaderKind::RoadStages: ok = Road_Two_Stage_Init(this); break;
    case TerrainShaderKind::Cloud: ok = Cloud_Init(this); break;
    }
    if (!ok)
        shutdown();
    return ok;
}

int32_t TerrainSetShader::shutdown()
{
    // Looping by reference lets Release_Shader null the slots themselves, so calling this again
    // has no effect.
    for (CorePixelShader*& shader : shaders)
        Release_Shader(shader);
    return 1;
}
