#include "GameEngine/GameLogic/Object/Die/DieModule.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// The bit of a death type or veterancy level in a die-condition mask.
uint32_t dieMaskBit(int32_t value)
{
    return 1u << (static_cast<uint32_t>(value - 1) & 31u);
}

void addDieDataTable(FieldParseChain& chain, const FieldParse* table)
{
    DieModuleData::buildFieldParse(chain);
    chain.add(table, 0);
}

// Every object of the game, in list order.
template <typename Visit> void dieForEachGameObject(Visit&& visit)
{
    if (TheGameLogic == nullptr)
        return;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr;) {
        Object* next = object->getNextObject();
        visit(*object);
        object = next;
    }
}

} // namespace

bool dieConditionsApply(const DieMuxData& conditions, const Object& object, const DamageInfo& damage)
{
    if ((conditions.getDeathTypes() & dieMaskBit(damage.in.deathType)) == 0)
        return false;
    if ((conditions.getVeterancyLevels() & dieMaskBit(object.getVeterancyLevel())) == 0)
        return false;
    const uint64_t status = object.getStatusBits();
    const uint64_t exempt = conditions.getExemptStatus();
    if (exempt != 0 && (exempt & status) != 0)
        return false;
    const uint64_t required = conditions.getRequiredStatus() & OBJECT_STATUS_DEFINED_BITS;
    return required == 0 || (required & status) == required;
}

void DieModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
}

bool DieModule::dieApplies(const DamageInfo& damage) const
{
    const Object* object = getObject();
    return object != nullptr &&
           dieConditionsApply(static_cast<const DieModuleData&>(*getModuleData()).getDieMuxData(), *object, damage);
}

// --- SpecialPowerCompletionDie ---

void SpecialPowerCompletionDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr,
         MODULE_DATA_OFFSET(SpecialPowerCompletionDieModuleData, specialPowerTemplate)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void SpecialPowerCompletionDie::onDie(const DamageInfo& damage)
{
    if (dieApplies(damage))
        notifyScriptEngine();
}

void SpecialPowerCompletionDie::setCreator(ObjectID creator)
{
    if (m_creatorSet)
        return;
    m_creatorId = creator;
    m_creatorSet = true;
}

void SpecialPowerCompletionDie::notifyScriptEngine()
{
    const Object* object = getObject();
    const Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (m_creatorId == INVALID_ID || TheScriptEngine == nullptr || player == nullptr)
        return;
    TheScriptEngine->recordCompletedSpecialPower(player->getPlayerIndex(), getData().specialPowerTemplate, m_creatorId);
}

void SpecialPowerCompletionDie::xfer(Xfer& xfer)
{
    xferVersionAndBase<DieModule>(this, xfer);
    xfer.xferObjectID(m_creatorId);
    xfer.xferBool(m_creatorSet);
    // A creator id without the flag would let a later creator replace it.
    if (xfer.mode() == XFER_MODE_LOAD && m_creatorId != INVALID_ID && !m_creatorSet)
        throw SAVE_CODE_INVALID_DATA;
}

// --- DestroyDie, KeepObjectDie ---

void DestroyDie::onDie(const DamageInfo& damage)
{
    if (dieApplies(damage) && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(getObject());
}

void KeepObjectDie::onDie(const DamageInfo& damage)
{
    (void)dieApplies(damage);
}

// --- DamDie ---

void DamDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {{nullptr, nullptr, nullptr, 0}};
    addDieDataTable(chain, table);
}

void DamDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage))
        return;
    static const KindOfType waveGuide = KindOfMaskType::bitOf("WAVEGUIDE");
    dieForEachGameObject([](Object& object) {
        if (object.getTemplate() != nullptr && object.getTemplate()->isKindOf(waveGuide))
            object.clearDisabled(DISABLED_DEFAULT);
    });
}

// --- UpgradeDie ---

void UpgradeDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"UpgradeToRemove", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(UpgradeDieModuleData, upgradeToRemove)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void UpgradeDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage) || TheGameLogic == nullptr || TheUpgradeCenter == nullptr)
        return;
    Object* producer = TheGameLogic->findObjectByID(getObject()->getProducerID());
    if (producer == nullptr)
        return;
    const UpgradeTemplate* upgrade =
        TheNameKeyGenerator != nullptr ? TheUpgradeCenter->findUpgradeByKey(TheNameKeyGenerator->nameToKey(getData().upgradeToRemove))
                                       : nullptr;
    if (upgrade != nullptr && producer->hasUpgrade(upgrade->getUpgradeMask()))
        producer->removeUpgrade(upgrade->getUpgradeMask());
}

// --- CreateObjectDie ---

void CreateObjectDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"CreationList", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(CreateObjectDieModuleData, creationList)},
        {"TransferPreviousHealth", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(CreateObjectDieModuleData, transferPreviousHealth)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void CreateObjectDie::onDie(const DamageInfo& damage)
{
    const ObjectCreationList* list = getData().creationList;
    if (!dieApplies(damage) || list == nullptr)
        return;
    Object* dying = getObject();
    const Object* killer = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(damage.in.sourceID) : nullptr;
    Object* created = list->createAtObject(dying, killer);
    if (created != nullptr && getData().transferPreviousHealth)
        transferHealth(*dying, *created);
}

void CreateObjectDie::transferHealth(Object& dying, Object& created) const
{
    const BodyModuleInterface* oldBody = dying.getBodyModule();
    BodyModuleInterface* newBody = created.getBodyModule();
    if (oldBody != nullptr && newBody != nullptr) {
        if (const float subdual = oldBody->getSubdualDamage(); subdual > 0.0f) {
            DamageInfo carried;
            carried.in.damageType = DAMAGE_SUBDUAL_UNRESISTABLE;
            carried.in.deathType = DEATH_NORMAL;
            carried.in.amount = subdual;
            newBody->attemptDamage(carried);
        }
        if (const float lost = oldBody->getMaxHealth() - oldBody->getPreviousHealth(); lost > 0.0f) {
            DamageInfo carried;
            carried.in.damageType = DAMAGE_UNRESISTABLE;
            carried.in.deathType = DEATH_NORMAL;
            carried.in.amount = lost;
            if (const DamageInfo* last = oldBody->getLastDamageInfo())
                carried.in.sourceID = last->in.sourceID;
            newBody->attemptDamage(carried);
        }
    }
    const ObjectID oldId = dying.getID();
    const ObjectID newId = created.getID();
    dieForEachGameObject([oldId, newId](Object& object) {
        if (AIUpdateInterface* ai = object.getAI())
            ai->retargetReplacedObject(oldId, newId);
    });
}
