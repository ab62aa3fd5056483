/*
 * Converts rendezvous messages, lobby messages, relay headers and join records between structs and
 * bytes. For the two message families, the public functions pass a magic, a size limit, a type
 * check and a body function to encodeMessage() or decodeMessage(), which handle the common header.
 * The body function then runs one transfer template over a FieldWriter or a FieldReader, so the
 * order of calls in that template is the wire format. Field errors are not reported one by one:
 * they mark the underlying writer or reader as failed, and the result is checked once at the end.
 * Relay headers and join records do not use the common message header.
 */
#include "GameEngine/Network/RendezvousCodec.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The three magics differ only in their third byte, which is enough for hasMagic() to tell the
// families apart.
constexpr uint8_t RendezvousMagic[4] = {'O', 'R', 'T', 1};
constexpr uint8_t LobbyMagic[4] = {'O', 'R', 'S', 1};
constexpr uint8_t RelayMagic[4] = {'O', 'R', 'R', 1};
// The length follows four magic bytes, the type and a reserved byte. decodeMessage() reads it from
// bytes 6 and 7 directly, so both places have to change together.
constexpr std::size_t BodyLengthOffset = 6;
constexpr std::size_t MaxPadBytes = MaxPaddingBytes;

// The two sides of one field layout: every message body is written once, as a template over these,
// so encoding and decoding cannot drift apart.
class FieldWriter {
public:
    explicit FieldWriter(ByteWriter& writer) : m_writer(writer) {}

    void u8(uint8_t value) { m_writer.putU8(value); }
    void u16(uint16_t value) { m_writer.putU16(value); }
    void u32(uint32_t value) { m_writer.putU32(value); }
    void u64(uint64_t value) { m_writer.putU64(value); }
    void flag(bool value) { m_writer.putU8(value ? 1 : 0); }
    void limitedU8(uint8_t value, uint8_t maximum)
    {
        if (value > maximum)
            m_writer.fail();
        m_writer.putU8(value);
    }
    template <std::size_t N>
    void bytes(const std::array<uint8_t, N>& value)
    {
        m_writer.putBytes(value.data(), N);
    }
    void zeros(std::size_t n) { m_writer.putZeros(n); }
    void shortText(const std::string& text, std::size_t limit) { m_writer.putShortText(text, limit); }
    void longText(const std::string& text, std::size_t limit) { m_writer.putLongText(text, limit); }
    void address(const WireAddress& address) { m_writer.putWireAddress(address); }
    void addressList(const WireAddressList& list) { m_writer.putAddressList(list); }
    void padding(uint16_t count) { m_writer.putPadding(count); }
    // A u16 length and the bytes.
    void blob(const std::vector<uint8_t>& data, std::size_t limit)
    {
        // Checked before the cast, which would otherwise cut a long size to 16 bits and write a
        // length that does not match the bytes.
        if (data.size() > limit) {
            m_writer.fail();
            return;
        }
        m_writer.putU16(uint16_t(data.size()));
        m_writer.putBytes(data.data(), data.size());
    }
    // A u8 count and the items.
    template <typename T, typename Each>
    void list(const std::vector<T>& items, std::size_t limit, Each each)
    {
        // The count travels in one byte, so a limit passed here must not exceed 255: 256 items
        // would be written as a count of 0.
        if (items.size() > limit) {
            m_writer.fail();
            return;
        }
        m_writer.putU8(uint8_t(items.size()));
        for (const T& item : items)
            each(*this, item);
    }

private:
    ByteWriter& m_writer;
};

// The transfer templates call either class by the same method names, so a new kind of field needs
// a method here and in FieldWriter. The parameters here are references that get filled, where the
// writer takes values or const references.
class FieldReader {
public:
    explicit FieldReader(ByteReader& reader) : m_reader(reader) {}

    void u8(uint8_t& value) { value = m_reader.getU8(); }
    void u16(uint16_t& value) { value = m_reader.getU16(); }
    void u32(uint32_t& value) { value = m_reader.getU32(); }
    void u64(uint64_t& value) { value = m_reader.getU64(); }
    void flag(bool& value) { value = m_reader.getBool(); }
    void limitedU8(uint8_t& value, uint8_t maximum)
    {
        value = m_reader.getU8();
        if (value > maximum)
            m_reader.fail();
    }
    template <std::size_t N>
    void bytes(std::array<uint8_t, N>& value)
    {
        m_reader.getBytes(value.data(), N);
    }
    void zeros(std::size_t n) { m_reader.skipZeros(n); }
    void shortText(std::string& text, std::size_t limit) { text = m_reader.getShortText(limit); }
    void longText(std::string& text, std::size_t limit) { text = m_reader.getLongText(limit); }
    void address(WireAddress& address) { address = m_reader.getWireAddress(); }
    void addressList(WireAddressList& list) { m_reader.getAddressList(list); }
    void padding(uint16_t& count) { count = uint16_t(m_reader.getPadding()); }
    void blob(std::vector<uint8_t>& data, std::size_t limit)
    {
        const std::size_t length = m_reader.getU16();
        if (!m_reader.ok())
            return;
        // The length comes from the sender, so it is compared with the bytes really left before
        // resize(). A datagram claiming 60,000 bytes but carrying 20 fails without a large
        // allocation.
        if (length > limit || length > m_reader.remaining()) {
            m_reader.fail();
            return;
        }
        data.resize(length);
        m_reader.getBytes(data.data(), length);
    }
    // The count is checked against the limit before anything is allocated.
    template <typename T, typename Each>
    void list(std::vector<T>& items, std::size_t limit, Each each)
    {
        const std::size_t count = m_reader.getU8();
        if (!m_reader.ok())
            return;
        if (count > limit) {
            m_reader.fail();
            return;
        }
        // Items start out with default values and are then filled in place. If the data ends early
        // the loop still runs through, at most `limit` times, and the caller's final check rejects
        // the message.
        items.resize(count);
        for (T& item : items)
            each(*this, item);
    }

private:
    ByteReader& m_reader;
};

// Used for the single listing of rendezvous type 3 and for each entry of type 10, so a change here
// alters both formats. The text limits apply in both directions: what the writer refuses as too
// long, the reader is told to refuse as well.
template <typename Io, typename Listing>
void transferListing(Io& io, Listing& listing)
{
    io.shortText(listing.code, 8);
    io.shortText(listing.title, 64);
    io.shortText(listing.hostName, 64);
    io.shortText(listing.map, 160);
    io.shortText(listing.tag, 8);
    io.u8(listing.humanPlayers);
    io.u8(listing.openSlots);
    io.u32(listing.programCrc);
    io.u32(listing.gameDataCrc);
}

template <typename Io, typename Lists>
void transferAddressLists(Io& io, Lists& lists)
{
    io.addressList(lists[0]);
    io.addressList(lists[1]);
}

// Message is const when encoding and mutable when decoding, so one body serves both. The switch
// depends on m.type, which decodeMessage() sets from the header before calling. The request id
// comes first in every type. Reordering or resizing any field breaks exchange with peers that use
// the former layout.
template <typename Io, typename Message>
void transferRendezvousBody(Io& io, Message& m)
{
    io.u32(m.requestId);
    switch (m.type) {
    case 1:
        io.flag(m.flag);
        // Padding is the last field in each body that has it: types 1, 6, 9 and 11. The other
        // types ignore paddingCount.
        io.padding(m.paddingCount);
        break;
    case 2:
        io.flag(m.flag);
        io.address(m.address);
        break;
    case 3:
        io.u32(m.protocolVersion);
        io.shortText(m.code, 8);
        io.bytes(m.secret);
        io.flag(m.flag);
        io.flag(m.publicFlag);
        transferListing(io, m.listing);
        transferAddressLists(io, m.addressLists);
        break;
    case 4:
        io.shortText(m.code, 8);
        io.flag(m.flag);
        io.address(m.address);
        break;
    case 5:
        io.shortText(m.code, 8);
        io.bytes(m.secret);
        break;
    case 6:
        io.u32(m.protocolVersion);
        io.shortText(m.code, 8);
        transferAddressLists(io, m.addressLists);
        io.padding(m.paddingCount);
        break;
    case 7:
    case 8:
        io.shortText(m.code, 8);
        transferAddressLists(io, m.addressLists);
        break;
    case 9:
    case 11: io.padding(m.paddingCount); break;
    case 10:
        // The auto& parameters let the same lambda take a FieldWriter with a const listing or a
        // FieldReader with a listing to fill.
        io.list(m.listings, MaxListedGames, [](auto& fields, auto& listing) { transferListing(fields, listing); });
        break;
    case 12:
        io.list(m.servers, MaxListedServers, [](auto& fields, auto& server) { fields.shortText(server, 96); });
        break;
    case 13:
        io.shortText(m.code, 8);
        io.bytes(m.secret);
        io.u64(m.relayGroupId);
        io.list(m.relayTokens, MaxRelayTokens, [](auto& fields, auto& entry) {
            fields.u32(entry.peerId);
            fields.bytes(entry.token);
        });
        break;
    case 14: io.u64(m.relayGroupId); break;
    case 15:
        io.u64(m.relayGroupId);
        io.u32(m.relayPeerId);
        io.bytes(m.relaySecret);
        io.flag(m.flag);
        break;
    case 16:
        io.u64(m.relayGroupId);
        io.flag(m.flag);
        io.address(m.address);
        break;
    case 17:
        // A status above the maximum fails on both sides, so it is neither sent nor accepted.
        io.limitedU8(m.status, MaxRendezvousStatus);
        io.shortText(m.code, 8);
        break;
    }
}

// Unlike the rendezvous bodies, these have no common first field. Several types share general
// members such as values, flag and longText, so what such a member holds depends on m.type, and
// members outside the type's case are not sent.
template <typename Io, typename Message>
void transferLobbyBody(Io& io, Message& m)
{
    switch (m.type) {
    case 1: io.u32(m.protocolVersion); break;
    case 2:
        io.u32(m.protocolVersion);
        io.u64(m.gameId);
        io.u32(m.programCrc);
        io.u32(m.gameDataCrc);
        io.bytes(m.joinCodeBits);
        io.shortText(m.gameTitle, 64);
        io.shortText(m.playerName, 48);
        io.shortText(m.map, 160);
        io.u8(m.humanPlayers);
        io.u8(m.openSlots);
        io.flag(m.flag);
        io.longText(m.longText, 900);
        break;
    case 3: io.shortText(m.playerName, 48); break;
    case 4:
        io.shortText(m.playerName, 48);
        io.u8(m.chatKind);
        io.longText(m.longText, 400);
        break;
    case 6:
        io.u32(m.protocolVersion);
        io.u64(m.gameId);
        io.bytes(m.publicKey);
        io.bytes(m.nonce);
        // These 32 bytes carry no field, but they count in the body length, so the reader has to
        // step over them as well.
        io.zeros(32);
        break;
    case 7:
        io.u64(m.gameId);
        io.bytes(m.publicKey);
        // The tag precedes the nonce here and follows it in type 8, so the two cases cannot be
        // merged.
        io.bytes(m.addressTag);
        io.bytes(m.nonce);
        break;
    case 8:
        io.u64(m.gameId);
        io.bytes(m.publicKey);
        io.bytes(m.nonce);
        io.bytes(m.addressTag);
        io.blob(m.joinBox, MaxJoinBoxBytes);
        break;
    case 9:
        io.u8(m.reason);
        io.u32(m.protocolVersion);
        io.shortText(m.versionText, 80);
        io.u64(m.gameId);
        break;
    case 10:
    case 11:
        io.u64(m.gameId);
        io.u32(m.peerId);
        io.u32(m.values[0]);
        break;
    case 32:
        io.u64(m.gameId);
        io.u8(m.slot);
        io.u32(m.peerId);
        io.bytes(m.returnToken);
        io.flag(m.flag);
        break;
    case 33:
        io.u32(m.values[0]);
        io.longText(m.longText, 900);
        break;
    case 34:
        io.u8(m.slot);
        io.u32(m.peerId);
        io.bytes(m.publicKey);
        transferAddressLists(io, m.addressLists);
        break;
    case 35: io.shortText(m.text, 120); break;
    case 36: io.flag(m.flag); break;
    case 37:
        io.flag(m.flag);
        io.u32(m.values[0]);
        break;
    case 38:
        io.u8(m.slot);
        io.u8(m.chatKind);
        io.longText(m.longText, 400);
        break;
    case 39:
    case 42:
    case 43:
    case 46:
    case 47:
    case 50: io.u32(m.values[0]); break;
    case 44:
        io.shortText(m.text, 96);
        io.u64(m.relayGroupId);
        io.bytes(m.relaySecret);
        break;
    case 45:
        io.u32(m.values[0]);
        io.u32(m.values[1]);
        io.u32(m.values[2]);
        io.flag(m.flag);
        io.blob(m.streamData, MaxStreamChunkBytes);
        break;
    case 48:
        io.u32(m.values[0]);
        io.u32(m.values[1]);
        io.u8(m.smallValues[0]);
        break;
    case 49:
        io.u32(m.values[0]);
        // The sizes of the three arrays set how many values go on the wire, without a count.
        // Changing an array's size in LobbyMessage therefore changes this format.
        for (auto& value : m.smallValues)
            io.u8(value);
        io.bytes(m.stateBytes);
        for (auto& value : m.stateValues)
            io.u32(value);
        for (auto& value : m.stateShorts)
            io.u16(value);
        break;
    default: // 5, 40, 41: no body
        break;
    }
}

// A join record has no magic, type or length of its own, so the caller has to know from elsewhere
// that the bytes are one.
template <typename Io, typename Record>
void transferJoinRecord(Io& io, Record& r)
{
    io.shortText(r.playerName, 48);
    io.u32(r.protocolVersion);
    io.u32(r.programCrc);
    io.u32(r.gameDataCrc);
    io.shortText(r.versionText, 80);
    transferAddressLists(io, r.addressLists);
    io.limitedU8(r.joinKind, JoinKindReturn);
    // joinKind has to be transferred before this test, because on decoding the branch depends on
    // the value just read. For other kinds the slot and token take no bytes and keep their
    // defaults in the decoded record.
    if (r.joinKind == JoinKindReturn) {
        io.u8(r.returningSlot);
        io.bytes(r.returnToken);
    }
}

// Gate for both directions. A new type needs this range widened and a case in
// transferRendezvousBody(); with the range alone it would travel with just the request id.
bool isRendezvousType(uint8_t type)
{
    return type >= 1 && type <= 17;
}

// Types 12 to 31 are refused. A type inside these ranges but without a case in transferLobbyBody()
// is encoded with an empty body.
bool isLobbyType(uint8_t type)
{
    return (type >= 1 && type <= 11) || (type >= 32 && type <= 50);
}

// The length is tested before memcmp() reads, so `minimum` must be at least 4. Taking the magic as
// a reference to an array keeps sizeof at 4; a pointer parameter would give the size of a pointer.
bool hasMagic(const uint8_t* bytes, std::size_t length, const uint8_t (&magic)[4], std::size_t minimum)
{
    return bytes != nullptr && length >= minimum && std::memcmp(bytes, magic, sizeof(magic)) == 0;
}

// Header, body, patched body length; the writer is limited to the family's maximum.
template <typename Message, typename Body>
std::size_t encodeMessage(const uint8_t (&magic)[4], std::size_t maximum, bool (*validType)(uint8_t),
                          const Message& message, uint8_t* out, std::size_t size, Body body)
{
    // A result of 0 means failure and cannot be confused with a message, which has at least its
    // header. After a failure the contents of `out` are not to be used.
    if (!validType(message.type))
        return 0;
    ByteWriter writer(out, std::min(size, maximum));
    writer.putBytes(magic, sizeof(magic));
    writer.putU8(message.type);
    writer.putU8(0);
    // Placeholder for the body length, which is known only after the body is written. A lobby
    // message of type 1 holds one u32, so it ends at 12 bytes and the length becomes 4.
    writer.putU16(0);
    FieldWriter fields(writer);
    body(fields, message);
    // Only while the writer has not failed is the whole header known to be written, so that the
    // subtraction cannot wrap below zero.
    if (writer.ok())
        writer.patchU16(BodyLengthOffset, uint16_t(writer.length() - MessageHeaderBytes));
    return writer.ok() ? writer.length() : 0;
}

template <typename Message, typename Body>
bool decodeMessage(const uint8_t (&magic)[4], std::size_t maximum, bool (*validType)(uint8_t), const uint8_t* bytes,
                   std::size_t length, Message& message, Body body)
{
    // This test comes first because it guarantees that bytes 4 to 7 exist before they are read
    // below.
    if (!hasMagic(bytes, length, magic, MessageHeaderBytes) || length > maximum)
        return false;
    const uint8_t type = bytes[4], reserved = bytes[5];
    const std::size_t bodyLength = std::size_t(bytes[6]) | std::size_t(bytes[7]) << 8;
    // The length must match exactly, so both a truncated datagram and one with extra bytes at the
    // end are refused. A 12-byte datagram has to state a body of 4.
    if (!validType(type) || reserved != 0 || bodyLength != length - MessageHeaderBytes)
        return false;
    // Decoding into a fresh object leaves the caller's message untouched on failure. On success,
    // members that the type does not carry have their defaults, not values from an earlier
    // message.
    Message decoded;
    decoded.type = type;
    ByteReader reader(bytes + MessageHeaderBytes, bodyLength);
    FieldReader fields(reader);
    body(fields, decoded);
    if (!reader.complete())
        return false;
    message = std::move(decoded);
    return true;
}

} // namespace

std::size_t encodeRendezvousMessage(const RendezvousMessage& message, uint8_t* out, std::size_t size)
{
    // The lambda is needed because transferRendezvousBody is a template and cannot itself be
    // passed as an argument; its auto parameters pick the instance.
    return encodeMessage(RendezvousMagic, MaxRendezvousMessageBytes, isRendezvousType, message, out, size,
                         [](auto& fields, auto& m) { transferRendezvousBody(fields, m); });
}

bool decodeRendezvousMessage(const uint8_t* bytes, std::size_t length, RendezvousMessage& message)
{
    return decodeMessage(RendezvousMagic, MaxRendezvousMessageBytes, isRendezvousType, bytes, length, message,
                         [](auto& fields, auto& m) { transferRendezvousBody(fields, m); });
}

// A quick test of length and magic for sorting datagrams. Type, reserved byte and body length are
// not looked at, so decodeRendezvousMessage() can still refuse what passes here.
bool isRendezvousMessage(const uint8_t* bytes, std::size_t length)
{
    return hasMagic(bytes, length, RendezvousMagic, MessageHeaderBytes);
}

void padRendezvousMessage(RendezvousMessage& message, std::size_t targetSize)
{
    // Cleared first so that the trial encoding measures the message without padding from an
    // earlier call.
    message.paddingCount = 0;
    uint8_t scratch[MaxRendezvousMessageBytes];
    const std::size_t length = encodeRendezvousMessage(message, scratch, sizeof(scratch));
    // A message of 60 bytes with a target of 200 gets a count of 140, capped at MaxPadBytes. If
    // the encoding fails or the target is already reached, the count stays 0.
    if (length > 0 && length < targetSize)
        message.paddingCount = uint16_t(std::min(targetSize - length, MaxPadBytes));
}

std::size_t encodeLobbyMessage(const LobbyMessage& message, uint8_t* out, std::size_t size)
{
    return encodeMessage(LobbyMagic, MaxLobbyMessageBytes, isLobbyType, message, out, size,
                         [](auto& fields, auto& m) { transferLobbyBody(fields, m); });
}

bool decodeLobbyMessage(const uint8_t* bytes, std::size_t length, LobbyMessage& message)
{
    return decodeMessage(LobbyMagic, MaxLobbyMessageBytes, isLobbyType, bytes, length, message,
                         [](auto& fields, auto& m) { transferLobbyBody(fields, m); });
}

bool isLobbyMessage(const uint8_t* bytes, std::size_t length)
{
    return hasMagic(bytes, length, LobbyMagic, MessageHeaderBytes);
}

// There is no error result, so `out` must have room for RelayHeaderBytes; the array size in the
// parameter is not enforced by the language.
void encodeRelayHeader(const RelayHeader& header, uint8_t out[RelayHeaderBytes])
{
    ByteWriter writer(out, RelayHeaderBytes);
    writer.putBytes(RelayMagic, sizeof(RelayMagic));
    writer.putU64(header.relayGroupId);
    writer.putU32(header.senderId);
    writer.putU32(header.recipientId);
}

// Longer datagrams are accepted, and what follows the header is left to the caller. The length is
// proven before the first read, so the fields go straight into `header`, which stays unchanged
// when the test fails.
bool decodeRelayHeader(const uint8_t* bytes, std::size_t length, RelayHeader& header)
{
    if (!isRelayDatagram(bytes, length))
        return false;
    ByteReader reader(bytes + sizeof(RelayMagic), RelayHeaderBytes - sizeof(RelayMagic));
    header.relayGroupId = reader.getU64();
    header.senderId = reader.getU32();
    header.recipientId = reader.getU32();
    return true;
}

bool isRelayDatagram(const uint8_t* bytes, std::size_t length)
{
    return hasMagic(bytes, length, RelayMagic, RelayHeaderBytes);
}

std::size_t encodeJoinRecord(const JoinRecord& record, uint8_t* out, std::size_t size)
{
    ByteWriter writer(out, size);
    FieldWriter fields(writer);
    transferJoinRecord(fields, record);
    return writer.ok() ? writer.length() : 0;
}

bool decodeJoinRecord(const uint8_t* bytes, std::size_t length, JoinRecord& record)
{
    // Tested here because this path does not go through hasMagic(), which covers null for the
    // other decoders.
    if (bytes == nullptr)
        return false;
    JoinRecord decoded;
    ByteReader reader(bytes, length);
    FieldReader fields(reader);
    transferJoinRecord(fields, decoded);
    // The only check of the outcome: a field that failed along the way shows up here, before the
    // caller's record is replaced.
    if (!reader.complete())
        return false;
    record = std::move(decoded);
    return true;
}
