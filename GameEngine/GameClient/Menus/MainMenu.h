#pragma once
// The main menu ("Menus/MainMenu.wnd"), the first screen of the shell: the first-start reveal, the
// sub-menus switched by transition groups (default, single player, multiplayer, load/replay, a
// faction's difficulty), the campaign start, the map editor start, the hardware hint and mod
// problem popups and the exit. Every window of the layout is optional: a window the file lacks is
// left absent and each use tests for it. Main thread only.
//
// The flags of the first reveal (the menu waits for a key or a mouse move of more than 20 pixels),
// of the first visit and of the popup check live for the whole program run.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <functional>

class CommandLineTarget;
class WindowLayout;

// The shell's first screen.
constexpr const char* MainMenuLayoutFile = "Menus/MainMenu.wnd";
// The program opens on the main menu once the client is up: a start with a window (no -runner),
// without a map (-karte), a replay (-replay) or the map cache build (-buildMapCache) to run.
bool opensOnMainMenu(const CommandLineTarget& switches);

void MainMenuInit(WindowLayout* layout, void* userData);
void MainMenuUpdate(WindowLayout* layout, void* userData);
void MainMenuShutdown(WindowLayout* layout, void* userData);
// The device layer's layout init of the same screen: forwards to MainMenuInit.
void Y3DMainMenuInit(WindowLayout* layout, void* userData);
WindowMsgHandledType MainMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType MainMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

// The difficulty box's start of the current campaign: the campaign manager takes the difficulty
// (0 easy, 1 medium, 2 hard), the map becomes the pending map and the game starts once the menu's
// transitions are done.
void startCampaignWithDifficulty(const AsciiString& mapName, int32_t difficulty);
// The options screen closed: the map borders it hid are shown again.
void restoreMainMenuOverlays();
// A new display size: the shell's screens go, the shell starts again and the main menu is pushed.
void rebuildShellOnMainMenu();

// A display mode as the options screen keeps it.
struct MainMenuDisplayMode {
    int32_t width = 800;
    int32_t height = 600;
    int32_t bitDepth = 32;
    bool windowed = true;
};
// The options screen applied `current` after `previous`: an Ok/Cancel box at (10, 10) asks to keep
// it. Ok keeps it; Cancel asks the display for the previous mode and, only when that works, stores
// "Display.Resolution", refits the tooltip font, rebuilds the shell and pushes the main menu again.
void showResolutionConfirmation(const MainMenuDisplayMode& previous, const MainMenuDisplayMode& current);

// The score screen is up (between its Init and Shutdown): the logo fade does not run meanwhile.
void setMainMenuScoreScreenUp(bool up);

// What the menu asks of the engine about the hardware hint flagged at start (the engine's own
// flag while TheGameEngine exists; nothing flagged without it).
struct MainMenuHardwareHint {
    std::function<bool(int& cores, int& threads)> pending;
    std::function<void()> clear;
};
MainMenuHardwareHint& mainMenuHardwareHint();

// The third integer of the campaign start's MSG_NEW_GAME: 0 in the expansion build, the campaign
// manager's rank points in the base game.
int32_t campaignStartRankArgument(bool expansionBuild, int32_t rankPoints);

// A new program run for the menu: the run-long flags (first reveal, first visit, popup check, the
// first mouse position) start again. Tests use it; the program starts with them set.
void resetMainMenuRun();
