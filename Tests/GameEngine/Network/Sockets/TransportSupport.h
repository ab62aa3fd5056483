#pragma once
// Helpers of the transport tests: payloads, reading the incoming slots, real session keys and a
// fixture that opens transports on their own 127.0.0.x.

#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tests::TransportSupport {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Loopback = 0x7F000000u;

inline TransportOptions ipv4Only()
{
    TransportOptions options;
    options.withIPv6 = false;
    return options;
}

inline Bytes payloadOf(std::size_t size, uint8_t seed = 1)
{
    Bytes payload(size);
    for (std::size_t i = 0; i < size; ++i)
        payload[i] = uint8_t(seed + i * 7);
    return payload;
}

// The payloads waiting in the incoming slots, in slot order; the slots are freed.
inline std::vector<Bytes> drain(Transport& transport, std::vector<uint32_t>* peers = nullptr, bool* sealed = nullptr)
{
    std::vector<Bytes> payloads;
    for (std::size_t i = 0; i < Transport::SlotCount; ++i) {
        TransportSlot& slot = transport.incomingSlot(i);
        if (slot.payloadLength == 0)
            continue;
        payloads.emplace_back(slot.datagram + LegacyHeaderBytes,
                              slot.datagram + LegacyHeaderBytes + slot.payloadLength);
        if (peers)
            peers->push_back(slot.peerId);
        if (sealed)
            *sealed = slot.arrivedSealed;
        slot.payloadLength = 0;
    }
    return payloads;
}

// Session keys of two transports' peers from a real key agreement.
struct KeyedPair {
    std::array<uint8_t, 64> a{}, b{};
    KeyedPair()
    {
        KeyPair left, right;
        EXPECT_TRUE(generateKeyPair(&left));
        EXPECT_TRUE(generateKeyPair(&right));
        EXPECT_TRUE(deriveSessionKeys(left, right.publicKey, nullptr, 0, a.data()));
        EXPECT_TRUE(deriveSessionKeys(right, left.publicKey, nullptr, 0, b.data()));
    }
};

class TransportTest : public testing::Test {
protected:
    void TearDown() override { PeerAddressBook::release(); }

    // A transport on its own 127.0.0.x with an ephemeral port.
    std::unique_ptr<Transport> openAt(uint8_t last, const TransportOptions& options = ipv4Only())
    {
        auto transport = std::make_unique<Transport>(clock);
        EXPECT_TRUE(transport->open(Loopback | last, 0, options));
        EXPECT_NE(transport->localPort(), 0);
        return transport;
    }

    // Received datagrams counted as rejected, read after the current second has ended.
    static uint32_t rejectedSoFar(Transport& transport, Tests::FakeClock& clock)
    {
        clock.advanceMilliseconds(1001);
        transport.flush();
        return uint32_t(transport.getRejectedPacketsPerSecond() * 29 + 0.5);
    }

    Tests::FakeClock clock{1'000'000'000'000};
};

} // namespace Tests::TransportSupport
