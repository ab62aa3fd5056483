#pragma once
// Y3DDisplay: the display of a run with a main window. `start` brings the render device up on the
// window (the configured back end first, then the registry's fall-back; 32 bits, 16 when the device
// refuses 32) — the engine's asset manager exists by then; `init` then
// makes the 2D renderer, the shader manager's set-ups, the three game scenes and the tactical view
// (TheTacticalView while the display exists).
//
// One `draw` is one frame of the client's draw kind (0 full frame, 1 a redraw after a logic step:
// the views update and nothing renders, 2 a render-only frame between logic steps: no view
// update). A minimised window draws nothing. A rendered frame is: the clear, every view, the
// in-game interface, the mouse (not while -shotAfter captures are asked for), the playing movie in its
// aspect with the copyright line after it, the letterbox bars
// (fading over one second), the 2D scene, the debug callback; then the present, the captures and
// the pending screenshot message, and the DRAWSTATS / TEXSTATS / CAMERA lines when asked for.
// Replays fast-forwarded in game mode 3 render logic frames 1, 31, 61, ... only (unless paused).
//
// Captures (-shotAfter, -shotEvery, -shotEveryDraw): the presented frame is saved by the render
// core as "<shotDir>\<kind>_<frame, six digits>.bmp" (24-bit BMP), with one diagnostic-log line
// "SHOT frame <frame> actual <frame drawn> clock <ms> <file>", or "... <file> failed" when the
// render core could not save it; a lost capture makes the exit code 7 (CaptureLostExitCode).
//
// Teardown goes views, scenes, shader set-ups, 2D renderer, debug display, the asset manager's
// device textures, then the renderer itself.
//
// Main thread only (the render owner).

#include "GameEngineDevice/Y3DDevice/GameClient/Display2D.h"

#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayFrame.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSceneLightGather.h"

#include <cstdint>
#include <functional>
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
    Os::Window* window = nullptr;        // the main window (not owned)
    std::string backEnd;                 // the configured back end ("vulkan", "d3d11"); empty: the registry's first
    bool backEndFromCommandLine = false; // the back end was given by a switch, not the settings file
    bool d3d9Asked = false;              // -d3d9 was given (the back end is d3d11 then)
    bool runner = false;                 // -runner: no boxes, the hidden window
    std::string vsync;                   // the setting Display.VSync; empty: none (VSync on)
    std::string antiAliasing;            // the setting Display.AntiAliasing; empty: none (no MSAA)
    int32_t fullscreenAreaWidth = 0;     // -fullscreenArea (0: none)
    int32_t fullscreenAreaHeight = 0;
    // Places the main window on its monitor (true: as a full-screen window); may be empty.
    std::function<void(bool fullScreen)> placeWindow;
    // Sets the settings file's back end (after a failed Vulkan start); may be empty.
    std::function<void(const std::string& backEnd)> setBackEndSetting;
    // Shows an information box in front of the window; may be empty.
    std::function<void(const std::string& title, const std::string& text)> showInformation;
};

class Y3DDisplay : public Display2D {
public:
    static constexpr uint32_t CLEAR_COLOUR = 0xFF000000u;
    static constexpr uint32_t COPYRIGHT_COLOUR = 0xFF000000u;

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
    // The display's reset, then 2D clipping off, the assets nothing holds freed and the sky box off.
    void reset() override;
    void update() override;
    void draw() override;

    // The device takes width × height (the window follows); refused, the device and the display keep
    // their size and the answer is false. Depth and windowed flag stay as they are.
    bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitDepth, bool windowed) override;
    void setGamma(float gamma, float brightness, float contrast, bool calibrate) override;
    // The sample count the device starts with: the setting Display.AntiAliasing (1 or 4 → 4, 2 or
    // 8 → 8, 16 → 16, anything else off), then the effect list's MSAA and then -msaa, each when 0
    // or more.
    static int32_t msaaSamples(const std::string& antiAliasing, int32_t effectMsaa, int32_t switchMsaa);

    // What the start tells about the back end that runs: the log lines, whether the settings file's
    // back end goes back to d3d11 and the text of the box for the user (empty: none). Vulkan asked
    // for and not running resets a setting that came from the settings file and explains why.
    struct BackEndReport {
        std::vector<std::string> lines;
        bool resetSetting = false;
        std::string boxTitle;
        std::string boxText;
    };
    static BackEndReport backEndReport(bool vulkanAsked, const std::string& running, const std::string& reason,
                                       bool fromCommandLine);
    // Boxes are shown once per process each, never in automated runs (-runner, -quitAfter and,
    // where `maxFramesCounts`, -maxFrames).
    static bool automatedRun(bool runner, bool maxFramesCounts);

    // The render core's texture reduction (one mip level less per step while both sides stay above
    // TEXTURE_REDUCTION_MIN_SIZE), copied into the LOD manager and, with a terrain, its tree buffer
    // and height map.
    static void applyTextureReduction(int32_t reduction);
    static constexpr int32_t TEXTURE_REDUCTION_MIN_SIZE = 32;

    RTS3DScene* scene3D() const { return m_3dScene; }
    RTS2DScene* scene2D() const { return m_2dScene; }
    RTS3DInterfaceScene* interfaceScene() const { return m_interfaceScene; }
    // The first device view attached (the in-game interface makes it); null before.
    Y3DView* tacticalView() const { return m_view; }
    void attachView(View* view) override;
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
    static void applyTimeOfDay(RTS3DScene* scene, LightClass* const* lights, int32_t lightCount, const GlobalData& data,
                               int32_t timeOfDay);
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
    int32_t displayModeCount() const override;
    // The index-th offered mode; the outputs stay as they are for an index out of range.
    void displayModeAt(int32_t index, int32_t* width, int32_t* height, int32_t* depth) const override;

    // ---- Display ----
    // Every line of the list file not starting with ';' names a model the asset manager loads.
    void preloadModelList(const AsciiString& listFile) override;
    // A buffer in the first format the device has of X8R8G8B8, R8G8B8, R5G6B5, X1R5G5B5 while the
    // first intro movie starts (PlayIntro still set), R5G6B5 for every other movie; null when the
    // device has none of them.
    std::unique_ptr<VideoBuffer> createVideoBuffer() override;
    // Loads the model file "<name>.y3d" through the asset manager.
    void preloadModel(const AsciiString& name) override;
    // Gets the texture and lets go of it at once, so that it stays in the asset manager's cache.
    void preloadTexture(const AsciiString& name) override;
    // Saves the next presented frame as the next free "sshotNNN.bmp" of the user data folder; the
    // in-game interface then shows "GUI:ScreenCapture" with the name, unless the save failed.
    void takeScreenShot() override;
    // The device's usage reports, the shader-error line and the particle timing line.
    void logResourceUse() override;
    float averageFps() const override;
    int32_t frameDrawCount() const override { return m_frameDrawCount; }
    void enableLetterBox(bool on) override;
    // Frames drawn through `draw` with a render (the -shotEveryDraw count).
    uint32_t renderedFrameCount() const { return m_drawCount; }

private:
    // The frame's end: the first view's camera back from any blend, the upload log closed.
    void endDraw(bool uploadLog);
    // Begins the frame: black, the depth cleared; false when the device cannot draw it.
    bool beginFrame();
    // The rendered part of one pass (kinds 0 and 2).
    void renderPass(int32_t kind, bool extraFrame);
    // A pass while a map loads: the interface (the load screen's windows) and the mouse only.
    void renderLoadingPass();
    // The playing movie in its aspect, centred, and below it the copyright line while it shows.
    void drawMovie();
    void drawLetterBox();
    // The cinematic text in white at 90 % of the height, centred (x 20 when wider than the screen);
    // its frame count drops on every frame that is not an extra one.
    void drawCinematicText(bool extraFrame);
    // With -logUploads in a game: the upload trace of this frame to the engine log (verbose within
    // the switch's frame range); true when started, ended at the end of `draw`.
    bool beginUploadLog();
    // With the HDR bit: the exposure entry is -hdrNight (0.5..2) at night, else 1.
    void applyNightExposure();
    // The effect record's distance entry from the tactical view's height (applied when it changed).
    void applyDistanceEntry();
    // The frame's point lights for the render device.
    void gatherSceneLights();
    void scheduleCaptures();
    // At the end of the run: a SHOT line ending in "failed" for each -shotAfter frame never drawn,
    // and the lost-capture exit code.
    void reportLostCaptures();
    void saveCaptures();
    void showScreenShotMessage(bool saved);
    void writeFrameLines();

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
    DisplayString* m_debugString = nullptr;              // from TheDisplayStringManager
    bool m_shaderManagerUp = false;
    uint32_t m_drawCount = 0;
    int32_t m_frameDrawCount = 0;
    uint32_t m_currentTimeMs = 0;
    // The numbered screenshot of the next present: disk path and name for the message.
    std::string m_screenShotPath;
    std::string m_screenShotName;
    // Captures asked for this frame, saved after the present.
    std::vector<DisplayFrame::CaptureRequest> m_pendingCaptures;
    DisplayFrame::CaptureSchedule m_captureSchedule;
    DisplayFrame::FrameRateMeter m_frameRate;
    DisplayFrame::TimeMultiplierPacer m_pacer;
    DisplayFrame::PassPacer m_passPacer;
    DisplayFrame::FrameFreeze m_freeze;
    DisplayFrame::AnimationClock m_animationClock;
    DisplayFrame::LetterboxFade m_letterBox;
    SceneLightGather m_lightGather;
    DisplayFrame::DrawStatsLog m_drawStats;
    DisplayFrame::TextureStatsLog m_textureStats;
    bool m_shotFolderReported = false;
};
