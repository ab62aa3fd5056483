#pragma once
// The computer opponent's save block of the player-match fuzz targets, with one entry in each queue
// (the build entry with a required and an optional work order), as its save writes them: the
// opponent's own block with the queue counts and entries set in front of the owner's index.

#include "Fuzz/Support/PlayerMatch.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Fuzz {

inline void appendBytes(std::vector<uint8_t>& out, const void* value, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    out.insert(out.end(), bytes, bytes + size);
}

inline void appendWorkOrder(std::vector<uint8_t>& out, const char* unitType, int32_t completed, int32_t required,
                            bool isRequired)
{
    out.push_back(1); // version
    const auto length = static_cast<uint8_t>(std::strlen(unitType));
    out.push_back(length);
    appendBytes(out, unitType, length);
    const uint32_t factory = 0;
    appendBytes(out, &factory, 4);
    appendBytes(out, &completed, 4);
    appendBytes(out, &required, 4);
    out.push_back(isRequired ? 1 : 0);
    out.push_back(0);
}

inline void appendQueueEntry(std::vector<uint8_t>& out, uint32_t teamId, bool withOrders)
{
    out.push_back(1); // version
    const uint16_t orders = withOrders ? 2 : 0;
    appendBytes(out, &orders, 2);
    if (withOrders) {
        appendWorkOrder(out, "Soldier", 0, 1, true);
        appendWorkOrder(out, "Soldier", 1, 2, false);
    }
    out.push_back(1); // priority build
    appendBytes(out, &teamId, 4);
    const uint32_t frameStarted = 30;
    appendBytes(out, &frameStarted, 4);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    const uint32_t reinforcement = 0;
    appendBytes(out, &reinforcement, 4);
}

inline std::vector<uint8_t> opponentBlockWithQueues(AIPlayer& opponent)
{
    const std::vector<uint8_t> plain = PlayerMatch::saved(opponent);
    std::vector<uint8_t> block{plain[0]};
    const uint16_t one = 1;
    appendBytes(block, &one, 2);
    appendQueueEntry(block, 1, true);
    appendBytes(block, &one, 2);
    appendQueueEntry(block, 2, false);
    block.insert(block.end(), plain.begin() + 5, plain.end());
    return block;
}

} // namespace Fuzz
