#pragma once
// The lobby's record of one game: the game setup record with eight lobby slots, every player's
// public key and the pair key shared with him, the local key pair, the game's identity for joining
// over the internet, its list name and version stamps, and the link to the next game of the lobby's
// sorted list.
//
// Key material is wiped whenever a pair key is recomputed or invalidated and when the record goes.
// Slot indexes outside 0..7 give null, -1 or false and change nothing. Main thread only.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "GameEngine/Network/Lobby/LobbyPlayer.h"
#include "GameEngine/Network/NetAddress.h"

#include <cstdint>

class LobbyListBox;

class LANGameSlot : public GameSlot {
public:
    LobbyPlayer player;     // names as the lobby's player list has them; `next` always null here
    AsciiString extraText;  // carried along unchanged
    uint32_t lastHeard = 0; // millisecond timer: when the slot's player was last heard of

    // Occupied by a human whose address is the lobby's local peer id (false without a lobby).
    bool isLocalPlayer() const;
    // Null unless human; else the player record with the slot's address, time and name.
    LobbyPlayer* refreshPlayerInfo();
};

class LANGameInfo : public GameInfo {
public:
    static constexpr uint32_t PROTOCOL_VERSION = 8;

    // A reset record with its eight slots attached; the local address is the lobby's local peer id
    // (0 without a lobby).
    LANGameInfo();
    ~LANGameInfo() override;

    const uint8_t* pairKey(int slot) const override;
    const uint8_t* setPeerPublicKey(int slot, const uint8_t* key32) override;
    int getLocalSlot() const override;
    // Cancels the lobby's pending start (and, for the game the local player hosts, enables the setup
    // screen's controls again), then clears the accepted flag of every human slot, slot 0 included.
    void resetAccepted() override;

    LANGameSlot* getLANSlot(int slot);
    const LANGameSlot* getLANSlot(int slot) const;
    const uint8_t* peerPublicKey(int slot) const;
    // A null key or 32 zero bytes clears the slot's key; the pair key is left as it is.
    void storePeerPublicKey(int slot, const uint8_t* key32);
    // Wipes the slot's pair key and derives it again; gives whether it is valid now.
    bool derivePairKey(int slot);
    // Secret key then public key (64 bytes); derives every pair key anew. True when every human slot
    // other than the local one has a valid pair key.
    bool setLocalKeyPair(const uint8_t* keyPair64);

    // Copies every field of `slot` into slot `index` (slot 0: accepted, and has map when human).
    void assignLANSlot(int index, const LANGameSlot& slot);
    // When the slot holds a human, its lastHeard becomes `now`; gives whether it does.
    bool touchSlot(int slot, uint32_t now);
    // The first human slot whose name equals `name` ignoring case; -1 when none.
    int findHumanSlotByName(const UnicodeString& name) const;

    void setMapName(AsciiString map) { setMap(map); }
    // A listed game's started flag as its host announces it.
    void setListedInProgress(bool inProgress) { m_inProgress = inProgress; }
    void setRendezvousIdentity(uint64_t id, const NetAddress& host, const uint8_t joinKey5[JoinKeyBytes]);

    // Applies the host's setup text; `now` is the millisecond timer. Login and computer names stay
    // with the player names that kept them; every human listed is marked heard of at `now`. False
    // without a lobby or when the text does not parse (the record keeps what the parser left).
    bool applyHostSetupText(std::string_view text, uint32_t now);

    LANGameInfo* nextGame = nullptr; // not owned
    uint32_t lastHeard = 0;          // millisecond timer
    UnicodeString gameName;          // game id text, or the connect text of a rendezvous game
    AsciiString connectText;
    bool isPrivate = false;
    uint64_t gameId = 0; // 0: none
    NetAddress hostAddress;
    uint8_t joinKey[JoinKeyBytes] = {};
    uint32_t protocolVersion = 0;
    uint16_t versionHash = 0;
    uint16_t dataHash = 0;

private:
    void wipePairKey(int slot);
    bool derive(int slot, int localSlot);

    LANGameSlot m_slots[MAX_SLOTS];
    uint8_t m_peerPublicKeys[MAX_SLOTS][KeyBytes] = {};
    bool m_peerKeyPresent[MAX_SLOTS] = {};
    uint8_t m_pairKeys[MAX_SLOTS][PacketKeyPairBytes] = {};
    bool m_pairKeyValid[MAX_SLOTS] = {};
    KeyPair m_localKeys;
    bool m_hasLocalKeys = false;
};

// A program or data stamp folded to 16 bits: the low half of value ^ (value >> 16).
uint16_t foldStamp(uint32_t value);

inline constexpr int GAME_COMPATIBLE = 0;
inline constexpr int GAME_OTHER_VERSION = 11;
inline constexpr int GAME_OTHER_DATA = 12;
// Whether this program can join the game: compatible for null and for the game the local player
// hosts; another protocol version or program stamp; another data stamp (the global data's program
// and game-data CRCs, folded; 0 without global data).
int checkGameCompatible(const LANGameInfo* game);

// Refills the lobby screen's game list from `firstGame` along the links: the name (in brackets while
// in progress) in white, grey while in progress, light red with the reason when this program cannot
// join it (reasons only while a lobby exists). The selected game stays selected; when it is gone the
// game-information window is hidden. Nothing happens for a null list box.
void fillGameListBox(LobbyListBox* listBox, const LANGameInfo* firstGame);

// The setup text of the lobby's current game while the local player hosts it in setup; else empty.
AsciiString hostSetupText();
// In setup, slot 0 human and holding the lobby's local peer id.
bool isLocalHostGame(const LANGameInfo* game);
