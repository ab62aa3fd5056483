/*
 * Formats error codes as text and copies a bounded message into the exception, which stays empty
 * for a null pointer.
 */
#include "GameEngine/Common/INI/INIException.h"

#include <cstdio>
#include <cstring>

std::string errorCodeText(ErrorCode code)
{
    char text[96];
    std::snprintf(text, sizeof text, "0x%08X: %s", static_cast<unsigned>(code), errorCodeDescription(code));
    return text;
}

INIException::INIException(const char* message, ErrorCode code) : m_code(code)
{
    if (message != nullptr)
        m_message.assign(message, strnlen(message, MAX_MESSAGE_LENGTH));
}
