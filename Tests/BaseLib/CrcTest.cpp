#include "BaseLib/Crc.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CrcTest, CheckValuesAndChaining)
{
    const char* digits = "123456789";
    EXPECT_EQ(Compute_CRC32(digits, 9, 0), 0xCBF43926u);
    EXPECT_EQ(Compute_CRC32(digits, 0, 0), 0u);
    EXPECT_EQ(Compute_CRC32("abc", 3), 0x352441C2u);

    // Every split point gives the CRC of the whole buffer.
    for (size_t split = 0; split <= 9; ++split) {
        const uint32_t first = Compute_CRC32(digits, split, 0);
        EXPECT_EQ(Compute_CRC32(digits + split, 9 - split, first), 0xCBF43926u) << "split " << split;
    }
}

TEST(CrcTest, UpperNameCrcIgnoresCaseAndChainsThroughSeed)
{
    EXPECT_EQ(Upper_Name_CRC("abc", 0), 0xA3830348u);
    EXPECT_EQ(Upper_Name_CRC("ABC", 0), Compute_CRC32("ABC", 3));
    EXPECT_EQ(Upper_Name_CRC("MiXeD_Name.w3x", 0), Upper_Name_CRC("mixed_name.W3X", 0));
    EXPECT_EQ(Upper_Name_CRC("", 0), 0u);
    EXPECT_EQ(Upper_Name_CRC(nullptr, 0x1234u), 0x1234u);
    // The seed is a previous CRC: hashing "AB" then "c" equals hashing "abc".
    EXPECT_EQ(Upper_Name_CRC("c", Upper_Name_CRC("ab", 0)), 0xA3830348u);
}
