#pragma once
// The setup program's self test: 26 checks of its own logic on texts held here and on sample
// installations written into a private folder below the temporary folder, removed at the end.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orvsetup {

struct SelfTestSettings {
    std::ostream& out;
    std::filesystem::path temporaryRoot;   // empty: the system's temporary folder
    std::function<std::uint32_t()> random; // empty: the system's secure random source
};

// Runs the eight cases, prints one line per check and the summary line; the number of failures.
// The test folder "orvane_setup_selftest_<number>" is created owner-only and only when the name is
// free: a name that exists (planted or left over) is passed over for another number.
int runSelfTest(const SelfTestSettings& settings);
int runSelfTest(std::ostream& out); // in the system's temporary folder

// Writes a small .big archive of `entries` ({name, content}, in this order) at `path`, creating its
// folders. Throws filesystem_error "create_directories", or std::runtime_error "cannot write <path>".
void writeTestBig(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries);

// The object definitions text of the data fix check and what the fix makes of it (lines end CR LF).
extern const char* const selfTestFactionUnitInput;
extern const char* const selfTestFactionUnitFixed;

} // namespace orvsetup
