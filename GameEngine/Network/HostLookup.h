#pragma once
// The network layer's one name lookup (the system resolver): every caller that turns a host name
// into addresses goes through it.

#include "GameEngine/Network/NetAddress.h"

#include <optional>
#include <string_view>
#include <vector>

// The addresses of `host` in the resolver's order, of one family (NetFamilyIPv4 or NetFamilyIPv6),
// port 0; empty for an empty name, a failed lookup or no address of that family. Blocks while the
// resolver asks its servers.
std::vector<NetAddress> lookupHostAddresses(std::string_view host, uint8_t family);

// The first IPv4 address of `host` in host byte order; nullopt for an empty name, a failed lookup or
// the address 0.
std::optional<uint32_t> resolveHostIPv4(std::string_view host);

// The IPv4 address (host byte order) a player typed: a full dotted address without port is read as
// such; any other text that starts with a digit is no address (0) and is never looked up; a name is
// looked up. 0 for an empty text or a name that does not resolve.
uint32_t resolveHostAddress(std::string_view host);
