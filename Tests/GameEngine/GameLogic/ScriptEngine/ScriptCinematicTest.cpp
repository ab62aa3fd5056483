// A cinematic on the script demo map: letterbox, two camera moves, cinematic text, music, a popup
// and a team flash, then a script that waits for the camera. Played once against the recording
// client and once against the headless tactical view: the client's calls come in order, the wait
// ends at the frame the camera clock gives, and the per-frame CRCs agree.
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameClient/TacticalViewControl.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptDemoGame.h"
#include "Tests/Support/RecordingLogicAudio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace Cinematic {

using namespace Tests;

// Builds the same two-script game twice and compares what leaves it. The CinematicGame constructor
// fills side 1's script list and swaps its own view and audio queue into the globals; play() then
// steps the logic, flushes the queues and moves what the recorders hold into a CinematicRun,
// labelled with the frame. The test keeps both runs and checks them after the games are gone. Each
// game lives in a scope of its own, because the destructor puts back the globals the next game
// saves in turn.
constexpr uint32_t LAST_FRAME = 80;

// One script parameter as written in a braced list. The literal's type picks the field: 2.0f goes
// to real, 4 to integer, a quoted text to text, and the other two stay empty or zero. The
// constructors are implicit so that one list can mix all three.
struct Value {
    Value(const char* value) : text(value) {}
    Value(int32_t value) : integer(value) {}
    Value(float value) : real(value) {}
    std::string text;
    int32_t integer = 0;
    float real = 0.0f;
};

// Sets the parameters by position and returns the same element, so the call can wrap a new
// expression. Values past the element's last parameter are dropped.
template <typename Element>
Element* filled(Element* element, std::initializer_list<Value> values)
{
    int32_t i = 0;
    for (const Value& value : values) {
        Parameter* parameter = element->getParameter(i++);
        if (parameter == nullptr)
            break;
        // All three fields are written whatever the value's type, so a parameter given as 0.5f
        // ends with an empty string and an intValue of 0.
        parameter->string = AsciiString(value.text.c_str());
        parameter->intValue = value.integer;
        parameter->realValue = value.real;
    }
    return element;
}

// What one game leaves behind. crcs has one entry a frame, entry 0 being frame 1; a
// cameraDoneFrame of 0 means the wait never ended.
struct CinematicRun {
    std::vector<uint32_t> crcs;
    std::vector<std::string> calls; // "FRAME: CALL"
    std::vector<std::string> audio;
    uint32_t cameraDoneFrame = 0;
};

class CinematicGame {
public:
    explicit CinematicGame(bool headless) : game(false)
    {
        GameScriptEngine& engine = *game.engine;
        const ScriptTemplates& templates = engine.templates();
        auto action = [&](const char* name, std::initializer_list<Value> values = {}) {
            return filled(new ScriptAction(templates, templates.findActionByKey(TheNameKeyGenerator->nameToKey(name))),
                          values);
        };
        auto condition = [&](const char* name) {
            return new Condition(templates, templates.findConditionByKey(TheNameKeyGenerator->nameToKey(name)));
        };
        // Links the actions in list order: tail points at the link to fill next, first the head
        // and then the next field of the action just added. An empty list gives null.
        auto chain = [](std::initializer_list<ScriptAction*> actions) {
            ScriptAction* first = nullptr;
            ScriptAction** tail = &first;
            for (ScriptAction* each : actions) {
                *tail = each;
                tail = &each->next;
            }
            return first;
        };
        auto* cinematic = new Script();
        cinematic->name = AsciiString("Cinematic");
        cinematic->orConditions = new OrCondition();
        cinematic->orConditions->firstAnd = condition("CONDITION_TRUE");
        cinematic->trueActions =
            chain({action("CAMERA_LETTERBOX_BEGIN"), action("MOVE_CAMERA_TO", {"ScoutPost", 2.0f, 0.5f, 0.25f, 0.25f}),
                   action("ZOOM_CAMERA", {0.5f, 1.0f, 0.0f, 0.0f}),
                   action("DISPLAY_CINEMATIC_TEXT", {"CINE:Arrival", "Courier-Bold:12[Bold]", 4}),
                   action("MUSIC_SET_TRACK", {"Theme", 0, 1}),
                   action("INGAME_POPUP_MESSAGE", {"POPUP:Arrival", 50, 40, 300, 0}),
                   action("TEAM_FLASH_WHITE", {"teamPlyrHighland", 2}), action("ENABLE_SCRIPT", {"CameraDone"})});
        // Starts inactive and is switched on by the cinematic's last action, after the camera
        // actions have run. CAMERA_MOVEMENT_FINISHED is true while no camera action has set the
        // clock, so an active script could end the letterbox too early.
        auto* done = new Script();
        done->name = AsciiString("CameraDone");
        done->active = false;
        done->orConditions = new OrCondition();
        done->orConditions->firstAnd = condition("CAMERA_MOVEMENT_FINISHED");
        done->trueActions = chain({action("CAMERA_LETTERBOX_END"), action("DEBUG_STRING", {"camera done"})});
        ScriptList* list = game.sides.getSideInfo(1)->getScriptList();
        list->appendScript(cinematic);
        list->appendScript(done);

        flashed = game.harness.create("SampleRover", game.defaultTeam(*game.players.playerAt(1)));
        game.harness.client.hasTacticalView = true;
        // A non-null client.view also tells the destructor that the global view was replaced.
        if (headless) {
            view.init();
            m_savedView = TheTacticalView;
            TheTacticalView = &view;
            game.harness.client.view = &control;
        }
        audio.admitCopies = true;
        m_savedAudio = TheLogicAudioQueue;
        TheLogicAudioQueue = &audioQueue;
        // Keeps the frame of the first "camera done" and ignores repeats. The sink captures this,
        // so the game must stay where it was built.
        engine.setDebugSink([this](const AsciiString& text) {
            if (std::string(text.str()) == "camera done" && run.cameraDoneFrame == 0)
                run.cameraDoneFrame = game.harness.logic.getFrame();
        });
        engine.newMap();
    }
    // Runs before the members are destroyed, so no global is left pointing at the view or the
    // queue held here. Without a headless view m_savedView is null and TheTacticalView is left as
    // it was.
    ~CinematicGame()
    {
        if (game.harness.client.view != nullptr)
            TheTacticalView = m_savedView;
        TheLogicAudioQueue = m_savedAudio;
    }

    CinematicRun play()
    {
        MessageStream messages;
        MessageStream* savedStream = TheMessageStream;
        TheMessageStream = &messages;
        while (game.harness.logic.getFrame() < LAST_FRAME) {
            game.step();
            const uint32_t frame = game.harness.logic.getFrame();
            // Taken before the flushes, so anything a flush changed in the simulation could show
            // from the next frame's value on.
            run.crcs.push_back(game.harness.logic.getCRC());
            // Both queues are emptied before the recorders are read, which gives a request the
            // number of the frame that made it.
            game.harness.queue.flush();
            audioQueue.flush();
            for (const std::string& request : game.harness.client.interfaceRequests)
                run.calls.push_back(std::to_string(frame) + ": " + request);
            // The recorders accumulate; without the clearing, a call would be listed again under
            // the following frames.
            game.harness.client.interfaceRequests.clear();
            // Read after the interface requests, so within a frame the rover's lines follow the
            // client's.
            for (const std::string& line : RecordingClient::fromHandle(flashed->getDrawable())->scriptLooks)
                run.calls.push_back(std::to_string(frame) + ": rover " + line);
            RecordingClient::fromHandle(flashed->getDrawable())->scriptLooks.clear();
            for (const std::string& call : audio.calls)
                run.audio.push_back(std::to_string(frame) + ": " + call);
            audio.calls.clear();
        }
        TheMessageStream = savedStream;
        return run;
    }

    DemoGame game;
    RecordingAudio audio;
    // Holds a reference to audio and so must be declared after it: members are destroyed in
    // reverse order, the queue before its recorder.
    LogicAudioQueue audioQueue{audio};
    HeadlessView view;
    TacticalViewControl control;
    Object* flashed = nullptr;
    CinematicRun run;

private:
    View* m_savedView = nullptr;
    LogicAudioQueue* m_savedAudio = nullptr;
};

void print(const char* title, const CinematicRun& run)
{
    std::printf("%s\n", title);
    for (const std::string& call : run.calls)
        std::printf("  %s\n", call.c_str());
    for (const std::string& call : run.audio)
        std::printf("  audio %s\n", call.c_str());
    std::printf("  camera movement finished at frame %u\n", run.cameraDoneFrame);
}

TEST(ScriptCinematic, LetterboxMovesTextMusicPopupFlash)
{
    CinematicRun recorded;
    CinematicRun headless;
    {
        CinematicGame game(false);
        recorded = game.play();
    }
    {
        CinematicGame game(true);
        headless = game.play();
        // The headless view was moved onto the waypoint (north-up, one world unit a pixel).
        Coord3D at{};
        // Asked while the game is in scope, since its destructor takes the view out of the global.
        // The position starts at 0, so a non-zero x shows the move arrived.
        TheTacticalView->position(&at);
        EXPECT_NE(at.x, 0.0f);
    }
    print("recording client", recorded);
    print("headless view", headless);

    // Frame 1: the cinematic; the move of 2 s is the longer one and ends after 61 frames.
    const std::vector<std::string> expected = {
        "1: hide command bar",
        "1: letterbox on",
        "1: moveCameraTo 140 200 0 2000 500 1 250 250",
        "1: zoomCamera 0.5 1000 0 0",
        "1: cinematic CINE:Arrival font Courier 12 bold 120",
        "1: popup POPUP:Arrival 50 40 300 0",
        "1: rover flash FFFFFF 4",
        "62: show command bar",
        "62: letterbox off",
    };
    // Seconds arrive as milliseconds (2.0 as 2000, 0.25 as 250), the text's 4 as 120 and the
    // flash's 2 as 4.
    EXPECT_EQ(recorded.calls, expected);
    // Started at frame 1 and 61 frames long: 1 + 61 = 62, the frame of the letterbox calls above.
    // The zoom, 1000 against 2000, does not decide it.
    EXPECT_EQ(recorded.cameraDoneFrame, 62u);
    EXPECT_EQ(headless.cameraDoneFrame, 62u);
    // Fatal on a mismatch, because the next lines index both entries.
    ASSERT_EQ(recorded.audio.size(), 2u);
    EXPECT_EQ(recorded.audio[0], "1: remove 4") << "the music playing stops first";
    // rfind from position 0 tests for a prefix; the rest of the line is left open.
    EXPECT_EQ(recorded.audio[1].rfind("1: add Theme logical=0 ", 0), 0u) << recorded.audio[1];
    EXPECT_NE(recorded.audio[1].find(" fade=1 "), std::string::npos) << recorded.audio[1];
    EXPECT_EQ(recorded.audio, headless.audio);
    ASSERT_EQ(recorded.crcs.size(), LAST_FRAME);
    EXPECT_EQ(recorded.crcs, headless.crcs) << "the view changes nothing the simulation computes";
}

} // namespace Cinematic
