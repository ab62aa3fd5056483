/*
 * Decides at intervals whether an object belongs to a horde and shows the result through its decal
 * and its weapon bonus. update() picks the moment, decide() searches the surroundings and sets the
 * two membership flags, and update() then compares old and new membership to start a fade.
 * Neighbours influence each other through isCountedHordeMember(), which reads the flags of their
 * last decision, so a result can depend on which object decided first.
 */
#include "GameEngine/GameLogic/Object/Update/HordeUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <memory>

namespace {

// INI::parseNameIndex stores the position in this null-ended list, so HORDE becomes 0.
const char* const HORDE_ACTION_NAMES[] = {"HORDE", nullptr};

uint32_t hordeNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

void parseSubObjectNames(INI& ini, void*, void* store, const void*)
{
    // The store is the vector inside the module data. Names are appended, so a second
    // FlagSubObjectNames line adds to the first.
    auto& names = *static_cast<std::vector<AsciiString>*>(store);
    for (const char* token = ini.nextTokenOrNull(); token != nullptr; token = ini.nextTokenOrNull())
        names.push_back(AsciiString(token));
}

// The fade of the horde decal: in (to full opacity) or out, 0.03 a frame.
void fadeHordeDecal(const Object& object, bool in)
{
    if (TheLogicToClient == nullptr || object.getDrawable() == nullptr)
        return;
    DrawableRequest fade;
    fade.kind = DrawableRequest::SET_DECAL_FADE;
    fade.decalOpacity = in ? 1.0f : 0.0f;
    // At 0.03 a frame, the whole way between 0 and 1 takes about 34 frames. The sign of the step
    // must match the target opacity.
    fade.decalStep = in ? 0.03f : -0.03f;
    TheLogicToClient->drawableRequest(object.getDrawable(), fade);
}

} // namespace

void HordeUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = HordeUpdateModuleData;
    static const FieldParse table[] = {
        {"UpdateRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, updateRate)},
        {"KindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, kindOf)},
        {"Count", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, count)},
        {"Radius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, radius)},
        {"RubOffRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, rubOffRadius)},
        {"AlliesOnly", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, alliesOnly)},
        {"ExactMatch", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, exactMatch)},
        {"Action", &INI::parseNameIndex, HORDE_ACTION_NAMES, MODULE_DATA_OFFSET(D, action)},
        {"FlagSubObjectNames", &parseSubObjectNames, nullptr, MODULE_DATA_OFFSET(D, flagSubObjectNames)},
        {"AllowedNationalism", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, allowedNationalism)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

HordeUpdate::HordeUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    m_lastHordeRefreshFrame = hordeNow();
    const int32_t rate = static_cast<int32_t>(std::max<uint32_t>(getData().updateRate, 1));
    // The first wake-up is drawn from 1 to UpdateRate, which spreads the searches of objects
    // created on the same frame. The rate is raised to at least 1 so that the range is not empty.
    setWakeFrame(getObject(), getLogicRandomInt(1, rate, __FILE__, __LINE__));
}

void HordeUpdate::decide(Object& object)
{
    const Data& data = getData();
    m_lastHordeRefreshFrame = hordeNow();
    HordeFilterData filterData;
    filterData.kindOf = data.kindOf;
    filterData.alliesOnly = data.alliesOnly;
    filterData.exactMatch = data.exactMatch;
    PartitionFilterHordeMember filter(object, filterData);
    PartitionFilter* const filters[] = {&filter, nullptr};
    std::vector<Object*> members;
    if (ThePartitionManager != nullptr) {
        std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearObject(
            object, data.radius, FROM_BOUNDINGSPHERE_3D, filters, ITER_FASTEST));
        if (near)
            for (Object* other = near->first(); other != nullptr; other = near->next())
                members.push_back(other);
    }
    // The object itself is not among those found, hence Count - 1: a Count of 5 needs four others.
    // The cast to signed matters for a Count of 0, where the limit is -1; an unsigned comparison
    // would turn it into a huge number.
    if (static_cast<int32_t>(members.size()) < data.count - 1) {
        m_inHorde = false;
        m_trueHordeMember = false;
        // Rub-off looks only at the members already found. It does not chain: an object that joins
        // this way has m_trueHordeMember false, so its neighbours cannot join through it.
        for (Object* member : members) {
            const HordeUpdateInterface* horde = nullptr;
            for (BehaviorModule* module : member->getModules())
                if ((horde = module->getHordeUpdate()) != nullptr)
                    break;
            const float dx = member->getPosition()->x - object.getPosition()->x;
            const float dy = member->getPosition()->y - object.getPosition()->y;
            // Squared distances in x and y are compared, so a difference in height does not count
            // here.
            if (horde != nullptr && horde->isCountedHordeMember() &&
                dx * dx + dy * dy <= data.rubOffRadius * data.rubOffRadius) {
                m_inHorde = true;
                break;
            }
        }
    } else {
        m_inHorde = true;
        m_trueHordeMember = true;
    }
    // Runs after each decision, even when membership stayed the same.
    if (auto* ai = dynamic_cast<AIUpdate*>(object.getAI()))
        ai->evaluateMoraleBonus();
}

UpdateSleepTime HordeUpdate::update()
{
    Object* object = getObject();
    if (object == nullptr)
        return UPDATE_SLEEP_FOREVER;
    static const KindOfType infantryKind = KindOfMaskType::bitOf("INFANTRY");
    const bool infantry = object->hasKindOf(infantryKind);
    const bool wasInHorde = m_inHorde;
    // With a rate of 30 and a last decision on frame 100, a non-infantry object decides again on
    // frame 131. Infantry needs no such test because its sleep already spaces the updates.
    if (infantry || m_lastHordeRefreshFrame + getData().updateRate < hordeNow())
        decide(*object);
    // Only a change starts a fade, since a repeated request would restart nothing useful; a dead
    // object gets none.
    if (!object->isEffectivelyDead() && wasInHorde != m_inHorde)
        fadeHordeDecal(*object, m_inHorde);
    return infantry ? static_cast<UpdateSleepTime>(std::max<uint32_t>(getData().updateRate, 1)) : UPDATE_SLEEP_NONE;
}

void HordeUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_inHorde);
    xfer.xferBool(m_hasFlag);
    if (version >= 2) {
        xfer.xferBool(m_trueHordeMember);
        xfer.xferUnsignedInt(m_lastHordeRefreshFrame);
    }
}
