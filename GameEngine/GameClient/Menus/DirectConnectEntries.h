#pragma once
// What the direct-connect screen makes of a typed target and how it keeps the target history
// ("Lan.RemoteIPs", most recent first). An entry is a dotted IPv4 or IPv6 address (IPv6 optionally
// in brackets) or a host name, without a port; everything from the first "(" on is a comment; a
// join code follows a "#". A room code and join code (with an optional server) is the rendezvous
// form. Host names are looked up through the host resolver: the main thread never waits, and a
// name whose lookup is still running gives a pending decision to ask again on a later pass.

#include "GameEngine/Network/NetAddress.h"

#include <string>
#include <string_view>
#include <vector>

class HostResolver;

inline constexpr std::size_t DirectConnectEntryCharacters = 64;

// The entry cut before its first "(", trimmed.
std::string entryBeforeComment(std::string_view text);
// The text after the first "#", trimmed; empty without a "#".
std::string joinCodeOfEntry(std::string_view entry);
// The text before the first "#" (all of it without one), trimmed, as an endpoint; invalid when a
// "#" is present and its code is no join code, or when the text gives a port.
NetEndpoint parseDirectConnectEntry(std::string_view entry);

struct DirectConnectDecision {
    const char* error = nullptr; // a string-table label shown under "LAN:JoinFailed"
    bool pending = false;        // a host name whose lookup is still running
    bool rendezvous = false;     // the entry (before its comment) is the rendezvous form
    NetAddress address;          // the host to join (port 0) when there is neither error nor wait
    std::string joinCode;        // the code after "#", empty when none
};

// What a Join press with this entry does.
DirectConnectDecision decideDirectJoin(std::string_view entryText, bool hasIPv6Socket, HostResolver& resolver);

// The history after a successful join with `entry` ("Lan.RemoteIPs" rows, most recent first): an
// IPv6 address typed without brackets is stored bracketed with the rest of the entry from its "#"
// or "(" on; the entry goes first, then every row except the selected one, or, with none selected,
// except the rows equal to the entry before "(" without regard to case. An entry whose endpoint is
// invalid leaves the history as it is.
std::vector<std::string> rememberedRemoteAddresses(const std::vector<std::string>& rows, int selectedRow,
                                                   std::string_view entry);
// "Lan.RemoteIPs" as rows and back (entries joined with ";"; empty entries dropped).
std::vector<std::string> splitRemoteAddresses(std::string_view stored);
std::string joinRemoteAddresses(const std::vector<std::string>& rows);
