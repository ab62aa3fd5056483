/*
 * Reads saved state back from a file, with the transfer calls driving what is read next. Primitive
 * reads end in xferImplementation, while beginBlock and endBlock keep two parallel stacks of block
 * ends and sizes that must grow and shrink together. open has to come first and close makes the
 * object ready for another file. Failures are thrown, except that a block size cut off by the end
 * of the file opens an empty block.
 */
#include "GameEngine/Settings/XferLoad.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferSave.h"
#include "GameEngine/Settings/XferServices.h"

#include <algorithm>
#include <cstring>

XferLoad::XferLoad()
{
    m_mode = XFER_MODE_LOAD;
}

XferLoad::~XferLoad() = default;

void XferLoad::open(AsciiString path)
{
    if (m_file) {
        throw XFER_STATUS_ALREADY_OPEN;
    }
    m_identifier = path;
    m_blockEnds.clear();
    m_blockSizes.clear();
    m_file = openXferFileForReading(path.str(), m_fileSize);
    if (!m_file) {
        throw XFER_STATUS_OPEN_FAILED;
    }
}

void XferLoad::close()
{
    if (!m_file) {
        throw XFER_STATUS_NOT_OPEN;
    }
    m_file.reset();
    m_fileSize = 0;
    m_blockEnds.clear();
    m_blockSizes.clear();
    m_identifier.clear();
}

int64_t XferLoad::bytesLeft() const
{
    if (!m_file) {
        return 0;
    }
    const int64_t position = static_cast<int64_t>(ftello(m_file.get()));
    // A failed ftello (-1) or a position past the end counts as nothing left, so callers never see
    // a negative number.
    return position < 0 || position > m_fileSize ? 0 : m_fileSize - position;
}

int64_t XferLoad::bytesLeftToRead() const
{
    const int64_t left = bytesLeft();
    // The nearer of file end and block end wins. At byte 40 of a 100-byte file, inside a block
    // ending at 60, the result is min(60, 20) = 20; at byte 70 the block part is clamped to 0.
    return m_blockEnds.empty() ? left : std::min(left, std::max<int64_t>(0, m_blockEnds.back() - position()));
}

int64_t XferLoad::position() const
{
    return m_file ? static_cast<int64_t>(ftello(m_file.get())) : 0;
}

int32_t XferLoad::beginBlock()
{
    XferBlockSize size = 0;
    if (!m_file || std::fread(&size, sizeof(size), 1, m_file.get()) != 1) {
        // An empty block here, so the caller's endBlock pairs with it.
        m_blockEnds.push_back(position());
        m_blockSizes.push_back(0);
        return 0;
    }
    const int64_t start = position();
    // Room is measured after the size field. With an enclosing block ending at 50 and the field at
    // bytes 40 to 43, start is 44 and room is 6, so a size of 7 throws before anything is pushed.
    const int64_t room = m_blockEnds.empty() ? bytesLeft() : m_blockEnds.back() - start;
    if (size < 0 || size > bytesLeft() || size > room) {
        throw XFER_STATUS_READ_FAILED;
    }
    m_blockEnds.push_back(start + size);
    m_blockSizes.push_back(size);
    return size;
}

void XferLoad::endBlock()
{
    if (m_blockEnds.empty()) {
        throw XFER_STATUS_NO_OPEN_BLOCK;
    }
    const int64_t end = m_blockEnds.back();
    const int32_t size = m_blockSizes.back();
    // The block is popped before the position check, so it is closed even when the mismatch
    // throws.
    m_blockEnds.pop_back();
    m_blockSizes.pop_back();
    const int64_t here = position();
    if (here != end) {
        logFormat(
            LogCategory::IO, LogLevel::Error,
            "save block of %d bytes at byte %lld of '%s' (nesting level %zu) was read to byte %lld: %lld bytes %s",
            size, static_cast<long long>(end - size), m_identifier.str(), m_blockEnds.size() + 1,
            static_cast<long long>(here), static_cast<long long>(here < end ? end - here : here - end),
            here < end ? "left unread" : "read past its end");
        throw SAVE_CODE_INVALID_DATA;
    }
}

void XferLoad::skip(int32_t bytes)
{
    // Without a file bytesLeft is 0, so a positive count fails here before fseeko could get a null
    // handle. The enclosing block is not consulted; endBlock notices a skip that leaves it.
    if (bytes < 0 || bytes > bytesLeft() ||
        (bytes > 0 && fseeko(m_file.get(), static_cast<off_t>(bytes), SEEK_CUR) != 0)) {
        throw XFER_STATUS_SKIP_FAILED;
    }
}

void XferLoad::xferSnapshot(Snapshot* snapshot)
{
    if (snapshot == nullptr) {
        throw XFER_STATUS_NO_SNAPSHOT;
    }
    snapshot->xfer(*this);
    // Queuing after xfer puts snapshots nested inside this one ahead of it in the queue.
    if ((options() & XFER_OPTION_NO_POST_PROCESS) == 0 && TheXferServices != nullptr) {
        TheXferServices->addPostProcessSnapshot(*snapshot);
    }
}

void XferLoad::xferAsciiString(AsciiString& value)
{
    uint8_t length = 0;
    xferUnsignedByte(length);
    // A one-byte length is at most 255, so the terminator at buffer[length] fits in the 256
    // elements.
    char buffer[XferSave::MAX_STRING_LENGTH + 1] = {};
    if (length > 0) {
        xferUser(buffer, length);
    }
    buffer[length] = '\0';
    // A save never writes a zero byte inside a string: one there would cut the text and hide the
    // bytes after it.
    if (std::memchr(buffer, '\0', length) != nullptr)
        throw XFER_STATUS_BAD_VALUE;
    // Set only after the check, so a rejected string leaves the caller's value as it was.
    value.set(buffer);
}

void XferLoad::xferUnicodeString(UnicodeString& value)
{
    uint8_t length = 0;
    xferUnsignedByte(length);
    char16_t buffer[XferSave::MAX_STRING_LENGTH + 1] = {};
    if (length > 0) {
        // The length counts UTF-16 units, so 255 units are 510 bytes.
        xferUser(buffer, length * static_cast<int32_t>(sizeof(char16_t)));
    }
    buffer[length] = u'\0';
    if (std::find(buffer, buffer + length, u'\0') != buffer + length)
        throw XFER_STATUS_BAD_VALUE;
    value.set(buffer);
}

void XferLoad::xferImplementation(void* data, int32_t bytes)
{
    if (!m_file || data == nullptr || bytes <= 0 ||
        std::fread(data, static_cast<std::size_t>(bytes), 1, m_file.get()) != 1) {
        throw XFER_STATUS_READ_FAILED;
    }
}
