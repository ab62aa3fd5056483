/*
 * Runs a building's collapse as a small state machine that sleeps until the building dies. onDie
 * moves it from idle to waiting and wakes update, which then runs every frame through waiting and
 * sinking until the drawable's offset has reached the building's height, and sleeps again. Delays,
 * burst kinds and list entries are drawn from the logic generator, so the order of those draws is
 * part of the game's result. The drawable only receives offset requests, and nothing is read back
 * from it.
 */
#include "GameEngine/GameLogic/Object/Update/StructureCollapseUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

using LogicHelpers::currentFrame;

namespace {

// A name's index here becomes the index into the phase lists, so the order must match
// StructureCollapsePhase: "BURST" parses to 2, which is SC_PHASE_BURST. The closing null ends the
// list.
const char* const collapsePhaseNames[] = {"INITIAL", "DELAY", "BURST", "FINAL", nullptr};

template <typename Record, DefinitionKind Kind>
void parseCollapseLists(INI& ini, void*, void* store, const void*)
{
    // The "OCL" and "FXList" rows both pass the offset of the whole lists struct, so Kind picks
    // the member to fill here.
    auto& lists = *static_cast<StructurePhaseLists<SC_PHASE_COUNT>*>(store);
    if constexpr (Kind == DefinitionKind::FX_LIST)
        parseStructurePhaseLine<FXList>(ini, lists.fx.data(), collapsePhaseNames, Kind);
    else
        parseStructurePhaseLine<ObjectCreationList>(ini, lists.ocl.data(), collapsePhaseNames, Kind);
}

uint32_t drawDelay(uint32_t lo, uint32_t hi)
{
    return static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(lo), static_cast<int>(hi), __FILE__, __LINE__));
}

} // namespace

void StructureCollapseUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = StructureCollapseUpdateModuleData;
    static const FieldParse table[] = {
        {"MinCollapseDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, minCollapseDelay)},
        {"MaxCollapseDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, maxCollapseDelay)},
        {"MinBurstDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, minBurstDelay)},
        {"MaxBurstDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, maxBurstDelay)},
        {"CollapseDamping", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, collapseDamping)},
        {"MaxShudder", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, maxShudder)},
        {"BigBurstFrequency", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, bigBurstFrequency)},
        {"OCL", &parseCollapseLists<ObjectCreationList, DefinitionKind::OBJECT_CREATION_LIST>, nullptr,
         MODULE_DATA_OFFSET(D, lists)},
        {"FXList", &parseCollapseLists<FXList, DefinitionKind::FX_LIST>, nullptr, MODULE_DATA_OFFSET(D, lists)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // The offsets in the DieMux table are relative to DieMuxData, so they are shifted by that
    // member's place in this class.
    chain.add(DieMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, dieMuxData));
}

StructureCollapseUpdate::StructureCollapseUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void StructureCollapseUpdate::doPhase(StructureCollapsePhase phase) const
{
    // The position is the object's own, which sinking never changes, so late bursts still appear
    // where the building stood and not at the sunk depth.
    const Object& object = *getObject();
    doStructurePhase(&getData().lists.fx[phase], getData().lists.ocl[phase], object, *object.getPosition(),
                     object.getOrientation());
}

void StructureCollapseUpdate::shake(float depth, bool still) const
{
    // Without a client the request is dropped and the collapse runs on unchanged, as no state here
    // depends on it.
    if (TheLogicToClient == nullptr)
        return;
    DrawableRequest request;
    request.kind = DrawableRequest::SET_EXTRA_TRANSLATION;
    request.transform[11] = depth;
    request.shudder = still ? 0.0f : getData().maxShudder;
    TheLogicToClient->drawableRequest(getObject()->getDrawable(), request);
}

void StructureCollapseUpdate::onDie(const DamageInfo& damage)
{
    Object& object = *getObject();
    // A death that the die conditions reject leaves the module idle and asleep.
    if (!dieConditionsApply(getData().getDieMuxData(), object, damage))
        return;
    noticeStructureDeath(object);
    const Data& data = getData();
    // A death on frame 100 with a drawn delay of 30 gives 130: update switches to sinking on that
    // frame and takes the first sinking step on 131.
    m_collapseFrame = currentFrame() + drawDelay(data.minCollapseDelay, data.maxCollapseDelay);
    doPhase(SC_PHASE_INITIAL);
    m_state = COLLAPSE_WAITING;
    m_sinkDepth = 0.0f;
    // The constructor put the module to sleep for good, so without this wake the collapse would
    // never advance.
    setWakeFrame(&object, UPDATE_SLEEP_NONE);
}

UpdateSleepTime StructureCollapseUpdate::update()
{
    const Data& data = getData();
    const uint32_t now = currentFrame();
    switch (m_state) {
    case COLLAPSE_WAITING:
        shake(0.0f, false);
        if (now >= m_collapseFrame) {
            m_state = COLLAPSE_SINKING;
            doPhase(SC_PHASE_BURST);
            m_nextBurstFrame = now + drawDelay(data.minBurstDelay, data.maxBurstDelay);
        }
        return UPDATE_SLEEP_NONE;
    case COLLAPSE_SINKING: {
        // The depth moves by the old speed before the speed grows. Gravity has to be negative for
        // the building to go down: from speed 0, with gravity -1 and damping 0.5, the depth runs
        // 0, -0.5, -1.5 while the speed becomes 0.5, 1.0, 1.5.
        m_sinkDepth -= m_sinkSpeed;
        m_sinkSpeed =
            static_cast<float>(static_cast<double>(m_sinkSpeed) - (1.0 - static_cast<double>(data.collapseDamping)) *
                                                                      static_cast<double>(globalGravity()));
        shake(m_sinkDepth, false);
        if (now >= m_nextBurstFrame) {
            const bool big = getLogicRandomInt(1, data.bigBurstFrequency, __FILE__, __LINE__) == 1;
            doPhase(big ? SC_PHASE_BURST : SC_PHASE_DELAY);
            // The next burst counts from the scheduled frame, not from the current one, so the
            // drawn intervals add up exactly.
            m_nextBurstFrame += drawDelay(data.minBurstDelay, data.maxBurstDelay);
        }
        Object& object = *getObject();
        // A building 30 high is down once the depth is -30 or lower, when its top has reached the
        // height of its position.
        if (m_sinkDepth + object.getTemplate()->getTemplateGeometryInfo().getMaxHeightAbovePosition() <= 0.0f) {
            m_state = COLLAPSE_DONE;
            doPhase(SC_PHASE_FINAL);
            settleStructureRubble(object);
            // Takes back the sunk offset and the shudder, so that the rubble is drawn at the
            // object's real position.
            shake(0.0f, true);
            return UPDATE_SLEEP_FOREVER;
        }
        return UPDATE_SLEEP_NONE;
    }
    default: return UPDATE_SLEEP_FOREVER;
    }
}

void StructureCollapseUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_collapseFrame);
    xfer.xferUnsignedInt(m_nextBurstFrame);
    int32_t state = m_state;
    xfer.xferInt(state);
    // Checked before the cast, so a damaged save is refused instead of putting an unknown state
    // into the switch in update.
    if (state < COLLAPSE_IDLE || state > COLLAPSE_DONE)
        throw SAVE_CODE_INVALID_DATA;
    m_state = static_cast<CollapseState>(state);
    xfer.xferReal(m_sinkSpeed);
    xfer.xferReal(m_sinkDepth);
}
