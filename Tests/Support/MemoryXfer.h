#pragma once
// Transfers over memory for save tests: RecordingXfer keeps every byte a save hands it, ReplayXfer
// loads them back (reading past the end is ERROR_CORRUPT_FILE).

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferServices.h"
#include "GameEngine/Settings/XferStatus.h"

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

// A load-mode transfer that hands back the bytes a RecordingXfer kept. A string reads as many
// characters as it holds (the recording keeps no length) into a copy of its own: a string that
// shares its buffer with another (a type's name, say) must not change that other one.
class ReplayXfer : public MemoryXfer {
public:
    explicit ReplayXfer(std::vector<uint8_t> bytes) : MemoryXfer(XFER_MODE_LOAD), m_bytes(std::move(bytes)) {}
    void xferAsciiString(AsciiString& value) override
    {
        std::vector<char> text(static_cast<std::size_t>(value.getLength()));
        if (!text.empty())
            xferImplementation(text.data(), static_cast<int32_t>(text.size()));
        value.set(text.data(), static_cast<int>(text.size()));
    }
    void xferUnicodeString(UnicodeString& value) override
    {
        std::vector<char16_t> text(static_cast<std::size_t>(value.getLength()));
        if (!text.empty())
            xferImplementation(text.data(), static_cast<int32_t>(text.size() * sizeof(char16_t)));
        value.set(text.data(), static_cast<int>(text.size()));
    }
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
    int64_t bytesLeftToRead() const override { return static_cast<int64_t>(m_bytes.size() - m_read); }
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

// Whole-save transfers over memory, as the save-game files use them: snapshots run their own xfer,
// blocks carry a 32-bit size patched at their end, and a load queues each snapshot for its
// post-load step through TheXferServices (unless XFER_OPTION_NO_POST_PROCESS is set).
class SaveMemoryXfer : public RecordingXfer {
public:
    // Strings as the save files hold them: a length byte (at most 255), then the characters.
    void xferAsciiString(AsciiString& value) override
    {
        if (value.getLength() > 255)
            throw XFER_STATUS_STRING_TOO_LONG;
        auto length = static_cast<uint8_t>(value.getLength());
        xferUnsignedByte(length);
        if (length > 0)
            xferUser(const_cast<char*>(value.str()), length);
    }
    void xferSnapshot(Snapshot* snapshot) override
    {
        if (snapshot == nullptr)
            throw XFER_STATUS_NO_SNAPSHOT;
        snapshot->xfer(*this);
    }
    int32_t beginBlock() override
    {
        m_blockStarts.push_back(bytes().size());
        int32_t placeholder = 0;
        xferImplementation(&placeholder, 4);
        return XFER_STATUS_OK;
    }
    void endBlock() override
    {
        if (m_blockStarts.empty())
            throw XFER_STATUS_NO_OPEN_BLOCK;
        const std::size_t start = m_blockStarts.back();
        m_blockStarts.pop_back();
        const auto size = static_cast<int32_t>(bytes().size() - start - 4);
        patch(start, size);
    }

private:
    void patch(std::size_t at, int32_t value)
    {
        auto& data = const_cast<std::vector<uint8_t>&>(bytes());
        std::memcpy(data.data() + at, &value, 4);
    }
    std::vector<std::size_t> m_blockStarts;
};

class LoadMemoryXfer : public MemoryXfer {
public:
    explicit LoadMemoryXfer(std::vector<uint8_t> bytes) : MemoryXfer(XFER_MODE_LOAD), m_bytes(std::move(bytes)) {}
    void xferAsciiString(AsciiString& value) override
    {
        uint8_t length = 0;
        xferUnsignedByte(length);
        char buffer[256] = {};
        if (length > 0)
            xferUser(buffer, length);
        value.set(buffer);
    }
    void xferImplementation(void* data, int32_t bytes) override
    {
        const auto count = static_cast<std::size_t>(bytes);
        if (bytes < 0 || count > m_bytes.size() - m_read)
            throw XFER_STATUS_READ_FAILED;
        std::memcpy(data, m_bytes.data() + m_read, count);
        m_read += count;
    }
    void xferSnapshot(Snapshot* snapshot) override
    {
        if (snapshot == nullptr)
            throw XFER_STATUS_NO_SNAPSHOT;
        snapshot->xfer(*this);
        if ((options() & XFER_OPTION_NO_POST_PROCESS) == 0 && TheXferServices != nullptr)
            TheXferServices->addPostProcessSnapshot(*snapshot);
    }
    int32_t beginBlock() override
    {
        int32_t size = 0;
        xferImplementation(&size, 4);
        if (size < 0 || static_cast<std::size_t>(size) > m_bytes.size() - m_read)
            throw XFER_STATUS_READ_FAILED;
        m_blockEnds.push_back(m_read + static_cast<std::size_t>(size));
        return size;
    }
    // As the file transfer: a block must be read or skipped exactly to its end.
    void endBlock() override
    {
        if (m_blockEnds.empty())
            throw XFER_STATUS_NO_OPEN_BLOCK;
        const std::size_t end = m_blockEnds.back();
        m_blockEnds.pop_back();
        if (m_read != end)
            throw SAVE_CODE_INVALID_DATA;
    }
    void skip(int32_t bytes) override
    {
        if (bytes < 0 || static_cast<std::size_t>(bytes) > m_bytes.size() - m_read)
            throw XFER_STATUS_SKIP_FAILED;
        m_read += static_cast<std::size_t>(bytes);
    }
    std::size_t remaining() const { return m_bytes.size() - m_read; }
    int64_t bytesLeftToRead() const override
    {
        const std::size_t end = m_blockEnds.empty() ? m_bytes.size() : m_blockEnds.back();
        return end > m_read ? static_cast<int64_t>(end - m_read) : 0;
    }

private:
    std::vector<uint8_t> m_bytes;
    std::size_t m_read = 0;
    std::vector<std::size_t> m_blockEnds; // where the open blocks end, innermost last
};

// The two memory transfers with the save files' form of wide strings as well (a length byte, then
// the UTF-16 units), for blocks whose loads read wide strings they do not know the length of.
class SaveWideStringsXfer : public SaveMemoryXfer {
public:
    void xferUnicodeString(UnicodeString& value) override
    {
        if (value.getLength() > 255)
            throw XFER_STATUS_STRING_TOO_LONG;
        auto length = static_cast<uint8_t>(value.getLength());
        xferUnsignedByte(length);
        if (length > 0)
            xferUser(const_cast<char16_t*>(value.str()), length * static_cast<int32_t>(sizeof(char16_t)));
    }
};

class LoadWideStringsXfer : public LoadMemoryXfer {
public:
    using LoadMemoryXfer::LoadMemoryXfer;
    void xferUnicodeString(UnicodeString& value) override
    {
        uint8_t length = 0;
        xferUnsignedByte(length);
        char16_t buffer[256] = {};
        if (length > 0)
            xferUser(buffer, length * static_cast<int32_t>(sizeof(char16_t)));
        value.set(buffer);
    }
};

} // namespace Tests
