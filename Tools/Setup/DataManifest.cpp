/*
 * Renders an installation's record as a small JSON text and writes it as one whole file into a
 * game's copy, with each text value taken from the record passing through jsonQuote.
 */
#include "Tools/Setup/DataManifest.h"

#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/SetupFiles.h"
#include "Tools/Setup/SetupText.h"

namespace orvsetup {

std::string jsonQuote(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // The backslash goes in before the character itself, so a\b becomes a\\b; without it a
        // quote in a folder name would end the JSON string early.
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string dataManifestText(const Installation& installation)
{
    return "{\n"
           "  \"format\": 1,\n"
           "  \"game\": " +
           jsonQuote(gameName(installation.game)) + ",\n" + "  \"source\": " + jsonQuote(toUtf8(installation.folder)) +
           ",\n" + "  \"origin\": " + jsonQuote(installation.source) + ",\n" +
           "  \"language\": " + jsonQuote(installation.language) + ",\n" +
           "  \"edition\": " + jsonQuote(installation.release) + ",\n" +
           "  \"fixesVersion\": 1\n"
           "}\n";
}

void writeDataManifest(const std::filesystem::path& gameFolder, const Installation& installation)
{
    writeWholeFile(fixedPathBelow(gameFolder, dataManifestName), dataManifestText(installation));
}

} // namespace orvsetup
