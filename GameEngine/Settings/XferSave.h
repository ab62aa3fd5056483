#pragma once
// XferSave: writes transferred state to a file. Any stretch of transfers can be wrapped in a block
// whose byte size is patched in front of it at endBlock, so a reader can skip the stretch.
//
// File encoding (little-endian, floats IEEE-754 single): versions, bytes and bools 1 byte, shorts 2,
// ints, reals, colours and ids 4, int64 8; strings a length byte (0 to 255) then the characters
// (UTF-16 strings: 2 bytes a unit), no terminator; a block a 4-byte signed size, then its bytes.
//
// The file is written where open names it; the caller writes under a temporary name and renames
// the finished file (a failed save leaves the partial file for the caller to delete). Block sizes
// are patched in place with two seeks; no block is held in memory.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferFile.h"

// One open block of an XferSave: where its size field lies and the block around it. Pooled ("XferBlockData").
class XferBlockData : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(XferBlockData, "XferBlockData")

public:
    XferBlockData(int64_t sizePosition, XferBlockData* next) : sizePosition(sizePosition), next(next) {}

    // File position of the block's size field.
    int64_t sizePosition;
    // The enclosing open block, or null.
    XferBlockData* next;
};

class XferSave : public Xfer {
public:
    // Longest string a file holds, in characters (8-bit) or UTF-16 units.
    static constexpr int MAX_STRING_LENGTH = 255;

    XferSave();
    ~XferSave() override;

    // Throws XFER_STATUS_ALREADY_OPEN while a file is open; creates or truncates the file (throws
    // XFER_STATUS_OPEN_FAILED when it cannot).
    void open(AsciiString path) override;
    // Throws XFER_STATUS_NOT_OPEN without a file, XFER_STATUS_WRITE_FAILED when buffered bytes could
    // not be written while closing (the file is closed either way).
    void close() override;
    // Writes a 0 size placeholder and opens a block; returns XFER_STATUS_OK, or
    // XFER_STATUS_WRITE_FAILED (returned, not thrown) without opening one when the write failed.
    int32_t beginBlock() override;
    // Patches the innermost block's size (the bytes after its size field); throws
    // XFER_STATUS_NO_OPEN_BLOCK without an open block, XFER_STATUS_WRITE_FAILED when the size cannot
    // be written.
    void endBlock() override;
    // Moves the file position forward without checks.
    void skip(int32_t bytes) override;
    // Throws XFER_STATUS_NO_SNAPSHOT for null; else runs the snapshot's xfer.
    void xferSnapshot(Snapshot* snapshot) override;
    // Over MAX_STRING_LENGTH throws XFER_STATUS_STRING_TOO_LONG and writes nothing.
    void xferAsciiString(AsciiString& value) override;
    void xferUnicodeString(UnicodeString& value) override;
    // Writes the bytes as one item; anything short of that (0 bytes included) throws
    // XFER_STATUS_WRITE_FAILED.
    void xferImplementation(void* data, int32_t bytes) override;

private:
    // Returns every open block to its pool; their size fields keep what they hold.
    void releaseBlocks();

    XferFileHandle m_file;
    // The innermost open block, or null.
    XferBlockData* m_blockStack = nullptr;
};
