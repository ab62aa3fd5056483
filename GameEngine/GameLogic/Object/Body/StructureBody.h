#pragma once
// StructureBody: an active body that also keeps the id of the object constructing it.
//
// Saves: version byte 1, then ActiveBody's part, then the constructing object's id.

#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"

class StructureBodyModuleData : public ActiveBodyModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

class StructureBody : public ActiveBody {
    MODULE_GLUE(StructureBody, StructureBodyModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    StructureBody(Thing* thing, const ModuleData* moduleData) : ActiveBody(thing, moduleData) {}

    ObjectID getConstructorObjectId() const { return m_constructorObjectId; }
    void xfer(Xfer& xfer) override;

private:
    ObjectID m_constructorObjectId = INVALID_ID;
};
