#pragma once
// The engine's fatal and data error codes. They are thrown as plain 32-bit values
// (throw ERROR_OUT_OF_MEMORY;) and caught as ErrorCode; the definition reader wraps them with file
// and line, and the engine's update wrappers turn them into the fatal-error report.

#include <cstdint>
#include <exception>

enum ErrorCode : uint32_t {
    ERROR_BUG = 0xDEAD0001,              // value out of range, too many entries
    ERROR_OUT_OF_MEMORY = 0xDEAD0002,    // out of memory, string too long, unknown pool
    ERROR_TEMPLATE_MISSING = 0xDEAD0003, // object or drawable creation from a missing template
    ERROR_UNUSED_4 = 0xDEAD0004,
    ERROR_CORRUPT_FILE = 0xDEAD0005,    // damaged map or data file
    ERROR_BAD_INI = 0xDEAD0006,         // bad definition data, a name no table holds
    ERROR_GRAPHICS_DEVICE = 0xDEAD0007, // graphics device failure
};

// Text for reports: "0xDEAD0006 (bad definition data)".
const char* errorCodeDescription(ErrorCode code);

// True for the codes that bad game data causes (a damaged file, bad definition data, a missing
// template): their fatal-error report needs no stack, registers or module map.
bool isDataErrorCode(ErrorCode code);

// An exception that carries an error code with its text (the definition reader's).
class CodedError : public std::exception {
public:
    virtual ErrorCode code() const noexcept = 0;
};
