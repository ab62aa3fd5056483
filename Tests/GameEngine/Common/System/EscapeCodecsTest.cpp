#include "GameEngine/Common/System/EscapeCodecs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeCodecsTest, AsciiEscapeAndLimit)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"Player1", "Player1"},
        {"a b_c\xFF", "a_20b_5Fc_FF"},
        {"", ""},
        // 1,023 places, and a byte is written only while three are free.
        {std::string(1100, 'a'), std::string(1021, 'a')},
        {std::string(400, ' '),
         [] {
             std::string s;
             for (int i = 0; i < 341; ++i)
                 s += "_20";
             return s;
         }()},
        {std::string(1020, 'a') + " ", std::string(1020, 'a') + "_20"},
        {std::string(1021, 'a') + " ", std::string(1021, 'a')},
    };
    for (const Case& c : cases) {
        const AsciiString escaped = escapeAsciiString(AsciiString(c.text.c_str()));
        EXPECT_EQ(std::string(escaped.str()), c.escaped) << c.text.size();
    }
}

TEST(EscapeCodecsTest, AsciiUnescape)
{
    struct Case {
        std::string escaped;
        std::string text;
    };
    const Case cases[] = {
        {"a_20b_5Fc_FF", "a b_c\xFF"},
        {"_4a_4A", "JJ"},      // either case
        {"_4Gx_z1", "@x\x01"}, // other characters count as 0
        {"_zz_41", ""},        // a zero byte ends the text
        {"ab_", "ab"},         // "_" at the very end ends the text
        {"ab_4", "ab"},
        {"ab_00cd", "ab"},
        {"_41_4", "A"},
        {std::string(1100, 'q'), std::string(1023, 'q')},
    };
    for (const Case& c : cases) {
        const AsciiString text = unescapeAsciiString(AsciiString(c.escaped.c_str()));
        EXPECT_EQ(std::string(text.str()), c.text) << c.escaped;
    }
}

TEST(EscapeCodecsTest, UnicodeRoundTripAndLimits)
{
    const UnicodeString name(u"Spieler \u4E2D\u00E9");
    const AsciiString escaped = escapeUnicodeString(name);
    EXPECT_STREQ(escaped.str(), "S_00p_00i_00e_00l_00e_00r_00_20_00_2DN_E9_00");
    EXPECT_EQ(unescapeUnicodeString(escaped), name);

    // Six places must be free before each unit: "a" units take 4 places each ("a_00").
    const std::u16string many(400, u'a');
    const AsciiString cut = escapeUnicodeString(UnicodeString(many.c_str()));
    EXPECT_EQ(cut.getLength(), 255 * 4); // after 255 units 3 places remain
    const std::u16string spaces(400, u' ');
    EXPECT_EQ(escapeUnicodeString(UnicodeString(spaces.c_str())).getLength(), 170 * 6);

    // Decoding stops after 2,046 bytes (1,023 units); an odd last byte is dropped; zero ends.
    std::string long16;
    for (int i = 0; i < 1100; ++i)
        long16 += "b_00";
    EXPECT_EQ(unescapeUnicodeString(AsciiString(long16.c_str())).getLength(), 1023);
    EXPECT_EQ(unescapeUnicodeString(AsciiString("A_00B")), u"A");
    EXPECT_EQ(unescapeUnicodeString(AsciiString("A_00_00_00B_00")), u"A");
    EXPECT_TRUE(unescapeUnicodeString(AsciiString("")).isEmpty());
}

} // namespace
