/*
 * Writes state to a file as a stream of values, with block sizes filled in once they are known.
 * beginBlock writes a zero size and pushes its position on a linked stack; endBlock pops that
 * entry, computes the size and seeks back to store it. Blocks therefore close in reverse order of
 * opening, and all of them must be closed before close, which discards the entries still open.
 */
#include "GameEngine/Settings/XferSave.h"

#include "GameEngine/Settings/Snapshot.h"

#include <limits>

XferSave::XferSave()
{
    m_mode = XFER_MODE_SAVE;
}

// Blocks still open keep their placeholder size 0.
XferSave::~XferSave()
{
    releaseBlocks();
}

void XferSave::releaseBlocks()
{
    while (m_blockStack != nullptr) {
        XferBlockData* const block = m_blockStack;
        m_blockStack = block->next;
        delete block;
    }
}

void XferSave::open(AsciiString path)
{
    if (m_file) {
        throw XFER_STATUS_ALREADY_OPEN;
    }
    m_identifier = path;
    m_file = createXferFile(path.str());
    if (!m_file) {
        throw XFER_STATUS_OPEN_FAILED;
    }
}

void XferSave::close()
{
    if (!m_file) {
        throw XFER_STATUS_NOT_OPEN;
    }
    // The result is held until the blocks are released, so a throw leaves none of this file's
    // positions behind for the next open.
    const bool flushed = closeXferFile(m_file);
    m_identifier.clear();
    releaseBlocks();
    if (!flushed) {
        throw XFER_STATUS_WRITE_FAILED;
    }
}

int32_t XferSave::beginBlock()
{
    // This is where the size field will lie. The value -1 stands for both a missing file and a
    // failed ftello.
    const int64_t position = m_file ? static_cast<int64_t>(ftello(m_file.get())) : -1;
    const int32_t placeholder = 0;
    if (position < 0 || std::fwrite(&placeholder, sizeof(placeholder), 1, m_file.get()) != 1) {
        return XFER_STATUS_WRITE_FAILED;
    }
    m_blockStack = new XferBlockData(position, m_blockStack);
    return XFER_STATUS_OK;
}

void XferSave::endBlock()
{
    if (m_blockStack == nullptr) {
        throw XFER_STATUS_NO_OPEN_BLOCK;
    }
    // An open block implies an open file: beginBlock pushes only after a successful write, and
    // close drops the stack.
    const int64_t end = static_cast<int64_t>(ftello(m_file.get()));
    XferBlockData* const block = m_blockStack;
    m_blockStack = block->next;
    const int64_t sizePosition = block->sizePosition;
    delete block;

    // The size excludes its own field: with the field at byte 100 and the end at 124, it is 124 -
    // 100 - 4 = 20.
    const int64_t size = end - sizePosition - static_cast<int64_t>(sizeof(XferBlockSize));
    if (end < 0 || size < 0 || size > std::numeric_limits<XferBlockSize>::max()) {
        throw XFER_STATUS_WRITE_FAILED; // the size field cannot hold it
    }
    const XferBlockSize blockSize = static_cast<XferBlockSize>(size);
    // The last seek returns to the end of the data. Without it the next write would land on the
    // block's own contents, and an enclosing block would measure its end from the wrong place.
    if (fseeko(m_file.get(), static_cast<off_t>(sizePosition), SEEK_SET) != 0 ||
        std::fwrite(&blockSize, sizeof(blockSize), 1, m_file.get()) != 1 ||
        fseeko(m_file.get(), static_cast<off_t>(end), SEEK_SET) != 0) {
        throw XFER_STATUS_WRITE_FAILED;
    }
}

void XferSave::skip(int32_t bytes)
{
    if (m_file) {
        fseeko(m_file.get(), static_cast<off_t>(bytes), SEEK_CUR);
    }
}

void XferSave::xferSnapshot(Snapshot* snapshot)
{
    if (snapshot == nullptr) {
        throw XFER_STATUS_NO_SNAPSHOT;
    }
    snapshot->xfer(*this);
}

void XferSave::xferAsciiString(AsciiString& value)
{
    // Checked before the narrowing below, where a length of 256 would become 0.
    if (value.getLength() > MAX_STRING_LENGTH) {
        throw XFER_STATUS_STRING_TOO_LONG;
    }
    uint8_t length = static_cast<uint8_t>(value.getLength());
    xferUnsignedByte(length);
    if (length > 0) {
        // The cast is needed because transfers take a writable pointer for both directions; saving
        // only reads through it.
        xferUser(const_cast<char*>(value.str()), length);
    }
}

void XferSave::xferUnicodeString(UnicodeString& value)
{
    if (value.getLength() > MAX_STRING_LENGTH) {
        throw XFER_STATUS_STRING_TOO_LONG;
    }
    uint8_t length = static_cast<uint8_t>(value.getLength());
    xferUnsignedByte(length);
    if (length > 0) {
        // The length byte counts units and not bytes: a string of 3 units takes 1 + 6 = 7 bytes in
        // the file.
        xferUser(const_cast<char16_t*>(value.str()), length * static_cast<int32_t>(sizeof(char16_t)));
    }
}

void XferSave::xferImplementation(void* data, int32_t bytes)
{
    if (!m_file || data == nullptr || bytes <= 0 ||
        std::fwrite(data, static_cast<std::size_t>(bytes), 1, m_file.get()) != 1) {
        throw XFER_STATUS_WRITE_FAILED;
    }
}
