// The return feed over a replay that is still being written: whole records only, a cut record read
// again once the writer finished it, and a file that cannot be a running replay offering nothing.

#include "Tests/Support/RunningReplayFeed.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "Tests/Support/FakeLockstepHost.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A replay being written: header first, then records appended as a recording appends them.
class RunningReplay {
public:
    explicit RunningReplay(const std::string& path) : m_file(std::fopen(path.c_str(), "wb"))
    {
        writeReplayHeaderFront(m_file, ReplayHeaderFront{});
        writeReplayHeaderRest(m_file, AsciiString("M=Maps\\RidgeLake;"), 0, {});
        std::fflush(m_file);
    }
    ~RunningReplay() { std::fclose(m_file); }

    // The bytes of one record of an order by `player`.
    static std::string record(uint32_t frame, int32_t player)
    {
        std::FILE* scratch = std::tmpfile();
        GameMessage message(MSG_DO_STOP, player);
        writeReplayRecord(scratch, frame, message);
        std::string bytes(static_cast<std::size_t>(std::ftell(scratch)), '\0');
        std::rewind(scratch);
        std::fread(bytes.data(), 1, bytes.size(), scratch);
        std::fclose(scratch);
        return bytes;
    }
    void write(const std::string& bytes)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), m_file);
        std::fflush(m_file);
    }

private:
    std::FILE* m_file;
};

struct RunningReplayFeedTest : ::testing::Test {
    // The players of the messages appended up to `frame`.
    std::vector<int32_t> appendedUpTo(uint32_t frame)
    {
        CommandList list;
        feed.appendFrames(frame, list, manager);
        std::vector<int32_t> players;
        for (const GameMessage* message = list.getFirstMessage(); message != nullptr; message = message->next())
            players.push_back(message->getPlayerIndex());
        return players;
    }

    Tests::TempFolder folder;
    Tests::FakeLockstepHost host;
    ConnectionManager manager{host};
    std::string path = folder.path("running.rep");
    Tests::RunningReplayFeed feed{path};
};

TEST_F(RunningReplayFeedTest, OnlyWholeRecordsCountAndACutRecordIsReadAgainOnceWritten)
{
    EXPECT_EQ(feed.availableFrames(), 0u); // no file yet
    RunningReplay replay(path);
    EXPECT_EQ(feed.availableFrames(), 0u);
    replay.write(RunningReplay::record(3, 1) + RunningReplay::record(3, 2));
    const std::string cut = RunningReplay::record(7, 5);
    replay.write(cut.substr(0, cut.size() - 2));
    // Frame 3 may still get records: frames 0..2 are complete.
    EXPECT_EQ(feed.availableFrames(), 3u);
    EXPECT_TRUE(appendedUpTo(2).empty());
    EXPECT_EQ(appendedUpTo(3), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(appendedUpTo(7).empty());
    replay.write(cut.substr(cut.size() - 2));
    EXPECT_EQ(feed.availableFrames(), 7u);
    EXPECT_EQ(appendedUpTo(7), (std::vector<int32_t>{5}));
    EXPECT_FALSE(feed.isBroken());
}

TEST_F(RunningReplayFeedTest, RecordsGoingBackOrAFileThatIsNoReplayEndTheFeed)
{
    {
        RunningReplay replay(path);
        replay.write(RunningReplay::record(9, 1) + RunningReplay::record(4, 2) + RunningReplay::record(12, 3));
        EXPECT_EQ(feed.availableFrames(), 9u);
        EXPECT_TRUE(feed.isBroken());
        EXPECT_EQ(appendedUpTo(20), (std::vector<int32_t>{1}));
    }
    Tests::RunningReplayFeed other(folder.path("other.rep"));
    std::FILE* file = std::fopen(folder.path("other.rep").c_str(), "wb");
    std::fputs(std::string(64, 'x').c_str(), file);
    std::fclose(file);
    EXPECT_EQ(other.availableFrames(), 0u);
    EXPECT_TRUE(other.isBroken());
}

} // namespace
