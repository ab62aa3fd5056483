#pragma once
// Y3DDisplay: the display of a run with a main window. `start` brings the render device up on the
// window (the configured back end first, then the registry's fall-back; 32 bits, 16 when the device
// refuses 32) — the engine's asset manager exists by then; `init` then
// makes the 2D renderer, the shader manager's set-ups, the three game scenes and the tactical view
// (TheTacticalView while the display exists). Each frame `draw` begins the render with the clear,
// draws every view (the 3D scene through its camera), the 2D scene, takes the -shotAfter captures and
// ends the render with the present.
//
// Captures: each frame listed by -shotAfter is saved once, when the client's frame first reaches
// it, as "<shotDir>\shot_<frame, six digits>.bmp" (24-bit BMP of the presented frame), with one
// diagnostic-log line "SHOT frame <asked> actual <client frame> clock <ms> <file>", or
// "SHOT frame ... <file> failed" when the file could not be written.
//
// Teardown goes views, scenes, shader set-ups, 2D renderer, debug display, the asset manager's
// device textures, then the renderer itself.
//
// Main thread only (the render owner).

#include "GameEngineDevice/Y3DDevice/GameClient/Display2D.h"

#include "Renderer/YY3D2/Common/EffectSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Os {
class Window;
}
class Render2DClass;
class RTS2DScene;
class RTS3DInterfaceScene;
class RTS3DScene;
class DisplayString;
class LightClass;
class GlobalData;
class Y3DDebugDisplay;
class Y3DDynamicLight;
class Y3DView;

struct Y3DDisplaySetup {
    Os::Window* window = nullptr; // the main window (not owned)
    std::string backEnd;          // the configured back end ("vulkan", "d3d11"); empty: the registry's first
    bool runner = false;          // -runner: no boxes, the hidden window
    std::string vsync;            // the setting Display.VSync; empty: none (VSync on)
};

class Y3DDisplay : public Display2D {
public:
    static constexpr uint32_t CLEAR_COLOUR = 0xFF000000u;

    explicit Y3DDisplay(Y3DDisplaySetup setup);
    ~Y3DDisplay() override;
    Y3DDisplay(const Y3DDisplay&) = delete;
    Y3DDisplay& operator=(const Y3DDisplay&) = delete;

    // Brings the device up; false (with the reason in failureReason) when no back end starts. The
    // display is then unusable and the client keeps the headless one.
    bool start();
    const std::string& failureReason() const { return m_failure; }
    bool isDeviceUp() const { return m_deviceUp; }

    void init() override;
    void reset() override;
    void update() override;
    void draw() override;
    bool drawsInterface() const override { return m_deviceUp; }

    RTS3DScene* scene3D() const { return m_3dScene; }
    RTS2DScene* scene2D() const { return m_2dScene; }
    RTS3DInterfaceScene* interfaceScene() const { return m_interfaceScene; }
    Y3DView* tacticalView() const { return m_view; }
    // The debug text panel (null before init; it draws nothing without a font).
    Y3DDebugDisplay* debugDisplay() const { return m_debugDisplay.get(); }

    // A dynamic light of the 3D scene that rises over `increaseFrames` and fades over
    // `decreaseFrames`: ambient and diffuse the colour, far attenuation from the inner radius to the
    // inner radius plus `radius`. Nothing when that reach is below LIGHT_PULSE_MIN_REACH.
    void addLightPulse(const Coord3D& position, const RGBColor& colour, float innerRadius, float radius,
                       uint32_t increaseFrames, uint32_t decreaseFrames) override;
    // The pulse on a given scene (null when none is made).
    static Y3DDynamicLight* addLightPulseTo(RTS3DScene& scene, const Coord3D& position, const RGBColor& colour,
                                            float innerRadius, float radius, uint32_t increaseFrames,
                                            uint32_t decreaseFrames);
    static constexpr float LIGHT_PULSE_MIN_REACH = 21.0f;

    // ---- time of day ----
    // The 3D scene's ambient becomes the time's object ambient; each global light takes ambient 0,
    // the time's i-th object light diffuse, specular 0 and that light's position vector as its
    // direction; the terrain takes the time; the tactical view redraws. Times outside 1..4 do
    // nothing.
    void setTimeOfDay(int32_t timeOfDay);
    static void applyTimeOfDay(RTS3DScene* scene, LightClass* const* lights, int32_t lightCount,
                               const GlobalData& data, int32_t timeOfDay);
    LightClass* globalLight(int32_t index) const
    {
        return index >= 0 && index < MAX_DISPLAY_LIGHTS ? m_globalLights[static_cast<std::size_t>(index)] : nullptr;
    }
    static constexpr int32_t MAX_DISPLAY_LIGHTS = 4;

    // ---- start-up record of the render effects ----
    // The render device's effect record: the defaults with the global data's effect values over them
    // (flag word, sharpening, shadow-map size, terrain and detail strengths, LOD bias, relief and
    // tessellation values, render scale with filter and sharpening, scene format, HDR values, GPU
    // timing, tessellation maximum, pixels and probe).
    static EffectSettings effectSettingsFrom(const GlobalData& data);
    // The start-up lines of the record, in order: the scene format ("SZENENFORMAT …", none for
    // bgra8), the render scale ("RENDERSKALIERUNG …" outside 0.999..1.001 or with GPU timing) and
    // the effects ("D3D11EFFECTS …" when the flag word is set or an MSAA value is 0 or more; the
    // -msaa value when 0 or more, else the effect list's).
    static std::vector<std::string> effectLines(const EffectSettings& effects, int32_t effectMsaa, int32_t switchMsaa);

    // ---- display modes: those of render device 0 the game offers, in device order ----
    // Width at least 800, height at least 600, depth at least 24 and width / height within 1.24 ..
    // 3.6 (both ends included).
    static bool isOfferedMode(int32_t width, int32_t height, int32_t depth);
    int32_t displayModeCount() const;
    // The index-th offered mode; the outputs stay as they are for an index out of range.
    void displayModeAt(int32_t index, int32_t* width, int32_t* height, int32_t* depth) const;

    // ---- Display ----
    void preloadModelList(const AsciiString& listFile) override { (void)listFile; }
    std::unique_ptr<VideoBuffer> createVideoBuffer() override { return nullptr; }
    void preloadModel(const AsciiString& name) override;
    void preloadTexture(const AsciiString& name) override { (void)name; }
    void takeScreenShot() override { m_screenShotPending = true; }
    float averageFps() const override { return 30.0f; }
    int32_t frameDrawCount() const override { return static_cast<int32_t>(m_drawCount); }

    // The disk path and game name of the capture of `frame` in `folder` ("shot_000020.bmp").
    static std::string captureName(const std::string& folder, uint32_t frame);

private:
    void takeCaptures();
    void checkCaptures();

    Y3DDisplaySetup m_setup;
    std::string m_failure;
    bool m_deviceUp = false;
    std::unique_ptr<Render2DClass> m_renderer;
    RTS3DScene* m_3dScene = nullptr; // one reference each
    RTS2DScene* m_2dScene = nullptr;
    RTS3DInterfaceScene* m_interfaceScene = nullptr;
    Y3DView* m_view = nullptr; // owned through the view list
    std::unique_ptr<Y3DDebugDisplay> m_debugDisplay;
    LightClass* m_globalLights[MAX_DISPLAY_LIGHTS] = {}; // one reference each
    DisplayString* m_debugString = nullptr; // from TheDisplayStringManager
    bool m_shaderManagerUp = false;
    uint32_t m_drawCount = 0;
    bool m_screenShotPending = false;
    // Captures asked for this frame: the asked frame and the file, checked after the present.
    struct Capture {
        uint32_t asked = 0;
        uint32_t actual = 0;
        std::string gameName;
        std::string diskPath;
    };
    std::vector<Capture> m_pendingCaptures;
    std::vector<uint32_t> m_capturedFrames;
};
