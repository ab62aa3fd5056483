#include "GameEngine/FileSystem/FileName.h"

#include "Platform/Os/PathText.h"

std::string fileNameKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    for (const char c : name) {
        const char folded = foldFileNameChar(c);
        if (folded == '\\' && !key.empty() && key.back() == '\\')
            continue;
        key += folded;
    }
    return key;
}

int compareFileNames(std::string_view a, std::string_view b)
{
    // The order of fileNameKey: folded characters, a run of separators as one.
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        if (i == a.size() || j == b.size())
            return i == a.size() ? (j == b.size() ? 0 : -1) : 1;
        const auto x = static_cast<unsigned char>(foldFileNameChar(a[i]));
        const auto y = static_cast<unsigned char>(foldFileNameChar(b[j]));
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
        if (x == '\\') {
            while (i < a.size() && foldFileNameChar(a[i]) == '\\')
                ++i;
            while (j < b.size() && foldFileNameChar(b[j]) == '\\')
                ++j;
        }
    }
}

bool isContainedRelativePath(std::string_view name)
{
    if (name.empty() || Os::hasDriveLetter(name) || Os::isPathSeparator(name.front()))
        return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && static_cast<unsigned char>(name[i]) < 32)
            return false;
        if (i == name.size() || Os::isPathSeparator(name[i])) {
            const std::string_view part = name.substr(start, i - start);
            if (part == "." || part == "..")
                return false;
            start = i + 1;
        }
    }
    return true;
}

std::string printableText(std::string_view text, std::size_t limit)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size() < limit ? text.size() : limit);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == limit) {
            shown += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 32 && byte < 127) {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 15];
        }
    }
    return shown;
}

AsciiString listedPath(std::string_view folder, std::string_view relative)
{
    std::string path(folder);
    if (!path.empty() && !Os::isPathSeparator(path.back()))
        path += '\\';
    path += relative;
    return AsciiString(path.c_str(), static_cast<int>(path.size()));
}
