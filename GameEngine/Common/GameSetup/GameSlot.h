#pragma once
// One player slot of a game setup (GameInfo.h). Slots are numbered 0..7, slot 0 being the host's.
// Colour and start position -1 mean random; player template -1 random and -2 observer; team -1
// none. A slot holds a player in states 2..5: a computer in 2..4, a human in 5.
//
// Texts shown for slot states come from the game text ("GUI:Open"); while no text store exists
// the label itself stands for its text.
//
// Main thread.

#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

enum SlotState : int32_t {
    SLOT_OPEN = 0,
    SLOT_CLOSED = 1,
    SLOT_EASY_AI = 2,
    SLOT_MED_AI = 3,
    SLOT_BRUTAL_AI = 4,
    SLOT_PLAYER = 5,
};

// Computer kinds and personalities (a personality only with the new computer opponent).
constexpr int32_t COMPUTER_KIND_CLASSIC = 0;
constexpr int32_t COMPUTER_KIND_NEW = 1;
constexpr int32_t PERSONALITY_NONE = 0;
constexpr int32_t PERSONALITY_AGGRESSIVE = 1;
constexpr int32_t PERSONALITY_TECHNICIAN = 2;
constexpr int32_t PERSONALITY_TURTLE = 3;

constexpr int32_t PLAYERTEMPLATE_RANDOM = -1;
constexpr int32_t PLAYERTEMPLATE_OBSERVER = -2;

// The display text of a string label; the label itself while no text store exists.
UnicodeString gameText(const char* label);

// The ranges that slot values from outside (setup texts, saved games) must lie in: colours of the
// multiplayer settings, player templates of the store (-1 random, -2 observer), start positions
// 0..7 and teams 0..3 (-1: random or none).
struct SetupValueRanges {
    int colorCount = 0;
    int playerTemplateCount = 0;

    // The counts of TheMultiplayerSettings and the player-template store (0 while absent).
    static SetupValueRanges current();

    bool isColor(int32_t value) const { return value >= -1 && value < colorCount; }
    bool isPlayerTemplate(int32_t value) const
    {
        return value >= PLAYERTEMPLATE_OBSERVER && value < playerTemplateCount;
    }
    static bool isStartPosition(int32_t value) { return value >= -1 && value <= 7; }
    static bool isTeam(int32_t value) { return value >= -1 && value <= 3; }
};

class GameSlot {
public:
    GameSlot() { init(); }
    virtual ~GameSlot() = default;
    GameSlot(const GameSlot&) = default;
    GameSlot& operator=(const GameSlot&) = default;

    // Every field to its initial value except the name and the address.
    virtual void init();

    // Unless both the old and the new state are computer states, colour, start position, player
    // template and team become -1 (the requested values stay). State 5: re-initialised, then the
    // name and the address. Other states: accepted and has map true, computer kind and personality
    // 0, the state's display text as the name, and the address.
    void setState(int32_t state, const UnicodeString& name = UnicodeString(), uint32_t address = 0);
    // Kind 1 on a computer appends " " and the new-opponent suffix once; anything else makes it 0.
    void setComputerKind(int32_t kind);
    // 1..3 on a new computer opponent; appends ", " and the personality's text to the name when the
    // slot had none yet. Anything else makes it 0.
    void setComputerPersonality(int32_t personality);
    // Human slots only.
    void setHasMap(bool hasMap);
    void unAccept();
    // Requested colour, start position and player template := the current ones.
    void saveRequestedChoices();

    bool isOpen() const { return m_state == SLOT_OPEN; }
    bool isComputer() const { return m_state >= SLOT_EASY_AI && m_state <= SLOT_BRUTAL_AI; }
    bool isHumanPlayer() const { return m_state == SLOT_PLAYER; }
    bool hasPlayer() const { return m_state >= SLOT_EASY_AI && m_state <= SLOT_PLAYER; }

    // Whether the local player of the current match (TheGameInfo) may see this slot's choices:
    // its own slot, a teammate's, or every slot while the local player watches.
    bool isVisibleToLocalPlayer() const;
    // What other players are shown (MultiplayerSettings decides which random choices stay hidden).
    int32_t apparentColor() const;
    int32_t apparentStartPosition() const;
    UnicodeString apparentPlayerTemplateName() const;

    int32_t getState() const { return m_state; }
    int32_t getComputerKind() const { return m_computerKind; }
    int32_t getPersonality() const { return m_personality; }
    bool isAccepted() const { return m_accepted; }
    void setAccepted() { m_accepted = true; }
    bool hasMap() const { return m_hasMap; }
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }
    int32_t getColor() const { return m_color; }
    void setColor(int32_t color) { m_color = color; }
    int32_t getStartPosition() const { return m_startPosition; }
    void setStartPosition(int32_t position) { m_startPosition = position; }
    int32_t getPlayerTemplate() const { return m_playerTemplate; }
    // An observer (-2 or below) has no start position.
    void setPlayerTemplate(int32_t playerTemplate);
    // Whether the slot watches the match: its template is the observer value, or, once the game has
    // started, the choice saved at the start is (the start gives an observer the observer faction's
    // template index).
    bool isObserver() const
    {
        return m_playerTemplate == PLAYERTEMPLATE_OBSERVER || m_requestedPlayerTemplate == PLAYERTEMPLATE_OBSERVER;
    }
    int32_t getTeam() const { return m_team; }
    void setTeam(int32_t team) { m_team = team; }
    int32_t getRequestedColor() const { return m_requestedColor; }
    int32_t getRequestedStartPosition() const { return m_requestedStartPosition; }
    int32_t getRequestedPlayerTemplate() const { return m_requestedPlayerTemplate; }
    void setRequestedChoices(int32_t color, int32_t startPosition, int32_t playerTemplate);
    const UnicodeString& getName() const { return m_name; }
    void setName(const UnicodeString& name) { m_name = name; }
    uint32_t getAddress() const { return m_address; }
    void setAddress(uint32_t address) { m_address = address; }
    uint16_t getPort() const { return m_port; }
    void setPort(uint16_t port) { m_port = port; }
    int32_t getNATBehavior() const { return m_natBehavior; }
    void setNATBehavior(int32_t behavior) { m_natBehavior = behavior; }
    int32_t getFrameLeft() const { return m_frameLeft; }
    // The network notes the frame once: later calls keep the first one.
    void markLeft(int32_t frame);
    bool isDisconnected() const { return m_disconnected; }
    void setDisconnected(bool disconnected) { m_disconnected = disconnected; }

    // Makes the slot an open (state 0) or closed (state 1) slot with every other field initial:
    // accepted and has map true, the state's display text as name, address 0.
    void makeEmpty(int32_t state);

private:
    int32_t m_state;
    int32_t m_computerKind;
    int32_t m_personality;
    bool m_accepted;
    bool m_hasMap;
    bool m_muted;
    int32_t m_color;
    int32_t m_startPosition;
    int32_t m_playerTemplate;
    int32_t m_team;
    int32_t m_requestedColor;
    int32_t m_requestedStartPosition;
    int32_t m_requestedPlayerTemplate;
    UnicodeString m_name;
    uint32_t m_address = 0;
    uint16_t m_port;
    int32_t m_natBehavior;
    int32_t m_frameLeft;
    bool m_disconnected;
};
