// Actions that hand build and team orders to a player's computer opponent (through the player's
// forwarding operations, which do nothing without an opponent), idle or resume the human players'
// units, fire a special power at the enemy's most valuable spot and use a command button on the
// most valuable enemy near a team.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ComputerPlayerActions {

using namespace ScriptActionType;
using ScriptActionSupport::scriptEngine;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// A special power's target area is at least this wide (radius).
constexpr float MIN_SPECIAL_POWER_RADIUS = 50.0f;
// Command options of a power a script fires at a location.
constexpr uint32_t SCRIPT_POWER_OPTIONS = 0x40000;
// Comparisons of the value search (the condition comparisons 0..5: <, <=, ==, >=, >, !=).
constexpr int32_t COMPARE_GREATER_EQUAL = 3;
// Numbers count from 0 along the list above: < is 0, <= is 1, == is 2, >= is 3, > is 4 and != is
// 5. The script's second parameter is compared with them directly.
constexpr int32_t COMPARE_GREATER = 4;
// The largest signed 32-bit value, 2147483647, passed as the shot count so that an attack-move
// order does not end by running out of shots.
constexpr int32_t NO_SHOT_LIMIT = 0x7fffffff;
// The partition's value sums (kind 0 is threat).
constexpr int32_t VALUE_KIND = 1;

// The engine looks the name up and gamePlayerOf turns its result into a GamePlayer. Without a
// script engine the answer is null, so callers test it before giving an order.
GamePlayer* findPlayer(const AsciiString& name)
{
    GameScriptEngine* engine = scriptEngine();
    return engine != nullptr ? gamePlayerOf(engine->findPlayer(name)) : nullptr;
}

// Asks the engine afresh on each call. The rows are registered once but run for different players'
// scripts, so a player remembered at registration would be the wrong one later.
GamePlayer* currentPlayer()
{
    GameScriptEngine* engine = scriptEngine();
    return engine != nullptr ? gamePlayerOf(engine->thisPlayerChecked()) : nullptr;
}

GameTeam* findTeam(const AsciiString& name)
{
    return ScriptActionSupport::findGameTeam(name);
}

// Takes a reference, so the caller has to rule out a missing team first; the group that comes back
// can still be null and is tested separately.
AIGroup* groupOf(const GameTeam& team)
{
    return ScriptActionSupport::groupOfTeam(team);
}

// Every human player of the list, by index.
void forEachHumanPlayer(void (*visit)(GamePlayer&))
{
    // The visitor is a plain function pointer, so just lambdas without captures can be passed. A
    // visitor that needs data from its action would require another parameter type here.
    if (ThePlayerList == nullptr)
        return;
    // Empty slots and players that are not human are passed over, so the visitor can take a
    // reference and needs no test of its own.
    for (int32_t index = 0; index < ThePlayerList->getPlayerCount(); ++index)
        if (GamePlayer* player = ThePlayerList->playerAt(index))
            if (player->getPlayerType() == PLAYER_HUMAN)
                visit(*player);
}

bool isSneakAttack(const SpecialPowerTemplate& power)
{
    // The name table is scanned on the first call and the index is kept for later ones. The table
    // ends with a null pointer, which stops the scan. An entry's position serves as the type
    // number: if the name stood at position 7, powers whose type is 7 would match.
    static const int32_t sneak = [] {
        for (int32_t index = 0; SpecialPowerTypeNames[index] != nullptr; ++index)
            if (std::strcmp(SpecialPowerTypeNames[index], "SPECIAL_SNEAK_ATTACK") == 0)
                return index;
        // With the name absent from the table, -1 lies outside the table's positions, so no power
        // whose type is a valid position is taken for a sneak attack.
        return -1;
    }();
    return power.definition().type == sneak;
}

// A module of the member for the power that scripts may fire (not ScriptedSpecialPowerOnly).
SpecialPowerModuleInterface* firablePower(const Object& member, const SpecialPowerTemplate& power)
{
    // The lookup goes by the power's template, so a member carrying other powers but not this one
    // yields null. Null also stands for a module kept for scripts alone, and callers need one test
    // for both cases.
    SpecialPowerModuleInterface* module = member.findSpecialPowerModule(&power);
    return module != nullptr && !module->isScriptOnly() ? module : nullptr;
}

bool isOrigin(const Coord3D& position)
{
    // An exact comparison is enough because the caller zeroes the target beforehand and wants to
    // know whether it is still untouched. A point such as (0, 0, 10) differs in one coordinate and
    // counts as a real place.
    return position.x == 0.0f && position.y == 0.0f && position.z == 0.0f;
}

// Fills the action table; no order is given until a script runs a row. Parameters are read by
// position, from 0, at that moment. Some rows keep a reference to `actions`, so that object has to
// live as long as its rows can be called.
void registerRowsIn(ScriptActions& actions)
{
    actions.setRow(SET_BASE_CONSTRUCTION_SPEED, [](ScriptAction& action) {
        if (GamePlayer* player = findPlayer(textOf(action, 0)))
            player->setTeamDelay(intOf(action, 1));
    });
    actions.setRow(SKIRMISH_BUILD_BUILDING, [](ScriptAction& action) {
        if (GamePlayer* player = currentPlayer())
            player->buildSpecificAIBuilding(textOf(action, 0));
    });
    // Idling and resuming share one player method: true idles, false lets the units go on. Neither
    // row reads a parameter, and both reach the human players of the list, not the player whose
    // script runs.
    actions.setRow(IDLE_ALL_UNITS,
                   [](ScriptAction&) { forEachHumanPlayer([](GamePlayer& player) { player.idleAllUnits(true); }); });
    actions.setRow(RESUME_SUPPLY_TRUCKING,
                   [](ScriptAction&) { forEachHumanPlayer([](GamePlayer& player) { player.idleAllUnits(false); }); });
    // The flag picks the side: false builds at the front, true on the flank. The structure rows
    // further down use the same meaning.
    actions.setRow(SKIRMISH_BUILD_BASE_DEFENSE_FRONT, [](ScriptAction&) {
        if (GamePlayer* player = currentPlayer())
            player->buildAIBaseDefense(false);
    });
    actions.setRow(SKIRMISH_BUILD_BASE_DEFENSE_FLANK, [](ScriptAction&) {
        if (GamePlayer* player = currentPlayer())
            player->buildAIBaseDefense(true);
    });
    actions.setRow(SKIRMISH_BUILD_STRUCTURE_FRONT,
                   [&actions](ScriptAction& action) { actions.doBuildStructureOnPerimeter(textOf(action, 0), false); });
    actions.setRow(SKIRMISH_BUILD_STRUCTURE_FLANK,
                   [&actions](ScriptAction& action) { actions.doBuildStructureOnPerimeter(textOf(action, 0), true); });
    actions.setRow(SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST, [&actions](ScriptAction& action) {
        actions.doFireSpecialPowerAtMostCost(textOf(action, 0), textOf(action, 1));
    });
    actions.setRow(SKIRMISH_PERFORM_COMMANDBUTTON_ON_MOST_VALUABLE_OBJECT, [&actions](ScriptAction& action) {
        // The fourth parameter is read by nothing.
        actions.doPerformCommandButtonOnMostValuableObject(textOf(action, 0), textOf(action, 1), realOf(action, 2));
    });
    // Parameters are the team, the comparison and the value to look for. The group and the owner
    // are both checked before use, since the search needs the owner's index and the order needs
    // the group.
    actions.setRow(SKIRMISH_ATTACK_NEAREST_GROUP_WITH_VALUE, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        if (team == nullptr)
            return;
        AIGroup* group = groupOf(*team);
        const Player* owner = team->getControllingPlayer();
        if (group == nullptr || owner == nullptr)
            return;
        // The group's centre is where the search for the nearest cell starts, so it has to be
        // filled in before the search.
        Coord3D centre{};
        group->getCenter(centre);
        const int32_t comparison = intOf(action, 1);
        // Only the "at least" and "more than" comparisons search; the others find no target, and a
        // team without a target gets no order (it would attack-move to the map's corner).
        if (comparison != COMPARE_GREATER_EQUAL && comparison != COMPARE_GREATER)
            return;
        // Filled by the search and used only when that returns true; otherwise it would still be
        // the zero point set here.
        Coord3D target{};
        PartitionManager* cells = ThePartitionManager;
        // Enemies are judged from the index of the team's controlling player, so the result does
        // not depend on whose script gave the order.
        if (cells == nullptr || !cells->findNearestThreatOrValueCell(
                                    owner->getPlayerIndex(), PartitionFilterPlayerAffiliation::AFFILIATION_ENEMIES,
                                    VALUE_KIND, &centre, intOf(action, 2), true, &target))
            return;
        group->groupAttackMoveToPosition(target, NO_SHOT_LIMIT, CMD_FROM_SCRIPT);
    });
    // The script lists player, type name and number, while buildBySupplies takes the number first;
    // hence the order 2, 1 in the call.
    actions.setRow(AI_PLAYER_BUILD_SUPPLY_CENTER, [](ScriptAction& action) {
        if (GamePlayer* player = findPlayer(textOf(action, 0)))
            player->buildBySupplies(intOf(action, 2), textOf(action, 1));
    });
    actions.setRow(AI_PLAYER_BUILD_UPGRADE, [](ScriptAction& action) {
        if (GamePlayer* player = findPlayer(textOf(action, 0)))
            player->buildUpgrade(textOf(action, 1));
    });
    // Parameters are player, building type and team. Both lookups have to succeed, as the team's
    // place decides where the building goes.
    actions.setRow(AI_PLAYER_BUILD_TYPE_NEAREST_TEAM, [](ScriptAction& action) {
        GamePlayer* player = findPlayer(textOf(action, 0));
        GameTeam* team = findTeam(textOf(action, 2));
        if (player != nullptr && team != nullptr)
            player->buildSpecificBuildingNearestTeam(textOf(action, 1), team);
    });
}

} // namespace ComputerPlayerActions

// Common path of the front and flank rows. The order goes to the player whose script is running,
// since these actions name no player.
void ScriptActions::doBuildStructureOnPerimeter(const AsciiString& typeName, bool flank)
{
    if (GamePlayer* player = ComputerPlayerActions::currentPlayer())
        player->buildAIBaseDefenseStructure(typeName, flank);
}

void ScriptActions::doFireSpecialPowerAtMostCost(const AsciiString& playerName, const AsciiString& powerName)
{
    using namespace ComputerPlayerActions;
    GameScriptEngine* engine = scriptEngine();
    // The target belongs to the enemy of the player whose script runs, while the power is fired by
    // the units of the player named in the action. The two are looked up separately and can
    // differ.
    Player* enemy = engine != nullptr ? engine->thisPlayersEnemy() : nullptr;
    if (enemy == nullptr || TheSpecialPowerStore == nullptr)
        return;
    const SpecialPowerTemplate* power = TheSpecialPowerStore->findTemplate(powerName);
    if (power == nullptr)
        return;
    // A power with a cursor radius of 30 searches with 50, one with 120 keeps 120. The floor also
    // gives a power with no radius of its own an area to work with.
    const float radius = std::max(power->definition().radiusCursorRadius, MIN_SPECIAL_POWER_RADIUS);
    GamePlayer* player = findPlayer(playerName);
    if (player == nullptr)
        return;

    // The setting selects one of two ways of firing. Here a single target serves all teams and a
    // module's readiness is not asked; the other way asks for readiness and works out a target for
    // each firing team.
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->scriptsLikeValdors) {
        Coord3D target{};
        player->computeSuperweaponTarget(power, &target, enemy->getPlayerIndex(), radius);
        for (TeamPrototype* prototype : player->getTeamPrototypes())
            for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
                for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
                    if (SpecialPowerModuleInterface* module = firablePower(*member, *power)) {
                        module->doSpecialPowerAtLocation(&target, 0.0f, SCRIPT_POWER_OPTIONS);
                        // Leaves the member loop alone, so the next team still gets its turn and
                        // each team fires through one module at most.
                        break;
                    }
        // Ends the action here, or the loops below would go over the same teams again.
        return;
    }
    for (TeamPrototype* prototype : player->getTeamPrototypes())
        for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
            for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
                SpecialPowerModuleInterface* module = firablePower(*member, *power);
                // A member whose power is still charging is passed over and the search goes on
                // within the team. With the first member charging and the second and third ready,
                // the second is chosen and the third is never asked.
                if (module == nullptr || !module->isReady())
                    continue;
                // Zeroed anew for each team, because the origin test below takes an unfilled
                // target as no target.
                Coord3D target{};
                if (player->computeSuperweaponTarget(power, &target, enemy->getPlayerIndex(), radius)) {
                    // For a sneak attack the target is also shifted to the closest spot where the
                    // module's reference thing can be built, and the attack is dropped if there is
                    // none. Other powers short-circuit past that search and count as placed.
                    const bool placed = !isSneakAttack(*power) || player->calcClosestConstructionZoneLocation(
                                                                      module->getReferenceThingTemplate(), &target);
                    if (placed && !isOrigin(target))
                        module->doSpecialPowerAtLocation(&target, 0.0f, SCRIPT_POWER_OPTIONS);
                }
                // Stands outside the target test on purpose of the count: the first ready member
                // uses up the team's turn even when no target was found for it.
                break; // one member per team
            }
}

void ScriptActions::doPerformCommandButtonOnMostValuableObject(const AsciiString& teamName,
                                                               const AsciiString& buttonName, float range)
{
    using namespace ComputerPlayerActions;
    GameTeam* team = findTeam(teamName);
    if (team == nullptr)
        return;
    AIGroup* group = groupOf(*team);
    const Player* owner = team->getControllingPlayer();
    if (group == nullptr || owner == nullptr || TheCommandButtonStore == nullptr)
        return;
    const CommandButton* button = TheCommandButtonStore->findCommandButton(buttonName);
    if (button == nullptr)
        return;
    // Null for a button that carries no special power, which changes the test for an able member
    // below.
    const SpecialPowerTemplate* power = button->definition().specialPower;
    // One member stands for the whole team: the target filters judge from its point of view
    // whether the button can be used.
    Object* source = nullptr;
    for (Object* member : group->getMembers()) {
        if (member == nullptr)
            continue;
        // A button with a power needs a member owning that power's module; another button just
        // needs a member with an AI to take the order. The first that qualifies is taken, in group
        // order.
        const bool able =
            power != nullptr ? member->findSpecialPowerModule(power) != nullptr : member->getAI() != nullptr;
        if (able) {
            source = member;
            break;
        }
    }
    if (source == nullptr || ThePartitionManager == nullptr)
        return;
    Coord3D centre{};
    group->getCenter(centre);
    // Enemies are those of the team's controlling player.
    PartitionFilterPlayerAffiliation enemies(owner, true, PartitionFilterPlayerAffiliation::AFFILIATION_ENEMIES);
    PartitionFilterValidCommandButtonTarget usable(*source, button, true, CMD_FROM_SCRIPT);
    PartitionFilterSameMapStatus sameSide(*source);
    // The list ends with a null pointer, which marks its end for the partition. The three filters
    // are locals of this method and so outlive the search that uses them.
    PartitionFilter* filters[] = {&enemies, &usable, &sameSide, nullptr};
    // The caller owns the iterator, and the unique_ptr frees it on leaving. Range is measured flat
    // from the group's centre, and the sort puts the most expensive object first, so one read of
    // the front gives the most valuable target.
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        centre, range, FROM_CENTER_2D, filters, ITER_SORTED_EXPENSIVE_FIRST));
    Object* best = found != nullptr ? found->first() : nullptr;
    // The whole group gets the order, not just the member that served for the filters. With
    // nothing in range no order is given.
    if (best != nullptr)
        group->groupDoCommandButtonAtObject(button, best, CMD_FROM_SCRIPT);
}

void registerComputerPlayerActionRows(ScriptActions& actions)
{
    ComputerPlayerActions::registerRowsIn(actions);
}
