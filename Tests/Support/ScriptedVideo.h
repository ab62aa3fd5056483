#pragma once
// Movies for tests: a stream of five frames that fall due when the test says so (it does not
// wrap), a player that opens it for the name "Portrait" only, and a recording display that makes
// video buffers in memory.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "Tests/Support/RecordingDisplay.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace Tests {

// A movie of five frames whose frames fall due when the test says so; it does not wrap.
class ScriptedStream final : public VideoStream {
public:
    explicit ScriptedStream(std::set<const ScriptedStream*>& open) : m_open(open) { m_open.insert(this); }
    ~ScriptedStream() override { m_open.erase(this); }

    bool isFrameReady() override { return due; }
    void frameRender(VideoBuffer*) override { rendered.push_back(m_frame); }
    bool frameNext() override
    {
        if (m_frame + 1 >= FrameCount) {
            m_end = true;
            return false;
        }
        ++m_frame;
        return true;
    }
    int frameIndex() const override { return m_frame; }
    int frameCount() const override { return FrameCount; }
    void frameGoto(int frame) override
    {
        if (frame >= 0)
            m_frame = std::min(frame, FrameCount - 1);
        m_end = false;
    }
    int width() const override { return 64; }
    int height() const override { return 48; }
    bool isEndReached() const override { return m_end || endNow; }

    static constexpr int FrameCount = 5;
    bool due = true;
    bool endNow = false;
    std::vector<int> rendered;

private:
    std::set<const ScriptedStream*>& m_open;
    int m_frame = 0;
    bool m_end = false;
};

class ScriptedPlayer final : public VideoPlayer {
public:
    VideoStream* open(const AsciiString& name) override
    {
        if (name != AsciiString("Portrait"))
            return nullptr;
        auto stream = std::make_unique<ScriptedStream>(open_);
        last = stream.get();
        return attachStream(std::move(stream));
    }
    std::set<const ScriptedStream*> open_;
    ScriptedStream* last = nullptr;
};

// A display that makes buffers in memory.
class VideoDisplay final : public Tests::RecordingDisplay {
public:
    std::unique_ptr<VideoBuffer> createVideoBuffer() override
    {
        return std::make_unique<MemoryVideoBuffer>(VideoBuffer::TYPE_X8R8G8B8);
    }
};

} // namespace Tests
