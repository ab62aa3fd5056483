#pragma once
// Two of the data fixes written into the base game's copy as loose files the games read in place of
// the archived ones: the object definitions without the turret lines of one wreck, and the
// expansion's options-menu layout. Each writes only when the bytes change and logs only then.

#include "Tools/Setup/GameCopy.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvsetup {

// One line of a text: its bytes without the line end, and the line end ("\n", "\r\n", or empty for
// a last line without LF). The contents and ends of all lines give back the text.
struct TextLine {
    std::string_view content;
    std::string_view terminator;
};

// The lines of `text`, viewing into it. A text ending in LF has no empty last line.
std::vector<TextLine> splitLines(std::string_view text);

// True when the line has an end and reads: blanks, `key`, blanks, "=", blanks, `value`, blanks
// (blanks: any spaces and tabs), key and value case-sensitive.
bool isKeyValueLine(const TextLine& line, std::string_view key, std::string_view value);
// True when the line has an end and its content without surrounding spaces and tabs is `text`.
bool isTrimmedLine(const TextLine& line, std::string_view text);

// The object definitions without the default state's turret lines of ZUVRocketBuggyFullDebris and
// without its upgrade condition block (and a blank line after it); every other byte unchanged.
// Throws std::runtime_error "Object ZUVRocketBuggyFullDebris not found", "end of
// ZUVRocketBuggyFullDebris not found" or "unexpected data version: S/H/B instead of 1/1/1".
std::string fixFactionUnitText(std::string_view text);

// Writes the fixed Data\INI\Object\FactionUnit.ini of the copy's INI.big below `baseTarget`.
void fixFactionUnitIni(const std::filesystem::path& baseTarget, const CopyLog& log);

// Writes Window\Menus\OptionsMenu.wnd of the expansion's WindowTQ.big below `baseTarget`.
void writeExpansionOptionsLayout(const std::filesystem::path& baseTarget, const std::filesystem::path& expansionFolder,
                                 const CopyLog& log);

} // namespace orvsetup
