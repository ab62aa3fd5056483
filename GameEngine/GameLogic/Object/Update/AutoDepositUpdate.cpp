/*
 * Pays a building's owner at fixed intervals and gives a one-time bonus on capture. Everything
 * hangs on m_depositOnFrame: the constructor sets it one interval ahead, update moves it on at
 * each payment time, and a capture restarts it. The first payment time also arms the capture
 * bonus, which awardCaptureBonus later pays out and disarms. Payment and floating text are decided
 * separately, so either can happen without the other.
 */
#include "GameEngine/GameLogic/Object/Update/AutoDepositUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferServices.h"

#include <strings.h>

namespace {

uint32_t autoDepositNow()
{
    // Without a game logic the frame counts as 0, so a module can still be constructed.
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// The construction percentage of a finished object.
constexpr float CONSTRUCTION_COMPLETE = -1.0f;

} // namespace

// The store pointer is the upgradeBoost vector, reached through the offset in the field table. For
// "UpgradeType:SomeUpgrade Boost:20" the tokens are UpgradeType, SomeUpgrade, Boost and 20, which
// add the pair (SomeUpgrade, 20).
void AutoDepositUpdateModuleData::parseUpgradeBoost(INI& ini, void*, void* store, const void*)
{
    auto* pairs = static_cast<std::vector<UpgradeBoostPair>*>(store);
    const char* word = ini.nextTokenOrNull(ini.colonSeparators());
    if (word == nullptr || strcasecmp(word, "UpgradeType") != 0)
        throw ERROR_BAD_INI;
    const char* upgrade = ini.nextTokenOrNull(ini.colonSeparators());
    // With the name left out, the word Boost arrives in its place and is refused here. An upgrade
    // therefore cannot itself be called Boost, in any letter case.
    if (upgrade == nullptr || strcasecmp(upgrade, "Boost") == 0)
        throw ERROR_BAD_INI;
    UpgradeBoostPair pair;
    pair.upgradeName = upgrade;
    word = ini.nextTokenOrNull(ini.colonSeparators());
    if (word == nullptr || strcasecmp(word, "Boost") != 0)
        throw ERROR_BAD_INI;
    pair.boost = INI::scanIntToken(ini.nextToken(ini.colonSeparators()));
    // Added last, so a line that throws leaves no half-filled pair behind.
    pairs->push_back(pair);
}

void AutoDepositUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"DepositTiming", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(AutoDepositUpdateModuleData, depositFrames)},
        {"DepositAmount", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(AutoDepositUpdateModuleData, depositAmount)},
        {"InitialCaptureBonus", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(AutoDepositUpdateModuleData, initialCaptureBonus)},
        {"ActualMoney", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(AutoDepositUpdateModuleData, actualMoney)},
        {"UpgradedBoost", &parseUpgradeBoost, nullptr, MODULE_DATA_OFFSET(AutoDepositUpdateModuleData, upgradeBoost)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

AutoDepositUpdate::AutoDepositUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    m_depositOnFrame = autoDepositNow() + getData().depositFrames;
}

int32_t AutoDepositUpdate::boostFor(const Player& player) const
{
    // The order of the INI lines decides and boosts do not add up: with pairs (A, 10) and (B, 20)
    // and both upgrades completed, the result is 10.
    for (const UpgradeBoostPair& pair : getData().upgradeBoost) {
        UpgradeMaskType mask;
        // An empty mask is contained in every set, so without the test against it such an upgrade
        // would count as completed by everyone.
        if (TheXferServices != nullptr && TheXferServices->findUpgradeMask(pair.upgradeName, mask) &&
            mask != UpgradeMaskType{} && player.getCompletedUpgradeMask().containsAll(mask))
            return pair.boost;
    }
    return 0;
}

void AutoDepositUpdate::showCash(int32_t amount, const Player& player, bool structureOffset) const
{
    const Object* object = getObject();
    if (TheLogicToClient == nullptr || object == nullptr)
        return;
    Coord3D position = *object->getPosition();
    position.z += 10.0f;
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    if (structureOffset && object->hasKindOf(structure)) {
        // A visual only: the client's generator, never the logic's.
        const int32_t xRange = static_cast<int32_t>(0.3f * object->getGeometryInfo().getMajorRadius());
        const int32_t yRange = static_cast<int32_t>(0.3f * object->getGeometryInfo().getMinorRadius());
        position.x += static_cast<float>(getClientRandomInt(-xRange, xRange));
        position.y += static_cast<float>(getClientRandomInt(-yRange, yRange));
    }
    TheLogicToClient->uiCashText(amount, position, player.getPlayerColor());
}

UpdateSleepTime AutoDepositUpdate::update()
{
    const uint32_t now = autoDepositNow();
    if (now < m_depositOnFrame)
        return UPDATE_SLEEP_NONE;
    // Arming happens once per object and before the owner is looked at, so a neutral building
    // becomes ready for its capture bonus too.
    if (!m_initialized) {
        m_awardInitialCaptureBonus = true;
        m_initialized = true;
    }
    const Data& data = getData();
    // Moved on before the checks below can return. An interval of 0 makes every update a payment
    // time.
    m_depositOnFrame = now + data.depositFrames;

    Object* object = getObject();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr;
    // A base amount of zero or less stops the payment even when a boost would lift the sum above
    // zero.
    if (player == nullptr || player == neutral || data.depositAmount <= 0 ||
        object->getConstructionPercent() != CONSTRUCTION_COMPLETE)
        return UPDATE_SLEEP_NONE;

    const int32_t sum = data.depositAmount + boostFor(*player);
    if (data.actualMoney) {
        // A negative boost can bring the sum to zero or below; cast to unsigned it would turn into
        // a huge deposit.
        if (sum > 0)
            player->depositMoney(static_cast<uint32_t>(sum), true);
        // The earned total takes the base amount without the boost: with 20 and a boost of 10, 30
        // is deposited and 20 counted.
        player->addMoneyEarned(static_cast<uint32_t>(data.depositAmount));
    }
    // The local player differs between the machines of a network game, so this may decide what is
    // displayed but not what is paid.
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    const bool hidden =
        object->testStatus(OBJECT_STATUS_STEALTHED) && player != local && !object->testStatus(OBJECT_STATUS_DETECTED);
    if (sum > 0 && !hidden)
        showCash(sum, *player, true);
    return UPDATE_SLEEP_NONE;
}

void AutoDepositUpdate::awardCaptureBonus(Player* player)
{
    // Restarted even when no bonus follows. With an interval of 300, a building created at frame
    // 1000 and captured at 1200 gives no bonus, as none is armed yet, and its next payment time is
    // 1500.
    m_depositOnFrame = autoDepositNow() + getData().depositFrames;
    const int32_t bonus = getData().initialCaptureBonus;
    if (player == nullptr || !m_awardInitialCaptureBonus || bonus <= 0)
        return;
    player->depositMoney(static_cast<uint32_t>(bonus), true);
    player->addMoneyEarned(static_cast<uint32_t>(bonus));
    showCash(bonus, *player, false);
    // Since m_initialized stays set, update does not arm the bonus again and later captures pay
    // nothing.
    m_awardInitialCaptureBonus = false;
}

void AutoDepositUpdate::giveCaptureBonus(Object& object, Player& player)
{
    static const LazyNameKey autoDepositKey("AutoDepositUpdate");
    // An object without this module is passed over silently.
    if (auto* deposit = dynamic_cast<AutoDepositUpdate*>(object.findModuleByNameKey(autoDepositKey.key())))
        deposit->awardCaptureBonus(&player);
}

void AutoDepositUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_depositOnFrame);
    xfer.xferBool(m_awardInitialCaptureBonus);
    // A version 1 block leaves m_initialized as the object has it.
    if (version >= 2)
        xfer.xferBool(m_initialized);
}
