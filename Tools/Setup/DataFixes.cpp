/*
 * Builds two loose files for the base game's copy from entries of .big archives. The object text
 * is cut into lines that are views into the original bytes, the unwanted lines are matched and
 * dropped, and the rest is joined again, so bytes that match nothing pass through unchanged. The
 * text work finishes, or throws, before a file is written. Both writers read an archive entry,
 * hand the result to writeFileIfDifferent and log when it reports a write.
 */
#include "Tools/Setup/DataFixes.h"

#include "Tools/Setup/BigDirectory.h"
#include "Tools/Setup/SetupFiles.h"
#include "Tools/Setup/SetupText.h"

#include <stdexcept>

namespace orvsetup {

namespace {

constexpr std::string_view FixedObjectHeader = "Object ZUVRocketBuggyFullDebris";

// A carriage return does not count as blank, so a stray one left inside a line's content makes a
// match fail.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Moves `at` past spaces and tabs.
void skipBlanks(std::string_view text, std::size_t& at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
}

// Consumes `word` at `at`; false when it is not there.
bool consume(std::string_view text, std::size_t& at, std::string_view word)
{
    // skipBlanks stops at the end of the text and consume moves on only past bytes it has matched,
    // so `at` never exceeds the size and substr cannot throw. On a mismatch `at` stays where it
    // was.
    if (text.substr(at, word.size()) != word)
        return false;
    at += word.size();
    return true;
}

// The offset of the object's header line: at the start of a line and followed by a line end.
std::size_t findObjectHeader(std::string_view text)
{
    for (std::size_t at = text.find(FixedObjectHeader); at != std::string_view::npos;
         at = text.find(FixedObjectHeader, at + 1)) {
        // Both neighbours are checked because the name may also occur inside a comment or as the
        // beginning of a longer object name; such a hit is passed over and the search goes on one
        // byte later.
        const std::string_view after = text.substr(at + FixedObjectHeader.size());
        if ((at == 0 || text[at - 1] == '\n') && (after.substr(0, 1) == "\n" || after.substr(0, 2) == "\r\n"))
            return at;
    }
    throw std::runtime_error("Object ZUVRocketBuggyFullDebris not found");
}

} // namespace

std::vector<TextLine> splitLines(std::string_view text)
{
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        // The test lf > start keeps the look-back inside the current line; an empty line at offset
        // 0 has no byte before its LF.
        const bool crlf = lf > start && text[lf - 1] == '\r';
        const std::size_t contentEnd = crlf ? lf - 1 : lf;
        // For "ab\r\n" at start 0, lf is 3 and contentEnd is 2, which gives the content "ab" and
        // the two-byte terminator from offset 2.
        lines.push_back({text.substr(start, contentEnd - start), text.substr(contentEnd, lf + 1 - contentEnd)});
        start = lf + 1;
    }
    return lines;
}

bool isKeyValueLine(const TextLine& line, std::string_view key, std::string_view value)
{
    if (line.terminator.empty())
        return false;
    const std::string_view text = line.content;
    std::size_t at = 0;
    skipBlanks(text, at);
    if (!consume(text, at, key))
        return false;
    skipBlanks(text, at);
    if (!consume(text, at, "="))
        return false;
    skipBlanks(text, at);
    if (!consume(text, at, value))
        return false;
    skipBlanks(text, at);
    // Rejects longer values: with the value "Turret", a line ending in "TurretUp01" gets through
    // consume but leaves "Up01" unread.
    return at == text.size();
}

bool isTrimmedLine(const TextLine& line, std::string_view text)
{
    if (line.terminator.empty())
        return false;
    std::string_view content = line.content;
    while (!content.empty() && isBlank(content.front()))
        content.remove_prefix(1);
    while (!content.empty() && isBlank(content.back()))
        content.remove_suffix(1);
    return content == text;
}

std::string fixFactionUnitText(std::string_view text)
{
    // The lines below are views into `text`, so it must stay alive until the result has been
    // assembled.
    const std::size_t header = findObjectHeader(text);
    const std::vector<TextLine> lines = splitLines(text.substr(header));
    std::size_t last = 1;
    while (last < lines.size() && !(lines[last].content == "End" && !lines[last].terminator.empty()))
        ++last;
    if (last >= lines.size())
        throw std::runtime_error("end of ZUVRocketBuggyFullDebris not found");

    int show = 0, hide = 0, blocks = 0;
    // Counts the dropped lines too, because the final append uses it to resume in the original
    // text right after the object's "End".
    std::size_t objectBytes = 0;
    std::vector<TextLine> kept;
    for (std::size_t i = 0; i <= last; ++i) {
        objectBytes += lines[i].content.size() + lines[i].terminator.size();
        // The upgrade block shows TurretUp01 and hides Turret, the reverse of this pair, so this
        // pass leaves the block whole for the next loop to recognise.
        if (isKeyValueLine(lines[i], "ShowSubObject", "Turret"))
            ++show;
        else if (isKeyValueLine(lines[i], "HideSubObject", "TurretUp01"))
            ++hide;
        else
            kept.push_back(lines[i]);
    }

    std::string fixed(text.substr(0, header));
    for (std::size_t r = 0; r < kept.size();) {
        // The block is four consecutive kept lines, and r + 3 must still be a valid index: with 10
        // kept lines the last possible start is 6.
        if (r + 3 < kept.size() && isKeyValueLine(kept[r], "ConditionState", "WEAPONSET_PLAYER_UPGRADE") &&
            isKeyValueLine(kept[r + 1], "ShowSubObject", "TurretUp01") &&
            isKeyValueLine(kept[r + 2], "HideSubObject", "Turret") && isTrimmedLine(kept[r + 3], "End")) {
            ++blocks;
            r += 4;
            if (r < kept.size() && isTrimmedLine(kept[r], ""))
                ++r;
            continue;
        }
        fixed.append(kept[r].content).append(kept[r].terminator);
        ++r;
    }
    // Checked before anything is returned. Text that has already been fixed counts 0/0/0 and
    // throws, so the input must be the archive's unmodified entry.
    if (show != 1 || hide != 1 || blocks != 1)
        throw std::runtime_error("unexpected data version: " + std::to_string(show) + "/" + std::to_string(hide) + "/" +
                                 std::to_string(blocks) + " instead of 1/1/1");
    fixed.append(text.substr(header + objectBytes));
    return fixed;
}

void fixFactionUnitIni(const std::filesystem::path& baseTarget, const CopyLog& log)
{
    // Reads the archive from the copy, not from the installation, so the base game's files must
    // have been copied first.
    const std::filesystem::path archive = fixedPathBelow(baseTarget, "INI.big");
    BigDirectory directory;
    if (!readBigDirectory(directory, archive))
        throw std::runtime_error("cannot read " + toUtf8(archive));
    const std::string fixed = fixFactionUnitText(readBigEntry(directory, "Data\\INI\\Object\\FactionUnit.ini"));
    if (writeFileIfDifferent(fixedPathBelow(baseTarget, "Data\\INI\\Object\\FactionUnit.ini"), fixed))
        log("data fix written: Data\\INI\\Object\\FactionUnit.ini");
}

void writeExpansionOptionsLayout(const std::filesystem::path& baseTarget, const std::filesystem::path& expansionFolder,
                                 const CopyLog& log)
{
    // This archive comes from the expansion's installation folder, so the step does not depend on
    // the expansion having been copied; the result still goes below the base game's copy.
    BigDirectory directory;
    if (!readBigDirectory(directory, fixedPathBelow(expansionFolder, "WindowTQ.big")))
        throw std::runtime_error("WindowTQ.big missing in " + toUtf8(expansionFolder));
    const std::string layout = readBigEntry(directory, "Window\\Menus\\OptionsMenu.wnd");
    if (writeFileIfDifferent(fixedPathBelow(baseTarget, "Window\\Menus\\OptionsMenu.wnd"), layout))
        log("layout of Tidecrest written: Window\\Menus\\OptionsMenu.wnd");
}

} // namespace orvsetup
