/*
 * Moves message fields between C++ values and a byte buffer, with one cursor for writing and one
 * for reading. Writes pass through reserve, which checks the remaining room and the sticky flag
 * before anything is stored; reads take their bytes through take, except text, which getText
 * checks itself. Compound values such as texts, addresses, lists and padding are built from the
 * integer and byte primitives, and the writer reserves their full size first. Reader and writer
 * must therefore change together, because the layout exists only as the matching order of their
 * calls.
 */
#include "GameEngine/Network/ByteBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

std::size_t addressByteCount(uint8_t kind)
{
    switch (kind) {
    case WireAddressKindIPv4: return 4;
    case WireAddressKindIPv6: return 16;
    default: return 0;
    }
}

bool isValidWireKind(uint8_t kind)
{
    return kind == WireAddressKindNone || kind == WireAddressKindIPv4 || kind == WireAddressKindIPv6;
}

bool isListedKind(uint8_t kind)
{
    return kind == WireAddressKindIPv4 || kind == WireAddressKindIPv6;
}

} // namespace

bool sameWireAddress(const WireAddress& a, const WireAddress& b)
{
    if (a.kind != b.kind || a.port != b.port)
        return false;
    // Two addresses of kind 0 compare zero bytes and so are equal whatever their address arrays
    // hold, provided their ports match. For IPv4 the last 12 bytes are ignored.
    const std::size_t compared = a.kind == WireAddressKindNone ? 0 : a.kind == WireAddressKindIPv4 ? 4 : 16;
    return std::memcmp(a.address, b.address, compared) == 0;
}

WireAddress makeIPv4WireAddress(uint32_t hostOrderAddress, uint16_t port)
{
    WireAddress address;
    address.kind = WireAddressKindIPv4;
    storeIPv4(hostOrderAddress, address.address);
    address.port = port;
    return address;
}

uint32_t wireIPv4Value(const WireAddress& address)
{
    if (address.kind != WireAddressKindIPv4)
        return 0;
    return loadIPv4(address.address);
}

// ---- ByteWriter ----

bool ByteWriter::reserve(std::size_t n)
{
    if (!m_ok)
        return false;
    // m_length never exceeds m_capacity, so the subtraction cannot wrap, whereas m_length + n
    // could overflow for a huge n. With capacity 10 and length 8, n = 2 passes and n = 3 fails.
    if (n > m_capacity - m_length) {
        m_ok = false;
        return false;
    }
    return true;
}

void ByteWriter::putLittleEndian(uint64_t value, std::size_t bytes)
{
    if (!reserve(bytes))
        return;
    // Lowest byte first: 0x1234 in two bytes is stored as 0x34, 0x12. Shifting instead of copying
    // memory keeps the result independent of the machine's byte order.
    for (std::size_t i = 0; i < bytes; ++i)
        m_data[m_length++] = uint8_t(value >> (8 * i));
}

void ByteWriter::putBytes(const void* bytes, std::size_t n)
{
    // Tested before the null check, so an empty string_view whose data pointer is null is not an
    // error.
    if (n == 0)
        return;
    if (bytes == nullptr) {
        m_ok = false;
        return;
    }
    if (!reserve(n))
        return;
    std::memcpy(m_data + m_length, bytes, n);
    m_length += n;
}

void ByteWriter::putU8(uint8_t value)
{
    putLittleEndian(value, 1);
}

void ByteWriter::putU16(uint16_t value)
{
    putLittleEndian(value, 2);
}

void ByteWriter::putU32(uint32_t value)
{
    putLittleEndian(value, 4);
}

void ByteWriter::putU64(uint64_t value)
{
    putLittleEndian(value, 8);
}

void ByteWriter::putZeros(std::size_t n)
{
    if (!reserve(n))
        return;
    std::memset(m_data + m_length, 0, n);
    m_length += n;
}

void ByteWriter::putText(std::string_view text, std::size_t limit, std::size_t lengthBytes)
{
    // The length prefix sets a ceiling of its own, whatever limit the caller passes: a 300-byte
    // text behind a one-byte length would be recorded as 44.
    const std::size_t maximum = lengthBytes == 1 ? MaxShortTextBytes : MaxLongTextBytes;
    // The size is bounded first, so the sum passed to reserve cannot overflow. Reserving prefix
    // and body together means that a length is never written without its text.
    if (text.size() > std::min(limit, maximum) || !reserve(lengthBytes + text.size())) {
        m_ok = false;
        return;
    }
    putLittleEndian(text.size(), lengthBytes);
    putBytes(text.data(), text.size());
}

void ByteWriter::putShortText(std::string_view text, std::size_t limit)
{
    putText(text, limit, 1);
}

void ByteWriter::putLongText(std::string_view text, std::size_t limit)
{
    putText(text, limit, 2);
}

void ByteWriter::putWireAddress(const WireAddress& address)
{
    if (!isValidWireKind(address.kind)) {
        m_ok = false;
        return;
    }
    const std::size_t addressBytes = addressByteCount(address.kind);
    // Kind byte, address and two port bytes: 1 + 4 + 2 = 7 for IPv4, while kind 0 is the kind byte
    // alone. Reserving the total here keeps a half-written address out of the buffer.
    const std::size_t total = 1 + (address.kind == WireAddressKindNone ? 0 : addressBytes + 2);
    if (!reserve(total))
        return;
    putU8(address.kind);
    if (address.kind == WireAddressKindNone)
        return;
    putBytes(address.address, addressBytes);
    putU16(address.port);
}

void ByteWriter::putAddressList(const WireAddressList& slots)
{
    // The count precedes the entries, so a first pass finds both it and the exact size. One IPv4,
    // one IPv6 and one empty slot give count 2 and 1 + 7 + 19 = 27 bytes. The size per entry must
    // agree with what putWireAddress writes.
    std::size_t total = 1;
    uint8_t count = 0;
    for (const WireAddress& slot : slots) {
        if (isListedKind(slot.kind)) {
            ++count;
            total += 1 + addressByteCount(slot.kind) + 2;
        }
    }
    if (!reserve(total))
        return;
    putU8(count);
    for (const WireAddress& slot : slots) {
        if (isListedKind(slot.kind))
            putWireAddress(slot);
    }
}

void ByteWriter::putPadding(std::size_t n)
{
    if (n > MaxPaddingBytes || !reserve(2 + n)) {
        m_ok = false;
        return;
    }
    putU16(uint16_t(n));
    putZeros(n);
}

void ByteWriter::patchU16(std::size_t position, uint16_t value)
{
    if (!m_ok)
        return;
    // Checking the position first keeps the subtraction from wrapping. With 10 bytes written,
    // position 8 is the last one accepted; m_length does not move.
    if (position > m_length || m_length - position < 2) {
        m_ok = false;
        return;
    }
    m_data[position] = uint8_t(value);
    m_data[position + 1] = uint8_t(value >> 8);
}

// ---- ByteReader ----

const uint8_t* ByteReader::take(std::size_t n)
{
    if (!m_ok)
        return nullptr;
    // Compares against what is left rather than adding to m_position, so a huge n cannot wrap past
    // the check.
    if (n > m_size - m_position) {
        fail();
        return nullptr;
    }
    const uint8_t* bytes = m_data + m_position;
    m_position += n;
    return bytes;
}

uint64_t ByteReader::getLittleEndian(std::size_t bytes)
{
    const uint8_t* in = take(bytes);
    if (in == nullptr)
        return 0;
    uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= uint64_t(in[i]) << (8 * i);
    return value;
}

void ByteReader::getBytes(void* destination, std::size_t n)
{
    // Over a null buffer, take(0) returns null without failing, and the test below would then mark
    // an empty read as an error.
    if (n == 0)
        return;
    const uint8_t* in = destination ? take(n) : nullptr;
    if (in == nullptr) {
        fail();
        if (destination)
            std::memset(destination, 0, n);
        return;
    }
    std::memcpy(destination, in, n);
}

uint8_t ByteReader::getU8()
{
    return uint8_t(getLittleEndian(1));
}

uint16_t ByteReader::getU16()
{
    return uint16_t(getLittleEndian(2));
}

uint32_t ByteReader::getU32()
{
    return uint32_t(getLittleEndian(4));
}

uint64_t ByteReader::getU64()
{
    return getLittleEndian(8);
}

bool ByteReader::getBool()
{
    // A failed read arrives here as 0 and gives false; ok tells it apart from a real 0.
    const uint8_t value = getU8();
    if (value > 1) {
        fail();
        return false;
    }
    return value == 1;
}

void ByteReader::skip(std::size_t n)
{
    if (n > 0)
        take(n);
}

void ByteReader::skipZeros(std::size_t n)
{
    if (n == 0)
        return;
    const uint8_t* in = take(n);
    if (in != nullptr && std::any_of(in, in + n, [](uint8_t byte) { return byte != 0; }))
        fail();
}

std::string ByteReader::getText(std::size_t length, std::size_t limit)
{
    if (!m_ok)
        return {};
    // The length usually comes from the message itself, so it is checked before any byte is
    // examined or a string is allocated.
    if (length > limit || length > remaining()) {
        fail();
        return {};
    }
    const uint8_t* in = m_data + m_position;
    if (std::any_of(in, in + length, [](uint8_t byte) { return byte < 32 || byte == 127; })) {
        fail();
        return {};
    }
    m_position += length;
    return std::string(reinterpret_cast<const char*>(in), length);
}

std::string ByteReader::getShortText(std::size_t limit)
{
    const std::size_t length = getU8();
    return getText(length, limit);
}

std::string ByteReader::getLongText(std::size_t limit)
{
    const std::size_t length = getU16();
    return getText(length, limit);
}

WireAddress ByteReader::getWireAddress()
{
    WireAddress address;
    const uint8_t kind = getU8();
    if (!m_ok)
        return {};
    if (!isValidWireKind(kind)) {
        fail();
        return {};
    }
    address.kind = kind;
    if (kind == WireAddressKindNone)
        return address;
    getBytes(address.address, addressByteCount(kind));
    address.port = getU16();
    // A message that ends inside the port has already filled in the kind and address bytes, so the
    // partial result is replaced by an empty one.
    if (!m_ok)
        return {};
    return address;
}

void ByteReader::getAddressList(WireAddressList& slots)
{
    slots = {};
    const uint8_t count = getU8();
    // This bound also protects the indexing below: a count of 4 fails before the loop can reach
    // slots[3].
    if (m_ok && count > AddressListSlots)
        fail();
    for (std::size_t i = 0; m_ok && i < count; ++i) {
        slots[i] = getWireAddress();
        // Kind 0 is valid for a single address but not as a list entry, since putAddressList
        // leaves such slots out.
        if (m_ok && !isListedKind(slots[i].kind))
            fail();
    }
    if (!m_ok)
        slots = {};
}

std::size_t ByteReader::getPadding()
{
    const std::size_t count = getU16();
    if (m_ok && count > MaxPaddingBytes)
        fail();
    // After a failure above this consumes nothing, because take refuses once ok is cleared.
    skipZeros(count);
    return m_ok ? count : 0;
}
