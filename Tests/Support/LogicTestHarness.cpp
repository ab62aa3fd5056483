// The out-of-line parts of the logic test harness and its fakes: compiled once into the test
// support library instead of in every test file that includes the harness.
#include "Tests/Support/LogicTestHarness.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/Thing/ModuleKindTable.h"
#include "GameEngine/GameLogic/Object/Update/AutoDepositUpdate.h"

namespace Tests {

// One list for the whole test program, created at the first call. It is shared by the terrain, AI,
// script and frame-service fakes, so their lines interleave in true call order; the
// LogicTestHarness constructor empties it.
std::vector<std::string>& logicCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// --- Players and teams ---

Player* FakeTeam::getControllingPlayer() const
{
    return player;
}

// The ID is the player's index plus one, which leaves 0 for a team without a player: player 2 has
// team 3. FakeTeamFactory::findTeamByID() undoes this, so the two must change together.
uint32_t FakeTeam::getTeamID() const
{
    return player != nullptr ? static_cast<uint32_t>(player->getPlayerIndex() + 1) : 0;
}

// An override set for exactly that team wins over the player's relation; without an override or a
// player the answer is NEUTRAL.
Relationship FakeTeam::relationWithTeam(const Team* other) const
{
    if (const auto found = overrides.find(other); found != overrides.end())
        return found->second;
    return player != nullptr ? player->relationWithTeam(other) : NEUTRAL;
}

// Counts the active plans of each kind and logs bonuses only when a kind starts or ends. With plan
// 2 and deltas +1, +1, -1, -1 its count goes 1, 2, 1, 0: the bonuses are logged at the first step
// and their inverse at the last. Plans outside 1 to 3 change nothing, not even the total.
void FakePlayer::changeBattlePlan(int32_t plan, int32_t delta, BattlePlanBonuses& bonuses)
{
    if (plan < 1 || plan > 3)
        return;
    int32_t& count = battlePlanCounts[static_cast<size_t>(plan)];
    const int32_t before = count;
    count += delta;
    battlePlans += delta;
    if (before == 0 && count == 1) {
        handedBattlePlanBonuses.push_back(bonuses);
    } else if (count == 0 && delta == -1) {
        // Writes through the reference, so the caller's own bonuses are inverted as well as the
        // logged ones.
        bonuses = bonuses.inverse(-1);
        handedBattlePlanBonuses.push_back(bonuses);
    }
}

// Reads the row of this player and the column of the other team's owner. The table is directed:
// setting how player 0 sees player 1 does not change how player 1 sees player 0. A missing team,
// owner or list gives NEUTRAL.
Relationship FakePlayer::relationWithTeam(const Team* other) const
{
    if (other == nullptr || list == nullptr)
        return NEUTRAL;
    const Player* owner = other->getControllingPlayer();
    if (owner == nullptr)
        return NEUTRAL;
    return list->relations[static_cast<std::size_t>(index)][static_cast<std::size_t>(owner->getPlayerIndex())];
}

// Logs "+7" when object 7 joins and "-7" when it leaves. The capture bonus is given on joining
// only, and not to the neutral player; with no player list installed, every player counts as not
// neutral.
void FakePlayer::becomingTeamMember(Object& object, bool joining)
{
    memberLog.push_back((joining ? "+" : "-") + std::to_string(object.getID()));
    if (joining && (ThePlayerList == nullptr || ThePlayerList->getNeutralPlayer() != this))
        AutoDepositUpdate::giveCaptureBonus(object, *this);
}

// The first call for a power makes it ready at the current frame; later calls push it out by the
// reload time. With a reload time of 300, a first call at frame 100 stores 100 and a second call
// at that frame stores 400. Without a game logic the current frame counts as 0.
void FakePlayer::resetSpecialPowerReadyFrame(const SpecialPowerTemplate* power)
{
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    const auto found = sharedReadyFrames.find(power->getID());
    if (found != sharedReadyFrames.end())
        found->second = now + power->finalOverride()->definition().reloadTime;
    else
        sharedReadyFrames.emplace(power->getID(), now);
}

// Walks the linked members of this player's own `team`. Types are compared by pointer, so a
// different template does not count even if it is a variation of this one, and objects already
// marked destroyed are left out.
int32_t FakePlayer::countObjectsOfType(const ThingTemplate* thing) const
{
    int32_t count = 0;
    for (Object* member = team.firstMember; member != nullptr; member = member->getNextTeamMember())
        count += member->getTemplate() == thing && !member->testStatus(OBJECT_STATUS_DESTROYED) ? 1 : 0;
    return count;
}

FakePlayerList::FakePlayerList()
{
    for (int32_t i = 0; i < PLAYER_COUNT; ++i) {
        players[static_cast<std::size_t>(i)] = std::make_unique<FakePlayer>(i);
        // Each player needs the way back to this list, because FakePlayer::relationWithTeam()
        // reads the relation table through it and answers NEUTRAL without it.
        players[static_cast<std::size_t>(i)]->list = this;
    }
    for (auto& row : relations)
        row.fill(NEUTRAL);
    // After the neutral fill, only the diagonal is changed: each player starts allied with itself
    // and neutral to the others.
    for (int32_t i = 0; i < PLAYER_COUNT; ++i)
        relations[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = ALLIES;
}

Player* FakePlayerList::getNthPlayer(int32_t index) const
{
    return index >= 0 && index < PLAYER_COUNT ? players[static_cast<std::size_t>(index)].get() : nullptr;
}

Team* FakeTeamFactory::findTeamByID(uint32_t id) const
{
    // ID 0 is tested before the subtraction, as it would wrap round in unsigned arithmetic. IDs
    // past the last player get null from getNthPlayer().
    Player* player = id >= 1 ? m_players->getNthPlayer(static_cast<int32_t>(id - 1)) : nullptr;
    return player != nullptr ? player->getDefaultTeam() : nullptr;
}

// --- Partition ---

void RecordingPartitionData::makeDirty(bool)
{
    ++dirtyCount;
}

// Logs the ID and lists the object on every call, but creates partition data only for an object
// that has none. The data belongs to `records`; the object gets a bare pointer to it.
void RecordingPartition::addObject(Object& object)
{
    added.push_back(object.getID());
    objects.push_back(&object);
    if (object.friend_getPartitionData() == nullptr) {
        auto& data = records[&object];
        data = std::make_unique<RecordingPartitionData>();
        object.friend_setPartitionData(data.get());
    }
}

// Takes the object off the list and clears its pointer but leaves its entry in `records`, so a
// test can still read the dirty count afterwards. Adding the object again replaces that entry with
// a fresh one.
void RecordingPartition::removeObject(Object& object)
{
    removed.push_back(object.getID());
    std::erase(objects, &object);
    object.friend_setPartitionData(nullptr);
}

// The result is a squared distance, like that of the other distance methods here, so callers must
// compare it with a squared range. The mode decides through radius() whether the objects' sizes
// are passed on.
float RecordingPartition::distanceBetweenObjects(const Object& a, const Object& b, DistanceCalculationType mode,
                                                 Coord3D* delta) const
{
    return partitionDistanceSquared(*a.getPosition(), radius(a, mode), *b.getPosition(), radius(b, mode), mode, delta);
}

// Measures as if `a` stood at `position`: only its radius is used, not where it really is.
float RecordingPartition::distanceFromPositionToObject(const Coord3D& position, const Object& a, const Object& b,
                                                       DistanceCalculationType mode, Coord3D* delta) const
{
    return partitionDistanceSquared(position, radius(a, mode), *b.getPosition(), radius(b, mode), mode, delta);
}

// The position is a bare point, so its radius is 0 in every mode.
float RecordingPartition::distanceObjectToPosition(const Object& object, const Coord3D& position,
                                                   DistanceCalculationType mode, Coord3D* delta) const
{
    return partitionDistanceSquared(*object.getPosition(), radius(object, mode), position, 0.0f, mode, delta);
}

// Tests every listed object, with no spatial index. The caller owns the returned iterator, which
// is never null but may be empty.
SimpleObjectIterator* RecordingPartition::iterateObjectsNearPosition(const Coord3D& position, float within,
                                                                     DistanceCalculationType mode,
                                                                     PartitionFilter* const* filters,
                                                                     IterOrderType order)
{
    auto* found = new SimpleObjectIterator;
    for (Object* object : objects) {
        const float distance = distanceObjectToPosition(*object, position, mode, nullptr);
        // Both sides are squared: a range of 10 admits squared distances up to and including 100.
        // The distance test comes first, so filters are asked only about objects in range.
        if (distance <= within * within && passes(filters, *object))
            found->insert(object, distance);
    }
    found->sort(order);
    return found;
}

// Keeps the nearest object that passes the filters. On a tie the one added earlier stays, since a
// later one must be strictly nearer. When nothing is found the outputs are still written, as 0 and
// a zero offset, so tell by the null result and not by the distance.
Object* RecordingPartition::closestObjectToPosition(const Coord3D& position, float radius, DistanceCalculationType mode,
                                                    PartitionFilter* const* filters, float* distance, Coord3D* offset)
{
    Object* closest = nullptr;
    float closestDistance = 0.0f;
    for (Object* object : objects) {
        const float squared = distanceObjectToPosition(*object, position, mode, nullptr);
        if (squared <= radius * radius && passes(filters, *object) &&
            (closest == nullptr || squared < closestDistance)) {
            closest = object;
            closestDistance = squared;
        }
    }
    if (distance != nullptr)
        *distance = closestDistance;
    if (offset != nullptr)
        *offset = closest != nullptr
                      ? Coord3D{closest->getPosition()->x - position.x, closest->getPosition()->y - position.y,
                                closest->getPosition()->z - position.z}
                      : Coord3D{};
    return closest;
}

// `structureTop` is an optional test callback; when set, it can only raise the answer above the
// ground, never lower it. Without a terrain the ground counts as 0.
float RecordingPartition::groundOrStructureHeightAt(float x, float y)
{
    const float ground = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
    return structureTop ? std::max(ground, structureTop(x, y)) : ground;
}

// Samples the ground along the line and keeps the lowest and highest values. When no sample lies
// within the active boundary it answers false, with the outputs left at their starting values of
// 1000000 and -1000000. The two trailing position outputs are not written.
bool RecordingPartition::terrainExtremesAlongLine(const Coord3D& from, const Coord3D& to, float* lowest, float* highest,
                                                  Coord2D*, Coord2D*)
{
    if (lowest != nullptr)
        *lowest = 1000000.0f;
    if (highest != nullptr)
        *highest = -1000000.0f;
    if (TheTerrainLogic == nullptr)
        return false;
    const Region2D boundary = TheTerrainLogic->getActiveBoundary();
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    // Samples lie at most one unit apart, both ends included, up to the cap: a length of 25.5
    // rounds up to 26 steps and so 27 samples. The cap keeps the number of steps at 100000 on
    // longer lines.
    const int samples = static_cast<int>(std::min(100000.0f, std::ceil(length))) + 1;
    bool any = false;
    for (int sample = 0; sample < samples; ++sample) {
        // A line of length 0 has a single sample, for which the division would be 0 by 0; it is
        // taken at the start point.
        const float t = samples > 1 ? static_cast<float>(sample) / static_cast<float>(samples - 1) : 0.0f;
        const float x = from.x + (to.x - from.x) * t;
        const float y = from.y + (to.y - from.y) * t;
        // Points off the map are skipped rather than ending the walk, so a line that only crosses
        // the map is judged by the part inside.
        if (x < boundary.lo.x || y < boundary.lo.y || x > boundary.hi.x || y > boundary.hi.y)
            continue;
        any = true;
        const float ground = TheTerrainLogic->getGroundHeight(x, y);
        if (lowest != nullptr)
            *lowest = std::min(*lowest, ground);
        if (highest != nullptr)
            *highest = std::max(*highest, ground);
    }
    return any;
}

// Lists objects whose bounding circles overlap the given geometry, in list order and without
// sorting. Nothing is excluded, so an object tested at its own place finds itself. The caller owns
// the result.
SimpleObjectIterator* RecordingPartition::iteratePotentialCollisions(const Coord3D& position,
                                                                     const GeometryInfo& geometry, float)
{
    auto* found = new SimpleObjectIterator;
    for (Object* object : objects) {
        const float distance =
            partitionDistanceSquared(position, geometry.getBoundingCircleRadius(), *object->getPosition(),
                                     object->getGeometryInfo().getBoundingCircleRadius(), FROM_CENTER_2D, nullptr);
        const float reach = geometry.getBoundingCircleRadius() + object->getGeometryInfo().getBoundingCircleRadius();
        // Circles that only touch do not count: radii 5 and 10 give a reach of 15, so a squared
        // distance of 225 is left out and 196 is taken.
        if (distance < reach * reach)
            found->insert(object, distance);
    }
    return found;
}

// Does no geometry: it records the two end points and gives the answer the test has set in
// lineOfSightClear.
bool RecordingPartition::isClearLineOfSight(const Object*, const Coord3D& positionA, const Object*,
                                            const Coord3D& positionB) const
{
    lineOfSightAsked.push_back({positionA, positionB});
    return lineOfSightClear;
}

// Works like the search around a position, but uses the object's own radius where the mode asks
// for it and leaves the object itself out. The caller owns the iterator.
SimpleObjectIterator* RecordingPartition::iterateObjectsNearObject(const Object& object, float within,
                                                                   DistanceCalculationType mode,
                                                                   PartitionFilter* const* filters, IterOrderType order)
{
    auto* found = new SimpleObjectIterator;
    for (Object* other : objects) {
        const float distance = other != &object ? distanceBetweenObjects(object, *other, mode, nullptr) : 0.0f;
        if (other != &object && distance <= within * within && passes(filters, *other))
            found->insert(other, distance);
    }
    found->sort(order);
    return found;
}

// Takes the first entry of the near-to-far search. Unlike closestObjectToPosition(), it leaves
// `distance` and `offset` untouched when nothing is found, so the caller must set them beforehand
// or test the result.
Object* RecordingPartition::closestObjectToObject(const Object& object, float within, DistanceCalculationType mode,
                                                  PartitionFilter* const* filters, float* distance, Coord3D* offset)
{
    // The search hands over ownership of its iterator, so it is held here and freed on return; the
    // object found belongs to neither.
    std::unique_ptr<SimpleObjectIterator> near(
        iterateObjectsNearObject(object, within, mode, filters, ITER_SORTED_NEAR_TO_FAR));
    float squared = 0.0f;
    Object* closest = near->nextWithDistance(&squared);
    if (closest != nullptr && distance != nullptr)
        *distance = squared;
    if (closest != nullptr && offset != nullptr)
        distanceBetweenObjects(object, *closest, mode, offset);
    return closest;
}

// `filters` is an array ended by a null pointer. An object must be allowed by all of them, and the
// first refusal ends the check; a null array or an empty one lets everything through.
bool RecordingPartition::passes(PartitionFilter* const* filters, const Object& object)
{
    for (PartitionFilter* const* filter = filters; filter != nullptr && *filter != nullptr; ++filter)
        if (!(*filter)->allow(object))
            return false;
    return true;
}

// Only the two bounding-sphere modes take size into account; every other mode gets 0 and so treats
// objects as points.
float RecordingPartition::radius(const Object& object, DistanceCalculationType mode)
{
    if (mode == FROM_BOUNDINGSPHERE_2D)
        return object.getGeometryInfo().getBoundingCircleRadius();
    if (mode == FROM_BOUNDINGSPHERE_3D)
        return object.getGeometryInfo().getBoundingSphereRadius();
    return 0.0f;
}

void RecordingPartition::area(const char* kind, float x, float y, float r, uint32_t value, uint16_t mask)
{
    char line[128];
    // Fixed formatting lets tests compare whole strings: kind "look" at 10, 20 with radius 150,
    // value 3 and mask 5 gives "look 10.0 20.0 150.0 3 0005". Longer text is cut at the buffer's
    // end.
    std::snprintf(line, sizeof(line), "%s %.1f %.1f %.1f %u %04x", kind, x, y, r, value, mask);
    areaCalls.push_back(line);
}

// --- Terrain ---

bool FlatTerrain::isUnderwater(float x, float y, float* waterZ, float* groundZ) const
{
    const float ground = getGroundHeight(x, y);
    if (groundZ != nullptr)
        *groundZ = ground;
    // Water exactly level with the ground counts as dry. By now the ground height has been handed
    // out, while the water height is written only for a true answer.
    if (waterLevel <= ground)
        return false;
    if (waterZ != nullptr)
        *waterZ = waterLevel;
    return true;
}

// A test can set the two points by the bridge's ID; a bridge without an entry gets its own
// position for both.
void FlatTerrain::getBridgeAttackPoints(const Object& bridge, Coord3D& first, Coord3D& second) const
{
    const auto found = bridgeAttackPoints.find(bridge.getID());
    first = found != bridgeAttackPoints.end() ? found->second.first : *bridge.getPosition();
    second = found != bridgeAttackPoints.end() ? found->second.second : *bridge.getPosition();
}

// Walks the sight line in steps of about one unit and compares the ground with the line's height
// at each. The end points are not tested, so an object standing on the ground does not block
// itself: a distance of 10 tests t from 0.1 to 0.9. Below a distance of 2 there is no point
// between and the answer is true.
bool FlatTerrain::isClearLineOfSight(const Coord3D& from, const Coord3D& to) const
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const int steps = std::max(1, static_cast<int>(std::sqrt(dx * dx + dy * dy)));
    for (int step = 1; step < steps; ++step) {
        const float t = static_cast<float>(step) / static_cast<float>(steps);
        // The ground has to rise above the line to block it; ground that just touches it does not.
        if (getGroundHeight(from.x + dx * t, from.y + dy * t) > from.z + (to.z - from.z) * t)
            return false;
    }
    return true;
}

void FlatTerrain::update()
{
    logicCalls().push_back("terrain");
}

void FlatTerrain::reset()
{
    logicCalls().push_back("terrain reset");
}

// Turns about the vertical axis only, without tilting to a slope. The height comes from the ground
// when sticking to it and from the given position otherwise.
Matrix3D FlatTerrain::alignOnTerrain(float angle, const Coord3D& position, bool stickToGround) const
{
    Matrix3D transform;
    transform.Make_Identity();
    transform.Rotate_Z(angle);
    transform.Set_Translation(
        Vector3(position.x, position.y, stickToGround ? getGroundHeight(position.x, position.y) : position.z));
    return transform;
}

// --- AI and scripts ---

void RecordingPathfinder::addWallPiece(Object& object)
{
    calls.push_back("addWall " + std::to_string(object.getID()));
}

void RecordingPathfinder::removeWallPiece(Object& object)
{
    calls.push_back("removeWall " + std::to_string(object.getID()));
}

void RecordingPathfinder::updateObjectCells(Object& object, const Coord3D&)
{
    calls.push_back("updateCells " + std::to_string(object.getID()));
}

void RecordingPathfinder::removeObjectCells(Object& object)
{
    calls.push_back("removeCells " + std::to_string(object.getID()));
}

void RecordingPathfinder::updateObstacleForObject(Object& object, bool add)
{
    calls.push_back(std::string(add ? "addObstacle " : "removeObstacle ") + std::to_string(object.getID()));
}

bool RecordingPathfinder::isCellUsableForSurfaces(int32_t, const Locomotor&, const Coord3D& position)
{
    // Cells are 10 units wide. Rounding down keeps negative positions apart from positive ones: x
    // = -5 falls in cell -1, where a plain cast would put it in cell 0 together with x = 5.
    const auto cell = std::make_pair(static_cast<int32_t>(std::floor(position.x / 10.0f)),
                                     static_cast<int32_t>(std::floor(position.y / 10.0f)));
    // Cells are usable unless the test has listed them; the surfaces and the locomotor play no
    // part.
    return unusableCells.count(cell) == 0;
}

// Moves the caller's point in place by the shift the test has set, and reports success every time;
// with a zero shift the point stays where it was.
bool RecordingPathfinder::adjustToAttackPosition(const Object& object, const Object*, const Coord3D&, const Weapon&,
                                                 Coord3D& point)
{
    calls.push_back("adjustToAttack " + std::to_string(object.getID()));
    point.x += attackPositionShift.x;
    point.y += attackPositionShift.y;
    point.z += attackPositionShift.z;
    return true;
}

void FakeAI::update()
{
    logicCalls().push_back("ai");
}

void FakeAI::reset()
{
    logicCalls().push_back("ai reset");
}

void FakeAI::writeStatistics(uint32_t frame)
{
    logicCalls().push_back("ai statistics " + std::to_string(frame));
}

// Records the object before running the optional hook, so the hook already sees it in the list.
// The stored pointers can outlive the objects: compare them, but do not read through them later.
void RecordingScriptEngine::notifyOfObjectDestruction(Object& object)
{
    destroyed.push_back(&object);
    if (onDestroyed)
        onDestroyed(object);
}

void RecordingScriptEngine::update()
{
    logicCalls().push_back("scripts");
}

void RecordingScriptEngine::reset()
{
    logicCalls().push_back("scripts reset");
}

void RecordingScriptEngine::continueFromDebugWindow()
{
    logicCalls().push_back("scripts continue");
}

// --- Client ---

Drawable* RecordingClient::createDrawable(const ThingTemplate* thing, uint32_t)
{
    auto drawable = std::make_unique<RecordingDrawable>();
    drawable->id = static_cast<DrawableID>(++m_nextId);
    drawable->thing = thing;
    // The handle is taken before the record moves into the map. Moving the unique_ptr does not
    // move the record itself, so the handle stays valid until destroyDrawable().
    Drawable* handle = toHandle(drawable.get());
    drawables[drawable->id] = std::move(drawable);
    return handle;
}

void RecordingClient::destroyDrawable(Drawable* drawable)
{
    // The ID has to be read first, since erasing the map entry destroys the record behind the
    // handle. The `destroyed` list keeps the ID for tests.
    const DrawableID id = fromHandle(drawable)->id;
    destroyed.push_back(id);
    drawables.erase(id);
}

RecordingDrawable* RecordingClient::find(DrawableID id) const
{
    const auto found = drawables.find(id);
    return found != drawables.end() ? found->second.get() : nullptr;
}

Drawable* RecordingClient::findDrawable(DrawableID id) const
{
    RecordingDrawable* drawable = find(id);
    return drawable != nullptr ? toHandle(drawable) : nullptr;
}

// Searches every drawable for the object ID, which drawableRequest() stores on a SET_OBJECT
// request; before that request the drawable cannot be found this way.
Drawable* RecordingClient::findDrawableOfObject(ObjectID id) const
{
    for (const auto& [key, drawable] : drawables)
        if (drawable->object == id)
            return toHandle(drawable.get());
    return nullptr;
}

Object* RecordingClient::findObject(ObjectID id) const
{
    return TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

void RecordingClient::flashDrawableAsSelected(Drawable& drawable, const RGBColor* colour)
{
    RecordingDrawable* recorded = fromHandle(&drawable);
    ++recorded->flashes;
    // The colour is copied, since the pointer is only known to be good during the call; a flash
    // without a colour is kept as an empty entry, so the list stays in step with the count.
    recorded->flashColours.push_back(colour != nullptr ? std::optional<RGBColor>(*colour) : std::nullopt);
}

void RecordingClient::uiAddWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                                          float duration, float rise, uint32_t)
{
    // The animation handle is really a pointer to a name in knownAnimations, as given out by
    // findAnim2DTemplate(). Only such a handle may be passed here, and not null, because it is
    // read back as a string.
    worldAnimations.push_back({*reinterpret_cast<const std::string*>(animation), position, options, duration, rise});
}

// Passes off the address of the stored name as a template, which needs no real animation data. The
// handle holds for as long as the name stays in knownAnimations; an unknown name gives null.
const Anim2DTemplate* RecordingClient::findAnim2DTemplate(const AsciiString& name) const
{
    const auto found = knownAnimations.find(name.str());
    return found != knownAnimations.end() ? reinterpret_cast<const Anim2DTemplate*>(&*found) : nullptr;
}

void RecordingClient::uiObjectChangedPlayer(ObjectID object, int32_t oldIndex, int32_t newIndex)
{
    // Object 12 going from player 0 to player 1 is logged as "12:0>1".
    playerChanges.push_back(std::to_string(object) + ":" + std::to_string(oldIndex) + ">" + std::to_string(newIndex));
}

void RecordingClient::playFXListAtObject(const FXList* fx, ObjectID object, ObjectID second)
{
    effects.push_back({fx, object, second});
}

// Stores the object the drawable is bound to at this moment, so a later SET_OBJECT request does
// not change shots already recorded.
void RecordingClient::drawableFireWeapon(Drawable& drawable, const WeaponFireEffect& effect)
{
    fireEffects.emplace_back(fromHandle(&drawable)->object, effect);
}

void RecordingClient::setupLaserBeam(const LaserBeamRequest& beam)
{
    laserBeams.push_back(beam);
}

void RecordingClient::radarTryUnderAttackEvent(ObjectID object)
{
    radarAlerts.push_back(object);
}

void RecordingClient::radarTryEvent(int32_t kind, const Coord3D& position)
{
    radarEvents.emplace_back(kind, position);
}

void RecordingClient::radarUntrackObject(ObjectID object)
{
    radarUntracked.push_back(object);
}

void RecordingClient::radarForceOn()
{
    interfaceCalls.push_back("radarForceOn");
}

void RecordingClient::refreshFakeStructureDecals()
{
    interfaceCalls.push_back("refreshFakeStructureDecals");
}

void RecordingClient::populateDiplomacyPlayerList()
{
    interfaceCalls.push_back("populateDiplomacyPlayerList");
}

void RecordingClient::setInGameChatType(int32_t recipients)
{
    interfaceCalls.push_back("chat " + std::to_string(recipients));
}

void RecordingClient::drawableRequest(Drawable& drawable, const DrawableRequest& request)
{
    RecordingDrawable* recorded = fromHandle(&drawable);
    // This request is acted on as well as recorded: findDrawableOfObject() and
    // drawableFireWeapon() rely on the link. Other kinds are only recorded.
    if (request.kind == DrawableRequest::SET_OBJECT)
        recorded->object = request.objectId;
    recorded->requests.push_back(request);
}

// All shown names are logged before the hidden ones, whatever the order in which the caller built
// the two lists.
void RecordingClient::drawableShowSubObjects(Drawable& drawable, const std::vector<AsciiString>& show,
                                             const std::vector<AsciiString>& hide)
{
    RecordingDrawable* recorded = fromHandle(&drawable);
    for (const AsciiString& name : show)
        recorded->subObjects.push_back(std::string("show ") + name.str());
    for (const AsciiString& name : hide)
        recorded->subObjects.push_back(std::string("hide ") + name.str());
}

// --- Upgrades and weapons ---

const char* const* FakeXferServices::kindOfNames() const
{
    // The leading colons pick the global function; without them this method would call itself
    // without end.
    return ::kindOfNames();
}

void FakeXferServices::forEachUpgradeTemplate(
    const std::function<void(const AsciiString&, const UpgradeMaskType&)>& visit) const
{
    for (const auto& [name, mask] : upgrades)
        visit(AsciiString(name.c_str()), mask);
}

// On an unknown name the caller's mask is left as it was.
bool FakeXferServices::findUpgradeMask(const AsciiString& name, UpgradeMaskType& mask) const
{
    const auto found = upgrades.find(name.str());
    if (found == upgrades.end())
        return false;
    mask = found->second;
    return true;
}

void FakeXferServices::addPostProcessSnapshot(Snapshot& snapshot)
{
    postProcessQueue.push_back(&snapshot);
}

// Snapshots run in the order they were queued, and each is run once.
void FakeXferServices::runPostProcess()
{
    std::vector<Snapshot*> queue;
    // Emptying the member first means that a snapshot queued during loadPostProcess() waits for
    // the next run instead of changing the vector being walked.
    queue.swap(postProcessQueue);
    for (Snapshot* snapshot : queue)
        snapshot->loadPostProcess();
}

// Gives each new name the next free bit, counted by the names so far: the first gets bit 0 of word
// 0 and the 65th, with 64 names before it, bit 0 of word 1. Add each name only once, as the count
// does not grow for a name already there.
UpgradeMaskType FakeXferServices::addUpgrade(const std::string& name)
{
    UpgradeMaskType mask;
    const std::size_t bit = upgrades.size();
    mask.words[bit / 64] = uint64_t{1} << (bit % 64);
    upgrades[name] = mask;
    return mask;
}

// Creates a template the first time a name is asked for, so object definitions can name any weapon
// without a Weapon block being read. Asking again gives the same pointer, which this lookup owns.
const void* AnyWeaponLookup::findByName(const AsciiString& name) const
{
    std::unique_ptr<WeaponTemplate>& weapon = m_weapons[name.str()];
    if (!weapon) {
        weapon.reset(new WeaponTemplate);
        weapon->setName(name, TheNameKeyGenerator->nameToKey(name));
    }
    return weapon.get();
}

// --- Module kinds ---

void ScriptedUpdateData::buildFieldParse(FieldParseChain& chain)
{
    // The table is static because it is handed to the chain by address. The row of nulls ends it,
    // so new fields go above that row.
    static const FieldParse table[] = {
        {"Phase", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(ScriptedUpdateData, phase)},
        {"Sleep", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(ScriptedUpdateData, sleep)},
        {"RandomSleepMax", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(ScriptedUpdateData, randomSleepMax)},
        {"DisabledTypes", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(ScriptedUpdateData, disabledTypes)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Records the run, lets the test's hook act, then picks how long to sleep: a queued value from
// nextSleeps first, then a random one if RandomSleepMax is above 0, and the fixed Sleep value
// last.
UpdateSleepTime ScriptedUpdate::update()
{
    const NameKeyType tag = getModuleTagNameKey();
    LogicTestHarness::trace().push_back({TheGameLogic->getFrame(),
                                         getObject() != nullptr ? getObject()->getID() : INVALID_ID,
                                         TheNameKeyGenerator->keyToName(tag).str()});
    // Runs before the sleep is chosen, so a hook can still push to nextSleeps and decide the
    // result of this very run.
    if (onRun)
        onRun(*this);
    if (!nextSleeps.empty()) {
        const UpdateSleepTime sleep = nextSleeps.front();
        nextSleeps.erase(nextSleeps.begin());
        return sleep;
    }
    if (scriptData().randomSleepMax > 0)
        return getLogicRandomInt(1, scriptData().randomSleepMax, __FILE__, __LINE__);
    return scriptData().sleep;
}

bool TestAIUpdateData::isAiModuleData() const
{
    return true;
}

void TestAIUpdate::onObjectBeingDestroyed()
{
    log.push_back("destroyed");
}

void TestAIUpdate::destroyPath()
{
    log.push_back("destroyPath");
}

void TestAIUpdate::aiIdle(CommandSourceType source)
{
    log.push_back("idle " + std::to_string(source));
}

void TestAIUpdate::retargetReplacedObject(ObjectID oldId, ObjectID newId)
{
    log.push_back("retarget " + std::to_string(oldId) + ">" + std::to_string(newId));
}

void TestAIUpdate::dispatchCommand(const AICommandRecord& command)
{
    // The command is stored before the hook runs, so a hook that looks at `commands` finds this
    // one at the end.
    commands.push_back(command);
    if (onCommand)
        onCommand(command);
}

void TestAIUpdate::computeQueuedPath()
{
    log.push_back("computeQueuedPath");
    if (onComputeQueuedPath)
        onComputeQueuedPath();
}

// Records every hit, but only unresistable subdual damage changes anything, adding to a total that
// cannot go below 0. A negative amount heals: 30 followed by -50 leaves 0, not -20.
void RecordingBody::attemptDamage(DamageInfo& damage)
{
    damageTaken.push_back(damage);
    if (damage.in.damageType == DAMAGE_SUBDUAL_UNRESISTABLE)
        subdualDamage = std::max(0.0f, subdualDamage + damage.in.amount);
}

void TestSpecialPowerData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr,
         MODULE_DATA_OFFSET(TestSpecialPowerData, power)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool TestSpecialPower::isModuleForPower(const SpecialPowerTemplate* power) const
{
    // The null test matters for a module with no power set, which would otherwise match a null
    // power.
    return power != nullptr && power == getSpecialPowerTemplate();
}

// The activation methods here all add to `uses` and succeed; the fields they leave empty tell a
// test which form was called.
bool TestSpecialPower::doSpecialPower(uint32_t options)
{
    uses.push_back({options, nullptr, std::nullopt, 0.0f});
    return true;
}

bool TestSpecialPower::doSpecialPowerAtObject(Object* target, uint32_t options)
{
    uses.push_back({options, target, std::nullopt, 0.0f});
    return true;
}

bool TestSpecialPower::doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t options)
{
    // The position is copied out of the caller's memory; a null pointer is kept as an empty value,
    // so it can be told apart from the point (0, 0, 0).
    uses.push_back({options, nullptr, position != nullptr ? std::optional<Coord3D>(*position) : std::nullopt, facing});
    return true;
}

bool TestSpecialPower::doSpecialPowerUsingWaypoints(const Waypoint* path, uint32_t options)
{
    uses.push_back({options, nullptr, std::nullopt, 0.0f, path});
    return true;
}

// Writes the position only when the test has provided one; otherwise the caller's value stays and
// the answer is false.
bool TestContain::getFiringPositionForTarget(const Coord3D&, Coord3D& position) const
{
    if (hasFiringPosition)
        position = firingPosition;
    return hasFiringPosition;
}

void TestContain::orderAllPassengersToExit(CommandSourceType source, bool instantly)
{
    orders.push_back(std::string(instantly ? "exit instantly " : "exit ") + std::to_string(source));
}

void TestContain::revealStealthedPassengers()
{
    orders.push_back("reveal");
}

void TestContain::dropAllPassengers(Object*, const Coord3D& position, CommandSourceType)
{
    // The cast drops the fraction, so a drop at 12.7, 30.2 is logged as "drop 12 30"; the height
    // is not logged.
    orders.push_back("drop " + std::to_string(static_cast<int>(position.x)) + " " +
                     std::to_string(static_cast<int>(position.y)));
}

void TestContain::noteEntryOrExitWish(const Object* object, int32_t wish)
{
    wishes.emplace_back(object->getID(), wish);
}

// --- The harness ---

std::vector<UpdateRun>& LogicTestHarness::trace()
{
    // Shared by every harness in the program, since ScriptedUpdate reaches it without one; the
    // LogicTestHarness constructor clears it.
    static std::vector<UpdateRun> runs;
    return runs;
}

// Saves the slots in the initialiser list, before the body or any later code writes to them. The
// destructor puts them back, so a test leaves the globals as it found them.
LogicSlotGuard::LogicSlotGuard()
    : m_modules(TheModuleFactory), m_things(TheThingFactory), m_players(ThePlayerList), m_teams(TheTeamFactory),
      m_partition(ThePartitionManager), m_terrain(TheThingTerrain), m_terrainLogic(TheTerrainLogic), m_ai(TheAI),
      m_scripts(TheScriptEngine), m_client(TheThingClient), m_queue(TheLogicToClient), m_xferServices(TheXferServices),
      m_logic(TheGameLogic), m_thingLogic(TheThingLogic)
{
    // One generator for the whole test program: module and helper name keys are kept once computed.
    static NameKeyGenerator keys;
    // The generator is the one slot set here that the destructor does not restore. It is static,
    // so it outlives each guard, and keys computed in one test stay right in the next.
    if (TheNameKeyGenerator == nullptr)
        TheNameKeyGenerator = &keys;
    for (const char* pool : {"ScriptedUpdate", "TestAIUpdate", "RecordingBody", "RecordingInactiveBody",
                             "TestSpecialPower", "TestContain"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 256, 256);
    // No game logic is installed while the rest is being set up; the previous pointers are already
    // saved.
    TheGameLogic = nullptr;
    TheThingLogic = nullptr;
}

// A slot added to the constructor has to be added here too, or it would keep pointing at a fake
// after the test.
LogicSlotGuard::~LogicSlotGuard()
{
    TheModuleFactory = m_modules;
    TheThingFactory = m_things;
    ThePlayerList = m_players;
    TheTeamFactory = m_teams;
    ThePartitionManager = m_partition;
    TheThingTerrain = m_terrain;
    TheTerrainLogic = m_terrainLogic;
    TheAI = m_ai;
    TheScriptEngine = m_scripts;
    TheThingClient = m_client;
    TheLogicToClient = m_queue;
    TheXferServices = m_xferServices;
    TheGameLogic = m_logic;
    TheThingLogic = m_thingLogic;
}

namespace {

// The draw kinds are the device layer's, which logic tests do not link: an object type's draw block
// is read past (with its condition states) into a bare record, and no drawable can build the draw.
// The object type's implicit default draw stays without data, as where the kind is unknown.
ModuleData* skippedDrawData(INI* ini)
{
    if (ini == nullptr)
        return nullptr;
    // Reads up to the end of the block, so that the parser goes on with the next line of the
    // object type. The bare record returned holds none of the settings.
    skipModuleBlock(*ini, "Draw");
    return new ModuleData();
}

} // namespace

// Takes names and interface masks from the engine's own table of draw kinds, so definitions that
// use them still load. The null creator means that no instance can be made.
void registerSkippedDrawKinds(ModuleFactory& modules)
{
    for (const ModuleKindDecl& kind : drawModuleKinds())
        modules.registerModuleKind(nullptr, &skippedDrawData, kind.kindType, kind.name, kind.interfaceMask);
}

// Starts each test from the same state: the static logs are emptied, since they survive earlier
// harnesses, and the random numbers are seeded with 0. Module kinds are registered before any
// definition is loaded, as the definitions refer to them by name.
LogicTestHarness::LogicTestHarness()
{
    trace().clear();
    logicCalls().clear();
    seedRandom(0);
    modules.init();
    registerSkippedDrawKinds(modules);
    modules.registerModuleKind(&ScriptedUpdate::createInstance, &createModuleDataOf<ScriptedUpdateData>,
                               MODULE_KIND_BEHAVIOR, "ScriptedUpdate", MODULE_IFACE_UPDATE);
    modules.registerModuleKind(&TestAIUpdate::createInstance, &createModuleDataOf<TestAIUpdateData>,
                               MODULE_KIND_BEHAVIOR, "TestAIUpdate", MODULE_IFACE_UPDATE);
    modules.registerModuleKind(&RecordingBody::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               RecordingBody::KIND_NAME, MODULE_IFACE_BODY);
    modules.registerModuleKind(&RecordingInactiveBody::createInstance, &createModuleDataOf<ModuleData>,
                               MODULE_KIND_BEHAVIOR, RecordingInactiveBody::KIND_NAME, MODULE_IFACE_BODY);
    modules.registerModuleKind(&TestSpecialPower::createInstance, &createModuleDataOf<TestSpecialPowerData>,
                               MODULE_KIND_BEHAVIOR, "TestSpecialPower", MODULE_IFACE_SPECIAL_POWER);
    modules.registerModuleKind(&TestContain::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "TestContain", MODULE_IFACE_CONTAIN);
    TheModuleFactory = &modules;
    things = std::make_unique<ThingFactory>();
    TheThingFactory = things.get();
    ThePlayerList = &players;
    TheTeamFactory = &teams;
    ThePartitionManager = &partition;
    TheThingTerrain = &terrain;
    TheTerrainLogic = &terrain;
    TheAI = &ai;
    TheScriptEngine = &scripts;
    TheThingClient = &client;
    TheLogicToClient = &queue;
    TheXferServices = &upgrades;
    // Weapon names in definitions now resolve through AnyWeaponLookup, which answers every name.
    // It is registered by address, so the destructor has to take it out again.
    installDefinitionLookup(DefinitionKind::WEAPON, &weapons);
}

LogicTestHarness::~LogicTestHarness()
{
    logic.reset(); // every object goes while the fakes still exist
    // The lookup is a member and dies with the harness; left registered, it would be a dangling
    // pointer for the next test. It goes after the objects, so it is still there while they are
    // torn down.
    removeDefinitionLookup(DefinitionKind::WEAPON, &weapons);
}

// Reads the text as if it were a file named Object.ini. A parse error fails the test with the
// reader's message but does not stop it, so later lines may run with types missing.
void LogicTestHarness::load(const std::string& text)
{
    std::string message;
    const ErrorCode code = loadDefinitionText(definitionBlockTable(), text, &message, INI_LOAD_NORMAL, "Object.ini");
    EXPECT_EQ(code, ErrorCode{}) << message;
}

// An unknown name is reported as a test failure and null is still returned, because the
// expectation does not end the test.
const ThingTemplate* LogicTestHarness::thing(const char* name) const
{
    const ThingTemplate* found = things->findTemplateByName(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

Object* LogicTestHarness::create(const char* name, Team* team, uint64_t statusBits)
{
    return things->createObject(thing(name), team, statusBits);
}

// The order matters: modules run first, objects they marked for destruction go in the same frame,
// and the number advances last. Runs traced in the first call from frame 0 therefore carry 0, and
// the next call's carry 1.
void LogicTestHarness::runFrame()
{
    logic.updateSleepyModules();
    logic.processDestroyList();
    logic.setFrame(logic.getFrame() + 1);
}

// Checks the binary heap of sleeping modules in two ways: each module must know its own index, and
// no parent may be due later than its child. The parent of entry 5 is entry 2. Equal keys are
// allowed, and an empty heap is valid.
bool LogicTestHarness::sleepyHeapIsValid() const
{
    const std::vector<UpdateModule*>& heap = logic.getSleepyHeap();
    for (std::size_t i = 0; i < heap.size(); ++i) {
        if (heap[i]->friend_getIndexInLogic() != static_cast<int32_t>(i))
            return false;
        if (i > 0 && heap[(i - 1) / 2]->friend_getNextCallFrameAndPhase() > heap[i]->friend_getNextCallFrameAndPhase())
            return false;
    }
    return true;
}

} // namespace Tests
