// Join boxes from the network into openJoinBox, from a sender key the input may choose (low-order
// keys included). A box that opens gives length - 16 bytes; a refused box of a usable length leaves
// the output empty. The input sealed as a request must open back to itself.
#include "Fuzz/Support/FixedKeyPair.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "Platform/Monocypher/Monocypher.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const KeyPair host = Fuzz::fixedKeyPair(1), joiner = Fuzz::fixedKeyPair(2);
    if (size < 1 + JoinBoxNonceBytes)
        return 0;
    const bool ownSenderKey = (data[0] & 1) != 0 && size >= 1 + JoinBoxNonceBytes + 32;
    const uint8_t* nonce = data + 1;
    const uint8_t* senderKey = joiner.publicKey;
    std::size_t offset = 1 + JoinBoxNonceBytes;
    if (ownSenderKey) {
        senderKey = data + offset;
        offset += 32;
    }
    const uint8_t* box = data + offset;
    const std::size_t boxSize = size - offset;

    std::vector<uint8_t> opened = {0xEE};
    if (openJoinBox(host, senderKey, nonce, box, boxSize, opened)) {
        check(opened.size() + JoinBoxTagBytes == boxSize);
    } else if (boxSize < JoinBoxTagBytes) {
        check(opened.size() == 1 && opened[0] == 0xEE); // refused before anything was derived
    } else {
        check(opened.empty() || (opened.size() == 1 && opened[0] == 0xEE));
    }

    std::vector<uint8_t> sealed, back;
    check(sealJoinBox(joiner, host.publicKey, nonce, box, boxSize, sealed));
    check(sealed.size() == boxSize + JoinBoxTagBytes);
    check(openJoinBox(host, joiner.publicKey, nonce, sealed.data(), sealed.size(), back));
    check(back.size() == boxSize && (boxSize == 0 || std::memcmp(back.data(), box, boxSize) == 0));
    return 0;
}
