#pragma once
// Definition texts read through a block table of the test's own, with the reader's error detail.

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <string>

namespace Tests {

// Reads the text as one definition file; the error code (0: none) and the reader's detail of it
// ("line N of '<file>': ...").
inline ErrorCode readDefinitions(const BlockParse* blocks, const std::string& text, const char* fileName,
                                 std::string* detail)
{
    INI ini(blocks);
    const ErrorCode code = thrownErrorCode([&] {
        try {
            ini.loadOpenFile(memoryFile(text, fileName), fileName, INI_LOAD_NORMAL, nullptr);
        } catch (const INIException&) {
            throw ERROR_BAD_INI;
        }
    });
    if (detail != nullptr)
        *detail = ini.errorDetail();
    return code;
}

} // namespace Tests
