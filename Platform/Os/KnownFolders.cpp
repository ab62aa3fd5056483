/*
 * Works out the user's folders from a snapshot of environment values. currentFolderEnvironment()
 * fills the snapshot and settles the home folder; the folder functions then take it as input
 * instead of reading the process's environment themselves. documentsFolder and desktopFolder go
 * through userDir, which reads the user's configuration file and leaves the parsing to
 * userDirFromText, and they fall back to a folder below home when that gives nothing.
 * localAppDataFolder needs the snapshot alone.
 */
#include "Platform/Os/KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace Os {

namespace {

// An unset variable and one set to nothing both come back as "", so callers need only test for
// empty.
std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string withoutTrailingSlash(std::string path)
{
    // The size test keeps the root: "/" stays "/", while "/home/a//" becomes "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Relative values of the XDG variables are invalid and ignored.
bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::optional<std::string> userDir(const FolderEnvironment& environment, std::string_view key)
{
    const std::string config =
        isAbsolute(environment.xdgConfigHome) ? environment.xdgConfigHome : environment.home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return userDirFromText(text.str(), key, environment.home);
}

} // namespace

FolderEnvironment currentFolderEnvironment()
{
    FolderEnvironment environment;
    environment.home = environmentValue("HOME");
    if (environment.home.empty()) {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf answers -1 when the system names no limit; the fixed size then serves.
        std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry gives 0 with `found` null, so both are tested. pw_dir points
        // into `buffer` and must be copied while that lives.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
            environment.home = found->pw_dir;
    }
    if (environment.home.empty())
        environment.home = "/tmp";
    environment.home = withoutTrailingSlash(environment.home);
    environment.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    environment.xdgCacheHome = environmentValue("XDG_CACHE_HOME");
    environment.localAppData = environmentValue("LOCALAPPDATA");
    return environment;
}

std::optional<std::string> userDirFromText(std::string_view text, std::string_view key, std::string_view home)
{
    std::optional<std::string> found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::size_t equals = line.find('=', first);
        // The key must fill everything between the first non-blank and the '=', so a blank before
        // the '=' makes the line not match.
        if (equals == std::string::npos || std::string_view(line).substr(first, equals - first) != key)
            continue;
        // Value: "…" with backslash escapes.
        std::string_view value = std::string_view(line).substr(equals + 1);
        if (value.size() < 2 || value.front() != '"')
            continue;
        std::string unquoted;
        bool closed = false;
        for (std::size_t i = 1; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                // The escaped character is taken literally, so \" does not end the value.
                unquoted += value[++i];
            } else if (value[i] == '"') {
                closed = true;
                break;
            } else {
                unquoted += value[i];
            }
        }
        if (!closed)
            continue;
        // substr(5) drops "$HOME" and keeps the slash: "$HOME/Docs" with home "/home/a" gives
        // "/home/a/Docs". "$HOMEX" matches neither test and is no absolute path, so it leaves an
        // earlier result in place.
        if (unquoted == "$HOME" || unquoted.rfind("$HOME/", 0) == 0)
            found = withoutTrailingSlash(std::string(home) + unquoted.substr(5));
        else if (isAbsolute(unquoted))
            found = withoutTrailingSlash(unquoted);
    }
    return found;
}

std::string documentsFolder(const FolderEnvironment& environment)
{
    return userDir(environment, "XDG_DOCUMENTS_DIR").value_or(environment.home + "/Documents");
}

std::string desktopFolder(const FolderEnvironment& environment)
{
    return userDir(environment, "XDG_DESKTOP_DIR").value_or(environment.home + "/Desktop");
}

std::string localAppDataFolder(const FolderEnvironment& environment)
{
    if (!environment.localAppData.empty())
        return withoutTrailingSlash(environment.localAppData);
    if (isAbsolute(environment.xdgCacheHome))
        return withoutTrailingSlash(environment.xdgCacheHome);
    return environment.home + "/.cache";
}

} // namespace Os
