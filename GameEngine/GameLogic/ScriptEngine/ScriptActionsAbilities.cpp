// Command-button abilities and special powers fired by scripts: a named unit pressing buttons of its
// own command set, a team pressing a named button (on a named or found target, at a waypoint, a
// share of its members, a standing hunt), and a named unit's special-power countdown and firing.
// Every order carries CMD_FROM_SCRIPT; a power fired here carries COMMAND_OPTION_DO_NOT_USE
// (0x40000). A name that finds nothing, or a search that finds no target, ends the action without a
// message or an order; only the hunt's refusals write to the script debug window.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/CommandButtonHuntUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptVariables.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace AbilityActions {

using namespace ScriptActionType;
using ScriptActionSupport::orderTeamGroup;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// Target searches cover the whole map.
constexpr float SEARCH_RADIUS = 1000000.0f;
// Countdowns are given in seconds of 30 logic frames.
constexpr int64_t FRAMES_PER_SECOND = 30;
// The option bit of a power fired by a script.
constexpr uint32_t SCRIPT_POWER_OPTION = COMMAND_OPTION_DO_NOT_USE;
// Kind-of numbers are bits 0..115 of the kind-of set.
constexpr int32_t KIND_OF_COUNT = KindOfMaskType::BIT_COUNT;

bool scriptsLikeValdors()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->scriptsLikeValdors;
}

GameTeam* findTeam(const AsciiString& name)
{
    return ScriptActionSupport::findGameTeam(name);
}
Object* findObject(const AsciiString& name)
{
    return ScriptActionSupport::objectNamed(name);
}

// By exact name: the letter case counts.
const Waypoint* findWaypoint(const AsciiString& name)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(name) : nullptr;
}

const ThingTemplate* findType(const AsciiString& name)
{
    return TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
}

void debugMessage(const std::string& text)
{
    if (GameScriptEngine* engine = ScriptActionSupport::scriptEngine())
        engine->appendDebugMessage(AsciiString(text.c_str()), false);
}

// Every slot (0..17) of the unit's command set holding a button named exactly `name` (letter case
// counts; an empty name matches nothing), in slot order.
template <typename Use>
void eachOwnButton(const Object& unit, const AsciiString& name, Use&& use)
{
    const CommandSet* set = findLogicCommandSet(unit.getCommandSetString());
    if (set == nullptr)
        return;
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot)
        if (const CommandButton* button = set->buttonAt(slot);
            button != nullptr && !button->getName().isEmpty() && button->getName() == name)
            use(button);
}

// Whether one of the 18 slots of the object's command set holds this very button.
bool setHoldsButton(const Object& object, const CommandButton* button)
{
    const CommandSet* set = findLogicCommandSet(object.getCommandSetString());
    if (set == nullptr)
        return false;
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot)
        if (set->buttonAt(slot) == button)
            return true;
    return false;
}

// The member that stands for the group when a target is sought: the first with a module for the
// button's power, else the first whose set holds a button of the same command type.
Object* chooseUser(const AIGroup& group, const CommandButton& button)
{
    const CommandButtonDefinition& data = button.definition();
    if (data.specialPower != nullptr)
        return group.findMemberWithSpecialPower(data.specialPower->getID());
    return group.findMemberWithCommandType(data.command);
}

KindOfMaskType kindMask(int32_t kind)
{
    KindOfMaskType mask;
    mask.set(kind);
    return mask;
}

KindOfMaskType structureMask()
{
    return kindMask(static_cast<int32_t>(LogicHelpers::kindOf("STRUCTURE")));
}

// The object nearest the group's centre within SEARCH_RADIUS that passes the affiliation filter of
// the team's player, the action's own filters, the button's valid-target filter for `user` and the
// same-map-status filter of `user`; `distance` receives its squared distance.
Object* nearestTarget(const AIGroup& group, const GameTeam& team, const Object& user, const CommandButton& button,
                      int32_t affiliation, std::initializer_list<PartitionFilter*> own, float* distance = nullptr)
{
    Coord3D centre;
    if (ThePartitionManager == nullptr || !group.getCenter(centre))
        return nullptr;
    PartitionFilterPlayerAffiliation relation(team.getControllingPlayer(), true, affiliation);
    PartitionFilterValidCommandButtonTarget valid(user, &button, true, CMD_FROM_SCRIPT);
    PartitionFilterSameMapStatus sameMap(user);
    std::vector<PartitionFilter*> filters{&relation};
    filters.insert(filters.end(), own.begin(), own.end());
    filters.push_back(&valid);
    filters.push_back(&sameMap);
    filters.push_back(nullptr);
    return ThePartitionManager->closestObjectToPosition(centre, SEARCH_RADIUS, FROM_CENTER_2D, filters.data(),
                                                        distance);
}

// The nearest enemy or neutral object of the type; with `distance` its squared distance.
Object* nearestOfType(const AIGroup& group, const GameTeam& team, const Object& user, const CommandButton& button,
                      const ThingTemplate* type, float* distance)
{
    PartitionFilterThing ofType(type, true);
    return nearestTarget(group, team, user, button,
                         PartitionFilterPlayerAffiliation::AFFILIATION_ENEMIES |
                             PartitionFilterPlayerAffiliation::AFFILIATION_NEUTRAL,
                         {&ofType}, distance);
}

// The nearest object of the named type or, with the expansion's rules, of any type of the named
// object-type list (types naming no template skipped; a later type wins only when strictly nearer).
Object* nearestOfTypeOrList(const AIGroup& group, const GameTeam& team, const Object& user, const CommandButton& button,
                            const AsciiString& name)
{
    if (const ThingTemplate* type = findType(name))
        return nearestOfType(group, team, user, button, type, nullptr);
    GameScriptEngine* engine = ScriptActionSupport::scriptEngine();
    const ObjectTypes* list = engine != nullptr && !scriptsLikeValdors() ? engine->getObjectTypeList(name) : nullptr;
    if (list == nullptr)
        return nullptr;
    Object* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const AsciiString& typeName : list->typeNames()) {
        const ThingTemplate* type = findType(typeName);
        if (type == nullptr)
            continue;
        float distance = 0.0f;
        Object* found = nearestOfType(group, team, user, button, type, &distance);
        if (found != nullptr && (best == nullptr || distance < bestDistance)) {
            best = found;
            bestDistance = distance;
        }
    }
    return best;
}

// The team's group uses the named button on the target `find` picks for the chosen user; nothing
// without the button, a user or a target.
template <typename Find>
void useOnFoundTarget(const ScriptAction& action, Find&& find)
{
    GameTeam* team = findTeam(textOf(action, 0));
    const CommandButton* button = team != nullptr ? findLogicCommandButton(textOf(action, 1)) : nullptr;
    if (button == nullptr)
        return;
    orderTeamGroup(*team, [&](AIGroup& group) {
        Object* user = chooseUser(group, *button);
        Object* target = user != nullptr ? find(group, *team, *user, *button) : nullptr;
        if (target != nullptr)
            group.groupDoCommandButtonAtObject(button, target, CMD_FROM_SCRIPT);
    });
}

// A kind-of number outside the set finds nothing.
bool isKindOfNumber(int32_t kind)
{
    return kind >= 0 && kind < KIND_OF_COUNT;
}

void registerUnitButtons(ScriptActions& actions)
{
    actions.setRow(NAMED_USE_COMMANDBUTTON_ABILITY, [](ScriptAction& action) {
        if (Object* unit = findObject(textOf(action, 0)))
            eachOwnButton(*unit, textOf(action, 1),
                          [unit](const CommandButton* button) { unit->doCommandButton(button, CMD_FROM_SCRIPT); });
    });
    actions.setRow(NAMED_USE_COMMANDBUTTON_ABILITY_ON_NAMED, [](ScriptAction& action) {
        Object* unit = findObject(textOf(action, 0));
        Object* target = unit != nullptr ? findObject(textOf(action, 2)) : nullptr;
        if (target != nullptr)
            eachOwnButton(*unit, textOf(action, 1), [unit, target](const CommandButton* button) {
                unit->doCommandButtonAtObject(button, target, CMD_FROM_SCRIPT);
            });
    });
    actions.setRow(NAMED_USE_COMMANDBUTTON_ABILITY_AT_WAYPOINT, [](ScriptAction& action) {
        Object* unit = findObject(textOf(action, 0));
        const Waypoint* waypoint = unit != nullptr ? findWaypoint(textOf(action, 2)) : nullptr;
        if (waypoint != nullptr)
            eachOwnButton(*unit, textOf(action, 1), [unit, waypoint](const CommandButton* button) {
                unit->doCommandButtonAtPosition(button, waypoint->getLocation(), CMD_FROM_SCRIPT);
            });
    });
    actions.setRow(NAMED_USE_COMMANDBUTTON_ABILITY_USING_WAYPOINT_PATH, [](ScriptAction& action) {
        Object* unit = findObject(textOf(action, 0));
        // The labelled waypoint (any letter case) nearest the unit starts the path.
        const Waypoint* start = unit != nullptr && TheTerrainLogic != nullptr
                                    ? TheTerrainLogic->getClosestWaypointOnPath(*unit->getPosition(), textOf(action, 2))
                                    : nullptr;
        if (start != nullptr)
            eachOwnButton(*unit, textOf(action, 1), [unit, start](const CommandButton* button) {
                unit->doCommandButtonUsingWaypoints(button, start, CMD_FROM_SCRIPT);
            });
    });
}

void registerTeamButtons(ScriptActions& actions)
{
    actions.setRow(TEAM_USE_COMMANDBUTTON_ABILITY, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        const CommandButton* button = team != nullptr ? findLogicCommandButton(textOf(action, 1)) : nullptr;
        if (button != nullptr)
            orderTeamGroup(*team, [button](AIGroup& group) { group.groupDoCommandButton(button, CMD_FROM_SCRIPT); });
    });
    actions.setRow(TEAM_USE_COMMANDBUTTON_ABILITY_ON_NAMED, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        Object* target = team != nullptr ? findObject(textOf(action, 2)) : nullptr;
        const CommandButton* button = target != nullptr ? findLogicCommandButton(textOf(action, 1)) : nullptr;
        if (button != nullptr)
            orderTeamGroup(*team, [button, target](AIGroup& group) {
                group.groupDoCommandButtonAtObject(button, target, CMD_FROM_SCRIPT);
            });
    });
    actions.setRow(TEAM_USE_COMMANDBUTTON_ABILITY_AT_WAYPOINT, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        const Waypoint* waypoint = team != nullptr ? findWaypoint(textOf(action, 2)) : nullptr;
        const CommandButton* button = waypoint != nullptr ? findLogicCommandButton(textOf(action, 1)) : nullptr;
        if (button != nullptr)
            orderTeamGroup(*team, [button, waypoint](AIGroup& group) {
                group.groupDoCommandButtonAtPosition(button, waypoint->getLocation(), CMD_FROM_SCRIPT);
            });
    });

    // --- The button on a found target ---
    actions.setRow(TEAM_ALL_USE_COMMANDBUTTON_ON_NAMED, [](ScriptAction& action) {
        const AsciiString targetName = textOf(action, 2);
        useOnFoundTarget(action, [&targetName](AIGroup&, GameTeam&, Object& user, const CommandButton& button) {
            Object* target = findObject(targetName);
            return target != nullptr && button.isValidToUseOn(&user, target, nullptr, CMD_FROM_SCRIPT) ? target
                                                                                                       : nullptr;
        });
    });
    constexpr int32_t ENEMIES = PartitionFilterPlayerAffiliation::AFFILIATION_ENEMIES;
    actions.setRow(TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_UNIT, [](ScriptAction& action) {
        useOnFoundTarget(action, [](AIGroup& group, GameTeam& team, Object& user, const CommandButton& button) {
            return nearestTarget(group, team, user, button, ENEMIES, {});
        });
    });
    actions.setRow(TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_GARRISONED_BUILDING, [](ScriptAction& action) {
        useOnFoundTarget(action, [](AIGroup& group, GameTeam& team, Object& user, const CommandButton& button) {
            PartitionFilterAcceptByKindOf structures(structureMask(), KindOfMaskType());
            PartitionFilterGarrisonable garrisonable(true);
            return nearestTarget(group, team, user, button, ENEMIES, {&structures, &garrisonable});
        });
    });
    actions.setRow(TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_KINDOF, [](ScriptAction& action) {
        const int32_t kind = intOf(action, 2);
        if (!isKindOfNumber(kind))
            return;
        useOnFoundTarget(action, [kind](AIGroup& group, GameTeam& team, Object& user, const CommandButton& button) {
            PartitionFilterAcceptByKindOf ofKind(kindMask(kind), KindOfMaskType());
            return nearestTarget(group, team, user, button, ENEMIES, {&ofKind});
        });
    });
    actions.setRow(TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_BUILDING, [](ScriptAction& action) {
        useOnFoundTarget(action, [](AIGroup& group, GameTeam& team, Object& user, const CommandButton& button) {
            PartitionFilterAcceptByKindOf structures(structureMask(), KindOfMaskType());
            return nearestTarget(group, team, user, button, ENEMIES, {&structures});
        });
    });
    actions.setRow(TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_BUILDING_CLASS, [](ScriptAction& action) {
        const int32_t kind = intOf(action, 2);
        if (!isKindOfNumber(kind))
            return;
        useOnFoundTarget(action, [kind](AIGroup& group, GameTeam& team, Object& user, const CommandButton& button) {
            PartitionFilterAcceptByKindOf structures(structureMask(), KindOfMaskType());
            PartitionFilterAcceptByKindOf ofKind(kindMask(kind), KindOfMaskType());
            return nearestTarget(group, team, user, button, ENEMIES, {&structures, &ofKind});
        });
    });
    actions.setRow(TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_OBJECTTYPE, [](ScriptAction& action) {
        const AsciiString typeName = textOf(action, 2);
        useOnFoundTarget(action,
                         [&typeName](AIGroup& group, GameTeam& team, Object& user, const CommandButton& button) {
                             return nearestOfTypeOrList(group, team, user, button, typeName);
                         });
    });
}

// How many of `collected` members a percentage orders: rounded up with the base game's rules,
// truncated otherwise; kept inside 0..collected, a NaN percentage ordering none.
std::size_t partialCount(std::size_t collected, float percentage)
{
    const float share = static_cast<float>(collected) * (percentage / 100.0f);
    const float rounded = scriptsLikeValdors() ? std::ceil(share) : std::trunc(share);
    if (!(rounded > 0.0f))
        return 0;
    if (rounded >= static_cast<float>(collected))
        return collected;
    return static_cast<std::size_t>(rounded);
}

// Whether a team may hunt with the button; false after the refusal was reported or, for a special
// power without a template, silently.
bool mayHuntWith(const CommandButton& button)
{
    const CommandButtonDefinition& data = button.definition();
    bool accepted = false;
    switch (data.command) {
    case GUI_COMMAND_FIRE_WEAPON:
    case GUI_COMMAND_SWITCH_WEAPON: accepted = true; break;
    case GUI_COMMAND_SPECIAL_POWER:
        if (data.specialPower == nullptr)
            return false;
        accepted = (data.options & NEED_TARGET_OBJECT_OPTIONS) != 0;
        break;
    case GUI_COMMAND_HIJACK_VEHICLE:
    case GUI_COMMAND_CONVERT_TO_CARBOMB:
    case GUI_COMMAND_SABOTAGE_BUILDING: accepted = !scriptsLikeValdors(); break;
    default: break;
    }
    if (!accepted)
        debugMessage(std::string("ERROR-Team hunt with command button - cannot hunt with ability ") +
                     button.getName().str());
    return accepted;
}

void huntWith(const GameTeam& team, const CommandButton& button)
{
    static const NameKeyType huntKey = TheNameKeyGenerator->nameToKey("CommandButtonHuntUpdate");
    const std::string buttonName = button.getName().str();
    for (Object* member = team.getFirstMember(); member != nullptr;) {
        Object* next = member->getNextTeamMember();
        if (member->getAI() != nullptr) {
            const std::string typeName = member->getTemplate() != nullptr ? member->getTemplate()->getName().str() : "";
            if (!setHoldsButton(*member, &button))
                debugMessage("Error - Team hunt with command button - unit type '" + typeName +
                             "' is not valid for ability " + buttonName);
            else if (auto* hunt = dynamic_cast<CommandButtonHuntUpdate*>(member->findModuleByNameKey(huntKey)))
                hunt->setCommandButton(button.getName());
            else
                debugMessage("Error - Team hunt with command button - unit type '" + typeName +
                             "' requires CommandButtonHuntUpdate in .ini definition to hunt with " + buttonName);
        }
        member = next;
    }
}

void registerShareAndHunt(ScriptActions& actions)
{
    actions.setRow(TEAM_PARTIAL_USE_COMMANDBUTTON, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 1));
        const CommandButton* button = team != nullptr ? findLogicCommandButton(textOf(action, 2)) : nullptr;
        if (button == nullptr)
            return;
        std::vector<Object*> able;
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            if (button->isValidToUseOn(member, nullptr, nullptr, CMD_FROM_SCRIPT))
                able.push_back(member);
        const std::size_t count = partialCount(able.size(), realOf(action, 0));
        for (std::size_t i = 0; i < count; ++i)
            able[i]->doCommandButton(button, CMD_FROM_SCRIPT);
    });
    actions.setRow(TEAM_HUNT_WITH_COMMAND_BUTTON, [](ScriptAction& action) {
        GameTeam* team = findTeam(textOf(action, 0));
        const CommandButton* button = team != nullptr ? findLogicCommandButton(textOf(action, 1)) : nullptr;
        if (button != nullptr && mayHuntWith(*button))
            huntWith(*team, *button);
    });
}

// The named unit's module for the named power (null when any of the three is missing).
SpecialPowerModuleInterface* powerModule(const ScriptAction& action)
{
    Object* unit = findObject(textOf(action, 0));
    const SpecialPowerTemplate* power = unit != nullptr && TheSpecialPowerStore != nullptr
                                            ? TheSpecialPowerStore->findTemplate(textOf(action, 1))
                                            : nullptr;
    return power != nullptr ? unit->findSpecialPowerModule(power) : nullptr;
}

// `base` plus the seconds as frames, kept inside the frame range (a countdown set into the past is
// ready at once; one past the range never ends).
uint32_t framesAfter(int64_t base, int32_t seconds)
{
    const int64_t frame = base + static_cast<int64_t>(seconds) * FRAMES_PER_SECOND;
    if (frame < 0)
        return 0;
    if (frame > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frame);
}

void registerSpecialPowers(ScriptActions& actions)
{
    for (const bool pause : {true, false})
        actions.setRow(pause ? NAMED_STOP_SPECIAL_POWER_COUNTDOWN : NAMED_START_SPECIAL_POWER_COUNTDOWN,
                       [pause](ScriptAction& action) {
                           if (SpecialPowerModuleInterface* module = powerModule(action))
                               module->pauseCountdown(pause);
                       });
    actions.setRow(NAMED_SET_SPECIAL_POWER_COUNTDOWN, [](ScriptAction& action) {
        SpecialPowerModuleInterface* module = powerModule(action);
        if (module != nullptr && TheGameLogic != nullptr)
            module->setReadyFrame(framesAfter(TheGameLogic->getFrame(), intOf(action, 2)));
    });
    actions.setRow(NAMED_ADD_SPECIAL_POWER_COUNTDOWN, [](ScriptAction& action) {
        if (SpecialPowerModuleInterface* module = powerModule(action))
            module->setReadyFrame(framesAfter(module->getReadyFrame(), intOf(action, 2)));
    });
    actions.setRow(NAMED_FIRE_SPECIAL_POWER_AT_WAYPOINT, [](ScriptAction& action) {
        SpecialPowerModuleInterface* module = powerModule(action);
        const Waypoint* waypoint = module != nullptr ? findWaypoint(textOf(action, 2)) : nullptr;
        if (waypoint != nullptr)
            module->doSpecialPowerAtLocation(waypoint->getLocation(), SpecialPowerModuleInterface::NO_FACING,
                                             SCRIPT_POWER_OPTION);
    });
    actions.setRow(NAMED_FIRE_SPECIAL_POWER_AT_NAMED, [](ScriptAction& action) {
        SpecialPowerModuleInterface* module = powerModule(action);
        Object* target = module != nullptr ? findObject(textOf(action, 2)) : nullptr;
        if (target != nullptr)
            module->doSpecialPowerAtObject(target, SCRIPT_POWER_OPTION);
    });
}

} // namespace AbilityActions

void registerAbilityActions(ScriptActions& actions)
{
    AbilityActions::registerUnitButtons(actions);
    AbilityActions::registerTeamButtons(actions);
    AbilityActions::registerShareAndHunt(actions);
    AbilityActions::registerSpecialPowers(actions);
}
