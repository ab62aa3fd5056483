/*
 * Holds the steps that falling buildings share: noticeStructureDeath at the start,
 * doStructurePhase at each phase and settleStructureRubble at the end. It keeps no progress of its
 * own, so the caller supplies the lists and the timing.
 */
#include "GameEngine/GameLogic/Object/Update/StructureFall.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace {

template <typename Record>
const Record* drawEntry(const std::vector<const Record*>& list)
{
    // The list must not be empty, as that would ask for the range 0 to -1; doStructurePhase tests
    // this before both calls. Three entries give an index of 0, 1 or 2, and the entry found may be
    // null.
    return list[static_cast<size_t>(getLogicRandomInt(0, static_cast<int>(list.size()) - 1, __FILE__, __LINE__))];
}

} // namespace

void doStructurePhase(const std::vector<const FXList*>* fx, const std::vector<const ObjectCreationList*>& ocl,
                      const Object& object, const Coord3D& position, float angle)
{
    // The entry is drawn before the client is tested, so the generator advances equally with and
    // without a client.
    if (fx != nullptr && !fx->empty())
        if (const FXList* entry = drawEntry(*fx); entry != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtPosition(entry, position);
    if (!ocl.empty())
        if (const ObjectCreationList* entry = drawEntry(ocl))
            entry->createAtPosition(&object, &position, nullptr, angle);
}

void settleStructureRubble(Object& object)
{
    static const LazyNameKey boneFXKey("BoneFXUpdate");
    if (auto* boneFX = dynamic_cast<BoneFXUpdate*>(object.findModuleByNameKey(boneFXKey.key())))
        boneFX->stopAllBoneFX();
    object.clearAndSetModelConditionState(ModelConditionFlags::bitOf("RUBBLE"),
                                          ModelConditionFlags::bitOf("POST_COLLAPSE"));
    // Keeps the facing and leaves the building upright, which matters after a topple has tilted
    // it.
    object.setFacingAngle(object.getOrientation());
    if (BodyModuleInterface* body = object.getBodyModule())
        body->refreshBodyParticleSystems();
}

void noticeStructureDeath(Object& object)
{
    markUnitAIDead(object);
    if (TheGameLogic != nullptr)
        TheGameLogic->deselectObject(&object, 0xFFFF, true);
}
