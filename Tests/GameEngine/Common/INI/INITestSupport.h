#pragma once
// Helpers of the definition reader tests: in-memory definition files and a block table whose
// handler runs one field parser on the rest of its line.

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace Tests {

// A RAM file holding `text` (the reader takes it and frees it when it closes it).
inline File* memoryFile(std::string_view text, const char* name = "Test.ini")
{
    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(bytes.get(), text.data(), text.size());
    auto* file = new RAMFile;
    file->openFromBuffer(name, std::move(bytes), text.size());
    return file;
}

// What FieldParserRun::run answers when the parser throws nothing.
inline constexpr ErrorCode OK = ErrorCode(0);

// Runs one field parser on a value the way a field line hands it over: the parser reads the rest of
// the line "Field <value>". Answers the error code it throws, 0 when none.
class FieldParserRun {
public:
    template <typename T>
    static ErrorCode run(INIFieldParseProc parser, std::string_view value, T& store, const void* userData = nullptr)
    {
        Current context{parser, &store, userData, ErrorCode(0)};
        current() = &context;
        static const BlockParse table[] = {{"Field", &FieldParserRun::handler}, {nullptr, nullptr}};
        INI ini(table);
        std::string text = "Field ";
        text.append(value);
        ini.loadOpenFile(memoryFile(text), "Test.ini", INI_LOAD_NORMAL, nullptr);
        current() = nullptr;
        return context.code;
    }

private:
    struct Current {
        INIFieldParseProc parser;
        void* store;
        const void* userData;
        ErrorCode code;
    };
    static Current*& current()
    {
        static Current* context = nullptr;
        return context;
    }
    static void handler(INI& ini)
    {
        Current& context = *current();
        try {
            context.parser(ini, nullptr, context.store, context.userData);
        } catch (ErrorCode code) {
            context.code = code;
        }
    }
};

} // namespace Tests
