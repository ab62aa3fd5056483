/*
 * Stands in for the services that the logic frame talks to, so a test can set what they answer and
 * check what was called, in which order. Building a LogicFrameServices saves the current global
 * service pointers and points them at its own fakes; destroying it puts the saved pointers back.
 * Answers come from public fields that the test sets directly. Calls whose order matters append a
 * line to the shared logicCalls() list, while other results stay in fields of the fake concerned.
 * LogicTestHarness clears that list when it is constructed, so build the harness before making
 * calls to be checked.
 */
#pragma once
// Recording fakes of the services around the logic frame (recorder, network, match setup, view,
// display, client, interface, mouse, string table, message stream, command list, particles and the
// per-frame stores), installed in their slots for the life of a LogicFrameServices and restored
// after. Frame-level calls go to logicCalls() in call order.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/NetworkStub.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tests {

class FakeRecorder : public RecorderClass {
public:
    int32_t getMode() const override { return mode; }
    bool isMultiplayer() const override { return multiplayer; }
    int32_t getReplayCRCInterval() const override { return replayCRCInterval; }
    int32_t getPlaybackGameMode() const override { return playbackGameMode; }
    void update() override { logicCalls().push_back("recorder"); }
    // Keeps the CRC and the player in call order; whether the message came from playback is not
    // recorded, so a test cannot tell the two apart here.
    void handleCRCMessage(uint32_t crc, int32_t player, bool fromPlayback) override
    {
        crcMessages.push_back({crc, player});
        (void)fromPlayback;
    }
    void markPlaybackFinished() override { playbackFinished = true; }
    std::vector<std::pair<uint32_t, int32_t>> crcMessages;
    bool playbackFinished = false;
    int32_t mode = RECORDING;
    bool multiplayer = false;
    int32_t replayCRCInterval = 100;
    int32_t playbackGameMode = 0;
};

// Slots run from 0 to 7. The queries that take a slot check the range first and answer false or an
// empty name outside it, so the logic may probe any number.
class FakeNetwork : public NetworkStub {
public:
    void quitGame() override { logicCalls().push_back("network leave"); }
    UnicodeString getPlayerName(int32_t slot) const override
    {
        return slot >= 0 && slot < 8 ? names[slot] : UnicodeString();
    }
    int32_t getNumPlayers() const override { return players; }
    bool sawCRCMismatch() const override { return mismatch; }
    // Sets the flag that sawCRCMismatch() answers from then on, and logs on every call, so a
    // repeated report shows up as a second line in logicCalls().
    void setSawCRCMismatch() override
    {
        mismatch = true;
        logicCalls().push_back("crc mismatch window");
    }
    bool isPlayerConnected(int32_t slot) const override { return slot >= 0 && slot < 8 && connected[slot]; }
    bool hasLeftGame() const override { return gameEnded; }
    bool isStreaming() const override { return streamed; }
    bool isSlotInStream(int32_t slot) const override { return slot >= 0 && slot < 8 && rejoining[slot]; }
    // Only notes the slot. `rejoining` is left as it is, so isSlotInStream() goes on answering
    // true until the test clears the entry.
    void markSlotLeftStream(int32_t slot) override { rejoinCRCs.push_back(slot); }

    bool connected[8] = {};
    bool rejoining[8] = {};
    UnicodeString names[8];
    std::vector<int32_t> rejoinCRCs;
    bool mismatch = false;
    // Independent of `connected`: a test that changes the number of players has to set the
    // connected slots itself.
    int32_t players = 2;
    bool gameEnded = false;
    bool streamed = false;
};

// By default time runs and the camera has finished moving, so the view holds nothing up unless a
// test changes a field.
class FakeView : public HeadlessView {
public:
    bool isTimeFrozen() const override { return timeFrozen; }
    bool isCameraMovementFinished() const override { return cameraFinished; }
    bool timeFrozen = false;
    bool cameraFinished = true;
};

class FakeDisplay : public HeadlessDisplay {
public:
    bool isMoviePlaying() const override { return moviePlaying; }
    bool moviePlaying = false;
};

class FakeInGameUI : public InGameUI {
public:
    bool getInputEnabled() const override { return inputEnabled; }
    // Logs every call, even one that leaves the state unchanged, so two calls with true give two
    // "input on" lines.
    void setInputEnabled(bool enabled) override
    {
        inputEnabled = enabled;
        logicCalls().push_back(enabled ? "input on" : "input off");
    }
    void hideDiplomacy() override { logicCalls().push_back("hide diplomacy"); }
    void closeChat() override { logicCalls().push_back("close chat"); }
    void hideQuitMenu() override { logicCalls().push_back("hide quit menu"); }
    bool areRadarSoundsSilenced() const override { return false; }
    bool inputEnabled = true;
};

class RecordingControlBar : public ControlBar {
public:
    void hidePromotionWindow() override { logicCalls().push_back("hide promotion"); }
    void hidePurchaseWindow() override { logicCalls().push_back("hide purchase"); }
};

class RecordingShell : public Shell {
public:
    void showScoreScreen() override { logicCalls().push_back("score screen"); }
    void hideForNewGame() override { logicCalls().push_back("shell set aside"); }
};

class RecordingWindowManager : public GameWindowManager {
public:
    // Logs the button before its parent, as "select Button of Parent", and answers false whatever
    // the names are.
    bool sendGadgetSelected(const AsciiString& parent, const AsciiString& button) override
    {
        logicCalls().push_back("select " + std::string(button.str()) + " of " + parent.str());
        return false;
    }
    // The detail is added after a colon only when there is one: title T, text X and detail D give
    // "message box T X: D", and without the detail "message box T X".
    void messageBoxOk(const AsciiString& title, const AsciiString& text, const std::string& detail) override
    {
        logicCalls().push_back("message box " + std::string(title.str()) + " " + text.str() +
                               (detail.empty() ? "" : ": " + detail));
    }
};

class RecordingStats : public StatsCollector {
public:
    void update() override { logicCalls().push_back("statistics"); }
    void writeFinalReport() override { logicCalls().push_back("final statistics"); }
};

class RecordingScriptActions : public ScriptActionsInterface {
public:
    void closeWindows(bool) override { logicCalls().push_back("script windows closed"); }
};

// Plain state with no logging: visibility and cursor changes do not appear in logicCalls(), so
// check the fields instead.
class FakeMouse : public Mouse {
public:
    bool getVisibility() const override { return visible; }
    void setVisibility(bool value) override { visible = value; }
    void setCursor(int32_t kind) override { cursor = kind; }
    bool visible = true;
    int32_t cursor = 0;
};

// The real message stream; tests read and clear what the logic appended.
class InspectableMessageStream : public MessageStream {
public:
    // Lists the messages from first to last without removing them. The pointers refer to the
    // stream's own messages, so take a new list after the stream has been emptied.
    std::vector<const GameMessage*> messages() const
    {
        std::vector<const GameMessage*> list;
        for (const GameMessage* message = getFirstMessage(); message != nullptr; message = message->next())
            list.push_back(message);
        return list;
    }
    using GameMessageList::destroyAllMessages;
};

// The real command list, with its reset recorded in the frame's call order.
class RecordingCommandList : public CommandList {
public:
    void reset() override
    {
        // The real reset runs first, so anything it logs itself would come before the "command
        // list reset" line.
        CommandList::reset();
        logicCalls().push_back("command list reset");
    }
};

class FakeParticles : public HeadlessParticleSystemManager {
public:
    int32_t getParticleSystemCount() const override { return systems; }
    int32_t getParticleCount() const override { return particles; }
    int32_t systems = 0;
    int32_t particles = 0;
};

// One recording update for every per-frame store.
template <typename Store>
class RecordingStore : public Store {
public:
    // Keeps the pointer, not a copy of the text, so the name must outlive the store; the string
    // literals used below do.
    explicit RecordingStore(const char* name) : name(name) {}
    // Replaces the store's own update without calling it: the frame's call order is recorded, but
    // the store's per-frame work does not run. Its other methods are inherited unchanged.
    void update() override { logicCalls().push_back(name); }
    const char* name;
};

class LogicFrameServices {
public:
    // The initialiser fills Saved by position, so its order must match the order of the fields
    // there. Members are initialised in declaration order, which puts m_saved last: the slots are
    // read once the fakes exist and before the body overwrites them.
    LogicFrameServices()
        : m_saved{TheRecorder,          TheNetwork,        TheGameInfo,    TheTacticalView,
                  TheDisplay,           TheGameClient,     TheInGameUI,    TheMouse,
                  TheGameText,          TheMessageStream,  TheCommandList, TheParticleSystemManager,
                  TheStatsCollector,    TheBuildAssistant, TheWeaponStore, TheLocomotorStore,
                  TheVictoryConditions, TheControlBar,     TheShell,       TheWindowManager,
                  TheScriptActions}
    {
        TheRecorder = &recorder;
        TheNetwork = &network;
        TheGameInfo = &gameInfo;
        TheTacticalView = &view;
        TheDisplay = &display;
        TheGameClient = &client;
        TheInGameUI = &ui;
        TheMouse = &mouse;
        TheGameText = &text;
        TheMessageStream = &messages;
        TheCommandList = &commands;
        TheParticleSystemManager = &particles;
        TheStatsCollector = &stats;
        TheBuildAssistant = &build;
        TheWeaponStore = &weapons;
        TheLocomotorStore = &locomotors;
        TheVictoryConditions = &victory;
        TheControlBar = &controlBar;
        TheShell = &shell;
        TheWindowManager = &windows;
        TheScriptActions = &scriptActions;
    }
    // The body runs before the members are destroyed, so no slot is left pointing at a fake that
    // is gone. When two of these are nested, the inner one must go first, or the outer one's
    // pointers would be put back after their fakes have died.
    ~LogicFrameServices()
    {
        TheRecorder = m_saved.recorder;
        TheNetwork = m_saved.network;
        TheGameInfo = m_saved.gameInfo;
        TheTacticalView = m_saved.view;
        TheDisplay = m_saved.display;
        TheGameClient = m_saved.client;
        TheInGameUI = m_saved.ui;
        TheMouse = m_saved.mouse;
        TheGameText = m_saved.text;
        TheMessageStream = m_saved.messages;
        TheCommandList = m_saved.commands;
        TheParticleSystemManager = m_saved.particles;
        TheStatsCollector = m_saved.stats;
        TheBuildAssistant = m_saved.build;
        TheWeaponStore = m_saved.weapons;
        TheLocomotorStore = m_saved.locomotors;
        TheVictoryConditions = m_saved.victory;
        TheControlBar = m_saved.controlBar;
        TheShell = m_saved.shell;
        TheWindowManager = m_saved.windows;
        TheScriptActions = m_saved.scriptActions;
    }
    // The global slots point at the members of this very object, and a copy would restore them a
    // second time when it went.
    LogicFrameServices(const LogicFrameServices&) = delete;
    LogicFrameServices& operator=(const LogicFrameServices&) = delete;

    FakeRecorder recorder;
    FakeNetwork network;
    GameInfo gameInfo;
    FakeView view;
    FakeDisplay display;
    // The real client: tests that make it the queue's target see it carry requests out.
    GameClient client;
    FakeInGameUI ui;
    FakeMouse mouse;
    FakeGameText text;
    InspectableMessageStream messages;
    RecordingCommandList commands;
    FakeParticles particles;
    RecordingStats stats;
    RecordingStore<BuildAssistant> build{"build assistant"};
    RecordingStore<WeaponStore> weapons{"weapons"};
    RecordingStore<LocomotorStore> locomotors{"locomotors"};
    RecordingStore<VictoryConditionsInterface> victory{"victory"};
    RecordingControlBar controlBar;
    RecordingShell shell;
    RecordingWindowManager windows;
    RecordingScriptActions scriptActions;

private:
    // Holds borrowed pointers, possibly null, that are only put back and never deleted. A new
    // service needs a field here, an entry at the same position in the constructor's initialiser,
    // an assignment in its body and another in the destructor.
    struct Saved {
        RecorderClass* recorder;
        NetworkInterface* network;
        GameInfo* gameInfo;
        View* view;
        Display* display;
        GameClient* client;
        InGameUI* ui;
        Mouse* mouse;
        GameTextInterface* text;
        MessageStream* messages;
        CommandList* commands;
        ParticleSystemManager* particles;
        StatsCollector* stats;
        BuildAssistant* build;
        WeaponStore* weapons;
        LocomotorStore* locomotors;
        VictoryConditionsInterface* victory;
        ControlBar* controlBar;
        Shell* shell;
        GameWindowManager* windows;
        ScriptActionsInterface* scriptActions;
    } m_saved;
};

} // namespace Tests
