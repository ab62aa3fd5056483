/*
 * Turns the text typed on the direct-connect screen into a join decision and keeps the history of
 * joined targets, as rows or as one stored string. The join and the history both cut the comment
 * first and parse the rest with parseDirectConnectEntry, so they agree on which address or host
 * entries are valid. No state is held here between calls: a decision that is still pending is
 * settled by calling decideDirectJoin again with the same text.
 */
#include "GameEngine/GameClient/Menus/DirectConnectEntries.h"

#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Lobby/InviteText.h"

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool hasValidJoinCode(std::string_view entry)
{
    const std::string code = joinCodeOfEntry(entry);
    return isJoinCodeForm(code.c_str());
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalWithoutCase(std::string_view a, std::string_view b)
{
    // With equal lengths made sure here, the loop can index both texts by the same position.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace

std::string entryBeforeComment(std::string_view text)
{
    return std::string(trimmed(text.substr(0, text.find('('))));
}

std::string joinCodeOfEntry(std::string_view entry)
{
    const std::size_t hash = entry.find('#');
    return hash == std::string_view::npos ? std::string() : std::string(trimmed(entry.substr(hash + 1)));
}

NetEndpoint parseDirectConnectEntry(std::string_view entry)
{
    const std::size_t hash = entry.find('#');
    NetEndpoint endpoint = parseNetEndpoint(trimmed(entry.substr(0, hash)));
    if ((hash != std::string_view::npos && !hasValidJoinCode(entry)) || endpoint.port != 0)
        return NetEndpoint{};
    return endpoint;
}

DirectConnectDecision decideDirectJoin(std::string_view entryText, bool hasIPv6Socket, HostResolver& resolver)
{
    DirectConnectDecision decision;
    const std::string entry = entryBeforeComment(entryText);
    DirectConnectTarget target;
    if (parseInviteText(entry, target)) {
        decision.rendezvous = true;
        return decision;
    }
    // A join code typed alone, four characters, a dash and four more, gets its own error before
    // the text can be read as a host name.
    if (entry.size() == 9 && entry[4] == '-' && isJoinCodeForm(entry.c_str())) {
        decision.error = "ORV:DirectConnectKeyOnly";
        return decision;
    }
    const NetEndpoint endpoint = parseDirectConnectEntry(entry);
    if (endpoint.kind == NetEndpointAddress) {
        if (endpoint.address.family == NetFamilyIPv6 && !hasIPv6Socket)
            decision.error = "ORV:DirectConnectNoIPv6";
        else
            decision.address = endpoint.address;
    } else if (endpoint.kind == NetEndpointHostName) {
        const HostLookupAnswer answer = resolver.resolve(endpoint.hostName, hasIPv6Socket);
        // Leaves before the checks below, which would report the still empty address as a bad one.
        if (answer.state == HostLookupState::Pending) {
            decision.pending = true;
            return decision;
        }
        if (answer.state == HostLookupState::Found)
            decision.address = answer.address;
        else
            decision.error = "ORV:DirectConnectNotFound";
    }
    if (decision.error == nullptr && decision.address.family == NetFamilyNone)
        decision.error = "ORV:DirectConnectBadAddress";
    // A bad code makes parseDirectConnectEntry return an invalid endpoint, which has just been
    // labelled a bad address; this replaces that label with the one about the code.
    if (decision.error != nullptr && entry.find('#') != std::string::npos && !hasValidJoinCode(entry))
        decision.error = "ORV:DirectConnectBadCode";
    if (decision.error == nullptr)
        decision.joinCode = joinCodeOfEntry(entry);
    return decision;
}

std::vector<std::string> rememberedRemoteAddresses(const std::vector<std::string>& rows, int selectedRow,
                                                   std::string_view entryText)
{
    std::string entry(entryText);
    const NetEndpoint endpoint = parseDirectConnectEntry(entryBeforeComment(entry));
    if (endpoint.kind == NetEndpointInvalid)
        return rows;
    if (endpoint.kind == NetEndpointAddress && endpoint.address.family == NetFamilyIPv6 &&
        (entry.empty() || entry.front() != '[')) {
        // The separator and everything after it are kept: "fe80::1#CODE" is stored as
        // "[fe80::1]#CODE".
        const std::size_t rest = entry.find_first_of("#(");
        entry = "[" + formatNetAddress(endpoint.address, false) + "]" +
                (rest == std::string::npos ? std::string() : entry.substr(rest));
    }
    // Taken after the bracketing, so it matches rows stored in that form. The key still holds any
    // "#" code, so one address with two different codes makes two rows.
    const std::string key = entryBeforeComment(entry);
    std::vector<std::string> history{entry};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // With a row selected only that index is dropped, even when other rows equal the key.
        if (selectedRow >= 0 ? static_cast<int>(i) == selectedRow : equalWithoutCase(entryBeforeComment(rows[i]), key))
            continue;
        history.push_back(rows[i]);
    }
    return history;
}

std::vector<std::string> splitRemoteAddresses(std::string_view stored)
{
    std::vector<std::string> rows;
    while (!stored.empty()) {
        const std::size_t end = stored.find(';');
        const std::string_view row = stored.substr(0, end);
        if (!row.empty())
            rows.emplace_back(row);
        if (end == std::string_view::npos)
            break;
        stored.remove_prefix(end + 1);
    }
    return rows;
}

std::string joinRemoteAddresses(const std::vector<std::string>& rows)
{
    std::string stored;
    for (const std::string& row : rows) {
        if (!stored.empty())
            stored += ';';
        stored += row;
    }
    return stored;
}
