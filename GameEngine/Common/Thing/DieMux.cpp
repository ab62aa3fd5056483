/*
 * Binds the four die-condition field names to the INI parsers that fill them.
 */
#include "GameEngine/Common/Thing/DieMux.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/INI/NamedSet.h"
#include "GameEngine/Common/Thing/ModuleData.h"

const FieldParse* DieMuxData::fieldParseTable()
{
    // The all-null row marks the end of the table, so a new condition needs its row above it.
    static const FieldParse table[] = {
        {"DeathTypes", &INI::parseDeathTypes, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_deathTypes)},
        {"VeterancyLevels", &INI::parseVeterancyLevels, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_veterancyLevels)},
        {"ExemptStatus", &INI::parseObjectStatusMask, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_exemptStatus)},
        {"RequiredStatus", &INI::parseObjectStatusMask, nullptr, MODULE_DATA_OFFSET(DieMuxData, m_requiredStatus)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}
