/*
 * Splits, joins and normalises Windows paths purely as text. rootLength measures the front part
 * that has to stay whole; fileNameOf and parentFolderOf work from that length, and extensionOf and
 * withoutExtension build on fileNameOf. No state is kept between calls. The functions returning a
 * string_view hand out a piece of the caller's text (or an empty view), so that text must outlive
 * the result.
 */
#include "Platform/Os/PathText.h"

#include <algorithm>

namespace Os {

namespace {

bool startsWithLongPathPrefix(std::string_view path)
{
    return path.size() >= 4 && isPathSeparator(path[0]) && isPathSeparator(path[1]) && path[2] == '?' &&
           isPathSeparator(path[3]);
}

// Length of "server\share" at the start of `text` (the part of a UNC root after its two separators).
std::size_t uncServerShareLength(std::string_view text)
{
    std::size_t i = 0;
    // The first round ends behind the separator after the server, the second at the end of the
    // share: "server\share\x" gives 12. A text that ends early gives its own length.
    for (int part = 0; part < 2; ++part) {
        while (i < text.size() && !isPathSeparator(text[i]))
            ++i;
        if (part == 0 && i < text.size())
            ++i; // the separator between server and share
    }
    return i;
}

// Length of the part of `path` that no parent step may remove: "C:\", "C:", "\", "\\server\share",
// each possibly behind the long-path prefix.
std::size_t rootLength(std::string_view path)
{
    if (startsWithLongPathPrefix(path)) {
        const std::string_view rest = path.substr(4);
        // Tested before the general case below, where "UNC\server\share" would count as a path
        // without a root.
        if (rest.size() >= 4 && equalsIgnoringAsciiCase(rest.substr(0, 3), "UNC") && isPathSeparator(rest[3]))
            return 8 + uncServerShareLength(rest.substr(4));
        // The rest has a root of its own: "\\?\C:\x" gives 4 + 3 = 7.
        return 4 + rootLength(rest);
    }
    if (hasDriveLetter(path))
        return (path.size() > 2 && isPathSeparator(path[2])) ? 3 : 2;
    // Two separators must be tested before one, or "\\server\share" would get the root length 1.
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]))
        return 2 + uncServerShareLength(path.substr(2));
    if (!path.empty() && isPathSeparator(path[0]))
        return 1;
    return 0;
}

std::string replaceSeparators(std::string_view path, char separator)
{
    std::string result(path);
    for (char& c : result)
        if (isPathSeparator(c))
            c = separator;
    return result;
}

} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string withBackslashes(std::string_view path)
{
    return replaceSeparators(path, '\\');
}

std::string withForwardSlashes(std::string_view path)
{
    return replaceSeparators(path, '/');
}

bool hasDriveLetter(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string withoutLongPathPrefix(std::string_view path)
{
    if (!startsWithLongPathPrefix(path))
        return std::string(path);
    const std::string_view rest = path.substr(4);
    // "\\?\UNC\server\share" loses eight characters and gets two backslashes back; dropping just
    // the four of the prefix would leave a relative path.
    if (rest.size() >= 4 && equalsIgnoringAsciiCase(rest.substr(0, 3), "UNC") && isPathSeparator(rest[3]))
        return "\\\\" + std::string(rest.substr(4));
    return std::string(rest);
}

bool isRootedPath(std::string_view path)
{
    if (startsWithLongPathPrefix(path))
        return true;
    if (!path.empty() && isPathSeparator(path[0]))
        return true;
    return hasDriveLetter(path) && path.size() > 2 && isPathSeparator(path[2]);
}

std::string joinPath(std::string_view base, std::string_view relative)
{
    if (relative.empty())
        return std::string(base);
    // isRootedPath denies "C:x", but a drive letter cannot follow another path, so it is tested
    // separately.
    if (base.empty() || isRootedPath(relative) || hasDriveLetter(relative))
        return std::string(relative);
    std::string result(base);
    // A bare "C:" takes no separator: with "a" it gives "C:a", still drive-relative, where "C:\a"
    // would start at the root.
    if (!isPathSeparator(result.back()) && !(result.size() == 2 && hasDriveLetter(result)))
        result += '\\';
    result += relative;
    return result;
}

std::string_view fileNameOf(std::string_view path)
{
    const std::size_t root = rootLength(path);
    const std::size_t lastSeparator = path.find_last_of("\\/");
    std::size_t start = root;
    // The later end wins. "C:a.ini" has no separator and starts at 2; "\\server\share" gives ""
    // because its last separator lies inside the root.
    if (lastSeparator != std::string_view::npos && lastSeparator + 1 > start)
        start = lastSeparator + 1;
    return path.substr(std::min(start, path.size()));
}

std::string_view extensionOf(std::string_view path)
{
    const std::string_view name = fileNameOf(path);
    // Searching the name alone keeps the dot of "Data.old\readme" from counting as an extension.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string_view withoutExtension(std::string_view path)
{
    const std::string_view name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return path;
    // The name is the tail of the path, so the cut is counted from the end: "Data\a.b.ini" has 12
    // characters, its name 7 with the last dot at 3, and 12 - 4 leaves "Data\a.b".
    return path.substr(0, path.size() - (name.size() - dot));
}

std::string_view parentFolderOf(std::string_view path)
{
    const std::size_t root = rootLength(path);
    while (path.size() > root && isPathSeparator(path.back()))
        path.remove_suffix(1);
    const std::size_t lastSeparator = path.find_last_of("\\/");
    // A separator inside the root does not divide parent from child: in "C:\a" it stands at 2,
    // below the root length 3, and "C:\" is the answer.
    if (lastSeparator == std::string_view::npos || lastSeparator < root)
        return path.substr(0, std::min(root, path.size()));
    std::string_view parent = path.substr(0, lastSeparator);
    while (parent.size() > root && isPathSeparator(parent.back()))
        parent.remove_suffix(1);
    return parent.size() < root ? path.substr(0, root) : parent;
}

bool matchesWildcard(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*")
        return true;
    // Greedy match with one back-track point: the last '*' seen.
    std::size_t n = 0, p = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // Let the last '*' swallow one more character and retry from there. "*.ini" on
            // "a.b.ini" first tries the dot at 1, fails at 'b', and succeeds from the dot at 3.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up: remaining '*' match an empty run, while anything else left fails, so
    // "a?" refuses "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace Os
