#pragma once
// Reading and replacing the settings files and folding a reader's changes into a re-read file.

#include <map>
#include <string>
#include <string_view>

enum class SettingsFileState {
    Read,       // opened and read whole
    Missing,    // no such file
    Unreadable, // the path exists but was not read: not a regular file (a folder, a pipe, a device),
                // larger than MaxSettingsFileBytes, no permission, or an I/O error
};

// Settings, option and statistics files are a few KiB; anything larger is not one of them.
inline constexpr std::size_t MaxSettingsFileBytes = 4 * 1024 * 1024;

// The file's bytes; empty when it is missing or unreadable. `state`, when given, tells which. Only
// regular files of at most MaxSettingsFileBytes are read; a path that exists but is refused is
// named in the engine log with the reason.
std::string readWholeFile(std::string_view path, SettingsFileState* state = nullptr);

// Replaces the file at `path` with `bytes` through "<path>.tmp": the temporary is synced, moved over
// the file and the folder synced, so a crash leaves the old file or the new one. False when any step
// fails; the old file then stays as it was and no temporary remains.
bool writeFileReplacing(std::string_view path, std::string_view bytes);

// Folds a reader's changes into `target`, the file as just re-read: `base` is what the reader read,
// `current` what it holds now. A key of `current` whose value differs from its non-empty `base`
// value is set in `target` (an empty value removes it when `base` had one); a key of `base` that
// `current` no longer holds is removed. Keys the reader did not change keep `target`'s value.
void applySectionChanges(const std::map<std::string, std::string>& base,
                         const std::map<std::string, std::string>& current, std::map<std::string, std::string>& target);
