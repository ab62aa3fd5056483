#pragma once
// The first look at a tool's command line, shared by the small tools: "--help" prints the usage on
// standard output (exit code 0); a word starting with '-' that is none of the tool's options prints
// the usage on standard error (exit code 2), so no such word is ever taken for a file name.

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace Tools {

// The exit code the tool ends with now, or none when its arguments may be read on.
inline std::optional<int> checkToolArguments(int argc, char** argv, std::initializer_list<std::string_view> options,
                                             const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help") {
            std::printf("%s", usage);
            return 0;
        }
        bool known = false;
        for (const std::string_view option : options)
            known = known || word == option;
        if (word.size() > 1 && word[0] == '-' && !known) {
            std::fprintf(stderr, "unknown option %.*s\n%s", static_cast<int>(word.size()), word.data(), usage);
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace Tools
