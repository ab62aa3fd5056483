#include "GameEngine/Common/INI/INIException.h"

#include <cstring>

INIException::INIException(const char* message)
{
    if (message != nullptr)
        m_message.assign(message, strnlen(message, MAX_MESSAGE_LENGTH));
}
