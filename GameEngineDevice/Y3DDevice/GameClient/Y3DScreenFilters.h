#pragma once
// The screen filters of Y3DShaderManager: the default copy (4), black and white with its red and
// green variants (1), zoom and directional motion blur (2) and the circular cross-fade through the
// mask texture "exmask_g.tga" (3). Each draws the render-target texture of the frame back over
// the view. Main thread only; display-side state the simulation never reads.

#include <cstdint>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"

struct CorePixelShader;

namespace ScreenFade {
// One frame of a fade: direction 1 counts up to 1, -1 down to 0; the counter does not advance while
// paused. The end test comes before the division, so a fade of 0 frames ends at its first step.
// Returns true when the fade ended in this step (fade-outs then leave the amount at 0).
bool step(Y3DShaderManager::Fade& fade, bool paused);
// Whether the client counts as paused for the fades.
bool clientPaused();
} // namespace ScreenFade

namespace ScreenCrossFadeMask {
TextureClass* peek();
void set(TextureClass* texture);
// The mask's scale s = 1 / (128 x 25 x (1 - amount)); 0 at amount 1.
float maskScale(float amount);
// inverse(view) x translate(-w) x scale(s, s, 1) x translate(0.5, 0.5, 0), w the terrain point at
// the view's centre.
void maskTransform(float out[4][4], const float inverseView[4][4], float amount);
// The stage-1 half-extent c of the mask in mode 4: 0.5 / x, x = 2 (1 - amount), or 0.01 when x <= 0.
float maskCoordinateScale(float amount);
} // namespace ScreenCrossFadeMask

class ScreenDefaultFilter : public Y3DFilterInterface {
public:
    bool init() override;
    bool preRender(bool& skipScene, int32_t& passMode) override;
    bool postRender(int32_t mode, const float scrollDelta[2], bool& extraPass) override;
    int32_t set(int32_t mode) override;
    void reset() override;
    // The shared state of every filter's copy: preset material, opaque textured, depth always.
    static void installCopyState();
    // The render-target texture on stage 0, the view quad, reset: the end of the copy filters.
    static bool drawCopy(Y3DFilterInterface& filter, int32_t mode);
};

class ScreenBWFilter : public Y3DFilterInterface {
public:
    bool init() override;
    void shutdown() override;
    bool preRender(bool& skipScene, int32_t& passMode) override;
    bool postRender(int32_t mode, const float scrollDelta[2], bool& extraPass) override;
    int32_t set(int32_t mode) override;
    void reset() override;
    // c1 of a mode: (1, 1, 1, 1) for 1, (1, 0, 0, 1) for 2, (0, 1, 0, 1) for 3.
    static void colorMask(int32_t mode, float out[4]);

private:
    CorePixelShader* monochrome = nullptr;
};

class ScreenMotionBlurFilter : public Y3DFilterInterface {
public:
    static constexpr int32_t FULL_BLUR = 60;
    static constexpr int32_t MAX_COPIES = 30;

    bool init() override;
    bool preRender(bool& skipScene, int32_t& passMode) override;
    bool postRender(int32_t mode, const float scrollDelta[2], bool& extraPass) override;
    bool setup(int32_t mode) override;
    int32_t set(int32_t mode) override;
    void reset() override;

    int32_t amount() const { return blurAmount; }
    int32_t maximumLength() const { return maximum; }
    bool isDecreasing() const { return decreasing; }
    bool isAdditive() const { return additive; }
    bool isJump() const { return jump; }

private:
    int32_t blurAmount = 0;
    uint32_t lastFrame = 0;
    bool decreasing = false;
    bool skipScene = false;
    bool additive = false;
    bool jump = false;
    float delta[2] = {0.0f, 0.0f};
    int32_t maximum = 0;
};

class ScreenCrossFadeFilter : public Y3DFilterInterface {
public:
    bool init() override;
    void shutdown() override;
    bool preRender(bool& skipScene, int32_t& passMode) override;
    bool postRender(int32_t mode, const float scrollDelta[2], bool& extraPass) override;
    int32_t set(int32_t mode) override;
    void reset() override;

private:
    bool firstPost = false;
};
