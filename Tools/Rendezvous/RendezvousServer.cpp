/*
 * Answers rendezvous requests that arrive as datagrams and forwards relay datagrams between the
 * members of a relay group. handleDatagram is the entry: relay datagrams go straight to
 * handleRelayDatagram, while others pass the rate limiter and the decoder before handleRequest
 * picks a method by message type. The methods share two tables, rooms by code and relay groups by
 * id. A host must hold a live registration before it can create a group, and a member must claim
 * its place in that group before its datagrams are forwarded. Entries lapse by time, so a lookup
 * can meet one that no sweep has removed yet. Answers leave through send, which keeps them no
 * longer than the request that caused them.
 */
#include "Tools/Rendezvous/RendezvousServer.h"

#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cstring>

namespace RendezvousServerDetail {

// Running 64-bit hash over whatever is added. Each byte is xored in and the result multiplied, so
// the order of the add calls matters as much as their content.
struct Fingerprint {
    uint64_t value = 0xcbf29ce484222325ull;
    void add(const void* bytes, std::size_t length)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        for (std::size_t i = 0; i < length; ++i)
            value = (value ^ p[i]) * 0x100000001b3ull;
    }
    void add(const std::string& text)
    {
        // The length goes in before the text so that neighbouring strings cannot run together:
        // "ab" then "c" hashes differently from "a" then "bc".
        const uint64_t length = text.size();
        add(&length, sizeof(length));
        add(text.data(), text.size());
    }
    void add(const NetAddress& address)
    {
        // Addresses are added field by field rather than as a whole struct, because padding bytes
        // have no defined value and could make equal addresses hash differently.
        add(&address.family, 1);
        add(address.address, sizeof(address.address));
        add(&address.port, sizeof(address.port));
    }
    void add(const WireAddress& address)
    {
        add(&address.kind, 1);
        add(address.address, sizeof(address.address));
        add(&address.port, sizeof(address.port));
    }
    // Hashes the raw object bytes, so it suits plain numbers and flags only. A std::string passed
    // here would contribute its internal pointer instead of its text, and a struct its padding.
    template <typename T>
    void addValue(const T& value)
    {
        add(&value, sizeof(value));
    }
};

// The host's addresses as the table gives them, the seen one added by the three-entry rule.
WireAddressList mergedTable(const WireAddressList& registered, const NetAddress& seen)
{
    // Works on a copy: the registration keeps the list the host sent, and the seen address is
    // merged afresh for each message.
    WireAddressList table = registered;
    // A family of NetFamilyNone means no datagram from that socket has been recorded yet, so there
    // is nothing to add.
    if (seen.family != NetFamilyNone)
        addCandidateAddress(table, wireFromNetAddress(seen));
    return table;
}

// The message encodes within `limit` bytes.
bool fitsWithin(const RendezvousMessage& message, std::size_t limit)
{
    // A trial encoding into a buffer that is thrown away; the list methods use it after each added
    // entry. A length of 0 means the message could not be encoded and counts as not fitting.
    uint8_t scratch[MaxRendezvousMessageBytes];
    const std::size_t length = encodeRendezvousMessage(message, scratch, sizeof(scratch));
    return length != 0 && length <= limit;
}

} // namespace RendezvousServerDetail

using RendezvousServerDetail::Fingerprint;
using RendezvousServerDetail::fitsWithin;
using RendezvousServerDetail::mergedTable;

RendezvousServer::RendezvousServer(Os::Clock& clock, DatagramSink& sink, LogSink log, RendezvousServerConfig config)
    : m_clock(clock), m_sink(sink), m_log(std::move(log)), m_config(std::move(config))
{
    m_limiter.init(m_config.sourceRate, m_config.sourceBurst, m_config.sharedRate, m_config.sharedBurst);
    // Both timers start at the present time, so the first sweep and the first counter line come a
    // full interval after construction.
    m_lastSweep = m_lastStats = now();
}

// An age of exactly the lifetime still counts as live. The sweep and the lookups share this test,
// so an entry that a request treats as gone is also one that expire will remove.
bool RendezvousServer::registrationLive(const Registration& registration, uint32_t at) const
{
    return Os::elapsedMilliseconds(at, registration.lastRefresh) <=
           RendezvousServerConfig::RegistrationLifetimeMilliseconds;
}

// A place that was never claimed has no meaningful leaseEnd, so bound is tested first. A member
// whose lease ran out stays in its group and can claim the place again through keepRelayPlace.
bool RendezvousServer::memberLive(const RelayMember& member, uint32_t at) const
{
    return member.bound && !Os::millisecondsReached(at, member.leaseEnd);
}

// Groups are judged by their own lastActive and not by the room's registration, so a match on the
// relay goes on after its room is unregistered or lapses. Iterators to lapsed entries do not
// survive this call, so callers must not hold one across it.
void RendezvousServer::expire(uint32_t at)
{
    std::erase_if(m_registrations, [&](const auto& entry) { return !registrationLive(entry.second, at); });
    // A group outlives a short member lease by the registration lifetime, so its members have time
    // to bind after the host asked for it.
    const uint32_t groupLifetime =
        std::max(m_config.leaseMilliseconds, RendezvousServerConfig::RegistrationLifetimeMilliseconds);
    std::erase_if(m_groups, [&](const auto& entry) {
        return Os::elapsedMilliseconds(at, entry.second.lastActive) > groupLifetime;
    });
    m_lastSweep = at;
}

// Does the timed work when no datagram arrives. handleDatagram runs the same one-second sweep
// check, so whichever comes first does the sweep and resets the timer for both.
void RendezvousServer::update()
{
    const uint32_t at = now();
    if (Os::elapsedMilliseconds(at, m_lastSweep) >= 1000)
        expire(at);
    // An interval of 0 turns the counter line off.
    if (m_config.statsMilliseconds != 0 && Os::elapsedMilliseconds(at, m_lastStats) >= m_config.statsMilliseconds) {
        m_lastStats = at;
        if (m_log)
            m_log(counterLine());
    }
}

std::string RendezvousServer::counterLine() const
{
    const RendezvousCounters& c = m_counters;
    return "rendezvous counters: requests " + std::to_string(c.requests) + ", answers " + std::to_string(c.answers) +
           ", refusals " + std::to_string(c.refusals) + ", drops " + std::to_string(c.drops) + ", relayed datagrams " +
           std::to_string(c.relayedDatagrams) + ", relayed bytes " + std::to_string(c.relayedBytes) +
           ", registrations " + std::to_string(m_registrations.size()) + ", relay groups " +
           std::to_string(m_groups.size());
}

// A lapsed registration gives null even while it still sits in the table. The pointer refers into
// the table, so it must not be kept past a call that may erase the entry.
const RendezvousServer::Registration* RendezvousServer::findRegistration(const std::string& roomCode) const
{
    const auto found = m_registrations.find(roomCode);
    return found != m_registrations.end() && registrationLive(found->second, now()) ? &found->second : nullptr;
}

// Unlike findRegistration this applies no age test, so a group is found until a sweep removes it.
const RendezvousServer::RelayGroup* RendezvousServer::findRelayGroup(uint64_t relayToken) const
{
    const auto found = m_groups.find(relayToken);
    return found != m_groups.end() ? &found->second : nullptr;
}

// Condenses both tables into one number for comparing states. Counters, refreshOrder, the opening
// window and a group's lastActive are left out, so a change in those alone does not show.
// lastRefresh is included, so a refresh at a later time changes the value even when the host sent
// the same data.
uint64_t RendezvousServer::tableFingerprint() const
{
    Fingerprint print;
    for (const auto& [code, entry] : m_registrations) {
        print.add(code);
        print.add(entry.token.data(), entry.token.size());
        print.addValue(entry.listed);
        print.add(entry.listing.title);
        print.add(entry.listing.hostName);
        print.add(entry.listing.map);
        print.add(entry.listing.tag);
        print.addValue(entry.listing.humanPlayers);
        print.addValue(entry.listing.openSlots);
        print.addValue(entry.listing.programCrc);
        print.addValue(entry.listing.gameDataCrc);
        for (const WireAddressList& table : entry.addressLists)
            for (const WireAddress& address : table)
                print.add(address);
        print.add(entry.seenLobby);
        print.add(entry.seenGame);
        print.addValue(entry.lastRefresh);
    }
    for (const auto& [token, group] : m_groups) {
        print.addValue(token);
        print.add(group.roomCode);
        for (const RelayMember& member : group.members) {
            print.addValue(member.peerId);
            print.add(member.digest.data(), member.digest.size());
            print.addValue(member.bound);
            print.add(member.address);
            print.addValue(member.leaseEnd);
        }
    }
    return print.value;
}

// Sweeps before looking at the datagram, so the tables also age while traffic keeps coming.
void RendezvousServer::handleDatagram(const uint8_t* bytes, std::size_t length, const NetAddress& from)
{
    const uint32_t at = now();
    if (Os::elapsedMilliseconds(at, m_lastSweep) >= 1000)
        expire(at);
    // Relay traffic branches off before the limiter and the request counter; handleRelayDatagram
    // judges it by group membership and lease instead.
    if (isRelayDatagram(bytes, length)) {
        handleRelayDatagram(bytes, length, from);
        return;
    }
    // The limiter runs before decoding, so a source over its rate costs no decoding work. Such a
    // datagram counts as a drop but not as a request, while an undecodable one counts as both.
    if (!m_limiter.allow(virtualIdOf(from), at)) {
        ++m_counters.drops;
        return;
    }
    ++m_counters.requests;
    RendezvousMessage request;
    if (!decodeRendezvousMessage(bytes, length, request)) {
        // Too unreadable to answer: without a request id nobody could match a refusal.
        ++m_counters.drops;
        return;
    }
    handleRequest(request, length, from);
}

void RendezvousServer::handleRequest(const RendezvousMessage& request, std::size_t requestLength,
                                     const NetAddress& from)
{
    // The answer may be as long as the request but no longer: a 200-byte request gets at most 200
    // bytes back, and less if MaxRendezvousMessageBytes is smaller. A client that wants a longer
    // list has to send a longer request.
    const std::size_t limit = std::min(requestLength, MaxRendezvousMessageBytes);
    switch (request.type) {
    case 1: answerAddress(request, limit, from); break;
    case 3: registerGame(request, limit, from); break;
    case 5: unregisterGame(request, limit, from); break;
    case 6: lookUpGame(request, limit, from); break;
    case 9: listGames(request, limit, from); break;
    case 11: listServers(request, limit, from); break;
    case 13: createRelayGroup(request, limit, from); break;
    case 15: keepRelayPlace(request, limit, from); break;
    default: ++m_counters.drops; break; // a server's own kinds sent to it
    }
}

// Sends the whole message or nothing. A message that cannot be encoded or exceeds the limit counts
// as a drop, and false lets refuse leave its own counter alone.
bool RendezvousServer::send(const RendezvousMessage& message, std::size_t limit, const NetAddress& to)
{
    uint8_t out[MaxRendezvousMessageBytes];
    const std::size_t length = encodeRendezvousMessage(message, out, sizeof(out));
    if (length == 0 || length > limit) {
        ++m_counters.drops;
        return false;
    }
    m_sink.sendDatagram(out, length, to);
    ++m_counters.answers;
    return true;
}

void RendezvousServer::refuse(const RendezvousMessage& request, uint8_t status, std::size_t limit, const NetAddress& to)
{
    RendezvousMessage refusal;
    refusal.type = 17;
    refusal.requestId = request.requestId;
    refusal.status = status;
    refusal.code = request.code;
    // send has already counted the refusal as an answer, so refusals are a subset of answers and
    // the two must not be added up.
    if (send(refusal, limit, to))
        ++m_counters.refusals;
}

// Tells the sender the address its datagram came from, as seen here. The flag goes back unchanged
// so that the client can tell its requests apart.
void RendezvousServer::answerAddress(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    RendezvousMessage answer;
    answer.type = 2;
    answer.requestId = request.requestId;
    answer.flag = request.flag;
    answer.address = wireFromNetAddress(from);
    send(answer, limit, from);
}

// Creates a room or refreshes one. The first registration fixes the token, and later ones must
// carry the same token until the entry lapses or is removed; after that the code is free to
// anyone.
void RendezvousServer::registerGame(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    if (request.protocolVersion != RendezvousProtocolVersion) {
        refuse(request, RefusalOtherVersion, limit, from);
        return;
    }
    if (request.code.empty()) {
        refuse(request, RefusalMalformed, limit, from);
        return;
    }
    const uint32_t at = now();
    auto found = m_registrations.find(request.code);
    // A lapsed entry is erased before the token check, otherwise its old token would keep the code
    // taken until the next sweep.
    if (found != m_registrations.end() && !registrationLive(found->second, at)) {
        m_registrations.erase(found);
        found = m_registrations.end();
    }
    // crypto_verify16 returns 0 when the 16 bytes are equal, so a non-zero result means another
    // token. It takes the same time wherever the bytes differ, which a plain comparison does not
    // promise.
    if (found != m_registrations.end() && crypto_verify16(found->second.token.data(), request.secret.data()) != 0) {
        refuse(request, RefusalRoomTaken, limit, from);
        return;
    }
    if (found == m_registrations.end()) {
        if (m_registrations.size() >= RendezvousServerConfig::MaxRegistrations) {
            // The regular sweep runs about once a second, so a full table may still hold lapsed
            // entries. Sweeping now gives them up before a new room is refused. A refresh never
            // comes here, so existing rooms can renew in a full table.
            expire(at);
            if (m_registrations.size() >= RendezvousServerConfig::MaxRegistrations) {
                refuse(request, RefusalTableFull, limit, from);
                return;
            }
        }
        found = m_registrations.emplace(request.code, Registration{}).first;
        found->second.token = request.secret;
    }
    Registration& entry = found->second;
    // A refresh replaces the listing and the address lists as a whole. The two seen addresses
    // differ: the request's flag picks one of them, set for seenGame and clear for seenLobby, and
    // the other keeps its earlier value.
    entry.listed = request.publicFlag;
    entry.listing = request.listing;
    // The code comes from the table key and not from the listing the host sent, so a listed game
    // always names the room it is registered under.
    entry.listing.code = request.code;
    entry.addressLists = request.addressLists;
    (request.flag ? entry.seenGame : entry.seenLobby) = from;
    entry.lastRefresh = at;
    // A counter orders refreshes that fall in the same millisecond, which lastRefresh cannot;
    // listGames sorts by it.
    entry.refreshOrder = ++m_refreshCounter;

    RendezvousMessage answer;
    answer.type = 4;
    answer.requestId = request.requestId;
    answer.code = request.code;
    answer.flag = request.flag;
    answer.address = wireFromNetAddress(from);
    send(answer, limit, from);
}

// Success sends no answer; only refusals go back. A repeated request for a room already removed is
// therefore refused as unknown.
void RendezvousServer::unregisterGame(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    const auto found = m_registrations.find(request.code);
    if (found == m_registrations.end() || !registrationLive(found->second, now())) {
        refuse(request, RefusalUnknownRoom, limit, from);
        return;
    }
    if (crypto_verify16(found->second.token.data(), request.secret.data()) != 0) {
        refuse(request, RefusalWrongToken, limit, from);
        return;
    }
    m_registrations.erase(found);
}

// Serves both sides of a join: the asking player gets the host's addresses, and the host's lobby
// address gets the player's, so that each can send to the other. The answer goes out first and
// does not depend on whether the host can be told.
void RendezvousServer::lookUpGame(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    if (request.protocolVersion != RendezvousProtocolVersion) {
        refuse(request, RefusalOtherVersion, limit, from);
        return;
    }
    const uint32_t at = now();
    const auto found = m_registrations.find(request.code);
    if (found == m_registrations.end() || !registrationLive(found->second, at)) {
        refuse(request, RefusalUnknownRoom, limit, from);
        return;
    }
    Registration& host = found->second;

    RendezvousMessage answer;
    answer.type = 7;
    answer.requestId = request.requestId;
    answer.code = request.code;
    answer.addressLists[0] = mergedTable(host.addressLists[0], host.seenLobby);
    answer.addressLists[1] = mergedTable(host.addressLists[1], host.seenGame);
    send(answer, limit, from);

    if (host.seenLobby.family == NetFamilyNone)
        return;
    // Openings are counted per host in windows of one second. Once OpeningRequestsPerSecond is
    // reached, further lookups in that window still get their answer, but the host hears nothing
    // of them and each counts as a drop.
    if (Os::elapsedMilliseconds(at, host.openingWindowStart) >= 1000) {
        host.openingWindowStart = at;
        host.openingsInWindow = 0;
    }
    if (host.openingsInWindow >= RendezvousServerConfig::OpeningRequestsPerSecond) {
        ++m_counters.drops;
        return;
    }
    // Counted before sending, so an opening that does not fit the limit uses up its place in the
    // window too.
    ++host.openingsInWindow;
    RendezvousMessage opening;
    opening.type = 8;
    opening.requestId = request.requestId;
    opening.code = request.code;
    // Only the first list gains the seen address, because this request came from that socket; the
    // second list is passed on as the player sent it.
    opening.addressLists[0] = mergedTable(request.addressLists[0], from);
    opening.addressLists[1] = request.addressLists[1];
    send(opening, limit, host.seenLobby);
}

void RendezvousServer::listGames(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    const uint32_t at = now();
    std::vector<const Registration*> listed;
    for (const auto& [code, entry] : m_registrations)
        if (entry.listed && registrationLive(entry, at))
            listed.push_back(&entry);
    // Most recently refreshed first, so when the answer has no room for everything, the games left
    // out are those whose hosts have been quiet longest.
    std::sort(listed.begin(), listed.end(),
              [](const Registration* a, const Registration* b) { return a->refreshOrder > b->refreshOrder; });

    RendezvousMessage answer;
    answer.type = 10;
    answer.requestId = request.requestId;
    for (const Registration* entry : listed) {
        if (answer.listings.size() >= MaxListedGames)
            break;
        answer.listings.push_back(entry->listing);
        // Adds an entry, tries the encoding and takes the entry back if it is too long. Filling
        // stops there, even if a later, shorter entry would still fit, which keeps the order
        // unbroken.
        if (!fitsWithin(answer, limit)) {
            answer.listings.pop_back();
            break;
        }
    }
    send(answer, limit, from);
}

void RendezvousServer::listServers(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    RendezvousMessage answer;
    answer.type = 12;
    answer.requestId = request.requestId;
    // Servers are taken in the order of the configuration, so those named first are the ones that
    // survive a short limit.
    for (const std::string& server : m_config.servers) {
        if (answer.servers.size() >= MaxListedServers)
            break;
        answer.servers.push_back(server);
        if (!fitsWithin(answer, limit)) {
            answer.servers.pop_back();
            break;
        }
    }
    send(answer, limit, from);
}

// Creates a group or replaces its member list. Only the host of a live room may do so, proven by
// the room's token. Members missing from the new list lose their place at once.
void RendezvousServer::createRelayGroup(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    const uint32_t at = now();
    const auto host = m_registrations.find(request.code);
    if (host == m_registrations.end() || !registrationLive(host->second, at)) {
        refuse(request, RefusalUnknownRoom, limit, from);
        return;
    }
    if (crypto_verify16(host->second.token.data(), request.secret.data()) != 0) {
        refuse(request, RefusalWrongToken, limit, from);
        return;
    }
    if (request.relayGroupId == 0) {
        refuse(request, RefusalMalformed, limit, from);
        return;
    }
    auto found = m_groups.find(request.relayGroupId);
    if (found != m_groups.end() && found->second.roomCode != request.code) {
        // Another room's group: its host alone may replace it.
        refuse(request, RefusalWrongToken, limit, from);
        return;
    }
    if (found == m_groups.end()) {
        if (m_groups.size() >= RendezvousServerConfig::MaxRelayGroups) {
            expire(at);
            if (m_groups.size() >= RendezvousServerConfig::MaxRelayGroups) {
                refuse(request, RefusalTableFull, limit, from);
                return;
            }
        }
        found = m_groups.emplace(request.relayGroupId, RelayGroup{}).first;
        found->second.roomCode = request.code;
    }
    RelayGroup& group = found->second;
    std::vector<RelayMember> members;
    for (const RelayTokenEntry& entry : request.relayTokens) {
        if (members.size() >= MaxRelayTokens)
            break;
        // Peer ids must be unique within a group, because the relay finds sender and recipient by
        // them. When a request repeats an id, the first entry wins.
        const bool repeated =
            std::any_of(members.begin(), members.end(), [&](const RelayMember& m) { return m.peerId == entry.peerId; });
        if (repeated)
            continue;
        RelayMember member;
        member.peerId = entry.peerId;
        // The place starts unbound. For example, if members 1 and 2 are bound and the new list
        // holds 1 with the same token, 2 with a new token and 3, then 1 goes on undisturbed while
        // 2 and 3 must claim their places through keepRelayPlace.
        member.digest = entry.token;
        // A member whose place is unchanged keeps its binding, so a running match goes on.
        for (const RelayMember& old : group.members)
            if (old.peerId == entry.peerId && crypto_verify16(old.digest.data(), entry.token.data()) == 0) {
                member.bound = old.bound;
                member.address = old.address;
                member.leaseEnd = old.leaseEnd;
            }
        members.push_back(member);
    }
    // Replaced only after the loop, which still reads the old members to carry their bindings
    // over.
    group.members = std::move(members);
    group.lastActive = at;

    RendezvousMessage answer;
    answer.type = 14;
    answer.requestId = request.requestId;
    answer.relayGroupId = request.relayGroupId;
    send(answer, limit, from);
}

// Claims a member's place for the sender's address, or renews it. It asks for the group alone and
// not for a live registration, so members can renew after the room is gone.
void RendezvousServer::keepRelayPlace(const RendezvousMessage& request, std::size_t limit, const NetAddress& from)
{
    const uint32_t at = now();
    const auto found = m_groups.find(request.relayGroupId);
    if (found == m_groups.end()) {
        refuse(request, RefusalUnknownRoom, limit, from);
        return;
    }
    RelayGroup& group = found->second;
    RelayMember* member = nullptr;
    for (RelayMember& candidate : group.members)
        if (candidate.peerId == request.relayPeerId)
            member = &candidate;
    uint8_t token[RelayTokenBytes];
    // The request carries the secret, while the table holds only the token the host supplied.
    // Deriving the token here and comparing shows that the sender knows the secret behind it.
    deriveRelayToken(request.relaySecret.data(), token);
    const bool ticketMatches = member != nullptr && crypto_verify16(member->digest.data(), token) == 0;
    // Wiped before any return, on success and refusal alike. crypto_wipe is used because the
    // compiler may drop a memset on a buffer that is not read again.
    crypto_wipe(token, sizeof(token));
    if (!ticketMatches) {
        refuse(request, RefusalWrongToken, limit, from);
        return;
    }
    // The same address may renew at any time. A player whose address changed has to wait until the
    // old lease ends.
    if (memberLive(*member, at) && !sameAddress(member->address, from)) {
        // Bound elsewhere until the lease ends: a replayed ticket does not move the binding.
        refuse(request, RefusalWrongToken, limit, from);
        return;
    }
    member->bound = true;
    member->address = from;
    member->leaseEnd = at + m_config.leaseMilliseconds;
    group.lastActive = at;

    RendezvousMessage answer;
    answer.type = 16;
    answer.requestId = request.requestId;
    answer.relayGroupId = request.relayGroupId;
    answer.flag = request.flag;
    answer.address = wireFromNetAddress(from);
    send(answer, limit, from);
}

// Forwards a datagram unchanged from one bound member to another of the same group. Whatever fails
// a check is dropped without an answer, since relay datagrams get no refusals.
void RendezvousServer::handleRelayDatagram(const uint8_t* bytes, std::size_t length, const NetAddress& from)
{
    const uint32_t at = now();
    RelayHeader header;
    const auto found = decodeRelayHeader(bytes, length, header) ? m_groups.find(header.relayGroupId) : m_groups.end();
    if (found == m_groups.end()) {
        ++m_counters.drops;
        return;
    }
    RelayGroup& group = found->second;
    RelayMember* sender = nullptr;
    RelayMember* recipient = nullptr;
    for (RelayMember& member : group.members) {
        if (member.peerId == header.senderId)
            sender = &member;
        if (member.peerId == header.recipientId)
            recipient = &member;
    }
    // The sender must come from the address its place is bound to, so knowing a peer id is not
    // enough. The recipient needs a live lease too, because its stored address is where the bytes
    // go.
    if (sender == nullptr || recipient == nullptr || sender == recipient || !memberLive(*sender, at) ||
        !sameAddress(sender->address, from) || !memberLive(*recipient, at)) {
        ++m_counters.drops;
        return;
    }
    // Only the sender's lease is extended. A member that merely receives must renew through
    // keepRelayPlace, or its place lapses and datagrams to it are dropped.
    sender->leaseEnd = at + m_config.leaseMilliseconds;
    group.lastActive = at;
    m_sink.sendDatagram(bytes, length, recipient->address);
    ++m_counters.relayedDatagrams;
    m_counters.relayedBytes += length;
}
