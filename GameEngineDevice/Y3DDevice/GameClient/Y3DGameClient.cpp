/*
 * Chooses between the device display and the headless one, and with the device display builds the
 * terrain visual, the smudge manager and the snow manager. The display, string and font factories
 * ask wantsDeviceDisplay, and a failed device start turns its answer to false for later calls.
 * init runs the base client first, because the terrain visual needs the display's 3D scene to
 * exist. Two small adapters then carry the terrain logic's shroud cells and requests to that
 * visual. Members made in init stay null on the headless display, which is how later calls tell
 * the two cases apart.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameClient.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DRadiusDecalClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTerrainVisual.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DInGameUI.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSmudgeManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSnowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"

#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <string_view>

// The logic's shroud cells on the terrain's shroud texture (levels of shroudLevel); a full refresh
// first sets the border to the shrouded level.
class Y3DGameClient::TerrainShroud final : public ShroudTarget {
public:
    explicit TerrainShroud(const Y3DGameClient& client) : m_client(client) {}
    void clearShroud() override
    {
        // Any status other than 0 and 1 maps to the shrouded level, so 2 stands for a shrouded
        // cell here.
        if (Y3DShroud* shroud = target())
            shroud->setBorderShroudLevel(levelOf(2));
    }
    void setShroudCell(int16_t x, int16_t y, int32_t status) override
    {
        if (Y3DShroud* shroud = target())
            shroud->setShroudLevel(x, y, levelOf(status));
    }
    static uint8_t levelOf(int32_t status)
    {
        // Read at each call, so a change to the alpha settings shows in the next cell written.
        // Without global data status 0 gives 255 and any other status gives 0.
        const GlobalData* data = TheWritableGlobalData;
        if (data == nullptr)
            return status == 0 ? 255 : 0;
        return status == 0 ? data->clearAlpha : status == 1 ? data->fogAlpha : data->shroudAlpha;
    }

private:
    Y3DShroud* target() const
    {
        // Looked up afresh on each call: this adapter is built in the client's constructor, long
        // before init makes the terrain visual. Null at any step makes the shroud calls do
        // nothing.
        const Y3DTerrainVisual* visual = m_client.terrainVisual();
        HeightMapRenderObjClass* terrain = visual != nullptr ? visual->getTerrainRenderObject() : nullptr;
        return terrain != nullptr ? terrain->getShroud() : nullptr;
    }
    // A plain reference is enough, because the client owns this adapter.
    const Y3DGameClient& m_client;
};

// The terrain logic's requests: to the terrain visual; a new time of day goes to the display, which
// lights its scene and hands the time on to the visual. The radar's terrain picture is made of the
// visual's tile colours, so it is built again once the visual has read the map (the radar takes
// the new map before this request arrives).
class Y3DGameClient::TerrainRequests final : public TerrainClient {
public:
    explicit TerrainRequests(Y3DGameClient& client) : m_client(client) {}
    void loadTerrainVisual(const AsciiString& mapFile) override
    {
        visual().loadTerrainVisual(mapFile);
        if (TheRadar != nullptr && TheTerrainLogic != nullptr)
            TheRadar->refreshTerrain(TheTerrainLogic);
    }
    void newMap() override { visual().newMap(); }
    void setTimeOfDay(int32_t timeOfDay) override
    {
        // Exactly one of the two is called here; calling both would set the visual's time twice,
        // as the display passes it on.
        if (Y3DDisplay* display = m_client.deviceDisplay())
            display->setTimeOfDay(timeOfDay);
        else
            visual().setTimeOfDay(timeOfDay);
    }
    void setWaterGrid(const WaterGridSetting& setting) override { visual().setWaterGrid(setting); }
    void enableWaterGrid(bool enable) override { visual().enableWaterGrid(enable); }
    void lowerHeightSample(int32_t x, int32_t y, uint8_t height) override { visual().lowerHeightSample(x, y, height); }
    void refitCamera() override { visual().refitCamera(); }
    void pushWaterSurface(float x, float y, float velocity, float preferredHeight) override
    {
        visual().pushWaterSurface(x, y, velocity, preferredHeight);
    }

private:
    // Dereferenced without a test. This holds because terrainClient hands the adapter out only
    // while the visual exists, and the destructor takes it back from the terrain logic before the
    // visual goes.
    Y3DTerrainVisual& visual() const { return *m_client.m_terrainVisual; }
    Y3DGameClient& m_client;
};

uint8_t Y3DGameClient::shroudLevel(int32_t status)
{
    // The same mapping as TerrainShroud::levelOf; the two must change together or the texture and
    // the callers of this method would disagree.
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr)
        return status == 0 ? 255 : 0;
    return status == 0 ? data->clearAlpha : status == 1 ? data->fogAlpha : data->shroudAlpha;
}

Y3DGameClient::Y3DGameClient()
    : m_shroud(std::make_unique<TerrainShroud>(*this)), m_terrainRequests(std::make_unique<TerrainRequests>(*this)),
      m_radiusDecals(std::make_unique<Y3DRadiusDecalClient>())
{
    // The first installed decal client stays; a second game client does not displace it.
    if (TheRadiusDecalClient == nullptr)
        TheRadiusDecalClient = m_radiusDecals.get();
}

Y3DGameClient::~Y3DGameClient()
{
    // Each global is dealt with before the object behind it is destroyed, so nothing can reach a
    // dead manager through it.
    clearSingleton(TheRadiusDecalClient, m_radiusDecals.get());
    if (m_snowManager != nullptr)
        clearSingleton(TheSnowManager, static_cast<SnowManager*>(m_snowManager.get()));
    m_snowManager.reset();
    if (m_smudgeManager != nullptr)
        clearSingleton(TheSmudgeManager, static_cast<SmudgeManager*>(m_smudgeManager.get()));
    m_smudgeManager.reset();
    // The terrain goes before the display's scenes and device.
    if (TheTerrainLogic != nullptr && m_terrainVisual != nullptr)
        TheTerrainLogic->setClient(nullptr);
    if (m_terrainVisual != nullptr)
        clearSingleton(TheTerrainVisual, static_cast<TerrainVisual*>(m_terrainVisual.get()));
    m_terrainVisual.reset();
}

bool Y3DGameClient::hasRealVideoDriver()
{
    // SDL answers null until its video subsystem is started, so the environment variable that will
    // pick the driver is asked next.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = std::getenv("SDL_VIDEODRIVER");
    // With no name from either source, the answer is whether SDL video is running at all.
    if (driver == nullptr || driver[0] == '\0')
        return SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const std::string_view name(driver);
    return name != "dummy" && name != "offscreen";
}

bool Y3DGameClient::wantsDeviceDisplay() const
{
    // The start-failure flag is part of the test, so once newDisplay has failed the string manager
    // and font library asked for later are the headless kind too.
    return m_displaySetup.window != nullptr && !m_deviceStartFailed && hasRealVideoDriver();
}

Y3DDisplay* Y3DGameClient::deviceDisplay() const
{
    // The cast gives null for the headless display and for no display, so callers need just one
    // test.
    return dynamic_cast<Y3DDisplay*>(display());
}

TerrainClient* Y3DGameClient::terrainClient() const
{
    return m_terrainVisual != nullptr ? m_terrainRequests.get() : nullptr;
}

std::unique_ptr<Display> Y3DGameClient::newDisplay()
{
    if (!wantsDeviceDisplay())
        return GameClient::newDisplay();
    auto device = std::make_unique<Y3DDisplay>(m_displaySetup);
    if (device->start())
        return device;
    // Nothing may draw through a device that did not start: the start-failure box (or, in a runner
    // run, standard error) said why, and the run ends before its first frame with the start-failure
    // exit code. The headless display only carries the client through the rest of its start-up.
    const std::string reason = device->failureReason();
    // The reason was copied into a string above because the device that holds it is destroyed a
    // few lines further down.
    logFormat(LogCategory::Engine, LogLevel::Error, "device display not started (%s); the run ends", reason.c_str());
    std::fprintf(stderr, "Error: the display could not start (%s)\n", reason.c_str());
    device.reset();
    // Set before the fallback display is made, so that wantsDeviceDisplay already answers false
    // for whatever the client builds next.
    m_deviceStartFailed = true;
    setProcessExitCode(StartFailedExitCode);
    if (TheGameEngine != nullptr)
        TheGameEngine->setQuitting(true);
    return GameClient::newDisplay();
}

namespace {

int32_t g_frameDurationMs = 33;

} // namespace

void Y3DGameClient::setTeamColor(int32_t red, int32_t green, int32_t blue)
{
    // Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 16711680 + 32768 = 16744448.
    // The parts are not clamped, so each must lie in 0..255 or it spills into its neighbour.
    Y3DStatusCircle::setStatusColor(static_cast<uint32_t>(red) * 65536u + static_cast<uint32_t>(green) * 256u +
                                    static_cast<uint32_t>(blue));
}

void Y3DGameClient::setFrameDuration(float milliseconds)
{
    // The cast drops the fraction, so 33.333332 is stored as 33.
    g_frameDurationMs = static_cast<int32_t>(milliseconds);
}

int32_t Y3DGameClient::frameDurationMs()
{
    return g_frameDurationMs;
}

void Y3DGameClient::init()
{
    setFrameDuration(33.333332f);
    GameClient::init();
    Y3DDisplay* device = deviceDisplay();
    // Stops here on the headless display. The last test keeps a second init from building the
    // terrain visual and managers again over live ones.
    if (device == nullptr || device->scene3D() == nullptr || m_terrainVisual != nullptr)
        return;
    m_terrainVisual = std::make_unique<Y3DTerrainVisual>();
    m_terrainVisual->setScene(device->scene3D());
    m_terrainVisual->init();
    m_terrainVisual->setName("TheTerrainVisual");
    TheTerrainVisual = m_terrainVisual.get();
    // The view takes the render object after the visual's init, and is skipped if the display has
    // no tactical view.
    if (Y3DView* view = device->tacticalView())
        view->setTerrainObject(m_terrainVisual->getTerrainRenderObject());
    // From here the logic's requests reach the visual; terrainClient is not null now because
    // m_terrainVisual is set.
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->setClient(terrainClient());
    m_smudgeManager = std::make_unique<Y3DSmudgeManager>();
    m_smudgeManager->init();
    TheSmudgeManager = m_smudgeManager.get();
    // Last among the client's services.
    m_snowManager = std::make_unique<Y3DSnowManager>();
    m_snowManager->setName("TheSnowManager");
    TheSnowManager = m_snowManager.get();
    m_snowManager->init();
}

void Y3DGameClient::reset()
{
    // The base client resets first, then the device services, which may be absent on the headless
    // display.
    GameClient::reset();
    if (m_terrainVisual != nullptr)
        m_terrainVisual->reset();
    if (m_snowManager != nullptr)
        m_snowManager->reset();
}

void Y3DGameClient::update()
{
    GameClient::update();
    if (m_snowManager != nullptr)
        m_snowManager->update();
}

void Y3DGameClient::setWeatherVisible(bool visible)
{
    if (m_snowManager != nullptr)
        m_snowManager->setVisible(visible);
}

ShroudTarget* Y3DGameClient::displayShroud()
{
    // The adapter itself always exists, so the test is on the visual: null tells the caller that
    // there is no shroud texture to write to.
    return m_terrainVisual != nullptr ? m_shroud.get() : nullptr;
}

void Y3DGameClient::addScorchMark(const Coord3D* position, float radius, int32_t scorchType)
{
    if (m_terrainVisual != nullptr && position != nullptr)
        m_terrainVisual->addScorch(*position, radius, scorchType);
}

std::unique_ptr<GameWindowManager> Y3DGameClient::newWindowManager()
{
    return std::make_unique<Y3DGameWindowManager>();
}

std::unique_ptr<DisplayStringManager> Y3DGameClient::newDisplayStringManager()
{
    // Same test as in newDisplay, so strings, fonts and display come from the same side.
    if (!wantsDeviceDisplay())
        return GameClient::newDisplayStringManager();
    return std::make_unique<Y3DDisplayStringManager>();
}

std::unique_ptr<FontLibrary> Y3DGameClient::newFontLibrary()
{
    if (!wantsDeviceDisplay())
        return GameClient::newFontLibrary();
    return std::make_unique<Y3DFontLibrary>();
}

std::unique_ptr<ClientInGameUI> Y3DGameClient::newInGameUI()
{
    return std::make_unique<Y3DInGameUI>(definitionLoader());
}

bool Y3DGameClient::interfaceMakesTacticalView() const
{
    // True once a scene for the device view is known; the interface then makes the view itself.
    return Y3DInGameUI::deviceViewScene() != nullptr;
}

std::unique_ptr<Mouse> Y3DGameClient::newMouse()
{
    return std::make_unique<Y3DMouse>();
}

void Y3DGameClient::adjustTextureReduction(int32_t delta)
{
    if (TheWritableGlobalData == nullptr)
        return;
    int32_t& factor = TheWritableGlobalData->textureReductionFactor;
    // The sum is taken in 64 bits so that a very large delta cannot overflow before the clamp. A
    // factor of 3 with delta 5 gives 8 and is stored as 4; a factor of 1 with delta -3 is stored
    // as 0.
    factor = static_cast<int32_t>(std::clamp<int64_t>(int64_t{factor} + delta, 0, 4));
    // Compared with what the renderer uses now, not with the old setting, so a setting that was
    // changed elsewhere but not yet applied is applied here too.
    if (factor != YY3D::Get_Texture_Reduction())
        Y3DDisplay::applyTextureReduction(factor);
}
