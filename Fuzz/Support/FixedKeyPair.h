#pragma once
// A key pair made from one seed byte, the same in every run: the join-box fuzz target opens with it
// and the corpus writer seals that target's seeds with it.
#include "GameEngine/Network/KeyDerivation.h"
#include "Platform/Monocypher/Monocypher.h"

#include <cstdint>

namespace Fuzz {

inline KeyPair fixedKeyPair(uint8_t seed)
{
    KeyPair pair;
    for (int i = 0; i < 32; ++i)
        pair.secretKey[i] = uint8_t(seed + i * 29);
    crypto_x25519_public_key(pair.publicKey, pair.secretKey);
    return pair;
}

} // namespace Fuzz
