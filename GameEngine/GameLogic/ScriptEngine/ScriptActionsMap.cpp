// Actions on the map and the tech tree: reveals and shrouds (seen once, whole map, permanent, named),
// the active border, water heights, buildability, command-bar slot overrides, object-type lists
// and the score screen's list of players.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <functional>

namespace MapActions {

using namespace ScriptActionType;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// Water rising over objects kills what it covers.
constexpr float RISING_WATER_DAMAGE = 999999.875f;
// Command-bar slots as scripts number them (1 to 18).
constexpr int32_t COMMAND_SLOTS = 18;

using ScriptActionSupport::positionOf;
using ScriptActionSupport::scriptEngine;
// Can be null, so each user tests the result before working with it.
PartitionManager* cellPartition()
{
    return ThePartitionManager;
}

// `apply` for the player the name finds, or for every human player when the name is empty or
// finds nobody.
void forSelectedPlayers(const AsciiString& playerName, const std::function<void(int32_t index)>& apply)
{
    // The function is called before this one returns and is not kept, so callers may capture their
    // own local variables by reference, as selectedPlayerMask() does.
    GameScriptEngine* engine = scriptEngine();
    const Player* named = engine != nullptr ? engine->findPlayer(playerName) : nullptr;
    // Both tests count: an empty name means the human players even if the engine finds somebody
    // for it. A named player is taken whatever its type, so a computer player can be chosen by
    // name.
    if (named != nullptr && !playerName.isEmpty()) {
        apply(named->getPlayerIndex());
        return;
    }
    if (ThePlayerList == nullptr)
        return;
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i) {
        const Player* player = ThePlayerList->getNthPlayer(i);
        // The function receives the player's own index, not the position in this loop.
        if (player != nullptr && player->getPlayerType() == PLAYER_HUMAN)
            apply(player->getPlayerIndex());
    }
}

uint16_t selectedPlayerMask(const AsciiString& playerName)
{
    // Each selected player sets the bit of its index: players 0 and 3 give 1 + 8 = 9. The mask
    // stays 0 when nobody is selected.
    uint16_t mask = 0;
    forSelectedPlayers(playerName, [&mask](int32_t index) {
        // The mask has 16 bits, numbered 0 to 15. An index outside them has no bit to set, and a
        // negative shift would be undefined.
        if (index >= 0 && index < 16)
            mask = static_cast<uint16_t>(mask | (1u << index));
    });
    return mask;
}

// A look (or a shroud) at the waypoint taken back at once: the area is seen once and left explored.
void touchAreaAtWaypoint(const ScriptAction& action, bool reveal)
{
    const Waypoint* waypoint =
        TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(textOf(action, 0)) : nullptr;
    // Without the waypoint or the partition there is no place to work on, and the players are not
    // even looked up.
    if (waypoint == nullptr || ThePartitionManager == nullptr)
        return;
    // Worked out once and used for both halves of the pair below, so the players who get the look
    // are exactly those it is taken from.
    const uint16_t mask = selectedPlayerMask(textOf(action, 2));
    const Coord3D* at = waypoint->getLocation();
    const float radius = realOf(action, 1);
    if (reveal) {
        // The two calls must keep the same position, radius and mask. Were they to differ, part of
        // the look would remain in force instead of leaving the area merely explored.
        ThePartitionManager->revealAreaForPlayerMask(at->x, at->y, radius, mask);
        ThePartitionManager->undoRevealAreaForPlayerMask(at->x, at->y, radius, mask);
    } else {
        // The same pattern for the shroud: laid down and lifted at once, with equal arguments in
        // both calls.
        ThePartitionManager->shroudAreaForPlayerMask(at->x, at->y, radius, mask);
        ThePartitionManager->undoShroudAreaForPlayerMask(at->x, at->y, radius, mask);
    }
}

// A reveal name used a second time adds no look: only a new record is applied, so one undo always
// takes the named look away again.
void revealPermanentlyAtWaypoint(const ScriptAction& action)
{
    GameScriptEngine* engine = scriptEngine();
    if (engine == nullptr)
        return;
    // The record keeps names, not the waypoint or player found by them. Parameters are waypoint,
    // radius, player and the reveal's own name, which later finds the record again.
    GameScriptEngine::NamedReveal reveal;
    reveal.waypointName = textOf(action, 0);
    reveal.radius = realOf(action, 1);
    reveal.playerName = textOf(action, 2);
    reveal.revealName = textOf(action, 3);
    if (engine->hasNamedReveal(reveal.revealName))
        return;
    // Storing comes before applying, because applyNamedReveal() is given nothing but the name and
    // has to find the record by it.
    engine->addNamedReveal(reveal);
    engine->applyNamedReveal(reveal.revealName);
}

// A replay observer keeps its whole-map look across the change of the border.
void switchBorder(int32_t boundary)
{
    PlayerList* players = ThePlayerList;
    // Worked out on the first border switch and kept from then on, so the key generator has to
    // exist by that time.
    static const NameKeyType observerKey = TheNameKeyGenerator->nameToKey("ReplayObserver");
    const GamePlayer* observer = players != nullptr ? players->findPlayerByNameKey(observerKey) : nullptr;
    // -1 stands for no replay observer; both observer steps below are then skipped and just the
    // border changes.
    const int32_t observerIndex = observer != nullptr ? observer->getPlayerIndex() : -1;
    PartitionManager* partition = cellPartition();
    // The observer's look is dropped while the old border still applies and is given back once the
    // new one is set. Taking it back after the change would cover a different set of cells than
    // was revealed.
    if (observerIndex != -1 && partition != nullptr)
        partition->dropRevealOfAllCellsForPlayer(observerIndex);
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->setActiveBoundary(boundary);
    // Repeats the condition of the drop above, so each look taken away is given back exactly once.
    if (observerIndex != -1 && partition != nullptr)
        partition->revealAllCellsForPlayer(observerIndex);
    // Comes last, when border and looks have settled, and runs for every border switch, with or
    // without an observer.
    if (partition != nullptr)
        partition->refreshShroudDisplay();
}

// A result other than null also proves that the terrain logic exists, which is why the water rows
// use TheTerrainLogic without testing it again.
const WaterHandle* waterArea(const ScriptAction& action)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getWaterHandleByName(textOf(action, 0)) : nullptr;
}

const ThingTemplate* typeNamed(const AsciiString& name)
{
    return TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
}

// The first slot of the type's command set holding the named button is emptied.
void removeCommandButton(const AsciiString& buttonName, const AsciiString& typeName)
{
    const ThingTemplate* type = typeNamed(typeName);
    auto* logic = TheGameLogic;
    if (type == nullptr || logic == nullptr || TheCommandSetStore == nullptr)
        return;
    // The override is filed under the name of the command set and not under the type, so other
    // types that use the same set are affected too.
    const AsciiString& setName = type->getCommandSetString();
    const CommandSet* set = TheCommandSetStore->findCommandSet(setName);
    if (set == nullptr)
        return;
    // Slots count from 0 here, so 0 to 17 stand for the script's 1 to 18.
    for (int32_t slot = 0; slot < COMMAND_SLOTS; ++slot) {
        const CommandButton* button = set->buttonAt(slot);
        if (button != nullptr && button->getName() == buttonName) {
            logic->setCommandButtonOverride(setName, slot, nullptr);
            // Stops after one slot; if the set holds the same button twice, the second stays.
            return;
        }
    }
}

void addCommandButton(const AsciiString& buttonName, const AsciiString& typeName, int32_t slot)
{
    const ThingTemplate* type = typeNamed(typeName);
    const CommandButton* button =
        TheCommandButtonStore != nullptr ? TheCommandButtonStore->findCommandButton(buttonName) : nullptr;
    auto* logic = TheGameLogic;
    // A slot outside 1 to 18 makes the action do nothing, as do an unknown type or button.
    if (type == nullptr || button == nullptr || logic == nullptr || slot < 1 || slot > COMMAND_SLOTS)
        return;
    // The script's number is turned into a position counted from 0: slot 1 becomes 0 and slot 18
    // becomes 17, the same numbering removeCommandButton() walks through.
    logic->setCommandButtonOverride(type->getCommandSetString(), slot - 1, button);
}

} // namespace MapActions

// The two permanent whole-map rows meet here: true gives the chosen players a standing look at all
// cells, false takes such a look back. The same player name has to be used for both, or the look
// is dropped for other players than those who got it.
void ScriptActions::doRevealWholeMapPermanently(bool reveal, const AsciiString& playerName)
{
    PartitionManager* partition = MapActions::cellPartition();
    if (partition == nullptr)
        return;
    MapActions::forSelectedPlayers(playerName, [partition, reveal](int32_t index) {
        if (reveal)
            partition->revealAllCellsForPlayer(index);
        else
            partition->dropRevealOfAllCellsForPlayer(index);
    });
}

namespace MapActions {

// Rows read their parameters when they run, so registration touches neither map nor players and
// can happen before a map is loaded.
void registerMapActionRowsIn(ScriptActions& actions)
{
    actions.setRow(MAP_REVEAL_AT_WAYPOINT, [](ScriptAction& action) { touchAreaAtWaypoint(action, true); });
    actions.setRow(MAP_SHROUD_AT_WAYPOINT, [](ScriptAction& action) { touchAreaAtWaypoint(action, false); });
    // Goes through the exploring call and not the standing look of MAP_REVEAL_ALL_PERM, so the
    // undo row for permanent reveals is not its counterpart.
    actions.setRow(MAP_REVEAL_ALL, [](ScriptAction& action) {
        if (ThePartitionManager != nullptr)
            forSelectedPlayers(textOf(action, 0),
                               [](int32_t index) { ThePartitionManager->exploreAllCellsForPlayer(index); });
    });
    actions.setRow(MAP_SHROUD_ALL, [](ScriptAction& action) {
        if (PartitionManager* partition = cellPartition())
            forSelectedPlayers(textOf(action, 0),
                               [partition](int32_t index) { partition->shroudAllCellsForPlayer(index); });
    });
    actions.setRow(MAP_REVEAL_ALL_PERM,
                   [&actions](ScriptAction& action) { actions.doRevealWholeMapPermanently(true, textOf(action, 0)); });
    actions.setRow(MAP_REVEAL_ALL_UNDO_PERM,
                   [&actions](ScriptAction& action) { actions.doRevealWholeMapPermanently(false, textOf(action, 0)); });
    actions.setRow(MAP_REVEAL_PERMANENTLY_AT_WAYPOINT,
                   [](ScriptAction& action) { revealPermanentlyAtWaypoint(action); });
    actions.setRow(MAP_UNDO_REVEAL_PERMANENTLY_AT_WAYPOINT, [](ScriptAction& action) {
        if (GameScriptEngine* engine = scriptEngine()) {
            const AsciiString name = textOf(action, 0);
            // Undoing needs the stored record to know what to take back, so it comes before the
            // removal; the other way round the look would stay with no record to undo it by.
            // Removing the record then frees the name for a new reveal.
            engine->undoNamedReveal(name);
            engine->removeNamedReveal(name);
        }
    });
    actions.setRow(MAP_SWITCH_BORDER, [](ScriptAction& action) { switchBorder(intOf(action, 0)); });
    // The height changes at once, with the fixed damage constant for whatever the water covers.
    actions.setRow(WATER_CHANGE_HEIGHT, [](ScriptAction& action) {
        if (const WaterHandle* water = waterArea(action))
            TheTerrainLogic->setWaterHeight(water, realOf(action, 1), RISING_WATER_DAMAGE, true);
    });
    // Here the script supplies all three numbers after the water's name, and they are passed on in
    // script order; the fixed damage constant plays no part.
    actions.setRow(WATER_CHANGE_HEIGHT_OVER_TIME, [](ScriptAction& action) {
        if (const WaterHandle* water = waterArea(action))
            TheTerrainLogic->changeWaterHeightOverTime(water, realOf(action, 1), realOf(action, 2), realOf(action, 3));
    });
    actions.setRow(TECHTREE_MODIFY_BUILDABILITY_OBJECT, [](ScriptAction& action) {
        auto* logic = TheGameLogic;
        // The type is looked up first, and the override is set only if both it and the game logic
        // exist. The status number goes on unchanged, without a range check here.
        if (const ThingTemplate* type = typeNamed(textOf(action, 0)); type != nullptr && logic != nullptr)
            logic->setBuildableStatusOverride(type, intOf(action, 1));
    });
    actions.setRow(COMMANDBAR_REMOVE_BUTTON_OBJECTTYPE,
                   [](ScriptAction& action) { removeCommandButton(textOf(action, 0), textOf(action, 1)); });
    actions.setRow(COMMANDBAR_ADD_BUTTON_OBJECTTYPE_SLOT, [](ScriptAction& action) {
        addCommandButton(textOf(action, 0), textOf(action, 1), intOf(action, 2));
    });
    // Adding and removing share one engine method; the last argument is true to add the type to
    // the named list and false to take it out.
    actions.setRow(OBJECTLIST_ADDOBJECTTYPE, [](ScriptAction& action) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->editObjectTypeList(textOf(action, 0), textOf(action, 1), true);
    });
    actions.setRow(OBJECTLIST_REMOVEOBJECTTYPE, [](ScriptAction& action) {
        if (GameScriptEngine* engine = scriptEngine())
            engine->editObjectTypeList(textOf(action, 0), textOf(action, 1), false);
    });
    // The row can only take a player off the list; its one parameter is the name, with no value to
    // put the player back.
    actions.setRow(PLAYER_EXCLUDE_FROM_SCORE_SCREEN, [](ScriptAction& action) {
        GameScriptEngine* engine = scriptEngine();
        if (auto* player = gamePlayerOf(engine != nullptr ? engine->findPlayer(textOf(action, 0)) : nullptr))
            player->setListInScoreScreen(false);
    });
}

} // namespace MapActions

void registerMapActionRows(ScriptActions& actions)
{
    MapActions::registerMapActionRowsIn(actions);
}
