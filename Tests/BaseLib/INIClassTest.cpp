/*
 * Feeds short INI texts through the parser and checks what the typed getters return for good,
 * malformed and absent values. Text arrives through a straw, by file name through the factory, or
 * from a file object. Section and key names match without regard to case, and each getter takes
 * the default to return when the entry is absent.
 */
#include "BaseLib/INIClass.h"
#include "BaseLib/Straw.h"

#include "Tests/Support/MemoryFileClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

INIClass loadText(const std::string& text)
{
    INIClass ini;
    // The straw and the text last only for the load, so the returned object must hold its own copy
    // of what it read.
    BufferStraw straw(text.data(), static_cast<int>(text.size()));
    ini.Load(straw);
    return ini;
}

} // namespace

TEST(INIClassTest, VertexMaterialArgumentsFixture)
{
    const INIClass ini = loadText("[Args]\nUPerSec=0.5\nUseAlpha=Y\nColor=255,128,-5\nHex=$1F\nHex2=1Fh\nPct=50%\n");
    EXPECT_EQ(ini.Section_Count(), 1);
    EXPECT_EQ(ini.Entry_Count("args"), 6);
    EXPECT_FLOAT_EQ(ini.Get_Float("Args", "UPerSec", 9.0f), 0.5f);
    EXPECT_TRUE(ini.Get_Bool("Args", "UseAlpha", false));
    EXPECT_EQ(ini.Get_Point("Args", "Color"), Vector3(255, 128, -5));
    // Both hexadecimal spellings give 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.Get_Int("Args", "Hex", 0), 31);
    EXPECT_EQ(ini.Get_Int("Args", "Hex2", 0), 31);
    EXPECT_FLOAT_EQ(ini.Get_Float("Args", "Pct", 0.0f), 0.5f);
    // Absent keys and sections give the defaults.
    EXPECT_FLOAT_EQ(ini.Get_Float("Args", "VPerSec", 2.5f), 2.5f);
    EXPECT_EQ(ini.Get_Int("Other", "Hex", -3), -3);
    EXPECT_TRUE(ini.Get_Bool("Args", "Missing", true));
    EXPECT_EQ(ini.Get_Point("Args", "Missing", Vector3(1, 2, 3)), Vector3(1, 2, 3));
    EXPECT_EQ(ini.Entry_Count("Other"), 0);
    EXPECT_STREQ(ini.Get_Entry("Args", 2), "Color");
    // Indexes start at 0 and follow the order of the text, so with six entries index 6 is the
    // first past the end.
    EXPECT_EQ(ini.Get_Entry("Args", 6), nullptr);
}

TEST(INIClassTest, ParsingRulesAndValueForms)
{
    const INIClass ini = loadText("orphan=1\r\n[ Dazzle ] ; comment\r\n  Name = sun glare  ;tail\n"
                                  "broken line\n=novalue\nname=second\nFloat= +1.5\nBad=abc\nNum=-42\nPlus=+7\n"
                                  "B1=no\nB2=true\nB3=maybe\nEmpty=\nPoint=1,2\n[dazzle]\nMore=1\n[unclosed\nLost=1\n");
    EXPECT_EQ(ini.Section_Count(), 1); // "[dazzle]" continues "[ Dazzle ]"
    EXPECT_FALSE(ini.Is_Present("Dazzle", "orphan"));
    EXPECT_FALSE(ini.Is_Present("Dazzle", "Lost"));
    EXPECT_TRUE(ini.Is_Present("DAZZLE", "more"));
    EXPECT_STREQ(ini.Find_Entry("Dazzle", "NAME")->Get_Value(), "second"); // last value wins

    const struct {
        const char* key;
        float value;
    } floats[] = {{"Float", 1.5f}, {"Bad", -1.0f}, {"Num", -42.0f}, {"Missing", -1.0f}};
    for (const auto& row : floats)
        EXPECT_FLOAT_EQ(ini.Get_Float("Dazzle", row.key, -1.0f), row.value) << row.key;
    EXPECT_EQ(ini.Get_Int("Dazzle", "Num", 0), -42);
    EXPECT_EQ(ini.Get_Int("Dazzle", "Plus", 0), 7);
    // Get_Int answers 0 for text that is not a number, while Get_Float above falls back to its
    // default for the same entry.
    EXPECT_EQ(ini.Get_Int("Dazzle", "Bad", 5), 0); // present: atoi's answer
    EXPECT_FALSE(ini.Get_Bool("Dazzle", "B1", true));
    EXPECT_TRUE(ini.Get_Bool("Dazzle", "B2", false));
    EXPECT_TRUE(ini.Get_Bool("Dazzle", "B3", true));
    EXPECT_EQ(ini.Get_Point("Dazzle", "Empty", Vector3(7, 7, 7)), Vector3(7, 7, 7));
    // Components missing from the text keep the default's value, so Z stays 7. An empty value
    // keeps all three.
    EXPECT_EQ(ini.Get_Point("Dazzle", "Point", Vector3(7, 7, 7)), Vector3(1, 2, 7));

    // The filler shows whether a call wrote anything.
    char buffer[6];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(ini.Get_String("Dazzle", "Name", "x", buffer, 1), 0);
    EXPECT_EQ(buffer[0], '#'); // size 1: nothing written
    // The default is trimmed to "default text" and then cut to 5 characters, leaving the sixth
    // byte for the terminator. The return value is the number of characters copied.
    EXPECT_EQ(ini.Get_String("Dazzle", "Missing", "  default text ", buffer, 6), 5);
    EXPECT_STREQ(buffer, "defau");
    EXPECT_STREQ(ini.Get_String("Dazzle", "Name"), "second");
    EXPECT_STREQ(ini.Get_String("Dazzle", "Missing", nullptr), "");
}

TEST(INIClassTest, MetalSectionsCountedUntilTheFirstGap)
{
    Tests::MemoryFileFactoryClass factory;
    factory.Add("metals.ini", "[Metal00]\nAmbient=1,1,1\n[Metal01]\n[Metal03]\n");
    INIClass ini;
    ASSERT_TRUE(ini.Load("metals.ini"));
    int metals = 0;
    char section[16];
    // Metal00 and Metal01 exist, the latter without entries, and Metal02 does not. The count stops
    // at 2 and Metal03 is never reached.
    for (;; ++metals) {
        std::snprintf(section, sizeof(section), "Metal%02d", metals);
        if (!ini.Is_Present(section))
            break;
    }
    EXPECT_EQ(metals, 2);
    EXPECT_FALSE(INIClass().Load("absent.ini"));

    Tests::MemoryFileClass file("[A]\nk=v\n");
    INIClass overFile(file);
    EXPECT_TRUE(overFile.Is_Present("A", "k"));
}
