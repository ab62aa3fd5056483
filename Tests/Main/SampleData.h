#pragma once
// The sample data's Data folder (the definition files start-up reads), its Window folder (the
// layouts the client loads) and its Art folder (the models, whose bones the rules read) copied into a
// test's folder.
// ORVANE_SAMPLE_DATA names the source tree's sample data; the test target defines it.

#include "Tests/Support/TempFolder.h"

#include <filesystem>

namespace Tests {

inline void copySampleData(const TempFolder& folder)
{
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Data", folder.path("Data"), std::filesystem::copy_options::recursive);
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Window", folder.path("Window"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Art", folder.path("Art"), std::filesystem::copy_options::recursive);
}

} // namespace Tests
