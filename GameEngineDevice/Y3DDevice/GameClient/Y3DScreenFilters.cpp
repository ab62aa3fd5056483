/*
 * Draws the tactical view's full-screen effects: plain copy, black and white, motion blur and
 * cross-fade. A filter's preRender sends the scene into a texture through Y3DShaderManager; its
 * postRender ends that, calls its own set to install the device state, draws the texture back as a
 * screen quad and calls reset. Fade progress lives in Y3DShaderManager and advances as frames are
 * drawn, standing still while the game is paused. The motion blur and the cross-fade also keep
 * state between calls, so preRender and postRender have to alternate in that order.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScreenFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

using namespace TerrainStageState;

using namespace Y3DDeviceStates;

namespace {

// Position, colour and one or two coordinate sets.
constexpr float LUMINANCE[4] = {0.3f, 0.59f, 0.11f, 1.0f};

// Depth less-or-equal with write, ONE/ZERO, texturing; screen quads are never culled.
constexpr ShaderClass COPY_SHADER{(0x0008441Bu | ShaderClass::TEXTURING) & ~ShaderClass::CULL};
// Depth less-or-equal, no depth write, source alpha / inverse source alpha, texturing, no culling.
constexpr ShaderClass CROSS_FADE{
    (0x0008441Bu & ~(ShaderClass::DEPTH_WRITE | ShaderClass::CULL | (3u << ShaderClass::SRC_BLEND_SHIFT))) |
    (2u << ShaderClass::SRC_BLEND_SHIFT) | (5u << ShaderClass::DST_BLEND_SHIFT) | ShaderClass::TEXTURING};

// Holds one counted reference of its own, exchanged only through ScreenCrossFadeMask::set.
TextureClass* crossFadeMask = nullptr;

// After the deferred shader word is sent, so its depth settings do not replace these.
void Depth_Always()
{
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Render_State(DEPTH_ENABLE, 1);
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_ALWAYS);
    RenderDevice::Set_Render_State(DEPTH_WRITE, 0);
}

// Depth_Always and the motion blur write render states directly, past the shader word.
// Invalidating the word makes the next shader be sent again instead of being taken as already in
// place.
void Filter_Reset()
{
    RenderDevice::Set_Engine_Texture(0, nullptr);
    ShaderClass::Invalidate();
}

void Set_View_Filter_Off()
{
    if (TheTacticalView == nullptr)
        return;
    TheTacticalView->setViewFilterMode(0);
    TheTacticalView->setViewFilter(0);
}

} // namespace

namespace ScreenQuad {

// Texture coordinates are taken relative to the whole display, so a view covering part of it
// samples its own part. They are then scaled about the centre: with centre 0.5 and scale 0.5 the
// display edges map to 0.25 and 0.75, which magnifies the picture twofold. The display sizes are
// divisors and must not be zero; the motion blur checks them before it calls.
void draw(float x, float y, float width, float height, float displayWidth, float displayHeight, uint32_t colour,
          float uScale, float vScale, float uCentre, float vCentre)
{
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    auto u = [&](float px) { return uCentre + (px / displayWidth - uCentre) * uScale; };
    auto v = [&](float py) { return vCentre + (py / displayHeight - vCentre) * vScale; };
    const float right = x + width;
    const float bottom = y + height;
    // The corners are in strip order, left pair before right pair, and the member order of Vertex
    // has to match FORMAT_ONE_SET.
    const Vertex quad[4] = {{x, bottom, 0.0f, colour, u(x), v(bottom)},
                            {x, y, 0.0f, colour, u(x), v(y)},
                            {right, bottom, 0.0f, colour, u(right), v(bottom)},
                            {right, y, 0.0f, colour, u(right), v(y)}};
    // The screen-quad draw sends no deferred state of its own.
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Draw_Screen_Quad(quad, sizeof(Vertex), FORMAT_ONE_SET);
}

} // namespace ScreenQuad

namespace ScreenFade {

bool clientPaused()
{
    return TheGameLogic != nullptr && TheGameLogic->isGamePaused();
}

// Returns true only in the call that completes the fade; direction is then 0, so later calls leave
// the amount alone. With 30 frames the first unpaused call of a fade in gives 1/30 and the
// thirtieth gives 1. Starting from counter 0, a length of 0 frames completes at once and never
// reaches the division.
bool step(Y3DShaderManager::Fade& fade, bool paused)
{
    if (fade.direction == 0)
        return false;
    if (!paused)
        ++fade.counter;
    if (fade.counter >= fade.frames) {
        fade.amount = fade.direction > 0 ? 1.0f : 0.0f;
        fade.direction = 0;
        fade.counter = 0;
        return true;
    }
    const float part = static_cast<float>(fade.counter) / static_cast<float>(fade.frames);
    fade.amount = fade.direction > 0 ? part : 1.0f - part;
    return false;
}

} // namespace ScreenFade

namespace ScreenCrossFadeMask {

TextureClass* peek()
{
    return crossFadeMask;
}
// The new reference is taken before the old one is dropped, so setting the texture already held
// cannot free it.
void set(TextureClass* texture)
{
    if (texture != nullptr)
        texture->Add_Ref();
    if (crossFadeMask != nullptr)
        crossFadeMask->Release_Ref();
    crossFadeMask = texture;
}

// Mask coordinates per world unit. The mask spans 3200 units at amount 0 and 1600 at 0.5,
// shrinking as the amount rises; at 1 the result is 0 instead of a division by zero.
float maskScale(float amount)
{
    const float rest = 1.0f - amount;
    return rest == 0.0f ? 0.0f : 1.0f / (128.0f * 25.0f * rest);
}

float maskCoordinateScale(float amount)
{
    const float x = 2.0f * (1.0f - amount);
    return 0.5f / (x <= 0.0f ? 0.01f : x);
}

// Builds the matrix that lays the mask over the terrain, centred on the ground point in the middle
// of the view. That point maps to (0.5, 0.5); at amount 0.5 the scale is 1/1600, so a point 800
// units further along x maps to 1.0, the mask's edge. With an inverse view the input is in camera
// space and is taken back to the world first; without one it is in world space.
void maskTransform(float out[4][4], const float inverseView[4][4], float amount)
{
    Coord3D centre;
    if (TheTacticalView != nullptr) {
        const PixelPoint pixel{TheTacticalView->getWidth() / 2, TheTacticalView->getHeight() / 2};
        TheTacticalView->screenToTerrain(&pixel, &centre);
        // Whole units keep the mask centre from shifting with fractions of a unit.
        centre.x = std::trunc(centre.x);
        centre.y = std::trunc(centre.y);
        centre.z = std::trunc(centre.z);
    }
    const float s = maskScale(amount);
    // Row vectors: translate(-w), scale(s, s, 1), then translate(0.5, 0.5, 0) unless s is 0.
    float mapping[4][4] = {{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, 1, 0}, {-centre.x * s, -centre.y * s, -centre.z, 1}};
    // With a scale of 0 the half shift is left out, so every point samples coordinate (0, 0)
    // instead of the mask's centre.
    if (s != 0.0f) {
        mapping[3][0] += 0.5f;
        mapping[3][1] += 0.5f;
    }
    if (inverseView != nullptr)
        multiplyMatrix4(inverseView, out, mapping);
    else
        std::memcpy(out, mapping, sizeof(mapping));
}

} // namespace ScreenCrossFadeMask

// ---- default copy ----

bool ScreenDefaultFilter::init()
{
    if (!Y3DShaderManager::hasRenderTarget())
        return false;
    Y3DShaderManager::registerFilter(Y3DShaderManager::FT_DEFAULT, this);
    return true;
}

bool ScreenDefaultFilter::preRender(bool&, int32_t&)
{
    // The copy runs in every frame, smudges or none: the water blends by the frame's alpha, which only
    // the scene's render target starts opaque. Skipping it when the smudge manager drew no smudge
    // loses the sample map's lake (0 lake pixels of the more than 500 its windowed run shows).
    return Y3DShaderManager::beginRenderToTexture();
}

// Depth_Always comes last because it sends the pending shader word and then overrides its depth
// settings. Callers bind the scene texture after this, since the stages are cleared here.
void ScreenDefaultFilter::installCopyState()
{
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Shader(COPY_SHADER);
    unbindStages();
    Depth_Always();
}

// Shared with the black and white filter: set and reset are called on the filter passed in, so
// each brings its own state. Rendering to the texture is ended first, even when set then refuses
// the mode. A missing texture or a refusal returns false with nothing drawn.
bool ScreenDefaultFilter::drawCopy(Y3DFilterInterface& filter, int32_t mode)
{
    TextureClass* texture = Y3DShaderManager::endRenderToTexture();
    if (texture == nullptr || filter.set(mode) != 1)
        return false;
    const StatisticsPassScope counted(STATISTICS_HEAT_HAZE);
    RenderDevice::Set_Engine_Texture(0, texture);
    Y3DShaderManager::drawViewQuad();
    filter.reset();
    return true;
}

bool ScreenDefaultFilter::postRender(int32_t mode, const float*, bool&)
{
    return drawCopy(*this, mode);
}

int32_t ScreenDefaultFilter::set(int32_t)
{
    installCopyState();
    return 1;
}

void ScreenDefaultFilter::reset()
{
    Filter_Reset();
}

// ---- black and white ----

bool ScreenBWFilter::init()
{
    if (!Y3DShaderManager::hasRenderTarget())
        return false;
    void* handle = nullptr;
    // The loader returns 0 on success. The filter is registered only once its pixel shader exists.
    if (Y3DShaderManager::loadShaderFile("shaders\\monochrome.pso", false, &handle) != 0)
        return false;
    monochrome = static_cast<CorePixelShader*>(handle);
    Y3DShaderManager::registerFilter(Y3DShaderManager::FT_BW, this);
    return true;
}

// The shader can be released only while the render backend still exists. The pointer is cleared
// either way, so a second call does nothing.
void ScreenBWFilter::shutdown()
{
    if (monochrome != nullptr && RenderDevice::Get_Render_Backend() != nullptr)
        RenderDevice::Get_Render_Backend()->Release_Pixel_Shader(monochrome);
    monochrome = nullptr;
}

bool ScreenBWFilter::preRender(bool& skipScene, int32_t&)
{
    skipScene = false;
    Y3DShaderManager::beginRenderToTexture();
    return true;
}

bool ScreenBWFilter::postRender(int32_t mode, const float*, bool&)
{
    return ScreenDefaultFilter::drawCopy(*this, mode);
}

// Chooses the tint: mode 1 gives (1, 1, 1), mode 2 red (1, 0, 0), mode 3 green (0, 1, 0) and any
// other mode yellow (1, 1, 0).
void ScreenBWFilter::colorMask(int32_t mode, float out[4])
{
    out[0] = mode == 3 ? 0.0f : 1.0f;
    out[1] = mode == 2 ? 0.0f : 1.0f;
    out[2] = mode == 1 ? 1.0f : 0.0f;
    out[3] = 1.0f;
}

int32_t ScreenBWFilter::set(int32_t mode)
{
    if (mode < 1)
        return 0;
    Y3DShaderManager::Fade& fade = Y3DShaderManager::blackAndWhiteFade;
    // The direction is read before the step, because the finishing step sets it to 0 and the end
    // of a fade out could no longer be told from the end of a fade in. The view filter is switched
    // off after a fade out only; this frame is still drawn, with amount 0.
    const int32_t direction = fade.direction;
    if (ScreenFade::step(fade, ScreenFade::clientPaused()) && direction < 0)
        Set_View_Filter_Off();
    ScreenDefaultFilter::installCopyState();
    RenderDevice::Set_Pixel_Shader(monochrome);
    float mask[4];
    colorMask(mode, mask);
    const float amount[4] = {fade.amount, fade.amount, fade.amount, 1.0f};
    RenderDevice::Set_Pixel_Shader_Constants(0, LUMINANCE, 1);
    RenderDevice::Set_Pixel_Shader_Constants(1, mask, 1);
    RenderDevice::Set_Pixel_Shader_Constants(2, amount, 1);
    return 1;
}

// Without clearing the pixel shader, later draws would still run through it.
void ScreenBWFilter::reset()
{
    RenderDevice::Set_Pixel_Shader(nullptr);
    Filter_Reset();
}

// ---- motion blur ----

bool ScreenMotionBlurFilter::init()
{
    if (!Y3DShaderManager::hasRenderTarget())
        return false;
    Y3DShaderManager::registerFilter(Y3DShaderManager::FT_MOTION_BLUR, this);
    return true;
}

// Prepares a run by mode. Modes 9 and 11 start at full blur and clear; the other modes below 12
// start sharp and build up. Modes from 15 on set the copy limit themselves, so mode 20 allows 6.
bool ScreenMotionBlurFilter::setup(int32_t mode)
{
    additive = mode == 7 || mode == 10 || mode == 11;
    jump = mode == 6 || mode == 7;
    if (mode == 14)
        maximum = MAX_COPIES;
    else if (mode >= 15)
        maximum = mode - 14;
    skipScene = false;
    decreasing = false;
    // Mode 12 lets a scroll blur die away, so it keeps the blur amount and scroll direction the
    // last run left behind.
    if (mode == 12)
        return true;
    blurAmount = 0;
    if (mode == 9 || mode == 11) {
        blurAmount = FULL_BLUR;
        decreasing = true;
    }
    return true;
}

bool ScreenMotionBlurFilter::preRender(bool& skip, int32_t&)
{
    // The decision was made by the previous postRender: halfway through a zoom blur the scene is
    // not drawn again.
    skip = skipScene;
    Y3DShaderManager::beginRenderToTexture();
    return true;
}

// Draws the scene texture once opaque, then blends ever more magnified copies over it. Returns
// whether the effect goes on; false tells the caller that this run has ended.
bool ScreenMotionBlurFilter::postRender(int32_t mode, const float scrollDelta[2], bool&)
{
    TextureClass* texture = Y3DShaderManager::endRenderToTexture();
    if (texture == nullptr || set(mode) != 1)
        return false;
    RenderDevice::Set_Engine_Texture(0, texture);
    const uint32_t logicFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    bool goesOn = true;
    bool directional = false;
    float centre[2] = {0.5f, 0.5f};
    float zoom = 1.0f;
    if (mode >= 14) {
        const float length = std::sqrt(scrollDelta[0] * scrollDelta[0] + scrollDelta[1] * scrollDelta[1]);
        // The copy count follows the scroll speed between half the limit and the limit. With a
        // limit of 20, a scroll length of 0.1 gives 13 copies, and standing still gives 10.
        blurAmount = static_cast<int32_t>(length * 200.0f * static_cast<float>(maximum) / 30.0f);
        blurAmount = std::min(std::max(blurAmount, maximum / 2), maximum);
        delta[0] = scrollDelta[0];
        delta[1] = scrollDelta[1];
        skipScene = false;
        directional = true;
        centre[0] = 0.5f;
        centre[1] = 0.0f;
    } else if (mode == 12) {
        const float length = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1]);
        if (length > 0.0f) {
            // The copies spread from a point on the view's edge circle in the last scroll
            // direction: (1, 0) gives centre (1, 0.5) and (0, 1) gives (0.5, 0). The second sign
            // is flipped because texture coordinates grow downwards. With no recorded scroll the
            // centre stays in the middle.
            centre[0] = 0.5f + 0.5f * delta[0] / length;
            centre[1] = 0.5f - 0.5f * delta[1] / length;
        }
        skipScene = false;
        directional = true;
        if (!ScreenFade::clientPaused())
            --blurAmount;
        goesOn = blurAmount >= 2;
    } else {
        skipScene = false;
        // The zoom blur moves 5 steps per logic frame, not per drawn frame; several draws within
        // one logic frame repeat the same amount.
        if (logicFrame != lastFrame) {
            if (decreasing) {
                blurAmount -= 5;
                if (blurAmount < 1) {
                    decreasing = false;
                    goesOn = false;
                } else {
                    skipScene = true;
                }
            } else {
                blurAmount += 5;
                if (blurAmount < FULL_BLUR) {
                    skipScene = true;
                } else {
                    decreasing = true;
                    goesOn = false;
                    // The camera jumps at full blur, where the change is hidden. The run then goes
                    // on, now decreasing, so the blur clears at the new place; without a jump it
                    // ends here.
                    if (jump && Y3DShaderManager::viewFilterPositionPending && TheTacticalView != nullptr) {
                        const Vector3& p = Y3DShaderManager::viewFilterPosition;
                        TheTacticalView->lookAt(Coord3D{p.X, p.Y, p.Z});
                        goesOn = true;
                    }
                }
            }
        }
        // Zoom 1 shows the whole picture; half blur gives about 0.74 and full blur about 0.32,
        // roughly a threefold magnification.
        zoom = std::sqrt(std::max(0.0f, 1.0f - 0.9f * static_cast<float>(blurAmount) / FULL_BLUR));
    }
    float x, y, width, height, displayWidth, displayHeight;
    Y3DShaderManager::viewRectangle(x, y, width, height, displayWidth, displayHeight);
    if (displayWidth > 0.0f && displayHeight > 0.0f) {
        ScreenQuad::draw(x, y, width, height, displayWidth, displayHeight, 0xFFFFFFFFu, zoom, zoom, centre[0],
                         centre[1]);
        // The first quad was drawn opaque as the base. Blending is switched on only now, for the
        // copies.
        RenderDevice::Set_Render_State(BLEND_ENABLE, 1);
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_SRC_ALPHA);
        RenderDevice::Set_Render_State(DEST_BLEND, additive ? BLEND_ONE : BLEND_INV_SRC_ALPHA);
        const int32_t copies = std::min(std::max(blurAmount, 0), MAX_COPIES);
        // Each normal copy covers about 8 percent (21 of 255). Additive copies start fainter
        // because they add up; blur beyond the copy limit is made good with one alpha step per 5,
        // and full blur adds a flash of 60.
        uint32_t alpha = 21;
        if (additive) {
            alpha = 9;
            if (blurAmount > copies)
                alpha += static_cast<uint32_t>((blurAmount - copies) / 5);
            if (blurAmount == FULL_BLUR)
                alpha += 60;
        }
        // The factors compound from copy to copy: ten at 0.99 reach about 0.90 of the starting
        // scale. Directional blur pulls less across than down, about 0.96 after ten copies at
        // 0.996.
        const float pull = additive ? 0.98f : 0.99f;
        const float pullU = directional ? (additive ? 0.986f : 0.996f) : pull;
        float u = zoom;
        float v = zoom;
        for (int32_t n = 0; n < copies; ++n) {
            u *= pullU;
            v *= pull;
            ScreenQuad::draw(x, y, width, height, displayWidth, displayHeight, (alpha << 24) | 0xFFFFFFu, u, v,
                             centre[0], centre[1]);
        }
    }
    lastFrame = logicFrame;
    if (directional)
        skipScene = false;
    reset();
    // A finished run drops any waiting jump target, so that a later run does not move the camera
    // to it.
    if (!goesOn)
        Y3DShaderManager::viewFilterPositionPending = false;
    return goesOn;
}

int32_t ScreenMotionBlurFilter::set(int32_t mode)
{
    if (mode <= 0)
        return 1;
    ScreenDefaultFilter::installCopyState();
    return 1;
}

void ScreenMotionBlurFilter::reset()
{
    // postRender switched blending on directly, so it has to be switched off directly as well.
    RenderDevice::Set_Render_State(BLEND_ENABLE, 0);
    Filter_Reset();
}

// ---- cross-fade ----

bool ScreenCrossFadeFilter::init()
{
    if (TheDisplay == nullptr || !Y3DShaderManager::hasRenderTarget())
        return false;
    if (TheAssetManager != nullptr) {
        TextureClass* mask = TheAssetManager->Get_Texture("exmask_g.tga");
        // The holder takes its own reference, so the one from the asset manager is given back
        // below. A missing mask does not stop the filter from registering.
        ScreenCrossFadeMask::set(mask);
        if (mask != nullptr)
            mask->Release_Ref();
    }
    Y3DShaderManager::registerFilter(Y3DShaderManager::FT_CROSS_FADE, this);
    return true;
}

void ScreenCrossFadeFilter::shutdown()
{
    ScreenCrossFadeMask::set(nullptr);
}

// Advances the fade once per frame, then starts the first of two scene passes. Fading in counts
// before it computes the amount, fading out afterwards, so a fade out begins with a frame at
// exactly 1. The call that completes a fade returns before the redirection and leaves passMode and
// firstPost untouched.
bool ScreenCrossFadeFilter::preRender(bool& skipScene, int32_t& passMode)
{
    Y3DShaderManager::Fade& fade = Y3DShaderManager::crossFade;
    const bool paused = ScreenFade::clientPaused();
    if (fade.direction > 0) {
        if (!paused)
            ++fade.counter;
        if (fade.counter >= fade.frames) {
            fade.counter = 0;
            fade.direction = 0;
            fade.amount = 1.0f;
            return true;
        }
        fade.amount = static_cast<float>(fade.counter) / static_cast<float>(fade.frames);
    } else if (fade.direction < 0) {
        if (fade.counter >= fade.frames) {
            fade.amount = 0.0f;
            Set_View_Filter_Off();
            fade.counter = 0;
            fade.direction = 0;
            return true;
        }
        fade.amount = 1.0f - static_cast<float>(fade.counter) / static_cast<float>(fade.frames);
        if (!paused)
            ++fade.counter;
    }
    Y3DShaderManager::beginRenderToTexture();
    passMode = 1;
    skipScene = false;
    firstPost = true;
    return true;
}

// Runs twice per frame. The first call only ends the rendering to the texture and asks for another
// scene pass through extraPass; the second blends the stored picture over what that pass drew.
bool ScreenCrossFadeFilter::postRender(int32_t mode, const float*, bool& extraPass)
{
    if (firstPost) {
        firstPost = false;
        extraPass = true;
        Y3DShaderManager::endRenderToTexture();
        return true;
    }
    TextureClass* texture = Y3DShaderManager::getRenderTargetTexture();
    if (texture == nullptr || set(mode) != 1)
        return false;
    RenderDevice::Set_Engine_Texture(0, texture);
    // Only mode 4 shapes the fade with the mask. In other modes the second coordinate set
    // collapses to the single point (0.5, 0.5) and stage 1 has no texture. Both textures are bound
    // after set, which clears them.
    const float c = mode == 4 ? ScreenCrossFadeMask::maskCoordinateScale(Y3DShaderManager::crossFade.amount) : 0.0f;
    if (mode == 4)
        RenderDevice::Set_Engine_Texture(1, ScreenCrossFadeMask::peek());
    float x, y, width, height, displayWidth, displayHeight;
    Y3DShaderManager::viewRectangle(x, y, width, height, displayWidth, displayHeight);
    if (displayWidth > 0.0f && displayHeight > 0.0f) {
        struct Vertex {
            float x, y, z;
            uint32_t colour;
            float u0, v0, u1, v1;
        };
        const float right = x + width;
        const float bottom = y + height;
        // The first coordinate set maps the stored picture one to one onto the display; the second
        // lays the mask about the middle of the quad.
        const Vertex quad[4] = {
            {x, bottom, 0.0f, 0xFFFFFFFFu, x / displayWidth, bottom / displayHeight, 0.5f - c, 0.5f + c},
            {x, y, 0.0f, 0xFFFFFFFFu, x / displayWidth, y / displayHeight, 0.5f - c, 0.5f - c},
            {right, bottom, 0.0f, 0xFFFFFFFFu, right / displayWidth, bottom / displayHeight, 0.5f + c, 0.5f + c},
            {right, y, 0.0f, 0xFFFFFFFFu, right / displayWidth, y / displayHeight, 0.5f + c, 0.5f - c}};
        // The screen-quad draw sends no deferred state of its own.
        RenderDevice::Apply_Dirty_State();
        RenderDevice::Draw_Screen_Quad(quad, sizeof(Vertex), FORMAT_TWO_SETS);
    }
    reset();
    return true;
}

int32_t ScreenCrossFadeFilter::set(int32_t mode)
{
    if (mode < 1)
        return 0;
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Shader(CROSS_FADE);
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Set_Engine_Texture(1, nullptr);
    // The shader word sets stage 1 too (off): it is sent before the mask's stage is set up.
    Depth_Always();
    setAddress(0, ADDRESS_CLAMP);
    if (mode == 4) {
        // The mask's alpha multiplies the picture's alpha, and the shader blends by source alpha,
        // so the mask decides where the stored picture covers the new one.
        setColor(1, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
        setAlpha(1, OP_MODULATE, ARG_TEXTURE, ARG_CURRENT);
        resetCoordinates(1, 1);
        // Past amount 0.5 the mask coordinates leave the range 0 to 1; clamping repeats the mask's
        // border there instead of tiling the mask.
        setAddress(1, ADDRESS_CLAMP);
        RenderDevice::Set_Sampler_State(1, SAMPLER_MIP_FILTER, FILTER_NONE);
    }
    return 1;
}

// Stage 1 is switched off so that later draws are not multiplied by the mask.
void ScreenCrossFadeFilter::reset()
{
    RenderDevice::Disable_Texture_Stage(1);
    Filter_Reset();
}
