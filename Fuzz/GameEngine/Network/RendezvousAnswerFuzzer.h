#pragma once
// The input form of RendezvousAnswerFuzzer, shared with the seed corpus writer: a first byte (bit 0:
// the lobby hosts a game registered with 127.0.0.9, else it joins "AB12-ABCDEFGH@127.0.0.9"), then
// records of a flag byte (bit 0: over the game transport; bit 1: from 127.0.0.10 rather than the
// server; bit 2: the request id and room code of the lobby's last message to the server are put into
// the answer first, so answers to it pass), a 16-bit length and the datagram.

#include <cstdint>
#include <string>

namespace Fuzz {

inline constexpr uint32_t RendezvousAnswerServer = 0x7F000009u;
inline constexpr uint8_t AnswerOverGame = 1;
inline constexpr uint8_t AnswerFromOther = 2;
inline constexpr uint8_t AnswerMatchesRequest = 4;

inline std::string rendezvousAnswerRecord(uint8_t flags, const std::string& datagram)
{
    std::string out;
    out.push_back(char(flags));
    out.push_back(char(datagram.size() & 0xFF));
    out.push_back(char(datagram.size() >> 8));
    return out + datagram;
}

} // namespace Fuzz
