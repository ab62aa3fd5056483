#pragma once
// The records the setup program's detection, copy and window hand to one another. Paths are native
// byte paths, used on the disk exactly as found or given; every narrow text is UTF-8.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvsetup {

// Which game an installation holds; stored as 32 bits.
enum class Game : std::uint32_t {
    Base = 0,      // Valdors
    Expansion = 1, // Tidecrest
};

// A folder to search and where it came from: "Steam", "NGX app", "registry", "default folder" or
// "manual". The source is shown to the user and compared when an installation is chosen.
struct Candidate {
    std::filesystem::path folder;
    std::string source;
};

// What the installation scan finds in one folder.
struct Installation {
    Game game = Game::Base;
    std::filesystem::path folder;
    std::string source;
    std::string language;                   // lower case; empty: none found
    std::string release;                    // empty: no known release
    bool partOfExpansion = false;           // the base game kept in the expansion's "TQ_Valdors"
    std::vector<std::string> otherArchives; // archives that are not copied, in byte order
};

// The result of one detection run.
struct Detection {
    std::vector<Installation> installations; // in walk order
    std::optional<Installation> base;
    std::optional<Installation> expansion;
};

// Archives that are never copied, are deleted from every target folder that receives archives and
// are never searched for key bindings; compared in lower case.
inline constexpr std::array<std::string_view, 3> excludedArchiveNames = {"patchdata.big", "patchwindow.big",
                                                                         "patchini.big"};

} // namespace orvsetup
