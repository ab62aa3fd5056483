/*
 * Lays a field of mines for the object that carries the module and can later swap it for a field
 * of upgraded mines. placeMines chooses between concentric rings, a single border and a random
 * fill, and each of these ends in placeMineAt, which may refuse a spot, so a computed count is an
 * upper limit. m_generated stops a second laying until update clears it, which happens once, when
 * the object has the EMP-mine upgrade. For that swap the IDs of the laid mines are kept and saved.
 * Angles, jitter and fill spots are random, so the order of the draws is part of the result.
 */
#include "GameEngine/GameLogic/Object/Behavior/GenerateMinefieldBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/FixedDataNames.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferServices.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using LogicHelpers::findObject;
using LogicHelpers::kindOf;

// The full turn as the ring spacing takes it.

// A mine type name with where it was read, for the post-load check.
template <AsciiString GenerateMinefieldBehaviorModuleData::*Name,
          AsciiString GenerateMinefieldBehaviorModuleData::*File, uint32_t GenerateMinefieldBehaviorModuleData::*Line>
void parseMineName(INI& ini, void* instance, void*, const void*)
{
    // File and line are kept beside the name because the footprint can only be checked after
    // loading, when the parser has moved on. A repeated entry replaces all three together.
    auto& data = *static_cast<GenerateMinefieldBehaviorModuleData*>(instance);
    data.*Name = AsciiString(ini.nextToken());
    data.*File = ini.getFilename();
    data.*Line = ini.getLineNumber();
}

const ThingTemplate* findMineType(const AsciiString& name)
{
    return name.isEmpty() || TheThingFactory == nullptr ? nullptr : TheThingFactory->findTemplateByName(name);
}

// An unknown or empty name passes here and simply lays nothing later. A known type needs a radius
// above zero because the spacing code divides by it and the rings grow by it.
void checkMineFootprint(const AsciiString& name, const AsciiString& file, uint32_t line)
{
    const ThingTemplate* mine = findMineType(name);
    if (mine == nullptr || mine->getTemplateGeometryInfo().getBoundingCircleRadius() > 0.0f)
        return;
    char message[INIException::MAX_MESSAGE_LENGTH + 1];
    formatChecked(message, sizeof(message), "Error parsing INI file '%s' (Line: %u): mine type '%s' has no footprint\n",
                  file.str(), line, name.str());
    throw INIException(message);
}

// The mask of the EMP-mine upgrade; false when no upgrade has its name.
bool findEmpMinesUpgrade(UpgradeMaskType& mask)
{
    // A name found with an empty mask counts as not found, since such a mask could match no
    // completed upgrade.
    return TheXferServices != nullptr && TheXferServices->findUpgradeMask(AsciiString(EMP_MINES_UPGRADE_NAME), mask) &&
           mask != UpgradeMaskType{};
}

// Turns a computed count into 1..cap. The negated test also sends NaN to 1, and the cap is
// compared as a float before the cast, because converting an out-of-range float to an integer is
// undefined. The result is never zero as long as the cap isn't, so callers may divide by it.
uint32_t cappedCount(float count, uint32_t cap)
{
    if (!(count > 1.0f))
        return 1;
    return count >= static_cast<float>(cap) ? cap : static_cast<uint32_t>(count);
}

} // namespace

// The global values are only defaults: DistanceAroundObject and MinesPerSquareFoot entries
// overwrite them during parsing. Without global settings both fields keep their initial values.
GenerateMinefieldBehaviorModuleData::GenerateMinefieldBehaviorModuleData()
{
    if (const GlobalData* settings = TheWritableGlobalData) {
        distanceAroundObject = settings->standardMinefieldDistance;
        minesPerSquareFoot = settings->standardMinefieldDensity;
    }
}

void GenerateMinefieldBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    using D = GenerateMinefieldBehaviorModuleData;
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, upgradeMuxData));
    // The two mine names have offset 0 because their parser writes through member pointers on the
    // whole instance. The row of nulls ends the table.
    static const FieldParse table[] = {
        {"MineName", &parseMineName<&D::mineName, &D::mineNameFile, &D::mineNameLine>, nullptr, 0},
        {"UpgradedMineName", &parseMineName<&D::upgradedMineName, &D::upgradedMineNameFile, &D::upgradedMineNameLine>,
         nullptr, 0},
        {"UpgradedTriggeredBy", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, upgradedTriggeredBy)},
        {"GenerationFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, generationFX)},
        {"DistanceAroundObject", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, distanceAroundObject)},
        {"MinesPerSquareFoot", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, minesPerSquareFoot)},
        {"GenerateOnlyOnDeath", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, generateOnlyOnDeath)},
        {"BorderOnly", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, borderOnly)},
        {"SmartBorder", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, smartBorder)},
        {"SmartBorderSkipInterior", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, smartBorderSkipInterior)},
        {"AlwaysCircular", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, alwaysCircular)},
        {"Upgradable", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, upgradable)},
        {"RandomJitter", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, randomJitter)},
        {"SkipIfThisMuchUnderStructure", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, skipIfThisMuchUnderStructure)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// A mine type without a footprint stops the load by an exception, while a missing upgrade is only
// logged, since the first field can still be laid without it.
void GenerateMinefieldBehaviorModuleData::checkNamesAfterLoad() const
{
    checkMineFootprint(mineName, mineNameFile, mineNameLine);
    checkMineFootprint(upgradedMineName, upgradedMineNameFile, upgradedMineNameLine);
    UpgradeMaskType empMines;
    // The services are tested here as well because findEmpMinesUpgrade also returns false without
    // them, and that would log a warning about a name nobody looked up.
    if (upgradable && TheXferServices != nullptr && !findEmpMinesUpgrade(empMines))
        logFormat(LogCategory::Logic, LogLevel::Warn,
                  "minefield of '%s' (%s line %u) is upgradable but no upgrade is named %s", mineName.str(),
                  mineNameFile.str(), mineNameLine, EMP_MINES_UPGRADE_NAME);
}

GenerateMinefieldBehavior::GenerateMinefieldBehavior(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{}

// Null clears the target, and laying then centres on the object's own position. The target is read
// when the mines are laid, so setting it afterwards moves nothing already placed.
void GenerateMinefieldBehavior::setMinefieldTarget(const Coord3D* target)
{
    m_hasTarget = target != nullptr;
    m_target = target != nullptr ? *target : Coord3D{};
}

void GenerateMinefieldBehavior::onDie(const DamageInfo&)
{
    if (getData().generateOnlyOnDeath)
        placeMines();
}

void GenerateMinefieldBehavior::jitter(Coord3D& spot, float mineRadius) const
{
    // The shift is a share of the mine's radius on each axis: radius 10 with a jitter of 0.25
    // moves x and y by up to 2.5 either way.
    const float reach = mineRadius * getData().randomJitter;
    spot.x += getLogicRandomReal(-reach, reach, __FILE__, __LINE__);
    spot.y += getLogicRandomReal(-reach, reach, __FILE__, __LINE__);
}

// Returns null when the spot is refused or no object could be made. fill relies on this to
// remember only spots that really hold a mine.
Object* GenerateMinefieldBehavior::placeMineAt(const Coord3D& spot, const ThingTemplate& mineType)
{
    Object* generator = getObject();
    const Data& data = getData();
    // Water and cliffs rule out a spot only when its layer is the ground; a spot that resolves to
    // another layer skips both tests.
    if (TheTerrainLogic != nullptr && TheTerrainLogic->chooseLayerAtDestination(spot, false) == LAYER_GROUND &&
        (TheTerrainLogic->isUnderwater(spot.x, spot.y, nullptr, nullptr) ||
         TheTerrainLogic->isCliffCell(spot.x, spot.y)))
        return nullptr;
    // One angle serves both the overlap test and the finished mine, so the footprint tested is
    // turned the same way as the one placed.
    const float angle = getLogicRandomReal(-PI, PI, __FILE__, __LINE__);
    GeometryInfo test = mineType.getTemplateGeometryInfo();
    // The negative amount shrinks the tested footprint. A round mine of radius 10 with
    // skipIfThisMuchUnderStructure at 0.25 shrinks by 7.5 and is tested with radius 2.5; at 1.0
    // the full footprint is tested.
    test.expandFootprint(-(1.0f - data.skipIfThisMuchUnderStructure) * test.getBoundingCircleRadius());
    if (ThePartitionManager != nullptr) {
        static const KindOfType structure = kindOf("STRUCTURE");
        std::unique_ptr<SimpleObjectIterator> overlapping(
            ThePartitionManager->iteratePotentialCollisions(spot, test, angle));
        if (overlapping != nullptr)
            for (const Object* other = overlapping->first(); other != nullptr; other = overlapping->next())
                if (other->hasKindOf(structure))
                    return nullptr;
    }
    const Player* owner = generator->getControllingPlayer();
    Object* mine = TheThingFactory != nullptr
                       ? TheThingFactory->createObject(&mineType, owner != nullptr ? owner->getDefaultTeam() : nullptr)
                       : nullptr;
    if (mine == nullptr)
        return nullptr;
    mine->setPosition(spot);
    mine->setFacingAngle(angle);
    mine->setProducer(generator);
    // Only the first module with a land mine interface gets the path, which runs from the
    // generator's own position to the spot, even when a target is set.
    for (BehaviorModule* module : mine->getModules())
        if (LandMineInterface* landMine = module->getLandMine()) {
            landMine->setScootParameters(*generator->getPosition(), spot);
            break;
        }
    // Only update uses this list, to remove the old field, so a field that can't be upgraded
    // doesn't record its mines.
    if (data.upgradable)
        m_mineIDs.push_back(mine->getID());
    return mine;
}

void GenerateMinefieldBehavior::placeCircle(const ThingTemplate& mineType, const Coord3D& centre, float radius,
                                            float mineRadius)
{
    // One mine per mine diameter of circumference, rounded up: radius 50 with mines of radius 5
    // gives 314.2 / 10, so 32 mines. At the cap the mines stand further apart instead of the ring
    // staying open.
    const uint32_t count = cappedCount(std::ceil(radius * TWO_PI / (2.0f * mineRadius)), MAX_RING_MINES);
    const float step = TWO_PI / static_cast<float>(count);
    for (uint32_t index = 0; index < count; ++index) {
        const float angle = step * static_cast<float>(index);
        // The last regular angle is a full turn less one step, so half a step of slack keeps it
        // despite rounding while refusing a mine on top of the first.
        if (!(angle < TWO_PI - step / 2.0f))
            break;
        Coord3D spot{centre.x + radius * GameMath::cos(angle), centre.y + radius * GameMath::sin(angle), 0.0f};
        spot.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(spot.x, spot.y) : 0.0f;
        jitter(spot, mineRadius);
        placeMineAt(spot, mineType);
    }
}

// Leaves out the start point and aims the last mine at the end point, so sides joined end to end
// don't double their corners. A length of 45 with mines of radius 5 gives 5 mines, 9 apart, at 9,
// 18, 27, 36 and 45.
void GenerateMinefieldBehavior::placeLine(const ThingTemplate& mineType, const Coord3D& from, const Coord3D& to,
                                          float mineRadius)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = GameMath::sqrt(dx * dx + dy * dy);
    // A side of no length lays nothing (its corner belongs to the next side).
    if (!(length > 0.0f))
        return;
    const uint32_t count = cappedCount(std::ceil(length / (2.0f * mineRadius)), MAX_RING_MINES);
    const float step = length / static_cast<float>(count);
    for (uint32_t index = 1; index <= count; ++index) {
        const float travelled = step * static_cast<float>(index);
        if (travelled > length)
            break;
        Coord3D spot{from.x + dx * travelled / length, from.y + dy * travelled / length, 0.0f};
        spot.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(spot.x, spot.y) : 0.0f;
        jitter(spot, mineRadius);
        placeMineAt(spot, mineType);
    }
}

void GenerateMinefieldBehavior::placeRectangle(const ThingTemplate& mineType, float major, float minor,
                                               float mineRadius)
{
    const Object* generator = getObject();
    // The corners must stay in order around the rectangle, as neighbours in this array become
    // sides. They are in the object's local space, so the transform below turns the border with
    // the object.
    const Coord3D local[4] = {
        {major, minor, 0.0f}, {-major, minor, 0.0f}, {-major, -minor, 0.0f}, {major, -minor, 0.0f}};
    Coord3D corners[4];
    for (int corner = 0; corner < 4; ++corner)
        generator->transformToWorld(&local[corner], nullptr, &corners[corner], nullptr);
    for (int corner = 0; corner < 4; ++corner)
        placeLine(mineType, corners[corner], corners[(corner + 1) % 4], mineRadius);
}

void GenerateMinefieldBehavior::placeRing(const ThingTemplate& mineType, const Coord3D& centre,
                                          const GeometryInfo& geometry, float mineRadius)
{
    if (geometry.getGeomType() == GEOMETRY_BOX && !getData().alwaysCircular)
        placeRectangle(mineType, geometry.getMajorRadius(), geometry.getMinorRadius(), mineRadius);
    else
        placeCircle(mineType, centre, geometry.getMajorRadius(), mineRadius);
}

void GenerateMinefieldBehavior::fill(const ThingTemplate& mineType, const Coord3D& centre, const GeometryInfo& area,
                                     float mineRadius)
{
    const GeometryInfo& own = getObject()->getGeometryInfo();
    // Area times density gives the number of tries: 5000 square feet at 0.002 makes 10. Even a
    // tiny area gets one.
    const uint32_t rounds = cappedCount(std::ceil(area.footprintArea() * getData().minesPerSquareFoot), MAX_FILL_MINES);
    // Squared mine diameter, compared with squared distances to avoid a root: for radius 5 it is
    // 100, so spots less than 10 apart are crowded.
    const float spacingSquared = 4.0f * mineRadius * mineRadius;
    std::vector<Coord3D> placed;
    for (uint32_t round = 0; round < rounds; ++round) {
        Coord3D spot{};
        // If every draw is crowded, the last one is used anyway. This bounds the work in a full
        // area at the price of some overlap.
        for (int draw = 0; draw < FILL_DRAWS; ++draw) {
            Coord3D offset;
            area.randomPointInside(offset);
            spot = {centre.x + offset.x, centre.y + offset.y, centre.z};
            const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const Coord3D& other) {
                return LogicHelpers::distanceSquared2D(spot, other) < spacingSquared;
            });
            if (!crowded)
                break;
        }
        // A spot inside the object's own footprint uses up its round without a new draw, so the
        // field can hold fewer mines than rounds.
        if (own.isPointInFootprint(centre, spot))
            continue;
        if (placeMineAt(spot, mineType) != nullptr)
            placed.push_back(spot);
    }
}

void GenerateMinefieldBehavior::placeMines()
{
    if (m_generated)
        return;
    // Set before the checks below, so an attempt that finds no mine type also uses up the laying.
    m_generated = true;
    const Data& data = getData();
    const ThingTemplate* mineType = findMineType(m_upgraded ? data.upgradedMineName : data.mineName);
    Object* generator = getObject();
    if (mineType == nullptr || generator == nullptr)
        return;
    const float mineRadius = mineType->getTemplateGeometryInfo().getBoundingCircleRadius();
    if (!(mineRadius > 0.0f))
        return; // refused when the definitions were read
    const Coord3D centre = m_hasTarget ? m_target : *generator->getPosition();
    GeometryInfo work = generator->getGeometryInfo();
    // Replaces the working shape with its bounding circle: a box with half sides 30 and 40 becomes
    // a cylinder of radius 50.
    auto makeCircular = [&work] {
        const float radius = work.getBoundingCircleRadius();
        work.set(GEOMETRY_CYLINDER, false, 1.0f, radius, radius);
    };

    if (data.smartBorder) {
        if (!data.smartBorderSkipInterior) {
            // With the interior included, the rings grow from a single mine at the centre instead
            // of from the object's outline.
            work = mineType->getTemplateGeometryInfo();
            placeMineAt(centre, *mineType);
        }
        if (data.alwaysCircular)
            makeCircular();
        work.expandFootprint(mineRadius);
        uint32_t rings = 0;
        // The first ring is laid whatever the distance. Here distanceAroundObject is compared with
        // the radius from the centre, not added to the outline as in the other branch. Round mines
        // of radius 5 growing from the centre with a distance of 35 give rings at 10, 20 and 30;
        // the next radius, 40, ends the loop. MAX_RINGS bounds it for large distances.
        do {
            placeRing(*mineType, centre, work, mineRadius);
            work.expandFootprint(2.0f * mineRadius);
        } while (data.distanceAroundObject > work.getBoundingCircleRadius() && ++rings < MAX_RINGS);
    } else {
        work.expandFootprint(data.distanceAroundObject);
        if (data.borderOnly) {
            placeRing(*mineType, centre, work, mineRadius);
        } else {
            if (data.alwaysCircular)
                makeCircular();
            fill(*mineType, centre, work, mineRadius);
        }
    }
    // Plays once for each laying, including the one after the upgrade, even if every spot was
    // refused.
    if (data.generationFX != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(data.generationFX, generator->getID(), INVALID_ID);
}

UpdateSleepTime GenerateMinefieldBehavior::update()
{
    const Data& data = getData();
    // Nothing is left to wait for once the swap is done or when the field can't be upgraded.
    // Otherwise the update stays awake to poll for the first laying and then for the upgrade.
    if (m_upgraded || !data.upgradable)
        return UPDATE_SLEEP_FOREVER;
    if (!m_generated)
        return UPDATE_SLEEP_NONE;
    UpgradeMaskType empMines;
    if (!findEmpMinesUpgrade(empMines) || !getObject()->getObjectCompletedUpgradeMask().intersects(empMines))
        return UPDATE_SLEEP_NONE;
    // The order matters: m_upgraded must be set before placeMines so that it picks the upgraded
    // type, the old IDs must be cleared before new ones are added, and m_generated must be reset
    // or placeMines returns at once.
    m_upgraded = true;
    // Mines that no longer exist are still listed, so a failed lookup is normal and skipped.
    for (ObjectID id : m_mineIDs)
        if (Object* mine = findObject(id); mine != nullptr && TheGameLogic != nullptr)
            TheGameLogic->destroyObject(mine);
    m_mineIDs.clear();
    m_generated = false;
    placeMines();
    return UPDATE_SLEEP_NONE;
}

void GenerateMinefieldBehavior::xfer(Xfer& xfer)
{
    // The wake-up schedule is not saved: the update finds its state again from the fields.
    const XferVersion version = xferVersionAndBase<BehaviorModule>(this, xfer);
    xferUpgradeMux(xfer);
    xfer.xferBool(m_generated);
    xfer.xferBool(m_hasTarget);
    xfer.xferBool(m_upgraded);
    xfer.xferCoord3D(m_target);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    uint32_t count = static_cast<uint32_t>(m_mineIDs.size());
    if (version >= 2) {
        // A count that doesn't fit in 16 bits fails the save instead of being cut short, which
        // would leave more IDs in the stream than the count announces.
        if (!loading && count > UINT16_MAX)
            throw SAVE_CODE_INVALID_DATA;
        uint16_t wide = static_cast<uint16_t>(count);
        xfer.xferUnsignedShort(wide);
        count = wide;
    } else {
        uint8_t narrow = static_cast<uint8_t>(std::min<uint32_t>(count, UINT8_MAX));
        xfer.xferUnsignedByte(narrow);
        count = narrow;
    }
    // On a load the list is first sized to the stored count, so that the loop below can serve both
    // directions: it writes the IDs when saving and overwrites these placeholders when loading.
    if (loading)
        m_mineIDs.assign(count, INVALID_ID);
    for (ObjectID& id : m_mineIDs)
        xfer.xferObjectID(id);
}
