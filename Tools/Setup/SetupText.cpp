/*
 * Converts paths to text and compares them, working on the native bytes without touching the disk.
 * toUtf8 is the gate for names: it returns valid bytes unchanged and otherwise throws with a
 * printable form of them. relativeToFolder splits both paths into elements and cuts the rest out
 * of the original text by position.
 */
#include "Tools/Setup/SetupText.h"

#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace orvsetup {

namespace {

// `text` with every byte that starts no strict UTF-8 sequence written as \xNN.
std::string showingBadBytes(std::string_view text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        if (const std::size_t length = Os::decodeUtf8(text, i, codePoint); length != 0) {
            shown.append(text.substr(i, length));
            i += length;
            continue;
        }
        // Room for backslash, x, two hex digits and the final zero. The unsigned cast stops a
        // negative char from printing as eight digits. Only one byte is passed over, so decoding
        // resumes at the very next one.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
        shown += escaped;
        ++i;
    }
    return shown;
}

// "\\?\C:..." -> "C:..."; anything else unchanged.
std::string_view withoutLongDrivePrefix(std::string_view text)
{
    // Six characters are the prefix plus a letter and a colon; a "\\?\UNC\" path keeps its prefix.
    if (text.size() >= 6 && text.substr(0, 4) == "\\\\?\\" && Os::hasDriveLetter(text.substr(4)))
        text.remove_prefix(4);
    return text;
}

// `text` is a view into the path's own bytes, so that path must outlive the element.
struct Element {
    std::string_view text;
    std::size_t start = 0; // position in the path text
};

// The elements of a path text; a leading separator is an element of its own ("\"), so a rooted
// path never matches a relative one.
std::vector<Element> elementsOf(std::string_view text)
{
    std::vector<Element> elements;
    if (!text.empty() && Os::isPathSeparator(text.front()))
        elements.push_back({"\\", 0});
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && Os::isPathSeparator(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !Os::isPathSeparator(text[i]))
            ++i;
        // A trailing separator adds no element, so "/a/" and "/a" split alike.
        if (i > start)
            elements.push_back({text.substr(start, i - start), start});
    }
    return elements;
}

} // namespace

std::string& toLower(std::string& text)
{
    for (char& c : text)
        c = Os::asciiLower(c);
    return text;
}

std::string toUtf8(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    if (!Os::isValidUtf8(bytes))
        throw std::range_error("name without a UTF-8 form: " + showingBadBytes(bytes));
    return bytes;
}

std::string fileNameUtf8(const std::filesystem::path& path)
{
    return toUtf8(path.filename());
}

std::filesystem::path relativeToFolder(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::string_view pathText = withoutLongDrivePrefix(path.native());
    const std::vector<Element> pathElements = elementsOf(pathText);
    const std::vector<Element> folderElements = elementsOf(withoutLongDrivePrefix(folder.native()));
    if (pathElements.size() <= folderElements.size())
        return {};
    for (std::size_t i = 0; i < folderElements.size(); ++i)
        if (pathElements[i].text != folderElements[i].text)
            return {};
    // For "/games//TQ/Data/x.big" and "/games/TQ/" the folder has three elements, the root
    // included; the path's fourth, "Data", starts at 11, giving "Data/x.big".
    return std::filesystem::path(pathText.substr(pathElements[folderElements.size()].start));
}

} // namespace orvsetup
