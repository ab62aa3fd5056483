#pragma once
// What the game setup record needs of the player-template store: how many templates there are and
// the display name of one. The store installs its answer when it exists; until then the count is 0
// (so only "random" -1 and "observer" -2 are valid choices) and every name is empty.
//
// Main thread.

#include "GameEngine/Common/System/UnicodeString.h"

class PlayerTemplateQuery {
public:
    virtual ~PlayerTemplateQuery() = default;
    virtual int playerTemplateCount() const = 0;
    // The display name of template `index` (0 .. count - 1).
    virtual UnicodeString playerTemplateDisplayName(int index) const = 0;
};

// Installs the query (null removes it); it must outlive its installation.
void installPlayerTemplateQuery(const PlayerTemplateQuery* query);
// Clears the query, but only while it is still `query`.
void removePlayerTemplateQuery(const PlayerTemplateQuery* query);

int playerTemplateCount();
UnicodeString playerTemplateDisplayName(int index);
