#pragma once
// The frame command store of one player slot: a ring of per-frame records that collect the
// player's frame-bound commands by execution frame and compare their count with the count the
// player announced for the frame. Frame f uses record f mod 258: twice the frame window of 128 plus
// 2, so every frame a command can legitimately be issued for has a record of its own.
//
// The local player's store has no announcements: each change of a record sets its expected count
// to its received count.
//
// Only the network update uses the stores.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Network/NetCommandList.h"

#include <array>
#include <cstdint>
#include <memory>

inline constexpr uint32_t FRAME_DATA_WINDOW = 128;
inline constexpr uint32_t FRAME_DATA_LENGTH = 2 * FRAME_DATA_WINDOW + 2;
// Frames a record is kept after its frame ran, so resend requests can still be served.
inline constexpr uint32_t FRAMES_TO_KEEP = FRAME_DATA_WINDOW / 2 + 1;

// Readiness of a frame's record.
enum FrameDataReturnType : int {
    FRAMEDATA_NOTREADY = 0, // no command count announced, or fewer commands arrived than announced
    FRAMEDATA_RESEND = 1,   // more commands than announced: the record was emptied
    FRAMEDATA_READY = 2,    // as many commands as announced
};

class FrameData {
public:
    FrameData() = default;
    FrameData(const FrameData&) = delete;
    FrameData& operator=(const FrameData&) = delete;

    // Empty list, nothing announced (-1), nothing received.
    void init();
    // Stores and counts the command unless the record holds the same command already.
    void addCommand(NetCommandMsg* command);
    // See FrameDataReturnType; FRAMEDATA_RESEND also init()s the record.
    FrameDataReturnType getReadiness();
    // Empties the list; the announced count stays.
    void destroyCommands();
    // Announced and received counts 0; the commands stay.
    void zeroCounts();

    int32_t getExpectedCount() const { return m_expectedCount; }
    void setExpectedCount(int32_t count) { m_expectedCount = count; }
    uint32_t getReceivedCount() const { return m_receivedCount; }
    // Null for a record never used.
    NetCommandList* getCommands() const { return m_commands.get(); }

private:
    int32_t m_expectedCount = -1;
    uint32_t m_receivedCount = 0;
    std::unique_ptr<NetCommandList> m_commands;
};

class FrameDataManager : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(FrameDataManager, "FrameDataManager")

public:
    explicit FrameDataManager(bool isLocal);
    FrameDataManager(const FrameDataManager&) = delete;
    FrameDataManager& operator=(const FrameDataManager&) = delete;

    // Every frame argument below is mapped to its record, frame mod 258.
    void addNetCommandMsg(NetCommandMsg* command);
    // FRAMEDATA_READY for a frame before the start frame, else the record's readiness.
    FrameDataReturnType allCommandsReady(uint32_t frame);
    // The always-empty list for a frame before the start frame, else the record's list (null for a
    // record never used).
    NetCommandList* getFrameCommandList(uint32_t frame);
    uint32_t getCommandCount(uint32_t frame) const { return record(frame).getReceivedCount(); }
    int32_t getExpectedCount(uint32_t frame) const { return record(frame).getExpectedCount(); }
    void setExpectedCount(uint32_t frame, int32_t count) { record(frame).setExpectedCount(count); }
    void resetFrame(uint32_t frame);
    // Every record init()ed; not quitting.
    void reset();
    void destroyGameMessages();
    // Zero counts for `count` records from the first frame's on, wrapping at the end of the ring:
    // those frames count as ready and empty.
    void zeroFrames(uint32_t firstFrame, uint32_t count);
    void setQuitFrame(uint32_t frame);
    bool getIsQuitting() const { return m_isQuitting; }
    uint32_t getQuitFrame() const { return m_quitFrame; }
    void setStartFrame(uint32_t frame) { m_startFrame = frame; }
    uint32_t getStartFrame() const { return m_startFrame; }
    bool isLocal() const { return m_isLocal; }

private:
    FrameData& record(uint32_t frame) { return m_frames[frame % FRAME_DATA_LENGTH]; }
    const FrameData& record(uint32_t frame) const { return m_frames[frame % FRAME_DATA_LENGTH]; }
    // The local store announces what it holds.
    void announceHeld(FrameData& data);

    std::array<FrameData, FRAME_DATA_LENGTH> m_frames;
    NetCommandList m_emptyList;
    bool m_isLocal;
    uint32_t m_startFrame = 0;
    bool m_isQuitting = false;
    uint32_t m_quitFrame = 0;
};
