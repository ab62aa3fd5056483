/*
 * Works out which listed players of a multiplayer match still hold out, fixes the end of the match
 * and carries out each defeat once. listPlayers has to fill the table first: until there is a
 * local index or a local observer, update does nothing. An update looks for the end of the match
 * before it handles new defeats and then the local player's own. Winner and loser are computed
 * from the players' present state whenever asked, but only once the end is recorded. Saved defeat
 * flags go by table position, so restoreState relies on the same listing order.
 */
#include "GameEngine/GameLogic/System/VictoryConditions.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <string>

VictoryConditions::VictoryConditions()
{
    // Only the first instance registers itself; a later one leaves the global alone.
    if (TheVictoryConditions == nullptr)
        TheVictoryConditions = this;
}

VictoryConditions::~VictoryConditions()
{
    clearSingleton(TheVictoryConditions, static_cast<VictoryConditionsInterface*>(this));
}

void VictoryConditions::reset()
{
    m_players.fill(nullptr);
    m_localIndex = -1;
    m_endFrame = 0;
    m_defeatHandled.fill(false);
    m_localDefeated = false;
    m_gameOver = false;
    m_localObserver = false;
    // Overwrites whatever setVictoryConditions chose, so a match's own conditions must be set
    // after the reset.
    m_conditions = VICTORY_CONDITION_STRUCTURES | VICTORY_CONDITION_UNITS;
}

bool VictoryConditions::multiplayer()
{
    return TheRecorder != nullptr && TheRecorder->isMultiplayer();
}

bool VictoryConditions::mutuallyAllied(const Player& a, const Player& b)
{
    // Both directions are asked, because one side can regard the other as an ally without being
    // regarded so in return.
    return a.relationWithTeam(b.getDefaultTeam()) == ALLIES && b.relationWithTeam(a.getDefaultTeam()) == ALLIES;
}

const Player* VictoryConditions::localEntry() const
{
    // Null while no listed player is the local one; the questions asked with it take null and
    // answer false.
    return m_localIndex >= 0 ? m_players[static_cast<std::size_t>(m_localIndex)] : nullptr;
}

// Relies on reset having put the local index back to -1. Outside multiplayer it returns with
// neither an index nor the observer flag set, which keeps update idle.
void VictoryConditions::listPlayers()
{
    if (!multiplayer() || ThePlayerList == nullptr)
        return;
    const Player* neutral = ThePlayerList->getNeutralPlayer();
    const Player* local = ThePlayerList->getLocalPlayer();
    std::size_t listed = 0;
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        Player* player = ThePlayerList->getNthPlayer(i);
        if (player == nullptr || player == neutral || player->isObserver())
            continue;
        const AsciiString faction = player->getPlayerTemplateName();
        if (faction.isEmpty() || faction == CIVILIAN_FACTION)
            continue;
        if (player == local)
            m_localIndex = static_cast<int32_t>(listed);
        // Positions are packed and differ from player indices: if players 0 and 1 are skipped,
        // player 2 gets position 0.
        m_players[listed++] = player;
    }
    // Clears the tail so that no pointer from an earlier listing stays behind.
    for (; listed < m_players.size(); ++listed)
        m_players[listed] = nullptr;
    if (m_localIndex == -1) {
        m_localDefeated = true;
        m_localObserver = true;
        if (TheLogicToClient != nullptr)
            TheLogicToClient->radarForceOn();
    }
}

bool VictoryConditions::isPlayerOut(const Player* player) const
{
    if (player == nullptr)
        return false;
    const bool structures = (m_conditions & VICTORY_CONDITION_STRUCTURES) != 0;
    const bool units = (m_conditions & VICTORY_CONDITION_UNITS) != 0;
    if (structures && units)
        return !player->hasAnyUnits();
    if (units)
        return !player->hasAnyNonStructureUnits();
    if (structures) {
        static const KindOfType counts = KindOfMaskType::bitOf("MP_COUNT_FOR_VICTORY");
        return !player->hasAnyStructureOfKindOf(counts);
    }
    // With neither bit set nobody is ever out.
    return false;
}

bool VictoryConditions::isWinner(const Player* player) const
{
    if (player == nullptr || !m_gameOver)
        return false;
    // A player who is out still wins through a surviving mutual ally: if A has fallen and its ally
    // B stands at the end, both A and B are winners.
    for (const Player* listed : m_players)
        if (listed != nullptr && !isPlayerOut(listed) && (listed == player || mutuallyAllied(*listed, *player)))
            return true;
    return false;
}

bool VictoryConditions::isLoser(const Player* player) const
{
    return player != nullptr && m_gameOver && !isWinner(player);
}

bool VictoryConditions::localSideWon() const
{
    return !m_localObserver && isWinner(localEntry());
}

bool VictoryConditions::localSideLost() const
{
    // A local observer counts as being on the losing side of every finished match.
    return m_localObserver ? m_gameOver : isLoser(localEntry());
}

bool VictoryConditions::isLocalPlayerOut() const
{
    return !m_localObserver && m_localDefeated;
}

void VictoryConditions::update()
{
    if (!multiplayer() || (m_localIndex == -1 && !m_localObserver))
        return;
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;

    if (!m_gameOver) {
        // The first survivor is the yardstick: the match is over when the other survivors are all
        // mutually allied with it. With no survivor left, over stays true too, and the match ends
        // without a winner.
        const Player* reference = nullptr;
        bool over = true;
        for (const Player* player : m_players) {
            if (player == nullptr || isPlayerOut(player))
                continue;
            if (reference == nullptr)
                reference = player;
            else if (!mutuallyAllied(*reference, *player))
                over = false;
        }
        if (over) {
            m_gameOver = true;
            // Written once, since the block is skipped after the end; later updates cannot move
            // the frame.
            m_endFrame = frame;
        }
    }

    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        const Player* player = m_players[static_cast<std::size_t>(i)];
        // The handled flag makes a defeat final, even if the player owned something again later.
        if (player != nullptr && !m_defeatHandled[static_cast<std::size_t>(i)] && isPlayerOut(player))
            handleDefeat(i, frame);
    }

    if (!m_localDefeated && !m_localObserver && isPlayerOut(localEntry())) {
        m_localDefeated = true;
        if (TheLogicToClient != nullptr) {
            TheLogicToClient->radarForceOn();
            TheLogicToClient->setInGameChatType(1);
        }
    }
}

VictoryState VictoryConditions::savedState() const
{
    VictoryState state;
    state.conditions = m_conditions;
    state.gameOver = m_gameOver;
    state.endFrame = m_endFrame;
    state.localDefeated = m_localDefeated;
    state.defeatHandled = m_defeatHandled;
    return state;
}

// Call it after listPlayers, since a local observer stays defeated whatever the save says.
void VictoryConditions::restoreState(const VictoryState& state)
{
    m_conditions = state.conditions;
    m_gameOver = state.gameOver;
    m_endFrame = state.endFrame;
    m_defeatHandled = state.defeatHandled;
    // Must be taken before m_localDefeated is overwritten, or the change could not be seen.
    const bool newlyOut = state.localDefeated && !m_localDefeated;
    m_localDefeated = state.localDefeated || m_localObserver;
    if (newlyOut && !m_localObserver && TheLogicToClient != nullptr) {
        TheLogicToClient->radarForceOn();
        TheLogicToClient->setInGameChatType(1);
    }
}

// The position must hold a player; update checks that before the call.
void VictoryConditions::handleDefeat(int32_t position, uint32_t frame)
{
    m_defeatHandled[static_cast<std::size_t>(position)] = true;
    Player* player = m_players[static_cast<std::size_t>(position)];
    // A defeat in frame 0 or 1 passes without reveal, message or sound, but the slot and the
    // player are still marked below.
    if (frame > 1) {
        if (ThePartitionManager != nullptr)
            ThePartitionManager->revealAllCellsForPlayer(player->getPlayerIndex());
        if (TheLogicToClient != nullptr) {
            TheLogicToClient->refreshFakeStructureDecals();
            TheLogicToClient->uiMessage(AsciiString("GUI:PlayerHasBeenDefeated"), player->getPlayerDisplayName());
        }
        if (TheLogicAudioQueue != nullptr) {
            AudioEventRTS sound(AsciiString("GUIMessageReceived"));
            TheLogicAudioQueue->addAudioEvent(sound);
        }
    }
    if (TheGameInfo != nullptr) {
        const AsciiString name = player->getPlayerName();
        for (int slot = 0; slot < MAX_SLOTS; ++slot) {
            GameSlot* gameSlot = TheGameInfo->slotAt(slot);
            // The slot is found by the player's name: "player3" belongs to slot 3, and only if a
            // computer holds it.
            if (gameSlot != nullptr && gameSlot->isComputer() && name == ("player" + std::to_string(slot)).c_str())
                gameSlot->markLeft(static_cast<int32_t>(frame));
        }
    }
    player->markDefeated();
    // Requested last, after the slot and the player have been marked.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->populateDiplomacyPlayerList();
}
