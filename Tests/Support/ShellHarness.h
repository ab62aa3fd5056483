#pragma once
// The shell menus' test bench: the window system headless over a display of 800 x 600 with fonts
// (a font's line is its point size), measured display strings and game text whose texts are their
// labels; the function lexicon with the menus' callbacks; the game file system over a temporary
// folder holding the project's layouts (SampleData/Window, then Tests/Fixtures/Menus on top); the
// window-input driver for clicks and keys by window name; a recording transitions handler; the real
// message stream with a recorder of what was appended; the shell; the real game logic (mode, pause,
// endGame) with fakes of the script engine (UI events listed), the in-game interface, the victory conditions, the
// recorder and the game setup; a display with a movie switch. Windows destroyed are freed by
// update().

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Menus/Diplomacy.h"
#include "GameEngine/GameClient/Menus/MenuFunctions.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/Support/LayoutFixtures.h"
#include "Tests/Support/MeasuredDisplayStrings.h"
#include "Tests/Support/RecordingDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Tests {

// A window text as the tests compare it: one byte per UTF-16 unit.
inline std::string narrowText(const UnicodeString& text)
{
    std::string out;
    for (const char16_t* c = text.str(); c != nullptr && *c != 0; ++c)
        out.push_back(static_cast<char>(*c));
    return out;
}

// Transition groups by name: every start, backward play and stop is logged; allDone answers what
// the test says.
class RecordingTransitions final : public GameWindowTransitionsHandler {
public:
    void startGroup(const AsciiString& name, bool immediately) override
    {
        log.push_back(std::string(immediately ? "start " : "queue ") + name.str());
    }
    void playGroupBackwards(const AsciiString& name) override { log.push_back(std::string("back ") + name.str()); }
    void stopGroup(const AsciiString& name, bool skipPending) override
    {
        log.push_back(std::string(skipPending ? "stop+skip " : "stop ") + name.str());
    }
    bool allDone() const override { return done; }

    std::vector<std::string> log;
    bool done = true;
};

// The display, with a movie playing under test control; mode changes are listed ("1024x768") and
// refused while refuseModes is set; a mode list of the test's own (when given), the gamma calls and
// whether several render back ends are registered.
class MovieDisplay final : public RecordingDisplay {
public:
    struct Mode {
        int32_t width, height, depth;
    };
    bool isMoviePlaying() const override { return moviePlaying; }
    int32_t displayModeCount() const override
    {
        return modes.empty() ? RecordingDisplay::displayModeCount() : static_cast<int32_t>(modes.size());
    }
    void displayModeAt(int32_t index, int32_t* width, int32_t* height, int32_t* depth) const override
    {
        if (modes.empty()) {
            RecordingDisplay::displayModeAt(index, width, height, depth);
        } else if (index >= 0 && index < static_cast<int32_t>(modes.size())) {
            *width = modes[index].width;
            *height = modes[index].height;
            *depth = modes[index].depth;
        }
    }
    void setGamma(float gamma, float brightness, float contrast, bool calibrate) override
    {
        (void)brightness, (void)contrast, (void)calibrate;
        gammaCalls.push_back(gamma);
    }
    bool hasSeveralRenderBackends() const override { return severalBackends; }
    std::vector<Mode> modes;
    std::vector<float> gammaCalls;
    bool severalBackends = true;
    bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitDepth, bool windowed) override
    {
        modeRequests.push_back(std::to_string(width) + "x" + std::to_string(height));
        return !refuseModes && RecordingDisplay::setDisplayMode(width, height, bitDepth, windowed);
    }
    bool moviePlaying = false;
    bool refuseModes = false;
    std::vector<std::string> modeRequests;
};

// The script engine's part the menus read: difficulty, the end-of-game countdown and the UI events
// the shell signals.
class MenuScriptEngine final : public ScriptEngine {
public:
    void markObjectsChanged() override {}
    void notifyOfObjectDestruction(Object&) override {}
    bool getObjectsShouldReceiveDifficultyBonus() const override { return false; }
    void update() override {}
    void reset() override {}
    bool isHeldByDebugWindow() const override { return false; }
    bool isTimeFrozen() const override { return false; }
    void continueFromDebugWindow() override {}
    void appendDebugMessage(const char*) override {}
    void setGlobalDifficulty(int32_t value) override { difficulty = value; }
    int32_t getGlobalDifficulty() const override { return difficulty; }
    bool isEndOfGameCountdownRunning() const override { return countdownRunning; }
    void signalUIEvent(const AsciiString& name) override { uiEvents.push_back(name.str()); }

    int32_t difficulty = 1;
    std::vector<std::string> uiEvents;
    bool countdownRunning = false;
};

// The in-game interface's flags and the calls the menus make on it.
class MenuInGameUI final : public InGameUI {
public:
    bool getInputEnabled() const override { return inputEnabled; }
    void setInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void hideDiplomacy() override { calls.push_back("hideDiplomacy"); }
    void closeChat() override { calls.push_back("closeChat"); }
    void hideQuitMenu() override { calls.push_back("hideQuitMenu"); }
    void clearMessages() override { calls.push_back("clearMessages"); }
    void setQuitMenuVisible(bool visible) override { quitMenuVisible = visible; }
    void setQuitting(bool value) override { quitting = value; }
    bool getDrawScrollAnchor() const override { return drawAnchor; }
    void setDrawScrollAnchor(bool on) override { drawAnchor = on; }
    bool getMoveScrollAnchor() const override { return moveAnchor; }
    void setMoveScrollAnchor(bool on) override { moveAnchor = on; }
    void recreateControlBar() override { calls.push_back("recreateControlBar"); }
    void clearMouseOverHint() override { calls.push_back("clearMouseOverHint"); }

    bool drawAnchor = false;
    bool moveAnchor = false;
    bool inputEnabled = true;
    bool quitMenuVisible = false;
    bool quitting = false;
    std::vector<std::string> calls;
};

// Who won or is out, for the local side.
class MenuVictoryConditions final : public VictoryConditionsInterface {
public:
    void update() override {}
    bool localSideWon() const override { return won; }
    bool isLocalPlayerOut() const override { return out; }
    bool won = false;
    bool out = false;
};

// The recorder: recording unless a replay file is set; playbacks and stops are logged.
class MenuRecorder final : public RecorderClass {
public:
    int32_t getMode() const override { return replayFile.isEmpty() ? RECORDING : PLAYBACK; }
    bool isMultiplayer() const override { return false; }
    int32_t getReplayCRCInterval() const override { return 100; }
    int32_t getPlaybackGameMode() const override { return GAME_REPLAY; }
    void update() override {}
    AsciiString getCurrentReplayFilename() const override { return replayFile; }
    void stopRecording() override { log.push_back("stop recording"); }
    bool playbackFile(const AsciiString& fileName) override
    {
        log.push_back(std::string("playback ") + fileName.str());
        return true;
    }
    AsciiString replayFile;
    std::vector<std::string> log;
};

// A game setup with the local player in slot 0.
class MenuGameInfo final : public GameInfo {
public:
    MenuGameInfo()
    {
        for (int i = 0; i < MAX_SLOTS; ++i)
            attachSlot(i, &slots[i]);
    }
    int getLocalSlot() const override { return 0; }
    // A human player in the slot on the team (-1: none).
    void occupy(int slot, int32_t team)
    {
        slots[slot].setState(SLOT_PLAYER);
        slots[slot].setTeam(team);
    }
    GameSlot slots[MAX_SLOTS];
};

// The real message stream; clear() drops what the test has read.
class RecordedStream final : public MessageStream {
public:
    void clear() { destroyAllMessages(); }
};

class ShellHarness : public WindowLayoutTest {
protected:
    ShellHarness()
        : driver(world.manager), m_saved{TheFunctionLexicon, TheTransitionHandler, TheMessageStream,
                                         TheShell,           TheDisplay,           TheGameLogic,
                                         TheScriptEngine,    TheInGameUI,          TheVictoryConditions,
                                         TheRecorder,        TheGameInfo,          TheWritableGlobalData}
    {
        display.setWidth(800);
        display.setHeight(600);
        TheDisplay = &display;
        TheShell = &shell;
        TheGameLogic = &logic;
        TheScriptEngine = &scripts;
        TheInGameUI = &ui;
        TheVictoryConditions = &victory;
        TheRecorder = &recorder;
        TheGameInfo = &gameInfo;
        TheWritableGlobalData = &globals;
        lexicon.init();
        registerMenuFunctions(lexicon);
        TheFunctionLexicon = &lexicon;
        TheTransitionHandler = &transitions;
        TheMessageStream = &stream;
        const char* root = std::getenv("ORVANE_SOURCE_DIR");
        sourcesFound = root != nullptr;
        if (sourcesFound) {
            copyLayouts(std::filesystem::path(root) / "SampleData" / "Window");
            copyLayouts(std::filesystem::path(root) / "Tests" / "Fixtures" / "Menus", "Menus");
        }
    }
    ~ShellHarness() override
    {
        // The quit menu keeps its layouts across calls: none may outlive this window manager.
        destroyQuitMenu();
        destroyDiplomacy();
        addBriefingText(AsciiString(), true);
        diplomacyHooks() = DiplomacyHooks{};
        setDisconnectScreenQuery(nullptr);
        world.manager.destroyAllWindows();
        world.manager.update();
        TheFunctionLexicon = m_saved.lexicon;
        TheTransitionHandler = m_saved.transitions;
        TheMessageStream = m_saved.stream;
        TheShell = m_saved.shell;
        TheDisplay = m_saved.display;
        TheGameLogic = m_saved.logic;
        TheScriptEngine = m_saved.scripts;
        TheInGameUI = m_saved.ui;
        TheVictoryConditions = m_saved.victory;
        TheRecorder = m_saved.recorder;
        TheGameInfo = m_saved.gameInfo;
        TheWritableGlobalData = m_saved.globals;
    }

    // The window of that full name ("MessageBox.wnd:ButtonOk") anywhere.
    GameWindow* find(const char* name) { return findMenuWindow(nullptr, name); }
    // A left click in the middle of the named window (it must be shown and on top there).
    int32_t click(const char* name)
    {
        const ICoord2D at = middleOf(name);
        return driver.click(at.x, at.y);
    }
    // Two clicks in a row on the named window.
    int32_t doubleClick(const char* name)
    {
        const ICoord2D at = middleOf(name);
        driver.click(at.x, at.y);
        return driver.click(at.x, at.y);
    }
    // The mouse moves onto the middle of the named window.
    int32_t hover(const char* name)
    {
        const ICoord2D at = middleOf(name);
        return driver.moveTo(at.x, at.y);
    }
    ICoord2D middleOf(const char* name)
    {
        GameWindow* window = find(name);
        if (window == nullptr) {
            ADD_FAILURE() << "no window " << name;
            return ICoord2D{-1, -1};
        }
        int32_t x = 0, y = 0;
        window->getScreenPosition(&x, &y);
        return ICoord2D{x + window->getWidth() / 2, y + window->getHeight() / 2};
    }
    int32_t key(uint8_t code, bool release) { return driver.key(code, release ? 1 : 0); }
    // Frees the windows destroyed so far.
    void update() { world.manager.update(); }

    // The messages appended to the stream since the last call, by name with their integer and
    // boolean arguments ("MSG_SELF_DESTRUCT true").
    std::vector<std::string> appended()
    {
        std::vector<std::string> lines;
        for (GameMessage* message = stream.getFirstMessage(); message != nullptr; message = message->next()) {
            std::string line = getMessageTypeName(message->getType());
            for (int i = 0; i < message->getArgumentCount(); ++i) {
                if (message->argumentTypeAt(i) == ARG_BOOLEAN)
                    line += message->booleanAt(i) ? " true" : " false";
                else
                    line += " " + std::to_string(message->integerAt(i));
            }
            lines.push_back(line);
        }
        stream.clear();
        return lines;
    }

    FunctionLexicon lexicon;
    RecordingTransitions transitions;
    RecordedStream stream;
    MeasuredDisplayStringManager measured;
    MovieDisplay display;
    GlobalData globals;
    GameLogic logic;
    MenuScriptEngine scripts;
    MenuInGameUI ui;
    MenuVictoryConditions victory;
    MenuRecorder recorder;
    MenuGameInfo gameInfo;
    Shell shell;
    WindowInputDriver driver;
    bool sourcesFound = false;

private:
    void copyLayouts(const std::filesystem::path& from, const std::string& below = "")
    {
        if (!std::filesystem::exists(from))
            return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".wnd")
                continue;
            const std::filesystem::path target =
                std::filesystem::path(folder.path("Window")) / below / std::filesystem::relative(entry.path(), from);
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
        }
    }

    struct {
        FunctionLexicon* lexicon;
        GameWindowTransitionsHandler* transitions;
        MessageStream* stream;
        Shell* shell;
        Display* display;
        GameLogic* logic;
        ScriptEngine* scripts;
        InGameUI* ui;
        VictoryConditionsInterface* victory;
        RecorderClass* recorder;
        GameInfo* gameInfo;
        GlobalData* globals;
    } m_saved;
};

} // namespace Tests
