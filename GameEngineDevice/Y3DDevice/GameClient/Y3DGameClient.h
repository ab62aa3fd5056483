#pragma once
// Y3DGameClient: the game client with the device's services: the device window manager, the device
// in-game interface and, in a run with a real main window, the device display (Y3DDisplay) with its
// scenes and tactical view and the terrain visual (TheTerrainVisual) drawn in its 3D scene. Without
// a real window (none, or SDL's "dummy" or "offscreen" video driver), or when no render back end
// starts, it keeps the headless display and view; nothing the simulation reads depends on which.
//
// The terrain visual is the terrain logic's client (terrainClient): the engine hands it over once
// the logic exists. The logic's shroud changes reach the terrain's shroud texture through
// displayShroud.
//
// Main thread.

#include "GameEngine/GameClient/GameClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.h"

#include <memory>
#include <string>

class TerrainClient;
class Y3DRadiusDecalClient;
class Y3DSmudgeManager;
class Y3DSnowManager;
class Y3DTerrainVisual;

class Y3DGameClient : public GameClient {
public:
    Y3DGameClient();
    ~Y3DGameClient() override;

    // The main window and how to start the device on it; set before init. A null window keeps the
    // headless display.
    void setDisplaySetup(Y3DDisplaySetup setup) { m_displaySetup = std::move(setup); }
    // Whether the process's SDL video driver shows windows (not "dummy" or "offscreen").
    static bool hasRealVideoDriver();
    // Whether init makes (or made) the device display: a window and a real video driver.
    bool wantsDeviceDisplay() const;

    // After GameClient::init: the terrain visual on the device display's 3D scene.
    // With the device display also the smudge manager and, last, the snow manager
    // (TheSmudgeManager, TheSnowManager); the client resets and updates the snow.
    void init() override;
    void reset() override;
    void update() override;
    // The scripts' show-weather switch.
    void setWeatherVisible(bool visible) override;

    // The terrain visual (null with the headless display).
    Y3DTerrainVisual* terrainVisual() const { return m_terrainVisual.get(); }
    // What the terrain logic's requests go to (null with the headless display): the terrain visual,
    // and for a new time of day the display's lights as well.
    TerrainClient* terrainClient() const;
    // The device display (null while the headless one runs).
    Y3DDisplay* deviceDisplay() const;

    // The shroud texture's level of a logic cell status: clear (0) ClearAlpha, fogged (1) FogAlpha,
    // anything else ShroudAlpha (255, 0 without global data).
    static uint8_t shroudLevel(int32_t status);
    ShroudTarget* displayShroud() override;
    void addScorchMark(const Coord3D* position, float radius, int32_t scorchType) override;
    // The global data's TextureReductionFactor moves by `delta` within 0..4; a new value goes to the
    // render core, the LOD manager and the terrain (Y3DDisplay::applyTextureReduction).
    void adjustTextureReduction(int32_t delta) override;
    // The client frame duration the display's animation clock and the view step by: whole
    // milliseconds, truncated toward zero (33 from init on).
    // The status circle's colour, red × 65536 + green × 256 + blue, marked changed.
    static void setTeamColor(int32_t red, int32_t green, int32_t blue);
    static void setFrameDuration(float milliseconds);
    static int32_t frameDurationMs();

protected:
    // The device display once its device is up; otherwise the headless display.
    std::unique_ptr<Display> newDisplay() override;
    // A Y3DGameWindowManager (it routes the same and draws nothing on the headless display).
    std::unique_ptr<GameWindowManager> newWindowManager() override;
    // With a device display: the device's display strings and fonts, so windows show their texts.
    // The headless display draws no text and keeps the base's (none).
    std::unique_ptr<DisplayStringManager> newDisplayStringManager() override;
    std::unique_ptr<FontLibrary> newFontLibrary() override;
    // A Y3DInGameUI; on the device display it makes the device tactical view.
    std::unique_ptr<ClientInGameUI> newInGameUI() override;
    bool interfaceMakesTacticalView() const override;
    bool drawsIntoWindow() const override { return deviceDisplay() != nullptr; }
    // A Y3DMouse: the window's mouse with the device's cursor modes.
    std::unique_ptr<Mouse> newMouse() override;

private:
    class TerrainShroud;
    class TerrainRequests;

    Y3DDisplaySetup m_displaySetup;
    bool m_deviceStartFailed = false; // the device display was asked for and did not start
    std::unique_ptr<Y3DTerrainVisual> m_terrainVisual;
    std::unique_ptr<TerrainShroud> m_shroud;
    std::unique_ptr<TerrainRequests> m_terrainRequests;
    // TheRadiusDecalClient while this client exists (unless another was installed first).
    std::unique_ptr<Y3DRadiusDecalClient> m_radiusDecals;
    std::unique_ptr<Y3DSmudgeManager> m_smudgeManager;
    std::unique_ptr<Y3DSnowManager> m_snowManager;
};
