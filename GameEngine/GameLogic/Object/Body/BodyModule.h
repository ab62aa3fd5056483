#pragma once
// BodyModule: the base of every body kind. It answers the body query and keeps the damage scalar
// (1 at construction), the factor the active body applies to scalable damage.
//
// Saves: version byte 1, then BehaviorModule's part, then the damage scalar.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"

// The data of the bodies without fields of their own; a field line under such a body is refused.
class BodyModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

class BodyModule : public BehaviorModule, public BodyModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    BodyModuleInterface* getBody() override { return this; }
    void applyDamageScalar(float scalar) override { m_damageScalar *= scalar; }
    float getDamageScalar() const override { return m_damageScalar; }

    void xfer(Xfer& xfer) override;

protected:
    BodyModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}

private:
    float m_damageScalar = 1.0f;
};
