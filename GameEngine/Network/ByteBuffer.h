#pragma once
// Bounds-checked cursors over caller-owned memory for the rendezvous, relay and lobby messages, and
// the wire form of addresses inside them.
//
// Neither cursor throws or allocates (except the text values the reader returns). The first
// operation that does not fit clears the sticky `ok` flag and changes nothing; every later operation
// does nothing. Callers test `ok()` once at the end; a reader's message is accepted only when
// `complete()` (ok, and every byte consumed). A failed read yields 0, false, an empty text or an
// all-zero address, so a half-read message never keeps values of an earlier one.
//
// Integers are little-endian; address bytes stay in network order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// An address inside a message. Kind 0 none, 4 IPv4 (first 4 address bytes), 6 IPv6.
struct WireAddress {
    uint8_t kind = 0;
    uint8_t address[16] = {};
    uint8_t filler = 0;
    uint16_t port = 0; // host order
};

inline constexpr uint8_t WireAddressKindNone = 0;
inline constexpr uint8_t WireAddressKindIPv4 = 4;
inline constexpr uint8_t WireAddressKindIPv6 = 6;

// Three address slots; the encoded list holds the slots of kind 4 or 6 in slot order.
inline constexpr std::size_t AddressListSlots = 3;
using WireAddressList = std::array<WireAddress, AddressListSlots>;

// Longest padding: a u16 count and at most this many zero bytes.
inline constexpr std::size_t MaxPaddingBytes = 1100;
inline constexpr std::size_t MaxShortTextBytes = 255;
inline constexpr std::size_t MaxLongTextBytes = 65535;

// A host-order IPv4 value (first octet in the most significant byte) to and from its four bytes in
// network order.
inline void storeIPv4(uint32_t hostOrderAddress, uint8_t bytes[4])
{
    bytes[0] = uint8_t(hostOrderAddress >> 24);
    bytes[1] = uint8_t(hostOrderAddress >> 16);
    bytes[2] = uint8_t(hostOrderAddress >> 8);
    bytes[3] = uint8_t(hostOrderAddress);
}
inline uint32_t loadIPv4(const uint8_t bytes[4])
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Equal kind and port, and equal address bytes (4 for kind 4, none for kind 0, else 16).
bool sameWireAddress(const WireAddress& a, const WireAddress& b);
// Kind 4 from a host-order IPv4 value (192.168.0.1 is 0xC0A80001) and a port.
WireAddress makeIPv4WireAddress(uint32_t hostOrderAddress, uint16_t port);
// The host-order IPv4 value of a kind-4 address; 0 for any other kind.
uint32_t wireIPv4Value(const WireAddress& address);

class ByteWriter {
public:
    ByteWriter(uint8_t* data, std::size_t capacity) : m_data(data), m_capacity(data ? capacity : 0) {}
    explicit ByteWriter(std::span<uint8_t> buffer) : ByteWriter(buffer.data(), buffer.size()) {}

    // n bytes; n = 0 writes nothing and never fails; a null source with n > 0 fails.
    void putBytes(const void* bytes, std::size_t n);
    void putU8(uint8_t value);
    void putU16(uint16_t value);
    void putU32(uint32_t value);
    void putU64(uint64_t value);
    void putZeros(std::size_t n);
    // A u8 length and the bytes; fails above `limit` or 255 bytes.
    void putShortText(std::string_view text, std::size_t limit);
    // A u16 length and the bytes; fails above `limit` or 65,535 bytes.
    void putLongText(std::string_view text, std::size_t limit);
    // 1, 7 or 19 bytes; a kind other than 0, 4, 6 fails.
    void putWireAddress(const WireAddress& address);
    // A u8 count of the slots of kind 4 or 6, then those slots in order; other kinds are skipped.
    void putAddressList(const WireAddressList& slots);
    // A u16 count and that many zero bytes; fails above 1100.
    void putPadding(std::size_t n);
    // Overwrites two bytes already written at `position` (a length field written as zero first).
    void patchU16(std::size_t position, uint16_t value);

    // Marks the message bad: a check of the caller's own failed.
    void fail() { m_ok = false; }

    bool ok() const { return m_ok; }
    std::size_t length() const { return m_length; }
    std::size_t capacity() const { return m_capacity; }
    const uint8_t* data() const { return m_data; }
    std::span<const uint8_t> written() const { return {m_data, m_length}; }

private:
    // Room for n more bytes; clears ok when there is none. False when ok is already false.
    bool reserve(std::size_t n);
    void putLittleEndian(uint64_t value, std::size_t bytes);
    // A length of `lengthBytes` (1 or 2) and the text.
    void putText(std::string_view text, std::size_t limit, std::size_t lengthBytes);

    uint8_t* m_data;
    std::size_t m_capacity;
    std::size_t m_length = 0;
    bool m_ok = true;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    // n bytes; n = 0 reads nothing and never fails; on failure the destination is zero-filled.
    void getBytes(void* destination, std::size_t n);
    uint8_t getU8();
    uint16_t getU16();
    uint32_t getU32();
    uint64_t getU64();
    // One byte that must be 0 or 1.
    bool getBool();
    void skip(std::size_t n);
    // n bytes that must all be zero.
    void skipZeros(std::size_t n);
    // A u8 length, then the text body (getText).
    std::string getShortText(std::size_t limit);
    // A u16 length, then the text body (getText).
    std::string getLongText(std::size_t limit);
    // `length` bytes of text: fails above `limit` or the remaining bytes, or for a control byte
    // (below 32, or 127). Bytes 128 to 255 pass.
    std::string getText(std::size_t length, std::size_t limit);
    // Kind 0 (one byte), 4 or 6; any other kind fails.
    WireAddress getWireAddress();
    // At most 3 entries, each of kind 4 or 6, into the slots from the first; the other slots are
    // cleared. On failure every slot is cleared.
    void getAddressList(WireAddressList& slots);
    // A u16 count of at most 1100 and that many zero bytes; the count (0 on failure).
    std::size_t getPadding();

    // Marks the message bad: a check of the caller's own failed.
    void fail() { m_ok = false; }

    bool ok() const { return m_ok; }
    // The message is accepted: every check passed and every byte was consumed.
    bool complete() const { return m_ok && m_position == m_size; }
    std::size_t position() const { return m_position; }
    std::size_t size() const { return m_size; }
    std::size_t remaining() const { return m_size - m_position; }

private:
    // The next n bytes, or null (and ok cleared) when they are not there.
    const uint8_t* take(std::size_t n);
    uint64_t getLittleEndian(std::size_t bytes);

    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    bool m_ok = true;
};
