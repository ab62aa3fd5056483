#pragma once
// This computer's name and local IPv4 addresses.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Os {

// The host name; empty when the system gives none.
std::string hostName();

// The IPv4 addresses of the local interfaces: {dotted text, address as a 32-bit number in host
// order}, in the order the system lists them.
std::vector<std::pair<std::string, uint32_t>> localIPv4Addresses();

} // namespace Os
