// The quality look's set-up right before a water draw: the copy of the scene that serves for
// refraction (made at most once a frame, re-created when the render target changes size or
// format), the texture stages the quality shaders read and their pixel registers 5..27.
//
// Registers: WaterRegisters.h (the shaders' own declaration in shaders/sm4/water_common.hlsli).
// Stages: 1 foam (quality) or camera-space coordinates, 2 sky, 4 refraction, 5 waves, 6 wind,
// 7 screen-space reflection (none here).
//
// Display-only: the times read are the engine's display clock; main thread.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"

#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRegisters.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace Y3DDeviceStates;
namespace Stage = TerrainStageState;

constexpr std::size_t QUALITY_STANDING = 2, QUALITY_RIVER = 3;
constexpr uint32_t TEXTURE_TRANSFORM_1 = TRANSFORM_TEXTURE0 + 1;
constexpr uint32_t CAMERA_SPACE_SET_1 = 0x20001;
constexpr uint32_t TRANSFORM_COUNT3 = 3;
// Quality texture slots (WaterRenderObjClass::loadQualityTextures).
constexpr int32_t WAVES = 0, FOAM = 1, WIND = 2, SKY_MORNING = 3;

// Works in double so that a large time still has an accurate fraction when it is narrowed to
// float. Negative input wraps upwards: -0.25 gives 0.75.
float frac(double x)
{
    return static_cast<float>(x - std::floor(x));
}
float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

void setRegister(int32_t index, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    RenderDevice::Set_Pixel_Shader_Constants(index, value, 1);
}

void setSampler(uint32_t stage, uint32_t address, uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter)
{
    // An address of 0 means "leave the address mode as it is".
    if (address != 0)
        Stage::setAddress(stage, address);
    Stage::setFilters(stage, minFilter, magFilter, mipFilter);
}

CoreTexture* deviceTexture(TextureClass* texture)
{
    return texture != nullptr ? texture->Peek_Device_Texture() : nullptr;
}

// Stage 1's coordinates: the camera-space position into set 1, three components, no transform.
void cameraSpaceStageOne()
{
    RenderDevice::Set_Texture_Stage_State(1, Stage::TEXCOORD_INDEX, CAMERA_SPACE_SET_1);
    RenderDevice::Set_Texture_Stage_State(1, Stage::TRANSFORM_FLAGS, TRANSFORM_COUNT3);
    RenderDevice::Set_Transform_Direct(TEXTURE_TRANSFORM_1, Matrix4x4());
}

const TerrainLighting* lightZero()
{
    return TheWritableGlobalData != nullptr ? &TheWritableGlobalData->currentTerrainLighting[0] : nullptr;
}

} // namespace

// Times 1 to 4 map to skies 0 to 3; everything else, such as 0 or 5, falls back to sky 1.
int32_t WaterRenderObjClass::skyIndexFor(int32_t timeOfDay)
{
    const int32_t index = timeOfDay - 1;
    return index >= 0 && index <= 3 ? index : 1;
}

// Prepares a standing-water draw: refreshes the scene copy if asked, binds it with the wave
// texture, fills the registers, adds the richer shading when it can and selects the shader. On
// false the shader has not been set, though some stages may already be bound; resetQualityStages
// clears them.
bool WaterRenderObjClass::setupStandingWaterQuality()
{
    if (!isQualityWaterAvailable())
        return false;
    // The deferred stage textures go out first, so the stages bound here stay.
    RenderDevice::Apply_Dirty_State();
    if (m_refractionRefresh) {
        // Cleared before the attempt, so later draws reuse this copy, or its failure, until a new
        // refresh is requested.
        m_refractionRefresh = false;
        m_refractionValid = false;
        CoreSurface* target = nullptr;
        YY3DSurfaceDesc description = {};
        if (RenderDevice::Get_Render_Target(&target) == YY3D_OK && target != nullptr) {
            const bool described = RenderDevice::Get_Surface_Desc(target, &description) == YY3D_OK;
            // Get_Render_Target hands over a reference, which is given back whether or not the
            // description succeeded.
            RenderDevice::Release_Surface(target);
            if (described && description.width != 0 && description.height != 0) {
                if (m_refractionTexture == nullptr || description.width != m_refractionWidth ||
                    description.height != m_refractionHeight || description.format != m_refractionFormat) {
                    // The texture is taken off its stage before it is released, so the device does
                    // not keep a binding to it.
                    RenderDevice::Set_Texture(4, nullptr);
                    if (m_refractionTexture != nullptr)
                        RenderDevice::Release_Texture(m_refractionTexture);
                    m_refractionTexture = nullptr;
                    CoreTexture* made = nullptr;
                    if (RenderDevice::Create_Render_Target(description.width, description.height, description.format,
                                                           &made) == YY3D_OK &&
                        made != nullptr) {
                        m_refractionTexture = made;
                        // Size and format are recorded only on success. After a failure the
                        // texture stays null, so the next refresh tries again.
                        m_refractionWidth = description.width;
                        m_refractionHeight = description.height;
                        m_refractionFormat = description.format;
                    }
                }
                if (m_refractionTexture != nullptr)
                    m_refractionValid = RenderDevice::Copy_Scene_To_Texture(m_refractionTexture);
            }
        }
    }
    // Without a scene copy there is nothing to refract, so the caller is told before any registers
    // are written.
    if (!m_refractionValid)
        return false;
    cameraSpaceStageOne();
    RenderDevice::Set_Texture(4, m_refractionTexture);
    setSampler(4, ADDRESS_CLAMP, FILTER_LINEAR, FILTER_LINEAR, FILTER_NONE);
    // Built on first need and kept for later draws.
    if (m_waveNormalTexture == nullptr)
        buildWaveNormalTexture();
    if (m_waveNormalTexture == nullptr)
        return false;
    RenderDevice::Set_Texture(5, deviceTexture(m_waveNormalTexture));
    setSampler(5, ADDRESS_WRAP, FILTER_LINEAR, FILTER_LINEAR, FILTER_NONE);

    YY3DViewport viewport = {};
    if (RenderBackend* backend = RenderDevice::Get_Render_Backend(); backend != nullptr)
        backend->Get_Viewport(&viewport);
    const auto W = static_cast<float>(m_refractionWidth);
    const auto H = static_cast<float>(m_refractionHeight);
    const auto vx = static_cast<float>(viewport.x), vy = static_cast<float>(viewport.y);
    const auto vw = static_cast<float>(viewport.width), vh = static_cast<float>(viewport.height);
    // Scale in x and y, then offset, taking positions in -1..1 to texture coordinates, with y
    // flipped. A viewport filling the target gives (0.5, -0.5, 0.5, 0.5). One covering the right
    // half gives 0.25 and 0.75 for x, so -1 lands on 0.5 and 1 on 1.
    setRegister(WaterRegister::REFRACTION_MAPPING, 0.5f * vw / W, -0.5f * vh / H, (vx + 0.5f * vw) / W,
                (vy + 0.5f * vh) / H);
    setRegister(WaterRegister::WAVE_OFFSET, 0.0f, 0.0f, 0.0f, 0.02f);
    const WaterTransparencySetting* setting =
        TheWaterSettings != nullptr ? TheWaterSettings->getTransparency() : nullptr;
    const int32_t quality = getWaterQuality();
    // Below quality 2, or without water settings, the strength is 0.
    setRegister(WaterRegister::REFRACTION_STRENGTH, 0.0f, 0.0f, 0.0f,
                quality >= 2 && setting != nullptr ? 0.025f * setting->refractionStrength : 0.0f);
    setRegister(WaterRegister::TURBIDITY_RANGE, 0.0f, 0.0f, 0.0f, getWaterTurbidityRange());
    if (setting != nullptr) {
        const float depth = setting->effectiveTurbidityDepth();
        // Chosen so that exp(-extinction * depth) gives the turbidity colour back at the full
        // depth. A channel of 0.5 over a depth of 10 gives about 0.069. The clamp keeps the
        // logarithm finite for 0 and the result above zero for 1.
        const auto extinction = [depth](float c) { return -std::log(clampf(c, 0.01f, 0.999f)) / depth; };
        setRegister(WaterRegister::EXTINCTION, extinction(setting->turbidityColor.red),
                    extinction(setting->turbidityColor.green), extinction(setting->turbidityColor.blue),
                    setting->reflectionStrength);
    }
    const float t = m_flowOffset;
    // Only the fraction is sent: whole repeats make no difference to a wrapped texture, and small
    // numbers keep their precision in the shader.
    setRegister(WaterRegister::WAVE_PHASES, frac(0.65 * t), frac(0.35 * t), frac(-0.45 * t), frac(0.55 * t));
    setRegister(WaterRegister::WAVE_WEIGHTS, 0.25f, 0.4f, 0.3f, 0.6666667f);
    const TerrainLighting* light = lightZero();
    const RGBColor ambient = light != nullptr ? light->ambient : RGBColor{};
    const RGBColor sun = light != nullptr ? light->diffuse : RGBColor{};
    // Ambient and sun are added and capped before the tint. With 0.4 + 0.8 in red the sum is held
    // at 1, so 0.62 is sent.
    setRegister(WaterRegister::WATER_COLOUR, clampf(ambient.red + sun.red, 0.0f, 1.0f) * 0.62f,
                clampf(ambient.green + sun.green, 0.0f, 1.0f) * 0.7f,
                clampf(ambient.blue + sun.blue, 0.0f, 1.0f) * 0.8f, 1.08f);
    m_qualityStagesBound = false;
    if (getWaterTestValue(0) != 1) {
        // On success this replaces the wave texture bound to stage 5 and puts foam on stage 1,
        // while the camera-space coordinates set above stay in place.
        m_qualityStagesBound = setupQualityShading();
        // Registers keep their values between draws, so the 1 that an earlier successful setup
        // left in the third component has to be cleared.
        if (!m_qualityStagesBound)
            setRegister(WaterRegister::SUN_FLAT, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    RenderDevice::Set_Pixel_Shader(m_riverShaders[QUALITY_STANDING]);
    return true;
}

// The part shared by standing water and rivers: textures, sun, sky and wave movement. It returns
// false before changing any stage if a needed texture is missing. It does not set
// m_qualityStagesBound; each caller must, or resetQualityStages will leave these stages bound.
bool WaterRenderObjClass::setupQualityShading()
{
    if (!loadQualityTextures())
        return false;
    TextureClass* waves = m_qualityTextures[WAVES];
    TextureClass* foam = m_qualityTextures[FOAM];
    TextureClass* wind = m_qualityTextures[WIND];
    if (deviceTexture(waves) == nullptr || deviceTexture(foam) == nullptr || deviceTexture(wind) == nullptr)
        return false;
    // Pending texture changes are sent now; applied later, they could replace the textures bound
    // directly below.
    RenderDevice::Apply_Dirty_State();
    RenderCore::Set_Water_Parameter(0, 1.0f);
    CoreTexture* reflection = RenderCore::Get_Reflection_Texture();
    const GlobalData* global = TheWritableGlobalData;
    // Without global data the time counts as 0, which selects sky 1.
    const int32_t sky = skyIndexFor(global != nullptr ? global->timeOfDay : 0);

    RenderDevice::Set_Texture(1, deviceTexture(foam));
    setSampler(1, ADDRESS_WRAP, FILTER_ANISOTROPIC, FILTER_LINEAR, FILTER_LINEAR);
    RenderDevice::Set_Texture(2, deviceTexture(m_qualityTextures[static_cast<std::size_t>(SKY_MORNING + sky)]));
    setSampler(2, ADDRESS_CLAMP, FILTER_LINEAR, FILTER_LINEAR, FILTER_LINEAR);
    RenderDevice::Set_Texture(5, deviceTexture(waves));
    // Changes the filters only; the address mode of stage 5 stays as it was.
    setSampler(5, 0, FILTER_ANISOTROPIC, FILTER_LINEAR, FILTER_LINEAR);
    RenderDevice::Set_Texture(7, reflection);
    RenderDevice::Set_Texture(6, deviceTexture(wind));
    setSampler(6, ADDRESS_WRAP, FILTER_LINEAR, FILTER_LINEAR, FILTER_LINEAR);

    const TerrainLighting* light = lightZero();
    const Vector3 toLight = light != nullptr ? Vector3(light->lightPos.x, light->lightPos.y, light->lightPos.z)
                                             : Vector3(0.0f, 0.0f, -1.0f);
    // The light's vector points away from the sun, so it is negated. Without a light the result is
    // straight up.
    Vector3 d(-toLight.X, -toLight.Y, -toLight.Z);
    // A vector of almost no length cannot be normalised, so straight up is used and the division
    // below stays valid.
    if (d.X * d.X + d.Y * d.Y + d.Z * d.Z < 0.000001f)
        d = Vector3(0.0f, 0.0f, 1.0f);
    const float length = std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z);
    d = Vector3(d.X / length, d.Y / length, d.Z / length);
    Matrix4x4 view;
    RenderDevice::Get_Device_Transform(TRANSFORM_VIEW, view);
    const auto m = [&view](int r, int c) { return view.Row[r][c]; };
    // Turns the sun direction into view space with the rotation part of the matrix; the
    // translation row is left out because a direction has no position. The last value fades the
    // sun out near the horizon: 0.5 at a height of 0.0625, full from 0.125 upwards.
    setRegister(WaterRegister::SUN_VIEW, d.X * m(0, 0) + d.Y * m(1, 0) + d.Z * m(2, 0),
                d.X * m(0, 1) + d.Y * m(1, 1) + d.Z * m(2, 1), d.X * m(0, 2) + d.Y * m(1, 2) + d.Z * m(2, 2),
                std::min(1.0f, std::max(0.0f, 8.0f * d.Z)));
    const RGBColor ambient = light != nullptr ? light->ambient : RGBColor{};
    const RGBColor sun = light != nullptr ? light->diffuse : RGBColor{};
    // The sun may exceed 1 here, up to 1.5, whereas the sums with ambient light are capped at 1.
    setRegister(WaterRegister::SUN_COLOUR, clampf(sun.red, 0.0f, 1.5f), clampf(sun.green, 0.0f, 1.5f),
                clampf(sun.blue, 0.0f, 1.5f), 1.0f);
    // Compass heading of the sun. When it is almost overhead there is no usable heading, so the x
    // axis stands in and no division by a tiny length takes place.
    float hx = 1.0f, hy = 0.0f;
    if (const float flat = std::sqrt(d.X * d.X + d.Y * d.Y); flat > 0.0001f) {
        hx = d.X / flat;
        hy = d.Y / flat;
    }
    // The fourth value tells whether a reflection texture was bound to stage 7.
    setRegister(WaterRegister::SUN_FLAT, hx, hy, 1.0f, reflection != nullptr ? 1.0f : 0.0f);
    const float kr = clampf(ambient.red + sun.red, 0.0f, 1.0f);
    const float kg = clampf(ambient.green + sun.green, 0.0f, 1.0f);
    const float kb = clampf(ambient.blue + sun.blue, 0.0f, 1.0f);
    // Brightness by the Rec. 709 weights. Each channel is then moved halfway towards it and
    // darkened to 0.7: for (1, 0.5, 0) the brightness is about 0.57 and red becomes about 0.55.
    const float luma = 0.2126f * kr + 0.7152f * kg + 0.0722f * kb;
    setRegister(WaterRegister::SKY_TINT, ((kr - luma) * 0.5f + luma) * 0.7f, ((kg - luma) * 0.5f + luma) * 0.7f,
                ((kb - luma) * 0.5f + luma) * 0.7f, 0.8f);
    // Reciprocals of the repeat lengths. The scroll lines below divide by the same 96, 27 and 157,
    // so a length changed here must be changed there too or the waves move at another speed.
    setRegister(WaterRegister::WAVE_SCALES, 1.0f / 96.0f, 1.0f / 27.0f, 1.0f / 157.0f, 1.0f / 1300.0f);
    const double s = static_cast<double>(currentTimeMs()) / 1000.0;
    // Speed times seconds over the repeat length, split along a direction. After 10 seconds the
    // first wave has moved 22 units, and 22 / 96 * 0.866 gives about 0.198 in x.
    setRegister(WaterRegister::WAVE_SCROLL_A, frac(s * 2.2 / 96 * 0.866), frac(s * 2.2 / 96 * 0.5),
                frac(-s * 1.3 / 27 * 0.342), frac(-s * 1.3 / 27 * 0.94));
    setRegister(WaterRegister::WAVE_SCROLL_B, frac(s * 1.5 / 157 * 0.94), frac(-s * 1.5 / 157 * 0.34), m_flowOffset,
                frac(0.3 * s));
    setRegister(WaterRegister::FOAM_VALUES, 0.12f, 0.065f, 0.045f, 0.85f);
    setRegister(WaterRegister::GLINT_VALUES, 6.0f, 5.0f, 2.5f, 1.0f / 60.0f);
    setRegister(WaterRegister::WIND_SCROLL, 0.0f, 0.0f, frac(0.011 * s), frac(0.007 * s));
    // Needs a reflection texture, a quality above 1 and the effect's bit in the mask; if one is
    // missing the switch is 0.
    const bool screenSpace = reflection != nullptr && getWaterQuality() > 1 && global != nullptr &&
                             (global->effectMask & EFFECT_WATER_SSR) != 0;
    setRegister(WaterRegister::SCREEN_REFLECTION, screenSpace ? 1.0f : 0.0f, 90.0f, 12.0f, 2.4f);
    setRegister(WaterRegister::FRESNEL_VALUES, 0.22f, 0.8f, 1.5f, 0.85f);
    setRegister(WaterRegister::SWELL_DIRECTION, 0.8660254f, 0.5f, 1.0f / 650.0f, 0.3f);
    // Runs against the swell direction set above, with the same 650 length; these two lines also
    // have to change together.
    setRegister(WaterRegister::SWELL_SCROLL, frac(-s * 6 / 650 * 0.8660254), frac(-s * 6 / 650 * 0.5), 0.75f, 40.0f);
    const int32_t variant = getWaterTestValue(0);
    // Test values from 8 count up from 1, so 10 gives 3; lower ones give 0. Rivers write this
    // register again afterwards with their flow.
    setRegister(WaterRegister::VARIANT_OR_FLOW, variant >= 8 ? static_cast<float>(variant - 7) : 0.0f, 0.0f, 0.0f,
                0.0f);
    return true;
}

// The river counterpart of setupStandingWaterQuality. It needs no scene copy, so it zeroes the
// refraction, turbidity and extinction values that a standing-water draw may have left in the
// registers.
bool WaterRenderObjClass::setupRiverQuality()
{
    const WaterTransparencySetting* setting =
        TheWaterSettings != nullptr ? TheWaterSettings->getTransparency() : nullptr;
    if (m_riverShaders[QUALITY_RIVER] == nullptr || TheWritableGlobalData == nullptr ||
        (waterClassicLook().on && !waterClassicLook().qualityWaterException) || getWaterQuality() < 1 ||
        setting == nullptr)
        return false;
    if (!setupQualityShading())
        return false;
    // Set once the shared stages are bound, so that resetQualityStages knows to undo them.
    m_qualityStagesBound = true;
    cameraSpaceStageOne();
    setRegister(WaterRegister::WAVE_OFFSET, 0.0f, 0.0f, 0.0f, 0.02f);
    setRegister(WaterRegister::REFRACTION_STRENGTH, 0.0f, 0.0f, 0.0f, 0.0f);
    setRegister(WaterRegister::TURBIDITY_RANGE, 0.0f, 0.0f, 0.0f, 0.0f);
    setRegister(WaterRegister::EXTINCTION, 0.0f, 0.0f, 0.0f, setting->reflectionStrength);
    const uint32_t now = currentTimeMs();
    // A sample time of 0 means no sample has been taken yet; the first draw just records a
    // starting point.
    if (m_speedSampleTime == 0) {
        m_speedSamplePhase = m_flowOffset;
        m_speedSampleTime = now;
    } else if (now < m_speedSampleTime) {
        // The clock went back.
        m_speedSamplePhase = m_flowOffset;
        m_speedSampleTime = now;
    } else if (now - m_speedSampleTime > 250) {
        // Phase change per second, sampled at intervals of more than 250 ms. A change of 0.03 over
        // 300 ms gives 0.1. The unsigned subtraction is valid because the branch before has dealt
        // with a clock that went back.
        const float speed = (m_flowOffset - m_speedSamplePhase) * 1000.0f / static_cast<float>(now - m_speedSampleTime);
        // A phase that jumps or restarts gives a speed outside this range and is ignored, though
        // sampling still starts afresh below. Accepted speeds are blended in slowly: 0.5 followed
        // by a reading of 1 becomes 0.6.
        if (speed > 0.0f && speed < 10.0f)
            m_smoothedFlowSpeed = 0.8f * m_smoothedFlowSpeed + 0.2f * speed;
        m_speedSamplePhase = m_flowOffset;
        m_speedSampleTime = now;
    }
    // Has to come after setupQualityShading, which writes the same register. The second value
    // repeats every two seconds.
    setRegister(WaterRegister::VARIANT_OR_FLOW, m_smoothedFlowSpeed, frac(0.5 * static_cast<double>(now) / 1000.0),
                2.0f, 0.0f);
    RenderDevice::Set_Pixel_Shader(m_riverShaders[QUALITY_RIVER]);
    return true;
}

// Undoes the setup after a draw. Stages 4 and 5 and the coordinates of stage 1 are reset every
// time, because a setup can bind them and still fail or skip the richer shading.
void WaterRenderObjClass::resetQualityStages()
{
    RenderDevice::Set_Texture(4, nullptr);
    RenderDevice::Set_Texture(5, nullptr);
    Stage::resetCoordinates(1, 0);
    if (!m_qualityStagesBound)
        return;
    for (const uint32_t stage : {1u, 2u, 7u, 6u}) {
        // Clears both the engine's own record of the stage and the device binding, since the setup
        // bound these textures directly.
        RenderDevice::Set_Engine_Texture(stage, nullptr);
        RenderDevice::Set_Texture(stage, nullptr);
    }
    // The anisotropic and mipmapped filtering was for the quality textures; later draws on these
    // stages get plain linear filtering back.
    for (const uint32_t stage : {1u, 2u, 5u}) {
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MIN_FILTER, FILTER_LINEAR);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MAG_FILTER, FILTER_LINEAR);
    }
    RenderDevice::Set_Sampler_State(5, SAMPLER_MIP_FILTER, FILTER_NONE);
    // The sky was bound with clamping, which would stop textures drawn later on this stage from
    // repeating.
    Stage::setAddress(2, ADDRESS_WRAP);
    m_qualityStagesBound = false;
}

// Drops the scene copy and everything remembered about it. Quality standing water then stays
// unavailable until a refresh is requested, which creates the texture anew.
void WaterRenderObjClass::releaseRefractionTarget()
{
    RenderDevice::Set_Texture(4, nullptr);
    if (m_refractionTexture != nullptr)
        RenderDevice::Release_Texture(m_refractionTexture);
    m_refractionTexture = nullptr;
    m_refractionWidth = 0;
    m_refractionHeight = 0;
    m_refractionFormat = 0;
    m_refractionValid = false;
}
