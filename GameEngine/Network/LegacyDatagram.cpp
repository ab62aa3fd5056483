/*
 * Packs a payload into a checksummed, scrambled datagram and reverses that. The encoder places
 * payload and magic, sums both and scrambles last; the decoder unscrambles first and only then
 * compares magic and checksum. Values are built by shifts, so the format does not depend on the
 * machine's byte order.
 */
#include "GameEngine/Network/LegacyDatagram.h"

#include <bit>
#include <cstring>

namespace {

uint32_t wordKey(std::size_t word)
{
    return LegacyProtocol::KeyFactor * uint32_t(word) + LegacyProtocol::KeyOffset;
}

uint32_t readLittle32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint32_t readBig32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

void writeLittle32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

void writeBig32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (24 - 8 * i));
}

} // namespace

uint32_t legacyChecksum(const uint8_t* bytes, std::size_t length)
{
    uint32_t sum = LegacyProtocol::ChecksumStart;
    for (std::size_t i = 0; i < length; ++i)
        sum = std::rotl(sum, int(LegacyProtocol::ChecksumRotation)) + bytes[i];
    return sum;
}

std::size_t encodeLegacyDatagram(const uint8_t* payload, std::size_t length, uint8_t* out)
{
    if (payload == nullptr || length < 1 || length > MaxLegacyPayloadBytes)
        return 0;
    // Moved before the header is written, so the payload may already lie at the start of `out`;
    // memmove allows the overlap.
    std::memmove(out + LegacyHeaderBytes, payload, length);
    out[4] = uint8_t(LegacyProtocol::Magic);
    out[5] = uint8_t(LegacyProtocol::Magic >> 8);
    writeLittle32(out, legacyChecksum(out + 4, length + 2));
    const std::size_t total = length + LegacyHeaderBytes;
    // A 3-byte payload makes 9 bytes: words 0 and 1 are scrambled and byte 8 stays plain.
    for (std::size_t word = 0; word < total / 4; ++word)
        writeBig32(out + 4 * word, readLittle32(out + 4 * word) ^ wordKey(word));
    return total;
}

bool decodeLegacyDatagram(uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length <= LegacyHeaderBytes || length > MaxLegacyDatagramBytes)
        return false;
    // The buffer is rewritten before the checks, so a datagram refused below no longer holds the
    // bytes as received.
    for (std::size_t word = 0; word < length / 4; ++word)
        writeLittle32(bytes + 4 * word, readBig32(bytes + 4 * word) ^ wordKey(word));
    const uint16_t magic = uint16_t(bytes[4] | bytes[5] << 8);
    return magic == LegacyProtocol::Magic && legacyChecksum(bytes + 4, length - 4) == readLittle32(bytes);
}
