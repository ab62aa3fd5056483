/*
 * Runs the main menu screen: it reveals the menu on first input, switches between sub-menus with
 * transition groups, and starts campaigns, other screens, the options layout or the exit. The
 * handlers share one MainMenuState. Init resolves the windows and sets the starting visibility,
 * Input waits for the reveal, System turns gadget messages into clicks and hovers, and Update
 * finishes what those began once the transitions are done. A click therefore often just sets flags
 * and starts groups, and a later update clears them, plays a remembered pulse or starts the game.
 */
#include "GameEngine/GameClient/Menus/MainMenu.h"

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/Processes.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The windows the menu resolves, in the order of WindowNames.
enum Win : int {
    // Must stay first: resolveWindows finds this window on its own and then searches for the
    // others beneath it, starting at Parent + 1.
    Parent,
    SinglePlayer,
    Multiplayer,
    Skirmish,
    Online,
    Network,
    Options,
    Exit,
    MOTD,
    Kelvar,
    GetUpdate,
    Training,
    Challenge,
    USA,
    ZUV,
    China,
    USARecentSave,
    USALoadGame,
    ZUVRecentSave,
    ZUVLoadGame,
    ChinaRecentSave,
    ChinaLoadGame,
    MultiBack,
    SingleBack,
    LoadReplayBack,
    Replay,
    LoadReplay,
    LoadGame,
    Credits,
    Easy,
    Medium,
    Hard,
    DiffBack,
    LabelVersion,
    MapBorder,
    MapBorder1,
    MapBorder2,
    MapBorder3,
    MapBorder4,
    Ruler,
    FactionTraining,
    FactionTrainingSmall,
    FactionTrainingMedium,
    FactionSkirmish,
    FactionSkirmishSmall,
    FactionSkirmishMedium,
    FactionUS,
    FactionUSSmall,
    FactionUSMedium,
    FactionZUV,
    FactionZUVSmall,
    FactionZUVMedium,
    FactionChina,
    FactionChinaSmall,
    FactionChinaMedium,
    GrowMarker,
    // Not a window but the size of the name, key and window arrays, so new entries go above it.
    WindowCount
};

// Entry i names the window of enum value i, so both lists must be changed together and in the same
// place. A name too few still compiles and leaves a null pointer at the end, which resolveWindows
// would append to a string.
constexpr std::array<const char*, WindowCount> WindowNames = {
    "MainMenuParent",
    "ButtonSinglePlayer",
    "ButtonMultiplayer",
    "ButtonSkirmish",
    "ButtonOnline",
    "ButtonNetwork",
    "ButtonOptions",
    "ButtonExit",
    "ButtonMOTD",
    "ButtonKelvar",
    "ButtonGetUpdate",
    "ButtonTRAINING",
    "ButtonChallenge",
    "ButtonUSA",
    "ButtonZUV",
    "ButtonChina",
    "ButtonUSARecentSave",
    "ButtonUSALoadGame",
    "ButtonZUVRecentSave",
    "ButtonZUVLoadGame",
    "ButtonChinaRecentSave",
    "ButtonChinaLoadGame",
    "ButtonMultiBack",
    "ButtonSingleBack",
    "ButtonLoadReplayBack",
    "ButtonReplay",
    "ButtonLoadReplay",
    "ButtonLoadGame",
    "ButtonCredits",
    "ButtonEasy",
    "ButtonMedium",
    "ButtonHard",
    "ButtonDiffBack",
    "LabelVersion",
    "MapBorder",
    "MapBorder1",
    "MapBorder2",
    "MapBorder3",
    "MapBorder4",
    "MainMenuRuler",
    "WinFactionTraining",
    "WinFactionTrainingSmall",
    "WinFactionTrainingMedium",
    "WinFactionSkirmish",
    "WinFactionSkirmishSmall",
    "WinFactionSkirmishMedium",
    "WinFactionUS",
    "WinFactionUSSmall",
    "WinFactionUSMedium",
    "WinFactionZUV",
    "WinFactionZUVSmall",
    "WinFactionZUVMedium",
    "WinFactionChina",
    "WinFactionChinaSmall",
    "WinFactionChinaMedium",
    "WinGrowMarker",
};

// The comparison is strict and made for each axis alone: from a first x of 100, a move to 120
// reveals nothing and a move to 121 does.
constexpr int32_t RevealDistance = 20; // pixels the mouse must move beyond from its first position
// With 2, the first update lowers the countdown to 1 and the second one finds 1 and starts the
// fade.
constexpr int32_t LogoFadeFrames = 2;  // updates between a later visit's Init and the logo fade

// The pulse groups of pulseFaction 1..5.
const char* pulseGroup(int32_t faction)
{
    switch (faction) {
    case 1: return "MainMenuFactionTraining";
    case 2: return "MainMenuFactionUS";
    case 3: return "MainMenuFactionZUV";
    case 4: return "MainMenuFactionChina";
    case 5: return "MainMenuFactionSkirmish";
    // Covers 0, the value for no faction. MainMenuUpdate tests for this null before it starts a
    // group.
    default: return nullptr;
    }
}

// Holds what must last between the separate callbacks of the screen. MainMenuInit resets the
// fields of a single visit, while resetMainMenuRun resets those that outlive one.
struct MainMenuState {
    // The ids that buttonSelected and buttonHover compare with the id of the message. They are
    // filled even when the windows themselves are not found.
    std::array<int32_t, WindowCount> keys{};
    // Plain pointers that resolveWindows looks up again on each Init. An entry is null when its
    // window was not found, so users go through show() or test it first.
    std::array<GameWindow*, WindowCount> windows{};
    WindowLayout* layout = nullptr;
    // The borders that openOptions itself hid, so that restoreMainMenuOverlays brings back those
    // and not the ones that were hidden already.
    std::vector<GameWindow*> hiddenForOptions;
    // Set when the menu is being left for another screen or quit. buttonSelected then ignores
    // every button until the next MainMenuInit clears the flag.
    bool buttonPushed = false;
    // Holds back the buttons other than Kelvar and Exit until MainMenuUpdate finds the transitions
    // done.
    bool busy = false;
    // Set while a difficulty menu is open or Skirmish has been pushed. It blocks the faction
    // buttons, the single-player back button and the hover pulses.
    bool subMenuOpen = false;
    // A faction button was entered while the menu was busy. Update starts its pulse when the menu
    // is free, unless the mouse leaves first.
    bool pendingPulse = false;
    // A number for pulseGroup, or 0 for none. It also tells backFromDifficultyMenu which faction's
    // difficulty menu is open, so openFaction must set it.
    int32_t pulseFaction = 0;
    // Makes the next difficulty choice open the challenge screen instead of starting a campaign.
    bool challengeChosen = false;
    // The map and the difficulty are settled but the closing transitions still run. MainMenuUpdate
    // starts the game when they end.
    bool campaignStartPending = false;
    AsciiString campaignMap;
    // Kept beside the campaign manager's own choice so that an error can still name a campaign the
    // manager has no data for.
    AsciiString chosenCampaign; // the campaign a faction button asked for
    ScreenLeaving leaving;
    // While this is set the popups wait too, so a box does not open before the logo fade has been
    // started or dropped.
    bool logoFadePending = false;
    int32_t logoFadeCountdown = 0;
    // Asks the next free update for the mod problems box. The hardware hint's OK button sets it,
    // which puts the two boxes one after the other.
    bool modProblemsPending = false;
    bool scoreScreenUp = false;
    // For the whole run.
    bool notShown = true;
    // Separate from notShown: this one ends with the first Init, while notShown lasts until
    // reveal() and can span several Inits.
    bool firstTime = true;
    bool popupsChecked = false;
    bool firstMouseSeen = false;
    int32_t firstMouseX = 0;
    int32_t firstMouseY = 0;
    // The resolution box's modes.
    MainMenuDisplayMode previousMode;
    MainMenuDisplayMode currentMode;
};

MainMenuState& menu()
{
    // Constructed on the first call and then shared by every function here, so there is one menu
    // state for the whole program.
    static MainMenuState state;
    return state;
}

GameWindow* window(Win which)
{
    return menu().windows[which];
}

void show(Win which, bool visible = true)
{
    // A layout without this window is accepted: the call then does nothing.
    if (GameWindow* w = window(which))
        w->hide(!visible);
}

void startGroup(const char* name, bool immediately)
{
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->startGroup(AsciiString(name), immediately);
}

void playBackwards(const char* name)
{
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(name));
}

void stopGroup(const char* name, bool skipToEnd = false)
{
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->stopGroup(AsciiString(name), skipToEnd);
}

bool transitionsDone()
{
    // Without a handler nothing can be running, so this counts as done. Otherwise busy would never
    // clear and a chosen campaign would never start.
    return TheTransitionHandler == nullptr || TheTransitionHandler->allDone();
}

bool shellTransitionDone()
{
    // A missing shell counts as finished for the same reason: the campaign start in MainMenuUpdate
    // waits on this answer.
    return TheShell == nullptr || TheShell->isTransitionDone();
}

void signal(const char* name)
{
    if (TheScriptEngine != nullptr)
        TheScriptEngine->signalUIEvent(AsciiString(name));
}

void setMouseVisible(bool visible)
{
    if (TheMouse != nullptr)
        TheMouse->setVisibility(visible);
}

int32_t logicMode()
{
    return TheGameLogic != nullptr ? TheGameLogic->getGameMode() : GAME_NONE;
}

void pushScreen(const char* file)
{
    if (TheShell != nullptr)
        TheShell->pushScreen(AsciiString(file));
}

void setCampaign(const char* name)
{
    menu().chosenCampaign = AsciiString(name);
    if (TheCampaignManager != nullptr)
        TheCampaignManager->setCampaign(AsciiString(name));
}

void saveSettings()
{
    SettingsStore::save();
}

void resolveWindows()
{
    MainMenuState& state = menu();
    // All keys are computed and all pointers cleared before the search, so when the parent is
    // missing the early return leaves null pointers and not those of an earlier layout.
    for (int i = 0; i < WindowCount; ++i) {
        const std::string name = std::string("MainMenu.wnd:") + WindowNames[i];
        state.keys[i] = menuKey(name.c_str());
        state.windows[i] = nullptr;
    }
    state.windows[Parent] = findMenuWindowById(nullptr, state.keys[Parent]);
    if (state.windows[Parent] == nullptr)
        return;
    for (int i = Parent + 1; i < WindowCount; ++i)
        state.windows[i] = findMenuWindowById(state.windows[Parent], state.keys[i]);
}

// The default menu's buttons: hidden until the reveal flashes them in.
constexpr Win DefaultMenuButtons[] = {SinglePlayer, Multiplayer, LoadReplay, Options, Credits, Kelvar, Exit};

void reveal()
{
    // Called from MainMenuInput on a key or a large enough mouse move, and from MainMenuUpdate in
    // automated runs. Both test notShown first, and clearing it at the end makes the reveal happen
    // once. It also keeps later Inits from hiding the default buttons.
    MainMenuState& state = menu();
    show(MapBorder2);
    startGroup("MainMenuFade", true);
    startGroup("MainMenuDefaultMenu", false);
    // Without that flash (no transitions, or data without the group) they show at once.
    if (TheTransitionHandler == nullptr ||
        TheTransitionHandler->findGroup(AsciiString("MainMenuDefaultMenu")) == nullptr)
        for (Win button : DefaultMenuButtons)
            show(button);
    setMouseVisible(true);
    state.notShown = false;
}

bool isAutomatedRun()
{
    // Any one of these settings is enough. MainMenuUpdate then reveals the menu itself instead of
    // waiting for a key or the mouse.
    const GlobalData* data = TheWritableGlobalData;
    return data != nullptr && (data->fixedTimeStep || !data->automationScript.empty() || data->realInputOff);
}

// ---- popups ----

void showModProblems();

void hardwareHintOk()
{
    // The second box is left to updatePopups in a later update instead of being opened from inside
    // this button callback.
    menu().modProblemsPending = true;
}

// Every "%d" of `format` replaced: the first by `first`, the later ones by `later`.
UnicodeString replaceNumbers(const UnicodeString& format, int first, int later)
{
    std::u16string result;
    // A u16string must not be built from a null pointer, so a null text is turned into an empty
    // string first.
    const std::u16string source = format.str() != nullptr ? std::u16string(format.str()) : std::u16string();
    bool firstDone = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Checking i + 1 keeps a '%' at the very end from reading past the text; it is copied like
        // any other character. With 4 and 8, "%d / %d" becomes "4 / 8".
        if (source[i] == u'%' && i + 1 < source.size() && source[i + 1] == u'd') {
            const std::string number = std::to_string(firstDone ? later : first);
            result.append(number.begin(), number.end());
            firstDone = true;
            // Steps over the 'd', as the loop's own increment passes just the '%'.
            ++i;
            continue;
        }
        result.push_back(source[i]);
    }
    return UnicodeString(result.c_str());
}

void showHardwareHint(int cores, int threads)
{
    UnicodeString body = menuText("ORV:HardwareHintText");
    body.concat(u'\n');
    body.concat(replaceNumbers(menuText("ORV:HardwareHintCpu"), cores, threads));
    body.concat(u"\n\n");
    body.concat(menuText("ORV:HardwareHintOnce"));
    // The hint is cleared and marked as shown before the box is made, so it is used up whether or
    // not the box can be opened.
    if (mainMenuHardwareHint().clear)
        mainMenuHardwareHint().clear();
    markHardwareHintShown();
    if (GameWindow* box = showOkMessageBox(menuText("ORV:HardwareHintTitle"), body, hardwareHintOk))
        fitMessageBoxToText(box);
}

const char* modProblemLabel(int kind)
{
    // Indexed by ModProblem::kind, so the order is part of the meaning. A kind outside 0 to 5
    // gives null, and the problem's line then has no kind text.
    static constexpr std::array<const char*, 6> labels = {
        "ORV:ModProblemMissing", "ORV:ModProblemOtherGame", "ORV:ModProblemUnreadable",
        "ORV:ModProblemPartial", "ORV:ModProblemPackage",   "ORV:ModProblemManifest",
    };
    return kind >= 0 && kind < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(kind)] : nullptr;
}

void showModProblems()
{
    // Cleared before the early returns. If it stayed set with no problems to show, updatePopups
    // would come back here on each update and never get past its first test.
    menu().modProblemsPending = false;
    if (TheArchiveFileSystem == nullptr)
        return;
    const std::vector<ModProblem> problems = TheArchiveFileSystem->getModProblems();
    if (problems.empty())
        return;
    UnicodeString body = menuText("ORV:ModProblemsText");
    for (const ModProblem& problem : problems) {
        const char* label = modProblemLabel(problem.kind);
        // The kind's text is the format, with the number as its one argument; names and details
        // from the mods are only ever arguments.
        UnicodeString kindText;
        if (label != nullptr)
            kindText.format(menuText(label), problem.number);
        UnicodeString line;
        line.format(u"\n%hs: %ls", problem.modName.str(), kindText);
        body.concat(line);
        // The detail is optional and goes in brackets on the same line, as in "name: kind text
        // (detail)".
        if (!problem.detail.isEmpty()) {
            UnicodeString detail;
            detail.format(u" (%hs)", problem.detail.str());
            body.concat(detail);
        }
    }
    if (GameWindow* box = showOkMessageBox(menuText("ORV:ModProblemsTitle"), body, nullptr))
        fitMessageBoxToText(box);
}

void updatePopups()
{
    // Opens at most one box per call. The first check of a run picks the hardware hint if one is
    // pending and the mod problems otherwise; after the hint, its OK button asks for the mod
    // problems through modProblemsPending.
    MainMenuState& state = menu();
    if (state.modProblemsPending && !state.logoFadePending) {
        showModProblems();
        return;
    }
    if (state.popupsChecked || state.logoFadePending)
        return;
    // Set before the test for unattended runs, so that such a run also decides once and does not
    // ask again on each update.
    state.popupsChecked = true;
    const GlobalData* data = TheWritableGlobalData;
    if (data != nullptr && (data->runnerMode || data->quitAfterFrame != 0))
        return;
    int cores = 0, threads = 0;
    // The hook fills cores and threads when it reports a pending hint. An unset hook counts as no
    // hint.
    if (mainMenuHardwareHint().pending && mainMenuHardwareHint().pending(cores, threads))
        showHardwareHint(cores, threads);
    else
        showModProblems();
}

// ---- buttons ----

void quitFromMainMenu()
{
    // Blocks further clicks while the shell and the engine close down.
    menu().buttonPushed = true;
    signal("ShellMainMenuExitPushed");
    if (TheShell != nullptr)
        TheShell->popScreen();
    if (TheGameEngine != nullptr)
        TheGameEngine->setQuitting(true);
    // The shell's background game is a mode other than GAME_NONE as well, so its data is cleared
    // here too and not just that of a real match.
    if (logicMode() != GAME_NONE && TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
}

void startMapEditor()
{
    // The menu's flags are left alone, so the menu stays usable after the editor has started or
    // failed to start. The name is also passed as the program's own first argument.
    const std::string program = "Kelvar.exe";
    // The working folder's program, without a search of PATH.
    if (!Os::spawnProcess("./" + program, {program}))
        showOkMessageBox(menuText("GUI:Kelvar"), menuText("GUI:KelvarLoadFailed"), nullptr);
}

void backFromDifficultyMenu()
{
    // Relies on the number openFaction stored. Hovering cannot change it in the meantime, because
    // buttonHover returns early while subMenuOpen is set. The challenge choice shares number 1
    // with training, so both go back through the training groups.
    switch (menu().pulseFaction) {
    case 1:
        playBackwards("MainMenuDifficultyMenuTrainingBack");
        startGroup("MainMenuSinglePlayerTrainingMenuFromDiff", false);
        break;
    case 2:
        playBackwards("MainMenuDifficultyMenuUSBack");
        startGroup("MainMenuSinglePlayerUSAMenuFromDiff", false);
        break;
    case 3:
        playBackwards("MainMenuDifficultyMenuZUVBack");
        startGroup("MainMenuSinglePlayerZUVMenuFromDiff", false);
        break;
    case 4:
        playBackwards("MainMenuDifficultyMenuChinaBack");
        startGroup("MainMenuSinglePlayerChinaMenuFromDiff", false);
        break;
    default: break;
    }
}

// The campaign game starts once the menu's transitions are done (in Update).
void beginCampaignStart(const AsciiString& mapName)
{
    // Shared by the difficulty buttons and startCampaignWithDifficulty. It starts the shell's
    // reverse animation and the screen fade; MainMenuUpdate waits for both before it uses
    // campaignMap.
    MainMenuState& state = menu();
    state.campaignStartPending = true;
    state.campaignMap = mapName;
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->pendingMapName = mapName;
    if (TheShell != nullptr)
        TheShell->reverseAnimateWindow();
    startGroup("FadeWholeScreen", false);
}

void chooseCampaignDifficulty(int32_t difficulty)
{
    MainMenuState& state = menu();
    // Tested before any state or setting is changed, so a refused choice leaves the menu as it
    // was. The challenge mode skips it because it goes to its own screen and uses no mission map
    // here.
    if (!state.challengeChosen && TheCampaignManager != nullptr && TheCampaignManager->currentMissionMap().isEmpty()) {
        // A campaign the game data lacks (or one without a first mission's map) starts nothing: the
        // difficulty buttons stay for another choice.
        const Campaign* campaign = TheCampaignManager->currentCampaign();
        // The loaded campaign's name is preferred. If the manager has none, the name the button
        // asked for is used, giving for example "Data/INI/Campaign.ini: Campaign USA".
        const std::string what = std::string("Data/INI/Campaign.ini: Campaign ") +
                                 (campaign != nullptr ? campaign->m_name.str() : state.chosenCampaign.str());
        logFormat(LogCategory::Client, LogLevel::Error, "main menu: no mission map for %s", what.c_str());
        showMissingFileMessageBox(AsciiString(what.c_str()));
        return;
    }
    state.busy = true;
    // Saved at once, so the choice is stored even if the game is never started. The script engine,
    // campaign manager and challenge data each get their own copy below.
    setSettingInt("General.CampaignDifficulty", difficulty);
    saveSettings();
    if (TheScriptEngine != nullptr)
        TheScriptEngine->setGlobalDifficulty(difficulty);
    state.buttonPushed = false;
    playBackwards("MainMenuDifficultyMenuBack");
    const AsciiString map = TheCampaignManager != nullptr ? TheCampaignManager->currentMissionMap() : AsciiString();
    if (TheCampaignManager != nullptr)
        TheCampaignManager->setDifficulty(difficulty);
    if (TheChallengeValdors != nullptr)
        TheChallengeValdors->setDifficulty(difficulty);
    // This path returns before beginCampaignStart: pushing the challenge screen replaces starting
    // a game.
    if (state.challengeChosen) {
        // The challenge mode takes its difficulty with its own screen.
        state.subMenuOpen = true;
        pushScreen("Menus/ChallengeMenu.wnd");
        playBackwards("MainMenuDifficultyMenuTraining");
        return;
    }
    beginCampaignStart(map);
}

// A faction button opens its difficulty sub-menu.
struct FactionChoice {
    const char* campaign; // null: the challenge choice keeps the campaign
    const char* group;
    // The faction window that is hidden once its pulse group has been started.
    Win decoration;
    const char* backGroup;
    const char* difficultyGroup;
    // Becomes pulseFaction, so it must match both pulseGroup and the cases of
    // backFromDifficultyMenu.
    int32_t pulse;
    // True starts the pulse group immediately and stops it at its end state in the same step;
    // false lets it play normally.
    bool skipToEnd;
};

void openFaction(const FactionChoice& choice)
{
    // Leads from the single-player menu to a difficulty menu. It does not set busy, so the
    // difficulty buttons can be used right away, while subMenuOpen keeps a second faction from
    // being opened until DiffBack clears it.
    MainMenuState& state = menu();
    if (choice.campaign != nullptr)
        setCampaign(choice.campaign);
    if (choice.skipToEnd) {
        startGroup(choice.group, true);
        stopGroup(choice.group, true);
    } else {
        startGroup(choice.group, false);
    }
    show(choice.decoration, false);
    playBackwards(choice.backGroup);
    startGroup(choice.difficultyGroup, false);
    state.subMenuOpen = true;
    state.pendingPulse = false;
    state.pulseFaction = choice.pulse;
}

// A switch between sub-menus: a border shows, the old group stops, the back group plays backwards
// and the next group starts.
void switchSubMenu(Win border, const char* stop, const char* backwards, const char* next)
{
    MainMenuState& state = menu();
    // Stays set until the groups started below have finished, which keeps a second click from
    // starting another switch halfway through this one.
    state.busy = true;
    state.buttonPushed = false;
    show(border);
    stopGroup(stop);
    playBackwards(backwards);
    startGroup(next, false);
}

void openOptions()
{
    MainMenuState& state = menu();
    // The success path does not reset this; MainMenuUpdate does so when no transition is running.
    // Only the failure path has to clear it by hand.
    state.busy = true;
    signal("ShellMainMenuOptionsPushed");
    // An options screen that cannot be made (the shell tells the user) leaves the menu as it is.
    WindowLayout* options = TheShell != nullptr ? TheShell->getOptionsLayout(true) : nullptr;
    if (options == nullptr) {
        state.busy = false;
        return;
    }
    options->runInit(nullptr);
    options->setHidden(false);
    options->bringForward();
    for (Win border : {MapBorder, MapBorder1, MapBorder2, MapBorder3, MapBorder4}) {
        GameWindow* w = window(border);
        // Borders that are already hidden are not recorded, otherwise closing the options would
        // show borders belonging to other sub-menus.
        if (w != nullptr && !w->isHidden()) {
            w->hide(true);
            state.hiddenForOptions.push_back(w);
        }
    }
}

void exitPressed()
{
    // A windowed game quits without asking. Full screen asks first and passes the same quit
    // function as the "yes" action, so both ways end alike.
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->windowed) {
        quitFromMainMenu();
        return;
    }
    showQuitYesNoMessageBox(menuText("GUI:QuitPopupTitle"), menuText("GUI:QuitPopupMessage"), quitFromMainMenu,
                            nullptr);
}

void buttonSelected(int32_t id)
{
    MainMenuState& state = menu();
    if (state.buttonPushed)
        return;
    // An id of 0 matches no button, even if a key in the table were 0.
    const auto is = [&](Win which) { return id != 0 && id == state.keys[which]; };
    // Any button other than a difficulty ends an earlier challenge choice once the transitions are
    // idle. Challenge, then DiffBack, then USA, then Easy thus starts the USA campaign and not the
    // challenge screen.
    if (transitionsDone() && !is(Easy) && !is(Medium) && !is(Hard))
        state.challengeChosen = false;
    const bool free = !state.busy;
    // The stricter condition for buttons of the single-player menu, which lies beneath an open
    // difficulty menu.
    const bool factionFree = free && !state.subMenuOpen;

    if (is(SinglePlayer)) {
        if (free)
            switchSubMenu(MapBorder, "MainMenuDefaultMenu", "MainMenuDefaultMenuBack", "MainMenuSinglePlayerMenu");
    } else if (is(SingleBack)) {
        // Uses the stricter test because an open difficulty menu must be closed with DiffBack
        // before the single-player menu can be left.
        if (factionFree)
            switchSubMenu(MapBorder2, "MainMenuSinglePlayerMenu", "MainMenuSinglePlayerMenuBack",
                          "MainMenuDefaultMenu");
    } else if (is(Multiplayer)) {
        if (free)
            switchSubMenu(MapBorder1, "MainMenuDefaultMenu", "MainMenuDefaultMenuBack", "MainMenuMultiPlayerMenu");
    } else if (is(MultiBack)) {
        if (free)
            switchSubMenu(MapBorder2, "MainMenuMultiPlayerMenu", "MainMenuMultiPlayerMenuReverse",
                          "MainMenuDefaultMenu");
    } else if (is(LoadReplay)) {
        if (free)
            switchSubMenu(MapBorder3, "MainMenuDefaultMenu", "MainMenuDefaultMenuBack", "MainMenuLoadReplayMenu");
    } else if (is(LoadReplayBack)) {
        if (free)
            switchSubMenu(MapBorder2, "MainMenuLoadReplayMenu", "MainMenuLoadReplayMenuBack", "MainMenuDefaultMenu");
    } else if (is(Replay) || is(LoadGame)) {
        if (free) {
            // busy ends with the transitions, but buttonPushed lasts until the menu's next Init,
            // so no second screen can be pushed over the first.
            state.busy = state.buttonPushed = true;
            show(MapBorder3);
            playBackwards("MainMenuLoadReplayMenuBackTransition");
            pushScreen(is(Replay) ? "Menus/ReplayMenu.wnd" : "Menus/SaveLoad.wnd");
        }
    } else if (is(Credits)) {
        if (free) {
            state.busy = state.buttonPushed = true;
            pushScreen("Menus/CreditsMenu.wnd");
            show(MapBorder2);
            playBackwards("MainMenuDefaultMenu");
        }
    } else if (is(Skirmish)) {
        if (factionFree) {
            // Sets subMenuOpen rather than busy, which also stops the hover pulses of the faction
            // buttons while the skirmish screen is being opened.
            state.buttonPushed = state.subMenuOpen = true;
            show(MapBorder);
            stopGroup("MainMenuFactionSkirmish");
            playBackwards("MainMenuSinglePlayerMenuBackSkirmish");
            pushScreen("Menus/SkirmishGameOptionsMenu.wnd");
            signal("ShellMainMenuSkirmishPushed");
        }
    } else if (is(Network) || is(Online)) {
        if (free) {
            state.busy = state.buttonPushed = true;
            show(MapBorder1);
            playBackwards("MainMenuMultiPlayerMenuTransitionToNext");
            // Both buttons push the same lobby layout. This mode is what tells them apart, so it
            // is set before the push.
            setLobbyInternetMode(is(Online));
            pushScreen("Menus/LanLobbyMenu.wnd");
            signal("ShellMainMenuNetworkPushed");
        }
    } else if (is(Options)) {
        if (free)
            openOptions();
    } else if (is(Kelvar)) {
        startMapEditor();
    } else if (is(Exit)) {
        exitPressed();
    } else if (is(Training)) {
        if (factionFree)
            openFaction({"TRAINING", "MainMenuFactionTraining", FactionTraining, "MainMenuSinglePlayerMenuBackTraining",
                         "MainMenuDifficultyMenuTraining", 1, true});
    } else if (is(Challenge)) {
        if (factionFree) {
            openFaction({nullptr, "MainMenuFactionTraining", FactionTraining, "MainMenuSinglePlayerMenuBackTraining",
                         "MainMenuDifficultyMenuTraining", 1, false});
            // Has to be set after the reset at the top of this function, which has already run for
            // this same click.
            state.challengeChosen = true;
        }
    } else if (is(USA)) {
        if (factionFree)
            openFaction({"USA", "MainMenuFactionUS", FactionUS, "MainMenuSinglePlayerMenuBackUS",
                         "MainMenuDifficultyMenuUS", 2, true});
    } else if (is(ZUV)) {
        if (factionFree)
            openFaction({"ZUV", "MainMenuFactionZUV", FactionZUV, "MainMenuSinglePlayerMenuBackZUV",
                         "MainMenuDifficultyMenuZUV", 3, true});
    } else if (is(China)) {
        if (factionFree)
            openFaction({"China", "MainMenuFactionChina", FactionChina, "MainMenuSinglePlayerMenuBackChina",
                         "MainMenuDifficultyMenuChina", 4, true});
    } else if (is(Easy) || is(Medium) || is(Hard)) {
        // Easy, Medium and Hard become 0, 1 and 2. The 1 that MainMenuUpdate uses without a
        // campaign manager is thus Medium.
        if (free)
            chooseCampaignDifficulty(is(Easy) ? 0 : is(Medium) ? 1 : 2);
    } else if (is(DiffBack)) {
        if (free) {
            // With subMenuOpen cleared below, busy is what holds back the faction buttons until
            // the way back has finished playing.
            state.busy = true;
            setCampaign("");
            backFromDifficultyMenu();
            state.subMenuOpen = false;
        }
    }
}

// Hover of the buttons with script events and of the faction buttons with pulse groups.
void buttonHover(int32_t id, bool entering)
{
    MainMenuState& state = menu();
    struct Signalled {
        Win button;
        const char* highlighted;
        const char* unhighlighted;
    };
    static constexpr Signalled signalled[] = {
        {Online, "ShellMainMenuOnlineHighlighted", "ShellMainMenuOnlineUnhighlighted"},
        {Network, "ShellMainMenuNetworkHighlighted", "ShellMainMenuNetworkUnhighlighted"},
        {Options, "ShellMainMenuOptionsHighlighted", "ShellMainMenuOptionsUnhighlighted"},
        {Exit, "ShellMainMenuExitHighlighted", "ShellMainMenuExitUnhighlighted"},
    };
    // These buttons just send script events. Returning on a match keeps them out of the pulse
    // table below.
    for (const Signalled& entry : signalled)
        if (id != 0 && id == state.keys[entry.button]) {
            signal(entering ? entry.highlighted : entry.unhighlighted);
            return;
        }
    struct Pulsed {
        Win button;
        int32_t pulse;
    };
    // Numbers for pulseGroup, which is why Training and Challenge share 1: they light up the same
    // faction window.
    static constexpr Pulsed pulsed[] = {{Training, 1}, {Challenge, 1}, {Skirmish, 5}, {USA, 2}, {ZUV, 3}, {China, 4}};
    for (const Pulsed& entry : pulsed) {
        if (id == 0 || id != state.keys[entry.button])
            continue;
        // A difficulty menu is in front, and pulseFaction must keep naming its faction for the way
        // back.
        if (state.subMenuOpen)
            return;
        if (entering) {
            // A pulse cannot start during a switch, so it is remembered. Entering USA while busy
            // stores 2, and the first free update starts "MainMenuFactionUS"; leaving before then
            // cancels it.
            if (state.busy) {
                state.pendingPulse = true;
                state.pulseFaction = entry.pulse;
            } else {
                startGroup(pulseGroup(entry.pulse), false);
            }
        } else if (state.busy) {
            if (state.pendingPulse) {
                state.pendingPulse = false;
                state.pulseFaction = 0;
            }
        } else {
            playBackwards(pulseGroup(entry.pulse));
        }
        return;
    }
}

// ---- the resolution box ----

void keepResolution()
{
    // Makes the accepted mode the one a later revert would return to.
    menu().previousMode = menu().currentMode;
}

void revertResolution()
{
    MainMenuState& state = menu();
    // Refers to previousMode, so the assignment to currentMode below does not change the values
    // still being read.
    const MainMenuDisplayMode& mode = state.previousMode;
    // Nothing is recorded or saved unless the display accepted the old mode, so the settings do
    // not name a mode that is not in use.
    if (TheDisplay == nullptr ||
        !TheDisplay->setDisplayMode(static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height),
                                    static_cast<uint32_t>(mode.bitDepth), mode.windowed))
        return;
    state.currentMode = mode;
    if (TheWritableGlobalData != nullptr) {
        TheWritableGlobalData->xResolution = mode.width;
        TheWritableGlobalData->yResolution = mode.height;
    }
    // Fonts are kept by point size; the tooltip's size follows the display width.
    if (TheMouse != nullptr)
        TheMouse->refreshTooltipFont();
    // Stored as width, space, height: 1024 by 768 gives "1024 768".
    setString("Display.Resolution",
              AsciiString((std::to_string(mode.width) + " " + std::to_string(mode.height)).c_str()));
    saveSettings();
    // Comes last, so the new shell is built when the display, the global size and the fonts
    // already agree.
    rebuildShellOnMainMenu();
}

} // namespace

MainMenuHardwareHint& mainMenuHardwareHint()
{
    // Returned by reference, so callers can replace the two hooks. The defaults ask the game
    // engine and report no hint when there is none.
    static MainMenuHardwareHint hint{
        [](int& cores, int& threads) {
            return TheGameEngine != nullptr && TheGameEngine->hardwareHintPending(cores, threads);
        },
        [] {
            if (TheGameEngine != nullptr)
                TheGameEngine->clearHardwareHint();
        },
    };
    return hint;
}

bool opensOnMainMenu(const CommandLineTarget& switches)
{
    // Any one of the four switches is enough to make the answer no.
    return !switches.runnerMode && switches.startMapName.empty() && switches.replayFile.empty() &&
           !switches.buildMapCache;
}

int32_t campaignStartRankArgument(bool expansionBuild, int32_t rankPoints)
{
    // With 5 rank points an expansion build passes 0 and any other build passes 5.
    return expansionBuild ? 0 : rankPoints;
}

void resetMainMenuRun()
{
    // Puts the menu back to how it stands before its first visit. buttonPushed, subMenuOpen,
    // campaignStartPending and leaving are missing here because MainMenuInit clears them on each
    // visit. The window pointers are dropped without being touched, so this can run after the
    // windows are gone.
    MainMenuState& state = menu();
    state.notShown = true;
    state.firstTime = true;
    state.popupsChecked = false;
    state.firstMouseSeen = false;
    state.modProblemsPending = false;
    state.scoreScreenUp = false;
    state.logoFadePending = false;
    state.busy = false;
    state.pendingPulse = false;
    state.pulseFaction = 0;
    state.challengeChosen = false;
    state.hiddenForOptions.clear();
    state.windows.fill(nullptr);
    state.layout = nullptr;
}

void setMainMenuScoreScreenUp(bool up)
{
    // Read by MainMenuUpdate, which drops a pending logo fade while the score screen is up. That
    // also lets waiting popups through.
    menu().scoreScreenUp = up;
}

void MainMenuInit(WindowLayout* layout, void* /*userData*/)
{
    MainMenuState& state = menu();
    state.layout = layout;
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->afterIntro = false;
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    setMouseVisible(true);

    state.buttonPushed = false;
    state.leaving.clear();
    state.campaignStartPending = false;
    state.subMenuOpen = false;
    // Must come before any use of window() below, since the pointers of an earlier visit may
    // belong to a layout that no longer exists.
    resolveWindows();

    if (GameWindow* online = window(Online)) {
        online->setText(menuText("ORV:MainMenuInternet"));
        online->enable(true);
    }
    if (GameWindow* label = window(LabelVersion)) {
        UnicodeString version;
        version.format(u"Orvane %ls", programVersion().getUnicodeVersion());
        setGadgetText(label, version);
    }
    // These windows start hidden on each visit and are shown later by the transitions or by the
    // sub-menu switches. Recent-save and load buttons of the factions are hidden here too, and no
    // code in the menu shows them again.
    for (Win hidden : {MapBorder,
                       MapBorder1,
                       MapBorder2,
                       MapBorder3,
                       MapBorder4,
                       FactionTraining,
                       FactionTrainingSmall,
                       FactionTrainingMedium,
                       FactionSkirmish,
                       FactionSkirmishSmall,
                       FactionSkirmishMedium,
                       FactionUS,
                       FactionUSSmall,
                       FactionUSMedium,
                       FactionZUV,
                       FactionZUVSmall,
                       FactionZUVMedium,
                       FactionChina,
                       FactionChinaSmall,
                       FactionChinaMedium,
                       GrowMarker,
                       USARecentSave,
                       USALoadGame,
                       ZUVRecentSave,
                       ZUVLoadGame,
                       ChinaRecentSave,
                       ChinaLoadGame})
        show(hidden, false);
    // Until the menu is revealed its buttons are not there: the reveal flashes them in, and a click
    // before it would find a button that the flash takes away again.
    if (state.notShown)
        for (Win button : DefaultMenuButtons)
            show(button, false);

    if (layout != nullptr)
        layout->setHidden(false);
    if (TheMapCache != nullptr)
        TheMapCache->refresh();
    if (TheShell != nullptr)
        TheShell->setShellMenuScheme(AsciiString("MainMenu"));
    show(Ruler, false);

    if (state.firstTime) {
        // Overrides the visible pointer set earlier in this function: on the first visit the
        // pointer stays away until reveal() turns it on.
        setMouseVisible(false);
        playBackwards("FadeWholeScreen");
        state.firstTime = false;
    } else {
        // Later visits skip the full-screen fade and hand a short countdown to MainMenuUpdate.
        state.logoFadePending = true;
        state.logoFadeCountdown = LogoFadeFrames;
        show(Ruler);
    }
    if (layout != nullptr)
        layout->bringForward();
    if (TheWindowManager != nullptr && window(Parent) != nullptr)
        TheWindowManager->setFocus(window(Parent));
}

void Y3DMainMenuInit(WindowLayout* layout, void* userData)
{
    // A plain forward, so changes to the setup belong in MainMenuInit and reach both entry points.
    MainMenuInit(layout, userData);
}

void MainMenuUpdate(WindowLayout* layout, void* /*userData*/)
{
    MainMenuState& state = menu();
    const int32_t mode = logicMode();
    // The menu's steps run with the shell's background game or with no game at all, not during a
    // match.
    if (mode != GAME_SHELL && mode != GAME_NONE)
        return;
    if (state.scoreScreenUp)
        state.logoFadePending = false;
    // The window test makes sure the layout was resolved, because reveal() works on its windows
    // and can run just once.
    if (isAutomatedRun() && state.notShown && window(MapBorder2) != nullptr)
        reveal();
    if (state.logoFadePending) {
        if (state.logoFadeCountdown == 1) {
            startGroup("MainMenuDefaultMenuLogoFade", false);
            if (TheWindowManager != nullptr && window(Parent) != nullptr)
                TheWindowManager->setFocus(window(Parent));
            state.logoFadeCountdown = LogoFadeFrames;
            state.logoFadePending = false;
        } else {
            --state.logoFadeCountdown;
        }
    }
    // Done before the pulse check below, so a remembered pulse can start in the same update in
    // which the menu becomes free.
    if (state.busy && transitionsDone())
        state.busy = false;
    updatePopups();
    if (state.pendingPulse && !state.busy) {
        if (const char* group = pulseGroup(state.pulseFaction))
            startGroup(group, false);
        state.pendingPulse = false;
    }
    // Both the shell's reverse animation and the screen fade must be over. The flag is cleared
    // first, so the game is started once.
    if (state.campaignStartPending && shellTransitionDone() && transitionsDone()) {
        state.campaignStartPending = false;
        const int32_t difficulty = TheCampaignManager != nullptr ? TheCampaignManager->difficulty() : 1;
        const int32_t rank = TheCampaignManager != nullptr ? TheCampaignManager->rankPoints() : 0;
        startShellGame(state.campaignMap, true,
                       {GAME_SINGLE_PLAYER, difficulty, campaignStartRankArgument(isExpansionBuild(), rank)});
        // The shell's animations already played backwards with the difficulty choice.
        state.leaving.setPending();
    } else if (!state.leaving.isPending()) {
        // No campaign is ready and the screen is not leaving, so there is nothing to advance.
        return;
    }
    state.leaving.update(layout);
}

void MainMenuShutdown(WindowLayout* layout, void* userData)
{
    MainMenuState& state = menu();
    state.hiddenForOptions.clear();
    // A pending campaign start still needs MainMenuUpdate to launch the game, which then marks the
    // leaving itself. The normal shutdown is therefore held back in that case, unless an immediate
    // one is asked for.
    if (shutdownImmediately(userData) || !state.campaignStartPending)
        state.leaving.shutdown(layout, userData);
}

WindowMsgHandledType MainMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    // Messages claimed by the shared screen handling must not reach the button code, so this test
    // comes first.
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_GADGET_ENTERING:
    case WMSG_GADGET_LEAVING: buttonHover(controlWindowId(data1), message == WMSG_GADGET_ENTERING); return MSG_HANDLED;
    case WMSG_SELECTED: buttonSelected(controlWindowId(data1)); return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType MainMenuInput(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                   WindowMsgData /*data2*/)
{
    MainMenuState& state = menu();
    // Input matters here just until the reveal. Afterwards it is passed on untouched.
    if (!state.notShown)
        return MSG_IGNORED;
    if (message == WMSG_KEY) {
        reveal();
        return MSG_HANDLED;
    }
    if (message != WMSG_MOUSE_POSITION)
        return MSG_IGNORED;
    // The position is packed into one value, x in the low 16 bits and y in the next 16: 0x00500064
    // gives x 100 and y 80.
    const int32_t x = static_cast<int32_t>(data1 & 0xFFFFu);
    const int32_t y = static_cast<int32_t>((data1 >> 16) & 0xFFFFu);
    // Position 0,0 is skipped and so cannot become the starting point from which the distance is
    // measured.
    if (x == 0 && y == 0)
        return MSG_IGNORED;
    // The first position is just remembered, so a pointer that already rests over the window does
    // not reveal the menu.
    if (!state.firstMouseSeen) {
        state.firstMouseSeen = true;
        state.firstMouseX = x;
        state.firstMouseY = y;
        return MSG_IGNORED;
    }
    // Measured from the first position and not from the previous one, so a slow movement adds up
    // and still reveals the menu.
    if (std::abs(x - state.firstMouseX) > RevealDistance || std::abs(y - state.firstMouseY) > RevealDistance) {
        reveal();
        return MSG_HANDLED;
    }
    return MSG_IGNORED;
}

void startCampaignWithDifficulty(const AsciiString& mapName, int32_t difficulty)
{
    // Set before the start is queued, because MainMenuUpdate reads the difficulty back from the
    // manager. Unlike the difficulty buttons, this path neither saves the setting nor checks that
    // the map name is filled.
    if (TheCampaignManager != nullptr)
        TheCampaignManager->setDifficulty(difficulty);
    beginCampaignStart(mapName);
}

void rebuildShellOnMainMenu()
{
    if (TheShell == nullptr)
        return;
    // A new shell for the new size: every screen goes, then the main menu comes back.
    TheShell->reset();
    TheShell->init();
    TheShell->pushScreen(AsciiString(MainMenuLayoutFile));
}

void restoreMainMenuOverlays()
{
    for (GameWindow* hidden : menu().hiddenForOptions)
        hidden->hide(false);
    // Emptying the list makes a second call harmless and lets the next opening of the options
    // start afresh.
    menu().hiddenForOptions.clear();
}

void showResolutionConfirmation(const MainMenuDisplayMode& previous, const MainMenuDisplayMode& current)
{
    MainMenuState& state = menu();
    // The box's callbacks take no arguments, so both modes are stored before it opens: OK keeps
    // the current one and Cancel goes back to the previous one.
    state.previousMode = previous;
    state.currentMode = current;
    UnicodeString body = menuText("GUI:Resolution");
    UnicodeString size;
    size.format(u": %dx%d\n", current.width, current.height);
    body.concat(size);
    if (GameWindow* box = showOkCancelMessageBox(menuText("GUI:Resolution"), body, keepResolution, revertResolution))
        box->setPosition(10, 10);
}
