// Received datagrams into openPacket on a keyed session whose window sits at a counter the input
// chooses. The input is opened as it stands, or sealed by the peer first and then altered in one
// byte, so both the refusals and the accepting path are reached. Every refusal must leave the window
// and highestReceived as they were and move exactly one statistic (none when quiet); an acceptance
// must return the payload length and count once.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/PacketSession.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint64_t readU64(const uint8_t* bytes)
{
    uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

using Fuzz::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // flags, window counter (8), counter of the sealed datagram (8), altered position, change
    constexpr std::size_t Header = 1 + 8 + 8 + 2;
    if (size < Header)
        return 0;
    const bool quiet = (data[0] & 1) != 0;
    const bool sealFirst = (data[0] & 2) != 0;
    const uint64_t windowCounter = readU64(data + 1);
    const uint64_t sealCounter = readU64(data + 9);
    const uint8_t position = data[17], change = data[18];
    const uint8_t* body = data + Header;
    const std::size_t bodySize = size - Header;

    uint8_t keys[64], peerKeys[64];
    for (int i = 0; i < 64; ++i)
        keys[i] = uint8_t(i * 37 + 11);
    std::memcpy(peerKeys, keys + 32, 32);
    std::memcpy(peerKeys + 32, keys, 32);
    PacketSession sender, receiver;
    installPacketKeys(sender, keys);
    installPacketKeys(receiver, peerKeys);

    // Move the receiver's window to the chosen counter with one accepted datagram.
    if (windowCounter != 0) {
        uint8_t datagram[SealedOverheadBytes], empty[1];
        sender.sendCounter = windowCounter - 1;
        check(sealPacket(sender, nullptr, 0, datagram) == SealedOverheadBytes);
        check(openPacket(receiver, datagram, sizeof(datagram), std::span<uint8_t>(empty, 1), false) == 0);
    }

    std::vector<uint8_t> datagram(body, body + bodySize);
    if (sealFirst) {
        datagram.resize(bodySize + SealedOverheadBytes);
        sender.sendCounter = sealCounter;
        if (sealPacket(sender, body, bodySize, datagram) == 0) {
            check(sealCounter == UINT64_MAX);
            return 0;
        }
        datagram[position % datagram.size()] ^= change;
    }

    std::vector<uint8_t> output(datagram.size());
    const PacketSession& r = receiver;
    const uint64_t highest = r.highestReceived, window = r.receiveWindow;
    const uint64_t before = r.malformedCount + r.forgedCount + r.replayedCount, opened = r.openedCount;
    const std::ptrdiff_t result = openPacket(receiver, datagram.data(), datagram.size(), output, quiet);
    const uint64_t after = r.malformedCount + r.forgedCount + r.replayedCount;
    if (result < 0) {
        check(result == -1);
        check(r.highestReceived == highest && r.receiveWindow == window && r.openedCount == opened);
        check(after == before + (quiet ? 0 : 1));
    } else {
        check(std::size_t(result) + SealedOverheadBytes == datagram.size());
        check(r.openedCount == opened + 1 && after == before);
        check(r.highestReceived >= highest && (r.receiveWindow & 1) == 1);
        if (sealFirst && change == 0)
            check(std::memcmp(output.data(), body, bodySize) == 0);
    }
    return 0;
}
