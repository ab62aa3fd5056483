/*
 * Moves one piece of a breaking formation, from standing still to sliding over the terrain to
 * lying as rubble. The first update records links to nearby pieces. An inactive piece then polls
 * its body's damage state, and once active it takes one slide step per update, steered by the
 * ground's slope and pulled towards the places its links prescribe. Pieces affect each other
 * through shared world state: a sliding piece marks its neighbours' bodies as damaged, and each
 * neighbour finds that out in its own poll. The links hold object ids that are looked up on each
 * use.
 */
#include "GameEngine/GameLogic/Object/Update/TensileFormationUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>
#include <memory>

namespace {

// The radii are world distances, while the two frame limits are compared with the life counter,
// which advances only while the piece is active.
constexpr float LINK_SEARCH_RADIUS = 1000.0f;
constexpr float SPREAD_RADIUS = 100.0f;
constexpr float FRICTION = 0.95f;
constexpr float LINK_PULL = 0.07f;
constexpr uint32_t MOVING_FRAMES = 200;
constexpr uint32_t FREEFALL_FRAMES = 100;

Object* findLive(ObjectID id)
{
    // Unused link slots keep INVALID_ID and a removed neighbour is no longer found, so callers can
    // walk all four slots and skip the nulls without keeping a count.
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

void markObstacle(Object& piece, bool obstacle)
{
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->updateObstacleForObject(piece, obstacle);
}

float groundHeight(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

// The terrain's normal at (x, y); (0, 0, 1) without terrain.
Coord3D groundNormal(float x, float y)
{
    Coord3D normal{0.0f, 0.0f, 1.0f};
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->getGroundHeight(x, y, &normal);
    return normal;
}

// Each formation piece within `radius` of `piece`, in the partition's order.
template <typename Visit>
void forEachPieceNear(const Object& piece, float radius, Visit&& visit)
{
    // Without a partition manager, or when the query returns no iterator, nothing is visited. The
    // filter array must end in null, and the unique_ptr frees the iterator once the walk is done.
    if (ThePartitionManager == nullptr)
        return;
    PartitionFilterTensileFormationMember member;
    PartitionFilter* const filters[] = {&member, nullptr};
    std::unique_ptr<SimpleObjectIterator> near(
        ThePartitionManager->iterateObjectsNearObject(piece, radius, FROM_BOUNDINGSPHERE_3D, filters, ITER_FASTEST));
    if (near)
        for (Object* other = near->first(); other != nullptr; other = near->next())
            visit(*other);
}

void setCondition(Object& piece, const char* name, bool on)
{
    if (on)
        piece.setModelConditionState(ModelConditionFlags::bitOf(name));
    else
        piece.clearModelConditionState(ModelConditionFlags::bitOf(name));
}

} // namespace

void TensileFormationUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = TensileFormationUpdateModuleData;
    static const FieldParse table[] = {
        {"Enabled", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, enabled)},
        {"CrackSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, crackSound)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

TensileFormationUpdate::TensileFormationUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData), m_active(getData().enabled), m_crackSound(getData().crackSound)
{
    Object* piece = getObject();
    // The sound is tied to the piece's id here, once, so that update can queue it later without
    // giving a position.
    m_crackSound.attachToObject(piece->getID());
    markObstacle(*piece, true);
    setWakeFrame(piece, UPDATE_SLEEP_NONE);
}

void TensileFormationUpdate::makeLinks(Object& piece)
{
    // Set before the search, so a piece that finds no neighbour does not search again. The flag is
    // saved, which keeps a loaded piece from replacing its links with offsets measured after it
    // has moved.
    m_linksMade = true;
    float best = 99999.9f;
    const Coord3D& at = *piece.getPosition();
    forEachPieceNear(piece, LINK_SEARCH_RADIUS, [&](Object& other) {
        const Coord3D& there = *other.getPosition();
        const Coord3D offset{there.x - at.x, there.y - at.y, there.z - at.z};
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Only a piece strictly nearer than all earlier ones is linked, so the result depends on
        // the visiting order. Distances of 50, 30, 40 and 20 give the links 20, 30, 50 and one
        // empty slot: 40 is passed over because 30 was already found.
        if (distance >= best)
            return;
        // Shifting from the back keeps each entry from being overwritten before it is copied; a
        // fifth link pushes out the oldest one.
        for (std::size_t index = m_links.size() - 1; index > 0; --index)
            m_links[index] = m_links[index - 1];
        // The offset runs from this piece to the neighbour, so update subtracts it from the
        // neighbour's position to get this piece's place in the original shape.
        m_links[0] = {other.getID(), offset};
        best = distance;
    });
    // The angle comes from the logic random generator, so adding, dropping or moving this draw
    // changes the values that later logic draws receive.
    piece.setFacingAngle(getLogicRandomReal(-PI, PI, __FILE__, __LINE__));
}

void TensileFormationUpdate::spreadDamage(Object& piece)
{
    auto crack = [](Object& other) {
        if (BodyModuleInterface* body = other.getBodyModule())
            body->setDamageState(BODY_DAMAGED);
    };
    // Pieces in range are damaged first, then the linked ones, which may stand much farther away:
    // links reach 1000 units, this spread 100. A piece covered by both is simply set to the same
    // state twice.
    forEachPieceNear(piece, SPREAD_RADIUS, crack);
    for (const Link& link : m_links)
        if (Object* neighbour = findLive(link.neighbour))
            crack(*neighbour);
}

UpdateSleepTime TensileFormationUpdate::update()
{
    Object* piece = getObject();
    if (!m_linksMade)
        makeLinks(*piece);
    BodyModuleInterface* body = piece->getBodyModule();
    if (!m_active) {
        // While inactive the piece wakes only every CHECK_FRAMES, so damage may go unnoticed for
        // up to 30 frames. A piece without a body cannot become active this way.
        if (body == nullptr || body->getDamageState() < BODY_DAMAGED)
            return CHECK_FRAMES;
        m_active = true;
        // The cells are released before the first step, which follows in this same update, and are
        // marked again only where the slide ends.
        markObstacle(*piece, false);
        if (TheLogicAudioQueue != nullptr && !m_crackSound.getEventName().isEmpty() &&
            m_crackSound.getPlayingHandle() == 0)
            m_crackSound.setPlayingHandle(TheLogicAudioQueue->addAudioEvent(m_crackSound));
    }
    // Life counts active updates: steps 1 to 300 slide, and the 301st call turns the piece to
    // rubble and puts the module to sleep for good.
    if (++m_life > SLIDE_FRAMES) {
        for (const char* condition : {"MOVING", "FREEFALL", "POST_COLLAPSE"})
            setCondition(*piece, condition, false);
        if (body != nullptr)
            body->setDamageState(BODY_RUBBLE);
        markObstacle(*piece, true);
        return UPDATE_SLEEP_FOREVER;
    }
    // True at life 29, 59 and so on up to 299, so the damage spreads ten times during a slide.
    if (m_life % CHECK_FRAMES == CHECK_FRAMES - 1)
        spreadDamage(*piece);

    const Coord3D& at = *piece->getPosition();
    const Coord3D normal = groundNormal(at.x, at.y);
    // The push grows with steepness. On flat ground the normal's x and y are 0, so the speed only
    // decays. With a normal of (0.6, 0, 0.8) the push is 0.5, which adds 0.3 to x before friction:
    // the first step is 0.285, and the speed levels off near 5.7 per frame, where friction cancels
    // the push.
    const float push = 1.0f - normal.z + 0.3f;
    m_velocity.x = (push * normal.x + m_velocity.x) * FRICTION;
    m_velocity.y = (push * normal.y + m_velocity.y) * FRICTION;
    m_velocity.z = m_velocity.z * FRICTION;
    Coord3D target{at.x + m_velocity.x, at.y + m_velocity.y, 0.0f};
    target.z = groundHeight(target.x, target.y);

    if (ThePartitionManager != nullptr) {
        static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
        PartitionFilter* const none[] = {nullptr};
        // The query has no filter, so the kind is tested afterwards on the single object it
        // returns. The piece's own major radius around the new position is the reach.
        Object* closest = ThePartitionManager->closestObjectToPosition(
            target, piece->getGeometryInfo().getMajorRadius(), FROM_CENTER_2D, none);
        if (closest != nullptr && closest != piece && closest->hasKindOf(shrubbery)) {
            const float speed =
                std::sqrt(m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y + m_velocity.z * m_velocity.z);
            closest->topple(m_velocity, speed, 0);
        }
    }
    for (const Link& link : m_links) {
        const Object* neighbour = findLive(link.neighbour);
        if (neighbour == nullptr)
            continue;
        // Each live link moves the target 7% of the way to the place it prescribes. With a target
        // x of 100, a neighbour at 130 and an offset of 20, that place is 110 and the target
        // becomes 100.7. Links are applied in slot order, each working on the previous one's
        // result.
        target.x = (1.0f - LINK_PULL) * target.x + LINK_PULL * (neighbour->getPosition()->x - link.offset.x);
        target.y = (1.0f - LINK_PULL) * target.y + LINK_PULL * (neighbour->getPosition()->y - link.offset.y);
        // The pull has changed x and y, so the ground is sampled again. The cap lets a linked
        // piece sink but not climb: with a lowest height of 40, ground at 43 gives 40 and ground
        // at 38 gives 38.
        target.z = std::min(groundHeight(target.x, target.y), m_lowestHeight);
    }
    setCondition(*piece, "POST_COLLAPSE", true);
    setCondition(*piece, "MOVING", m_life < MOVING_FRAMES);
    // This compares the old height with the new one, so it has to run before setPosition moves the
    // piece.
    setCondition(*piece, "FREEFALL", std::fabs(at.z - target.z) > 0.2f && m_life < FREEFALL_FRAMES);
    m_lowestHeight = target.z;
    piece->setPosition(target);
    return UPDATE_SLEEP_NONE;
}

void TensileFormationUpdate::xfer(Xfer& xfer)
{
    // The order of the fields is the save layout. A version 1 block ends after the active flag, so
    // reading further would consume data that belongs to whatever follows it.
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_active);
    if (version < 2)
        return;
    xfer.xferBool(m_linksMade);
    for (Link& link : m_links) {
        xfer.xferObjectID(link.neighbour);
        xfer.xferCoord3D(link.offset);
    }
    xfer.xferCoord3D(m_velocity);
    xfer.xferUnsignedInt(m_life);
    // The counter stops one past the slide, when the piece turns to rubble.
    if (xfer.mode() == XFER_MODE_LOAD && m_life > SLIDE_FRAMES + 1)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferReal(m_lowestHeight);
}
