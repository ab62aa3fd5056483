// Actions that hurt, remove and flag units and teams (held, repulsor, stealth, unmanned, booby
// traps, train hold, exit side), hand units to other players, give upgrades, steer the computer
// opponents' use of teams, and change whole players: money, rank and experience, sciences, build
// permissions, side-wide orders, asset transfers and relationships. A name that finds nothing ends
// an action without effect; the interface's selection is changed only through the client's queue.
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/Object/Update/RailroadGuideAIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace UnitPlayerActions {

using namespace ScriptActionType;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

using ScriptActionSupport::objectNamed;
using ScriptActionSupport::scriptEngine;

// --- Lookups ---

GameTeam* teamNamed(const AsciiString& name)
{
    // Casting a null pointer gives null again, so a missing engine, an unknown team and a team
    // that is not a GameTeam all come back as the same null, and callers need just one check.
    GameScriptEngine* engine = scriptEngine();
    return dynamic_cast<GameTeam*>(engine != nullptr ? engine->findTeam(name) : nullptr);
}

// Resolves the name through the script engine, unlike playerBySideName, which asks the player list
// directly. The same text can therefore give different results in the two, so a row must not be
// switched from one to the other without thought.
GamePlayer* playerNamed(const AsciiString& name)
{
    GameScriptEngine* engine = scriptEngine();
    return gamePlayerOf(engine != nullptr ? engine->findPlayer(name) : nullptr);
}

// The side name as written, by its name key: the special player names find nobody here.
GamePlayer* playerBySideName(const AsciiString& name)
{
    const PlayerList* players = ThePlayerList;
    if (players == nullptr || TheNameKeyGenerator == nullptr)
        return nullptr;
    // The list is searched by key, so the text is first turned into its NameKeyType. Both
    // singletons are needed for that, hence the double test above.
    return players->findPlayerByNameKey(TheNameKeyGenerator->nameToKey(name));
}

// The science of that name, or SCIENCE_INVALID when the store has none of it.
ScienceType scienceNamed(const AsciiString& name)
{
    if (TheScienceStore == nullptr)
        return SCIENCE_INVALID;
    // Getting a value back for the name is not enough: the store must also hold an entry for that
    // science. Callers can then rely on one comparison with SCIENCE_INVALID.
    const ScienceType science = TheScienceStore->scienceFromName(name);
    return science != SCIENCE_INVALID && TheScienceStore->findScienceInfo(science) != nullptr ? science
                                                                                              : SCIENCE_INVALID;
}

// The script stores the relationship as a plain integer, which is cast without a range check, so
// the parameter at `index` has to hold one of the Relationship values.
Relationship relationOf(const ScriptAction& action, int32_t index)
{
    return static_cast<Relationship>(intOf(action, index));
}

// Every member in team order; the successor is taken first, so `visit` may move the member out.
void forEachMember(GameTeam* team, const std::function<void(Object&)>& visit)
{
    if (team == nullptr)
        return;
    Object* member = team->getFirstMember();
    while (member != nullptr) {
        // With members A, B and C, a visit that moves A to another team would leave A's link
        // pointing into that other team. Reading B before the visit keeps the walk in the original
        // team.
        Object* next = member->getNextTeamMember();
        visit(*member);
        member = next;
    }
}

// The row for one named unit and, when `teamNumber` is not 0, the row for every member of a team.
void setUnitAndTeamRows(ScriptActions& actions, int32_t unitNumber, int32_t teamNumber,
                        std::function<void(Object&, const ScriptAction&)> change)
{
    // The row outlives this call, so it holds its own copy of `change`. The name is looked up each
    // time the action runs, not at registration, and therefore finds units created later.
    actions.setRow(unitNumber, [change](ScriptAction& action) {
        if (Object* unit = objectNamed(textOf(action, 0)))
            change(*unit, action);
    });
    // 0 is the mark for an operation that has no team version, as with NAMED_SET_HELD and
    // SET_TRAIN_HELD; no second row is set then.
    if (teamNumber == 0)
        return;
    // An unknown team arrives in forEachMember as null and ends there. Each member gets the same
    // action, so `change` can read the remaining parameters from index 1 just as in the unit row.
    actions.setRow(teamNumber, [change](ScriptAction& action) {
        forEachMember(teamNamed(textOf(action, 0)), [&](Object& member) { change(member, action); });
    });
}

// --- Units ---

void damage(Object& unit, int32_t amount)
{
    // Ordinary damage through attemptDamage, with a type that is not resisted. With `kill` false
    // the amount alone decides the outcome; killing outright is the business of the NAMED_KILL
    // row.
    DamageInfo info;
    info.in.damageType = DAMAGE_UNRESISTABLE;
    info.in.deathType = DEATH_NORMAL;
    info.in.amount = static_cast<float>(amount);
    info.in.kill = false;
    unit.attemptDamage(info);
}

// Unmanned, out of every player's selection (and the interface's), and the neutral player's.
void setUnmanned(Object& unit)
{
    // Three steps: disable, deselect, change team. Any of the later ones may be skipped when its
    // singleton or team is missing, and the unit then still stays disabled.
    unit.setDisabled(DISABLED_UNMANNED);
    // All players are gone through, not just the owner, because each selection squad is a separate
    // list that may hold the unit.
    if (ThePlayerList != nullptr)
        for (int32_t index = 0; index < ThePlayerList->getPlayerCount(); ++index)
            if (GamePlayer* player = ThePlayerList->playerAt(index))
                if (Squad* selection = player->getSelectionSquad())
                    selection->removeObject(&unit);
    // The squads above belong to the logic side. The interface keeps its own selection, which is
    // reached through the queue and by object id rather than by pointer.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiDeselectDrawableOf(unit.getID());
    // Without a neutral player, or when that player has no default team, the unit keeps its
    // present team. When called from the team row, this step takes the member out of the team
    // being walked, which forEachMember allows for.
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr;
    if (neutral != nullptr && neutral->getDefaultTeam() != nullptr)
        unit.setTeam(neutral->getDefaultTeam());
}

// The point of the unit's footprint a booby trap sticks to, in world space: a random point on the
// edge of a box, the centre of any other shape, at height 0 before the unit's transform.
Coord3D boobyTrapPoint(const Object& unit)
{
    // The offset starts at the unit's own origin, (0, 0, 0). A shape other than a box leaves it
    // there, so the result is simply the unit's position in the world.
    Coord3D offset{};
    if (unit.getGeometryInfo().getGeomType() == GEOMETRY_BOX)
        unit.getGeometryInfo().randomPointOnPerimeter(offset);
    // Must come after the perimeter point has been written, so that whatever height it put in does
    // not count.
    offset.z = 0.0f;
    Coord3D world{};
    // The offset is in the unit's local space. The transform adds its position and rotation, so a
    // point on the left edge stays on the left edge however the unit is turned.
    unit.transformPoint(&offset, &world);
    return world;
}

// Creates a trap object of the given type and sticks it to the unit. The checks come before
// creation, so a missing type, factory or team leaves no stray object behind.
void boobyTrap(const ThingTemplate* type, Object& unit)
{
    if (type == nullptr || TheThingFactory == nullptr || unit.getTeam() == nullptr)
        return;
    // The trap is created in the team of the unit that carries it, not in the team of some
    // attacker; this is why a unit without a team is refused above.
    Object* trap = TheThingFactory->createObject(type, unit.getTeam());
    if (trap == nullptr)
        return;
    // The key is worked out once, the first time a trap is created, and kept for later calls. As a
    // local static it is not touched at program start, when the name key generator may not exist
    // yet.
    static const NameKeyType stickyBomb = TheNameKeyGenerator->nameToKey("StickyBombUpdate");
    // The cast gives null both when the object has no such module and when the module is of
    // another class. Sticking is then skipped, while the created object remains.
    if (auto* update = dynamic_cast<StickyBombUpdate*>(trap->findModuleByNameKey(stickyBomb))) {
        const Coord3D point = boobyTrapPoint(unit);
        update->initStickyBomb(&unit, nullptr, &point);
    }
}

// Null stands for an unknown type as well as for a missing factory. The booby trap rows pass the
// result on or test it, so both cases end without a trap.
const ThingTemplate* typeNamed(const AsciiString& name)
{
    return TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
}

// Holds or releases a train at its station. Just the module named "RailroadBehavior" is concerned,
// so naming a unit that is not a train changes nothing.
void setTrainHeld(Object& unit, bool held)
{
    static const NameKeyType railroad = TheNameKeyGenerator->nameToKey("RailroadBehavior");
    if (auto* behavior = dynamic_cast<RailroadBehavior*>(unit.findModuleByNameKey(railroad)))
        behavior->setHeldAtStation(held);
}

// Gives the unit to the player by moving it into that player's default team, since ownership
// follows the team. A player without a default team receives nothing, and no colour change is
// requested.
void transferToPlayer(Object& unit, const Player& player)
{
    Team* team = player.getDefaultTeam();
    if (team == nullptr)
        return;
    unit.setTeam(team);
    // The drawable takes the new player's colour.
    if (unit.getDrawable() != nullptr && TheLogicToClient != nullptr) {
        // The request names the object and the kind of change but no colour, so the new team has
        // to be set before it is sent.
        DrawableRequest request;
        request.kind = DrawableRequest::INDICATOR_COLOR_CHANGED;
        request.objectId = unit.getID();
        TheLogicToClient->drawableRequest(unit.getDrawable(), request);
    }
}

// Both names must be found before anything happens. The unit is given the upgrade's mask, not the
// template itself.
void giveUpgrade(const AsciiString& unitName, const AsciiString& upgradeName)
{
    Object* unit = objectNamed(unitName);
    const UpgradeTemplate* upgrade = TheUpgradeCenter != nullptr ? TheUpgradeCenter->findUpgrade(upgradeName) : nullptr;
    if (unit != nullptr && upgrade != nullptr)
        unit->giveUpgrade(upgrade->getUpgradeMask());
}

// The team's production priority raised (true) or lowered, reported to the debug window.
void changePriority(const AsciiString& teamName, bool raise)
{
    GameScriptEngine* engine = scriptEngine();
    GameTeam* team = teamNamed(teamName);
    if (engine == nullptr || team == nullptr)
        return;
    // The priority is kept on the team's prototype and not on the team, so the change also counts
    // for other teams that share this prototype.
    TeamPrototype& prototype = team->getPrototype();
    if (raise)
        prototype.increaseProductionPriority();
    else
        prototype.decreaseProductionPriority();
    // Read after the change, so the message shows the new value. How large a step is taken is left
    // to the prototype.
    const int32_t priority = prototype.getTemplateInfo().productionPriority;
    // A very long team name is cut off by snprintf at 511 characters plus the terminator, so the
    // buffer cannot be overrun.
    char text[512];
    if (raise)
        std::snprintf(text, sizeof text, "Team '%s' priority increased to %d for success.", teamName.str(), priority);
    else
        std::snprintf(text, sizeof text, "Team '%s' priority decreased to %d for failure.", teamName.str(), priority);
    engine->appendDebugMessage(AsciiString(text), false);
}

// --- Players ---

// All the money off, then `amount` on; a negative amount leaves nothing.
void setMoney(GamePlayer& player, int32_t amount)
{
    // With 500 held and an amount of 200, 500 is withdrawn and 200 deposited, which leaves 200.
    // With an amount of -50 the deposit is skipped and 0 is left.
    player.withdrawMoney(player.getMoneyAmount(), true);
    if (amount > 0)
        player.depositMoney(static_cast<uint32_t>(amount), true);
}

// A negative amount takes its magnitude (at most what there is); 0 changes nothing.
void giveMoney(GamePlayer& player, int32_t amount)
{
    if (amount > 0) {
        player.depositMoney(static_cast<uint32_t>(amount), true);
    } else if (amount < 0) {
        // Negated in 64 bits because the lowest 32-bit value, -2147483648, has no positive
        // counterpart in 32 bits.
        const int64_t magnitude = -static_cast<int64_t>(amount);
        const int64_t held = player.getMoneyAmount();
        // With 300 held and an amount of -1000, min(1000, 300) withdraws 300. The limit keeps the
        // request within what the player has, and the result fits the unsigned cast.
        player.withdrawMoney(static_cast<uint32_t>(std::min(magnitude, held)), true);
    }
}

// Sets whether a science is available to the player, with both the science and the state given as
// text.
void setScienceAvailability(GamePlayer& player, const AsciiString& scienceName, const AsciiString& availability)
{
    const int32_t state = GamePlayer::scienceAvailabilityFromName(availability);
    const ScienceType science = scienceNamed(scienceName);
    // A negative state means that the availability name was not recognised. Either name failing
    // leaves the player's present setting alone.
    if (state >= 0 && science != SCIENCE_INVALID)
        player.setScienceAvailability(science, state);
}

// --- Registration ---

void registerDamageAndRemovalRows(ScriptActions& actions)
{
    actions.setRow(NAMED_DAMAGE, [](ScriptAction& action) {
        if (Object* unit = objectNamed(textOf(action, 0)))
            damage(*unit, intOf(action, 1));
    });
    // Killing goes through the unit's death with a damage and a death type, whereas the
    // NAMED_DELETE row hands the object straight to the game logic for destruction.
    actions.setRow(NAMED_KILL, [](ScriptAction& action) {
        if (Object* unit = objectNamed(textOf(action, 0)))
            unit->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    });
    actions.setRow(NAMED_DELETE, [](ScriptAction& action) {
        if (Object* unit = objectNamed(textOf(action, 0)); unit != nullptr && TheGameLogic != nullptr)
            TheGameLogic->destroyObject(unit);
    });
    actions.setRow(TEAM_DELETE, [](ScriptAction& action) {
        if (GameTeam* team = teamNamed(textOf(action, 0)))
            team->deleteTeam(false);
    });
    // Differs from TEAM_DELETE just in the flag given to deleteTeam, so a change to one row
    // usually concerns the other too.
    actions.setRow(TEAM_DELETE_LIVING, [](ScriptAction& action) {
        if (GameTeam* team = teamNamed(textOf(action, 0)))
            team->deleteTeam(true);
    });
    actions.setRow(TEAM_KILL, [](ScriptAction& action) {
        if (GameTeam* team = teamNamed(textOf(action, 0)))
            team->killTeam();
    });
}

void registerStateRows(ScriptActions& actions)
{
    // One call serves both directions: a non-zero parameter disables the unit with no end frame,
    // and zero passes 0 as the end instead. The time limit is given as a frame, not as a duration.
    setUnitAndTeamRows(actions, NAMED_SET_HELD, 0, [](Object& unit, const ScriptAction& action) {
        unit.setDisabledUntil(DISABLED_HELD, intOf(action, 1) != 0 ? Object::UNTIL_CLEARED : 0);
    });
    setUnitAndTeamRows(actions, NAMED_SET_REPULSOR, TEAM_SET_REPULSOR, [](Object& unit, const ScriptAction& action) {
        unit.setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR), intOf(action, 1) != 0);
    });
    setUnitAndTeamRows(actions, NAMED_SET_STEALTH_ENABLED, TEAM_SET_STEALTH_ENABLED,
                       [](Object& unit, const ScriptAction& action) {
                           // The parameter says "enabled" but the status bit says "disabled", so
                           // the test is turned round: a parameter of 1 clears the bit and 0 sets
                           // it.
                           unit.setScriptStatus(Object::SCRIPT_STATUS_STEALTH_DISABLED, intOf(action, 1) == 0);
                       });
    // The action carries no on/off parameter, so these rows work in one direction. The team row
    // empties the team as it goes when a neutral default team exists.
    setUnitAndTeamRows(actions, NAMED_SET_UNMANNED_STATUS, TEAM_SET_UNMANNED_STATUS,
                       [](Object& unit, const ScriptAction&) { setUnmanned(unit); });
    setUnitAndTeamRows(actions, SET_TRAIN_HELD, 0,
                       [](Object& unit, const ScriptAction& action) { setTrainHeld(unit, intOf(action, 1) != 0); });
    // Units that cannot hold others have no contain module and are passed over. The side is handed
    // on as the number written in the script.
    setUnitAndTeamRows(actions, NAMED_SET_EVAC_LEFT_OR_RIGHT, 0, [](Object& unit, const ScriptAction& action) {
        if (ContainModuleInterface* contain = unit.getContain())
            contain->setEvacuationSide(intOf(action, 1));
    });
    // Here the trap type comes first and the unit second. setUnitAndTeamRows reads the unit or
    // team name from parameter 0, so these two rows are written out by hand.
    actions.setRow(NAMED_SET_BOOBYTRAPPED, [](ScriptAction& action) {
        const ThingTemplate* type = typeNamed(textOf(action, 0));
        if (Object* unit = objectNamed(textOf(action, 1)))
            boobyTrap(type, *unit);
    });
    actions.setRow(TEAM_SET_BOOBYTRAPPED, [](ScriptAction& action) {
        const ThingTemplate* type = typeNamed(textOf(action, 0));
        // The type is looked up once for the whole team, and an unknown one ends the action before
        // the members are walked.
        if (type != nullptr)
            forEachMember(teamNamed(textOf(action, 1)), [type](Object& member) { boobyTrap(type, member); });
    });
}

void registerOwnershipRows(ScriptActions& actions)
{
    // Moves the one unit and nothing else; PLAYER_TRANSFER_OWNERSHIP_PLAYER further down is the
    // action for everything a player has.
    actions.setRow(NAMED_TRANSFER_OWNERSHIP_PLAYER, [](ScriptAction& action) {
        Object* unit = objectNamed(textOf(action, 0));
        const GamePlayer* player = playerNamed(textOf(action, 1));
        if (unit != nullptr && player != nullptr)
            transferToPlayer(*unit, *player);
    });
    actions.setRow(NAMED_GIVE_UPGRADE, [](ScriptAction& action) { giveUpgrade(textOf(action, 0), textOf(action, 1)); });
    // The flag belongs to this team alone, unlike the priority in the two rows below, which is
    // kept on the prototype.
    actions.setRow(TEAM_AVAILABLE_FOR_RECRUITMENT, [](ScriptAction& action) {
        if (GameTeam* team = teamNamed(textOf(action, 0)))
            team->setRecruitable(intOf(action, 1) != 0);
    });
    actions.setRow(TEAM_INCREASE_PRIORITY, [](ScriptAction& action) { changePriority(textOf(action, 0), true); });
    actions.setRow(TEAM_DECREASE_PRIORITY, [](ScriptAction& action) { changePriority(textOf(action, 0), false); });
}

// A row whose operation takes the player the first parameter names.
void setPlayerRow(ScriptActions& actions, int32_t number, std::function<void(GamePlayer&, const ScriptAction&)> change)
{
    // The player is looked up through playerNamed on every run, and an unknown name skips
    // `change`, so the operations may take a reference without testing it. Their own parameters
    // begin at index 1.
    actions.setRow(number, [change](ScriptAction& action) {
        if (GamePlayer* player = playerNamed(textOf(action, 0)))
            change(*player, action);
    });
}

void registerPlayerRows(ScriptActions& actions)
{
    setPlayerRow(actions, PLAYER_SET_MONEY,
                 [](GamePlayer& player, const ScriptAction& action) { setMoney(player, intOf(action, 1)); });
    setPlayerRow(actions, PLAYER_GIVE_MONEY,
                 [](GamePlayer& player, const ScriptAction& action) { giveMoney(player, intOf(action, 1)); });
    setPlayerRow(actions, PLAYER_ADD_SKILLPOINTS,
                 [](GamePlayer& player, const ScriptAction& action) { player.addSkillPoints(intOf(action, 1)); });
    setPlayerRow(actions, PLAYER_ADD_RANKLEVEL, [](GamePlayer& player, const ScriptAction& action) {
        // The parameter is a difference here: at rank 2, a value of 1 asks for rank 3 and -1 asks
        // for rank 1. Limits are left to setRankLevel, which PLAYER_SET_RANKLEVEL calls with an
        // absolute rank.
        player.setRankLevel(player.getRankLevel() + intOf(action, 1));
    });
    setPlayerRow(actions, PLAYER_SET_RANKLEVEL,
                 [](GamePlayer& player, const ScriptAction& action) { player.setRankLevel(intOf(action, 1)); });
    // The limit belongs to the game and not to one player, so this row names no player and its
    // number sits at index 0. For that reason it does not use setPlayerRow.
    actions.setRow(PLAYER_SET_RANKLEVELLIMIT, [](ScriptAction& action) {
        if (TheGameLogic != nullptr)
            TheGameLogic->setRankLevelLimit(intOf(action, 0));
    });
    setPlayerRow(actions, PLAYER_AFFECT_RECEIVING_EXPERIENCE, [](GamePlayer& player, const ScriptAction& action) {
        player.setSkillPointsModifier(realOf(action, 1));
    });
    // Granting and purchasing resolve the science alike and differ in the player method called. An
    // unknown science never reaches the player.
    setPlayerRow(actions, PLAYER_GRANT_SCIENCE, [](GamePlayer& player, const ScriptAction& action) {
        if (const ScienceType science = scienceNamed(textOf(action, 1)); science != SCIENCE_INVALID)
            player.tryGrantScience(science);
    });
    setPlayerRow(actions, PLAYER_PURCHASE_SCIENCE, [](GamePlayer& player, const ScriptAction& action) {
        if (const ScienceType science = scienceNamed(textOf(action, 1)); science != SCIENCE_INVALID)
            player.purchaseScience(science);
    });
    setPlayerRow(actions, PLAYER_SCIENCE_AVAILABILITY, [](GamePlayer& player, const ScriptAction& action) {
        setScienceAvailability(player, textOf(action, 1), textOf(action, 2));
    });
    // Scripts count skillsets from 1 and the player counts from 0, so a script value of 1 selects
    // skillset 0.
    setPlayerRow(actions, PLAYER_SELECT_SKILLSET,
                 [](GamePlayer& player, const ScriptAction& action) { player.selectSkillset(intOf(action, 1) - 1); });
    setPlayerRow(actions, PLAYER_DISABLE_BASE_CONSTRUCTION,
                 [](GamePlayer& player, const ScriptAction&) { player.setCanBuildBase(false); });
    setPlayerRow(actions, PLAYER_ENABLE_BASE_CONSTRUCTION,
                 [](GamePlayer& player, const ScriptAction&) { player.setCanBuildBase(true); });
    setPlayerRow(actions, PLAYER_DISABLE_UNIT_CONSTRUCTION,
                 [](GamePlayer& player, const ScriptAction&) { player.setCanBuildUnits(false); });
    setPlayerRow(actions, PLAYER_ENABLE_UNIT_CONSTRUCTION,
                 [](GamePlayer& player, const ScriptAction&) { player.setCanBuildUnits(true); });
    // The type name is passed on as text and not resolved here, so typeNamed plays no part in it.
    // The enable row below is the exact reverse.
    setPlayerRow(actions, PLAYER_DISABLE_FACTORIES, [](GamePlayer& player, const ScriptAction& action) {
        player.setObjectsOfTypeEnabled(textOf(action, 1), false);
    });
    setPlayerRow(actions, PLAYER_ENABLE_FACTORIES, [](GamePlayer& player, const ScriptAction& action) {
        player.setObjectsOfTypeEnabled(textOf(action, 1), true);
    });
    setPlayerRow(actions, PLAYER_SELL_EVERYTHING,
                 [](GamePlayer& player, const ScriptAction&) { player.sellEverything(); });
    // Nothing is killed directly: the player is marked as defeated, and what follows from that
    // happens outside this row.
    setPlayerRow(actions, PLAYER_KILL, [](GamePlayer& player, const ScriptAction&) { player.markDefeated(); });
    // CMD_FROM_SCRIPT tells the units where the order came from, as it does in the garrison and
    // exit rows below.
    setPlayerRow(actions, PLAYER_HUNT,
                 [](GamePlayer& player, const ScriptAction&) { player.setUnitsShouldHunt(true, CMD_FROM_SCRIPT); });
    setPlayerRow(actions, PLAYER_GARRISON_ALL_BUILDINGS,
                 [](GamePlayer& player, const ScriptAction&) { player.garrisonAllUnits(CMD_FROM_SCRIPT); });
    setPlayerRow(actions, PLAYER_EXIT_ALL_BUILDINGS,
                 [](GamePlayer& player, const ScriptAction&) { player.evacuateAllStructures(CMD_FROM_SCRIPT); });
    // The structure is handed over by id. Whether it belongs to the player is not tested here.
    setPlayerRow(actions, PLAYER_REPAIR_NAMED_STRUCTURE, [](GamePlayer& player, const ScriptAction& action) {
        if (const Object* structure = objectNamed(textOf(action, 1)))
            player.repairStructure(structure->getID());
    });
    // Parameter 0 names the giver and parameter 1 the receiver, but the call is made on the
    // receiver. Swapping the two would move the assets the wrong way.
    setPlayerRow(actions, PLAYER_TRANSFER_OWNERSHIP_PLAYER, [](GamePlayer& giver, const ScriptAction& action) {
        if (GamePlayer* receiver = playerNamed(textOf(action, 1)))
            receiver->transferAssetsFromThat(giver);
    });
}

void registerRelationshipRows(ScriptActions& actions)
{
    // The call is made for the first player alone. A script that wants both sides to change their
    // view needs a second action with the names exchanged.
    setPlayerRow(actions, PLAYER_RELATES_PLAYER, [](GamePlayer& player, const ScriptAction& action) {
        if (const GamePlayer* other = playerNamed(textOf(action, 1)))
            player.setPlayerRelationship(other, relationOf(action, 2));
    });
    // Looks the player up by side name, so it cannot use setPlayerRow, which goes through
    // playerNamed. The other override rows between teams and players do the same.
    actions.setRow(PLAYER_SET_OVERRIDE_RELATION_TO_TEAM, [](ScriptAction& action) {
        GamePlayer* player = playerBySideName(textOf(action, 0));
        const GameTeam* team = teamNamed(textOf(action, 1));
        if (player != nullptr && team != nullptr)
            player->setTeamRelationship(team, relationOf(action, 2));
    });
    actions.setRow(PLAYER_REMOVE_OVERRIDE_RELATION_TO_TEAM, [](ScriptAction& action) {
        GamePlayer* player = playerBySideName(textOf(action, 0));
        const GameTeam* team = teamNamed(textOf(action, 1));
        if (player != nullptr && team != nullptr)
            player->removeTeamRelationship(team);
    });
    // The override is stored on the first team and keyed by the other team's id, so no pointer to
    // that team is kept.
    actions.setRow(TEAM_SET_OVERRIDE_RELATION_TO_TEAM, [](ScriptAction& action) {
        GameTeam* team = teamNamed(textOf(action, 0));
        const GameTeam* other = teamNamed(textOf(action, 1));
        if (team != nullptr && other != nullptr)
            team->setOverrideTeamRelationship(other->getTeamID(), relationOf(action, 2));
    });
    actions.setRow(TEAM_REMOVE_OVERRIDE_RELATION_TO_TEAM, [](ScriptAction& action) {
        GameTeam* team = teamNamed(textOf(action, 0));
        const GameTeam* other = teamNamed(textOf(action, 1));
        if (team != nullptr && other != nullptr)
            team->removeOverrideTeamRelationship(other->getTeamID());
    });
    actions.setRow(TEAM_REMOVE_ALL_OVERRIDE_RELATIONS, [](ScriptAction& action) {
        if (GameTeam* team = teamNamed(textOf(action, 0))) {
            // Team id 0 and player index -1 each stand for every override.
            team->removeOverrideTeamRelationship(0);
            // Overrides against teams and against players are removed by separate methods, so both
            // calls are needed to clear the team.
            team->removeOverridePlayerRelationship(-1);
        }
    });
    actions.setRow(TEAM_SET_OVERRIDE_RELATION_TO_PLAYER, [](ScriptAction& action) {
        GameTeam* team = teamNamed(textOf(action, 0));
        const GamePlayer* player = playerBySideName(textOf(action, 1));
        // Keyed by player index, as the team override is keyed by team id. The removal row below
        // must use the same index to find the entry.
        if (team != nullptr && player != nullptr)
            team->setOverridePlayerRelationship(player->getPlayerIndex(), relationOf(action, 2));
    });
    actions.setRow(TEAM_REMOVE_OVERRIDE_RELATION_TO_PLAYER, [](ScriptAction& action) {
        GameTeam* team = teamNamed(textOf(action, 0));
        const GamePlayer* player = playerBySideName(textOf(action, 1));
        if (team != nullptr && player != nullptr)
            team->removeOverridePlayerRelationship(player->getPlayerIndex());
    });
}

} // namespace UnitPlayerActions

// Fills the action table with this group of rows. No unit or player is looked up at this point;
// that happens when a script runs one of the actions.
void registerUnitStateAndPlayerActions(ScriptActions& actions)
{
    UnitPlayerActions::registerDamageAndRemovalRows(actions);
    UnitPlayerActions::registerStateRows(actions);
    UnitPlayerActions::registerOwnershipRows(actions);
    UnitPlayerActions::registerPlayerRows(actions);
    UnitPlayerActions::registerRelationshipRows(actions);
}
