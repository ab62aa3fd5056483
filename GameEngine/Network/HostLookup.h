#pragma once
// The network layer's one name lookup (the system resolver): every caller that turns a host name
// into addresses goes through it.

#include "GameEngine/Network/NetAddress.h"

#include <string_view>
#include <vector>

// The addresses of `host` in the resolver's order, of one family (NetFamilyIPv4 or NetFamilyIPv6),
// port 0; empty for an empty name, a failed lookup or no address of that family. Blocks while the
// resolver asks its servers.
std::vector<NetAddress> lookupHostAddresses(std::string_view host, uint8_t family);
