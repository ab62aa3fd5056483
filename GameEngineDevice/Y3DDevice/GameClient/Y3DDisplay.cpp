/*
 * Runs the game's display on the render device and turns each client frame into a picture. start()
 * brings the device up and init() builds the scenes, lights, 2D renderer and debug panel on it;
 * without a device, drawing falls back to the base class. draw() settles the frame's time,
 * freezing and camera blending once, then runs one or more passes. A full pass draws the views,
 * the interface and the overlays, ends the render and only then saves the captures queued for it.
 * Settings are read from the global data, which may be absent.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/CameraPath.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTerrainVisual.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDebugDisplay.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DVideoBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/Display.h"
#include "Platform/Os/DynamicLibrary.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Window.h"
#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

namespace {

// Read-only view of the writable global data. It can be null, so callers test the result or choose
// a default.
const GlobalData* globals()
{
    return TheWritableGlobalData;
}

// Empties the scene before dropping the display's reference, so the render objects leave it even
// if someone else still holds the scene. The pointer is nulled, which makes a second call, or a
// call before init(), do nothing.
template <class T>
void releaseScene(T*& scene)
{
    if (scene == nullptr)
        return;
    scene->Remove_All_Render_Objects();
    scene->Release_Ref();
    scene = nullptr;
}

uint32_t engineClockMs()
{
    return Os::systemClock().multimediaTimeMs();
}

// The frame-capture tool's in-application interface, version 1.0.0: a table of functions of which
// the capture path template (entry 11) and the trigger of a capture of the next frame (entry 15)
// are used.
struct CaptureToolApi {
    // The member order is the tool's binary layout. Eleven pointers (0 to 10) put the template
    // setter at entry 11, and three more (12 to 14) put the trigger at entry 15. Adding, removing
    // or moving a member would send the calls to the wrong functions.
    void* entries[11];
    void (*setCaptureFilePathTemplate)(const char* pathTemplate);
    void* moreEntries[3];
    void (*triggerCapture)();
};
using CaptureToolGetApi = int (*)(int version, void** api);
// Encoded as major * 10000 + minor * 100 + patch, so 1.0.0 becomes 10000.
constexpr int CAPTURE_TOOL_API_VERSION = 10000;

// On the first capture of the process: the tool's interface when the tool is already loaded (it is
// never loaded by the program), null otherwise; later captures trigger one when it was obtained.
void triggerCaptureTool(const std::string& shotFolder)
{
    // These statics remember the one lookup for the whole process. `asked` is set before the
    // lookup, so a failed one is not repeated either: `api` stays null and later calls do nothing.
    static bool asked = false;
    static CaptureToolApi* api = nullptr;
    static Os::DynamicLibrary library;
    if (!asked) {
        asked = true;
        library = Os::DynamicLibrary::openIfLoaded(Os::RenderDocLibraryName);
        const auto getApi = library.function<CaptureToolGetApi>("RENDERDOC_GetAPI");
        void* table = nullptr;
        // The interface call returns 1 on success. The missing function, a refused version and a
        // null table are all treated as the tool not being there.
        if (getApi == nullptr || getApi(CAPTURE_TOOL_API_VERSION, &table) != 1 || table == nullptr) {
            logText(LogCategory::Client, LogLevel::Debug, "frame-capture tool not loaded");
            return;
        }
        api = static_cast<CaptureToolApi*>(table);
        // A shot folder "shots" gives the template "shots/capture". With no folder the tool keeps
        // its own path.
        if (!shotFolder.empty() && api->setCaptureFilePathTemplate != nullptr)
            api->setCaptureFilePathTemplate((Os::withForwardSlashes(shotFolder) + "/capture").c_str());
    }
    if (api != nullptr && api->triggerCapture != nullptr)
        api->triggerCapture();
}

} // namespace

Y3DDisplay::Y3DDisplay(Y3DDisplaySetup setup) : m_setup(std::move(setup)) {}

// Takes things down before what they depend on: particle render data and views first, then lights
// and scenes, the shader manager, the 2D renderer and the debug panel, and the device last. It
// also has to work for a display whose start() failed or whose init() never ran, so the steps test
// their pointers or the m_deviceUp and m_shaderManagerUp flags.
Y3DDisplay::~Y3DDisplay()
{
    if (m_deviceUp)
        reportLostCaptures();
    // The particle renderer's point group and streak go before the device.
    if (auto* particles = dynamic_cast<Y3DParticleSystemManager*>(TheParticleSystemManager))
        particles->releaseRenderData();
    if (m_view != nullptr)
        clearSingleton(TheTacticalView, static_cast<View*>(m_view));
    // The views hold the scenes' cameras; they go with the display's list.
    deleteViews();
    // m_view only borrowed a view from the list that was just deleted, so it must not be used
    // after this.
    m_view = nullptr;
    for (LightClass*& light : m_globalLights) {
        if (light != nullptr)
            light->Release_Ref();
        light = nullptr;
    }
    clearSingleton(TheDrawModuleScene, m_3dScene);
    releaseScene(m_3dScene);
    releaseScene(m_2dScene);
    releaseScene(m_interfaceScene);
    if (m_shaderManagerUp)
        Y3DShaderManager::shutdown();
    // The base class holds a plain pointer to the renderer. Clearing it first keeps that pointer
    // from dangling once the renderer is destroyed in the next step.
    setRenderer2D(nullptr);
    m_renderer.reset();
    // The panel goes before its display string, because it keeps a plain pointer to the string
    // that is handed back to the manager below.
    m_debugDisplay.reset();
    if (m_debugString != nullptr && TheDisplayStringManager != nullptr)
        TheDisplayStringManager->freeDisplayString(m_debugString);
    m_debugString = nullptr;
    if (m_deviceUp) {
        // The device's textures go before the device; the engine's asset manager stays for the
        // bones until the engine ends.
        if (TheAssetManager != nullptr) {
            TheAssetManager->Free_Assets();
            TheAssetManager->Release_All_Textures();
        }
        YY3D::Shutdown();
    }
}

// Brings up the render device and settles back end, sample count, window mode, size, colour depth
// and vertical sync. It returns true at once if the device is already up; on failure it returns
// false and leaves the reason in m_failure. Effect settings, runner mode and back-end name are
// handed over before YY3D::Init, and the sample count and fullscreen limit before Set_Device opens
// the mode. Scenes and lights are left to init().
bool Y3DDisplay::start()
{
    if (m_deviceUp)
        return true;
    if (m_setup.window == nullptr) {
        m_failure = "no main window";
        return false;
    }
    // The layout size is the fallback when there is no global data or when either configured
    // number is not above zero: 1920 x 0 uses the layout size for both.
    uint32_t width = uint32_t(LAYOUT_WIDTH);
    uint32_t height = uint32_t(LAYOUT_HEIGHT);
    bool windowed = true;
    bool borderless = false;
    if (const GlobalData* data = globals()) {
        if (data->xResolution > 0 && data->yResolution > 0) {
            width = uint32_t(data->xResolution);
            height = uint32_t(data->yResolution);
        }
        windowed = data->windowed;
        borderless = data->borderless;
    }
    if (m_setup.d3d9Asked) {
        const std::string line = "RENDERBACKEND d3d9 no longer supported (-d3d9), starting Direct3D 11";
        writeLogLine(line.c_str());
        logText(LogCategory::Engine, LogLevel::Info, line);
        // Static, so a second display made in the same process writes the log line again but does
        // not show the box again.
        static bool boxShown = false;
        if (!boxShown && !automatedRun(m_setup.runner, false) && m_setup.showInformation) {
            boxShown = true;
            m_setup.showInformation(
                "Direct3D 9 no longer supported",
                "Direct3D 9 is no longer supported.\n\nThe game starts with Direct3D 11. The switch "
                "-d3d9 has no effect and can be removed.");
        }
    }
    // The engine's asset manager (made with texturing on for this display) already installed the
    // texture loader the device's textures go through.
    if (const GlobalData* data = globals()) {
        const EffectSettings effects = effectSettingsFrom(*data);
        for (const std::string& line : effectLines(effects, data->effectValues.msaaSamples, data->msaaSamples)) {
            writeLogLine(line.c_str());
            logText(LogCategory::Engine, LogLevel::Info, line);
        }
        RenderDevice::Set_Effect_Settings(effects);
    }
    RenderDevice::Set_Runner_Mode(m_setup.runner);
    // Vulkan is asked for by name; anything else leaves the choice to the registry's order.
    const bool vulkanAsked = Os::equalsIgnoringAsciiCase(m_setup.backEnd, "vulkan");
    RenderDevice::Set_Back_End_Name(vulkanAsked ? "vulkan" : nullptr);
    if (YY3D::Init(m_setup.window) != YY3D::YY3D_ERROR_OK) {
        m_failure = "render device start-up failed: " + RenderDevice::Get_Failure_Reason();
        return false;
    }
    m_deviceUp = true;
    const BackEndReport report = backEndReport(vulkanAsked, RenderDevice::Get_Back_End_Name(),
                                               RenderDevice::Get_Failure_Reason(), m_setup.backEndFromCommandLine);
    // resetSetting is true only when Vulkan was asked for by the stored setting and did not start.
    // A request from the command line leaves the stored setting as it is.
    if (report.resetSetting && m_setup.setBackEndSetting)
        m_setup.setBackEndSetting("d3d11");
    for (const std::string& line : report.lines) {
        writeLogLine(line.c_str());
        logText(LogCategory::Engine, LogLevel::Info, line);
    }
    static bool vulkanBoxShown = false;
    if (!report.boxText.empty() && !vulkanBoxShown && !automatedRun(m_setup.runner, true) && m_setup.showInformation) {
        vulkanBoxShown = true;
        m_setup.showInformation(report.boxTitle, report.boxText);
    }
    if (const GlobalData* data = globals())
        RenderDevice::Set_Sample_Count(
            msaaSamples(m_setup.antiAliasing, data->effectValues.msaaSamples, data->msaaSamples));
    else
        RenderDevice::Set_Sample_Count(msaaSamples(m_setup.antiAliasing, -1, -1));
    // The argument is false only for a plain window. Fullscreen and borderless both pass true, so
    // borderless is placed like fullscreen here although it is opened as windowed further down.
    if (m_setup.placeWindow)
        m_setup.placeWindow(!(windowed && !borderless));
    if (borderless) {
        // A borderless window covers the monitor that holds it (the primary one when it is on none).
        windowed = true;
        int monitorWidth = 0;
        int monitorHeight = 0;
        // The monitor's size replaces the configured one and is also written to the global data,
        // so code that reads the resolution there sees the size really used. If the monitor can't
        // be found, the configured size stays in both places.
        if (Os::monitorSizeOfWindow(m_setup.window->sdlWindow(), monitorWidth, monitorHeight)) {
            width = uint32_t(monitorWidth);
            height = uint32_t(monitorHeight);
            if (TheWritableGlobalData != nullptr) {
                TheWritableGlobalData->xResolution = monitorWidth;
                TheWritableGlobalData->yResolution = monitorHeight;
            }
        }
    }
    RenderDevice::Set_Fullscreen_Size_Limit(std::max(0, m_setup.fullscreenAreaWidth),
                                            std::max(0, m_setup.fullscreenAreaHeight));
    int32_t bits = 32;
    // Set_Device returns 0 on success. `bits` keeps the depth that was tried last, so the value
    // stored by setBitDepth() below is 16 after a fallback.
    if (YY3D::Set_Device(0, int32_t(width), int32_t(height), bits, windowed ? 1 : 0, true, false, true) != 0) {
        // A device that refuses 32 bits may still take 16.
        bits = 16;
        if (YY3D::Set_Device(0, int32_t(width), int32_t(height), bits, windowed ? 1 : 0, true, false, true) != 0) {
            m_failure = "no device mode " + std::to_string(width) + " x " + std::to_string(height) + ": " +
                        RenderDevice::Get_Failure_Reason();
            // The device layer was already initialised, so it is shut down here. Clearing
            // m_deviceUp keeps the destructor from shutting it down a second time and makes init()
            // and draw() treat the display as having no device.
            YY3D::Shutdown();
            m_deviceUp = false;
            return false;
        }
    }
    // VSync unless the setting says otherwise or -noVSync was given.
    const GlobalData* data = globals();
    // An empty setting counts as yes, and text other than "yes" in any letter case counts as no.
    // The switch wins over the setting.
    const bool vsync = (m_setup.vsync.empty() || Os::equalsIgnoringAsciiCase(m_setup.vsync, "yes")) &&
                       !(data != nullptr && data->noVSync);
    YY3D::Set_Swap_Interval(vsync ? 1 : 0);
    // Size, depth and mode are recorded only after the device has accepted them, so width() and
    // height() describe the running mode and not a refused one.
    setWidth(width);
    setHeight(height);
    setBitDepth(uint32_t(bits));
    setWindowed(windowed);
    return true;
}

// Builds everything that needs a running device, and does nothing if start() did not succeed. The
// order carries dependencies: the world scene exists before setTimeOfDay() sets its ambient light,
// and the lights are coloured and aimed before they are attached to the scene. Text services that
// don't exist yet are skipped, which leaves the debug panel without a string or font and therefore
// silent.
void Y3DDisplay::init()
{
    if (!m_deviceUp)
        return;
    Render2DClass::Set_Screen_Resolution(RectClass(0.0f, 0.0f, float(width()), float(height())));
    m_renderer = std::make_unique<Render2DClass>();
    setRenderer2D(m_renderer.get());
    Y3DShaderManager::init();
    m_shaderManagerUp = true;
    m_interfaceScene = new RTS3DInterfaceScene();
    m_2dScene = new RTS2DScene();
    m_3dScene = new RTS3DScene();
    // The scene's directional lights, one per global light of the global data, lit for its time.
    const int32_t lightCount = globals() != nullptr ? std::clamp(globals()->numberGlobalLights, 1, 3) : 1;
    // The count is held between 1 and 3: a configured 0 still gives one light, and 5 gives three.
    // Slots beyond the count stay null, and applyTimeOfDay() skips them.
    for (int32_t i = 0; i < lightCount; ++i)
        m_globalLights[static_cast<std::size_t>(i)] = new LightClass(LightClass::DIRECTIONAL);
    if (globals() != nullptr)
        setTimeOfDay(globals()->timeOfDay);
    for (int32_t i = 0; i < lightCount; ++i)
        m_3dScene->setGlobalLight(m_globalLights[static_cast<std::size_t>(i)], static_cast<uint32_t>(i));
    // The draw modules place their models in the world's scene.
    TheDrawModuleScene = m_3dScene;
    // The debug panel: a display string of the client's manager in a fixed-width font, when both
    // exist (null slots until their services are built).
    m_debugDisplay = std::make_unique<Y3DDebugDisplay>();
    if (TheDisplayStringManager != nullptr) {
        m_debugString = TheDisplayStringManager->newDisplayString();
        m_debugDisplay->setDisplayString(m_debugString);
    }
    if (TheGameClient != nullptr && TheGameClient->fonts() != nullptr)
        m_debugDisplay->setFont(TheGameClient->fonts()->findOrLoadFont(AsciiString("FixedSys"), 8, false), 8);
    // No detail level is detected on this platform: a texture reduction from the settings applies
    // whether or not a static level was chosen.
    if (globals() != nullptr && globals()->textureReductionFactor > 0)
        applyTextureReduction(std::min(globals()->textureReductionFactor, 4));
    // The screen's gamma, from the setting Display.Gamma as the global data converted it.
    if (globals() != nullptr && globals()->gammaFactor != 1.0f)
        setGamma(globals()->gammaFactor, 0.0f, 1.0f, false);
    // -modellPruefung: the model check's report, then the program ends.
    if (globals() != nullptr && !globals()->modelCheckReport.empty()) {
        if (auto* assets = dynamic_cast<Y3DAssetManager*>(TheAssetManager)) {
            // A negative result means the report file could not be written; otherwise it is the
            // number of rejected models. Either way the engine is told to quit, so a check run
            // ends by itself.
            const int32_t rejected = assets->Run_Model_Check(globals()->modelCheckReport.c_str());
            logText(LogCategory::Engine, rejected < 0 ? LogLevel::Error : LogLevel::Info,
                    rejected < 0 ? "model check: the report " + globals()->modelCheckReport + " could not be written"
                                 : "model check: " + std::to_string(rejected) + " rejected, report " +
                                       globals()->modelCheckReport);
            if (TheGameEngine != nullptr)
                TheGameEngine->setQuitting(true);
        }
    }
}

// The first attached view that is a Y3DView becomes m_view, the one whose camera is blended,
// logged and used for the interface scene. Views attached later only join the base class's list. A
// view of another type leaves m_view null, so a later one can still take the role.
void Y3DDisplay::attachView(View* view)
{
    Display2D::attachView(view);
    if (m_view == nullptr)
        m_view = dynamic_cast<Y3DView*>(view);
}

// Clears what belongs to the old map but keeps the device and the scene objects themselves, since
// TheDrawModuleScene still points at the world scene. Its render objects are removed before unused
// assets are released, so the scene's references no longer hold the old map's models. Captures and
// a screenshot that are still waiting are dropped without being written.
void Y3DDisplay::reset()
{
    Display2D::reset();
    // The next map's terrain visual puts its terrain, water and lights back.
    if (m_3dScene != nullptr)
        m_3dScene->Remove_All_Render_Objects();
    m_pendingCaptures.clear();
    m_screenShotPath.clear();
    m_screenShotName.clear();
    enableClipping(false);
    if (m_deviceUp && TheAssetManager != nullptr)
        TheAssetManager->Release_Unused_Assets();
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->drawSkyBox = false;
}

// Switches the device to a new size. If the device refuses, the old size is set again on the
// device, the 2D coordinates and the base class, and the result is false. This works because the
// base class is changed only after the device has accepted, so this->width() still names the old
// size; the parameters hide the methods, hence the explicit `this`.
bool Y3DDisplay::setDisplayMode(uint32_t width, uint32_t height, uint32_t bitDepth, bool windowed)
{
    if (!m_deviceUp)
        return false;
    if (!RenderDevice::Set_Resolution(int32_t(width), int32_t(height), -1, -1, true)) {
        RenderDevice::Set_Resolution(int32_t(this->width()), int32_t(this->height()), -1, -1, true);
        Render2DClass::Set_Screen_Resolution(RectClass(0.0f, 0.0f, float(this->width()), float(this->height())));
        Display::setDisplayMode(this->width(), this->height(), this->bitDepth(), isWindowed());
        return false;
    }
    Render2DClass::Set_Screen_Resolution(RectClass(0.0f, 0.0f, float(width), float(height)));
    return Display::setDisplayMode(width, height, bitDepth, windowed);
}

void Y3DDisplay::setGamma(float gamma, float brightness, float contrast, bool calibrate)
{
    if (m_deviceUp)
        RenderDevice::Set_Gamma(gamma, brightness, contrast, calibrate);
}

// Works out, without touching the device, what to log and show about the chosen back end. If
// Vulkan was not asked for, or is running, the result is one line, no box and no reset. If it was
// asked for by the setting and d3d11 runs instead, there are two lines, a box and resetSetting. If
// it was asked for on the command line, the reset, its line and the box's last sentence are left
// out. start() takes an empty boxText as "show nothing".
Y3DDisplay::BackEndReport Y3DDisplay::backEndReport(bool vulkanAsked, const std::string& running,
                                                    const std::string& reason, bool fromCommandLine)
{
    BackEndReport report;
    if (!vulkanAsked || Os::equalsIgnoringAsciiCase(running, "vulkan")) {
        report.lines.push_back("RENDERBACKEND " + running);
        return report;
    }
    report.resetSetting = !fromCommandLine;
    if (report.resetSetting)
        report.lines.push_back("RENDERBACKEND setting reset to d3d11");
    report.lines.push_back("RENDERBACKEND vulkan not used (" + reason + "), starting " + running);
    report.boxTitle = "Vulkan not available";
    report.boxText =
        "The Vulkan renderer could not be started:\n\n" + reason + "\n\nThe game starts with " + running + "." +
        (fromCommandLine ? std::string() : " The renderer setting in the options menu is set back to " + running + ".");
    return report;
}

// Tells whether nobody is there to close an information box, which would otherwise hold up the
// run. A runner or a quit frame always counts. A frame limit counts only when the caller asks:
// start() passes false for the Direct3D 9 box and true for the Vulkan one, so a run with only
// maxFrames set can show the first but not the second.
bool Y3DDisplay::automatedRun(bool runner, bool maxFramesCounts)
{
    const GlobalData* data = globals();
    return runner || (data != nullptr && (data->quitAfterFrame > 0 || (maxFramesCounts && data->maxFrames > 0)));
}

// Hands one reduction to the texture loader, the detail manager and the terrain so that the three
// agree. Services that don't exist are skipped. init() calls it with 1 to 4 only.
void Y3DDisplay::applyTextureReduction(int32_t reduction)
{
    YY3D::Set_Texture_Reduction(reduction, TEXTURE_REDUCTION_MIN_SIZE);
    if (TheGameLODManager != nullptr)
        TheGameLODManager->setTextureReduction(reduction);
    if (TheTerrainRenderObject != nullptr)
        TheTerrainRenderObject->setTextureReduction(reduction);
}

// Combines three sources, the later ones winning: the setting's text, the effect list's value and
// the command-line switch. A negative number means "not given", while 0 is a real choice that
// turns multisampling off. For example "2" alone gives 8, "2" with effect value 4 gives 4, and
// adding a switch value of 0 gives 0.
int32_t Y3DDisplay::msaaSamples(const std::string& antiAliasing, int32_t effectMsaa, int32_t switchMsaa)
{
    int32_t samples = 0;
    char* end = nullptr;
    const long value = std::strtol(antiAliasing.c_str(), &end, 10);
    // The whole text must be a number: "4x" stops at the x and leaves 0 samples. An empty text is
    // excluded by itself, because strtol would also end at the terminator there. Both a small code
    // and a plain count are accepted, so "1" and "4" mean the same.
    if (!antiAliasing.empty() && end != nullptr && *end == '\0') {
        if (value == 1 || value == 4)
            samples = 4;
        else if (value == 2 || value == 8)
            samples = 8;
        else if (value == 16)
            samples = 16;
    }
    if (effectMsaa >= 0)
        samples = effectMsaa;
    if (switchMsaa >= 0)
        samples = switchMsaa;
    return samples;
}

void Y3DDisplay::update()
{
    Display::update();
    // With the device up the views update inside `draw` (not for render-only frames).
    if (!m_deviceUp)
        updateViews();
}

// Borrows a dynamic light from the scene and sets it up as a short flash that grows over
// increaseFrames and fades over decreaseFrames. The light's reach ends at innerRadius + radius, so
// radius is the width of the falloff and not the whole reach. It returns null if the flash is too
// small or the scene has no light to give.
Y3DDynamicLight* Y3DDisplay::addLightPulseTo(RTS3DScene& scene, const Coord3D& position, const RGBColor& colour,
                                             float innerRadius, float radius, uint32_t increaseFrames,
                                             uint32_t decreaseFrames)
{
    // Written as a negated >= so that a NaN radius is rejected too: any comparison with NaN is
    // false, and the negation then leaves the function.
    if (!(innerRadius + radius >= LIGHT_PULSE_MIN_REACH))
        return nullptr;
    Y3DDynamicLight* light = scene.acquireDynamicLight();
    if (light == nullptr)
        return nullptr;
    const Vector3 shade(colour.red, colour.green, colour.blue);
    light->Set_Ambient(shade);
    light->Set_Diffuse(shade);
    light->Set_Position(Vector3(position.x, position.y, position.z));
    light->Set_Far_Attenuation_Range(innerRadius, innerRadius + radius);
    light->setFrameFade(increaseFrames, decreaseFrames);
    light->setDecayRange();
    light->setDecayColor();
    return light;
}

void Y3DDisplay::addLightPulse(const Coord3D& position, const RGBColor& colour, float innerRadius, float radius,
                               uint32_t increaseFrames, uint32_t decreaseFrames)
{
    if (m_3dScene != nullptr)
        addLightPulseTo(*m_3dScene, position, colour, innerRadius, radius, increaseFrames, decreaseFrames);
}

// Translates the global data into the device's settings. The detail bias, tessellation limits,
// sharpening and two HDR values are clamped here, so a texLodBias of 3 arrives as 1.0; the rest is
// copied as it stands. Some names change on the way: terrainNormal becomes relief and terrainTess
// becomes tessellation. The night exposure and the shadow distance are not filled in here, as
// applyNightExposure() and applyDistanceEntry() keep them up to date during the frames.
EffectSettings Y3DDisplay::effectSettingsFrom(const GlobalData& data)
{
    EffectSettings e;
    const EffectListValues& v = data.effectValues;
    e.flags = data.effectMask;
    e.sharpen = v.sharpen;
    e.shadowMapSize = v.shadowMapSize;
    e.shadowTerrain = v.shadowTerrain;
    e.softShadows = v.softShadows;
    e.terrainDetail = v.terrainDetail;
    e.textureLodBias = static_cast<float>(std::clamp(data.texLodBias, -2, 1));
    e.terrainRock = v.terrainRock;
    e.flatSnow = v.flatSnow;
    e.heightFog = v.heightFog;
    e.sunShafts = v.sunShafts;
    e.bloom = v.bloom;
    e.heat = v.heat;
    e.haze = v.haze;
    e.lights = v.lights;
    e.particleLight = v.particleLight;
    e.relief = v.terrainNormal;
    e.tessellation = v.terrainTess;
    e.terrainTessMax = static_cast<float>(std::clamp(data.terrainTessMax, 1, 64));
    e.terrainTessPixels = static_cast<float>(std::clamp(data.terrainTessPixels, 2, 64));
    e.terrainTessProbe = data.terrainTessProbe ? 1u : 0u;
    e.rockTessellation = v.rockTess;
    e.renderScale = data.renderScale;
    e.renderScaleFilter = data.renderScaleFilter;
    e.renderScaleSharpen = std::clamp(data.renderScaleSharpen, 0.0f, 1.0f);
    e.gpuTiming = data.gpuTiming ? 1u : 0u;
    e.sceneFormat = data.sceneFormat;
    e.hdrKnee = std::clamp(data.hdrKnee, 0.6f, 0.95f);
    e.hdrAdditive = std::clamp(data.hdrAdditive, 0.0f, 1.0f);
    return e;
}

// Gives the log lines for settings that depart from the plain case, and an empty list if none do.
// start() writes them both to the log line output and to the engine log.
std::vector<std::string> Y3DDisplay::effectLines(const EffectSettings& e, int32_t effectMsaa, int32_t switchMsaa)
{
    std::vector<std::string> lines;
    char line[512];
    static constexpr const char* FORMATS[] = {nullptr, "rgba16f", "rgba16", "r11g11b10"};
    // Format 0 has no name in the table, so the range test keeps the null entry, and anything past
    // the end, from being used.
    if (e.sceneFormat >= 1 && e.sceneFormat <= 3)
        lines.push_back(std::string("SZENENFORMAT ") + FORMATS[e.sceneFormat]);
    // A scale within 0.001 of 1 counts as unscaled, because a float read from text need not be
    // exactly 1.
    if (e.renderScale < 0.999f || e.renderScale > 1.001f || e.gpuTiming != 0) {
        formatChecked(line, sizeof(line), "RENDERSKALIERUNG anteil %.3f filter %d schaerfe %.2f zeitmessung %d",
                      e.renderScale, e.renderScaleFilter, e.renderScaleSharpen, e.gpuTiming != 0 ? 1 : 0);
        lines.emplace_back(line);
    }
    if (e.flags != 0 || effectMsaa >= 0 || switchMsaa >= 0) {
        // The sample count shown follows the same order as msaaSamples(): the switch first, then
        // the effect value. It reads -1 when only flags are set and neither number was given.
        formatChecked(line, sizeof(line),
                      "D3D11EFFECTS flags 0x%X sharpen %.2f msaa %d backend %d shadowmap %d gelaende %.2f detailboden "
                      "%.2f berge %.2f relief %.2f tessellation %.2f faktor %.0f pixel %.0f probe %d felstess %.2f",
                      e.flags, e.sharpen, switchMsaa >= 0 ? switchMsaa : effectMsaa, 1, e.shadowMapSize,
                      e.shadowTerrain, e.terrainDetail, e.terrainRock, e.relief, e.tessellation, e.terrainTessMax,
                      e.terrainTessPixels, e.terrainTessProbe != 0 ? 1 : 0, e.rockTessellation);
        lines.emplace_back(line);
    }
    return lines;
}

// Colours and aims the lights from the lighting table's row set for this time of day. A time
// outside morning to night changes nothing, which also protects the table index. Row 0 supplies
// the scene's ambient light and row i the diffuse colour of light i. The lights' own ambient and
// specular parts are set to black, so a second light does not add more ambient.
void Y3DDisplay::applyTimeOfDay(RTS3DScene* scene, LightClass* const* lights, int32_t lightCount,
                                const GlobalData& data, int32_t timeOfDay)
{
    if (timeOfDay < TIME_OF_DAY_MORNING || timeOfDay > TIME_OF_DAY_NIGHT)
        return;
    const TerrainLighting* rows = data.terrainObjectsLighting[timeOfDay];
    if (scene != nullptr)
        scene->Set_Ambient_Light(Vector3(rows[0].ambient.red, rows[0].ambient.green, rows[0].ambient.blue));
    const int32_t count = std::min(lightCount, static_cast<int32_t>(MAX_GLOBAL_LIGHTS));
    for (int32_t i = 0; i < count; ++i) {
        LightClass* light = lights[i];
        if (light == nullptr)
            continue;
        const TerrainLighting& row = rows[i];
        light->Set_Ambient(Vector3(0.0f, 0.0f, 0.0f));
        light->Set_Diffuse(Vector3(row.diffuse.red, row.diffuse.green, row.diffuse.blue));
        light->Set_Specular(Vector3(0.0f, 0.0f, 0.0f));
        // A directional light shines along its transform's -z.
        Matrix3D transform;
        // Looking from the origin to lightPos turns that value into a direction of travel and not
        // a place: (0, 0, -1) gives light falling straight down. Its length therefore has no
        // effect on brightness.
        Matrix3D::Look_At(transform, Vector3(0.0f, 0.0f, 0.0f), Vector3(row.lightPos.x, row.lightPos.y, row.lightPos.z),
                          0.0f);
        light->Set_Transform(transform);
    }
}

// Applies the time to the object lights and the terrain visual together, so that models and ground
// match, and then forces the view to redraw. It passes all light slots, unused null ones included,
// and may run before a view is attached.
void Y3DDisplay::setTimeOfDay(int32_t timeOfDay)
{
    if (globals() == nullptr)
        return;
    applyTimeOfDay(m_3dScene, m_globalLights, MAX_DISPLAY_LIGHTS, *globals(), timeOfDay);
    if (auto* terrain = dynamic_cast<Y3DTerrainVisual*>(TheTerrainVisual))
        terrain->setTimeOfDay(timeOfDay);
    if (m_view != nullptr)
        m_view->forceRedraw();
}

// Filters the modes offered to the player. 1280 x 1024 (1.25) and 3840 x 1080 (about 3.56) pass,
// whereas an upright 1080 x 1920 (about 0.56) fails on its aspect.
bool Y3DDisplay::isOfferedMode(int32_t width, int32_t height, int32_t depth)
{
    if (width < 800 || height < 600 || depth < 24)
        return false;
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    return aspect >= 1.24 && aspect <= 3.6;
}

int32_t Y3DDisplay::displayModeCount() const
{
    if (RenderDevice::Get_Render_Device_Count() == 0)
        return 0;
    int32_t count = 0;
    for (const ResolutionDescClass& mode : YY3D::Get_Render_Device_Desc(0).Enumerate_Resolutions())
        if (isOfferedMode(mode.Width, mode.Height, mode.BitDepth))
            ++count;
    return count;
}

// `index` counts only the offered modes, in the same order and with the same filter as
// displayModeCount(), so valid values run from 0 to that count minus 1. For any other index the
// outputs are left as the caller set them. Each output pointer may be null.
void Y3DDisplay::displayModeAt(int32_t index, int32_t* width, int32_t* height, int32_t* depth) const
{
    if (index < 0 || RenderDevice::Get_Render_Device_Count() == 0)
        return;
    for (const ResolutionDescClass& mode : YY3D::Get_Render_Device_Desc(0).Enumerate_Resolutions()) {
        // The order of the two tests matters: index is counted down only for a mode that passes
        // the filter. With index 1, the first offered mode lowers it to 0 and the second one is
        // returned.
        if (!isOfferedMode(mode.Width, mode.Height, mode.BitDepth) || index-- != 0)
            continue;
        if (width != nullptr)
            *width = mode.Width;
        if (height != nullptr)
            *height = mode.Height;
        if (depth != nullptr)
            *depth = mode.BitDepth;
        return;
    }
}

// ---- the frame ----

void Y3DDisplay::draw()
{
    if (!m_deviceUp) {
        Display2D::draw();
        return;
    }
    // One time stamp for the whole frame. The light gathering, the letter box and the capture
    // lines read it, so they agree even when the frame runs several passes.
    m_currentTimeMs = engineClockMs();
    const GlobalData* data = globals();
    const bool uploadLog = beginUploadLog();
    // Automation runs draw every texture they asked for: the loader's lists are worked off first.
    if (data != nullptr && data->fixedTimeStep)
        TextureLoader::Flush();
    if (m_setup.window != nullptr && m_setup.window->isMinimised()) {
        // The camera has not been blended yet at this point, so only the upload log needs closing.
        // The later exits go through endDraw(), which also puts the camera back.
        if (uploadLog)
            UploadTrace::End_Frame();
        return;
    }
    // The kind decides which work this call does. Kind 1 leaves out light gathering, the
    // frame-rate measurement, track fading, waves and projected shadows. Kind 2 leaves out view
    // updates, the particle simulation and the camera's steps, and may blend the camera instead.
    // Without a client the kind is 0 and nothing is left out on that account.
    const int32_t kind = TheGameClient != nullptr ? TheGameClient->drawKind() : 0;
    const bool extraFrame = TheGameClient != nullptr && TheGameClient->isExplicitRenderOnlyFrame();
    applyDistanceEntry();
    if (kind != 1) {
        applyNightExposure();
        if ((RenderDevice::Get_Effect_Settings().flags & EFFECT_LIGHTS) != 0)
            gatherSceneLights();
        m_frameRate.measure(Os::systemClock().performanceCounter(), Os::Clock::performanceFrequency());
    }
    if (TheGameLODManager != nullptr)
        TheGameLODManager->setDynamicLevel(DisplayFrame::dynamicLodLevel(
            data != nullptr && data->enableDynamicLOD, TheGameLogic != nullptr && TheGameLogic->isInGame(),
            data != nullptr && data->fixedTimeStep, TheGameLODManager->chooseDynamicLevel(averageFps())));

    const bool paused = TheGameLogic != nullptr && TheGameLogic->isGamePaused();
    const bool held = TheGameClient != nullptr && TheGameClient->isTimeFrozen();
    const bool frozen = m_freeze.step(held, kind, TheGameClient != nullptr ? TheGameClient->frameNumber() : 0);
    // Between logic steps the camera is blended from the previous to the current step; it goes
    // back when the frame ends.
    const float fraction = TheGameClient != nullptr ? TheGameClient->renderBlend() : 1.0f;
    // A fraction of 1 is the current step itself, so there is nothing to blend. Without a client
    // the fraction is 1 as well.
    const bool interpolating = kind == 2 && fraction < 1.0f;
    if (interpolating && m_view != nullptr)
        m_view->interpolateCamera(fraction);
    const int32_t frameMs = Y3DGameClient::frameDurationMs();
    // The script debug window may skip the drawing of a frame: the camera and the clock still move.
    if (!frozen && TheScriptEngine != nullptr && TheScriptEngine->skipDrawForDebugWindow()) {
        // updateViews() is not reached on this path, so the camera's movements are stepped
        // directly. A kind 2 frame moves neither camera nor clock here, which keeps extra frames
        // from speeding them up.
        if (kind != 2 && m_view != nullptr)
            m_view->stepCameraMovements();
        if (kind != 2)
            m_animationClock.advance(frameMs);
        endDraw(uploadLog);
        return;
    }
    // A map that is still loading has its load screen drawn over it and its tracks left alone.
    const bool mapLoading = data != nullptr && data->loading;
    if (kind != 1 && !mapLoading && TheTerrainTracksManager != nullptr)
        TheTerrainTracksManager->updateFading();
    const DisplayFrame::AnimationClock::Settings clockSettings =
        m_animationClock.step(kind, frozen, held, interpolating, fraction, frameMs);
    // The clock decides how many times the renderer is synchronised for this frame and with which
    // values; a count of 0 leaves the renderer's time where it is.
    for (int32_t i = 0; i < clockSettings.count; ++i)
        YY3D::Sync(clockSettings.values[i]);
    if (clockSettings.stepsWater && TheWaterRenderObject != nullptr)
        TheWaterRenderObject->interpolateAnimation(clockSettings.waterFraction);
    if (TheTacticalView != nullptr && TheTacticalView->getTimeMultiplier() > 1) {
        // At a raised time multiplier only some calls draw. The others stop here, after the clock
        // has moved, and still leave through endDraw() so that the camera is restored.
        if (!m_pacer.drawsThisCall(TheTacticalView->getTimeMultiplier())) {
            endDraw(uploadLog);
            return;
        }
    } else {
        // At normal speed the result is ignored and the frame is drawn in any case. The pass pacer
        // is given its start time only on this path.
        m_pacer.drawsThisCall(1);
        m_passPacer.startFrame(engineClock().multimediaTimeMs());
    }

    const bool gameRuns = TheGameLogic != nullptr;
    // One turn is one pass: wait, update the views and particles, prepare water and shadows, draw,
    // and then ask whether to go on. kind, frozen, paused and mapLoading were read once above and
    // stay fixed for all turns. The script hold and the state of the camera move are read again at
    // the end of each turn, so those are what can end a repetition.
    for (;;) {
        // The limit switch is passed as a function and not as a value, so the pacer can read its
        // current state when it needs it. While a map loads there is no waiting at all.
        if (!mapLoading)
            m_passPacer.waitForPass(engineClock(), [] { return globals() != nullptr && globals()->useFPSLimit; });
        if (kind != 2)
            updateViews();
        if (kind != 2 && TheParticleSystemManager != nullptr) {
            // The time spent in the simulation is measured in microseconds and recorded in
            // milliseconds, so 2500 becomes 2.5. Only the device's own particle manager keeps the
            // figure.
            const uint64_t stepStart = steadyMicroseconds();
            TheParticleSystemManager->update();
            if (auto* particles = dynamic_cast<Y3DParticleSystemManager*>(TheParticleSystemManager))
                particles->recordSimulationTime(static_cast<double>(steadyMicroseconds() - stepStart) / 1000.0);
        }
        // Each pass prepares the sea's waves for the first view and brings the projected shadows'
        // textures up to date before it draws.
        if (kind != 1 && RenderDevice::Is_Device_Ready()) {
            if (data != nullptr && data->waterType == 2 && TheWaterRenderObject != nullptr && m_view != nullptr &&
                m_view->camera() != nullptr)
                TheWaterRenderObject->preRenderWave(*m_view->camera());
            if (TheShadowManager != nullptr)
                TheShadowManager->getProjectedShadowManager()->updateProjections();
        }
        // The facts are collected first and judged in one place by passContent(). The remainder
        // test of the fast-forwarded replay lets logic frames 1, 31, 61 and so on through. A
        // paused replay is never skipped, so its picture keeps being drawn.
        DisplayFrame::PassFacts pass;
        pass.kind = kind;
        // A fast-forwarded replay renders one logic frame in 30.
        pass.fastForwardSkip = gameRuns && data != nullptr && data->replayFastForward &&
                               TheGameLogic->getGameMode() == 3 && TheGameLogic->getFrame() % 30 != 1 && !paused;
        pass.afterIntro = data != nullptr && data->afterIntro;
        pass.mapLoading = mapLoading;
        switch (DisplayFrame::passContent(pass)) {
        case DisplayFrame::PassContent::FULL: renderPass(kind, extraFrame); break;
        case DisplayFrame::PassContent::LOADING: renderLoadingPass(); break;
        case DisplayFrame::PassContent::NOTHING: break;
        }
        // While a camera move holds time the frame repeats its passes until the move is done.
        DisplayFrame::RepeatFacts again;
        again.kind = kind;
        again.frozen = frozen;
        again.mapLoading = mapLoading;
        again.paused = paused;
        again.scriptHolds =
            TheScriptEngine != nullptr && (TheScriptEngine->isHeldByDebugWindow() || TheScriptEngine->isTimeFrozen());
        again.viewExists = TheTacticalView != nullptr;
        // Without a tactical view the move counts as finished, since there is nothing to wait for.
        again.cameraMoveFinished = TheTacticalView == nullptr || TheTacticalView->isCameraMovementFinished();
        if (!DisplayFrame::repeatsPass(again))
            break;
    }
    endDraw(uploadLog);
}

// The way out of draw() once the camera may have been blended. It restores the camera whether or
// not this frame blended it, so that code running between frames sees the unblended position, and
// it closes the upload log if beginUploadLog() opened it.
void Y3DDisplay::endDraw(bool uploadLog)
{
    if (m_view != nullptr)
        m_view->restoreCamera();
    if (uploadLog)
        UploadTrace::End_Frame();
}

// Opens the frame's upload log and tells whether it did; a true result obliges the caller to end
// the trace's frame on every way out. Nothing is logged without a game logic or in game mode 6.
bool Y3DDisplay::beginUploadLog()
{
    const GlobalData* data = globals();
    if (data == nullptr || !data->logUploads || TheGameLogic == nullptr || TheGameLogic->getGameMode() == 6)
        return false;
    // The trace is switched on once, at the first logged frame. A negative fillUnwritten means
    // "not given" and becomes 256, while 0 is passed on as it is.
    if (!UploadTrace::Is_Enabled())
        UploadTrace::Enable(true, data->fillUnwritten >= 0 ? data->fillUnwritten : 256);
    const uint32_t frame = TheGameLogic->getFrame();
    // Both ends of the range are included: from 100 to 102 makes frames 100, 101 and 102 verbose.
    // The unsigned frame is widened to 64 signed bits, so a negative bound compares as expected.
    const bool verbose =
        static_cast<int64_t>(frame) >= data->logUploadsFrom && static_cast<int64_t>(frame) <= data->logUploadsTo;
    UploadTrace::Begin_Frame([](const char* line) { logText(LogCategory::Engine, LogLevel::Info, line); }, frame,
                             verbose);
    return true;
}

// Keeps the HDR exposure in step with the time of day: hdrNight held between 0.5 and 2 at night,
// and 1 at other times. It does nothing while the HDR effect is off. The settings are sent to the
// device only when the value has changed, not on each frame.
void Y3DDisplay::applyNightExposure()
{
    EffectSettings effects = RenderDevice::Get_Effect_Settings();
    if ((effects.flags & EFFECT_HDR) == 0)
        return;
    const GlobalData* data = globals();
    const float exposure =
        data != nullptr && data->timeOfDay == TIME_OF_DAY_NIGHT ? std::clamp(data->hdrNight, 0.5f, 2.0f) : 1.0f;
    if (effects.hdrNight != exposure) {
        effects.hdrNight = exposure;
        RenderDevice::Set_Effect_Settings(effects);
    }
}

// Starts the render with a cleared picture and depth, and tells whether it began. On false the
// callers return without ending the render, because none was started.
bool Y3DDisplay::beginFrame()
{
    // Splits the packed colour into red, green and blue from 0 to 1; a byte of 51 gives 0.2.
    const float clear[3] = {float((CLEAR_COLOUR >> 16) & 0xFF) / 255.0f, float((CLEAR_COLOUR >> 8) & 0xFF) / 255.0f,
                            float(CLEAR_COLOUR & 0xFF) / 255.0f};
    // The destination alpha starts at the water's least opacity: the soft shore blends by it.
    return YY3D::Begin_Render(true, true, clear, getWaterMinOpacity()) == 0;
}

// The picture shown while a map loads: only the interface, which holds the load screen, and the
// cursor. The views are left out. Captures are neither scheduled nor saved here, so a screenshot
// asked for meanwhile waits for the next full pass.
void Y3DDisplay::renderLoadingPass()
{
    if (!beginFrame())
        return;
    if (TheGameClient != nullptr && TheGameClient->inGameUI() != nullptr)
        TheGameClient->inGameUI()->draw();
    if (TheMouse != nullptr)
        TheMouse->draw();
    YY3D::End_Render(true);
}

// Draws one complete picture from back to front, so the order of the calls is the order of the
// layers: views, interface, cursor, movie, letter box, cinematic text, the 2D scene and the debug
// panel. An extra render-only frame shows the same picture but does not count down the cinematic
// text, schedule captures or write log lines, so a higher drawing rate does not use these up
// faster.
void Y3DDisplay::renderPass(int32_t kind, bool extraFrame)
{
    (void)kind;
    const GlobalData* data = globals();
    if (data != nullptr && data->passStatisticsInterval > 0)
        RenderDevice::Enable_Pass_Statistics(true);
    RenderDevice::Set_Statistics_Pass(STATISTICS_OTHER);
    if (!beginFrame())
        return;
    drawViews();
    RenderDevice::Set_Statistics_Pass(STATISTICS_2D);
    if (TheGameClient != nullptr && TheGameClient->inGameUI() != nullptr)
        TheGameClient->inGameUI()->draw();
    // Captures asked for by frame number show no cursor.
    if (TheMouse != nullptr && (data == nullptr || data->screenshotFrames.empty()))
        TheMouse->draw();
    drawMovie();
    drawLetterBox();
    drawCinematicText(extraFrame);
    // The scripts' screen fade (a new map fades in from black) over the whole picture.
    if (TheScriptEngine != nullptr)
        Y3DStatusCircle::setFade(TheScriptEngine->screenFadeKind(), TheScriptEngine->screenFadeValue());
    else
        Y3DStatusCircle::setFade(0, 0.0f);
    // Comes after the interface and the overlays, so what the 2D scene holds lies on top of them.
    // The fade has to be set before this call to appear in the same picture.
    if (m_view != nullptr && m_2dScene != nullptr)
        m_2dScene->renderWithCamera(m_view->interfaceCamera());
    if (debugDisplayCallback() != nullptr && m_debugDisplay != nullptr) {
        // The panel is reset before the callback fills it, so each frame's text is built up from
        // the start and not added to the last frame's.
        m_debugDisplay->reset();
        debugDisplayCallback()(m_debugDisplay.get(), debugDisplayCallbackData(), nullptr);
    }
    // Captures are chosen here, while the frame is being drawn, and written by saveCaptures()
    // after End_Render, so a request gets the picture of its own frame.
    if (!extraFrame)
        scheduleCaptures();
    if (!extraFrame && data != nullptr && data->logTextureStatsInterval > 0 && TheGameClient != nullptr) {
        DisplayFrame::TextureStatsFigures figures;
        if (TheAssetManager != nullptr) {
            TextureStatisticsStruct stats{};
            TheAssetManager->Compute_Texture_Statistics(stats);
            figures.count = static_cast<int32_t>(stats.Count);
            figures.bytes = stats.Bytes;
            figures.compressedCount = static_cast<int32_t>(stats.CompressedCount);
            figures.compressedBytes = stats.CompressedBytes;
            figures.texels = stats.Texels;
            figures.largestEdge = static_cast<int32_t>(stats.LargestEdge);
            figures.withoutMips = static_cast<int32_t>(stats.SingleLevelCount);
            figures.pending = static_cast<int32_t>(stats.Pending);
        }
        figures.freeTextureMemory = RenderDevice::Get_Available_Texture_Memory();
        // due() is handed fresh figures on each frame but returns text only when a line is to be
        // written; an empty string means not yet.
        const std::string line =
            m_textureStats.due(TheGameClient->frameNumber(), TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0,
                               data->logTextureStatsInterval, figures);
        if (!line.empty())
            writeLogLine(line.c_str());
    }
    YY3D::End_Render(true);
    ++m_drawCount;
    m_frameDrawCount = static_cast<int32_t>(FrameStatistics::Get_Last_Frame_Draw_Events());
    saveCaptures();
    if (!extraFrame)
        writeFrameLines();
}

// Derives the shadow distance entry from the camera's height and the allowed maximum, and sends
// the settings on only if it changed. It runs for all kinds of frame, before a pass is drawn.
// Without a tactical view it passes a height of 0 and says so in the first argument.
void Y3DDisplay::applyDistanceEntry()
{
    const GlobalData* data = globals();
    const float entry = DisplayFrame::distanceEntry(
        TheTacticalView != nullptr, TheTacticalView != nullptr ? TheTacticalView->getHeightAboveGround() : 0.0f,
        data != nullptr ? data->maxCameraHeight : 0.0f, View::zoomLimitInGame());
    EffectSettings effects = RenderDevice::Get_Effect_Settings();
    if (effects.shadowDistance != entry) {
        effects.shadowDistance = entry;
        RenderDevice::Set_Effect_Settings(effects);
    }
}

// Collects the candidates for point lights from two sources, the scene's dynamic lights and the
// particles of glowing systems, as plain records. m_lightGather then picks from them, and the
// chosen lights go to the device. draw() calls it once before the passes, so repeated passes of a
// frame share one set of lights.
void Y3DDisplay::gatherSceneLights()
{
    std::vector<GatherDynamicLight> dynamicLights;
    if (m_3dScene != nullptr) {
        for (RefMultiListIterator<RenderObjClass> it(m_3dScene->dynamicLightList()); !it.Is_Done(); it.Next()) {
            const auto* light = static_cast<const Y3DDynamicLight*>(it.Peek_Obj());
            GatherDynamicLight entry;
            entry.enabled = light->isEnabled();
            const Vector3 at = light->Get_Position();
            entry.x = at.X, entry.y = at.Y, entry.z = at.Z;
            const Vector3& diffuse = light->Get_Diffuse();
            entry.red = diffuse.X, entry.green = diffuse.Y, entry.blue = diffuse.Z;
            // The call needs a place for the start of the falloff, but only its end is kept, as
            // the light's reach.
            float start = 0.0f;
            light->Get_Far_Attenuation_Range(start, entry.farEnd);
            dynamicLights.push_back(entry);
        }
    }
    std::vector<GatherParticleSystem> systems;
    if (TheParticleSystemManager != nullptr) {
        for (ParticleSystem* system = TheParticleSystemManager->firstSystem(); system != nullptr;
             system = system->nextSystem()) {
            GatherParticleSystem entry;
            entry.id = system->getSystemID();
            entry.additive = system->shader == PARTICLE_SHADER_ADDITIVE;
            entry.excludedType = system->particleType == 2 || system->particleType == 3 || system->particleType == 5;
            entry.groundAligned = system->isGroundAligned;
            // Only additive systems that are not ground-aligned and not of particle type 2, 3 or 5
            // can give light. Leaving here spares the others the walk over their particles.
            if (!entry.additive || entry.excludedType || entry.groundAligned)
                continue;
            const std::vector<Particle*>& handles = system->particles();
            const std::vector<ParticleState>& states = system->states();
            // Handles and states run in parallel, so index i means the same particle in both, and
            // a null handle marks a slot to pass over. The loop ends with the shorter list. The
            // limit counts particles taken, not slots looked at, so empty slots don't use it up.
            for (std::size_t i = 0; i < handles.size() && i < states.size() &&
                                    entry.particles.size() < SceneLightGather::PARTICLES_EXAMINED;
                 ++i) {
                if (handles[i] == nullptr)
                    continue;
                const ParticleState& state = states[i];
                Vector3 at(state.position.x, state.position.y, state.position.z);
                // Particle positions are local to their system unless its transform is the
                // identity. Light positions must be in world space, so the transform is applied
                // only where it changes something.
                if (!system->isWorldTransformIdentity())
                    at = system->getWorldTransform() * at;
                GatherParticle particle;
                particle.x = at.X, particle.y = at.Y, particle.z = at.Z;
                particle.size = state.size;
                particle.alpha = state.alpha;
                particle.red = state.color[0], particle.green = state.color[1], particle.blue = state.color[2];
                entry.particles.push_back(particle);
            }
            systems.push_back(std::move(entry));
        }
    }
    const bool gameRuns =
        TheGameLogic != nullptr && TheGameLogic->getGameMode() != 4 && TheGameLogic->getGameMode() != 6;
    // Lights where the local player's cells are not clear stay dark; without a cell partition or a
    // local player every light counts.
    std::function<bool(float, float)> canSee;
    const PartitionManager* cells = ThePartitionManager;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    if (cells != nullptr && local != nullptr)
        canSee = [cells, player = local->getPlayerIndex()](float x, float y) {
            return cells->shroudStatusAtCell(player, Coord3D{x, y, 0.0f}) == CELL_STATUS_CLEAR;
        };
    const std::vector<ScenePointLight>& lights =
        m_lightGather.gather(m_currentTimeMs, dynamicLights, systems, gameRuns, canSee);
    // The records are a packed copy in the order the device call takes: position, radius, colour.
    // An empty result is sent as well, with a count of 0.
    std::vector<PointLightRecord> records;
    records.reserve(lights.size());
    for (const ScenePointLight& light : lights)
        records.push_back({light.x, light.y, light.z, light.radius, light.red, light.green, light.blue});
    RenderDevice::Set_Point_Lights(records.data(), static_cast<uint32_t>(records.size()));
}

void Y3DDisplay::enableLetterBox(bool on)
{
    Display2D::enableLetterBox(on);
    // The start of the movement is stamped with the engine clock, the same clock that fills
    // m_currentTimeMs. drawLetterBox() steps the bars with that value, so the two must not come
    // from different clocks.
    m_letterBox.set(on, engineClockMs());
}

void Y3DDisplay::drawMovie()
{
    if (VideoBuffer* buffer = movieBuffer(); buffer != nullptr && isMoviePlaying()) {
        const IRegion2D at = DisplayFrame::movieRect(int32_t(width()), int32_t(height()), int32_t(buffer->width()),
                                                     int32_t(buffer->height()));
        drawVideoBuffer(buffer, at.lo.x, at.lo.y, at.hi.x, at.hi.y);
    }
    if (DisplayString* line = copyrightString()) {
        int32_t lineWidth = 0;
        int32_t lineHeight = 0;
        line->getSize(&lineWidth, &lineHeight);
        // Centred, with 20 pixels left below it: on an 800 x 600 screen a line of 200 x 16 starts
        // at x 300 (400 - 100) and y 564 (600 - 16 - 20).
        line->draw(int32_t(width()) / 2 - lineWidth / 2, int32_t(height()) - lineHeight - 20, COPYRIGHT_COLOUR, 0u, 0,
                   0);
    }
}

void Y3DDisplay::drawLetterBox()
{
    DisplayFrame::drawLetterBoxBars(*this, m_letterBox.step(m_currentTimeMs));
}

// Shows the script's caption for as many frames as m_cinematicTextFrames still holds. The display
// string is made and freed within the call, so none is kept between frames. The counter falls only
// on ordinary frames, and it does so even if no string could be made, so the caption still runs
// out.
void Y3DDisplay::drawCinematicText(bool extraFrame)
{
    if (m_cinematicText.isEmpty() || m_cinematicTextFrames <= 0 || TheDisplayStringManager == nullptr)
        return;
    if (DisplayString* text = TheDisplayStringManager->newDisplayString()) {
        const auto w = static_cast<int32_t>(width());
        // Wrapping 20 pixels short of the screen's width comes before measuring, because getSize()
        // below has to return the size of the wrapped text.
        text->setWordWrap(w - 20);
        text->setWordWrapCentered(true);
        text->setText(m_cinematicText);
        text->setFont(m_cinematicFont);
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        text->getSize(&textWidth, &textHeight);
        // Text that fits is centred: 300 pixels on an 800 pixel screen start at 250. Wider text
        // starts at 20 instead of at a negative position.
        const int32_t x = textWidth > w ? 20 : (w - textWidth) / 2;
        const auto y = static_cast<int32_t>(static_cast<float>(height()) * 0.9f);
        text->draw(x, y, 0xFFFFFFFFu, 0, 0, 0);
        TheDisplayStringManager->freeDisplayString(text);
    }
    if (!extraFrame)
        --m_cinematicTextFrames;
}

namespace {

// Used both when captures are scheduled and when lost ones are reported, so the two judge the same
// requests.
DisplayFrame::CaptureSwitches captureSwitches(const GlobalData& data)
{
    DisplayFrame::CaptureSwitches switches;
    switches.after.assign(data.screenshotFrames.begin(), data.screenshotFrames.end());
    switches.every = data.screenshotEvery;
    switches.everyDraw = data.screenshotEveryDraw;
    return switches;
}

} // namespace

// Called by the destructor before anything is released. Each capture that was asked for by frame
// number and not taken is logged as a failed shot, with the frame asked for and the last frame
// reached. A scripted run can tell from the exit code that a picture is missing.
void Y3DDisplay::reportLostCaptures()
{
    const GlobalData* data = globals();
    if (data == nullptr)
        return;
    // A capture asked for and never drawn (the run ended before its frame) is lost like one that
    // could not be saved.
    const uint32_t lastFrame = TheGameClient != nullptr ? TheGameClient->frameNumber() : 0;
    for (const uint32_t frame : m_captureSchedule.untaken(captureSwitches(*data))) {
        const DisplayFrame::CaptureRequest request{frame, lastFrame, "shot"};
        const std::string line = DisplayFrame::shotLine(
            request, m_currentTimeMs, DisplayFrame::captureFileName(data->screenshotFolder, "shot", frame), false);
        writeLogLine(line.c_str());
        logText(LogCategory::Engine, LogLevel::Warn, line);
        // The code is set only while it is still 0, so an earlier failure keeps its own code.
        if (processExitCode() == 0)
            setProcessExitCode(CaptureLostExitCode);
    }
}

// Asks the schedule which captures fall on this frame and queues them; saveCaptures() writes the
// queue at the end of the same pass. It leaves early when no capture switch is set.
void Y3DDisplay::scheduleCaptures()
{
    const GlobalData* data = globals();
    if (data == nullptr || TheGameClient == nullptr)
        return;
    const DisplayFrame::CaptureSwitches switches = captureSwitches(*data);
    if (!switches.any())
        return;
    DisplayFrame::CaptureFrame state;
    state.clientFrame = TheGameClient->frameNumber();
    state.logicRuns = TheGameLogic != nullptr && TheGameLogic->getGameMode() != 6;
    state.logicFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    if (!data->cameraPathFile.empty()) {
        uint32_t first = 0;
        uint32_t last = 0;
        // The key range is passed on only if a camera path file is named and its first and last
        // frames are known; otherwise keyRange keeps its default.
        if (cameraPathFrameRange(first, last)) {
            state.keyRange = true;
            state.firstKey = first;
            state.lastKey = last;
        }
    }
    for (const DisplayFrame::CaptureRequest& request : m_captureSchedule.frame(switches, state))
        m_pendingCaptures.push_back(request);
}

// Writes the queued captures and then the player's screenshot, if one is waiting. It runs after
// the render has ended, so the picture is complete. The queue is emptied whether or not the saving
// worked: a failed capture is reported and not tried again.
void Y3DDisplay::saveCaptures()
{
    const GlobalData* data = globals();
    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    for (const DisplayFrame::CaptureRequest& request : m_pendingCaptures) {
        const std::string folder = data != nullptr ? data->screenshotFolder : std::string();
        const std::string gameName = DisplayFrame::captureFileName(folder, request.kind, request.frame);
        const std::string diskPath = Os::withForwardSlashes(gameName);
        if (!folder.empty()) {
            std::error_code error;
            const std::filesystem::path parent = std::filesystem::path(diskPath).parent_path();
            // Both file system calls use the overload with an error code, so a bad path does not
            // throw. The folder is made only if it isn't there, and a failure is reported once per
            // display and not for each shot. The save below is attempted all the same, and its
            // result decides whether the capture counts as lost.
            if (!std::filesystem::is_directory(parent, error) && !std::filesystem::create_directories(parent, error) &&
                !m_shotFolderReported) {
                m_shotFolderReported = true;
                const std::string line = "the shot folder '" + folder + "' cannot be made: " + error.message();
                logText(LogCategory::Client, LogLevel::Warn, line);
            }
        }
        // Without a back end nothing can be saved, and the request is logged as lost like any
        // other failure.
        const bool saved = backend != nullptr && backend->Save_Screenshot(diskPath.c_str());
        triggerCaptureTool(folder);
        const std::string line = DisplayFrame::shotLine(request, m_currentTimeMs, gameName, saved);
        writeLogLine(line.c_str());
        logText(LogCategory::Engine, saved ? LogLevel::Info : LogLevel::Warn, line);
        if (!saved && processExitCode() == 0)
            setProcessExitCode(CaptureLostExitCode);
    }
    m_pendingCaptures.clear();
    if (!m_screenShotPath.empty()) {
        const bool saved = backend != nullptr && backend->Save_Screenshot(m_screenShotPath.c_str());
        // Cleared before the message is shown, so each request writes one file and the following
        // passes don't save it again.
        m_screenShotPath.clear();
        showScreenShotMessage(saved);
    }
}

// Tells the player the screenshot's name, or logs a warning if it was not saved. The name set by
// takeScreenShot() is taken out of the member first, so it is used up on each way out, including
// those that show nothing.
void Y3DDisplay::showScreenShotMessage(bool saved)
{
    const std::string name = std::move(m_screenShotName);
    m_screenShotName.clear();
    if (!saved) {
        logText(LogCategory::Client, LogLevel::Warn, "screenshot " + name + " was not saved");
        return;
    }
    if (TheInGameUI == nullptr || TheGameText == nullptr)
        return;
    // Each char becomes one UTF-16 unit; no decoding takes place.
    std::u16string wide(name.begin(), name.end());
    const UnicodeString text = TheGameText->lookUp("GUI:ScreenCapture");
    // The looked-up text is itself the format string, with the file name as its argument, so each
    // translation must keep a matching placeholder.
    TheInGameUI->message(UnicodeString().format(text.str(), wide.c_str()),
                         TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0);
}

// Writes up to three independent logs for an ordinary frame: pass statistics, draw statistics and
// the camera. Each has its own switch in the global data.
void Y3DDisplay::writeFrameLines()
{
    const GlobalData* data = globals();
    if (data == nullptr || TheGameClient == nullptr)
        return;
    const uint32_t clientFrame = TheGameClient->frameNumber();
    const uint32_t logicFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // An interval of 60 writes on client frames 0, 60, 120 and so on. The test for an interval
    // above 0 comes first and keeps the remainder from dividing by zero.
    if (data->passStatisticsInterval > 0 && clientFrame % static_cast<uint32_t>(data->passStatisticsInterval) == 0) {
        char text[1024];
        RenderDevice::Get_Pass_Statistics_Text(text, sizeof(text));
        if (text[0] != '\0')
            writeLogLine(text);
    }
    if (data->logDrawStatsInterval > 0) {
        // The figures are added on each frame, although due() gives a line only at the interval.
        // Adding them only when a line is due would lose the frames in between.
        m_drawStats.add(FrameStatistics::Get_Last_Frame_Draw_Events(), FrameStatistics::Get_Last_Frame_Polygons(),
                        FrameStatistics::Get_Last_Frame_Vertices());
        const float zoom = TheTacticalView != nullptr ? TheTacticalView->getZoom() : 0.0f;
        const float above = TheTacticalView != nullptr ? TheTacticalView->getCurrentHeightAboveGround() : 0.0f;
        const std::string line = m_drawStats.due(clientFrame, logicFrame, data->logDrawStatsInterval, zoom, above);
        if (!line.empty())
            writeLogLine(line.c_str());
    }
    if (data->logCamera && TheGameLogic != nullptr && TheGameLogic->getGameMode() != 6 && m_view != nullptr &&
        m_view->camera() != nullptr && TheTerrainLogic != nullptr) {
        const CameraClass& camera = *m_view->camera();
        const Matrix3D& transform = camera.Get_Transform();
        const Vector3 eye = transform.Get_Translation();
        DisplayFrame::CameraFigures figures;
        figures.logicFrame = logicFrame;
        figures.eye[0] = eye.X, figures.eye[1] = eye.Y, figures.eye[2] = eye.Z;
        // Guards the terrain lookups against a broken camera. The comparison is false for NaN and
        // infinity as well as for huge values, and the line is then built from the eye position
        // and the defaults of the other figures.
        if (std::fabs(eye.X) + std::fabs(eye.Y) + std::fabs(eye.Z) < 1e30f) {
            figures.ground = TheTerrainLogic->getGroundHeight(eye.X, eye.Y);
            Vector2 low;
            Vector2 high;
            camera.Get_View_Plane(low, high);
            float nearDistance = 0.0f;
            float farDistance = 0.0f;
            camera.Get_Clip_Planes(nearDistance, farDistance);
            // The lowest of a 5 x 5 grid over the near plane above the terrain under each point.
            float lowest = 1e30f;
            for (int32_t i = 0; i <= 4; ++i)
                for (int32_t j = 0; j <= 4; ++j) {
                    // Steps of a quarter cover the plane from edge to edge: with low.X -0.5 and
                    // high.X 0.5, i = 0 to 4 gives -0.5, -0.25, 0, 0.25 and 0.5. The view plane is
                    // measured at distance 1, so multiplying by nearDistance below moves the point
                    // onto the near plane. The camera looks along its own -z, hence the negative
                    // depth.
                    const float vx = low.X + (high.X - low.X) * 0.25f * static_cast<float>(i);
                    const float vy = low.Y + (high.Y - low.Y) * 0.25f * static_cast<float>(j);
                    const Vector3 at = transform * Vector3(vx * nearDistance, vy * nearDistance, -nearDistance);
                    lowest = std::min(lowest, at.Z - TheTerrainLogic->getGroundHeight(at.X, at.Y));
                }
            // Negative when some grid point of the near plane lies below the ground, which is when
            // the terrain would be cut open in the picture.
            figures.nearClearance = lowest;
            figures.nearDistance = nearDistance;
            figures.zoom = m_view->getZoom();
            figures.pitchRadians = m_view->getPitch();
        }
        const std::string line = DisplayFrame::cameraLine(figures);
        if (!line.empty())
            writeLogLine(line.c_str());
    }
}

// ---- screenshots, preloading, video buffers ----

void Y3DDisplay::takeScreenShot()
{
    // Asking for a screenshot only chooses its name and path; saveCaptures() writes the file at
    // the end of the next full pass. A second request before that replaces the first. Because the
    // counter is static, numbering goes on when a new display is made.
    static int32_t counter = 0; // process-wide, never reset
    const GlobalData* data = globals();
    const std::string folder = data != nullptr ? data->getUserDataFolder() : std::string();
    std::string path;
    // The callback tells the name search which candidates are already on disk. The error-code
    // overload of exists() answers false for a path it can't examine, instead of throwing.
    m_screenShotName = DisplayFrame::nextScreenShotName(
        counter, folder,
        [](const std::string& candidate) {
            std::error_code error;
            return std::filesystem::exists(Os::withForwardSlashes(candidate), error);
        },
        &path);
    m_screenShotPath = Os::withForwardSlashes(path);
}

void Y3DDisplay::preloadModel(const AsciiString& name)
{
    if (TheAssetManager == nullptr || name.isEmpty())
        return;
    // The name comes without an extension: "tank" loads "tank.y3d".
    const std::string file = std::string(name.str()) + ".y3d";
    TheAssetManager->Load_3D_Assets(file.c_str());
}

void Y3DDisplay::preloadTexture(const AsciiString& name)
{
    if (TheAssetManager == nullptr || name.isEmpty())
        return;
    // Get_Texture hands over a reference that the caller must release. It is dropped at once, so
    // the display itself keeps no hold on the texture.
    if (TextureClass* texture = TheAssetManager->Get_Texture(name.str()))
        texture->Release_Ref();
}

// Loads each model named in a text file. A missing or unreadable file leaves the list of names
// empty, and nothing is loaded. Each name goes through preloadModel(), which skips empty ones.
void Y3DDisplay::preloadModelList(const AsciiString& listFile)
{
    if (TheAssetManager == nullptr || listFile.isEmpty() || TheFileSystem == nullptr)
        return;
    std::vector<std::string> names;
    if (File* file = TheFileSystem->openFile(listFile.str(), File::READ | File::TEXT)) {
        std::size_t bytes = 0;
        // Reading also closes the file, so there must be no separate close. The byte count sets
        // the end of the text view, so the parser does not depend on a terminator.
        const std::unique_ptr<char[]> text = file->readEntireAndClose(&bytes);
        if (text != nullptr)
            names = DisplayFrame::modelListNames(std::string_view(text.get(), bytes));
    }
    for (const std::string& name : names)
        preloadModel(AsciiString(name.c_str()));
}

std::unique_ptr<VideoBuffer> Y3DDisplay::createVideoBuffer()
{
    const GlobalData* data = globals();
    // The choice of format is made by videoBufferFormat(), which calls back to ask whether the
    // device supports the texture format behind each candidate. If none fits, the result is null,
    // and the caller has to manage without a buffer.
    const int32_t type = DisplayFrame::videoBufferFormat(data != nullptr && data->playIntro, [](int32_t candidate) {
        return Device_Caps::Is_Format_Supported(
            Y3DVideoBuffer::textureFormatForType(static_cast<VideoBuffer::Type>(candidate)));
    });
    if (type == VideoBuffer::TYPE_UNKNOWN)
        return nullptr;
    return std::make_unique<Y3DVideoBuffer>(static_cast<uint32_t>(type));
}

// Passes the configured frame limit, or 30 without global data, to the average of the measurements
// taken in draw(). The result steers the dynamic detail level.
float Y3DDisplay::averageFps() const
{
    const GlobalData* data = globals();
    return m_frameRate.average(data != nullptr ? static_cast<float>(data->framesPerSecondLimit) : 30.0f);
}

// Logs the frame, device and particle figures one after the other. The first two share one buffer,
// so each is written out before the next call overwrites it. Empty texts are left out, and the
// particle line appears only if the manager is the device's own and has timings to format.
void Y3DDisplay::logResourceUse()
{
    char text[2048];
    RenderDevice::Get_Frame_Statistics_Text(text, sizeof(text));
    if (text[0] != '\0')
        logText(LogCategory::Engine, LogLevel::Info, text);
    RenderDevice::Get_Device_Statistics_Text(text, sizeof(text));
    if (text[0] != '\0')
        logText(LogCategory::Engine, LogLevel::Info, text);
    std::string particleLine;
    if (auto* particles = dynamic_cast<Y3DParticleSystemManager*>(TheParticleSystemManager);
        particles != nullptr && particles->formatTimingLine(particleLine))
        logText(LogCategory::Engine, LogLevel::Info, particleLine.c_str());
}
