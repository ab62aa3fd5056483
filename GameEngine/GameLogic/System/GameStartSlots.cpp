/*
 * Resolves the open choices of a game setup in place, before the players are made.
 * assignSlotColours clears clashing colours to -1, the value for which
 * assignSlotFactionsAndColours then draws a new one, so it has to run first. Start positions
 * depend on the slots' templates, because observers get no spot of their own, and they build on
 * the spots already handed out. The order of the loops is part of the result: the draws come from
 * one shared random sequence, so one draw more or less shifts what follows.
 */
#include "GameEngine/GameLogic/System/GameStartSlots.h"

#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <array>
#include <map>

namespace {

bool colourInUse(const GameInfo& setup, int32_t colour)
{
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (const GameSlot* slot = setup.slotAt(i); slot != nullptr && slot->hasPlayer() && slot->getColor() == colour)
            return true;
    return false;
}

// Observers are left out here because they only share a spot that a playing slot holds.
bool isPlayingSlot(const GameSlot* slot)
{
    return slot != nullptr && slot->hasPlayer() && slot->getPlayerTemplate() != PLAYERTEMPLATE_OBSERVER;
}

} // namespace

void assignSlotColours(GameInfo& setup, int32_t colourCount)
{
    // The direction decides who keeps a colour. With slots 2 and 5 both on colour 3, slot 5 is
    // looked at first, finds slot 2 and goes to -1; when slot 2 is reached the clash is gone and
    // it keeps 3.
    for (int i = MAX_SLOTS - 1; i >= 0; --i) {
        GameSlot* slot = setup.slotAt(i);
        if (slot == nullptr || !slot->hasPlayer() || slot->getColor() < 0 || slot->getColor() >= colourCount)
            continue;
        for (int j = 0; j < MAX_SLOTS; ++j) {
            const GameSlot* other = setup.slotAt(j);
            if (j != i && other != nullptr && other->hasPlayer() && other->getColor() == slot->getColor()) {
                slot->setColor(-1);
                break;
            }
        }
    }
}

bool assignSlotFactionsAndColours(GameInfo& setup, const std::vector<int32_t>& playableFactions, int32_t colourCount,
                                  std::string& failure)
{
    for (int i = 0; i < MAX_SLOTS; ++i) {
        GameSlot* slot = setup.slotAt(i);
        if (slot == nullptr || !slot->hasPlayer() || slot->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER ||
            slot->getPlayerTemplate() >= 0)
            continue;
        if (playableFactions.empty()) {
            failure = "no playable faction for a random slot";
            return false;
        }
        // Each random slot first throws away seed % 7 draws; a seed of 23 discards two. The
        // unsigned cast keeps a negative seed from giving a negative remainder. Changing the count
        // shifts the later draws too.
        const auto discarded = static_cast<uint32_t>(setup.getSeed()) % 7;
        for (uint32_t d = 0; d < discarded; ++d)
            getLogicRandomInt(0, 1, __FILE__, __LINE__);
        // A draw from 0 to 1000 is folded onto the list: with three factions, 500 % 3 = 2 picks
        // the third entry. The order of playableFactions therefore has to be the same on each
        // peer.
        const auto r = static_cast<std::size_t>(getLogicRandomInt(0, 1000, __FILE__, __LINE__));
        slot->setPlayerTemplate(playableFactions[r % playableFactions.size()]);
    }
    // Observers with colour -1 get a colour here as well, since only hasPlayer is asked.
    for (int i = 0; i < MAX_SLOTS; ++i) {
        GameSlot* slot = setup.slotAt(i);
        if (slot == nullptr || !slot->hasPlayer() || slot->getColor() != -1)
            continue;
        // The loop below draws until it hits an unused colour and would never end without one, so
        // a free colour is made sure of first.
        bool anyFree = false;
        for (int32_t colour = 0; colour < colourCount && !anyFree; ++colour)
            anyFree = !colourInUse(setup, colour);
        if (!anyFree) {
            failure = "no free colour left for slot " + std::to_string(i);
            return false;
        }
        int32_t colour = -1;
        do
            colour = getLogicRandomInt(0, colourCount - 1, __FILE__, __LINE__);
        while (colourInUse(setup, colour));
        slot->setColor(colour);
    }
    return true;
}

bool assignStartPositions(GameInfo& setup, int32_t spotCount, const std::function<float(int32_t, int32_t)>& distance,
                          std::string& failure)
{
    // Indexed by spot, with the numbers from spotCount up marked as taken from the start. The
    // array holds MAX_SLOTS entries, so spotCount must not be larger.
    std::array<bool, MAX_SLOTS> taken{};
    for (int32_t spot = 0; spot < MAX_SLOTS; ++spot)
        taken[static_cast<std::size_t>(spot)] = spot >= spotCount;
    // The first spot each team got: emplace leaves an existing entry alone, so later team members
    // are placed near the first one and not near the latest.
    std::map<int32_t, int32_t> teamSpot;
    bool anyTaken = false;
    auto take = [&](GameSlot& slot, int32_t spot) {
        slot.setStartPosition(spot);
        taken[static_cast<std::size_t>(spot)] = true;
        anyTaken = true;
        if (slot.getTeam() != -1)
            teamSpot.emplace(slot.getTeam(), spot);
    };
    // Valid choices are entered before any spot is handed out, so a lower slot without a choice
    // cannot be given the spot a higher slot asked for.
    for (int i = 0; i < MAX_SLOTS; ++i) {
        GameSlot* slot = setup.slotAt(i);
        if (isPlayingSlot(slot) && slot->getStartPosition() >= 0 && slot->getStartPosition() < spotCount)
            take(*slot, slot->getStartPosition());
    }
    for (int i = 0; i < MAX_SLOTS; ++i) {
        GameSlot* slot = setup.slotAt(i);
        if (!isPlayingSlot(slot) || (slot->getStartPosition() >= 0 && slot->getStartPosition() < spotCount))
            continue;
        std::vector<int32_t> free;
        for (int32_t spot = 0; spot < spotCount; ++spot)
            if (!taken[static_cast<std::size_t>(spot)])
                free.push_back(spot);
        if (free.empty()) {
            failure = "more players than the map's " + std::to_string(spotCount) + " start spots";
            return false;
        }
        int32_t chosen = free.front();
        // Only a start of exactly -1 is drawn at random. Another invalid value, with nothing taken
        // yet, ends in the last branch, where each sum is 0 and the first free spot wins.
        if (!anyTaken && slot->getStartPosition() == -1) {
            chosen = free[static_cast<std::size_t>(
                getLogicRandomInt(0, static_cast<int>(free.size()) - 1, __FILE__, __LINE__))];
        } else if (const auto found = teamSpot.find(slot->getTeam());
                   slot->getTeam() != -1 && found != teamSpot.end()) {
            float best = 0.0f;
            for (std::size_t k = 0; k < free.size(); ++k) {
                const float d = distance(found->second, free[k]);
                if (k == 0 || d < best) {
                    best = d;
                    chosen = free[k];
                }
            }
        } else {
            // The spot with the largest sum of distances to the taken spots wins, and a tie goes
            // to the lower number. With spot 0 taken and spots 1 and 2 at distances 100 and 300,
            // spot 2 is chosen. The sum stops at spotCount, so the entries marked in advance do
            // not count.
            float best = 0.0f;
            for (std::size_t k = 0; k < free.size(); ++k) {
                float sum = 0.0f;
                for (int32_t spot = 0; spot < spotCount; ++spot)
                    if (taken[static_cast<std::size_t>(spot)])
                        sum += distance(spot, free[k]);
                if (k == 0 || sum > best) {
                    best = sum;
                    chosen = free[k];
                }
            }
        }
        take(*slot, chosen);
    }
    // Observers come last because they pick among the final positions of the playing slots.
    for (int i = 0; i < MAX_SLOTS; ++i) {
        GameSlot* slot = setup.slotAt(i);
        if (slot == nullptr || !slot->hasPlayer() || slot->getPlayerTemplate() != PLAYERTEMPLATE_OBSERVER)
            continue;
        std::vector<int32_t> used;
        for (int j = 0; j < MAX_SLOTS; ++j)
            if (const GameSlot* other = setup.slotAt(j); isPlayingSlot(other))
                used.push_back(other->getStartPosition());
        slot->setStartPosition(used.empty() ? 0
                                            : used[static_cast<std::size_t>(getLogicRandomInt(
                                                  0, static_cast<int>(used.size()) - 1, __FILE__, __LINE__))]);
    }
    return true;
}
