#include "GameEngine/Network/HostLookup.h"

#include <gtest/gtest.h>

namespace {

// Only texts that never reach the name service: a digit-led text is read as an address or refused.
TEST(HostAddressTest, DigitLedTextIsReadAsAFullIPv4AddressOrRefused)
{
    const struct {
        const char* text;
        uint32_t address;
    } cases[] = {
        {"", 0},         {"10.1", 0},       {"1.2.3.4.5", 0},        {"999.1.1.1", 0},
        {"1.2.3.4x", 0}, {"1.2.3.4:80", 0}, {"255.255.255.255x", 0}, {"192.168.1.10", 0xC0A8010A},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveHostAddress(c.text), c.address) << '"' << c.text << '"';
    EXPECT_FALSE(resolveHostIPv4("").has_value());
}

} // namespace
