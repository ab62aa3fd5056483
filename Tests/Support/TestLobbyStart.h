#pragma once
// The lobby's start of a network match, for test programs that run a peer without the lobby: the
// setup text and the peer's key file are read, the network is made and set up as the lobby sets it
// up (makeNetwork, init, local address, its own transport, the setup, the return window), the setup
// becomes the running match's (TheGameInfo, the start services' network setup) and MSG_NEW_GAME of
// the LAN mode starts the match.
//
// Key file: the peer's key pair (secret key, public key) followed by the public key of every slot
// 0..7 (zeros for none), 320 bytes. It holds a secret: the launcher writes it owner-only, and nothing
// here ever logs or prints key bytes. The session keys of each pair of slots are agreed from it as
// the lobby agrees them (the pair context of the setup's seed and the two slots).

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Network.h"
#include "Main/EngineLockstepHost.h"
#include "Main/EngineStartServices.h"
#include "Platform/Os/NativeFiles.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Monocypher/Monocypher.h"

namespace Tests {

inline constexpr std::size_t TestKeyFileBytes = sizeof(KeyPair) + 8 * KeyBytes;

// A setup whose packet keys were agreed from a key file.
class KeyedGameInfo final : public SkirmishGameInfo {
public:
    ~KeyedGameInfo() override { crypto_wipe(m_keys.data(), sizeof(m_keys)); }
    const uint8_t* pairKey(int slot) const override
    {
        return slot >= 0 && slot < MAX_SLOTS && m_hasKey[std::size_t(slot)] ? m_keys[std::size_t(slot)].data()
                                                                            : nullptr;
    }
    // The session keys with every other human slot whose public key the file holds; false when the
    // file is not a key file or an agreement fails.
    bool agreeKeys(const std::string& keyFileBytes, int localSlot)
    {
        if (keyFileBytes.size() != TestKeyFileBytes)
            return false;
        bool ok = true;
        for (int slot = 0; slot < MAX_SLOTS && ok; ++slot) {
            const GameSlot* record = slotAt(slot);
            if (slot == localSlot || record == nullptr || !record->isHumanPlayer())
                continue;
            ok = agreeKey(keyFileBytes, localSlot, slot,
                          reinterpret_cast<const uint8_t*>(keyFileBytes.data()) + sizeof(KeyPair) +
                              std::size_t(slot) * KeyBytes);
        }
        return ok;
    }
    // A slot's session keys agreed anew with another public key (a player who returns with a new
    // key pair); false as agreeKeys.
    bool agreeKey(const std::string& keyFileBytes, int localSlot, int slot, const uint8_t peerPublic[KeyBytes])
    {
        if (keyFileBytes.size() != TestKeyFileBytes || slot < 0 || slot >= MAX_SLOTS)
            return false;
        KeyPair own;
        std::memcpy(own.secretKey, keyFileBytes.data(), KeyBytes);
        std::memcpy(own.publicKey, keyFileBytes.data() + KeyBytes, KeyBytes);
        uint8_t context[PairKeyContextBytes];
        pairKeyContext(uint32_t(getSeed()), localSlot, slot, context);
        const bool ok = deriveSessionKeys(own, peerPublic, context, sizeof(context), m_keys[std::size_t(slot)].data());
        crypto_wipe(own.secretKey, sizeof(own.secretKey));
        m_hasKey[std::size_t(slot)] = ok;
        return ok;
    }

private:
    std::array<std::array<uint8_t, PacketKeyPairBytes>, MAX_SLOTS> m_keys{};
    std::array<bool, MAX_SLOTS> m_hasKey{};
};

class TestLobbyStart {
public:
    ~TestLobbyStart() { stop(); }

    // Starts the match of the setup text as the peer of `localAddress` (IPv4, host order). An empty
    // key file path starts an unsealed match. A sealed setup whose slots name the peers by their
    // identity (the peer id of the public key) has every peer on `localAddress`, each on its slot's
    // port: the local slot is the key file's, and the others are routed there. The error text names what failed; never key bytes.
    // `adjust` may change the parsed setup before it is used (every peer must change it alike).
    bool start(EngineStartServices& services, const std::string& setupText, uint32_t localAddress,
               const std::string& keyFilePath, std::string& error, const std::function<void(GameInfo&)>& adjust = {})
    {
        m_setup.enterSetup();
        if (!parseGameInfoText(&m_setup, setupText)) {
            error = "the setup text does not parse";
            return false;
        }
        if (adjust)
            adjust(m_setup);
        std::string keyBytes;
        if (!keyFilePath.empty() && Os::readRegularFile(keyFilePath, 4096, keyBytes) != Os::RegularFileRead::Read) {
            error = "the key file cannot be read or used";
            return false;
        }
        // A sealed setup may name the peers by their identity: the local slot is the one of the key
        // file's public key then.
        const bool byIdentity = keyBytes.size() == TestKeyFileBytes && namesIdentity(keyBytes);
        m_setup.setLocalAddress(byIdentity ? identityOf(keyBytes) : localAddress);
        const int slot = m_setup.getLocalSlot();
        const bool agreed = slot >= 0 && (keyFilePath.empty() || m_setup.agreeKeys(keyBytes, slot));
        crypto_wipe(keyBytes.data(), keyBytes.size());
        if (slot < 0) {
            error = "no human slot has the local address";
            return false;
        }
        if (!agreed) {
            error = "the key file cannot be read or used";
            return false;
        }
        theEngineLockstepHost().setLocalSlot(slot);
        TheGameInfo = &m_setup;
        m_network = makeNetwork(theEngineLockstepHost());
        m_network->init();
        m_network->setLocalAddress(localAddress, m_setup.slotAt(slot)->getPort());
        if (TheWritableGlobalData != nullptr)
            m_network->setTransportOptions(transportOptionsFrom(*TheWritableGlobalData));
        m_network->initTransport();
        if (m_network->getConnectionManager()->getTransport() == nullptr) {
            error = "the match's port cannot be opened";
            stop();
            return false;
        }
        if (byIdentity)
            routeIdentitiesTo(localAddress, slot);
        m_network->setupFromGameInfo(&m_setup);
        m_network->setReturnWindow(60);
        TheNetwork = m_network.get();
        m_setup.startGame(0);
        services.setNetworkGameInfo(&m_setup);
        seedRandom(uint32_t(m_setup.getSeed()));
        TheWritableGlobalData->pendingMapName = m_setup.getMap();
        GameMessage* newGame = TheMessageStream->newMessage(MSG_NEW_GAME);
        newGame->pushInteger(GAME_LAN);
        newGame->pushInteger(1);
        newGame->pushInteger(0);
        newGame->pushInteger(30);
        return true;
    }

    void stop()
    {
        if (TheNetwork == m_network.get())
            TheNetwork = nullptr;
        if (TheGameInfo == &m_setup)
            TheGameInfo = nullptr;
        m_network.reset();
    }

    // The keys of a slot whose player comes back with the public key `peerPublic`, agreed from the key
    // file again (the lobby agrees them when the player asks to return); the running sessions keep
    // theirs until the return.
    bool agreeReturningKey(const std::string& keyFilePath, int slot, const uint8_t peerPublic[KeyBytes])
    {
        std::string keyBytes;
        const bool read = Os::readRegularFile(keyFilePath, 4096, keyBytes) == Os::RegularFileRead::Read;
        const bool agreed = read && m_setup.agreeKey(keyBytes, localSlot(), slot, peerPublic);
        crypto_wipe(keyBytes.data(), keyBytes.size());
        return agreed;
    }

    Network* network() const { return m_network.get(); }
    KeyedGameInfo& setup() { return m_setup; }
    int localSlot() const { return m_setup.getLocalSlot(); }

private:
    static uint32_t identityOf(const std::string& keyFileBytes)
    {
        return peerIdentityFromKey(reinterpret_cast<const uint8_t*>(keyFileBytes.data()) + KeyBytes);
    }
    bool namesIdentity(const std::string& keyFileBytes) const
    {
        const uint32_t identity = identityOf(keyFileBytes);
        for (int i = 0; i < MAX_SLOTS; ++i)
            if (const GameSlot* record = m_setup.slotAt(i);
                record != nullptr && record->isHumanPlayer() && record->getAddress() == identity)
                return true;
        return false;
    }
    // Peers named by identity share this machine's address, each on its slot's port.
    void routeIdentitiesTo(uint32_t address, int localSlot)
    {
        Transport* transport = m_network->getConnectionManager()->getTransport();
        for (int i = 0; i < MAX_SLOTS; ++i)
            if (const GameSlot* record = m_setup.slotAt(i); i != localSlot && record != nullptr &&
                                                            record->isHumanPlayer() &&
                                                            record->getAddress() >= FirstPeerIdentity)
                transport->learnPeerAddress(record->getAddress(), makeIPv4Address(address, record->getPort()));
    }

    KeyedGameInfo m_setup;
    std::unique_ptr<Network> m_network;
};

} // namespace Tests
