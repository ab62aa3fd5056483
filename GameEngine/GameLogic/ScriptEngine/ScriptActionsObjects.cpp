// Actions that create objects on teams and change single units: attack priorities, attitudes,
// evacuation, contained objects, warehouse cash, cave networks, topple directions, the move to the
// nearest object of a type, and the object-panel flags.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <list>
#include <string>
#include <vector>

namespace ObjectActions {

using namespace ScriptActionType;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

using ScriptActionSupport::positionOf;
using ScriptActionSupport::scriptEngine;

// In the unit actions below that use this helper, parameter 0 is the unit's name. The result can
// be null, and each handler tests it.
Object* namedUnit(const ScriptAction& action)
{
    return ScriptActionSupport::objectNamed(textOf(action, 0));
}

// An object without an AI, or with one that takes no commands, gives null, because dynamic_cast
// passes a null pointer through.
AICommandInterface* ordersOf(Object& object)
{
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

// --- Creation ---

// The team of that name; a prototype without a team gets an active instance. None: the debug
// window hears of it.
Team* resolveCreationTeam(GameScriptEngine& engine, const AsciiString& teamName)
{
    if (Team* team = engine.findTeam(teamName))
        return team;
    // The prototype is looked up first, so a team is only created for a name the factory knows. If
    // the creation fails, control falls through to the warning below.
    if (TeamFactory* factory = TheTeamFactory)
        if (factory->findPrototype(teamName) != nullptr)
            if (Team* made = factory->createActiveTeam(teamName))
                return made;
    // The warning goes out as two messages, the fixed text and then the team name.
    engine.appendDebugMessage(AsciiString("***WARNING - Team not found:***"), false);
    engine.appendDebugMessage(teamName, true);
    return nullptr;
}

// False (with the message) when a living object holds the name; `previous` gets the object found.
bool nameIsFree(GameScriptEngine& engine, const AsciiString& name, Object*& previous)
{
    // `previous` is set on every path. A dead holder does not block the name, and the caller hands
    // it to registerName, which then treats the name as one to be taken over.
    previous = engine.findObject(name);
    if (previous == nullptr || previous->isEffectivelyDead())
        return true;
    const std::string text =
        std::string("WARNING - Object with name ") + name.str() + " already exists. Failed Create.";
    engine.appendDebugMessage(AsciiString(text.c_str()), false);
    return false;
}

// The object of the type made on the team; null when either is unknown or nothing was made.
Object* createOnTeam(GameScriptEngine& engine, const AsciiString& typeName, const AsciiString& teamName)
{
    // The team is resolved before the type, so an unknown team is reported even if the type is
    // unknown too. It also means that a team instance may be made for a type that then turns out
    // not to exist.
    Team* team = resolveCreationTeam(engine, teamName);
    if (team == nullptr || TheThingFactory == nullptr)
        return nullptr;
    // An unknown type gives null without a debug message, unlike an unknown team.
    const ThingTemplate* type = TheThingFactory->findTemplateByName(typeName);
    return type != nullptr ? TheThingFactory->createObject(type, team) : nullptr;
}

// The new object takes the name: over a dead holder's entry, else as a new entry.
void registerName(GameScriptEngine& engine, Object& object, const AsciiString& name, const Object* previous)
{
    // The second test catches a name whose holder findObject no longer returns but which the
    // engine still knows as dead. In both cases the existing entry is handed to the new object; a
    // name never used before takes the other branch.
    if (previous != nullptr || engine.isNamedObjectDead(name)) {
        engine.giveObjectScriptName(name, &object);
    } else {
        // The name has to be set first, because reassignDeadObjectName receives only the object
        // and no separate name.
        object.setName(name);
        engine.reassignDeadObjectName(&object);
    }
    logFormat(LogCategory::Logic, LogLevel::Info, "script created %s (object %u of type %s)", name.str(),
              static_cast<unsigned>(object.getID()),
              object.getTemplate() != nullptr ? object.getTemplate()->getName().str() : "");
}

// --- Unit properties ---

// Every object the container holds is killed; the ids are taken first, as a kill may change the
// container's list.
void killContainedObjects(Object& unit)
{
    ContainModuleInterface* contain = unit.getContain();
    if (contain == nullptr)
        return;
    // IDs are collected instead of pointers, because an object may be gone by the time its turn
    // comes in the loop at the end.
    std::vector<ObjectID> held;
    // A container may offer its list directly; when it returns null, the objects are collected
    // through its iteration callback instead. Both ways fill the same vector and skip null
    // entries.
    if (const std::list<Object*>* list = contain->getContainedItemsList()) {
        for (const Object* object : *list)
            if (object != nullptr)
                held.push_back(object->getID());
    } else {
        // The lambda captures nothing, so the vector reaches it through the userData pointer and
        // is cast back inside.
        contain->iterateContained(
            [](Object* object, void* userData) {
                if (object != nullptr)
                    static_cast<std::vector<ObjectID>*>(userData)->push_back(object->getID());
            },
            &held, false);
    }
    // Each ID is looked up again just before the kill, so an object that an earlier kill already
    // removed is skipped.
    for (ObjectID id : held)
        if (Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr)
            object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

// Only structures are handled. One with an AI is ordered to evacuate by a script command, and one
// without has its container emptied directly.
void exitSpecificBuilding(Object& unit)
{
    // The kind is looked up once, on the first call, and kept for all later ones.
    static const KindOfType structure = LogicHelpers::kindOf("STRUCTURE");
    if (!unit.hasKindOf(structure))
        return;
    if (unit.getAI() != nullptr) {
        // The normal locomotor set is chosen before the order is given.
        if (AIUpdate* ai = aiUpdateOf(&unit))
            ai->chooseLocomotorSet(LOCOMOTORSET_NORMAL);
        if (AICommandInterface* orders = ordersOf(unit))
            orders->dispatchCommand(AICommandRecord(AICMD_EVACUATE, CMD_FROM_SCRIPT));
        // A structure with an AI is finished here, so removeAllContained below is reached only by
        // structures without one.
        return;
    }
    if (ContainModuleInterface* contain = unit.getContain())
        contain->removeAllContained(false);
}

void setWarehouseCash(Object& unit, int32_t cash)
{
    // The key is made on the first call and kept, so the name key generator must exist by then.
    // The dynamic_cast leaves units without such a module unchanged.
    static const NameKeyType warehouse = TheNameKeyGenerator->nameToKey("SupplyWarehouseDockUpdate");
    if (auto* dock = dynamic_cast<SupplyWarehouseDockUpdate*>(unit.findModuleByNameKey(warehouse)))
        dock->setCashValue(cash);
}

// The first module that is a cave takes the index; the cave refuses indices its system refuses.
void setCaveIndex(Object& unit, int32_t index)
{
    // The loop passes over null modules and those that are no cave. The result of the index change
    // is discarded, so a refused index leaves no trace here.
    for (BehaviorModule* module : unit.getModules())
        if (CaveInterface* cave = module != nullptr ? module->getCaveContain() : nullptr) {
            (void)cave->changeCaveIndex(index);
            return;
        }
}

// The object nearest to `from` of the type inside the area with the reference's map status.
Object* nearestOfType(const ThingTemplate* type, const PolygonTrigger* area, const Object& reference,
                      const Coord3D& from, float* distance)
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    // The filters live on the stack and are passed by pointer, so they must stay in scope until
    // the search returns.
    PartitionFilterThing ofType(type, true);
    PartitionFilterPolygonTrigger inside(area);
    PartitionFilterSameMapStatus sameStatus(reference);
    // No count goes with the array; the closing null marks its end, so a new filter belongs before
    // it.
    PartitionFilter* filters[] = {&ofType, &inside, &sameStatus, nullptr};
    // Distance is measured in 2D between centres, so height plays no part. `distance` may be null
    // when the caller does not need the value, as in the search for a single type.
    return ThePartitionManager->closestObjectToPosition(from, 1000000.0f, FROM_CENTER_2D, filters, distance);
}

// The nearest object of the named type, or of any type of the list of that name; `useLists` false
// takes single types only.
Object* nearestOfTypeOrList(GameScriptEngine& engine, const AsciiString& typeName, const PolygonTrigger* area,
                            const Object& reference, const Coord3D& from, bool useLists)
{
    if (TheThingFactory == nullptr)
        return nullptr;
    // A type takes precedence over a list of the same name. Once the type is known its result is
    // final: if no such object is in the area, null is returned and no list is tried.
    if (const ThingTemplate* type = TheThingFactory->findTemplateByName(typeName))
        return nearestOfType(type, area, reference, from, nullptr);
    const ObjectTypes* list = useLists ? engine.getObjectTypeList(typeName) : nullptr;
    if (list == nullptr)
        return nullptr;
    // The nearest object over all listed types is kept. With distances 40, 25 and 25 the second is
    // the result: 25 is less than 40, and the strict comparison lets the earlier one win a tie.
    Object* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const AsciiString& listed : list->typeNames()) {
        const ThingTemplate* type = TheThingFactory->findTemplateByName(listed);
        // A listed name that matches no type is skipped, and the remaining names still count.
        if (type == nullptr)
            continue;
        float distance = 0.0f;
        Object* found = nearestOfType(type, area, reference, from, &distance);
        // The null test lets the first object found win whatever its distance; without it the
        // starting distance of 0 would reject every candidate.
        if (found != nullptr && (nearest == nullptr || distance < nearestDistance)) {
            nearest = found;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The locomotor set is chosen before the move order is issued. Each step is skipped on its own
// when the unit's AI does not offer that interface.
void moveTo(Object& unit, Object& target)
{
    if (AIUpdate* ai = aiUpdateOf(&unit))
        ai->chooseLocomotorSet(LOCOMOTORSET_NORMAL);
    if (AICommandInterface* orders = ordersOf(unit))
        orders->commandMoveToObject(&target, CMD_FROM_SCRIPT);
}

// The flag changes both move actions: the unit version then ignores type lists, and the team
// version searches separately for each member. Without global data it counts as off.
bool scriptsLikeValdors()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->scriptsLikeValdors;
}

} // namespace ObjectActions

// The steps run from check to creation, naming and placing. A name held by a living object stops
// the action before anything is made.
void ScriptActions::doCreateObjectAtWaypoint(const AsciiString& name, const AsciiString& typeName,
                                             const AsciiString& teamName, const AsciiString& waypointName)
{
    GameScriptEngine* engine = ObjectActions::scriptEngine();
    if (engine == nullptr)
        return;
    Object* previous = nullptr;
    if (!ObjectActions::nameIsFree(*engine, name, previous))
        return;
    Object* made = ObjectActions::createOnTeam(*engine, typeName, teamName);
    if (made == nullptr)
        return;
    // An object created without a name gets no entry in the engine's name records.
    if (name != m_emptyName)
        ObjectActions::registerName(*engine, *made, name, previous);
    // An unknown waypoint does not undo the creation: the object stays, with its name, where
    // createObject put it.
    if (const Waypoint* waypoint =
            TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(waypointName) : nullptr)
        made->setPosition(*waypoint->getLocation());
}

// Differs from the waypoint version in taking an angle and a position directly and in treating
// blast craters specially.
void ScriptActions::doCreateObjectAtPosition(const AsciiString& name, const AsciiString& typeName,
                                             const AsciiString& teamName, const Coord3D& position, float angle)
{
    GameScriptEngine* engine = ObjectActions::scriptEngine();
    if (engine == nullptr)
        return;
    // Worked out once and used twice, so an unnamed object skips both the name check and the
    // registration.
    const bool named = name != m_emptyName;
    Object* previous = nullptr;
    if (named && !ObjectActions::nameIsFree(*engine, name, previous))
        return;
    Object* made = ObjectActions::createOnTeam(*engine, typeName, teamName);
    if (made == nullptr)
        return;
    if (named)
        ObjectActions::registerName(*engine, *made, name, previous);
    made->setFacingAngle(angle);
    made->setPosition(position);
    static const KindOfType crater = LogicHelpers::kindOf("BLAST_CRATER");
    // This follows setPosition because the crater is formed from the placed object. The terrain is
    // changed first and the pathfinder told afterwards, so that it updates its obstacles with the
    // object in place.
    if (made->hasKindOf(crater) && TheTerrainLogic != nullptr) {
        TheTerrainLogic->createCraterInTerrain(*made);
        if (Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr)
            pathfinder->updateObstacleForObject(*made, true);
    }
}

// Flag names are compared exactly, including case and the space in "AI Recruitable". An unknown
// name changes nothing and is not reported.
void ScriptActions::doAffectObjectPanelFlag(Object& object, const AsciiString& flagName, bool value)
{
    const std::string flag = flagName.str();
    if (flag == "Enabled") {
        // The status bit says the opposite of the flag: Enabled = true clears DISABLED and false
        // sets it. Powered works the same way, while Unsellable and Player Targetable are passed
        // on as they are.
        object.setScriptStatus(Object::SCRIPT_STATUS_DISABLED, !value);
    } else if (flag == "Powered") {
        object.setScriptStatus(Object::SCRIPT_STATUS_UNPOWERED, !value);
    } else if (flag == "Indestructible") {
        // This is a property of the body and not a script status, so an object without a body
        // module is left alone.
        if (BodyModuleInterface* body = object.getBodyModule())
            body->setIndestructible(value);
    } else if (flag == "Unsellable") {
        object.setScriptStatus(Object::SCRIPT_STATUS_UNSELLABLE, value);
    } else if (flag == "Selectable") {
        // setSelectable is called only for a real change, so repeating the action does not trigger
        // it again.
        if (value != object.isSelectable())
            object.setSelectable(value);
    } else if (flag == "AI Recruitable") {
        if (AIUpdateInterface* ai = object.getAI())
            ai->setRecruitable(value);
    } else if (flag == "Player Targetable") {
        object.setScriptStatus(Object::SCRIPT_STATUS_TARGETABLE, value);
    }
}

void ScriptActions::doUnitMoveTowardsNearestObjectType(const AsciiString& unitName, const AsciiString& typeName,
                                                       const AsciiString& areaName)
{
    GameScriptEngine* engine = ObjectActions::scriptEngine();
    Object* unit = engine != nullptr ? engine->findObject(unitName) : nullptr;
    const PolygonTrigger* area = engine != nullptr ? engine->findTriggerArea(areaName) : nullptr;
    // The unit needs an AI to follow the order, and an unknown area ends the action instead of
    // widening the search to the whole map.
    if (unit == nullptr || unit->getAI() == nullptr || area == nullptr)
        return;
    // Lists are allowed only while scriptsLikeValdors is off. The search starts at the unit's own
    // position, and the unit also supplies the map status to match.
    if (Object* target = ObjectActions::nearestOfTypeOrList(*engine, typeName, area, *unit, *unit->getPosition(),
                                                            !ObjectActions::scriptsLikeValdors()))
        ObjectActions::moveTo(*unit, *target);
}

// There are two modes. With scriptsLikeValdors each member gets its own target of a single type;
// otherwise one target, possibly from a type list, is found and the whole team is sent to it.
void ScriptActions::doTeamMoveTowardsNearestObjectType(const AsciiString& teamName, const AsciiString& typeName,
                                                       const AsciiString& areaName)
{
    GameScriptEngine* engine = ObjectActions::scriptEngine();
    auto* team = dynamic_cast<GameTeam*>(engine != nullptr ? engine->findTeam(teamName) : nullptr);
    const PolygonTrigger* area = engine != nullptr ? engine->findTriggerArea(areaName) : nullptr;
    if (team == nullptr || area == nullptr || team->getFirstMember() == nullptr || TheThingFactory == nullptr)
        return;
    if (ObjectActions::scriptsLikeValdors()) {
        // Each member heads for the object nearest to itself; the first that finds none ends it.
        const ThingTemplate* type = TheThingFactory->findTemplateByName(typeName);
        // Only a single type is looked up in this mode, so the name of a type list ends the action
        // here.
        if (type == nullptr)
            return;
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
            // A member without an AI is passed over and the search goes on, whereas a member that
            // finds no target ends the action. Orders already given to earlier members stand.
            if (member->getAI() == nullptr)
                continue;
            Object* target = ObjectActions::nearestOfType(type, area, *member, *member->getPosition(), nullptr);
            if (target == nullptr)
                return;
            ObjectActions::moveTo(*member, *target);
        }
        return;
    }
    // One object for the whole team, searched from the first member's position.
    Object* reference = team->getFirstMember();
    // This picks the first member with an AI, or the last member when none has one. It serves only
    // for the map status; the starting point of the search comes from firstMemberPosition.
    for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        reference = member;
        if (member->getAI() != nullptr)
            break;
    }
    const Coord3D* from = team->firstMemberPosition();
    Object* target = from != nullptr
                         ? ObjectActions::nearestOfTypeOrList(*engine, typeName, area, *reference, *from, true)
                         : nullptr;
    if (target == nullptr)
        return;
    // The loop ends at the first member without an AI, unlike the mode above, which skips such
    // members. With an AI on the first and third members only, just the first is sent.
    for (Object* member = team->getFirstMember(); member != nullptr && member->getAI() != nullptr;
         member = member->getNextTeamMember())
        ObjectActions::moveTo(*member, *target);
}

namespace ObjectActions {

// The handlers hold `actions` by reference, and their rows are set in that same object, so the
// reference is good as long as the rows are used from there.
void registerCreationActionRowsIn(ScriptActions& actions)
{
    actions.setRow(CREATE_NAMED_ON_TEAM_AT_WAYPOINT, [&actions](ScriptAction& action) {
        actions.doCreateObjectAtWaypoint(textOf(action, 0), textOf(action, 1), textOf(action, 2), textOf(action, 3));
    });
    // Without a name parameter the others move down by one: type, team and waypoint are 0, 1 and 2
    // here but 1, 2 and 3 in the named version.
    actions.setRow(CREATE_UNNAMED_ON_TEAM_AT_WAYPOINT, [&actions](ScriptAction& action) {
        actions.doCreateObjectAtWaypoint(actions.emptyName(), textOf(action, 0), textOf(action, 1), textOf(action, 2));
    });
    actions.setRow(CREATE_OBJECT, [&actions](ScriptAction& action) {
        actions.doCreateObjectAtPosition(actions.emptyName(), textOf(action, 0), textOf(action, 1),
                                         positionOf(action, 2), realOf(action, 3));
    });
    // The same shift applies to this pair: the position is parameter 3 and the angle 4 here,
    // against 2 and 3 for CREATE_OBJECT.
    actions.setRow(UNIT_SPAWN_NAMED_LOCATION_ORIENTATION, [&actions](ScriptAction& action) {
        actions.doCreateObjectAtPosition(textOf(action, 0), textOf(action, 1), textOf(action, 2), positionOf(action, 3),
                                         realOf(action, 4));
    });
}

// Most handlers resolve the unit by name when they run and do nothing if it is not found, so a
// script may name a unit that has not been created yet or has already gone.
void registerUnitPropertyActionRowsIn(ScriptActions& actions)
{
    actions.setRow(NAMED_APPLY_ATTACK_PRIORITY_SET, [](ScriptAction& action) {
        Object* unit = namedUnit(action);
        AIUpdate* ai = unit != nullptr ? aiUpdateOf(unit) : nullptr;
        if (ai != nullptr)
            ai->setAttackPriorityInfo(scriptEngine()->findAttackPrioritySet(textOf(action, 1)));
    });
    actions.setRow(NAMED_SET_ATTITUDE, [](ScriptAction& action) {
        Object* unit = namedUnit(action);
        // The attitude number is passed to the AI as it stands, without a range check here.
        if (unit != nullptr && unit->getAI() != nullptr)
            unit->getAI()->setAttitude(intOf(action, 1));
    });
    actions.setRow(EXIT_SPECIFIC_BUILDING, [](ScriptAction& action) {
        if (Object* unit = namedUnit(action))
            exitSpecificBuilding(*unit);
    });
    actions.setRow(UNIT_DESTROY_ALL_CONTAINED, [](ScriptAction& action) {
        if (Object* unit = namedUnit(action))
            killContainedObjects(*unit);
    });
    actions.setRow(WAREHOUSE_SET_VALUE, [](ScriptAction& action) {
        if (Object* unit = namedUnit(action))
            setWarehouseCash(*unit, intOf(action, 1));
    });
    actions.setRow(SET_CAVE_INDEX, [](ScriptAction& action) {
        if (Object* unit = namedUnit(action))
            setCaveIndex(*unit, intOf(action, 1));
    });
    actions.setRow(NAMED_SET_TOPPLE_DIRECTION, [](ScriptAction& action) {
        // The direction is stored with the engine under the name, and the unit itself is not
        // looked up here. The pointer refers to a local and is valid only during the call.
        if (GameScriptEngine* engine = scriptEngine()) {
            const Coord3D direction = positionOf(action, 1);
            engine->setToppleDirectionFor(textOf(action, 0), &direction);
        }
    });
    actions.setRow(UNIT_MOVE_TOWARDS_NEAREST_OBJECT_TYPE, [&actions](ScriptAction& action) {
        actions.doUnitMoveTowardsNearestObjectType(textOf(action, 0), textOf(action, 1), textOf(action, 2));
    });
    actions.setRow(TEAM_MOVE_TOWARDS_NEAREST_OBJECT_TYPE, [&actions](ScriptAction& action) {
        actions.doTeamMoveTowardsNearestObjectType(textOf(action, 0), textOf(action, 1), textOf(action, 2));
    });
    // The flag's value is an integer parameter; any nonzero number counts as true.
    actions.setRow(UNIT_AFFECT_OBJECT_PANEL_FLAGS, [&actions](ScriptAction& action) {
        if (Object* unit = namedUnit(action))
            actions.doAffectObjectPanelFlag(*unit, textOf(action, 1), intOf(action, 2) != 0);
    });
    actions.setRow(TEAM_AFFECT_OBJECT_PANEL_FLAGS, [&actions](ScriptAction& action) {
        GameScriptEngine* engine = scriptEngine();
        Team* team = engine != nullptr ? engine->findTeam(textOf(action, 0)) : nullptr;
        if (team == nullptr)
            return;
        // Every member gets the flag through the same function as a single unit, so members a flag
        // does not apply to, such as those without an AI for "AI Recruitable", are simply left
        // unchanged.
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            actions.doAffectObjectPanelFlag(*member, textOf(action, 1), intOf(action, 2) != 0);
    });
}

} // namespace ObjectActions

void registerCreationActionRows(ScriptActions& actions)
{
    ObjectActions::registerCreationActionRowsIn(actions);
}
void registerUnitPropertyActionRows(ScriptActions& actions)
{
    ObjectActions::registerUnitPropertyActionRowsIn(actions);
}
