/*
 * Pins the repair of one object's turret lines in FactionUnit text, a line splitter, and two
 * functions that write files into a game or target folder. The text tests build variants of one
 * object with objectText and compare either the whole returned text or, through errorOf, the exact
 * exception message. The last two tests work on a fixture pair of game folders and collect log
 * lines through a callback, so that a silent second run shows that nothing was written again.
 */
#include "Tests/Support/FileText.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/DataFixes.h"
#include "Tools/Setup/SelfTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace data_fix_test {

namespace fs = std::filesystem;

// Drops the \r of every \r\n pair and leaves a lone \r alone. After the erase `at` stands on the
// \n, so the search goes on from there without skipping a pair.
std::string withLf(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

std::string errorOf(const std::string& text)
{
    // A call that does not throw yields "no error", so a missing refusal shows up as a readable
    // mismatch. Exceptions that are not a std::runtime_error pass through and fail the test by
    // themselves.
    try {
        orvsetup::fixFactionUnitText(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

// The object with its three turret patterns; `before`, `inside` and `afterBlock` vary it.
std::string objectText(const std::string& header, const std::string& inside = "", const std::string& afterBlock = "\n")
{
    // The spacing around the equals signs and the trailing blank vary on purpose: the matcher has
    // to accept all of these spellings.
    return header +
           "\n"
           "  Draw = Y3DModelDraw ModuleTag_01\n"
           "    DefaultConditionState\n"
           "      ShowSubObject=Turret\n"
           "      HideSubObject  =  TurretUp01 \n" +
           inside +
           "    End\n"
           "    ConditionState = WEAPONSET_PLAYER_UPGRADE\n"
           "      ShowSubObject = TurretUp01\n"
           "      HideSubObject = Turret\n"
           "    End\n" +
           afterBlock +
           "  End\n"
           "End\n";
}

TEST(DataFixTest, SelfTestTextAndItsLfForm)
{
    // The length catches an accidental edit of the sample before the comparisons that build on it.
    EXPECT_EQ(std::string(orvsetup::selfTestFactionUnitInput).size(), 396u);
    EXPECT_EQ(orvsetup::fixFactionUnitText(orvsetup::selfTestFactionUnitInput), orvsetup::selfTestFactionUnitFixed);
    // Line ends are kept as they come in: LF text must come out with LF, not with the CRLF of the
    // sample.
    EXPECT_EQ(orvsetup::fixFactionUnitText(withLf(orvsetup::selfTestFactionUnitInput)),
              withLf(orvsetup::selfTestFactionUnitFixed));
}

TEST(DataFixTest, HeaderEndAndBlankLineRules)
{
    // What the repair leaves: both turret lines of the default state and the whole upgrade block
    // are gone, while the emptied DefaultConditionState keeps its End.
    const std::string fixedObject = "Object ZUVRocketBuggyFullDebris\n"
                                    "  Draw = Y3DModelDraw ModuleTag_01\n"
                                    "    DefaultConditionState\n"
                                    "    End\n"
                                    "  End\n"
                                    "End\n";
    // Header at the very start, no blank line after the block.
    EXPECT_EQ(orvsetup::fixFactionUnitText(objectText("Object ZUVRocketBuggyFullDebris", "", "")), fixedObject);
    // A tab-only line after the block goes with it; a non-blank line stays.
    EXPECT_EQ(orvsetup::fixFactionUnitText(objectText("Object ZUVRocketBuggyFullDebris", "", "\t\n")), fixedObject);
    EXPECT_EQ(orvsetup::fixFactionUnitText(objectText("Object ZUVRocketBuggyFullDebris", "", "  ; kept\n")),
              "Object ZUVRocketBuggyFullDebris\n  Draw = Y3DModelDraw ModuleTag_01\n    DefaultConditionState\n"
              "    End\n  ; kept\n  End\nEnd\n");
    // Not headers: a longer name, leading blanks.
    EXPECT_EQ(errorOf(objectText("Object ZUVRocketBuggyFullDebris2")), "Object ZUVRocketBuggyFullDebris not found");
    EXPECT_EQ(errorOf(objectText(" Object ZUVRocketBuggyFullDebris")), "Object ZUVRocketBuggyFullDebris not found");
    // The real header after a false one, with the same turret lines in another object before it.
    const std::string other = "Object Other\n  ShowSubObject = Turret\nEnd\n";
    // Patterns count only between the real header and its own End. Counted over this whole text,
    // `ShowSubObject = Turret` would occur three times and the repair would be refused.
    EXPECT_EQ(orvsetup::fixFactionUnitText(other + objectText("Object ZUVRocketBuggyFullDebris2") +
                                           objectText("Object ZUVRocketBuggyFullDebris")),
              other + objectText("Object ZUVRocketBuggyFullDebris2") + fixedObject);
    // An indented End does not end the object; without an unindented one there is no end.
    EXPECT_EQ(errorOf("Object ZUVRocketBuggyFullDebris\n  ShowSubObject = Turret\n  End\n"),
              "end of ZUVRocketBuggyFullDebris not found");
    // This End is unindented but has no line break after it, and that is not accepted as the end
    // of the object either.
    EXPECT_EQ(errorOf("Object ZUVRocketBuggyFullDebris\nEnd"), "end of ZUVRocketBuggyFullDebris not found");
}

TEST(DataFixTest, UnexpectedCountsAreRefusedWithTheirNumbers)
{
    // The extra line makes two matches of the first pattern. The repair then refuses the text
    // instead of removing both.
    EXPECT_EQ(errorOf(objectText("Object ZUVRocketBuggyFullDebris", "      ShowSubObject = Turret\n")),
              "unexpected data version: 2/1/1 instead of 1/1/1");
    // Text that is already repaired has no matches left and is refused as well, so this function
    // must not be run twice over the same text. The check for a finished repair has to sit in the
    // caller.
    EXPECT_EQ(errorOf(orvsetup::selfTestFactionUnitFixed), "unexpected data version: 0/0/0 instead of 1/1/1");
    // Nothing may follow the value, not even a comment.
    std::string commented = orvsetup::selfTestFactionUnitInput;
    // Must match the sample byte for byte, CRLF included. If it were not found, replace would
    // throw std::out_of_range.
    const std::string turret = "      ShowSubObject = Turret\r\n";
    commented.replace(commented.find(turret), turret.size(), "      ShowSubObject = Turret ; note\r\n");
    EXPECT_EQ(errorOf(commented), "unexpected data version: 0/1/1 instead of 1/1/1");
}

TEST(DataFixTest, SplitLinesJoinsBackAndTellsLineEnds)
{
    // Splits into "a" + \r\n, "b" + \n, "\rc" + \r\n, "" + \n and "last" with no terminator. The
    // \r after b's line break belongs to the next line's content.
    const std::vector<orvsetup::TextLine> lines = orvsetup::splitLines("a\r\nb\n\rc\r\n\nlast");
    // Asserted rather than expected, because the indexes below need all five lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].terminator, "\r\n");
    EXPECT_EQ(lines[1].terminator, "\n");
    EXPECT_EQ(lines[2].content, "\rc");
    EXPECT_EQ(lines[3].content, "");
    EXPECT_EQ(lines[4].content, "last");
    EXPECT_EQ(lines[4].terminator, "");
    // A final line break ends its line and does not open an empty one after it.
    EXPECT_EQ(orvsetup::splitLines("one\n").size(), 1u);
}

TEST(DataFixTest, OptionsLayoutFromTheExpansionArchive)
{
    Tests::TempFolder home;
    const auto games = Tests::writeSetupCopyFixture(home.path("Valdors"), home.path("Tidecrest"));
    const fs::path target = home.path("target");
    std::vector<std::string> log;
    // Holds `log` by reference, so the vector has to outlive every call that is given this
    // callback.
    const orvsetup::CopyLog keep = [&log](const std::string& line) { log.push_back(line); };
    orvsetup::writeExpansionOptionsLayout(target, games.expansion.folder, keep);
    EXPECT_EQ(Tests::readFileText(home.path("target/Window/Menus/OptionsMenu.wnd")), Tests::expansionOptionsLayout);
    EXPECT_EQ(log, std::vector<std::string>{"layout of Tidecrest written: Window\\Menus\\OptionsMenu.wnd"});
    orvsetup::writeExpansionOptionsLayout(target, games.expansion.folder, keep);
    EXPECT_EQ(log.size(), 1u) << "unchanged bytes are neither written nor logged";

    // With the archive gone the call must fail even though the target already holds the finished
    // layout.
    fs::remove(games.expansion.folder / "WindowTQ.big");
    try {
        orvsetup::writeExpansionOptionsLayout(target, games.expansion.folder, keep);
        // Without this line a call that does not throw would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "WindowTQ.big missing in " + games.expansion.folder.string());
    }
}

TEST(DataFixTest, FactionUnitFileFromTheCopiedArchiveOnce)
{
    Tests::TempFolder home;
    const auto games = Tests::writeSetupCopyFixture(home.path("Valdors"), home.path("Tidecrest"));
    std::vector<std::string> log;
    const orvsetup::CopyLog keep = [&log](const std::string& line) { log.push_back(line); };
    orvsetup::fixFactionUnitIni(games.base.folder, keep);
    // The second call finds the repaired file and has to return quietly, although the text
    // function itself would throw on such text.
    orvsetup::fixFactionUnitIni(games.base.folder, keep);
    EXPECT_EQ(Tests::readFileText(home.path("Valdors/Data/INI/Object/FactionUnit.ini")),
              orvsetup::selfTestFactionUnitFixed);
    EXPECT_EQ(log, std::vector<std::string>{"data fix written: Data\\INI\\Object\\FactionUnit.ini"});
}

} // namespace data_fix_test
