#pragma once
// Transfers over memory for save tests: RecordingXfer keeps every byte a save hands it, ReplayXfer
// loads them back (reading past the end is ERROR_CORRUPT_FILE).

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstring>
#include <vector>

namespace Tests {

// A transfer of plain values only: no file, no blocks, no snapshots.
class MemoryXfer : public Xfer {
public:
    explicit MemoryXfer(XferMode mode) { m_mode = mode; }
    void open(AsciiString) override {}
    void close() override {}
    int32_t beginBlock() override { return 0; }
    void endBlock() override {}
    void skip(int32_t) override {}
    void xferSnapshot(Snapshot*) override {}
};

// A save-mode transfer that keeps every byte handed to it.
class RecordingXfer : public MemoryXfer {
public:
    RecordingXfer() : MemoryXfer(XFER_MODE_SAVE) {}
    void xferImplementation(void* data, int32_t bytes) override
    {
        const auto* first = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), first, first + bytes);
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A load-mode transfer that hands back the bytes a RecordingXfer kept.
class ReplayXfer : public MemoryXfer {
public:
    explicit ReplayXfer(std::vector<uint8_t> bytes) : MemoryXfer(XFER_MODE_LOAD), m_bytes(std::move(bytes)) {}
    void xferImplementation(void* data, int32_t bytes) override
    {
        const auto count = static_cast<std::size_t>(bytes);
        if (m_read + count > m_bytes.size())
            throw ERROR_CORRUPT_FILE;
        std::memcpy(data, m_bytes.data() + m_read, count);
        m_read += count;
    }

private:
    std::vector<uint8_t> m_bytes;
    std::size_t m_read = 0;
};

// A memory transfer that hands every snapshot its own xfer, as the file transfers do (without
// queueing post-load steps): for saves of classes that nest snapshots.
template <typename Base>
class SnapshotXfer : public Base {
public:
    using Base::Base;
    void xferSnapshot(Snapshot* snapshot) override
    {
        if (snapshot != nullptr)
            snapshot->xfer(*this);
    }
};

} // namespace Tests
