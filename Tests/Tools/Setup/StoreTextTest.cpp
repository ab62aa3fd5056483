/*
 * Checks the reading of Steam's text files with a table in which each text is passed to all three
 * functions: the quoted strings in order, the library paths, and the install folder of an app
 * manifest.
 */
#include "Tools/Setup/StoreText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A backslash is dropped and the next character taken as it is, so \n gives n; an unclosed string
// runs to the end of the text. Keys ignore case, and the first installdir wins. Values that are
// not valid UTF-8 stay in the string list but are left out as paths or install folder.
TEST(StoreTextTest, ReadsQuotedStringsAndTheirKeys)
{
    struct Case {
        std::string text;
        Strings strings;
        Strings libraries;
        std::string installDir;
    };
    const Case cases[] = {
        {R"("path" "C:\\Program Files (x86)\\Steam")",
         {"path", R"(C:\Program Files (x86)\Steam)"},
         {R"(C:\Program Files (x86)\Steam)"},
         ""},
        {R"({"a" "say \"hi\"" } "open)", {"a", "say \"hi\"", "open"}, {}, ""},
        {R"("a\)", {"a\\"}, {}, ""},
        {R"("a\nb" "\\n")", {"anb", "\\n"}, {}, ""},
        // The root listed again, every position examined ("path" "path" "x": two matches).
        {R"("0" { "PATH" "/s" } "1" { "Path" "/s" } "path" "path" "/x")",
         {"0", "PATH", "/s", "1", "Path", "/s", "path", "path", "/x"},
         {"/s", "/s", "path", "/x"},
         ""},
        {R"("libraryfolders" { "0" { "label" "" } } "path")", {"libraryfolders", "0", "label", "", "path"}, {}, ""},
        {R"("AppState" { "InstallDir" "Steelvane Valdors - Tidecrest" "installdir" "Second" })",
         {"AppState", "InstallDir", "Steelvane Valdors - Tidecrest", "installdir", "Second"},
         {},
         "Steelvane Valdors - Tidecrest"},
        {R"("AppState" { })", {"AppState"}, {}, ""},
        {"\"path\" \"\xff\xfe\" \"path\" \"/ok\" \"installdir\" \"\xc3\"",
         {"path", "\xff\xfe", "path", "/ok", "installdir", "\xc3"},
         {"/ok"},
         ""},
        {"", {}, {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvsetup::extractQuotedStrings(c.text), c.strings) << c.text;
        EXPECT_EQ(orvsetup::readLibraryFolderPaths(c.text), c.libraries) << c.text;
        EXPECT_EQ(orvsetup::readAppManifestInstallDir(c.text), c.installDir) << c.text;
    }
}

} // namespace
