/*
 * Folds the bytes that the typed calls of Xfer bring down to xferImplementation into one running
 * 32-bit value, m_crc, which open resets. The plain checksum runs in XFER_MODE_CRC and keeps no
 * file. The deep one runs in save mode, so compound values take their saved form, and it writes
 * the bytes to a dump before folding them; it therefore needs open before the first byte.
 */
#include "GameEngine/Settings/XferCRC.h"

#include "GameEngine/Settings/Snapshot.h"

#include <bit>
#include <cstdio>

XferCRC::XferCRC()
{
    m_mode = XFER_MODE_CRC;
}

void XferCRC::open(AsciiString identifier)
{
    m_identifier = identifier;
    m_crc = 0;
}

void XferCRC::xferSnapshot(Snapshot* snapshot)
{
    if (snapshot != nullptr) {
        snapshot->crc(*this);
    }
}

void XferCRC::fold(const uint8_t* bytes, int32_t count)
{
    uint32_t value = m_crc;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // From value 0, the bytes 01 02 03 04 05 give 0x01020304, then the tail 05 gives
        // 0x02040608 + 5 = 0x0204060D, which crcValue returns as 0x0D060402.
        const uint32_t word = (uint32_t{bytes[i]} << 24) | (uint32_t{bytes[i + 1]} << 16) |
                              (uint32_t{bytes[i + 2]} << 8) | uint32_t{bytes[i + 3]};
        value = std::rotl(value, 1) + word;
    }
    if (i < count) {
        uint32_t tail = 0;
        for (int32_t shift = 0; i < count; ++i, shift += 8) {
            tail |= uint32_t{bytes[i]} << shift;
        }
        value = std::rotl(value, 1) + tail;
    }
    m_crc = value;
}

void XferCRC::xferImplementation(void* data, int32_t bytes)
{
    if (data != nullptr && bytes > 0) {
        fold(static_cast<const uint8_t*>(data), bytes);
    }
}

uint32_t XferCRC::crcValue() const
{
    return __builtin_bswap32(m_crc);
}

XferDeepCRC::XferDeepCRC()
{
    m_mode = XFER_MODE_SAVE;
}

XferDeepCRC::~XferDeepCRC() = default;

void XferDeepCRC::open(AsciiString path)
{
    m_mode = XFER_MODE_SAVE;
    if (m_dump) {
        throw XFER_STATUS_ALREADY_OPEN;
    }
    m_identifier = path;
    m_dump = createXferFile(path.str());
    if (!m_dump) {
        throw XFER_STATUS_OPEN_FAILED;
    }
    m_crc = 0;
}

long XferDeepCRC::dumpPosition() const
{
    return m_dump ? std::ftell(m_dump.get()) : -1L;
}

void XferDeepCRC::close()
{
    if (!m_dump) {
        throw XFER_STATUS_NOT_OPEN;
    }
    // Empties m_dump even when the flush fails, so open can be called again; m_crc is untouched
    // and stays readable after closing.
    const bool flushed = closeXferFile(m_dump);
    m_identifier.clear();
    if (!flushed) {
        throw XFER_STATUS_WRITE_FAILED;
    }
}

void XferDeepCRC::xferSnapshot(Snapshot* snapshot)
{
    if (snapshot == nullptr) {
        return;
    }
    if (fullState) {
        snapshot->xfer(*this);
    } else {
        // mode() is still XFER_MODE_SAVE here, so a science goes out as its name and the value can
        // differ from an XferCRC of the same state.
        snapshot->crc(*this);
    }
}

void XferDeepCRC::xferAsciiString(AsciiString& value)
{
    if (value.getLength() > MAX_ASCII_LENGTH) {
        throw XFER_STATUS_STRING_TOO_LONG;
    }
    uint16_t length = static_cast<uint16_t>(value.getLength());
    xferUnsignedShort(length);
    if (length > 0) {
        xferUser(const_cast<char*>(value.str()), length);
    }
}

void XferDeepCRC::xferUnicodeString(UnicodeString& value)
{
    if (value.getLength() > MAX_UNICODE_LENGTH) {
        throw XFER_STATUS_STRING_TOO_LONG;
    }
    int8_t length = static_cast<int8_t>(static_cast<uint8_t>(value.getLength()));
    xferByte(length);
    // Tests the string's own length, since the signed byte is negative above 127: 200 units give
    // -56.
    if (value.getLength() > 0) {
        xferUser(const_cast<char16_t*>(value.str()), value.getLength() * static_cast<int32_t>(sizeof(char16_t)));
    }
}

void XferDeepCRC::xferImplementation(void* data, int32_t bytes)
{
    if (data == nullptr || bytes <= 0) {
        return;
    }
    if (!m_dump || std::fwrite(data, static_cast<std::size_t>(bytes), 1, m_dump.get()) != 1) {
        throw XFER_STATUS_WRITE_FAILED;
    }
    fold(static_cast<const uint8_t*>(data), bytes);
}
