/*
 * Gives the controlling player something on behalf of an object: a science outright, or a radar, a
 * power bonus or a cost change that is held as a contribution. ContributingUpgrade decides when a
 * contribution begins, moves or ends, and the kind's contribute carries it out in either
 * direction. The two branches of a contribute must mirror each other, or withdrawing would not
 * cancel what was given. Kinds that also change the object's modules run the shared step first.
 */
#include "GameEngine/GameLogic/Object/Upgrade/PlayerUpgradeKinds.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/RadarUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Xfer.h"

// --- GrantScienceUpgrade ---

void GrantScienceUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpgradeModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"GrantScience", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(GrantScienceUpgradeModuleData, grantScience)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void GrantScienceUpgrade::upgradeImplementation()
{
    // A science type is the key of its name (-1 for none), whether or not the science exists.
    if (m_science == -1 && !getData().grantScience.isEmpty() && TheNameKeyGenerator != nullptr)
        m_science = TheNameKeyGenerator->nameToKey(getData().grantScience);
    // The player is read at firing time, so the science goes to whoever controls the object then.
    // The key found above is kept even when there is no player.
    Object* object = getObject();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (player != nullptr && m_science != -1)
        player->tryGrantScience(m_science);
}

// --- The contributing kinds ---

void ContributingUpgrade::upgradeImplementation()
{
    Object* object = getObject();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (player == nullptr)
        return;
    // A kind that follows the disabled state gives nothing while the object is down. It records no
    // holder but marks the contribution as suspended, which is how the later edge knows that
    // something is due.
    if (m_followsDisabledState && object->isDisabled()) {
        setContributionRecord(nullptr, true); // the object's return to work gives it
        return;
    }
    holdContribution(player);
}

void ContributingUpgrade::onDelete()
{
    // The flag is cleared along with the contribution, so the module does not go on counting as
    // applied when its player no longer has anything from it.
    releaseContribution();
    setUpgradeApplied(false);
}

void ContributingUpgrade::onCapture(Player* oldOwner, Player* newOwner)
{
    (void)oldOwner;
    if (!isContributionHeld())
        return; // nothing held, or suspended: the return to work gives it to the new owner
    // The record already names the player who holds the contribution, so oldOwner is not needed to
    // move it.
    holdContribution(newOwner);
    // Without a new owner the module becomes unapplied, and since wouldApply refuses applied
    // modules, this is what lets it fire again later.
    setUpgradeApplied(newOwner != nullptr);
}

void ContributingUpgrade::onDisabledEdge(bool becomingDisabled)
{
    if (m_followsDisabledState)
        followDisabledEdge(getObject(), becomingDisabled);
}

void ContributingUpgrade::xferContributionPart(Xfer& xfer, XferVersion version)
{
    xferContribution(xfer, version >= 2);
}

void ContributingUpgrade::loadPostProcess()
{
    UpgradeModule::loadPostProcess();
    // The record has to be settled before restoreAfterLoad, which asks it for the holder. A kind
    // that restored first could miss a contribution taken over from a version 1 save.
    finishContributionLoad(getObject(), hasApplied(), m_followsDisabledState);
    restoreAfterLoad();
}

// --- RadarUpgrade ---

void RadarUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpgradeModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"DisableProof", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(RadarUpgradeModuleData, disableProof)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void RadarUpgrade::contribute(Player& player, bool adding)
{
    if (adding)
        player.addRadar(getData().disableProof);
    else
        player.removeRadar(getData().disableProof);
}

void RadarUpgrade::upgradeImplementation()
{
    // The dish below is extended even when this step found no player or only noted a suspended
    // contribution.
    ContributingUpgrade::upgradeImplementation();
    static const LazyNameKey radarUpdateKey("RadarUpdate");
    if (Object* object = getObject())
        if (auto* radar = dynamic_cast<RadarUpdate*>(object->findModuleByNameKey(radarUpdateKey.key())))
            radar->extendRadar();
}

// --- PowerPlantUpgrade ---

void PowerPlantUpgrade::contribute(Player& player, bool adding)
{
    adjustEnergyBonus(getObject(), player, adding);
}

void PowerPlantUpgrade::upgradeImplementation()
{
    ContributingUpgrade::upgradeImplementation();
    // Every module with a power-plant interface is told, whether or not the bonus has reached a
    // player yet.
    if (Object* object = getObject())
        for (BehaviorModule* module : object->getModules())
            if (PowerPlantUpdateInterface* plant = module->getPowerPlantUpdate())
                plant->extendRods(true);
}

void PowerPlantUpgrade::restoreAfterLoad()
{
    // Calls contribute directly, because the record already shows the bonus as held and the normal
    // holding step gives nothing twice. A suspended bonus has no holder, so nothing is added for
    // it here.
    if (Player* holder = getContributionHolder())
        contribute(*holder, true);
}

// --- CostModifierUpgrade ---

void CostModifierUpgradeModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpgradeModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"EffectKindOf", &KindOfMaskType::parse, nullptr,
         MODULE_DATA_OFFSET(CostModifierUpgradeModuleData, effectKindOf)},
        {"Percentage", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(CostModifierUpgradeModuleData, percentage)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void CostModifierUpgrade::contribute(Player& player, bool adding)
{
    // Both calls pass the same kinds and percentage from the module data, so the removal names
    // exactly the change that was added.
    if (adding)
        player.addKindOfProductionCostChange(getData().effectKindOf, getData().percentage);
    else
        player.removeKindOfProductionCostChange(getData().effectKindOf, getData().percentage);
}
