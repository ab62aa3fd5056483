// The script demo map's actions over a whole game: the scout made at its waypoint, the reveal, the
// pond rising over five seconds, the rover made unbuildable and the victory with the end of the game
// 120 frames later. Saved while the pond rises and loaded, the game goes on as the unsaved one, with
// and without drawables.
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptDemoGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace DemoActions {

using namespace Tests;

constexpr uint32_t SAVE_FRAME = 75; // the pond is rising
constexpr uint32_t LAST_FRAME = 340;

// What the game showed, frame by frame: the per-frame state, the client requests and the frames at
// which the game's end was asked for.
struct DemoRun {
    std::vector<FrameState> states;
    std::vector<std::pair<uint32_t, std::string>> requests;
    std::vector<uint32_t> gameEnds;
    std::string objects; // the object dump at the last frame
};

std::string objectDump(const GameLogic& logic)
{
    std::string dump;
    for (const Object* object = logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
        char position[64];
        std::snprintf(position, sizeof(position), "(%.1f, %.1f)", static_cast<double>(object->getPosition()->x),
                      static_cast<double>(object->getPosition()->y));
        dump += std::string(object->getName().str()) + " " + object->getTemplate()->getName().str() + " " + position +
                " " + (object->getTeam() != nullptr ? object->getTeam()->getPrototypeName().str() : "-") + "\n";
    }
    return dump;
}

// Runs the game to LAST_FRAME, the client's queue emptied after every frame.
void play(DemoGame& game, DemoRun& run)
{
    MessageStream messages;
    MessageStream* savedStream = TheMessageStream;
    TheMessageStream = &messages;
    while (game.harness.logic.getFrame() < LAST_FRAME) {
        game.step();
        const uint32_t frame = game.harness.logic.getFrame();
        run.states.push_back({game.harness.logic.getCRC(), saveBlock(*game.engine), game.pondHeight()});
        game.harness.queue.flush();
        for (const std::string& request : game.harness.client.interfaceRequests)
            run.requests.emplace_back(frame, request);
        game.harness.client.interfaceRequests.clear();
        while (GameMessage* message = messages.getFirstMessage()) {
            if (message->getType() == MSG_CLEAR_GAME_DATA)
                run.gameEnds.push_back(frame);
            delete message; // unlinks itself
        }
    }
    run.objects = objectDump(game.harness.logic);
    TheMessageStream = savedStream;
}

DemoRun unsavedRun(bool drawables)
{
    DemoGame game(true);
    if (!drawables)
        TheThingClient = nullptr; // the harness puts the slot back
    DemoRun run;
    play(game, run);
    int32_t buildable = -1;
    EXPECT_TRUE(game.harness.logic.getBuildableStatusOverride(game.harness.thing("SampleRover"), buildable));
    EXPECT_EQ(buildable, 2) << "rovers can no longer be built";
    // The post is revealed for the highland player (mask bit 1) and the look is let go at once.
    EXPECT_EQ(game.harness.partition.areaCalls,
              (std::vector<std::string>{"look 140.0 200.0 100.0 0 0002", "unlook 140.0 200.0 100.0 0 0002"}));
    return run;
}

TEST(ScriptDemoActions, CreationRevealWaterAndVictory)
{
    const DemoRun unsaved = unsavedRun(true);
    EXPECT_EQ(unsaved.objects, "Scout1 SampleRover (140.0, 200.0) teamPlyrHighland\n");

    // The pond rises from 5 to 30 over 150 frames and stays there.
    ASSERT_EQ(unsaved.states.size(), LAST_FRAME);
    EXPECT_EQ(unsaved.states[0].pond, 5.0f);
    EXPECT_LT(unsaved.states[148].pond, 30.0f) << "frame 149";
    EXPECT_EQ(unsaved.states[150].pond, 30.0f) << "frame 151";
    EXPECT_EQ(unsaved.states.back().pond, 30.0f);

    // The victory's requests come last; the game's end is asked for 120 frames later.
    ASSERT_GE(unsaved.requests.size(), 3u);
    const auto& [victoryFrame, window] = unsaved.requests.back();
    EXPECT_EQ(window, "load window Menus/Victorious.wnd");
    EXPECT_EQ(victoryFrame, 211u);
    EXPECT_EQ(unsaved.gameEnds, std::vector<uint32_t>{victoryFrame + 120});

    // Without drawables the game is the same.
    const DemoRun headless = unsavedRun(false);
    EXPECT_TRUE(headless.states == unsaved.states);
    EXPECT_EQ(headless.requests, unsaved.requests);

    SavedDemo saved;
    {
        DemoGame game(true);
        std::vector<FrameState> before;
        game.runTo(SAVE_FRAME, before);
        ASSERT_TRUE(std::vector<FrameState>(unsaved.states.begin(), unsaved.states.begin() + SAVE_FRAME) == before);
        EXPECT_GT(game.pondHeight(), 5.0f);
        EXPECT_LT(game.pondHeight(), 30.0f) << "saved while the pond rises";
        saved = game.save();
    }
    for (const bool drawables : {true, false}) {
        DemoGame loaded(false);
        if (!drawables)
            TheThingClient = nullptr;
        loaded.load(saved);
        DemoRun resumed;
        play(loaded, resumed);
        ASSERT_EQ(resumed.states.size(), LAST_FRAME - SAVE_FRAME);
        for (std::size_t i = 0; i < resumed.states.size(); ++i)
            ASSERT_TRUE(resumed.states[i] == unsaved.states[SAVE_FRAME + i]) << "frame " << SAVE_FRAME + 1 + i;
        EXPECT_EQ(resumed.objects, unsaved.objects);
        EXPECT_EQ(resumed.gameEnds, unsaved.gameEnds);
        EXPECT_EQ(resumed.requests.back(), unsaved.requests.back());
    }
}

} // namespace DemoActions
