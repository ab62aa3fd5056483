#pragma once
// The sample data's Data folder (the definition files start-up reads) copied into a test's folder.
// ORVANE_SAMPLE_DATA names the source tree's sample data; the test target defines it.

#include "Tests/Support/TempFolder.h"

#include <filesystem>

namespace Tests {

inline void copySampleData(const TempFolder& folder)
{
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Data", folder.path("Data"), std::filesystem::copy_options::recursive);
}

} // namespace Tests
