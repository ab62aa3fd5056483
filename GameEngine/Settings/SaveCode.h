#pragma once
// The outcome of a save-game operation: returned by the save-game operations, and thrown by loads
// that meet data they cannot accept.

#include <cstdint>

enum SaveCode : int32_t {
    SAVE_CODE_OK = 0,
    SAVE_CODE_NO_FILE_NAME = 1,   // no file name was given and no free name could be made
    SAVE_CODE_FILE_NOT_FOUND = 2, // the save file to load cannot be opened
    SAVE_CODE_NO_TRANSFER = 4,    // the block transfer was called without a transfer object
    SAVE_CODE_UNKNOWN_BLOCK = 5,  // a block name that no subsystem registered
    SAVE_CODE_INVALID_DATA = 6,   // bad file header, bad embedded map, or a failed load
    SAVE_CODE_ERROR = 7,          // the save failed
};
