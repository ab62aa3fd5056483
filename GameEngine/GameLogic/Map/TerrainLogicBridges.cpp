// The terrain logic's bridges: building them from the map's road bridges and from landmark bridge
// objects, the deck queries of layers and movement, and following their objects' damage states.
#include "GameEngine/GameLogic/Map/TerrainLogic.h"

#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Units a unit may stand above or below a deck and still be on it.
constexpr float DECK_REACH = 10.0f;
// The damage that kills whatever stands on a bridge turned to rubble.
constexpr float FALL_DAMAGE = 1000000.0f;

// Null while there is no AI. Callers check for it: linkBridge then leaves the bridge on
// LAYER_GROUND, and the layer opening and closing steps are skipped.
Pathfinder* bridgePathfinder()
{
    return TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
}

// Turns a stored id back into an object at each use, so a bridge record holds no object pointer.
// INVALID_ID and an absent game logic both give null, which callers treat as a bridge without an
// object.
Object* liveObject(ObjectID id)
{
    return id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

// The object's square: its position grown by its minor radius and 5 units.
Region2D objectSquare(const Object& object)
{
    const Coord3D* p = object.getPosition();
    // A minor radius of 10 gives r = 15, so a square 30 units across. The square stays parallel to
    // the map axes whatever way the object faces.
    const float r = object.getGeometryInfo().getMinorRadius() + 5.0f;
    return {{p->x - r, p->y - r}, {p->x + r, p->y + r}};
}

// Without a model the deck is 40 model units wide, centred on the line between the points.
constexpr float STAND_IN_HALF_WIDTH = 20.0f;

std::string pointText(const Coord3D& p)
{
    char text[96];
    // snprintf cuts the text to the buffer, so extreme coordinates shorten the log text instead of
    // overrunning it.
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return text;
}

} // namespace

// While this is null, addRoadBridges gives every listed bridge the plain deck 40 model units wide,
// scaled by its type.
const BridgeGeometrySource* TheBridgeGeometrySource = nullptr;

// Builds the deck's four corners by moving both end points sideways along the unit normal of the
// line between them. With start (0, 0), end (100, 0), minY -20, maxY 20 and scale 0.5 the normal
// is (0, 1), so fromLeft is (0, 10), fromRight is (0, -10) and the width is 20. Heights come
// unchanged from the end points.
BridgeInfo roadBridgeDeck(const Coord3D& start, const Coord3D& end, float minY, float maxY, float scale)
{
    BridgeInfo info;
    info.from = start;
    info.to = end;
    info.bridgeWidth = (maxY - minY) * scale;
    float nx = -(end.y - start.y);
    float ny = end.x - start.x;
    const float length = GameMath::sqrt(nx * nx + ny * ny);
    // Coinciding end points leave the normal at zero instead of dividing by zero. All corners then
    // fall on the end points, while bridgeWidth keeps its value.
    if (length > 0.0f) {
        nx /= length;
        ny /= length;
    }
    const auto across = [&](const Coord3D& p, float y) {
        return Coord3D{p.x + nx * y * scale, p.y + ny * y * scale, p.z};
    };
    info.fromLeft = across(start, maxY);
    info.fromRight = across(start, minY);
    info.toLeft = across(end, maxY);
    info.toRight = across(end, minY);
    return info;
}

// The list owns the bridge from here on, and deleteBridge frees it. The newest bridge goes to the
// head, so searches that stop at the first match prefer it.
void TerrainLogic::linkBridge(Bridge* bridge)
{
    bridge->setNext(m_bridges);
    m_bridges = bridge;
    Pathfinder* finder = bridgePathfinder();
    // A bridge left on LAYER_GROUND cannot be found through findBridgeLayerAt, which returns null
    // for that layer. findBridgeAt still finds it by its deck.
    bridge->setLayer(finder != nullptr ? finder->addBridge(bridge) : LAYER_GROUND);
}

void TerrainLogic::addRoadBridges(const std::vector<RoadBridgePoints>& bridges)
{
    int32_t added = 0;
    for (const RoadBridgePoints& points : bridges) {
        const TerrainRoadType* type =
            TheTerrainRoads != nullptr ? TheTerrainRoads->findBridge(points.typeName) : nullptr;
        if (type == nullptr) {
            logText(LogCategory::Logic, LogLevel::Warn,
                    std::string("Map bridge type \"") + points.typeName.str() +
                        "\" is not a listed bridge; no bridge built");
            continue;
        }
        BridgeInfo info;
        // The geometry source is asked first. When it is absent or refuses, info is replaced as a
        // whole, so nothing it may have written survives into the fallback deck.
        if (TheBridgeGeometrySource == nullptr ||
            !TheBridgeGeometrySource->bridgeGeometry(points.typeName, points.start, points.end, info)) {
            logText(LogCategory::Logic, LogLevel::Warn,
                    std::string("Bridge type \"") + points.typeName.str() +
                        "\" has no model with a left end piece; its deck is 40 model units wide");
            info =
                roadBridgeDeck(points.start, points.end, -STAND_IN_HALF_WIDTH, STAND_IN_HALF_WIDTH, type->bridgeScale);
        }
        // Only bridges that are built count. If the second of three entries has an unlisted type,
        // the other two get the indices 0 and 1.
        info.bridgeIndex = added++;
        logText(LogCategory::Logic, LogLevel::Info,
                "Bridge " + std::to_string(info.bridgeIndex) + " " + points.typeName.str() + ": deck " +
                    pointText(info.fromLeft) + " " + pointText(info.fromRight) + " " + pointText(info.toLeft) + " " +
                    pointText(info.toRight) + ", width " + std::to_string(info.bridgeWidth));
        addBridgeToLogic(info, &points.properties, points.typeName);
    }
    // Runs once after the loop, when the bridge objects exist and have their map properties, so
    // each record starts from its object's real damage state.
    updateBridgeDamageStates();
}

void TerrainLogic::addBridgeToLogic(const BridgeInfo& info, const NameKeyDictionary* properties,
                                    const AsciiString& templateName)
{
    Bridge* bridge = new Bridge(info, templateName);
    // The flag also remembers a failed lookup, so a missing type is not searched for again with
    // each bridge. Without a factory the flag stays false and the next bridge tries again.
    if (!m_genericBridgeLookedUp && TheThingFactory != nullptr) {
        m_genericBridge = TheThingFactory->findTemplateByName("GenericBridge");
        m_genericBridgeLookedUp = true;
    }
    BridgeInfo& record = bridge->getInfo();
    // Stays INVALID_ID when no object can be made. The deck still works for layer queries, but the
    // bridge follows no damage state, and loadPostProcess removes it.
    record.bridgeObjectID = INVALID_ID;
    if (m_genericBridge != nullptr) {
        if (Object* object = TheThingFactory->createObject(m_genericBridge, nullptr)) {
            // These two corners lie diagonally opposite, so their midpoint is the centre of the
            // deck.
            object->setPosition(deckMidpoint(record.fromLeft, record.toRight));
            record.bridgeObjectID = object->getID();
            if (properties != nullptr)
                object->applyMapProperties(*properties);
            // The object faces along the deck's left edge, from the start to the end. An edge with
            // dx = 0 and dy = 100 gives a quarter turn, and an edge of no length gives angle 0.
            const float dx = record.toLeft.x - record.fromLeft.x;
            const float dy = record.toLeft.y - record.fromLeft.y;
            object->setFacingAngle(dx == 0.0f && dy == 0.0f ? 0.0f : GameMath::atan2(dy, dx));
        }
    }
    linkBridge(bridge);
}

// Derives the deck from the object's own placement: the major radius is half the length and the
// minor radius half the width. The object already exists, so only its id is recorded here. The
// bridge is linked before the towers are considered, so a landmark without a listed bridge type
// still gets a working deck.
void TerrainLogic::addLandmarkBridgeToLogic(Object& bridgeObject)
{
    const Coord3D p = *bridgeObject.getPosition();
    const float angle = bridgeObject.getOrientation();
    const float major = bridgeObject.getGeometryInfo().getMajorRadius();
    const float minor = bridgeObject.getGeometryInfo().getMinorRadius();
    const float c = GameMath::cos(angle);
    const float s = GameMath::sin(angle);
    // (ax, ay) runs from the centre to the far end and (bx, by) from the centre to the left side.
    // At (100, 100) with angle 0, major 50 and minor 10 they are (50, 0) and (0, 10), which gives
    // fromLeft (50, 110), fromRight (50, 90), toLeft (150, 110) and toRight (150, 90).
    const float ax = major * c;
    const float ay = major * s;
    const float bx = -minor * s;
    const float by = minor * c;
    BridgeInfo info;
    info.bridgeWidth = 2.0f * minor;
    info.fromLeft = {p.x - ax + bx, p.y - ay + by, p.z};
    info.fromRight = {p.x - ax - bx, p.y - ay - by, p.z};
    info.toLeft = {p.x + ax + bx, p.y + ay + by, p.z};
    info.toRight = {p.x + ax - bx, p.y + ay - by, p.z};
    info.from = deckMidpoint(info.fromLeft, info.fromRight);
    info.to = deckMidpoint(info.toLeft, info.toRight);
    info.bridgeObjectID = bridgeObject.getID();
    const AsciiString& name = bridgeObject.getTemplate()->getName();
    Bridge* bridge = new Bridge(info, name);
    linkBridge(bridge);

    const TerrainRoadType* type = TheTerrainRoads != nullptr ? TheTerrainRoads->findBridge(name) : nullptr;
    if (type == nullptr || TheThingFactory == nullptr)
        return;
    BridgeInfo& record = bridge->getInfo();
    // The order must match the tower indices, because the same i picks the corner, the type's
    // tower name, the sign and the slot in towerObjectID.
    const Coord3D* corners[BRIDGE_MAX_TOWERS] = {&record.fromLeft, &record.fromRight, &record.toLeft, &record.toRight};
    // Outward along the deck's width: from the right side towards the left.
    float ox = record.toLeft.x - record.toRight.x;
    float oy = record.toLeft.y - record.toRight.y;
    float oz = record.toLeft.z - record.toRight.z;
    const float length = GameMath::sqrt(ox * ox + oy * oy + oz * oz);
    // A deck without width leaves the direction at zero, which puts the towers right on the
    // corners.
    if (length > 0.0f) {
        ox /= length;
        oy /= length;
        oz /= length;
    }
    BridgeBehaviorInterface* bridgeBehavior = bridgeObject.findBridgeBehaviorInterface();
    const BodyModuleInterface* bridgeBody = bridgeObject.getBodyModule();
    float towerRadius = 5.0f;
    for (int32_t i = 0; i < BRIDGE_MAX_TOWERS; ++i) {
        // A name without a template only leaves this corner empty; the other towers are still
        // built.
        const ThingTemplate* towerType = TheThingFactory->findTemplateByName(type->towerObjectName[i]);
        if (towerType == nullptr)
            continue;
        towerRadius = towerType->getTemplateGeometryInfo().getMajorRadius();
        // Left towers move along the outward direction and right towers against it, each by its
        // own radius, so they stand beside the deck. In the example above a radius of 5 puts the
        // from-left tower at y = 115 and the from-right one at y = 85.
        const float sign = i == BRIDGE_TOWER_FROM_LEFT || i == BRIDGE_TOWER_TO_LEFT ? 1.0f : -1.0f;
        const Coord3D& corner = *corners[i];
        Object* tower = TheThingFactory->createObject(towerType, bridgeObject.getTeam());
        if (tower == nullptr)
            continue;
        tower->setPosition({corner.x + sign * towerRadius * ox, corner.y + sign * towerRadius * oy,
                            corner.z + sign * towerRadius * oz});
        // The towers at the near end are turned half a circle, so the two ends face away from each
        // other.
        tower->setFacingAngle(i == BRIDGE_TOWER_FROM_LEFT || i == BRIDGE_TOWER_FROM_RIGHT ? angle + PI : angle);
        if (bridgeBehavior != nullptr)
            bridgeBehavior->assignTower(i, tower);
        // The link is made in both directions: the bridge's behavior learns its tower, and the
        // tower learns its bridge and corner.
        if (BridgeTowerBehaviorInterface* towerBehavior = tower->findBridgeTowerInterface()) {
            towerBehavior->linkBridge(&bridgeObject);
            towerBehavior->assignCorner(i);
        }
        // Towers of an indestructible bridge become indestructible too.
        if (bridgeBody != nullptr && bridgeBody->isIndestructible())
            if (BodyModuleInterface* towerBody = tower->getBodyModule())
                towerBody->setIndestructible(true);
        record.towerObjectID[i] = tower->getID();
    }
}

// Acts only on a bridge found in the list; null or an unlisted bridge is left alone and not freed.
// After the call the pointer is dead, so a caller walking the list must fetch the next bridge
// beforehand.
void TerrainLogic::deleteBridge(Bridge* bridge)
{
    if (bridge == nullptr)
        return;
    Bridge* previous = nullptr;
    for (Bridge* b = m_bridges; b != nullptr; previous = b, b = b->getNext()) {
        if (b != bridge)
            continue;
        if (previous != nullptr)
            previous->setNext(bridge->getNext());
        else
            m_bridges = bridge->getNext();
        // The layer is closed before the pathfinder drops the bridge, and both steps need the
        // bridge's data, so they come before the delete.
        if (Pathfinder* finder = bridgePathfinder()) {
            finder->changeBridgeState(bridge->getLayer(), false);
            finder->removeBridge(bridge);
        }
        if (Object* object = liveObject(bridge->getInfo().bridgeObjectID))
            TheGameLogic->destroyObject(object);
        delete bridge;
        return;
    }
}

void TerrainLogic::loadPostProcess()
{
    Bridge* bridge = m_bridges;
    while (bridge != nullptr) {
        // Read before deleteBridge can free the current bridge.
        Bridge* next = bridge->getNext();
        if (liveObject(bridge->getInfo().bridgeObjectID) == nullptr)
            deleteBridge(bridge);
        bridge = next;
    }
}

Bridge* TerrainLogic::findBridgeAt(const Coord3D& position) const
{
    for (Bridge* bridge = m_bridges; bridge != nullptr; bridge = bridge->getNext())
        if (bridge->isPointOnBridge(position))
            return bridge;
    return nullptr;
}

// Only the first bridge with the layer is examined. With clip, a point off that deck gives null at
// once and no further bridge is tried, so the search relies on each bridge having a layer of its
// own.
Bridge* TerrainLogic::findBridgeLayerAt(const Coord3D& position, int32_t layer, bool clip) const
{
    if (layer == LAYER_GROUND)
        return nullptr;
    for (Bridge* bridge = m_bridges; bridge != nullptr; bridge = bridge->getNext())
        if (bridge->getLayer() == layer)
            return !clip || bridge->isPointOnBridge(position) ? bridge : nullptr;
    return nullptr;
}

Bridge* TerrainLogic::findBridgeOfObject(const Object* bridgeObject) const
{
    if (bridgeObject == nullptr)
        return nullptr;
    for (Bridge* bridge = m_bridges; bridge != nullptr; bridge = bridge->getNext())
        if (bridge->getInfo().bridgeObjectID == bridgeObject->getID())
            return bridge;
    return nullptr;
}

// Tests run from cheap to specific: wall tops first, then the layer's bridge, the place in the
// plane, the height and last the damage state.
bool TerrainLogic::objectInteractsWithBridgeLayer(const Object& object, int32_t layer, bool ignoreBroken) const
{
    if (layer == LAYER_GROUND)
        return false;
    const Coord3D& position = *object.getPosition();
    if (layer == LAYER_WALL) {
        if (object.getLayer() == LAYER_WALL)
            return true;
        const Pathfinder* finder = bridgePathfinder();
        return finder != nullptr && finder->isPointOnWall(position);
    }
    // Asked without clip because an object whose centre is just off the deck may still touch an
    // end line with its square.
    const Bridge* bridge = findBridgeLayerAt(position, layer, false);
    if (bridge == nullptr)
        return false;
    if (!bridge->isPointOnBridge(position) && !bridge->isRectOnEndLine(objectSquare(object)))
        return false;
    // The distance counts both up and down, and exactly 10 still passes. Over a deck at height 14,
    // an object at 24 is on it and one at 25 is not. This keeps units passing underneath from
    // counting.
    if (std::fabs(position.z - bridge->getDeckHeight(position, nullptr)) > DECK_REACH)
        return false;
    return !ignoreBroken || bridge->getInfo().curDamageState != BODY_RUBBLE;
}

bool TerrainLogic::objectInteractsWithBridgeEnd(const Object& object, int32_t layer) const
{
    const Coord3D& position = *object.getPosition();
    // LAYER_GROUND yields no bridge here, so the answer for it is false.
    const Bridge* bridge = findBridgeLayerAt(position, layer, false);
    if (bridge == nullptr || !bridge->isRectOnEndLine(objectSquare(object)))
        return false;
    return std::fabs(position.z - bridge->getDeckHeight(position, nullptr)) <= DECK_REACH;
}

Drawable* TerrainLogic::findBridgeCrossedBySegment(const Coord3D& from, const Coord3D& to, Coord3D& point) const
{
    point = {};
    float t = 0.0f;
    const Coord3D delta{to.x - from.x, to.y - from.y, to.z - from.z};
    for (const Bridge* bridge = m_bridges; bridge != nullptr; bridge = bridge->getNext()) {
        Coord3D normal;
        // Called only for the deck's normal; the height itself is not used.
        bridge->getDeckHeight(from, &normal);
        const Coord3D& corner = bridge->getInfo().fromLeft;
        // Meets the line with the deck's plane, taken through the fromLeft corner. For a level
        // deck at height 20, a line going from height 50 to 10 has along = -40 and a numerator of
        // -30, so t = 0.75 and the crossing lies at height 20.
        const float along = normal.x * delta.x + normal.y * delta.y + normal.z * delta.z;
        if (along != 0.0f)
            t = (normal.x * (corner.x - from.x) + normal.y * (corner.y - from.y) + normal.z * (corner.z - from.z)) /
                along;
        const Coord3D crossing{from.x + t * delta.x, from.y + t * delta.y, from.z + t * delta.z};
        // The plane has no edges, so the crossing must also lie on the deck itself.
        if (!bridge->isPointOnBridge(crossing))
            continue;
        point = crossing;
        if (Object* object = liveObject(bridge->getInfo().bridgeObjectID))
            return object->getDrawable();
    }
    return nullptr;
}

// Compares each bridge's recorded state with its object's body and acts only on a difference.
// Entering rubble closes the layer and kills, leaving rubble may reopen it, and a change between
// other states is merely recorded.
void TerrainLogic::updateBridgeDamageStates()
{
    for (Bridge* bridge = m_bridges; bridge != nullptr; bridge = bridge->getNext()) {
        BridgeInfo& info = bridge->getInfo();
        // The mark lasts until the next pass, so bridgeJustBroke and bridgeJustRepaired answer for
        // the latest pass only.
        info.damageStateChanged = 0;
        Object* bridgeObject = liveObject(info.bridgeObjectID);
        if (bridgeObject == nullptr) {
            // Forgetting the id means that findBridgeOfObject no longer matches this bridge.
            info.bridgeObjectID = INVALID_ID;
            continue;
        }
        const BodyModuleInterface* body = bridgeObject->getBodyModule();
        if (body == nullptr)
            continue;
        const int32_t state = body->getDamageState();
        if (state == info.curDamageState)
            continue;
        // Kept because the record is overwritten next, and the repair branch needs to know that
        // the bridge was rubble.
        const int32_t oldState = info.curDamageState;
        info.curDamageState = state;
        Pathfinder* finder = bridgePathfinder();
        if (state == BODY_RUBBLE) {
            if (finder != nullptr)
                finder->changeBridgeState(bridge->getLayer(), false);
            info.damageStateChanged = 1;
            // Whatever stands on the deck or its end lines falls. Destruction is queued, so the
            // object list stays whole while this walks it.
            for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
                // The last argument must be false: the record already says rubble, so ignoring
                // broken bridges would spare everything on the deck. The layer test leaves out
                // objects that are near the deck but belong to another layer.
                if (object->isEffectivelyDead() || object->getLayer() != bridge->getLayer() ||
                    !objectInteractsWithBridgeLayer(*object, bridge->getLayer(), false))
                    continue;
                DamageInfo damage;
                damage.in.damageType = DAMAGE_FALLING;
                damage.in.deathType = DEATH_SPLATTED;
                damage.in.amount = FALL_DAMAGE;
                // Each victim is named as the source of its own fall.
                damage.in.sourceID = object->getID();
                object->attemptDamage(damage);
            }
        } else if (oldState == BODY_RUBBLE) {
            const BridgeBehaviorInterface* behavior = bridgeObject->findBridgeBehaviorInterface();
            // With a scaffold still standing the layer stays closed, yet the bridge counts as
            // repaired below. The new state is already recorded, so later passes see no change and
            // do not come back to this branch.
            if (finder != nullptr && (behavior == nullptr || !behavior->hasScaffold()))
                finder->changeBridgeState(bridge->getLayer(), true);
            info.damageStateChanged = 1;
        }
    }
    m_bridgeDamageStatesChanged = true;
}

// True only if the latest pass marked a change and the state it left is rubble. A null object or
// one without a bridge gives false.
bool TerrainLogic::bridgeJustBroke(const Object* bridgeObject) const
{
    const Bridge* bridge = findBridgeOfObject(bridgeObject);
    return bridge != nullptr && bridge->getInfo().damageStateChanged != 0 &&
           bridge->getInfo().curDamageState == BODY_RUBBLE;
}

// The mark is set only on entering or leaving rubble, so together with a state other than rubble
// it means the bridge came back. Ordinary damage does not count.
bool TerrainLogic::bridgeJustRepaired(const Object* bridgeObject) const
{
    const Bridge* bridge = findBridgeOfObject(bridgeObject);
    return bridge != nullptr && bridge->getInfo().damageStateChanged != 0 &&
           bridge->getInfo().curDamageState != BODY_RUBBLE;
}
