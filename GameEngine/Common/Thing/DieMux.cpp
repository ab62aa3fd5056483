#include "GameEngine/Common/Thing/DieMux.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/INI/NamedSet.h"
#include "GameEngine/Common/Thing/ModuleData.h"

static_assert(OBJECT_STATUS_COUNT <= 64, "the status sets are 64-bit");

const FieldParse* DieMuxData::fieldParseTable()
{
    static const FieldParse table[] = {
        {"DeathTypes", &INI::parseDeathTypes, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_deathTypes)},
        {"VeterancyLevels", &INI::parseVeterancyLevels, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_veterancyLevels)},
        {"ExemptStatus", &parseObjectStatusMask, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_exemptStatus)},
        {"RequiredStatus", &parseObjectStatusMask, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_requiredStatus)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

void DieMuxData::parseObjectStatusMask(INI& ini, void* /*instance*/, void* store, const void* /*userData*/)
{
    parseNamedSet(ini, ObjectStatusNames, static_cast<uint64_t*>(store), OBJECT_STATUS_COUNT);
}
