// The partition's grid, coverage, dirty list, contact pass, pair table and save.
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PartitionTestSupport.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace {

using namespace Tests;

// Snapshots handed to the memory transfers run their own xfer, as the file transfers do.
class SnapshotRecordingXfer : public RecordingXfer {
public:
    void xferSnapshot(Snapshot* snapshot) override { snapshot->xfer(*this); }
};
class SnapshotReplayXfer : public ReplayXfer {
public:
    using ReplayXfer::ReplayXfer;
    void xferSnapshot(Snapshot* snapshot) override { snapshot->xfer(*this); }
};

std::vector<uint8_t> save(CellPartitionManager& grid)
{
    SnapshotRecordingXfer out;
    grid.xfer(out);
    return out.bytes();
}

// Row -> number of covered cells in it.
std::map<int, int> coveredRows(const Object& object)
{
    const auto& entry = *static_cast<const CellPartitionData*>(object.friend_getPartitionData());
    std::map<int, int> rows;
    for (int32_t i = 0; i < entry.getCoverageInUse(); ++i)
        ++rows[entry.getCoverage(i).cell->getCellY()];
    return rows;
}

int coveredCount(const Object& object)
{
    return static_cast<const CellPartitionData*>(object.friend_getPartitionData())->getCoverageInUse();
}

TEST(PartitionCoreTest, CoverageFollowsTheShapeAndSize)
{
    PartitionFixture fixture; // cells of 10
    struct Case {
        const char* what;
        GeometryInfo geometry;
        std::map<int, int> rows; // around the centre row 20
    };
    const Case cases[] = {
        {"sphere 0.5", GeometryInfo(GEOMETRY_SPHERE, false, 0.5f, 0.5f, 0.5f), {{20, 1}}},
        {"sphere 10", GeometryInfo(GEOMETRY_SPHERE, false, 10.0f, 10.0f, 10.0f), {{20, 1}}},
        {"sphere 10.5", GeometryInfo(GEOMETRY_SPHERE, false, 10.5f, 10.5f, 10.5f), {{19, 3}, {20, 3}, {21, 3}}},
        {"cylinder 20", GeometryInfo(GEOMETRY_CYLINDER, false, 5.0f, 20.0f, 20.0f), {{19, 3}, {20, 3}, {21, 3}}},
        {"sphere 25",
         GeometryInfo(GEOMETRY_SPHERE, false, 25.0f, 25.0f, 25.0f),
         {{18, 3}, {19, 5}, {20, 5}, {21, 5}, {22, 3}}},
    };
    for (const Case& row : cases) {
        Object* object = fixture.place("Ball", 205.0f, 205.0f);
        object->setGeometryInfo(row.geometry);
        fixture.grid.update();
        EXPECT_EQ(coveredRows(*object), row.rows) << row.what;
        TheGameLogic->destroyObject(object);
        fixture.harness.runFrame();
    }

    // A small shape wider than half a cell is held to half a cell: at most 2 x 2 cells.
    Object* small = fixture.place("Pebble", 200.0f, 200.0f);
    small->setGeometryInfo(GeometryInfo(GEOMETRY_SPHERE, true, 30.0f, 30.0f, 30.0f));
    fixture.grid.update();
    EXPECT_EQ(coveredCount(*small), 4);

    // A move of 0.005 marks nothing, yet queries measure from the new position; one of 0.02
    // re-files the entry.
    ASSERT_EQ(fixture.grid.getFirstDirty(), nullptr);
    small->setPosition({200.005f, 200.0f, 0.0f});
    EXPECT_EQ(fixture.grid.getFirstDirty(), nullptr);
    float distance = 0.0f;
    EXPECT_EQ(fixture.grid.closestObjectToPosition({200.0f, 200.0f, 0.0f}, 1.0f, FROM_CENTER_2D, nullptr, &distance),
              small);
    EXPECT_FLOAT_EQ(distance, 200.005f - 200.0f);
    small->setPosition({200.03f, 200.0f, 0.0f});
    ASSERT_NE(fixture.grid.getFirstDirty(), nullptr);
    EXPECT_EQ(fixture.grid.getFirstDirty()->getDirtyLevel(), DIRTY_COVERAGE);
}

TEST(PartitionCoreTest, GridSizeComesFromTheSettingAndTheBoundary)
{
    PartitionFixture fixture(0.5f);
    EXPECT_EQ(fixture.grid.getCellSize(), 1.0f);
    EXPECT_EQ(fixture.grid.getCellCountX(), 400);

    fixture.terrain.boundary = {{0.0f, 0.0f}, {0.4f, 50.0f}};
    fixture.grid.initGrid(10.0f);
    EXPECT_EQ(fixture.grid.getCellCountX(), 1);
    EXPECT_EQ(fixture.grid.getCellCountY(), 5);
    // The eight neighbours share ring 0 with the centre cell.
    fixture.terrain.boundary = {{0.0f, 0.0f}, {100.0f, 100.0f}};
    fixture.grid.initGrid(10.0f);
    EXPECT_EQ(fixture.grid.getRing(0).size(), 9u);
    EXPECT_EQ(fixture.grid.cellCentre(2, 3).x, 25.0f);
    EXPECT_EQ(fixture.grid.cellCentre(2, 3).y, 35.0f);
}

TEST(PartitionCoreTest, AnObjectMadeBeforeTheGridTakesItsCellsAtTheNextUpdate)
{
    // The game start builds the grid after the map load made the road bridges: a new grid drops
    // every object's cells, and the next update files them again.
    PartitionFixture fixture;
    Object* ball = fixture.place("Ball", 205.0f, 205.0f);
    fixture.grid.update();
    const std::map<int, int> rows = coveredRows(*ball);
    ASSERT_FALSE(rows.empty());
    fixture.grid.initGrid(10.0f);
    EXPECT_EQ(coveredCount(*ball), 0);
    fixture.grid.update();
    EXPECT_EQ(coveredRows(*ball), rows);
}

TEST(PartitionCoreTest, HugeAndNonFinitePositionsCoverNoCell)
{
    PartitionFixture fixture;
    Object* ball = fixture.place("Ball", 50.0f, 50.0f);
    for (const float far : {3.0e38f, -3.0e38f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        ball->setPosition({far, far, 0.0f});
        fixture.grid.update();
        EXPECT_EQ(coveredCount(*ball), 0) << far;
        EXPECT_EQ(static_cast<CellPartitionData*>(ball->friend_getPartitionData())->getCentreCell(), nullptr);
        ball->setPosition({50.0f, 50.0f, 0.0f});
    }
}

TEST(PartitionCoreTest, DirtyPairsAreReportedOncePerFrame)
{
    PartitionFixture fixture;
    // Both straddle the corner of four cells, so they share all four.
    Object* a = fixture.place("Ball", 100.0f, 100.0f);
    Object* b = fixture.place("Ball", 102.0f, 100.0f);
    fixture.grid.update();
    const std::string ab = std::to_string(a->getID()) + ":" + std::to_string(b->getID());
    const std::string ba = std::to_string(b->getID()) + ":" + std::to_string(a->getID());
    ASSERT_EQ(TestCollide::log().size(), 2u);
    EXPECT_EQ((std::set<std::string>(TestCollide::log().begin(), TestCollide::log().end())),
              (std::set<std::string>{ab, ba}));

    // Reported pairs stay dirty for contacts only; the next frame reports them again, once.
    TestCollide::log().clear();
    fixture.grid.update();
    EXPECT_EQ(TestCollide::log().size(), 2u);

    // The first of the pair dies of its report: the second is not told.
    TestCollide::log().clear();
    TestCollide::destroyOnCollide = {a->getID(), b->getID()};
    fixture.grid.update();
    EXPECT_EQ(TestCollide::log().size(), 1u);
}

// A ball (or a second crate) moves into a cell of a crate (two cells wide) as the crate moves
// there too; the crate is filed first and meets the other's records from before its move (the pair
// is the crate's, which hears first), or not (the other meets the crate: the other's), in one of
// its cells or in both. Either way the pair is reported once to each side.
TEST(PartitionCoreTest, APairIsReportedOnceWhenBothMovedAndTheFirstFiledMetTheOtherBeforeItMoved)
{
    struct Case {
        const char* what;
        const char* other;
        float fromX;
        float toX;
        bool crateHearsFirst;
    };
    const Case cases[] = {
        {"a ball from the crate's other cell", "Ball", 95.0f, 104.0f, true},
        {"a ball from a cell the crate does not cover", "Ball", 85.0f, 104.0f, false},
        {"a ball that stays", "Ball", 104.0f, 104.0f, true},
        {"a crate in both of the crate's cells", "Crate", 99.0f, 101.0f, true},
        {"a crate from cells the crate does not cover", "Crate", 75.0f, 101.0f, false},
    };
    for (const Case& row : cases) {
        PartitionFixture fixture;
        Object* crate = fixture.place("Crate", 300.0f, 300.0f);
        Object* other = fixture.place(row.other, row.fromX, 105.0f);
        fixture.grid.update();
        ASSERT_EQ(fixture.grid.getFirstDirty(), nullptr) << row.what;
        TestCollide::log().clear();
        other->setPosition({row.toX, 105.0f, 0.0f});
        crate->setPosition({100.0f, 105.0f, 0.0f}); // columns 9 and 10; dirtied last, filed first
        fixture.grid.update();
        const std::string crateHears = std::to_string(crate->getID()) + ":" + std::to_string(other->getID());
        const std::string otherHears = std::to_string(other->getID()) + ":" + std::to_string(crate->getID());
        const std::vector<std::string> expected = row.crateHearsFirst
                                                      ? std::vector<std::string>{crateHears, otherHears}
                                                      : std::vector<std::string>{otherHears, crateHears};
        EXPECT_EQ(TestCollide::log(), expected) << row.what;
    }
}

TEST(PartitionCoreTest, ObjectsApartOrAboveEachOtherDoNotCollide)
{
    PartitionFixture fixture;
    fixture.place("Ball", 100.0f, 100.0f);
    fixture.place("Ball", 109.0f, 100.0f); // 9 apart, radii 4 + 4
    fixture.place("Post", 150.0f, 150.0f);
    fixture.place("Ball", 151.0f, 150.0f, 15.0f); // above the post's top (10) by more than its radius
    fixture.grid.update();
    EXPECT_TRUE(TestCollide::log().empty());
}

TEST(PartitionCoreTest, PairTable)
{
    PartitionFixture fixture;
    const GeometryInfo sphere(GEOMETRY_SPHERE, false, 4.0f, 4.0f, 4.0f);
    const GeometryInfo cylinder(GEOMETRY_CYLINDER, false, 10.0f, 4.0f, 4.0f);
    const GeometryInfo box(GEOMETRY_BOX, false, 5.0f, 6.0f, 2.0f);
    const float quarter = 1.5707963f;
    struct Case {
        const char* what;
        const GeometryInfo& a;
        Coord3D positionA;
        float angleA;
        const GeometryInfo& b;
        Coord3D positionB;
        bool collide;
    };
    const Case cases[] = {
        {"spheres touching", sphere, {0, 0, 0}, 0, sphere, {8, 0, 0}, true},
        {"spheres apart in height", sphere, {0, 0, 0}, 0, sphere, {0, 6, 6}, false},
        {"sphere beside a cylinder", sphere, {0, 0, 9}, 0, cylinder, {7, 0, 0}, true},
        {"cylinder beside a sphere", cylinder, {7, 0, 0}, 0, sphere, {0, 0, 9}, true},
        {"sphere centre over a cylinder's top", sphere, {0, 0, 11}, 0, cylinder, {0, 0, 0}, false},
        {"box along x reaches", box, {0, 0, 0}, 0, cylinder, {9, 0, 0}, true},
        {"box turned a quarter does not", box, {0, 0, 0}, quarter, cylinder, {9, 0, 0}, false},
        {"boxes crossing", box, {0, 0, 0}, 0, box, {0, 0, 0}, true},
        {"boxes side by side", box, {0, 0, 0}, 0, box, {0, 4.5f, 0}, false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(fixture.grid.geometriesCollide(row.positionA, row.a, row.angleA, row.positionB, row.b, 0.0f),
                  row.collide)
            << row.what;
}

// The contact pass tells far pairs apart by their centres alone: no pair the table finds touching may
// lie beyond that reach, for any shapes, facings and directions, near the origin or far out.
TEST(PartitionCoreTest, NoTouchingPairLiesBeyondThePairReach)
{
    const GeometryInfo shapes[] = {
        GeometryInfo(GEOMETRY_SPHERE, false, 4.0f, 4.0f, 4.0f),
        GeometryInfo(GEOMETRY_CYLINDER, false, 10.0f, 4.0f, 4.0f),
        GeometryInfo(GEOMETRY_CYLINDER, false, 2.0f, 0.5f, 0.5f),
        GeometryInfo(GEOMETRY_BOX, false, 5.0f, 6.0f, 2.0f),
        GeometryInfo(GEOMETRY_BOX, false, 5.0f, 20.0f, 1.0f),
    };
    const float angles[] = {0.0f, 0.3f, 0.7853982f, 1.2f};
    int touching = 0;
    for (const Coord3D origin : {Coord3D{0.0f, 0.0f, 0.0f}, Coord3D{1931.7f, 1512.3f, 0.0f}})
        for (const GeometryInfo& a : shapes)
            for (const GeometryInfo& b : shapes) {
                const float reach = placedGeometriesReach(a, b);
                // Two round shapes reach no further than their radii (and the rounding's unit).
                if (a.getGeomType() != GEOMETRY_BOX && b.getGeomType() != GEOMETRY_BOX) {
                    EXPECT_FLOAT_EQ(reach, a.getMajorRadius() + b.getMajorRadius() + 1.0f);
                }
                for (float angleA : angles)
                    for (float angleB : angles)
                        for (int direction = 0; direction < 12; ++direction) {
                            const float heading = 0.5235988f * static_cast<float>(direction) + 0.1f;
                            for (float distance = 0.0f; distance < reach + 1.0f; distance += 0.1f) {
                                const PlacedGeometry placedA{origin, a, angleA};
                                const PlacedGeometry placedB{{origin.x + distance * std::cos(heading),
                                                              origin.y + distance * std::sin(heading), 0.0f},
                                                             b,
                                                             angleB};
                                if (!placedGeometriesTouch(placedA, placedB, nullptr))
                                    continue;
                                ++touching;
                                const float dx = placedB.position.x - origin.x, dy = placedB.position.y - origin.y;
                                ASSERT_LE(dx * dx + dy * dy, reach * reach)
                                    << "shapes " << a.getGeomType() << " and " << b.getGeomType() << " at " << distance;
                            }
                        }
            }
    EXPECT_GT(touching, 0);
}

// A scene of moving bodies, stepped one frame at a time; each frame leaves its contact reports and
// the unsorted near-position list in the trace.
// Every cell's members are its coverage list in reverse, each with its entry's object, position
// and whether the entry covers other cells too (what the queries read instead of the entries).
void expectMembersMirrorLists(const CellPartitionManager& grid)
{
    for (int32_t row = 0; row < grid.getCellCountY(); ++row)
        for (int32_t column = 0; column < grid.getCellCountX(); ++column) {
            const PartitionCell& cell = *grid.getCellAt(column, row);
            const CellMemberList& members = cell.members();
            uint32_t index = members.size();
            for (const CellCoverage* record = cell.getFirstCoverage(); record != nullptr; record = record->next) {
                ASSERT_GT(index, 0u) << "cell " << column << ", " << row;
                const CellMember& member = members.data()[--index];
                const CellPartitionData& entry = *record->data;
                EXPECT_EQ(record->slot, static_cast<int32_t>(index));
                EXPECT_EQ(member.object, entry.getObject());
                EXPECT_EQ(member.shared != 0, entry.getCoverageInUse() > 1);
                if (entry.getObject() != nullptr) {
                    EXPECT_EQ(member.position.x, entry.getObject()->getPosition()->x);
                    EXPECT_EQ(member.position.y, entry.getObject()->getPosition()->y);
                }
            }
            EXPECT_EQ(index, 0u) << "cell " << column << ", " << row;
        }
}

struct MovingScene {
    explicit MovingScene(PartitionFixture& fixture) : fixture(fixture)
    {
        for (int i = 0; i < 12; ++i)
            bodies.push_back(fixture.place(i % 3 == 0   ? "Post"
                                           : i % 3 == 1 ? "Ball"
                                                        : "Crate",
                                           100.0f + static_cast<float>(i * 7 % 40),
                                           100.0f + static_cast<float>(i * 11 % 40)));
    }
    void step(std::vector<std::string>& trace)
    {
        ++frame;
        // A third of the bodies move each frame; the others keep their places in the cells' lists.
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            if ((static_cast<int>(i) + frame) % 3 != 0)
                continue;
            const Coord3D& at = *bodies[i].object->getPosition();
            const float dx = static_cast<float>((static_cast<int>(i) + frame) % 5 - 2) * 1.5f;
            const float dy = static_cast<float>((static_cast<int>(i) * 3 + frame) % 5 - 2) * 1.5f;
            bodies[i].object->setPosition(
                {std::clamp(at.x + dx, 60.0f, 180.0f), std::clamp(at.y + dy, 60.0f, 180.0f), 0.0f});
        }
        TestCollide::log().clear();
        grid().update();
        expectMembersMirrorLists(grid());
        std::string line;
        for (const std::string& report : TestCollide::log())
            line += report + " ";
        line += "|";
        std::unique_ptr<SimpleObjectIterator> near(
            grid().iterateObjectsNearPosition({120.0f, 120.0f, 0.0f}, 40.0f, FROM_CENTER_2D, nullptr, ITER_FASTEST));
        for (Object* object = near->first(); object != nullptr; object = near->next())
            line += " " + std::to_string(object->getID());
        line += " |";
        std::unique_ptr<SimpleObjectIterator> all(grid().iterateAllObjects(nullptr));
        for (Object* object = all->first(); object != nullptr; object = all->next())
            line += " " + std::to_string(object->getID());
        trace.push_back(line);
    }
    CellPartitionManager& grid() { return *static_cast<CellPartitionManager*>(ThePartitionManager); }
    struct Body {
        Body(Object* object) : object(object) {}
        Object* object;
    };
    PartitionFixture& fixture;
    std::vector<Body> bodies;
    int frame = 0;
};

TEST(PartitionCoreTest, ALoadedPartitionRunsOnAsTheSavedOne)
{
    std::vector<std::string> unsaved, restored;
    {
        PartitionFixture fixture;
        MovingScene scene(fixture);
        for (int i = 0; i < 120; ++i)
            scene.step(unsaved);
    }
    PartitionFixture fixture;
    MovingScene scene(fixture);
    for (int i = 0; i < 20; ++i)
        scene.step(restored);
    const std::vector<uint8_t> bytes = save(fixture.grid);

    // A fresh partition with the objects added in another order, as a load builds it.
    CellPartitionManager loaded;
    ThePartitionManager = &loaded;
    loaded.init();
    for (auto& body : scene.bodies)
        fixture.grid.removeObject(*body.object);
    for (std::size_t i = 0; i < scene.bodies.size(); ++i)
        loaded.addObject(*scene.bodies[(i * 5) % scene.bodies.size()].object);
    SnapshotReplayXfer in(bytes);
    loaded.xfer(in);
    loaded.restoreOrderAfterLoad();
    expectMembersMirrorLists(loaded);
    for (int i = 0; i < 100; ++i)
        scene.step(restored);
    EXPECT_EQ(restored, unsaved);
    EXPECT_EQ(save(loaded), save(loaded));
    for (auto& body : scene.bodies)
        loaded.removeObject(*body.object);
}

TEST(PartitionCoreTest, ABadSaveIsRefused)
{
    PartitionFixture fixture;
    fixture.place("Ball", 50.0f, 50.0f);
    fixture.grid.update();
    const std::vector<uint8_t> good = save(fixture.grid);
    // version, cell size, cell count, 1,600 cells of 65 bytes, undo count and 23 bytes per pending
    // undo, the data-list count ...
    const std::size_t cellSize = 1, cellCount = 5,
                      lists = 9 + 1600 * 65 + 4 + 23 * fixture.grid.getPendingUndoRevealCount();
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"another cell size", cellSize, {0x00, 0x00, 0xA0, 0x41}},   // 20.0f
        {"another cell count", cellCount, {0x41, 0x06, 0x00, 0x00}}, // 1,601
        {"negative undo count", lists - 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"data list beyond every id", lists, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& row : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(row.bytes.begin(), row.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(row.offset));
        SnapshotReplayXfer in(bytes);
        try {
            fixture.grid.xfer(in);
            ADD_FAILURE() << row.what;
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_READ_FAILED) << row.what;
        }
    }
    // A cell index outside the grid.
    std::vector<uint8_t> bytes = good;
    const std::size_t cellIndexAt = lists + 4 + 4 + 4 + 4; // data list of one id, empty dirty list, one cell
    const uint8_t outside[] = {0x40, 0x06, 0x00, 0x00};
    std::copy(std::begin(outside), std::end(outside), bytes.begin() + static_cast<std::ptrdiff_t>(cellIndexAt));
    SnapshotReplayXfer in(bytes);
    EXPECT_THROW(fixture.grid.xfer(in), XferStatus);
}

TEST(PartitionCoreTest, OrderDumpAndChecksumLeaveGhostEntriesOut)
{
    PartitionFixture fixture;
    Object* ball = fixture.place("Ball", 55.0f, 55.0f);
    fixture.grid.update();
    RecordingGhost ghost(ball); // same place and shape, registered as a display would
    fixture.grid.registerGhostObject(&ghost);
    fixture.grid.update();
    ball->setPosition({56.0f, 55.0f, 0.0f}); // dirty again
    RecordingXfer dump;
    fixture.grid.crcPartitionOrder(dump);
    std::vector<int32_t> ints(dump.bytes().size() / 4);
    std::memcpy(ints.data(), dump.bytes().data(), ints.size() * 4);
    const auto id = static_cast<int32_t>(ball->getID());
    EXPECT_EQ(ints, (std::vector<int32_t>{id, -1, id, -1, 5 + 5 * 40, id}));

    // The checksum is every cell's 64 counter bytes and its coordinates.
    RecordingXfer crc;
    fixture.grid.crc(crc);
    EXPECT_EQ(crc.bytes().size(), 1600u * 68u);
    fixture.grid.unregisterGhostObject(&ghost);
}

TEST(PartitionCoreTest, TheGameLogicMakesTheGridAndTheGhostManager)
{
    LogicTestHarness harness;
    harness.logic.init();
    EXPECT_NE(dynamic_cast<CellPartitionManager*>(ThePartitionManager), nullptr);
    EXPECT_NE(TheGhostObjectManager, nullptr);
    harness.logic.reset();
}

} // namespace
