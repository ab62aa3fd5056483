#pragma once
// The load screens: what covers the screen while a game is built. The game start makes one by kind
// (makeMenuLoadScreen), calls init once with the game setup and update with each loading step
// (0 to 101), and deletes it when the game is ready. Meanwhile the engine's loop does not run, so
// every update, the movie loops of init and the title wait pump the window messages and draw the
// window system and the display themselves.
//
// Every screen loads its layout ("Menus/<file>.wnd"), shows its first window as the root above the
// others and finds its windows under it by "<file>.wnd:<name>"; a window the layout lacks is
// skipped, and an image or persona that is not found leaves its window as it is. Destruction
// releases the screen's movie, sounds and music and destroys its windows.
//
// The single-player and challenge screens play the mission's intro movie as the backdrop; the bar
// covers the movie and the loading: about 30 checkpoints over the movie raise it from 1 to 23, then
// a loading step p shows (p + 30) / 1.3. A movie ends at its header's last frame, at the stream's
// end, or when its frames' time and 2 s more have passed, so a short or damaged file never holds
// the start; one of fewer than 30 frames has no checkpoints.
//
// Clocks are the engine clock's. Main thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class GameInfo;
class GameWindow;
class VideoBuffer;
class VideoStream;
class WindowLayout;
class WindowVideoManager;
struct GeneralPersona;

// The screen of the kind, as the game start asks for it.
std::unique_ptr<LoadScreen> makeMenuLoadScreen(LoadScreen::Kind kind);

// What every screen shares: its layout and root window, its bar, the window lookup and the base
// step (messages pumped; unless the engine quits, the window manager updated, the display updated
// and drawn, the floating-point state reset).
class MenuLoadScreen : public LoadScreen {
public:
    ~MenuLoadScreen() override;
    void update(int32_t step) override;

    GameWindow* root() const { return m_root; }
    GameWindow* progressBar() const { return m_progressBar; }
    // The window "<layout file>:<name>" under the root; none without it.
    GameWindow* window(const char* name) const;

    // The step a loading percentage shows on a screen whose movie took the bar's first 23.
    static int32_t movieScreenStep(int32_t step) { return (step + 30) * 10 / 13; }

protected:
    // `layoutFile` is the name below "Menus/" ("ShellGameLoadScreen.wnd").
    explicit MenuLoadScreen(const char* layoutFile);
    // Loads the layout, shows its first window as the root on top; with a bar name, the bar at 0.
    void startLayout(const char* barName);
    // Clears the cursor's tooltip (every step does before it draws).
    static void clearCursorTooltip();
    static void setBar(GameWindow* bar, int32_t percent);

    // The intro movie behind the root window. Hooks of a drawn frame: before it advances (with its
    // index), at a checkpoint (the bar value shown), after the window manager's update (with the
    // new index).
    struct MovieHooks {
        std::function<void(int32_t frame)> beforeAdvance;
        std::function<void(int32_t shown)> checkpoint;
        std::function<void(int32_t frame)> afterUpdate;
        // The loop ends while the program is not active, instead of skipping frames.
        bool endWhenInactive = false;
    };
    // Opens the movie and its buffer (false, nothing kept, when either fails).
    bool openMovie(const AsciiString& name);
    void playMovie(const MovieHooks& hooks);
    // Closes the stream, takes the buffer off the root and frees it.
    void closeMovie();
    VideoStream* movie() const { return m_movie; }

    const char* m_layoutFile;
    WindowLayout* m_layout = nullptr;
    GameWindow* m_root = nullptr;
    GameWindow* m_progressBar = nullptr;

private:
    // Closes the movie and destroys the windows.
    void destroyLayout();

    VideoStream* m_movie = nullptr;
    std::unique_ptr<VideoBuffer> m_movieBuffer;
};

// The shell map, replays, saved games: the bar, and on the program's first screen the title wait.
class ShellGameLoadScreen final : public MenuLoadScreen {
public:
    static constexpr uint32_t TitleWaitMs = 3000;
    static constexpr uint32_t TitleRedrawMs = 100;

    ShellGameLoadScreen() : MenuLoadScreen("ShellGameLoadScreen.wnd") {}
    void init(const GameInfo* setup) override;
    void update(int32_t step) override;

    // Whether the next screen shows the title (set when the program starts, cleared by the first).
    static bool isTitlePending();
    static void setTitlePending(bool pending);
};

// A campaign mission: the intro movie with percent text, backdrop by campaign, objective lines and
// cameos; in the base game the briefing script types them over the movie.
class SinglePlayerLoadScreen final : public MenuLoadScreen {
public:
    static constexpr int32_t OBJECTIVE_LINES = 5;
    static constexpr int32_t CAMEOS = 4;

    explicit SinglePlayerLoadScreen(bool expansionBuild);
    ~SinglePlayerLoadScreen() override;
    void init(const GameInfo* setup) override;
    void update(int32_t step) override;

    // The briefing script's step for the movie frame (nothing outside 250..730).
    void runBriefing(int32_t frame);
    AudioHandle ambientHandle() const { return m_ambientHandle; }

private:
    bool m_expansionBuild;
    GameWindow* m_percent = nullptr;
    GameWindow* m_objectives = nullptr;
    std::array<GameWindow*, OBJECTIVE_LINES> m_lineWindows{};
    std::array<UnicodeString, OBJECTIVE_LINES> m_lines;
    std::array<GameWindow*, CAMEOS> m_cameos{};
    AudioEventRTS m_briefingVoice;
    int32_t m_typingLine = 0;
    int32_t m_typingPosition = 0;
    bool m_typingDone = false;
    AudioEventRTS m_ambient{AsciiString("LoadScreenAmbient")};
    AudioHandle m_ambientHandle = 0;
};

// A challenge mission: the versus movie with the two generals' bios typed in, their portrait movies
// and a taunt of the opponent after it.
class ChallengeLoadScreen final : public MenuLoadScreen {
public:
    static constexpr int32_t TYPED_ENTRIES = 8;

    ChallengeLoadScreen();
    ~ChallengeLoadScreen() override;
    void init(const GameInfo* setup) override;
    void update(int32_t step) override;

    // The versus script's step for the movie frame.
    void runVersus(int32_t frame);
    AudioHandle ambientHandle() const { return m_ambientHandle; }

    // The typed entries' character counters, shared by every challenge screen of the run.
    static std::array<int32_t, TYPED_ENTRIES>& typedCounters();

private:
    void playNameSound(const GeneralPersona* persona);

    const GeneralPersona* m_left = nullptr;
    const GeneralPersona* m_right = nullptr;
    std::array<GameWindow*, 6> m_bioLabels{};
    std::array<GameWindow*, TYPED_ENTRIES> m_typed{};
    std::array<UnicodeString, TYPED_ENTRIES> m_typedTexts;
    GameWindow* m_portraitLeft = nullptr;
    GameWindow* m_portraitRight = nullptr;
    GameWindow* m_circleOuter = nullptr;
    GameWindow* m_circleInner = nullptr;
    GameWindow* m_versusBackdrop = nullptr;
    GameWindow* m_overlayVs = nullptr;
    std::unique_ptr<WindowVideoManager> m_videos;
    AudioEventRTS m_ambient{AsciiString("LoadScreenAmbient")};
    AudioHandle m_ambientHandle = 0;
};

// Skirmish and network games: a row per player with name, side, team and bar, the local general,
// the map with its start positions and the faction's load-screen music.
class MultiPlayerLoadScreen final : public MenuLoadScreen {
public:
    static constexpr int32_t ROWS = 8;

    MultiPlayerLoadScreen() : MenuLoadScreen("MultiplayerLoadScreen.wnd") { m_slotRows.fill(-1); }
    ~MultiPlayerLoadScreen() override;
    void init(const GameInfo* setup) override;
    // With a network the local percentage is sent (steps up to 100) and the network served;
    // without one the local row shows it.
    void update(int32_t step) override;
    void setPlayerProgress(int32_t slot, int32_t percent) override;

    // The row of the slot, -1 for none.
    int32_t rowOfSlot(int32_t slot) const { return slot >= 0 && slot < ROWS ? m_slotRows[slot] : -1; }
    GameWindow* rowBar(int32_t row) const { return row >= 0 && row < ROWS ? m_bars[row] : nullptr; }

private:
    std::array<int32_t, ROWS> m_slotRows{};
    std::array<GameWindow*, ROWS> m_bars{};
    int32_t m_localSlot = -1;
};

// Before a network game, while the host sends the map files: a row per human with bar and status,
// the file sent and the time left.
class MapTransferLoadScreen final : public MenuLoadScreen {
public:
    static constexpr int32_t ROWS = 8;
    static constexpr uint32_t FileTimeoutMs = 120'000;

    MapTransferLoadScreen();
    void init(const GameInfo* setup) override;
    // Serves the network when there is one; the bars stay.
    void update(int32_t step) override;

    // Ignored above 100 percent, for a slot outside 0..7 or without a row, and for the percentage
    // shown already; else the row's bar and its status text (the game text of the label).
    void setPlayerTransfer(int32_t slot, int32_t percent, const AsciiString& statusLabel);
    // "MapTransfer:Timeout" with the minutes and seconds (ignored for the seconds shown already).
    void setSecondsLeft(int32_t seconds);
    // "MapTransfer:CurrentFile" with the file name after the path's last backslash.
    void setCurrentFile(const AsciiString& path);

    int32_t rowOfSlot(int32_t slot) const { return slot >= 0 && slot < ROWS ? m_slotRows[slot] : -1; }

private:
    std::array<int32_t, ROWS> m_slotRows{};
    std::array<int32_t, ROWS> m_shownPercent{};
    std::array<GameWindow*, ROWS> m_bars{};
    std::array<GameWindow*, ROWS> m_status{};
    GameWindow* m_currentFile = nullptr;
    GameWindow* m_timeout = nullptr;
    int32_t m_shownSeconds = 0;
};

// Sends one map file on the transfer screen: the file and 120 s shown, then until every receiver
// is done or the time is up, each pass shows the receivers' percentages (slots 1..7, a negative
// answer: the slot receives nothing), the sender's (their minimum), the seconds left, and steps the
// screen. Every pass beats the main-thread watchdog and sleeps `passMs`. True when every receiver
// finished in time; false at the time-out or when the engine quits. It is the lobby's transfer loop
// (runMapFileTransfer) on this screen.
bool sendOneMapFile(MapTransferLoadScreen& screen, const AsciiString& file,
                    const std::function<int32_t(int32_t slot)>& receiverPercent, uint32_t passMs = 30);
