/*
 * Forwards the free functions to the one installed query, held in a file-level pointer. The index
 * is checked against that query's own count first, so the query is asked only for names it has.
 */
#include "GameEngine/Common/GameSetup/PlayerTemplateQuery.h"

namespace {

const PlayerTemplateQuery* g_query = nullptr;

} // namespace

void installPlayerTemplateQuery(const PlayerTemplateQuery* query)
{
    g_query = query;
}

void removePlayerTemplateQuery(const PlayerTemplateQuery* query)
{
    if (g_query == query)
        g_query = nullptr;
}

int playerTemplateCount()
{
    return g_query != nullptr ? g_query->playerTemplateCount() : 0;
}

UnicodeString playerTemplateDisplayName(int index)
{
    if (g_query == nullptr || index < 0 || index >= g_query->playerTemplateCount())
        return UnicodeString();
    return g_query->playerTemplateDisplayName(index);
}
