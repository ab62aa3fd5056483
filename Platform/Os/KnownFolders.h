#pragma once
// Known folders of the user: documents (the engine's user data lives below it), desktop, and local
// application data (shader and pipeline caches). Paths are UTF-8 disk paths without a trailing '/'.

#include <optional>
#include <string>
#include <string_view>

namespace Os {

// The environment the folders are derived from; currentFolderEnvironment() reads the process's.
struct FolderEnvironment {
    std::string home;          // $HOME, else the password database entry, else /tmp
    std::string xdgConfigHome; // $XDG_CONFIG_HOME ("" when unset)
    std::string xdgCacheHome;  // $XDG_CACHE_HOME ("" when unset)
    std::string localAppData;  // $LOCALAPPDATA ("" when unset)
};
FolderEnvironment currentFolderEnvironment();

// Documents and desktop: the user's XDG user folder (XDG_DOCUMENTS_DIR / XDG_DESKTOP_DIR in
// <config>/user-dirs.dirs, config = XDG_CONFIG_HOME or ~/.config), else ~/Documents, ~/Desktop.
std::string documentsFolder(const FolderEnvironment& environment);
std::string desktopFolder(const FolderEnvironment& environment);

// Local application data: LOCALAPPDATA when set, else XDG_CACHE_HOME, else ~/.cache.
std::string localAppDataFolder(const FolderEnvironment& environment);

// The folder `key` (e.g. "XDG_DOCUMENTS_DIR") of a user-dirs.dirs text; none when it is missing or
// its value is neither "$HOME/..." nor absolute. Later lines win.
std::optional<std::string> userDirFromText(std::string_view text, std::string_view key, std::string_view home);

} // namespace Os
