// A Wine registry file from arbitrary bytes: every key and value parsed from it must hold the
// reader's promises (lower-case key and value names, no NUL in a value), and filling in an expand
// string must end for any text.
#include "Platform/Os/WineRegistry.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Os::EnvironmentLookup lookup = [](const std::string& name) -> std::optional<std::string> {
        if (name.size() > 3)
            return std::nullopt;
        return "%" + name + "%";
    };
    for (const auto& [key, values] : Os::parseRegistryFile(text)) {
        for (const char c : key)
            if (c >= 'A' && c <= 'Z')
                std::abort();
        for (const auto& [name, value] : values) {
            for (const char c : name)
                if (c >= 'A' && c <= 'Z')
                    std::abort();
            if (value.text.find('\0') != std::string::npos)
                std::abort();
            if (value.expand && Os::expandEnvironmentText(value.text, lookup).size() > 3 * value.text.size())
                std::abort();
        }
    }
    return 0;
}
