/*
 * Scans store text once into a flat string list; both lookups then search that list for a key and
 * take the string after it.
 */
#include "Tools/Setup/StoreText.h"

#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"

namespace orvsetup {

std::vector<std::string> extractQuotedStrings(std::string_view text)
{
    std::vector<std::string> strings;
    std::size_t pos = 0;
    while ((pos = text.find('"', pos)) != std::string_view::npos) {
        std::string value;
        ++pos;
        while (pos < text.size() && text[pos] != '"') {
            if (text[pos] == '\\' && pos + 1 < text.size())
                ++pos;
            value += text[pos++];
        }
        strings.push_back(std::move(value));
        // For an unclosed string pos becomes size + 1, which find accepts and answers with npos,
        // ending the loop.
        ++pos; // past the closing quote, or past the end
    }
    return strings;
}

std::vector<std::string> readLibraryFolderPaths(std::string_view text)
{
    const std::vector<std::string> strings = extractQuotedStrings(text);
    std::vector<std::string> paths;
    // Steps by one, not by pairs, because a section name has no value string: in "0" { "path"
    // "/games" } the key sits at index 1.
    for (std::size_t i = 0; i + 1 < strings.size(); ++i)
        if (Os::equalsIgnoringAsciiCase(strings[i], "path") && Os::isValidUtf8(strings[i + 1]))
            paths.push_back(strings[i + 1]);
    return paths;
}

std::string readAppManifestInstallDir(std::string_view text)
{
    const std::vector<std::string> strings = extractQuotedStrings(text);
    for (std::size_t i = 0; i + 1 < strings.size(); ++i)
        if (Os::equalsIgnoringAsciiCase(strings[i], "installdir"))
            return Os::isValidUtf8(strings[i + 1]) ? strings[i + 1] : std::string();
    return {};
}

} // namespace orvsetup
