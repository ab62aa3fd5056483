/*
 * Finds the on-disk spelling of paths whose ASCII case may differ, by listing one folder per
 * component. resolveFrom backtracks over the spellings until the whole path exists, and serves
 * resolvePathIgnoringCase. spellExistingComponents never goes back on a choice and keeps the
 * missing rest as written, which suits resolvePathForWriting and diskPath, whose target may not
 * exist yet. Paths given relative to a root folder pass componentsBelowRoot first; diskPath takes
 * rooted paths and ".." too. An empty folder string stands for the current directory throughout.
 */
#include "Platform/Os/PathLookup.h"

#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace Os {

namespace {

// The parts are views into `path`, so its text must outlive them. Empty parts are dropped:
// "/a//b/" gives "a" and "b".
std::vector<std::string_view> splitComponents(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last component is added without a trailing separator.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isPathSeparator(path[i])) {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The components of a path that stays below its root; none for a rooted path, a drive letter or a
// ".." component.
std::optional<std::vector<std::string_view>> componentsBelowRoot(std::string_view path)
{
    // Tested before splitting, because splitting drops leading separators and would make a rooted
    // path look relative.
    if (isRootedPath(path) || hasDriveLetter(path))
        return std::nullopt;
    std::vector<std::string_view> components = splitComponents(path);
    for (const std::string_view component : components)
        if (component == "..")
            return std::nullopt;
    return components;
}

bool entryExists(const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so a link whose target is missing still counts as an entry.
    return lstat(path.c_str(), &info) == 0;
}

std::string childPath(const std::string& folder, std::string_view name)
{
    // No separator is added after an empty folder, as that would turn a relative path into one
    // from "/".
    if (folder.empty())
        return std::string(name);
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// The entries of `folder` named `name` ignoring ASCII case, in directory order.
std::vector<std::string> listSpellings(const std::string& folder, std::string_view name)
{
    std::vector<std::string> spellings;
    // A folder that cannot be opened gives an empty list, which callers treat like a name without
    // a match.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return spellings;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (candidate != "." && candidate != ".." && equalsIgnoringAsciiCase(candidate, name))
            spellings.emplace_back(candidate);
    }
    closedir(dir);
    return spellings;
}

// The order in which a lookup tries the spellings of `name`: the exact one first, then byte order.
void orderSpellings(std::vector<std::string>& spellings, std::string_view name)
{
    // Directory order is unspecified, so sorting makes the choice repeatable: for "data" the order
    // is "data", "DATA", "Data".
    std::sort(spellings.begin(), spellings.end(), [name](const std::string& a, const std::string& b) {
        if ((a == name) != (b == name))
            return a == name;
        return a < b;
    });
}

std::vector<std::string> spellingsOf(const std::string& folder, std::string_view name)
{
    std::vector<std::string> spellings = listSpellings(folder, name);
    orderSpellings(spellings, name);
    return spellings;
}

// `components` below `folder`: each existing one spelled as on disk (a folder preferred while more
// components follow), the rest from the first missing one kept as written; "." and ".." are kept.
std::string spellExistingComponents(std::string folder, const std::vector<std::string_view>& components)
{
    std::size_t index = 0;
    for (; index < components.size(); ++index) {
        const std::string_view component = components[index];
        // listSpellings leaves these two out, so looking them up would end the matching here.
        if (component == "." || component == "..") {
            folder = childPath(folder, component);
            continue;
        }
        const std::vector<std::string> spellings = spellingsOf(folder, component);
        if (spellings.empty())
            break;
        std::string chosen = spellings.front();
        // With a file "DATA" and a folder "data", "Data/x" has to go on through "data", though
        // "DATA" sorts first. stat follows links, so a link to a folder qualifies. If no spelling
        // is a folder the first one stays, and the next lookup finds nothing.
        if (index + 1 < components.size()) {
            for (const std::string& spelling : spellings) {
                struct stat info {};
                if (stat(childPath(folder, spelling).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                    chosen = spelling;
                    break;
                }
            }
        }
        folder = childPath(folder, chosen);
    }
    for (; index < components.size(); ++index)
        folder = childPath(folder, components[index]);
    return folder;
}

// Depth-first over the spellings of components[index...]; false when no spelling leads to an entry.
bool resolveFrom(const std::string& folder, const std::vector<std::string_view>& components, std::size_t index,
                 const FolderSpellings& spellingsIn, std::string& result)
{
    // Reached only when every component was matched. A path without components gives the root
    // folder itself, whose existence is not checked.
    if (index == components.size()) {
        result = folder;
        return true;
    }
    if (components[index] == ".")
        return resolveFrom(folder, components, index + 1, spellingsIn, result);
    std::vector<std::string> spellings = spellingsIn(folder, components[index]);
    // Sorted here because a caller's `spellingsIn` may list names in any order.
    orderSpellings(spellings, components[index]);
    // With folders "maps" and "Maps" and a.txt only in the latter, "maps/a.txt" tries "maps",
    // fails one level down and then succeeds through "Maps".
    for (const std::string& spelling : spellings)
        if (resolveFrom(childPath(folder, spelling), components, index + 1, spellingsIn, result))
            return true;
    return false;
}

} // namespace

std::optional<std::string> resolvePathIgnoringCase(std::string_view rootFolder, std::string_view gamePath)
{
    return resolvePathIgnoringCase(rootFolder, gamePath, listSpellings);
}

std::optional<std::string> resolvePathIgnoringCase(std::string_view rootFolder, std::string_view gamePath,
                                                   const FolderSpellings& spellingsIn)
{
    // Kept in a local because the components are views into it.
    const std::string path = pathAsUtf8(gamePath);
    const std::optional<std::vector<std::string_view>> components = componentsBelowRoot(path);
    std::string result;
    if (!components || !resolveFrom(std::string(rootFolder), *components, 0, spellingsIn, result))
        return std::nullopt;
    return result;
}

std::optional<std::string> resolvePathForWriting(std::string_view rootFolder, std::string_view relativePath)
{
    const std::optional<std::vector<std::string_view>> components = componentsBelowRoot(relativePath);
    if (!components)
        return std::nullopt;
    // With "Save" on disk, "save/New.txt" gives "Save/New.txt" below the root: the existing part
    // takes the disk's spelling, the new name keeps its own.
    return spellExistingComponents(std::string(rootFolder), *components);
}

std::string diskPath(std::string_view path)
{
    const std::string text = withForwardSlashes(withoutLongPathPrefix(pathAsUtf8(path)));
    // An exact hit needs no folder listing; the empty test also guards front() and back() below.
    if (text.empty() || entryExists(text))
        return text;
    // Splitting loses the leading and the trailing slash, so the first is passed in as the
    // starting folder and the second is put back afterwards.
    std::string folder = spellExistingComponents(text.front() == '/' ? "/" : "", splitComponents(text));
    if (text.back() == '/' && !folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace Os
