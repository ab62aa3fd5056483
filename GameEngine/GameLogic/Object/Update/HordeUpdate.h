#pragma once
// HordeUpdate: whether the object stands in a horde. Every UpdateRate frames (every update for
// infantry, which sleeps UpdateRate frames between them; other objects check each frame) the object
// counts the fellow members within Radius (PartitionFilterHordeMember): with Count - 1 of them it is a
// true member; with fewer it is in the horde only when a true member stands within RubOffRadius
// (rub-off). After each decision the AI refreshes the horde weapon bonuses, and the drawable's horde
// decal fades in or out when the answer changed.
//
// Saves: version byte 2, UpdateModule's part, the in-horde flag and an always-false flag, then
// (version 2) the true-member flag and the last decision frame. A version 1 block keeps the values
// of construction for those two.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <vector>

class HordeUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t updateRate = 30;
    KindOfMaskType kindOf;
    int32_t count = 0;
    float radius = 0.0f;
    float rubOffRadius = 20.0f;
    bool alliesOnly = true;
    bool exactMatch = false;
    int32_t action = 0; // "HORDE", the only action
    std::vector<AsciiString> flagSubObjectNames;
    bool allowedNationalism = true;
};

class HordeUpdate : public UpdateModule, public HordeUpdateInterface {
    MODULE_GLUE(HordeUpdate, HordeUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    HordeUpdate(Thing* thing, const ModuleData* moduleData);

    HordeUpdateInterface* getHordeUpdate() override { return this; }
    bool isHordeMember() const override { return m_inHorde; }
    bool showsHordeFlag() const override { return m_hasFlag; }
    bool isCountedHordeMember() const override { return m_inHorde && m_trueHordeMember; }
    bool allowsNationalism() const override { return getData().allowedNationalism; }

    uint32_t getLastDecisionFrame() const { return m_lastHordeRefreshFrame; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    void decide(Object& object);

    uint32_t m_lastHordeRefreshFrame = 0;
    bool m_inHorde = false;
    bool m_trueHordeMember = false;
    bool m_hasFlag = false;
};
