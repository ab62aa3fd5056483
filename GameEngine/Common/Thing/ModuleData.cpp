#include "GameEngine/Common/Thing/ModuleData.h"

void ModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void ModuleData::parseLocomotorSetLine(INI& ini)
{
    while (ini.nextTokenOrNull() != nullptr) {
    }
}
