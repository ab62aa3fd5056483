#pragma once
// INIException: the error of a definition file. Its message (at most MAX_MESSAGE_LENGTH characters)
// names the file and the first line of the failing block, or, for a field loop outside a file load,
// the line number, file and field. It carries the error code the failure was raised with.

#include "GameEngine/Common/System/ErrorCodes.h"

#include <exception>
#include <string>

// "0xDEAD0006: bad definition data", for error texts.
std::string errorCodeText(ErrorCode code);

class INIException : public CodedError {
public:
    static constexpr int MAX_MESSAGE_LENGTH = 1023;

    // Keeps a copy of the first MAX_MESSAGE_LENGTH characters of `message`.
    explicit INIException(const char* message, ErrorCode code = ERROR_BAD_INI);

    const char* what() const noexcept override { return m_message.c_str(); }
    const char* getMessage() const noexcept { return m_message.c_str(); }
    ErrorCode code() const noexcept override { return m_code; }

private:
    std::string m_message;
    ErrorCode m_code;
};
