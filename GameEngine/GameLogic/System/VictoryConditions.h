#pragma once
// VictoryConditions (TheVictoryConditions): who is out, when a multiplayer match is over and who
// won. Only games the recorder reports as multiplayer (network games, skirmishes with computer
// players and their replays) are decided here; in any other game the update does nothing and every
// question answers false (scripts decide those).
//
// A save keeps what was decided (through the match's block): the condition word, the game's end and
// its frame, the local player's defeat and each listed player's handled defeat, so a loaded match
// neither handles a defeat again nor ends at another frame. The player list itself is made anew by
// the new-game start.
//
// Logic thread only; the defeat message and sound go through the logic-to-client and logic-audio
// queues.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <array>
#include <cstdint>

class VictoryConditions : public SubsystemInterface, public VictoryConditionsInterface {
public:
    static constexpr int32_t MAX_PLAYERS = 16;
    // Bits of the condition word.
    static constexpr uint32_t VICTORY_CONDITION_STRUCTURES = 1;
    static constexpr uint32_t VICTORY_CONDITION_UNITS = 2;

    VictoryConditions();
    // Clears TheVictoryConditions when it names this one.
    ~VictoryConditions() override;

    void init() override { reset(); }
    // Empty list, local index -1, end frame 0, every flag clear, condition word 3.
    void reset() override;
    // Game over, then new defeats, then the local player's defeat.
    void update() override;

    // A non-null player with nothing left that counts under the condition word (computed afresh).
    bool isPlayerOut(const Player* player) const override;
    // After game over: an alive listed player is this one or mutually allied with it.
    bool isWinner(const Player* player) const override;
    // After game over: not a winner.
    bool isLoser(const Player* player) const override;
    // Lists the match's players (not the neutral player, observers or the civilian faction); an
    // unlisted local player watches: local observer, out, radar forced on.
    void listPlayers() override;
    void setVictoryConditions(uint32_t conditions) override { m_conditions = conditions; }
    uint32_t getVictoryConditions() const { return m_conditions; }
    bool localSideWon() const override;
    bool localSideLost() const override;
    bool isLocalPlayerOut() const override;
    bool isLocalObserver() const override { return m_localObserver; }
    uint32_t gameOverFrame() const override { return m_endFrame; }
    bool isGameOver() const { return m_gameOver; }
    VictoryState savedState() const override;
    // Also gives the client a defeated local player's view again (radar forced on, chat to all).
    void restoreState(const VictoryState& state) override;

private:
    static bool multiplayer();
    static bool mutuallyAllied(const Player& a, const Player& b);
    const Player* localEntry() const;
    void handleDefeat(int32_t position, uint32_t frame);

    uint32_t m_conditions = VICTORY_CONDITION_STRUCTURES | VICTORY_CONDITION_UNITS;
    std::array<Player*, MAX_PLAYERS> m_players{};
    int32_t m_localIndex = -1;
    uint32_t m_endFrame = 0;
    std::array<bool, MAX_PLAYERS> m_defeatHandled{};
    bool m_localDefeated = false;
    bool m_gameOver = false;
    bool m_localObserver = false;
};
