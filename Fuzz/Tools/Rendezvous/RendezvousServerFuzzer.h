#pragma once
// The input of RendezvousServerFuzzer: records of one datagram each, delivered in order. A record is
// a source byte (bits 0-2 pick one of eight addresses, bit 3 the second port), a pause byte (the
// clock advances by it x 300 ms before the datagram, so entries and leases can age), a u16 length
// and that many bytes.

#include <cstdint>
#include <string>

namespace Fuzz {

inline std::string rendezvousFuzzRecord(uint8_t source, uint8_t pause, const std::string& datagram)
{
    std::string record;
    record += char(source);
    record += char(pause);
    record += char(datagram.size() & 0xFF);
    record += char(datagram.size() >> 8);
    return record + datagram;
}

} // namespace Fuzz
