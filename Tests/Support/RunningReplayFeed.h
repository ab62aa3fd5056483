#pragma once
// A return feed over a replay another process is still recording (the router's running replay), for
// test programs that let a peer rejoin without the lobby. It reads the file as the recorder's live
// playback does: only whole records count, and at the file's temporary end (nothing more, or a
// record the writer is still writing) it steps back to the record's start and reads it again once
// more has been written. A record of frame g tells that frames 0 .. g - 1 are complete: the writer
// writes its records in frame order.
//
// A file that is not a replay, a record that cannot be a record or frames that go backwards end the
// feed where it stands: it offers no further frames. Main thread.

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"
#include "GameEngine/Network/ReturnFeed.h"
#include "Platform/Os/NativeFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace Tests {

class RunningReplayFeed final : public ReturnFeed {
public:
    explicit RunningReplayFeed(std::string path) : m_path(std::move(path)) {}

    uint32_t availableFrames() override
    {
        readAhead();
        return m_complete;
    }

    void appendFrames(uint32_t frame, CommandList& commands, ConnectionManager&) override
    {
        readAhead();
        while (!m_records.empty() && m_records.front().first <= frame) {
            commands.pushBack(m_records.front().second.release());
            m_records.pop_front();
        }
    }

    // True once the file turned out not to be a replay or held a record it cannot be.
    bool isBroken() const { return m_broken; }

private:
    void readAhead()
    {
        if (m_broken)
            return;
        if (!m_file && !openFile())
            return;
        std::FILE* file = m_file.get();
        for (;;) {
            const long start = std::ftell(file);
            uint32_t frame = 0;
            if (std::fread(&frame, sizeof(frame), 1, file) != 1) {
                rewindTo(start);
                return;
            }
            ReplayRecordRead read = readReplayRecord(file);
            std::unique_ptr<GameMessage> message(read.message);
            if (read.outcome == ReplayRecordRead::NONE || read.outcome == ReplayRecordRead::CUT) {
                rewindTo(start); // the writer is still at it
                return;
            }
            if (read.outcome == ReplayRecordRead::BAD_RUNS || frame < m_lastFrame) {
                m_broken = true;
                return;
            }
            m_lastFrame = frame;
            m_complete = frame;
            if (message)
                m_records.emplace_back(frame, std::move(message));
        }
    }

    // The header once it is all there; until then the file is opened again on the next read.
    bool openFile()
    {
        Os::FileHandle file = Os::openFileByPath(m_path, "rb");
        if (!file)
            return false;
        ReplayInfo info;
        ReplayGameStart start;
        if (!readReplayHeader(file.get(), info) || !readReplayGameStart(file.get(), start)) {
            std::fseek(file.get(), 0, SEEK_END);
            // A whole header that is not a replay's never becomes one.
            m_broken = std::ftell(file.get()) >= ReplayFormat::FIXED_PART_SIZE && !hasMagic(file.get());
            return false;
        }
        m_file = std::move(file);
        return true;
    }

    static bool hasMagic(std::FILE* file)
    {
        char magic[sizeof(ReplayFormat::MAGIC)] = {};
        std::fseek(file, 0, SEEK_SET);
        return std::fread(magic, 1, sizeof(magic), file) == sizeof(magic) &&
               std::equal(std::begin(magic), std::end(magic), std::begin(ReplayFormat::MAGIC));
    }

    void rewindTo(long position)
    {
        std::clearerr(m_file.get());
        std::fseek(m_file.get(), position, SEEK_SET);
    }

    std::string m_path;
    Os::FileHandle m_file;
    std::deque<std::pair<uint32_t, std::unique_ptr<GameMessage>>> m_records;
    uint32_t m_lastFrame = 0;
    uint32_t m_complete = 0;
    bool m_broken = false;
};

} // namespace Tests
