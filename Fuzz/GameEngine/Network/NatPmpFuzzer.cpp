// Datagrams from the gateway's NAT-PMP port: the answer parser never crashes or reads past the
// datagram, and what it accepts is an answer opcode with only the fields its length carries.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/PortMapper/NatPmp.h"

#include <cstdint>
#include <cstdlib>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    NatPmpResponse response;
    if (!parseNatPmpResponse(data, size, response))
        return 0;
    check(size >= 8 && data[0] == 0);
    check(response.opcode >= NatPmpOpcodeExternalAddress && response.opcode <= NatPmpOpcodeMapTcp);
    if (response.opcode != NatPmpOpcodeExternalAddress)
        check(response.externalAddress == 0);
    else
        check(response.internalPort == 0 && response.mappedExternalPort == 0 && response.lifetimeSeconds == 0);
    const bool full = size >= (response.opcode == NatPmpOpcodeExternalAddress ? 12u : 16u);
    check(full || response.resultCode != 0);
    return 0;
}
