/*
 * Computes CRC-32 one byte at a time through a 256-entry table built at compile time. Both public
 * functions undo the final complement of the previous result, run crcStep over their bytes and
 * complement again, which lets chained calls match a single pass.
 */
#include "BaseLib/Crc.h"

#include <array>

namespace {

constexpr uint32_t CRC_POLYNOMIAL = 0xEDB88320u;

constexpr std::array<uint32_t, 256> makeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            // The bit shifted out decides whether the polynomial is folded in; eight rounds cover
            // one byte value.
            value = (value & 1u) ? (value >> 1) ^ CRC_POLYNOMIAL : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CRC_TABLE = makeCrcTable();

inline uint32_t crcStep(uint32_t crc, uint8_t byte)
{
    return CRC_TABLE[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
}

// Bytes outside a-z, including those above 127, pass unchanged whatever the locale.
inline uint8_t upperAscii(uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}

} // namespace

uint32_t Compute_CRC32(const void* data, size_t length, uint32_t previousCrc)
{
    if (data == nullptr) {
        return previousCrc;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t crc = ~previousCrc;
    for (size_t i = 0; i < length; ++i) {
        crc = crcStep(crc, bytes[i]);
    }
    return ~crc;
}

uint32_t Upper_Name_CRC(const char* text, uint32_t seed)
{
    uint32_t crc = ~seed;
    if (text != nullptr) {
        for (const char* p = text; *p != '\0'; ++p) {
            crc = crcStep(crc, upperAscii(static_cast<uint8_t>(*p)));
        }
    }
    return ~crc;
}
