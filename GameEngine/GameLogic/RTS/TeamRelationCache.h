#pragma once
// Relations between teams, kept in a flat table by team slot: each team of the team factory holds a
// small dense slot, and row `from` holds the relation of team `from` toward every other team. A row
// is worked out through the team's and its player's overrides the first time it is read after any
// change of a relation, of a team's player or of the set of teams (every such change raises one
// generation number, so marking all rows stale costs nothing). The logic thread alone reads it.

#include "GameEngine/GameLogic/RTS/Player.h"

#include <cstdint>

class GameTeam;

class TeamRelationCache {
public:
    // The relation of `from` toward `to`; teams without a slot are asked directly.
    static Relationship lookup(const Team& from, const Team& to)
    {
        const int32_t row = from.relationSlot();
        const int32_t column = to.relationSlot();
        if (row < 0 || column < 0)
            return from.relationWithTeam(&to);
        return cached(row, column);
    }
    // Both slots must be live.
    static Relationship cached(int32_t row, int32_t column)
    {
        if (s_table.rowGenerations[row] != s_table.generation)
            fillRow(row);
        return static_cast<Relationship>(
            s_table.cells[static_cast<std::size_t>(row) * s_table.stride + static_cast<std::size_t>(column)]);
    }

    // A team takes a slot at its creation and gives it back at its destruction.
    static int32_t enroll(const GameTeam& team);
    static void leave(int32_t slot);
    // Called by every change that can change a relation between teams.
    static void invalidate()
    {
        if (++s_table.generation == 0)
            restartGenerations();
    }

private:
    static void fillRow(int32_t row);
    static void restartGenerations();

    // Together, so that a lookup reads one block of memory.
    struct Table {
        int8_t* cells;
        uint32_t* rowGenerations;
        std::size_t stride;
        uint32_t generation;
    };
    static inline Table s_table{nullptr, nullptr, 0, 1};
};
