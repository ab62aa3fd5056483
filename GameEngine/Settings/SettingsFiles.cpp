#include "GameEngine/Settings/SettingsFiles.h"

#include "Platform/Os/NativeFiles.h"

#include <cstdio>

std::string readWholeFile(std::string_view path, SettingsFileState* state)
{
    const auto report = [state](SettingsFileState value) {
        if (state != nullptr)
            *state = value;
    };
    const Os::FileHandle file = Os::openFileByPath(path, "rb");
    if (!file) {
        report(Os::fileExists(path) ? SettingsFileState::Unreadable : SettingsFileState::Missing);
        return {};
    }
    std::string bytes;
    char buffer[16384];
    while (true) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, read);
        if (read < sizeof buffer)
            break;
    }
    if (std::ferror(file.get()) != 0) {
        report(SettingsFileState::Unreadable);
        return {};
    }
    report(SettingsFileState::Read);
    return bytes;
}

bool writeFileReplacing(std::string_view path, std::string_view bytes)
{
    return Os::writeFileAtomically(path, bytes);
}

void applySectionChanges(const std::map<std::string, std::string>& base,
                         const std::map<std::string, std::string>& current,
                         std::map<std::string, std::string>& target)
{
    for (const auto& [key, value] : current) {
        const auto read = base.find(key);
        const bool hadValue = read != base.end() && !read->second.empty();
        if (!value.empty()) {
            if (!hadValue || read->second != value)
                target[key] = value;
        } else if (hadValue) {
            target.erase(key);
        }
    }
    for (const auto& [key, value] : base)
        if (!current.contains(key))
            target.erase(key);
}
