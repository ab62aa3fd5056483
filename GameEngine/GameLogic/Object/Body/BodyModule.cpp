/*
 * Gives plain bodies an empty field table and carries the damage scalar through the save, written
 * after the base part.
 */
#include "GameEngine/GameLogic/Object/Body/BodyModule.h"

#include "GameEngine/Common/INI/FieldParse.h"

void BodyModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {{nullptr, nullptr, nullptr, 0}};
    chain.add(table, 0);
}

void BodyModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
    xfer.xferReal(m_damageScalar);
}
