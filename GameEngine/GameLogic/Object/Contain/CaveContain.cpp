/*
 * Joins one cave object to the network of entrances that shares its index, and moves ownership of
 * the whole network as units enter and leave. network() looks the tracker up by m_caveIndex at
 * each call, so the order of index changes and tracker calls matters. Ownership changes go through
 * forEachCave, which visits the entrances the tracker lists and uses their CaveInterface to store
 * or clear the remembered team before the cave defects. An m_previousTeamID of 0 stands for no
 * remembered team.
 */
#include "GameEngine/GameLogic/Object/Contain/CaveContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

void CaveContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    OpenContainModuleData::buildFieldParse(chain);
    using D = CaveContainModuleData;
    static const FieldParse table[] = {
        {"CaveIndex", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, caveIndex)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

CaveContain::CaveContain(Thing* thing, const ModuleData* moduleData) : NetworkContain(thing, moduleData) {}

TunnelTracker* CaveContain::network() const
{
    return TheCaveSystem != nullptr ? TheCaveSystem->trackerForCaveIndex(m_caveIndex) : nullptr;
}

Team* CaveContain::previousTeam() const
{
    return m_previousTeamID != 0 && TheTeamFactory != nullptr ? TheTeamFactory->findTeamByID(m_previousTeamID)
                                                              : nullptr;
}

void CaveContain::setPreviousTeam(Team* team)
{
    m_previousTeamID = team != nullptr ? team->getTeamID() : 0;
}

template <typename Visit>
void CaveContain::forEachCave(Visit visit) const
{
    const TunnelTracker* tracker = network();
    if (tracker == nullptr || TheGameLogic == nullptr)
        return;
    // Works on a copy of the id list, so the loop is not disturbed if a visitor's change of sides
    // alters the tracker's list. Ids that find no object, or an object without a cave container,
    // are passed over.
    const ObjectIDList entrances = tracker->getTunnelIds();
    for (ObjectID id : entrances) {
        Object* cave = TheGameLogic->findObjectByID(id);
        ContainModuleInterface* contain = cave != nullptr ? cave->getContain() : nullptr;
        BehaviorModuleInterface* module = contain != nullptr ? contain->containModule() : nullptr;
        CaveInterface* entrance = module != nullptr ? module->getCaveContain() : nullptr;
        if (entrance != nullptr)
            visit(*cave, *entrance);
    }
}

void CaveContain::onCreate()
{
    // The type's index is just the starting value; changeCaveIndex can later give this object
    // another.
    m_caveIndex = getData().caveIndex;
}

void CaveContain::onBuildComplete()
{
    // Without a cave system the flag stays set, so a later call can still register. Once
    // registered, a repeated call does nothing.
    if (!m_needsRegistration || TheCaveSystem == nullptr)
        return;
    m_needsRegistration = false;
    TheCaveSystem->addCaveIndex(m_caveIndex);
    if (TunnelTracker* tracker = network())
        tracker->addTunnel(*getObject());
}

bool CaveContain::changeCaveIndex(int32_t newIndex)
{
    // Every refusal comes before the first change, so a false result leaves the cave in its old
    // network. Both 0 and MAX_CAVE_INDEX are accepted.
    if (TheCaveSystem == nullptr || newIndex < 0 || newIndex > CaveSystem::MAX_CAVE_INDEX ||
        !TheCaveSystem->canChangeCaveIndex(m_caveIndex, newIndex))
        return false;
    // Leaving must come before m_caveIndex changes, since network() would otherwise find the new
    // tracker.
    if (TunnelTracker* old = network())
        old->removeTunnel(*getObject());
    m_caveIndex = newIndex;
    TheCaveSystem->addCaveIndex(newIndex);
    // A cave not yet built joins its (new) network when it is complete.
    if (TunnelTracker* joined = network(); joined != nullptr && !m_needsRegistration)
        joined->addTunnel(*getObject());
    return true;
}

void CaveContain::onContaining(Object* object, bool wasSelected)
{
    NetworkContain::onContaining(object, wasSelected);
    recalcApparentControllingPlayer();
}

void CaveContain::onRemoving(Object* object)
{
    NetworkContain::onRemoving(object);
    if (getContainCount() != 0)
        return;
    if (getObject()->getTeam() != nullptr)
        returnNetworkToPreviousTeam();
    m_previousTeamID = 0;
    getObject()->clearModelConditionState(ModelConditionFlags::bitOf("GARRISONED"));
}

void CaveContain::returnNetworkToPreviousTeam()
{
    // Looked up before the loop, because the visits can reach this cave too and clear its own id.
    Team* previous = previousTeam();
    forEachCave([previous](Object& cave, CaveInterface& entrance) {
        entrance.setPreviousTeam(nullptr);
        if (previous != nullptr)
            cave.defect(previous, 0);
    });
}

void CaveContain::recalcApparentControllingPlayer()
{
    Object* self = getObject();
    if (m_previousTeamID == 0 && self->getTeam() != nullptr)
        m_previousTeamID = self->getTeam()->getTeamID();
    const uint32_t count = getContainCount();
    // The first entrant hands the network over; with two or more inside, the teams stay as they
    // are.
    if (count == 1) {
        const std::vector<Object*> inside = passengers();
        const Player* owner = inside.front()->getControllingPlayer();
        Team* team = owner != nullptr ? owner->getDefaultTeam() : nullptr;
        if (team == nullptr)
            return;
        forEachCave([team](Object& cave, CaveInterface& entrance) {
            // The old team is stored before the cave defects; afterwards getTeam() would give the
            // new one.
            entrance.setPreviousTeam(cave.getTeam());
            cave.defect(team, 0);
        });
    } else if (count == 0) {
        returnNetworkToPreviousTeam();
        m_previousTeamID = 0;
    }
}

void CaveContain::onDie(const DamageInfo& damage)
{
    Object* cave = getObject();
    // A cave under construction has not been added to a tracker yet, so there is nothing to take
    // out.
    if (!dieConditionsApply(getData().getDieMuxData(), *cave, damage) ||
        cave->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    if (TunnelTracker* tracker = network())
        tracker->removeTunnel(*cave);
}

void CaveContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<OpenContain>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    xfer.xferBool(m_needsRegistration);
    xfer.xferInt(m_caveIndex);
    if (loading && (m_caveIndex < 0 || m_caveIndex > CaveSystem::MAX_CAVE_INDEX))
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferUser(&m_previousTeamID, sizeof(m_previousTeamID));
    // A non-zero id must name an existing team at load time, so the teams have to be in place
    // before this runs.
    if (loading && m_previousTeamID != 0 && previousTeam() == nullptr)
        throw XFER_STATUS_BAD_VALUE;
}
