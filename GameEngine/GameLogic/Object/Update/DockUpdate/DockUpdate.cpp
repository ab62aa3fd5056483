/*
 * Queues dockers at an object and gives the dock to one at a time. A docker reserves a waiting
 * place, reports through onApproachReached() that it stands there and moves up towards place 0;
 * update() names one such docker as m_activeDocker, and isClearToEnter() is true for that one
 * alone before onEnter(), onDock() and onExit() follow. The places live in three lists that share
 * one index (position, occupant, reached flag), so whatever resizes one has to resize the others.
 * The dock stays taken until onExit(), cancelDock() or an update() that finds the docker dead or
 * gone.
 */
#include "GameEngine/GameLogic/Object/Update/DockUpdate/DockUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const int MOVING = ModelConditionFlags::bitOf("MOVING");
const int DOCKING = ModelConditionFlags::bitOf("DOCKING");
const int DOCKING_BEGINNING = ModelConditionFlags::bitOf("DOCKING_BEGINNING");
const int DOCKING_ACTIVE = ModelConditionFlags::bitOf("DOCKING_ACTIVE");
const int DOCKING_ENDING = ModelConditionFlags::bitOf("DOCKING_ENDING");

ModelConditionFlags flagsOf(std::initializer_list<int> bits)
{
    ModelConditionFlags flags;
    for (int bit : bits)
        flags.set(bit);
    return flags;
}

Object* findDocker(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Places beyond the counts of the other two lists, or a count no definition allows.
void checkLoadedCount(int32_t count, int32_t expected)
{
    if (count != expected)
        throw SAVE_CODE_INVALID_DATA;
}

} // namespace

void DockUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"NumberApproachPositions", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(DockUpdateModuleData, numberApproachPositions)},
        {"AllowsPassthrough", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(DockUpdateModuleData, allowsPassthrough)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

DockUpdate::DockUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    m_numberApproachPositions = getDockData().numberApproachPositions;
    const int32_t places = isDynamic() ? DYNAMIC_APPROACH_START : std::max(m_numberApproachPositions, 0);
    m_approachPositions.assign(static_cast<std::size_t>(places), Coord3D{});
    m_approachOccupants.assign(static_cast<std::size_t>(places), INVALID_ID);
    m_approachReached.assign(static_cast<std::size_t>(places), false);
}

void DockUpdate::loadDockPositions() const
{
    // The bones are looked up once, at the first request. The flag is saved with the positions, so
    // a dock saved after that keeps them on load.
    if (m_positionsLoaded)
        return;
    const Object* owner = getObject();
    static const KindOfType ignoreBones = KindOfMaskType::bitOf("IGNORE_DOCKING_BONES");
    // With this kind the three positions stay as they are and the bone count is 0, which makes
    // computeApproachPosition() derive the waiting spot from the docker's direction.
    if (owner->hasKindOf(ignoreBones)) {
        m_numberApproachBones = 0;
    } else {
        // The bones in the owner's frame, as the logic's bone source poses them (0 0 0 when missing).
        const auto localBone = [owner](const char* name, Coord3D& position) {
            Matrix3D bone;
            position = {0.0f, 0.0f, 0.0f};
            if (TheBoneSource != nullptr &&
                TheBoneSource->findBone(*owner->getTemplate(), owner->getModelConditionFlags(), AsciiString(name),
                                        bone)) {
                const Vector3 local = bone.Get_Translation();
                position = {local.X, local.Y, local.Z};
            }
        };
        localBone("DockStart", m_enterPosition);
        localBone("DockAction", m_dockPosition);
        localBone("DockEnd", m_exitPosition);
        if (isDynamic()) {
            m_numberApproachBones = 0;
        } else {
            Coord3D bones[MAX_APPROACH_BONES]{};
            // A dock with more places than MAX_APPROACH_BONES asks only for that many, the size of
            // the array. Places beyond the bones found keep the zero offset, which is the owner's
            // own origin.
            const int32_t wanted = std::min(m_numberApproachPositions, MAX_APPROACH_BONES);
            m_numberApproachBones = owner->getBonePositions(AsciiString("DockWaiting"), wanted, bones, nullptr, false);
            for (int32_t i = 0; i < m_numberApproachBones && i < static_cast<int32_t>(m_approachPositions.size()); ++i)
                m_approachPositions[static_cast<std::size_t>(i)] = bones[i];
        }
    }
    m_positionsLoaded = true;
}

Coord3D DockUpdate::toWorld(const Coord3D& local) const
{
    Coord3D world;
    getObject()->transformPoint(&local, &world);
    return world;
}

bool DockUpdate::hasDockStart() const
{
    loadDockPositions();
    // A missing DockStart leaves 0 0 0, so that value stands for no bone. All three position
    // getters rest on this one test, even when the other two bones exist.
    return m_enterPosition.x != 0.0f || m_enterPosition.y != 0.0f || m_enterPosition.z != 0.0f;
}

bool DockUpdate::isClearToApproach(const Object& docker) const
{
    // A dynamic dock can add a place in reserveApproachPosition(), so it is not full.
    if (isDynamic())
        return true;
    for (ObjectID occupant : m_approachOccupants)
        if (occupant == INVALID_ID || occupant == docker.getID())
            return true;
    return false;
}

bool DockUpdate::reserveApproachPosition(Object& docker, Coord3D& position, int32_t& index)
{
    loadDockPositions();
    int32_t chosen = -1;
    // The docker's own place is looked for first, so asking twice yields the same place and not a
    // second one. With occupants 7, none, 9, docker 9 gets index 2 again and docker 5 gets index
    // 1.
    for (std::size_t i = 0; i < m_approachOccupants.size(); ++i)
        if (m_approachOccupants[i] == docker.getID()) {
            chosen = static_cast<int32_t>(i);
            break;
        }
    for (std::size_t i = 0; chosen < 0 && i < m_approachOccupants.size(); ++i)
        if (m_approachOccupants[i] == INVALID_ID)
            chosen = static_cast<int32_t>(i);
    if (chosen < 0) {
        // A fixed dock that is full refuses and leaves position and index untouched.
        if (!isDynamic())
            return false;
        m_approachPositions.push_back(Coord3D{});
        m_approachOccupants.push_back(INVALID_ID);
        m_approachReached.push_back(false);
        chosen = static_cast<int32_t>(m_approachOccupants.size()) - 1;
    }
    m_approachOccupants[static_cast<std::size_t>(chosen)] = docker.getID();
    position = computeApproachPosition(chosen, docker);
    index = chosen;
    return true;
}

bool DockUpdate::advanceApproachPosition(Object& docker, Coord3D& position, int32_t& index)
{
    if (index <= 0 || index >= getApproachPositionCount())
        return false;
    const auto front = static_cast<std::size_t>(index - 1);
    if (m_approachOccupants[front] != INVALID_ID)
        return false;
    // The caller's index has to be the docker's own place, since the place left is emptied without
    // a look at its occupant; isClearToAdvance() tests that. From index 2 the docker takes place
    // 1, frees place 2 and gets index 1 back. The reached flag starts over, so the docker must
    // report its arrival again before it can advance or be picked by update().
    m_approachOccupants[front] = docker.getID();
    m_approachReached[front] = false;
    m_approachOccupants[front + 1] = INVALID_ID;
    m_approachReached[front + 1] = false;
    index -= 1;
    position = computeApproachPosition(index, docker);
    return true;
}

bool DockUpdate::isClearToEnter(const Object& docker) const
{
    // A docker cannot claim the dock by asking; it waits until update() has picked it.
    return m_activeDocker == docker.getID();
}

bool DockUpdate::isClearToAdvance(const Object& docker, int32_t index) const
{
    if (index < 1 || index >= getApproachPositionCount())
        return false;
    const auto place = static_cast<std::size_t>(index);
    return m_approachOccupants[place] == docker.getID() && m_approachReached[place] &&
           m_approachOccupants[place - 1] == INVALID_ID;
}

Coord3D DockUpdate::computeApproachPosition(int32_t index, const Object& docker) const
{
    const Object* owner = getObject();
    Coord3D point = toWorld(m_approachPositions[static_cast<std::size_t>(index)]);
    // Without waiting bones the point moves from the owner towards the docker by half the owner's
    // major radius: with radius 40 and distance 100, step is 0.5 * 40 / 100 = 0.2, and 0.2 of the
    // direction is 20 units. At distance 0 there is no direction and the point stays.
    if (m_numberApproachBones <= 0) {
        const Coord3D& from = *owner->getPosition();
        const Coord3D& to = *docker.getPosition();
        Coord3D direction{to.x - from.x, to.y - from.y, to.z - from.z};
        const float length =
            std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (length > 0.0f) {
            const float step = 0.5f * owner->getGeometryInfo().getMajorRadius() / length;
            point.x += direction.x * step;
            point.y += direction.y * step;
            point.z += direction.z * step;
        }
    }
    if (ThePartitionManager == nullptr)
        return point;
    SpotSearchOptions options;
    options.minRadius = 0.0f;
    options.maxRadius = 100.0f;
    // The angle is drawn from the logic's random numbers, so two calls for one place can give
    // different spots, and an added call shifts the draws that follow it.
    options.startAngle = getLogicRandomReal(0.0f, TWO_PI);
    options.placedObject = &docker;
    // The owner does not block the spot of a flyer, which may wait above it.
    if (docker.isUsingAirLocomotor())
        options.ignoredObject = owner;
    Coord3D clear;
    // When no clear spot lies within 100 units, the docker gets the unchecked point rather than a
    // failure.
    return ThePartitionManager->findClearPositionInRings(&point, &options, &clear) ? clear : point;
}

void DockUpdate::getEnterPosition(const Object& docker, Coord3D& position) const
{
    // Without a dock start a flyer heads for the owner's position, while a ground docker enters
    // from where it stands.
    if (hasDockStart())
        position = toWorld(m_enterPosition);
    else
        position = docker.isUsingAirLocomotor() ? *getObject()->getPosition() : *docker.getPosition();
}

void DockUpdate::getDockPosition(const Object& docker, Coord3D& position) const
{
    position = hasDockStart() ? toWorld(m_dockPosition) : *docker.getPosition();
}

void DockUpdate::getExitPosition(const Object& docker, Coord3D& position) const
{
    position = hasDockStart() ? toWorld(m_exitPosition) : *docker.getPosition();
}

void DockUpdate::onApproachReached(Object& docker)
{
    for (std::size_t i = 0; i < m_approachOccupants.size(); ++i)
        if (m_approachOccupants[i] == docker.getID())
            m_approachReached[i] = true;
}

void DockUpdate::changeDockingConditions(Object* object, const ModelConditionFlags& clear,
                                         const ModelConditionFlags& set)
{
    if (object != nullptr)
        object->changeModelConditions(clear, set);
}

void DockUpdate::freePlacesOf(ObjectID docker)
{
    for (std::size_t i = 0; i < m_approachOccupants.size(); ++i)
        if (m_approachOccupants[i] == docker) {
            m_approachOccupants[i] = INVALID_ID;
            m_approachReached[i] = false;
        }
}

void DockUpdate::onEnter(Object& docker)
{
    const ModelConditionFlags clear = flagsOf({DOCKING_ENDING});
    const ModelConditionFlags set = flagsOf({DOCKING, DOCKING_BEGINNING});
    changeDockingConditions(getObject(), clear, set);
    changeDockingConditions(&docker, clear, set);
    m_dockerInside = true;
    // The waiting place opens to others as soon as this docker is inside, while m_activeDocker
    // still holds the dock. Were the place kept, its reached flag would let update() pick the same
    // docker again after onExit().
    freePlacesOf(docker.getID());
}

void DockUpdate::onDock(Object& docker)
{
    const ModelConditionFlags clear = flagsOf({DOCKING_BEGINNING});
    const ModelConditionFlags set = flagsOf({DOCKING_ACTIVE});
    changeDockingConditions(getObject(), clear, set);
    changeDockingConditions(&docker, clear, set);
}

void DockUpdate::onExit(Object& docker)
{
    const ModelConditionFlags clear = flagsOf({DOCKING, DOCKING_ACTIVE});
    // DOCKING_ENDING stays set after the exit; the owner's next onEnter() takes it off.
    const ModelConditionFlags set = flagsOf({DOCKING_ENDING});
    changeDockingConditions(getObject(), clear, set);
    changeDockingConditions(&docker, clear, set);
    m_dockerInside = false;
    if (m_activeDocker == docker.getID())
        m_activeDocker = INVALID_ID;
}

void DockUpdate::cancelDock(Object& docker)
{
    const ObjectID id = docker.getID();
    freePlacesOf(id);
    // A docker that only waited gives up its place and nothing more; clearing the owner's
    // conditions here would disturb the docker that has the dock.
    if (m_activeDocker != id)
        return;
    m_activeDocker = INVALID_ID;
    m_dockerInside = false;
    const ModelConditionFlags clear = flagsOf({DOCKING, DOCKING_BEGINNING, DOCKING_ACTIVE, DOCKING_ENDING});
    changeDockingConditions(getObject(), clear, ModelConditionFlags());
    // The docker may be on its way out of the world.
    changeDockingConditions(findDocker(id), clear, ModelConditionFlags());
}

UpdateSleepTime DockUpdate::update()
{
    // A docker that died or left the world gives its places up, else the dock would wait for it for
    // ever.
    const auto gone = [](ObjectID id) {
        const Object* docker = findDocker(id);
        return docker == nullptr || docker->isEffectivelyDead();
    };
    // freePlacesOf() overwrites entries but does not change the list's length, so the loop may
    // call it while it runs.
    for (const ObjectID occupant : m_approachOccupants)
        if (occupant != INVALID_ID && gone(occupant))
            freePlacesOf(occupant);
    if (m_activeDocker != INVALID_ID && gone(m_activeDocker)) {
        m_activeDocker = INVALID_ID;
        m_dockerInside = false;
        const ModelConditionFlags clear = flagsOf({DOCKING, DOCKING_BEGINNING, DOCKING_ACTIVE, DOCKING_ENDING});
        changeDockingConditions(getObject(), clear, ModelConditionFlags());
    }
    // This runs after the clean-up, so a dock freed above can get its next docker in the same
    // update. The lowest index that is both held and reached wins: with the docker of place 0
    // still on its way and place 1 reached, place 1 goes first. A crippled dock names no new
    // docker but keeps one already active.
    if (m_activeDocker == INVALID_ID && !m_dockCrippled) {
        for (std::size_t i = 0; i < m_approachOccupants.size(); ++i)
            if (m_approachOccupants[i] != INVALID_ID && m_approachReached[i]) {
                m_activeDocker = m_approachOccupants[i];
                break;
            }
        return UPDATE_SLEEP_NONE;
    }
    static const KindOfType supplySource = KindOfMaskType::bitOf("SUPPLY_SOURCE");
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    static const KindOfType harvester = KindOfMaskType::bitOf("HARVESTER");
    Object* docker = findDocker(m_activeDocker);
    if (getObject()->hasKindOf(supplySource) && docker != nullptr && docker->hasKindOf(dozer) &&
        docker->hasKindOf(harvester) && docker->getModelConditionFlags().test(DOCKING_BEGINNING))
        docker->clearModelConditionState(MOVING);
    return UPDATE_SLEEP_NONE;
}

void DockUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    xfer.xferCoord3D(m_enterPosition);
    xfer.xferCoord3D(m_dockPosition);
    xfer.xferCoord3D(m_exitPosition);
    xfer.xferInt(m_numberApproachPositions);
    // A save whose place count differs from the definition's is refused, as the list sizes rest on
    // that count.
    if (loading && m_numberApproachPositions != getDockData().numberApproachPositions)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferBool(m_positionsLoaded);

    int32_t count = static_cast<int32_t>(m_approachPositions.size());
    xfer.xferInt(count);
    if (loading) {
        // The count is checked before the resize, so a damaged value cannot ask for a huge list. A
        // fixed dock with 3 places accepts 3 only; a dynamic one, whose list may have grown,
        // accepts a range.
        if (isDynamic() ? count < DYNAMIC_APPROACH_START || count > MAX_LOADED_APPROACH_POSITIONS
                        : count != std::max(m_numberApproachPositions, 0))
            throw SAVE_CODE_INVALID_DATA;
        m_approachPositions.resize(static_cast<std::size_t>(count));
    }
    for (Coord3D& position : m_approachPositions)
        xfer.xferCoord3D(position);
    const int32_t places = count;

    count = static_cast<int32_t>(m_approachOccupants.size());
    xfer.xferInt(count);
    if (loading) {
        // A shorter list would be read past its end by the methods that use one index for all
        // three.
        checkLoadedCount(count, places);
        m_approachOccupants.resize(static_cast<std::size_t>(count));
    }
    for (ObjectID& occupant : m_approachOccupants)
        xfer.xferObjectID(occupant);

    count = static_cast<int32_t>(m_approachReached.size());
    xfer.xferInt(count);
    if (loading) {
        checkLoadedCount(count, places);
        m_approachReached.resize(static_cast<std::size_t>(count));
    }
    for (std::size_t i = 0; i < m_approachReached.size(); ++i) {
        bool reached = m_approachReached[i];
        xfer.xferBool(reached);
        m_approachReached[i] = reached;
    }

    xfer.xferObjectID(m_activeDocker);
    xfer.xferBool(m_dockerInside);
    xfer.xferBool(m_dockCrippled);
    xfer.xferBool(m_dockOpen);
    if (version >= 2) {
        xfer.xferInt(m_numberApproachBones);
        if (loading && (m_numberApproachBones < -1 || m_numberApproachBones > MAX_APPROACH_BONES ||
                        m_numberApproachBones > places))
            throw SAVE_CODE_INVALID_DATA;
    } else if (loading) {
        // Version 1 saves carry no bone count; -1 makes computeApproachPosition() take its path
        // without bones.
        m_numberApproachBones = -1;
    }
}
