#pragma once
// Modes, options and status codes of the transfer interface (Xfer.h).
//
// Every failure inside a transfer is thrown as a plain XferStatus value (throw
// XFER_STATUS_READ_FAILED;) and unwinds to whoever opened the transfer; nothing is retried.

#include <cstdint>

enum XferStatus : int32_t {
    XFER_STATUS_OK = 1,               // returned (not thrown) by XferSave::beginBlock
    XFER_STATUS_OPEN_FAILED = 3,      // open could not open or create the file
    XFER_STATUS_NOT_OPEN = 4,         // close with no open file
    XFER_STATUS_ALREADY_OPEN = 5,     // open while a file is open
    XFER_STATUS_READ_FAILED = 6,      // short read, or a negative or oversized block size
    XFER_STATUS_WRITE_FAILED = 7,     // short write (also returned by XferSave::beginBlock)
    XFER_STATUS_BAD_MODE = 8,         // a compound operation met a mode it does not handle
    XFER_STATUS_SKIP_FAILED = 9,      // negative skip, or the seek failed
    XFER_STATUS_NO_OPEN_BLOCK = 10,   // endBlock without beginBlock
    XFER_STATUS_STRING_TOO_LONG = 12, // string longer than the transfer allows
    XFER_STATUS_VERSION_TOO_NEW = 13, // stored version above the caller's current version
    XFER_STATUS_NO_SNAPSHOT = 14,     // xferSnapshot of a file transfer given no snapshot
    XFER_STATUS_LIST_NOT_EMPTY = 15,  // a container to be loaded into is not empty
    XFER_STATUS_UNKNOWN_NAME = 16,    // a science or upgrade name that names nothing
    XFER_STATUS_BAD_VALUE = 17,       // a loaded value outside what its class allows
};

enum XferMode : int32_t {
    XFER_MODE_UNKNOWN = 0,
    XFER_MODE_SAVE = 1,
    XFER_MODE_LOAD = 2,
    XFER_MODE_CRC = 3,
};

// Option bits (Xfer::setOptions).
enum XferOptions : uint32_t {
    XFER_OPTION_NONE = 0,
    // Loaded snapshots are not queued for their post-load step.
    XFER_OPTION_NO_POST_PROCESS = 1,
};

// A saved class's layout version: starts at 1, raised whenever the class's saved layout changes.
using XferVersion = uint8_t;
// A block's stored byte size.
using XferBlockSize = int32_t;
