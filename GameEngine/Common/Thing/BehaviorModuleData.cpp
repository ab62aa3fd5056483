#include "GameEngine/Common/Thing/BehaviorModuleData.h"

// Update, damage and collide data have no fields of their own: the plain record's empty table.

void UpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    ModuleData::buildFieldParse(chain);
}

void DamageModuleData::buildFieldParse(FieldParseChain& chain)
{
    ModuleData::buildFieldParse(chain);
}

void CollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    ModuleData::buildFieldParse(chain);
}

void DieModuleData::buildFieldParse(FieldParseChain& chain)
{
    chain.add(DieMuxData::fieldParseTable(), MODULE_DATA_OFFSET(DieModuleData, m_dieMuxData));
}

void UpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(UpgradeModuleData, m_upgradeMuxData));
}
