/*
 * Reads a garrison's starting occupants from one INI line into its module data.
 */
#include "GameEngine/Common/Thing/GarrisonContainModuleData.h"

#include "GameEngine/Common/INI/INI.h"

void GarrisonContainModuleData::parseInitialRoster(INI& ini, void* /*instance*/, void* store,
                                                   const void* /*userData*/)
{
    auto* data = static_cast<GarrisonContainModuleData*>(store);
    const char* name = ini.nextToken();
    const char* countToken = ini.nextTokenOrNull();
    const int32_t count = countToken != nullptr ? INI::scanIntToken(countToken) : 1;
    // Stored only after the count has scanned, so a count that throws leaves the earlier roster
    // unchanged.
    data->m_initialRoster.templateName = name;
    data->m_initialRoster.count = count;
}
