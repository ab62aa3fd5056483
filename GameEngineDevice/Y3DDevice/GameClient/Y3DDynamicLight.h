#pragma once
// Y3DDynamicLight: a scene light that rises to its colours and range and decays away again, one
// step per rendered frame. Owned by the game scene (RTS3DScene::acquireDynamicLight); a light that
// decays to nothing disables itself and is handed out again rather than removed.
//
// Times are in logic frames (1/30 s); each step advances by the frame-time scale, a display-side
// value the simulation never reads.

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/Light.h"

class Y3DDynamicLight : public LightClass {
public:
    Y3DDynamicLight() : LightClass(POINT) {}

    // One step of the fade by the current frame-time scale.
    void On_Frame_Update() override;
    // One step of `frames` (the frame-time scale in a run).
    void stepFade(float frames);
    // Stores both times and starts both counters; the current ambient and diffuse colours and far
    // attenuation end become the targets the fade scales.
    void setFrameFade(uint32_t riseFrames, uint32_t decayFrames);

    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }
    void setDecayRange() { decayRange = true; }
    void setDecayColor() { decayColor = true; }
    // Enabled, with no fade and no decaying range or colour (as acquireDynamicLight hands it out).
    void resetFade();

    // The terrain's bookkeeping (kept by the height-map render object): cell ranges x0, y0, x1, y1
    // relative to the map's border, half-open; the enabled state the terrain saw last frame and
    // whether the light touched the drawn window this frame.
    struct CellRange {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    CellRange terrainRange{};
    CellRange terrainPreviousRange{};
    bool terrainWasEnabled = false;
    bool terrainTouchesWindow = false;

protected:
    ~Y3DDynamicLight() override = default;

private:
    bool enabled = true;
    bool decayRange = false;
    bool decayColor = false;
    float decayLeft = 0.0f;
    float riseLeft = 0.0f;
    uint32_t decayTime = 0;
    uint32_t riseTime = 0;
    float targetFarEnd = 0.0f;
    Vector3 targetAmbient{0.0f, 0.0f, 0.0f};
    Vector3 targetDiffuse{0.0f, 0.0f, 0.0f};
};
