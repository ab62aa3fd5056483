/*
 * Maps error codes to fixed texts and picks out those caused by bad data; neither function keeps
 * state.
 */
#include "GameEngine/Common/System/ErrorCodes.h"

const char* errorCodeDescription(ErrorCode code)
{
    switch (code) {
    case ERROR_BUG: return "value out of range or too many entries";
    case ERROR_OUT_OF_MEMORY: return "out of memory or text too long";
    case ERROR_TEMPLATE_MISSING: return "template missing";
    case ERROR_UNUSED_4: return "unused error code";
    case ERROR_CORRUPT_FILE: return "damaged map or data file";
    case ERROR_BAD_INI: return "bad definition data";
    case ERROR_GRAPHICS_DEVICE: return "graphics device failure";
    }
    // The enum has a fixed 32-bit base, so a code may hold a value outside the list; it ends up
    // here.
    return "unknown error code";
}

bool isDataErrorCode(ErrorCode code)
{
    return code == ERROR_TEMPLATE_MISSING || code == ERROR_CORRUPT_FILE || code == ERROR_BAD_INI;
}
