/*
 * Gives two power kinds their behaviour on top of SpecialPowerModule. Each checks its own
 * conditions first, because a base call that succeeds may already announce the power and restart
 * its recharge, and adds its effect only if the base answers true. The cash kind then picks an
 * amount by science, moves the money between the two players and shows a text over each object.
 */
#include "GameEngine/GameLogic/Object/SpecialPower/SpecialPowerKinds.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"

#include <algorithm>

namespace {

constexpr Color GAINED_CASH_COLOUR = 0xFF00FF00u;
constexpr Color LOST_CASH_COLOUR = 0xFFFF0000u;

// "UpgradeMoneyAmount = <science> <amount>": one more pair.
void parseUpgradeMoneyAmount(INI& ini, void*, void* store, const void*)
{
    // store points at the vector field itself. Repeated lines append to it, and amountToSteal
    // relies on that order.
    auto& pairs = *static_cast<std::vector<std::pair<ScienceType, int32_t>>*>(store);
    const ScienceType science = INI::scanScienceToken(ini.nextToken());
    const int32_t amount = INI::scanIntToken(ini.nextToken());
    pairs.emplace_back(science, amount);
}

void showCashText(const char* label, uint32_t amount, const Object& at, float raise, Color colour)
{
    if (TheLogicToClient == nullptr)
        return;
    UnicodeString text;
    text.format(TheLogicToClient->lookupText(AsciiString(label)), amount);
    // A copy, so raising the text does not move the object.
    Coord3D position = *at.getPosition();
    position.z += raise;
    TheLogicToClient->uiFloatingText(text, position, colour);
}

} // namespace

// --- SpecialAbility ---

bool SpecialAbility::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    // The null test short-circuits, so a missing target costs no recharge.
    return target != nullptr && SpecialPowerModule::doSpecialPowerAtObject(target, commandOptions);
}

bool SpecialAbility::doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions)
{
    return position != nullptr && SpecialPowerModule::doSpecialPowerAtLocation(position, facing, commandOptions);
}

// --- CashHackSpecialPower ---

void CashHackSpecialPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"UpgradeMoneyAmount", &parseUpgradeMoneyAmount, nullptr,
         MODULE_DATA_OFFSET(CashHackSpecialPowerModuleData, upgradeMoneyAmounts)},
        {"MoneyAmount", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(CashHackSpecialPowerModuleData, moneyAmount)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The first owned science wins, not the largest amount: with lines of 1000 and then 2000, a player
// owning both sciences gets 1000. Without a player MoneyAmount applies.
int32_t CashHackSpecialPower::amountToSteal() const
{
    if (const Player* player = getObject()->getControllingPlayer())
        for (const auto& [science, amount] : getData().upgradeMoneyAmounts)
            if (player->hasScience(science))
                return amount;
    return getData().moneyAmount;
}

bool CashHackSpecialPower::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    Object* object = getObject();
    if (object->isDisabled() || target == nullptr || !SpecialPowerModule::doSpecialPowerAtObject(target, commandOptions))
        return false;
    Player* thief = object->getControllingPlayer();
    Player* victim = target->getControllingPlayer();
    // Still true, because the base has already acted; the answer reports the initiation, not
    // whether money moved.
    if (thief == nullptr || victim == nullptr)
        return true;
    const uint32_t wanted = static_cast<uint32_t>(amountToSteal());
    // Wanting 1000 from a player who has 600 takes 600; a player with nothing loses nothing and no
    // text appears.
    const uint32_t amount = std::min(wanted, victim->getMoneyAmount());
    if (amount == 0)
        return true;
    // The withdrawn amount is what gets deposited and shown, so both players and both texts agree
    // on one figure.
    const uint32_t taken = victim->withdrawMoney(amount, true);
    thief->depositMoney(taken, true);
    showCashText("GUI:AddCash", taken, *object, 20.0f, GAINED_CASH_COLOUR);
    showCashText("GUI:LoseCash", taken, *target, 30.0f, LOST_CASH_COLOUR);
    return true;
}
