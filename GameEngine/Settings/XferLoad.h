#pragma once
// XferLoad: reads a file written by XferSave back through the very same sequence of calls, and
// queues every loaded snapshot for its post-load step (XferServices::addPostProcessSnapshot).
//
// The file is outside input: every read is checked and fails with XFER_STATUS_READ_FAILED when the
// file holds fewer bytes than asked; block sizes and skips are checked against the bytes left, so
// nothing is ever read or positioned past the end of the file. Every block is read (or skipped)
// exactly to its end: a loader that reads less or more than its save wrote is caught at the block's
// end instead of misreading everything after it. A string holding a zero byte is
// XFER_STATUS_BAD_VALUE. Strings are read into a buffer on
// the stack (at most 255 characters), so any number of loads may run at once.

#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferFile.h"

#include <vector>

class XferLoad : public Xfer {
public:
    XferLoad();
    ~XferLoad() override;

    // Throws XFER_STATUS_ALREADY_OPEN while a file is open; opens the file for reading (throws
    // XFER_STATUS_OPEN_FAILED when it cannot or when it is not a regular file).
    void open(AsciiString path) override;
    // Throws XFER_STATUS_NOT_OPEN without a file.
    void close() override;
    // Reads a block's size and returns it; a size field the file ends inside reads as 0. A negative
    // size, or one larger than the bytes left in the file or in the enclosing block, throws
    // XFER_STATUS_READ_FAILED.
    int32_t beginBlock() override;
    // Closes the innermost open block (also one that was skipped whole). Throws
    // XFER_STATUS_NO_OPEN_BLOCK without one, and SAVE_CODE_INVALID_DATA when the position is not the
    // block's end (its loader read fewer or more bytes than were saved); the engine log names the
    // block by its place in the file.
    void endBlock() override;
    // Steps over bytes; a negative count, or one past the end of the file, throws
    // XFER_STATUS_SKIP_FAILED.
    void skip(int32_t bytes) override;
    int64_t bytesLeftToRead() const override;
    // Throws XFER_STATUS_NO_SNAPSHOT for null; else runs the snapshot's xfer, then queues the
    // snapshot for its post-load step unless XFER_OPTION_NO_POST_PROCESS is set.
    void xferSnapshot(Snapshot* snapshot) override;
    void xferAsciiString(AsciiString& value) override;
    void xferUnicodeString(UnicodeString& value) override;
    // Reads the bytes as one item; anything short of that (0 bytes included) throws
    // XFER_STATUS_READ_FAILED.
    void xferImplementation(void* data, int32_t bytes) override;
    // The file position (bytes from the start; 0 while no file is open).
    int64_t position() const;

private:
    // Bytes between the file position and the end of the file.
    int64_t bytesLeft() const;

    XferFileHandle m_file;
    int64_t m_fileSize = 0;
    // File positions where the open blocks end, innermost last; an inner block may not reach past
    // its enclosing one.
    std::vector<int64_t> m_blockEnds;
    // The sizes of the open blocks, in the same order (for the error text).
    std::vector<int32_t> m_blockSizes;
};
