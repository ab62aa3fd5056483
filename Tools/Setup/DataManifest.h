#pragma once
// The data manifest: a small JSON file in each game's copy naming the installation it came from.
// The copy removes both manifests first and writes them last, so a manifest marks a copy whose
// set-up ran to the end.

#include "Tools/Setup/SetupRecords.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orvsetup {

inline constexpr std::string_view dataManifestName = "OrvaneData.json";

// `text` in double quotes with a backslash before every '"' and '\'; every other byte as it is.
std::string jsonQuote(std::string_view text);

// The manifest's nine lines for `installation`.
std::string dataManifestText(const Installation& installation);

// Writes OrvaneData.json into `gameFolder` (through a temporary renamed over it).
void writeDataManifest(const std::filesystem::path& gameFolder, const Installation& installation);

} // namespace orvsetup
