/*
 * Puts a particle effect on the object at its first update, then disables nearby enemy infantry
 * and vehicles once the drop frame has come. The constructor fixes that frame, update sleeps until
 * it is reached and then calls doLeafletDrop at every run, and onDie calls the same method without
 * looking at the frame. Both paths share no "already dropped" mark, so a death after the drop
 * frame disables the targets once more.
 */
#include "GameEngine/GameLogic/Object/Behavior/LeafletDropBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <memory>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::kindOf;

} // namespace

void LeafletDropBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = LeafletDropBehaviorModuleData;
    static const FieldParse table[] = {
        {"Delay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, delay)},
        {"DisabledDuration", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, disabledDuration)},
        {"AffectRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, affectRadius)},
        {"LeafletFXParticleSystem", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, leafletFXParticleSystem)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

LeafletDropBehavior::LeafletDropBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // With a delay of 30, an object created on frame 200 drops from frame 230. The module still
    // wakes at once, because the first update has to request the effect before the wait begins.
    m_dropFrame = LogicHelpers::framesAfter(currentFrame(), getData().delay);
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

UpdateSleepTime LeafletDropBehavior::update()
{
    Object* object = getObject();
    const LeafletDropBehaviorModuleData& data = getData();
    if (!m_effectStarted) {
        // The request carries the id and a copy of the name instead of pointers, since the client
        // runs it later, when the object may be gone. The receiver is therefore tested inside the
        // lambda as well.
        if (!data.leafletFXParticleSystem.isEmpty() && TheLogicToClient != nullptr) {
            const ObjectID id = object->getID();
            const AsciiString name = data.leafletFXParticleSystem;
            TheLogicToClient->push([id, name] {
                if (TheParticleSystemRequestReceiver != nullptr)
                    TheParticleSystemRequestReceiver(id, name);
            });
        }
        // Set even when nothing was requested, so a missing client or an empty name is not tried
        // again.
        m_effectStarted = true;
    }
    const uint32_t now = currentFrame();
    // An update before the drop frame waits for it (sleeping for good would drop only on death).
    if (now < m_dropFrame)
        return static_cast<UpdateSleepTime>(std::min<uint32_t>(m_dropFrame - now, UPDATE_SLEEP_FOREVER));
    // Runs again at the next update, so targets that stay in range have their disabled time pushed
    // forward each time.
    doLeafletDrop();
    return UPDATE_SLEEP_NONE;
}

void LeafletDropBehavior::onDie(const DamageInfo&)
{
    doLeafletDrop();
}

void LeafletDropBehavior::doLeafletDrop()
{
    static const KindOfType infantry = kindOf("INFANTRY");
    static const KindOfType vehicle = kindOf("VEHICLE");
    Object* object = getObject();
    const LeafletDropBehaviorModuleData& data = getData();
    // A radius of zero or less turns the drop off altogether.
    if (object == nullptr || data.affectRadius <= 0.0f || ThePartitionManager == nullptr)
        return;
    // One end frame is worked out for all victims of this pass: on frame 230 with a duration of
    // 300 it is 530.
    const uint32_t until = LogicHelpers::framesAfter(currentFrame(), data.disabledDuration);
    std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearObject(
        *object, data.affectRadius, FROM_BOUNDINGSPHERE_3D, nullptr, ITER_FASTEST));
    for (Object* victim = near ? near->first() : nullptr; victim != nullptr; victim = near->next()) {
        // The relationship is asked from the victim's side, so it is the victim that must regard
        // the dropper as an enemy.
        if (victim == object || !(victim->hasKindOf(infantry) || victim->hasKindOf(vehicle)) ||
            victim->getRelationshipTo(object) != ENEMIES)
            continue;
        if (TheGameLogic != nullptr && TheGameLogic->isHostileActionBlockedByGracePeriod(victim, object, 0))
            continue;
        victim->setDisabledUntil(DISABLED_EMP, until);
    }
}

void LeafletDropBehavior::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    // The drop frame stands before the base part in both layouts, so the order here must stay as
    // it is for version 1 blocks to load.
    xfer.xferUnsignedInt(m_dropFrame);
    // The first layout left out UpdateModule's part: such a block leaves the wake of construction.
    if (version >= 2)
        UpdateModule::xfer(xfer);
}
