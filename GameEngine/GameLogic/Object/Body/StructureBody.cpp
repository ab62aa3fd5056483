/*
 * Adds no fields to the active body's and saves one object id.
 */
#include "GameEngine/GameLogic/Object/Body/StructureBody.h"

#include "GameEngine/Common/INI/FieldParse.h"

void StructureBodyModuleData::buildFieldParse(FieldParseChain& chain)
{
    ActiveBodyModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {{nullptr, nullptr, nullptr, 0}};
    chain.add(table, 0);
}

void StructureBody::xfer(Xfer& xfer)
{
    // The base part goes first; loading reads in this same order.
    xferVersionAndBase<ActiveBody>(this, xfer);
    xfer.xferObjectID(m_constructorObjectId);
}
