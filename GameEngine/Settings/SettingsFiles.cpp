/*
 * Reads and replaces whole files for the settings code, and merges one owner's changes into a
 * freshly read set of values. The merge compares the values as first read with the values as
 * wanted now and touches the target only where those two differ.
 */
#include "GameEngine/Settings/SettingsFiles.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/NativeFiles.h"

std::string readWholeFile(std::string_view path, SettingsFileState* state)
{
    std::string bytes;
    const Os::RegularFileRead result = Os::readRegularFile(path, MaxSettingsFileBytes, bytes);
    // The three cases below that only log a warning keep this outcome.
    SettingsFileState outcome = SettingsFileState::Unreadable;
    switch (result) {
    case Os::RegularFileRead::Read: outcome = SettingsFileState::Read; break;
    case Os::RegularFileRead::Missing: outcome = SettingsFileState::Missing; break;
    case Os::RegularFileRead::NotRegular:
        logFormat(LogCategory::IO, LogLevel::Warn, "%s not read: not a regular file", std::string(path).c_str());
        break;
    case Os::RegularFileRead::TooLarge:
        logFormat(LogCategory::IO, LogLevel::Warn, "%s not read: larger than %u bytes", std::string(path).c_str(),
                  unsigned(MaxSettingsFileBytes));
        break;
    case Os::RegularFileRead::Failed:
        logFormat(LogCategory::IO, LogLevel::Warn, "%s not read: cannot be opened or read", std::string(path).c_str());
        break;
    }
    // An empty result alone does not tell an empty file from a missing or unreadable one; a caller
    // that cares must pass `state`.
    if (state != nullptr)
        *state = outcome;
    return bytes;
}

bool writeFileReplacing(std::string_view path, std::string_view bytes)
{
    return Os::writeFileAtomically(path, bytes);
}

// With Wins 3 in `base`, Wins 4 in `current`, and Wins 3 and Losses 2 in `target`, the target ends
// with Wins 4 and keeps Losses 2.
void applySectionChanges(const std::map<std::string, std::string>& base,
                         const std::map<std::string, std::string>& current, std::map<std::string, std::string>& target)
{
    for (const auto& [key, value] : current) {
        const auto read = base.find(key);
        // An empty value counts as no value. A key that is empty in `current` and absent or empty
        // in `base` is no change, so the target's value stays.
        const bool hadValue = read != base.end() && !read->second.empty();
        if (!value.empty()) {
            if (!hadValue || read->second != value)
                target[key] = value;
        } else if (hadValue) {
            target.erase(key);
        }
    }
    // Keys dropped from `current` altogether are removals too; the loop above cannot see them.
    for (const auto& [key, value] : base)
        if (!current.contains(key))
            target.erase(key);
}
