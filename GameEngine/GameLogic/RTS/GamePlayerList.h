#pragma once
// GamePlayerList (ThePlayerList): the sixteen players of the run. Slot 0 is the neutral player; a
// match's players are made from the sides of the sides list in order (newGame), each side's
// enemies, allies and default team applied once all exist. It names the local player (this
// machine's), which the message stream reads as its player index, and answers the stream's lookup
// of a player by side name.
//
// Save block, version 1: version byte; the player count (int32; a load needs the current count);
// the blocks of that many players in slot order. Its checksum is the count and the players' own.
//
// Logic thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <memory>

class PlayerTemplateStore;

class GamePlayerList final : public PlayerList, public SubsystemInterface, public ::Snapshot {
public:
    static constexpr int32_t MAX_PLAYER_COUNT = 16;
    // Bits of getPlayersWithRelationship.
    static constexpr int32_t INCLUDE_SELF = 1;
    static constexpr int32_t INCLUDE_ALLIES = 2;
    static constexpr int32_t INCLUDE_ENEMIES = 4;
    static constexpr int32_t INCLUDE_NEUTRAL = 8;

    // Fills ThePlayerList and the message stream's local-player and side-name sources.
    GamePlayerList();
    ~GamePlayerList() override;
    GamePlayerList(const GamePlayerList&) = delete;
    GamePlayerList& operator=(const GamePlayerList&) = delete;

    // Every player neutral, one player in use, the neutral player local.
    void init() override;
    void reset() override { init(); }
    // The players' update, in slot order.
    void update() override;

    // The players of TheSidesList's sides. A sides list that would need a 17th player throws
    // ERROR_BUG after an engine-log line saying so.
    void newGame() override;
    // The map's objects exist: each player's computer opponent starts on the map.
    void newMap() override;
    // After every block of a loaded game and its post-load steps: each player's power counts as
    // saved (Energy::applyLoadedCounts).
    void applyLoadedEnergy() override;

    // --- PlayerList ---
    int32_t getPlayerCount() const override { return m_playerCount; }
    Player* getNthPlayer(int32_t index) const override { return playerAt(index); }
    Player* getLocalPlayer() const override { return m_local; }
    Player* getNeutralPlayer() const override { return m_players[0].get(); }

    // Null outside 0..15.
    GamePlayer* playerAt(int32_t index) const override;
    // The first player in use with that name key.
    GamePlayer* findPlayerByNameKey(NameKeyType key) const override;
    // The first player whose own bit is the whole mask.
    GamePlayer* getPlayerFromMask(uint16_t mask) const override;
    // The first player whose bit is set; clears that bit (a mask of no player becomes 0).
    GamePlayer* getEachPlayerFromMask(uint16_t& mask) const;
    // The mask of the players in use that relate to player `index` as `flags` asks (INCLUDE_*).
    uint16_t getPlayersWithRelationship(int32_t index, int32_t flags) const;
    // Null is the neutral player; the old and the new local player are told.
    void setLocalPlayer(GamePlayer* player);
    // Every player drops its override toward the team.
    void teamAboutToBeDeleted(const Team* team) override;
    // The team is being destroyed: a player whose default team it is forgets it (GamePlayerTeams.cpp).
    void teamAboutToBeDestroyed(const Team* team) override;
    // Once per frame after the scripts: every prototype's team update and empty-team sweep, players
    // 0..15, each player's prototypes in list order.
    void updateTeams();
    void updateTeamsAfterScripts() override { updateTeams(); }

    // --- Snapshot ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
    Snapshot* getSnapshot() override { return this; }

private:
    std::array<std::unique_ptr<GamePlayer>, MAX_PLAYER_COUNT> m_players;
    GamePlayer* m_local = nullptr;
    int32_t m_playerCount = 1;
};
