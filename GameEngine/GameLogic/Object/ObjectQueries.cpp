// Object: geometry, layer, radar, transport, health box and bone queries.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>

namespace {

using LogicHelpers::kindOf;

} // namespace

// Answers questions about where an object stands, how it shows on radar and in the health display,
// what it carries and where its model's bones are, with a few small setters alongside. Most
// answers are worked out on each call from the object's template, geometry, container or AI, and
// fall back to a plain default when that part is missing. The world-space bone queries share
// findBoneInWorld, which places a model bone by the object's transform. Container queries go
// through the contained-items list, which may be null.
float Object::calculateHeightAboveTerrain() const
{
    if (TheTerrainLogic == nullptr)
        return Thing::calculateHeightAboveTerrain();
    // The height is taken from the surface of the object's own layer at its x and y, so the result
    // changes with m_layer even when the position does not.
    const Coord3D* position = getPosition();
    return position->z - TheTerrainLogic->getLayerHeight(position->x, position->y, m_layer);
}

void Object::setGeometryInfoZ(float height)
{
    // The drawable is told after the change, so the request follows the new height.
    m_geometryInfo.setMaxHeightAbovePosition(height);
    tellDrawable(DrawableRequest::GEOMETRY_CHANGED);
}

void Object::setLayer(int32_t layer)
{
    // Setting the same layer again leaves the pathfinder's cells untouched.
    if (layer == m_layer)
        return;
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    // The cells come out while m_layer still holds the old layer and go back after it changes.
    // Swapping these steps would have the pathfinder remove the object under a layer it was not
    // entered on.
    if (pathfinder != nullptr)
        pathfinder->removeObjectCells(*this);
    m_layer = layer;
    if (pathfinder != nullptr)
        pathfinder->updateObjectCells(*this, *getPosition());
}

RadarPriorityType Object::getRadarPriority() const
{
    // A car bomb counts as a unit whatever its template says.
    if (testStatus(OBJECT_STATUS_IS_CARBOMB))
        return RADAR_PRIORITY_UNIT;
    const ThingTemplate* thing = resolvedTemplate();
    RadarPriorityType priority = thing != nullptr ? thing->getDefaultRadarPriority() : RADAR_PRIORITY_INVALID;
    static const KindOfType capturable = kindOf("CAPTURABLE");
    // The structure fallback applies only when the template gives no priority, or there is no
    // template; an explicit template priority is kept.
    if (priority == RADAR_PRIORITY_INVALID &&
        ((m_contain != nullptr && m_contain->isGarrisonable()) || hasKindOf(capturable)))
        priority = RADAR_PRIORITY_STRUCTURE;
    return priority;
}

int32_t Object::totalTransportSlotCount() const
{
    // Such a container counts for what it carries, not for its own slots: passengers of 1 and 3
    // slots give 4, and an empty one gives 0. The call recurses, so nested containers of this kind
    // are summed too.
    if (m_contain != nullptr && m_contain->isSpecialOverlordStyleContainer()) {
        int32_t count = 0;
        if (const std::list<Object*>* contained = m_contain->getContainedItemsList())
            for (const Object* passenger : *contained)
                count += passenger->totalTransportSlotCount();
        return count;
    }
    const ThingTemplate* thing = resolvedTemplate();
    return thing != nullptr ? thing->getRawTransportSlotCount() : 0;
}

bool Object::isHeroOrHoldsHero() const
{
    static const KindOfType hero = kindOf("HERO");
    if (hasKindOf(hero))
        return true;
    // Looks one level down only: a hero inside a passenger's own container is not found.
    if (m_contain != nullptr)
        if (const std::list<Object*>* contained = m_contain->getContainedItemsList())
            return std::any_of(contained->begin(), contained->end(),
                               [](const Object* passenger) { return passenger->hasKindOf(hero); });
    return false;
}

float Object::getCarrierDeckHeight() const
{
    const Object* producer = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_producerID) : nullptr;
    if (producer == nullptr)
        return 0.0f;
    // The first module with a parking place decides; without a producer or such a module the
    // offset is 0.
    for (BehaviorModule* module : producer->getModules())
        if (ParkingPlaceBehaviorInterface* parking = module->getParkingPlace())
            return parking->getLandingDeckHeightOffset();
    return 0.0f;
}

void Object::getHealthBoxPosition(Coord3D& position) const
{
    static const KindOfType mobNexus = kindOf("MOB_NEXUS");
    position = *getPosition();
    // With z = 5, a height of 20 and no custom offset the box sits at 35, or at 55 for a mob
    // nexus.
    position.z += m_geometryInfo.getMaxHeightAbovePosition() + 10.0f;
    position.x += m_healthBoxOffset.x;
    position.y += m_healthBoxOffset.y;
    position.z += m_healthBoxOffset.z;
    if (hasKindOf(mobNexus))
        position.z += 20.0f;
}

bool Object::getHealthBoxDimensions(float& height, float& width) const
{
    static const KindOfType ignored = kindOf("IGNORED_IN_GUI");
    if (hasKindOf(ignored)) {
        height = 0.0f;
        width = 0.0f;
        return false;
    }
    height = 3.0f;
    // Radii of 12 and 12 give a footprint of 24 and a width of 48. The clamp keeps the final width
    // between 40 and 300.
    const float footprint =
        std::clamp(m_geometryInfo.getMajorRadius() + m_geometryInfo.getMinorRadius(), 20.0f, 150.0f);
    width = std::max(20.0f, 2.0f * footprint);
    return true;
}

bool Object::findBoneInWorld(const AsciiString& boneName, Matrix3D& transform) const
{
    // The bone is read into a local matrix, so the caller's transform stays unchanged when the
    // lookup fails.
    Matrix3D local;
    if (TheBoneSource == nullptr || !TheBoneSource->findBone(*getTemplate(), m_modelConditions, boneName, local))
        return false;
    // The object's matrix stands on the left: the bone's model-space placement applies first, then
    // the object's. Matrix order matters here.
    transform = *getTransformMatrix() * local;
    return true;
}

bool Object::getSingleBonePosition(const AsciiString& boneName, Coord3D* position, Matrix3D* transform) const
{
    Matrix3D world;
    const bool found = findBoneInWorld(boneName, world);
    // A missing bone still fills both outputs, with the object's own transform and position; only
    // the return value tells the caller.
    if (!found)
        world = *getTransformMatrix();
    if (position != nullptr) {
        const Vector3 translation = world.Get_Translation();
        *position = found ? Coord3D{translation.X, translation.Y, translation.Z} : *getPosition();
    }
    if (transform != nullptr)
        *transform = world;
    return found;
}

int32_t Object::getBonePositions(const AsciiString& bonePrefix, int32_t maxBones, Coord3D* positions,
                                 Matrix3D* transforms, bool convertToWorld) const
{
    if (TheBoneSource == nullptr)
        return 0;
    int32_t count = 0;
    for (; count < maxBones; ++count) {
        AsciiString name;
        // Bone names count from 01 while the arrays count from 0: the third bone, ending in 03,
        // lands in index 2. The first missing number ends the search.
        name.format("%s%02d", bonePrefix.str(), count + 1);
        Matrix3D bone;
        if (!TheBoneSource->findBone(*getTemplate(), m_modelConditions, name, bone))
            break;
        // Without conversion the results stay in model space.
        if (convertToWorld)
            bone = *getTransformMatrix() * bone;
        if (positions != nullptr) {
            const Vector3 translation = bone.Get_Translation();
            positions[count] = {translation.X, translation.Y, translation.Z};
        }
        if (transforms != nullptr)
            transforms[count] = bone;
    }
    return count;
}

bool Object::getTurretBonePosition(int32_t turret, const AsciiString& boneName, Coord3D* position,
                                   Matrix3D* transform) const
{
    float angle = 0.0f;
    float pitch = 0.0f;
    // A turret without rest angles fails here, before the bone is looked up. Unlike
    // getSingleBonePosition, a failure leaves both outputs unwritten.
    if (TheBoneSource == nullptr ||
        !TheBoneSource->getTurretRestAngles(*getTemplate(), m_modelConditions, turret, angle, pitch))
        return false;
    Matrix3D world;
    if (!findBoneInWorld(boneName, world))
        return false;
    if (position != nullptr) {
        const Vector3 translation = world.Get_Translation();
        *position = {translation.X, translation.Y, translation.Z};
    }
    if (transform != nullptr)
        *transform = world;
    return true;
}

void Object::clearAndSetModelConditionState(int clearBit, int setBit)
{
    ModelConditionFlags clear;
    ModelConditionFlags set;
    clear.set(clearBit);
    set.set(setBit);
    changeModelConditions(clear, set);
}

bool Object::isUsingAirLocomotor() const
{
    const Locomotor* locomotor = m_ai != nullptr ? m_ai->getCurLocomotor() : nullptr;
    // Tests one bit of the surface mask, so a locomotor that is also legal on other surfaces still
    // counts as air.
    return locomotor != nullptr && (locomotor->getLegalSurfaces() & LOCOMOTORSURFACE_AIR) != 0;
}
