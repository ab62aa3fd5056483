/*
 * Opens the C math library, calls a function found by name, then checks a moved-from library and a
 * failed open.
 */
#include "Platform/Os/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DynamicLibrary, LoadsFindsAndReportsMissingParts)
{
    Os::DynamicLibrary math = Os::DynamicLibrary::open("libm.so.6");
    ASSERT_TRUE(math.isLoaded());
    // A symbol carries no type, so this signature must match the library's cos.
    const auto cosine = math.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(math.symbol("no_such_symbol_here"), nullptr);

    // Moving hands over the library: math then finds nothing, while moved still finds cos.
    Os::DynamicLibrary moved = std::move(math);
    EXPECT_FALSE(math.isLoaded());
    EXPECT_EQ(math.symbol("cos"), nullptr);
    EXPECT_NE(moved.symbol("cos"), nullptr);

    std::string error;
    const Os::DynamicLibrary missing = Os::DynamicLibrary::open("libOrvaneMissing.so.9", &error);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_NE(error.find("libOrvaneMissing.so.9"), std::string::npos) << error;
}

} // namespace
