#pragma once
// INIException: the error of a definition file. Its message (at most MAX_MESSAGE_LENGTH characters)
// names the file and the first line of the failing block, or, for a field loop outside a file load,
// the line number, file and field.

#include <exception>
#include <string>

class INIException : public std::exception {
public:
    static constexpr int MAX_MESSAGE_LENGTH = 1023;

    // Keeps a copy of the first MAX_MESSAGE_LENGTH characters of `message`.
    explicit INIException(const char* message);

    const char* what() const noexcept override { return m_message.c_str(); }
    const char* getMessage() const noexcept { return m_message.c_str(); }

private:
    std::string m_message;
};
