/*
 * Carries a victim's id from the flight to the moment of death: update records it from the AI, and
 * onDie works from the stored id without asking the AI again. onObjectCreated turns the upgrade
 * name into a pointer once, which onDie checks against the controlling player before doing
 * anything else. The detonation effect and the shockwave are each skipped on their own when their
 * data is absent.
 */
#include "GameEngine/GameLogic/Object/Behavior/BunkerBusterBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

void BunkerBusterBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = BunkerBusterBehaviorModuleData;
    // CrashThroughBunkerFXFrequency is written in milliseconds but stored in frames, the unit
    // update compares with. The null entry ends the table and must stay last.
    static const FieldParse table[] = {
        {"UpgradeRequired", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, upgradeRequired)},
        {"DetonationFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, detonationFX)},
        {"CrashThroughBunkerFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, crashThroughBunkerFX)},
        {"CrashThroughBunkerFXFrequency", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, crashThroughBunkerFXFrequency)},
        {"SeismicEffectRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, seismicEffectRadius)},
        {"SeismicEffectMagnitude", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, seismicEffectMagnitude)},
        {"ShockwaveWeaponTemplate", &INI::parseWeaponTemplate, nullptr, MODULE_DATA_OFFSET(D, shockwaveWeaponTemplate)},
        {"OccupantDamageWeaponTemplate", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(D, occupantDamageWeaponTemplate)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

BunkerBusterBehavior::BunkerBusterBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Asks for updates without sleep from the start, so that update can catch the AI's first
    // target.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// A null m_upgrade means that no upgrade is needed, so onDie lets the buster work for any owner,
// or for none.
void BunkerBusterBehavior::onObjectCreated()
{
    const AsciiString& name = getData().upgradeRequired;
    m_upgrade = name.isEmpty() || TheUpgradeCenter == nullptr ? nullptr : TheUpgradeCenter->findUpgrade(name);
}

UpdateSleepTime BunkerBusterBehavior::update()
{
    Object* buster = getObject();
    // Without an AI of this type there is no victim to learn, and the crash effect is left out
    // too.
    const auto* ai = dynamic_cast<const AIUpdate*>(buster->getAI());
    if (ai == nullptr)
        return UPDATE_SLEEP_NONE;
    // The first valid target sticks: once the id is set, a later change of target by the AI is
    // ignored.
    if (m_victimID == INVALID_ID)
        m_victimID = ai->getCurrentVictimID();
    // With the default frequency of 4 the effect plays on frames 1, 5, 9 and so on. The zero test
    // has to come before the modulo, which would otherwise divide by zero.
    const Data& data = getData();
    // No rhythm without a frequency.
    if (data.crashThroughBunkerFXFrequency != 0 &&
        LogicHelpers::currentFrame() % data.crashThroughBunkerFXFrequency == 1 &&
        buster->testStatus(OBJECT_STATUS_KILLING_SELF) && data.crashThroughBunkerFX != nullptr &&
        TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(data.crashThroughBunkerFX, buster->getID(), INVALID_ID);
    return UPDATE_SLEEP_NONE;
}

void BunkerBusterBehavior::onDie(const DamageInfo&)
{
    Object* buster = getObject();
    const Player* owner = buster->getControllingPlayer();
    // When an upgrade is required, a buster without a controlling player counts as not having it,
    // and then even the detonation effect and the shockwave are left out.
    if (m_upgrade != nullptr && (owner == nullptr || !owner->hasUpgradeComplete(m_upgrade)))
        return;
    const Data& data = getData();
    // The victim may have been destroyed since it was recorded, so it is looked up by id here. The
    // effect and the shockwave then fall back to the buster itself, while the container step needs
    // a real victim.
    Object* victim = LogicHelpers::findObject(m_victimID);
    Object* target = victim != nullptr ? victim : buster;
    if (victim != nullptr)
        if (ContainModuleInterface* contain = victim->getContain(); contain != nullptr && contain->isBunkerBustable()) {
            // This weapon is not fired; only its damage and death types are read, and the amount
            // comes from OCCUPANT_DAMAGE.
            if (const WeaponTemplate* harm = data.occupantDamageWeaponTemplate) {
                DamageInfo damage;
                damage.in.damageType = harm->getDamageType();
                damage.in.deathType = harm->getDeathType();
                damage.in.amount = OCCUPANT_DAMAGE;
                damage.in.sourceID = buster->getID();
                // The mask has one bit per player index, so index 3 gives 8. Without an owner the
                // mask keeps its initial value.
                if (owner != nullptr)
                    damage.in.sourcePlayerMask = static_cast<uint16_t>(1u << owner->getPlayerIndex());
                contain->harmAllContained(&damage);
            } else {
                contain->killAllContained();
            }
        }
    if (data.detonationFX != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(data.detonationFX, target->getID(), INVALID_ID);
    if (data.shockwaveWeaponTemplate != nullptr && TheWeaponStore != nullptr)
        TheWeaponStore->createAndFireTemporaryWeapon(data.shockwaveWeaponTemplate, target, *target->getPosition());
}

void BunkerBusterBehavior::xfer(Xfer& xfer)
{
    // Saving writes the current version and so takes the first branch. An older block clears the
    // id, because update only asks the AI while the id is invalid.
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    if (version >= 2)
        xfer.xferObjectID(m_victimID);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_victimID = INVALID_ID;
}
