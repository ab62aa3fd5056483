#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace {

constexpr std::array<const char*, 9> KIND_NAMES = {"keins", "gras", "trockengras", "erde", "kies",
                                                   "sand",  "fels", "schnee",      "asphalt"};

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

void GroundDetailNames::parse(std::string_view text)
{
    m_entries.clear();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = line.substr(0, MAX_LINE);
        line = line.substr(0, line.find(';'));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if (key.empty() || key.size() > MAX_KEY || m_entries.size() >= MAX_ENTRIES)
            continue;
        for (std::size_t kind = 0; kind < KIND_NAMES.size(); ++kind)
            if (sameText(value, KIND_NAMES[kind])) {
                m_entries.push_back({std::string(key), static_cast<int32_t>(kind)});
                break;
            }
    }
}

void GroundDetailNames::load()
{
    m_entries.clear();
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(FILE_NAME) : nullptr;
    if (file == nullptr)
        return;
    std::size_t bytes = 0;
    const std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    if (data != nullptr)
        parse(std::string_view(data.get(), bytes));
}

int32_t GroundDetailNames::kindOf(std::string_view textureFile) const
{
    for (const Entry& entry : m_entries)
        if (sameText(entry.key, textureFile))
            return entry.kind;
    return 0;
}
