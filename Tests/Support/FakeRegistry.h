#pragma once
// An in-memory registry: values set by the test, looked up ignoring ASCII case in key and value
// names, with no expansion and no fallback.

#include "Platform/Os/PathText.h"
#include "Platform/Os/WineRegistry.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace Tests {

class FakeRegistry final : public Os::RegistryReader {
public:
    void set(Os::RegistryRoot root, std::string_view subKey, std::string_view valueName, std::string value)
    {
        m_values[{root, lower(subKey), lower(valueName)}] = std::move(value);
    }

    std::optional<std::string> readString(Os::RegistryRoot root, std::string_view subKey,
                                          std::string_view valueName) const override
    {
        const auto found = m_values.find({root, lower(subKey), lower(valueName)});
        if (found == m_values.end() || found->second.empty())
            return std::nullopt;
        return found->second;
    }

private:
    static std::string lower(std::string_view text)
    {
        std::string result(text);
        for (char& c : result)
            c = Os::asciiLower(c);
        return result;
    }

    std::map<std::tuple<Os::RegistryRoot, std::string, std::string>, std::string> m_values;
};

} // namespace Tests
