/*
 * Exercises the string class through its buffers: which strings share one, when it grows, and what
 * is left of the text afterwards. Pointer comparisons tell sharing from copying, while content and
 * length checks show that edits through the raw buffer are noticed. The cases that pass a string
 * its own text matter most, because growing the buffer could free the source.
 */
#include "BaseLib/StringClass.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StringClassTest, EmptyStringsShareOneTextUnlessForced)
{
    StringClass empty;
    StringClass alsoEmpty("");
    EXPECT_EQ(empty.Peek_Buffer(), alsoEmpty.Peek_Buffer());
    EXPECT_EQ(StringClass(empty, false).Peek_Buffer(), empty.Peek_Buffer());

    // The flag asks for a buffer of its own even though there is no text to copy.
    StringClass forced(empty, true);
    EXPECT_NE(forced.Peek_Buffer(), empty.Peek_Buffer());
    EXPECT_TRUE(forced.Is_Empty());

    StringClass text("dazzle");
    StringClass copy(text, false);
    EXPECT_NE(copy.Peek_Buffer(), text.Peek_Buffer()); // a text is always copied
    EXPECT_TRUE(copy == "dazzle");
}

TEST(StringClassTest, ConcatenationFormatAndSelfReference)
{
    StringClass path("shaders\\sm4\\");
    path += "terrain.hlsl";
    EXPECT_STREQ(path, "shaders\\sm4\\terrain.hlsl");
    EXPECT_EQ(path.Get_Length(), 24);

    // Appending a string to itself and formatting from its own text must not read freed memory.
    StringClass twice("ab");
    // "ab" doubles to "abab"; the tail from index 1, "bab", then makes "ababbab".
    twice += twice;
    twice += twice.Peek_Buffer() + 1;
    EXPECT_STREQ(twice, "ababbab");
    twice.Format("%s-%d", twice.Peek_Buffer(), 7);
    EXPECT_STREQ(twice, "ababbab-7");
    // The result is the length of the formatted text, so an empty one gives 0.
    EXPECT_EQ(twice.Format("%s", ""), 0);
    EXPECT_TRUE(twice.Is_Empty());

    StringClass joined = StringClass("a") + "b";
    EXPECT_STREQ(joined, "ab");
}

TEST(StringClassTest, BuffersKeepOrDropTextAndLengthIsRecomputed)
{
    StringClass text("keep");
    text.Reserve_Keep(100);
    EXPECT_STREQ(text, "keep");
    const char* grown = text.Peek_Buffer();
    text.Reserve_Keep(10); // already large enough: same buffer
    EXPECT_EQ(text.Peek_Buffer(), grown);

    // Text written through the buffer is measured again on the next use.
    std::strcpy(text.Get_Buffer(20), "written");
    EXPECT_EQ(text.Get_Length(), 7);

    text.Reserve_Empty(5);
    EXPECT_TRUE(text.Is_Empty());
    text = "x";
    // The string stays usable after giving up its buffer and reads as empty.
    text.Release_Buffer();
    EXPECT_TRUE(text == "");
    EXPECT_EQ(text.Get_Length(), 0);

    text.Allocate_Buffer(8);
    EXPECT_TRUE(text.Is_Empty());
}

TEST(StringClassTest, DuplicateString)
{
    // Null gives null, not an empty copy.
    EXPECT_EQ(Duplicate_String(nullptr), nullptr);
    const auto copy = Duplicate_String("name");
    EXPECT_STREQ(copy.get(), "name");
}
