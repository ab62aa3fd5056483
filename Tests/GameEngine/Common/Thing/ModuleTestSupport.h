#pragma once
// Helpers of the module framework tests: a name-key generator installed for each test, small module
// classes with pools of their own, and a definition text read through the reader with a "Behavior"
// block that makes module data through a registry.

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace Tests {

// One name-key generator for the whole test program: module classes keep their name keys once
// computed.
class ModuleTestBase : public ::testing::Test {
protected:
    ModuleTestBase() : m_previous(TheNameKeyGenerator)
    {
        static NameKeyGenerator keys;
        if (TheNameKeyGenerator == nullptr)
            TheNameKeyGenerator = &keys;
    }
    ~ModuleTestBase() override { TheNameKeyGenerator = m_previous; }

private:
    NameKeyGenerator* m_previous;
};

// Reads `text` as one definition file `fileName` dispatched with `blocks` in load mode `mode`.
// Answers the error code thrown, 0 for none; an INIException counts as ERROR_BAD_INI and leaves its
// text in `message`.
inline ErrorCode loadDefinitionText(const BlockParse* blocks, std::string_view text, std::string* message = nullptr,
                                    INILoadMode mode = INI_LOAD_NORMAL, const char* fileName = "Module.ini")
{
    INI ini(blocks);
    return thrownErrorCode([&] {
        try {
            ini.loadOpenFile(memoryFile(text, fileName), fileName, mode, nullptr);
        } catch (const INIException& error) {
            if (message != nullptr)
                *message = error.what();
            throw ERROR_BAD_INI;
        }
    });
}

// Reads `text` with a "Behavior <kind> <tag>" block that makes its data through `factory` (the
// data reads the block up to its End); `last` receives the last record made.
inline ErrorCode readModuleBlocks(ModuleFactory& factory, std::string_view text, std::string* message = nullptr,
                                  ModuleData** last = nullptr)
{
    static ModuleFactory* current = nullptr;
    static ModuleData* made = nullptr;
    static const BlockParse blocks[] = {
        {"Behavior",
         [](INI& ini) {
             const AsciiString kind = ini.nextToken();
             const char* tag = ini.nextTokenOrNull();
             made = current->createModuleData(&ini, kind, MODULE_KIND_BEHAVIOR, tag != nullptr ? tag : "");
         }},
        {nullptr, nullptr},
    };
    current = &factory;
    made = nullptr;
    const ErrorCode code = loadDefinitionText(blocks, text, message);
    if (last != nullptr)
        *last = made;
    return code;
}

} // namespace Tests

#include "Tests/Support/MemoryXfer.h" // RecordingXfer, ReplayXfer
