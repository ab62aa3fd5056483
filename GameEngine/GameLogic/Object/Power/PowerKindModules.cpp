/*
 * Carries out special powers: stealing cash, spawning creation lists, making objects defect,
 * raising bounties, launching, cleaning up, firing weapons and granting spy vision. Module data
 * classes add their own INI fields to those of the base class, and the modules read them through
 * getData when the power is used. Most entry points first refuse a disabled object or a null
 * target, then let SpecialPowerModule handle the use, and apply their own effect only if it
 * returned true. The effects mostly work through other systems, such as the player's money, the
 * object's AI, the terrain or another module of the same object.
 */
#include "GameEngine/GameLogic/Object/Power/PowerKindModules.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationHelpers.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"

#include <algorithm>

namespace {

// CreateLocation is parsed against this null-terminated list, so its order has to agree with the
// enum values that OCLSpecialPower::doSpecialPowerAtLocation switches on.
const char* const createLocationNames[] = {"CREATE_AT_EDGE_NEAR_SOURCE",
                                           "CREATE_AT_EDGE_NEAR_TARGET",
                                           "CREATE_AT_LOCATION",
                                           "USE_OWNER_OBJECT",
                                           "CREATE_ABOVE_LOCATION",
                                           "CREATE_AT_EDGE_FARTHEST_FROM_TARGET",
                                           nullptr};

// The clear-spot search around an OCLSpecialPower's target.
constexpr float PASSABLE_SEARCH_RADIUS = 500.0f;

constexpr Color GAINED_CASH_COLOUR = 0xFF00FF00u;
constexpr Color LOST_CASH_COLOUR = 0xFFFF0000u;

// "UpgradeMoneyAmount = <science> <amount>": one more pair.
void parseUpgradeMoneyAmount(INI& ini, void*, void* store, const void*)
{
    // The field's offset points at the vector itself. Repeated lines append to it and keep their
    // order from the INI file, which scienceKeyed later uses as priority.
    auto& pairs = *static_cast<std::vector<std::pair<ScienceType, int32_t>>*>(store);
    // The two tokens are read in separate statements because the order in which call arguments are
    // evaluated is unspecified; read inside emplace_back, science and amount could change places.
    const ScienceType science = INI::scanScienceToken(ini.nextToken());
    const int32_t amount = INI::scanIntToken(ini.nextToken());
    pairs.emplace_back(science, amount);
}

// "UpgradeOCL = <science> <creation list>": one more pair.
void parseUpgradeOCL(INI& ini, void*, void* store, const void*)
{
    auto& pairs = *static_cast<std::vector<std::pair<ScienceType, const ObjectCreationList*>>*>(store);
    const ScienceType science = INI::scanScienceToken(ini.nextToken());
    const AsciiString listName(ini.nextToken());
    pairs.emplace_back(science, findDefinition<ObjectCreationList>(DefinitionKind::OBJECT_CREATION_LIST, listName));
}

// The first pair whose science the player owns gives the value; else (or without a player) the
// single one.
template <typename Value>
Value scienceKeyed(const Player* player, const std::vector<std::pair<ScienceType, Value>>& pairs, Value single)
{
    // List order decides, not the size of the value. With pairs (A, 2000) and (B, 3000), a player
    // owning both sciences gets 2000, so the preferred entry has to stand first.
    if (player != nullptr)
        for (const auto& [science, value] : pairs)
            if (player->hasScience(science))
                return value;
    return single;
}

void showCashText(const char* label, uint32_t amount, const Object& at, float raise, Color colour)
{
    // Only the floating text depends on the client; the money in stealCash has already moved by
    // the time this is called.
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

// Returns what was really taken, which is 0 when either side has no controlling player or the
// victim's player is out of money. In those cases no text is shown and no academy record is made.
uint32_t stealCash(const Object& thief, const Object& victim, uint32_t most)
{
    Player* gainer = thief.getControllingPlayer();
    Player* loser = victim.getControllingPlayer();
    if (gainer == nullptr || loser == nullptr)
        return 0;
    // Limits the theft to what the loser has: with most at 1000 and 300 in hand, 300 is asked for.
    const uint32_t amount = std::min(most, loser->getMoneyAmount());
    if (amount == 0)
        return 0;
    const uint32_t taken = loser->withdrawMoney(amount, true);
    // The gainer is paid what the withdrawal returned, not what was asked for, so the theft cannot
    // create money. The academy record and both texts use the same figure.
    gainer->depositMoney(taken, true);
    gainer->addAcademyCashStolen(taken);
    showCashText("GUI:AddCash", taken, thief, 20.0f, GAINED_CASH_COLOUR);
    showCashText("GUI:LoseCash", taken, victim, 30.0f, LOST_CASH_COLOUR);
    return taken;
}

// --- SpecialAbility ---

bool SpecialAbility::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    // The null test comes first, so the base class is not asked to use the power on a missing
    // target.
    return target != nullptr && SpecialPowerModule::doSpecialPowerAtObject(target, commandOptions);
}

bool SpecialAbility::doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions)
{
    return position != nullptr && SpecialPowerModule::doSpecialPowerAtLocation(position, facing, commandOptions);
}

// --- CashHackSpecialPower ---

void CashHackSpecialPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The inherited fields go into the chain along with this class's own table, so one INI block
    // can set both. The offset of 0 fits because the table's offsets are already measured from
    // this data class.
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"UpgradeMoneyAmount", &parseUpgradeMoneyAmount, nullptr,
         MODULE_DATA_OFFSET(CashHackSpecialPowerModuleData, upgradeMoneyAmounts)},
        {"MoneyAmount", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(CashHackSpecialPowerModuleData, moneyAmount)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

int32_t CashHackSpecialPower::amountToSteal() const
{
    // Falls back to MoneyAmount when the player owns none of the listed sciences or the object has
    // no controlling player.
    return scienceKeyed(getObject()->getControllingPlayer(), getData().upgradeMoneyAmounts, getData().moneyAmount);
}

bool CashHackSpecialPower::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    Object* object = getObject();
    // The order of the tests matters: the base class is reached only with a working object and a
    // real target, and no money moves unless it accepts the use.
    if (object->isDisabled() || target == nullptr ||
        !SpecialPowerModule::doSpecialPowerAtObject(target, commandOptions))
        return false;
    // The stolen amount is not looked at, so the power counts as used even when the victim's
    // player had nothing to take.
    stealCash(*object, *target, static_cast<uint32_t>(amountToSteal()));
    return true;
}

// --- OCLSpecialPower ---

void OCLSpecialPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"UpgradeOCL", &parseUpgradeOCL, nullptr, MODULE_DATA_OFFSET(OCLSpecialPowerModuleData, upgradeOCLs)},
        {"OCL", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(OCLSpecialPowerModuleData, creationList)},
        {"CreateLocation", &INI::parseNameIndex, createLocationNames,
         MODULE_DATA_OFFSET(OCLSpecialPowerModuleData, createLocation)},
        {"ReferenceObject", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(OCLSpecialPowerModuleData, referenceObject)},
        {"OCLAdjustPositionToPassable", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(OCLSpecialPowerModuleData, adjustPositionToPassable)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

const ObjectCreationList* OCLSpecialPower::chooseList() const
{
    // May be null when neither a matching science nor the OCL field supplies a list; the callers
    // test for that and still report the power as used.
    return scienceKeyed(getObject()->getControllingPlayer(), getData().upgradeOCLs, getData().creationList);
}

bool OCLSpecialPower::isScriptOnly() const
{
    // A power that creates at its owner counts as script-only even when the base class says
    // otherwise.
    return SpecialPowerModule::isScriptOnly() || getData().createLocation == USE_OWNER_OBJECT;
}

const ThingTemplate* OCLSpecialPower::getReferenceThingTemplate() const
{
    if (TheThingFactory == nullptr || getData().referenceObject.isEmpty())
        return nullptr;
    return TheThingFactory->findTemplateByName(getData().referenceObject);
}

bool OCLSpecialPower::doSpecialPower(uint32_t commandOptions)
{
    Object* object = getObject();
    if (object->isDisabled())
        return false;
    // Used without a target, the power takes the object's own place as both start and target. The
    // base class is therefore called through its location form, with no facing.
    const Coord3D here = *object->getPosition();
    if (!SpecialPowerModule::doSpecialPowerAtLocation(&here, NO_FACING, commandOptions))
        return false;
    if (const ObjectCreationList* list = chooseList())
        list->createAtPosition(object, &here, &here);
    return true;
}

bool OCLSpecialPower::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    if (getObject()->isDisabled() || target == nullptr)
        return false;
    // Only the target's present position is passed on. The location form then applies the
    // passable-spot search and CreateLocation just as for a click on the ground, and the creation
    // list never learns which object was chosen.
    const Coord3D there = *target->getPosition();
    return doSpecialPowerAtLocation(&there, NO_FACING, commandOptions);
}

bool OCLSpecialPower::doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions)
{
    Object* object = getObject();
    if (object->isDisabled() || position == nullptr)
        return false;
    // Works on a copy, so the caller's position stays unchanged when the search below moves the
    // target.
    Coord3D target = *position;
    if (getData().adjustPositionToPassable && ThePartitionManager != nullptr) {
        SpotSearchOptions options;
        options.flags = SPOT_CLEAR_CELLS_ONLY;
        options.maxRadius = PASSABLE_SEARCH_RADIUS;
        Coord3D clear;
        // When no clear spot turns up within the radius, the original target is kept and the power
        // still goes ahead.
        if (ThePartitionManager->findClearPositionInRings(&target, &options, &clear))
            target = clear;
    }
    // Comes after the adjustment so that the base class and the creation list work with the same
    // place.
    if (!SpecialPowerModule::doSpecialPowerAtLocation(&target, facing, commandOptions))
        return false;
    const ObjectCreationList* list = chooseList();
    // Start is where the creation begins and target is where it is meant to go. The cases below
    // change only start, so a case that leaves it alone creates right at the target.
    Coord3D start = target;
    switch (getData().createLocation) {
    case CREATE_AT_EDGE_NEAR_SOURCE:
        // The edge point is chosen by the object's position here and by the target in the next
        // case. Without terrain logic start stays at the target.
        if (TheTerrainLogic != nullptr)
            TheTerrainLogic->findClosestEdgePoint(&start, *object->getPosition());
        break;
    case CREATE_AT_EDGE_NEAR_TARGET:
        if (TheTerrainLogic != nullptr)
            TheTerrainLogic->findClosestEdgePoint(&start, target);
        break;
    case CREATE_AT_LOCATION: break;
    case USE_OWNER_OBJECT:
        // Returns from inside the switch because this case passes the target as both points and
        // leaves out the facing, unlike the shared call at the end.
        if (list != nullptr)
            list->createAtPosition(object, &target, &target);
        return true;
    // Only the start is raised; the target keeps its own height, so what is created begins above
    // the place it is meant for.
    case CREATE_ABOVE_LOCATION: start.z += OCLSpecialPowerModuleData::RAISED_START_HEIGHT; break;
    case CREATE_AT_EDGE_FARTHEST_FROM_TARGET:
        if (TheTerrainLogic != nullptr)
            TheTerrainLogic->findFarthestEdgePoint(&start, target);
        // Added after the edge search so that the raise applies to the edge point's height. It is
        // applied without terrain logic too, which then gives the same start as
        // CREATE_ABOVE_LOCATION.
        start.z += OCLSpecialPowerModuleData::RAISED_START_HEIGHT;
        break;
    default: return true;
    }
    if (list != nullptr)
        list->createAtPosition(object, &start, &target, facing);
    return true;
}

// --- DefectorSpecialPower ---

void DefectorSpecialPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"FatCursorRadius", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(DefectorSpecialPowerModuleData, fatCursorRadius)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool DefectorSpecialPower::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    Object* object = getObject();
    if (object->isDisabled() || target == nullptr ||
        !SpecialPowerModule::doSpecialPowerAtObject(target, commandOptions))
        return false;
    const Player* player = object->getControllingPlayer();
    const SpecialPowerTemplate* power = getSpecialPowerTemplate();
    // The target joins the default team of the power's owner. The detection time is read through
    // finalOverride, so a definition that overrides the template decides it. Without a player or a
    // template the target keeps its side, yet the use still counts.
    if (player != nullptr && power != nullptr)
        target->defect(player->getDefaultTeam(), power->finalOverride()->definition().detectionTime);
    return true;
}

// --- CashBountyPower ---

void CashBountyPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"Bounty", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(CashBountyPowerModuleData, bounty)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void CashBountyPower::raiseBounty(Player& player) const
{
    // The bounty can only rise here: a player at 0.2 stays there when a module with 0.1 reports
    // in. Several such objects therefore do not add up, and the order in which they appear does
    // not matter.
    player.setCashBountyPercent(std::max(player.getCashBountyPercent(), getData().bounty));
}

void CashBountyPower::onObjectCreated()
{
    Player* player = getObject()->getControllingPlayer();
    const SpecialPowerTemplate* power = getSpecialPowerTemplate();
    // A new object raises the bounty only if its player already owns the required science. A
    // player without it gets the bounty through onSpecialPowerCreation, which makes no such test.
    if (player != nullptr && power != nullptr && player->hasScience(power->getRequiredScience()))
        raiseBounty(*player);
}

void CashBountyPower::onSpecialPowerCreation()
{
    SpecialPowerModule::onSpecialPowerCreation();
    if (Player* player = getObject()->getControllingPlayer())
        raiseBounty(*player);
}

// --- BaikonurLaunchPower ---

void BaikonurLaunchPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"DetonationObject", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(BaikonurLaunchPowerModuleData, detonationObject)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool BaikonurLaunchPower::doSpecialPower(uint32_t commandOptions)
{
    Object* object = getObject();
    if (object->isDisabled() || !SpecialPowerModule::doSpecialPower(commandOptions))
        return false;
    // The name is looked up once, on the first use, and the bit is kept for later calls by any
    // object.
    static const int doorOpening = ModelConditionFlags::bitOf("DOOR_1_OPENING");
    object->setModelConditionState(doorOpening);
    return true;
}

bool BaikonurLaunchPower::doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions)
{
    Object* object = getObject();
    if (object->isDisabled() || position == nullptr ||
        !SpecialPowerModule::doSpecialPowerAtLocation(position, facing, commandOptions))
        return false;
    // The location form creates the detonation object, while the form without a target only sets
    // the door's model state. With no factory or no template of that name nothing is created, but
    // the use still returns true.
    const ThingTemplate* detonation =
        TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(getData().detonationObject) : nullptr;
    if (detonation != nullptr)
        if (Object* created = TheThingFactory->createObject(detonation, object->getTeam()))
            created->setPosition(*position);
    return true;
}

// --- CleanupAreaPower ---

void CleanupAreaPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"MaxMoveDistanceFromLocation", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(CleanupAreaPowerModuleData, maxMoveDistanceFromLocation)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool CleanupAreaPower::doSpecialPowerAtLocation(const Coord3D* position, float, uint32_t)
{
    Object* object = getObject();
    if (object->isDisabled() || position == nullptr)
        return false;
    // The work is done by another module of the same object; this power only hands it the centre
    // and the distance limit. Without that module the power returns false.
    auto* cleanup = findModuleInterface<CleanupHazardUpdateInterface>(*object, "CleanupHazardUpdate");
    if (cleanup == nullptr)
        return false;
    cleanup->setCleanupAreaParameters(*position, getData().maxMoveDistanceFromLocation);
    return true;
}

// --- FireWeaponPower ---

void FireWeaponPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"MaxShotsToFire", &INI::parseUnsignedInt, nullptr,
         MODULE_DATA_OFFSET(FireWeaponPowerModuleData, maxShotsToFire)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void FireWeaponPower::fireAt(Object* target, const Coord3D& position)
{
    Object* object = getObject();
    // Reloading comes before the attack order so that the shots start from full ammunition. It
    // happens even if the object turns out to have no command interface.
    object->reloadAllAmmo(true);
    AICommandInterface* commands = commandInterfaceOf(*object);
    if (commands == nullptr)
        return;
    // The limit is stored unsigned but the commands take a signed count, hence the cast.
    const auto shots = static_cast<int32_t>(getData().maxShotsToFire);
    if (target != nullptr)
        commands->commandAttackObject(target, shots, CMD_FROM_AI);
    else
        commands->issuePositionCommand(position, shots, CMD_FROM_AI);
    // The turrets are aimed separately from the attack order, and only when the AI is an AIUpdate;
    // with another kind of AI, or none, the order alone stands. Indices 0 and 1 are both set, to
    // the object if there is one and to the position otherwise.
    if (auto* ai = dynamic_cast<AIUpdate*>(object->getAI()))
        for (int32_t turret = 0; turret < 2; ++turret) {
            if (target != nullptr)
                ai->setTurretTargetObject(turret, target, false);
            else
                ai->setTurretTargetPosition(turret, &position);
        }
}

bool FireWeaponPower::doSpecialPower(uint32_t commandOptions)
{
    Object* object = getObject();
    if (object->isDisabled() || !SpecialPowerModule::doSpecialPower(commandOptions))
        return false;
    // With no target given, the object is ordered to attack its own position.
    fireAt(nullptr, *object->getPosition());
    return true;
}

bool FireWeaponPower::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    if (getObject()->isDisabled() || target == nullptr ||
        !SpecialPowerModule::doSpecialPowerAtObject(target, commandOptions))
        return false;
    // The position goes along because fireAt requires one, but with a target present only the
    // target is used.
    fireAt(target, *target->getPosition());
    return true;
}

bool FireWeaponPower::doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions)
{
    if (getObject()->isDisabled() || position == nullptr ||
        !SpecialPowerModule::doSpecialPowerAtLocation(position, facing, commandOptions))
        return false;
    fireAt(nullptr, *position);
    return true;
}

// --- SpyVisionSpecialPower ---

void SpyVisionSpecialPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    SpecialPowerModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"BaseDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SpyVisionSpecialPowerModuleData, baseDuration)},
        {"BonusDurationPerCaptured", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SpyVisionSpecialPowerModuleData, bonusDurationPerCaptured)},
        {"MaxDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SpyVisionSpecialPowerModuleData, maxDuration)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

uint32_t SpyVisionSpecialPower::getVisionDuration() const
{
    const SpyVisionSpecialPowerModuleData& data = getData();
    const ContainModuleInterface* contain = getObject()->getContain();
    // An object that cannot contain anything gets the base duration as it is, without the limit
    // below.
    if (contain == nullptr)
        return data.baseDuration;
    // Counts what is inside at the moment of use. With a base of 900 frames, a bonus of 150 and 4
    // contained, the result is 1500; a maximum of 1200 cuts it to 1200, while a maximum of 0 means
    // no limit.
    const uint32_t duration = data.baseDuration + data.bonusDurationPerCaptured * contain->getContainCount();
    return data.maxDuration == 0 ? duration : std::min(duration, data.maxDuration);
}

bool SpyVisionSpecialPower::doSpecialPower(uint32_t commandOptions)
{
    if (getObject()->isDisabled() || !SpecialPowerModule::doSpecialPower(commandOptions))
        return false;
    for (BehaviorModule* module : getObject()->getModules())
        if (SpyVisionUpdate* vision = module->getSpyVisionUpdate()) {
            vision->activateSpyVision(getVisionDuration());
            // Only the first spy vision module is started; any further ones on the object are left
            // alone.
            break;
        }
    return true;
}
