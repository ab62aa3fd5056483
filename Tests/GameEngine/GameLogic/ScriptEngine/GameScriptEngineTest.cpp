// The game's script engine: the end-of-game countdown and what a reset and a new map do to it.
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"

#include <gtest/gtest.h>

namespace {

// The walk only reads the list and removes nothing, so the count runs over the whole test: a later
// 1 still includes the message of the first countdown.
int clearMessages(const MessageStream& stream)
{
    int count = 0;
    for (const GameMessage* message = stream.getFirstMessage(); message != nullptr; message = message->next())
        count += message->getType() == MSG_CLEAR_GAME_DATA ? 1 : 0;
    return count;
}

TEST(GameScriptEngineTest, TheEndOfGameCountdownEndsTheGameOnceAfter120Frames)
{
    MessageStream* saved = TheMessageStream;
    LogicToClient* savedQueue = TheLogicToClient;
    TheMessageStream = nullptr;
    {
        MessageStream stream;
        // The game ends on the main thread: the countdown queues the message for the client.
        LogicToClient queue;
        // The queue has to be the global one before the countdown runs out, because that is where
        // the script engine posts its message.
        TheLogicToClient = &queue;
        GameScriptEngine scripts;
        scripts.newMap();
        for (int frame = 0; frame < 10; ++frame)
            scripts.update();
        EXPECT_EQ(scripts.getEndGameTimer(), -1);
        EXPECT_EQ(clearMessages(stream), 0) << "no countdown runs by itself";

        scripts.beginEndOfGameCountdown();
        // Starting at 1 gives 119 updates, one short of the 120 of END_OF_GAME_FRAMES; the single
        // update after the checks is the 120th.
        for (int frame = 1; frame < GameScriptEngine::END_OF_GAME_FRAMES; ++frame)
            scripts.update();
        // Without this flush a message posted too early would still sit in the queue and the zero
        // below would prove nothing.
        queue.flush();
        EXPECT_EQ(clearMessages(stream), 0) << "frame 119 of the countdown";
        scripts.update();
        EXPECT_EQ(clearMessages(stream), 0) << "posted to the client, not sent from the logic";
        queue.flush();
        EXPECT_EQ(clearMessages(stream), 1);
        for (int frame = 0; frame < 5; ++frame)
            scripts.update();
        queue.flush();
        EXPECT_EQ(clearMessages(stream), 1) << "the countdown stays run out";
        EXPECT_EQ(scripts.getEndGameTimer(), 0);

        // A reset and a new map both switch a running countdown off.
        for (const bool viaReset : {true, false}) {
            // One update makes sure the countdown is really running before it is switched off. The
            // 120 updates that follow would be enough to finish it, so a count still at 1 shows
            // that it was cancelled.
            scripts.beginEndOfGameCountdown();
            scripts.update();
            if (viaReset)
                scripts.reset();
            else
                scripts.newMap();
            for (int frame = 0; frame < GameScriptEngine::END_OF_GAME_FRAMES; ++frame)
                scripts.update();
            queue.flush();
            EXPECT_EQ(clearMessages(stream), 1) << viaReset;
        }
    }
    // The globals are put back after the inner block has destroyed the local stream, queue and
    // engine, so later tests do not see pointers to them.
    TheMessageStream = saved;
    TheLogicToClient = savedQueue;
}

} // namespace
