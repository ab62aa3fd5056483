#pragma once
// The setup window's texts in German and English, the choice between them, and the formatting of
// the texts it fills in: sizes, installation labels and texts with "%s" places.

#include "Platform/Os/WineRegistry.h"
#include "Tools/Setup/SetupRecords.h"
#include "Tools/Setup/SetupUi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvsetup {

// Indexed by role: 0 title, 1 introduction, 2 folder buttons, 3 target label, 4 size line, 5 empty
// list, 6 unknown release, 7 start, 8 cancel, 9 close, 10 done, 11 error prefix, 12 cancelled,
// 13 no installation, 14 unknown release question, 15 too little space, 16 already set up,
// 17 folder picker title, 18 copy started, 19 size copied; then the buttons of the message boxes
// (a toolkit's own follow the process's locale, not the window's language): 20 yes, 21 no, 22 OK.
using SetupTexts = std::array<std::string_view, 23>;
inline constexpr std::size_t setupYesText = 20, setupNoText = 21, setupOkText = 22;

extern const SetupTexts germanSetupTexts;
extern const SetupTexts englishSetupTexts;

// German when the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and
// not empty begins with "de"; English otherwise.
const SetupTexts& chooseSetupTexts(const Os::EnvironmentLookup& variables);

// The buffer sizes of filled texts, the terminating NUL included, in UTF-16 units.
inline constexpr std::size_t setupTextLimit = 512;
inline constexpr std::size_t setupSizeTextLimit = 32;

// `text` with every byte sequence that is not strict UTF-8 replaced by U+FFFD, so any toolkit takes it.
std::string displayText(std::string_view text);

// `pattern` with each "%s" replaced by the next of `arguments` (display text), cut to at most
// limit - 1 UTF-16 units without splitting a character.
std::string fillSetupText(std::string_view pattern, const std::vector<std::string_view>& arguments,
                          std::size_t limit = setupTextLimit);

// "<n> MB" below 2^30 bytes (rounded to the nearest MiB, halves up), else "<x.y> GB".
std::string formatSize(std::uint64_t bytes);

// "language  ·  release  ·  source  ·  folder", "?" for no language and text 6 for no release.
std::string installationLabel(const Installation& installation, const SetupTexts& texts);

// The name of an installation's language (its lower-case internal name, "english") in the window's
// language ("Englisch" in the German texts); a name it does not know stays as it is, "?" for none.
std::string languageDisplayName(std::string_view language, const SetupTexts& texts);

// An installation as its list shows it: "language  ·  release  ·  source  ·  " with the language in
// the window's language (`text`, shown whole), then the folder (cut in its middle when too long).
SetupListEntry installationListEntry(const Installation& installation, const SetupTexts& texts);

// The accept button of the folder picker: text 2 without its closing ellipsis.
std::string folderPickerAcceptLabel(const SetupTexts& texts);

} // namespace orvsetup
