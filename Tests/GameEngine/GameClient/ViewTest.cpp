// The view base (ids, pitch, locations, zoom steps and limits, its save block) and the headless
// tactical view (conversions, picking, regions).
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/Y3DTerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Global data and a game logic in given slots for the test's length.
class ZoomScope {
public:
    // Saves three slots but fills only the data slot. A test sets TheGameLogic and TheGameInfo
    // itself, and the destructor puts all three back whether or not they were changed.
    ZoomScope() : m_savedData(TheWritableGlobalData), m_savedLogic(TheGameLogic), m_savedInfo(TheGameInfo)
    {
        TheWritableGlobalData = &data;
    }
    ~ZoomScope()
    {
        TheWritableGlobalData = m_savedData;
        TheGameLogic = m_savedLogic;
        TheGameInfo = m_savedInfo;
    }
    // A copy would write the saved pointers back a second time when it is destroyed.
    ZoomScope(const ZoomScope&) = delete;
    ZoomScope& operator=(const ZoomScope&) = delete;

    GlobalData data;

private:
    GlobalData* m_savedData;
    GameLogic* m_savedLogic;
    GameInfo* m_savedInfo;
};

// Counts matches among the log's recent lines. The log is shared with earlier tests and cases, so
// callers compare the count before and after instead of expecting an absolute number.
int zoomLimitLines()
{
    const std::vector<std::string> lines = theEngineLog().recentLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("ZOOMLIMIT local 1.25 host 1.10, using 1.10") != std::string::npos;
    }));
}

TEST(ViewBaseTest, IdsCountUpAndPitchIsClampedAndInvalidLocationsAreIgnored)
{
    HeadlessView first;
    HeadlessView second;
    EXPECT_EQ(second.getID(), first.getID() + 1);

    // Pitch is held within plus or minus a fifth of pi, 36 degrees; 0.25 lies inside and passes
    // unchanged.
    first.setPitch(1.0f);
    EXPECT_FLOAT_EQ(first.getPitch(), 0.62831855f);
    first.setPitch(-1.0f);
    EXPECT_FLOAT_EQ(first.getPitch(), -0.62831855f);
    first.setPitch(0.25f);
    EXPECT_FLOAT_EQ(first.getPitch(), 0.25f);

    first.init();
    first.setAngle(0.5f);
    // The view is 640 x 480, so half of it is 320 x 240, and looking at (400, 300) puts the
    // position at (80, 60).
    first.lookAt({400.0f, 300.0f, 0.0f});
    ViewLocation location;
    first.getLocation(&location);
    EXPECT_TRUE(location.valid);
    EXPECT_EQ(location.position, (Coord3D{80.0f, 60.0f, 0.0f})) << "the pivot is the target minus half the view";

    // The values are the valid flag, position, angle, pitch and zoom. Each differs from the view's
    // current state, so a field applied despite the false flag would show.
    ViewLocation ignored{false, {900.0f, 900.0f, 0.0f}, 2.0f, 0.1f, 0.5f};
    first.setLocation(&ignored);
    ViewLocation after;
    first.getLocation(&after);
    EXPECT_EQ(after.position, location.position);
    EXPECT_EQ(after.angle, 0.5f);
    EXPECT_EQ(after.pitch, location.pitch);

    // The same location with only the flag changed: position, angle and pitch are now taken over,
    // while the zoom stays 1.3 and not the 0.5 handed in.
    ignored.valid = true;
    first.setLocation(&ignored);
    first.getLocation(&after);
    EXPECT_EQ(after.position, (Coord3D{900.0f, 900.0f, 0.0f}));
    EXPECT_EQ(after.angle, 2.0f);
    EXPECT_FLOAT_EQ(after.pitch, 0.1f);
    EXPECT_EQ(after.zoom, 1.3f) << "the base view ignores a zoom it is handed";
}

TEST(ViewBaseTest, ZoomStepsGrowAboveTheCeilingAndIconZoomIsCapped)
{
    ZoomScope scope;
    scope.data.maxZoomFactor = 1.25f;
    scope.data.maxCameraHeight = 300.0f;
    scope.data.cameraHeight = 100.0f;
    // The step grows with height only in a game, so a logic in skirmish mode has to be in the slot
    // before the steps are measured.
    GameLogic logic;
    logic.setGameMode(GAME_SKIRMISH);
    TheGameLogic = &logic;

    HeadlessView view;
    view.init();
    // 250 is below the ceiling of 300, where the step is a flat 10. Above it the step is the
    // height divided by 30, so 600 gives 20.
    view.setHeightAboveGround(250.0f);
    EXPECT_EQ(view.zoomStep(), 10.0f);
    view.zoomIn();
    EXPECT_EQ(view.getHeightAboveGround(), 240.0f);
    view.setHeightAboveGround(600.0f);
    EXPECT_EQ(view.zoomStep(), 20.0f) << "twice the ceiling, twice the step";
    view.zoomOut();
    EXPECT_EQ(view.getHeightAboveGround(), 620.0f);
    // Negative steps raise the camera. The step is taken once, at the starting height: 620 / 30 is
    // about 20.67, and two of them lead to about 661.33. Measuring again after the first step
    // would end higher.
    view.zoomBySteps(-2.0f);
    EXPECT_FLOAT_EQ(view.getHeightAboveGround(), 620.0f + 2.0f * 620.0f / 30.0f);

    // In the shell the step stays 10 whatever the height.
    logic.setGameMode(GAME_SHELL);
    EXPECT_EQ(view.zoomStep(), 10.0f);
    logic.setGameMode(GAME_SKIRMISH);

    // Covers both sides of the ceiling and of the growth cap. At 400 the growth is (400 /
    // 300)^0.6, about 1.188, times 1.3 - 1.0, which gives about 0.357. The cap takes over from a
    // height of about 544, so the last two heights use it.
    for (const float height : {100.0f, 301.0f, 400.0f, 3000.0f, 300000.0f}) {
        SCOPED_TRACE(height);
        view.setCurrentHeightAboveGround(height);
        const float expected = height <= 300.0f ? view.getZoom()
                                                : std::min(1.4285715f, std::pow(height / 300.0f, 0.6f)) *
                                                      (view.getZoom() - (height - 300.0f) / 100.0f);
        EXPECT_FLOAT_EQ(view.zoomForIcons(), expected);
    }
    view.setCurrentHeightAboveGround(3000.0f);
    // Only the growth factor has a limit. The other factor keeps falling with height and turns
    // negative, here to -25.7, so the result is about -36.7.
    EXPECT_FLOAT_EQ(view.zoomForIcons(), 1.4285715f * (1.3f - 27.0f)) << "the growth factor is capped";
}

TEST(ViewZoomLimitTest, TheHostsLimitHoldsInNetworkGamesAndIsLoggedOnce)
{
    // The name labels failures, logic tells whether a game logic is put in the slot, and lines is
    // how many new log lines a hundred calls may add.
    struct Case {
        const char* name;
        bool logic;
        int32_t mode;
        float expected;
        int lines;
    };
    const Case cases[] = {
        {"network game, host allows 110", true, GAME_LAN, 1.1f, 1},
        {"skirmish", true, GAME_SKIRMISH, 1.25f, 0},
        {"no game logic", false, GAME_NONE, 1.25f, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZoomScope scope;
        scope.data.maxZoomFactor = 1.25f;
        GameLogic logic;
        logic.setGameMode(test.mode);
        TheGameLogic = test.logic ? &logic : nullptr;
        GameInfo setup;
        // The host's limit is a percentage: 110 means 1.10. It is set in all three cases, so the
        // skirmish case shows that it is ignored outside network games.
        setup.setMaxZoom(110);
        TheGameInfo = &setup;
        const int before = zoomLimitLines();
        // The limit is asked for repeatedly to show that the clash between 1.25 and 1.10 is logged
        // once and not on each call.
        for (int i = 0; i < 100; ++i)
            EXPECT_FLOAT_EQ(View::effectiveZoomLimit(), test.expected);
        EXPECT_EQ(zoomLimitLines() - before, test.lines);
        // Without a game logic the two functions part: the effective limit is still the local
        // 1.25, while the limit in game falls back to 1.
        EXPECT_FLOAT_EQ(View::zoomLimitInGame(), test.logic ? test.expected : 1.0f);
    }
    // No zoom past 1 at all when the setting does not allow it.
    ZoomScope scope;
    scope.data.maxZoomFactor = 1.0f;
    TheGameLogic = nullptr;
    EXPECT_EQ(View::effectiveZoomLimit(), 1.0f);
}

// The same xfer method saves and loads, and the transfer object decides the direction; that is why
// the view is taken by non-const reference.
std::vector<uint8_t> saveView(View& view)
{
    RecordingXfer save;
    view.xfer(save);
    return save.bytes();
}

// The view block with one real replaced: 0 the angle, 1 to 3 the position.
std::vector<uint8_t> withReal(std::vector<uint8_t> bytes, int index, float value)
{
    // The reals start after the version byte, so real 2 begins at byte 9. That is not a float
    // boundary, hence memcpy. The index must stay within 0 to 3, as the block ends after the
    // fourth real.
    std::memcpy(bytes.data() + 1 + 4 * index, &value, sizeof(value));
    return bytes;
}

// The block of the save test, the seed of the view block's fuzz target.
std::vector<uint8_t> viewFuzzSeedBytes()
{
    HeadlessView view;
    view.init();
    view.setAngle(0.75f);
    // The position saved is (1000 - 320, 700 - 240) = (680, 460), which the round trip test
    // expects back.
    view.lookAt({1000.0f, 700.0f, 0.0f});
    return saveView(view);
}

TEST(ViewSaveTest, TheFuzzSeedIsTheSavedBlock)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    // Without the variable, the path is taken from the current directory, so the test then has to
    // run from the source root.
    const std::filesystem::path seed =
        std::filesystem::path(root != nullptr ? root : ".") / "Fuzz/Corpus/ViewSaveFuzzer/SavedView.bin";
    const std::vector<uint8_t> bytes = viewFuzzSeedBytes();
    // In this mode the file is written first and then read back below, so the comparison checks
    // the write and no longer guards against a changed format.
    if (std::getenv("ORVANE_WRITE_FUZZ_SEEDS") != nullptr) {
        std::filesystem::create_directories(seed.parent_path());
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A missing seed reads as an empty vector and fails the comparison.
    std::ifstream in(seed, std::ios::binary);
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, bytes) << "regenerate with ORVANE_WRITE_FUZZ_SEEDS=1";
}

TEST(ViewSaveTest, AngleAndPositionRoundTripButTheZoomStays)
{
    const std::vector<uint8_t> bytes = viewFuzzSeedBytes();
    ASSERT_EQ(bytes.size(), 1u + 4u * 4u) << "a version byte, the angle and the position";

    // A view whose zoom differs from the saved one keeps its own.
    class ZoomingView : public HeadlessView {
    public:
        // The headless view does not keep a zoom it is handed, so this override stores it;
        // otherwise the loaded view could not differ from the saved one.
        void setZoom(float zoom) override { m_zoom = zoom; }
    };
    ZoomingView loaded;
    loaded.init();
    loaded.setZoom(0.5f);
    ReplayXfer load(bytes);
    loaded.xfer(load);
    EXPECT_EQ(loaded.getAngle(), 0.75f);
    Coord3D position;
    loaded.position(&position);
    EXPECT_EQ(position, (Coord3D{680.0f, 460.0f, 0.0f}));
    EXPECT_EQ(loaded.getZoom(), 0.5f);
    // The bytes match although this view's zoom is 0.5, which shows that the zoom is not part of
    // the block.
    EXPECT_EQ(saveView(loaded), bytes);

    // A far position on one axis and a near one on the other both come back as saved.
    {
        // -2.6e38 is close to the float limit of about 3.4e38 but still finite, so it must be
        // accepted: the load refuses values that are not finite, not values that are large.
        const std::vector<uint8_t> far = withReal(withReal(bytes, 1, -2.6e38f), 2, 3.5f);
        HeadlessView target;
        target.init();
        ReplayXfer farLoad(far);
        target.xfer(farLoad);
        target.position(&position);
        EXPECT_EQ(position, (Coord3D{-2.6e38f, 3.5f, 0.0f}));
    }

    // A value that is not finite is refused and the view stays as it was.
    for (int index = 0; index < 4; ++index)
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            SCOPED_TRACE(index);
            ReplayXfer badLoad(withReal(bytes, index, bad));
            HeadlessView target;
            target.init();
            // An angle other than the block's 0.75, so that a partly applied load can be told from
            // an untouched view.
            target.setAngle(0.25f);
            try {
                target.xfer(badLoad);
                ADD_FAILURE() << "a non-finite value was applied";
            } catch (XferStatus status) {
                EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
            }
            // Holds even when the bad value is the last real and the angle before it was good, so
            // the load must check all four before it applies any.
            EXPECT_EQ(target.getAngle(), 0.25f);
            target.position(&position);
            EXPECT_EQ(position, (Coord3D{0.0f, 0.0f, 0.0f}));
        }
}

TEST(TacticalViewCreationTest, TheGameClientMakesAHeadlessViewWhenNoneExists)
{
    View* const saved = TheTacticalView;
    GlobalLanguage* const savedLanguage = TheGlobalLanguageData;
    TheGlobalLanguageData = nullptr;
    // An empty slot makes the client create a view of its own; a filled one, as in the second half
    // of the test, is left alone.
    TheTacticalView = nullptr;
    {
        GameClient client;
        client.init();
        auto* view = dynamic_cast<HeadlessView*>(TheTacticalView);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(TheDisplay, nullptr);
        EXPECT_EQ(TheDisplay->firstView(), view) << "the display owns and runs it";
        EXPECT_EQ(view->getWidth(), static_cast<int32_t>(TheDisplay->width()));
        EXPECT_EQ(view->getHeight(), static_cast<int32_t>(TheDisplay->height()));
        EXPECT_EQ(view->getZoom(), 1.3f) << "the view is initialised";
        // A second start-up replaces the display and its view together.
        client.init();
        // The local pointer still names the first view, which the second start-up has replaced, so
        // from here on the view is reached through the slot.
        ASSERT_NE(TheTacticalView, nullptr);
        EXPECT_EQ(TheDisplay->firstView(), TheTacticalView);
        EXPECT_EQ(TheTacticalView->getWidth(), static_cast<int32_t>(TheDisplay->width()));
    }
    EXPECT_EQ(TheTacticalView, nullptr) << "the slot is cleared with the client";

    // A view that exists already (the device layer's) is kept.
    HeadlessView device;
    TheTacticalView = &device;
    {
        GameClient client;
        client.init();
        EXPECT_EQ(TheTacticalView, &device);
        // A view that the client did not make is not attached to its display either.
        EXPECT_EQ(TheDisplay->firstView(), nullptr);
    }
    // The client clears the slot only for a view it created; this one is still in place after the
    // client is gone.
    EXPECT_EQ(TheTacticalView, &device);
    TheTacticalView = saved;
    TheGlobalLanguageData = savedLanguage;
}

// A headless view of 640 x 480 at screen (0, 0) looking at the world from (0, 0) over the client
// harness, on ground that rises 0.5 per unit of x.
class HeadlessViewTest : public ::testing::Test {
protected:
    HeadlessViewTest()
    {
        // PickUnit and PickShrub have the same footprint and differ in kind, so the mask alone
        // separates them. PickFlat is selectable but has a radius of 0.
        c.h.load("Object PickUnit\n  KindOf = SELECTABLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\nEnd\n"
                 "Object PickShrub\n  KindOf = SHRUBBERY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\nEnd\n"
                 "Object PickFlat\n  KindOf = SELECTABLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 0\nEnd\n");
        // The slope makes z follow from x, so a height read at the wrong x gives a wrong z.
        c.h.terrain.height = [](float x, float) { return x * 0.5f; };
        view.init();
        TheTacticalView = &view;
    }
    ~HeadlessViewTest() override
    {
        c.h.terrain.height = nullptr;
        // The view is destroyed before the harness, being declared after it, so the slot must go
        // back to the harness's own view first.
        TheTacticalView = &c.view;
    }

    // Places a logic object and its drawable at the same spot and binds them; picking needs the
    // pair. Both stay at z 0 although the ground rises, and they are still hit, so height plays no
    // part in picking.
    Drawable* unitAt(const char* type, float x, float y)
    {
        Object* object = c.h.create(type);
        object->setPosition({x, y, 0.0f});
        Drawable* drawable = c.make(type);
        drawable->setPosition({x, y, 0.0f});
        drawable->bindToObject(object);
        return drawable;
    }
    Drawable* pick(int32_t x, int32_t y, int32_t mask)
    {
        const PixelPoint pixel{x, y};
        return view.pickDrawable(&pixel, false, mask);
    }
    int32_t countIn(const PixelRegion& region)
    {
        // The callback accepts each drawable it is given, so the result is the number of drawables
        // found.
        return view.iterateDrawablesInRegion(
            &region, [](Drawable*, void*) { return true; }, nullptr);
    }

    ClientHarness c;
    HeadlessView view;
};

TEST_F(HeadlessViewTest, PixelsAndTerrainPointsConvertBothWays)
{
    view.scrollBy({100.0f, 50.0f});
    for (const PixelPoint pixel : {PixelPoint{0, 0}, PixelPoint{320, 240}, PixelPoint{639, 479}}) {
        Coord3D ground;
        view.screenToTerrain(&pixel, &ground);
        // One pixel is one world unit, shifted by the scroll: pixel (320, 240) is (420, 290) on
        // the ground, at height 420 * 0.5 = 210.
        EXPECT_EQ(ground, (Coord3D{pixel.x + 100.0f, pixel.y + 50.0f, (pixel.x + 100.0f) * 0.5f}));
        PixelPoint back;
        EXPECT_EQ(view.worldToScreen(&ground, &back), 0);
        EXPECT_EQ(back, pixel);
    }
    const Coord3D outside{50.0f, 60.0f, 0.0f};
    PixelPoint pixel;
    // The answer is 0 inside the view, 1 outside and 2 for a missing point. A point just outside
    // still yields its pixel, here (50 - 100, 60 - 50).
    EXPECT_EQ(view.worldToScreen(&outside, &pixel), 1);
    EXPECT_EQ(pixel, (PixelPoint{-50, 10}));
    const Coord3D farAway{100.0f + 4294967296.0f, 50.0f, 0.0f}; // would wrap to pixel 0 in 32 bits
    EXPECT_EQ(view.worldToScreen(&farAway, &pixel), 1);
    EXPECT_EQ(view.worldToScreen(nullptr, &pixel), 2);
    pixel = {-50, 10};
    Coord3D atZ;
    // The pixel lies left of the screen and is converted all the same. The height is the one
    // passed in, and the ground at x 50, which would be 25, is not used.
    view.screenToWorldAtZ(&pixel, &atZ, 33.0f);
    EXPECT_EQ(atZ, (Coord3D{50.0f, 60.0f, 33.0f}));

    // A level road deck at z 140 across x 200..300 at y 100, above the slope (100 .. 150): the deck
    // answers where it is higher than the ground, the ground beside it.
    BridgeInfo deck;
    deck.from = {200.0f, 100.0f, 140.0f};
    deck.to = {300.0f, 100.0f, 140.0f};
    deck.bridgeWidth = 40.0f;
    deck.fromLeft = {200.0f, 120.0f, 140.0f};
    deck.fromRight = {200.0f, 80.0f, 140.0f};
    deck.toLeft = {300.0f, 120.0f, 140.0f};
    deck.toRight = {300.0f, 80.0f, 140.0f};
    c.h.terrain.addBridgeToLogic(deck, nullptr, "WoodBridge");
    // World (250, 100): the ground is at 125 and the deck at 140, so the deck answers.
    const PixelPoint onDeck{150, 50};
    Coord3D ground;
    view.screenToTerrain(&onDeck, &ground);
    EXPECT_EQ(ground, (Coord3D{250.0f, 100.0f, 140.0f}));
    // World (250, 200) is past the deck's edge at y 120, so the ground height counts.
    const PixelPoint besideDeck{150, 150};
    view.screenToTerrain(&besideDeck, &ground);
    EXPECT_EQ(ground.z, 125.0f);
    const PixelPoint deckBelowGround{195, 50}; // x 295: ground 147.5
    view.screenToTerrain(&deckBelowGround, &ground);
    EXPECT_EQ(ground.z, 147.5f);
    c.h.terrain.reset();
}

// The ground of a map file: a map that rises along x, read by the map terrain logic.
TEST_F(HeadlessViewTest, PixelsFindTheGroundOfASlopedMap)
{
    TempFolder folder;
    LocalFileSystem local(folder.path());
    ArchiveFileSystem archives;
    FileSystem files;
    LocalFileSystem* const savedLocal = TheLocalFileSystem;
    ArchiveFileSystem* const savedArchives = TheArchiveFileSystem;
    FileSystem* const savedFiles = TheFileSystem;
    TerrainLogic* const savedTerrain = TheTerrainLogic;
    ThingTerrainInterface* const savedThingTerrain = TheThingTerrain;
    // The map is opened by bare name through these slots, so they have to point at the temporary
    // folder before loadMap is called.
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &files;
    {
        MapWriter map;
        // 24 equal rows of 24 characters, one height each: the ground is level over the first
        // three columns, rises along x after that, and does not change along y.
        map.setHeightsFromArt(std::vector<std::string>(24, "000123456789ABCDEFGHIJKL"), 2);
        ASSERT_TRUE(map.writeFile(folder.path("slope.map")));
        Y3DTerrainLogic terrain;
        ASSERT_TRUE(terrain.loadMap("slope.map", false));
        TheTerrainLogic = &terrain;

        // Below the lowest ground, so the first comparison passes even at height 0.
        float previous = -1.0f;
        for (const PixelPoint pixel : {PixelPoint{40, 60}, PixelPoint{90, 60}, PixelPoint{150, 60}}) {
            SCOPED_TRACE(pixel.x);
            Coord3D ground;
            view.screenToTerrain(&pixel, &ground);
            EXPECT_EQ(ground.z, terrain.getGroundHeight(ground.x, ground.y));
            EXPECT_GT(ground.z, previous) << "the ground rises along x";
            previous = ground.z;
            PixelPoint back;
            EXPECT_EQ(view.worldToScreen(&ground, &back), 0);
            EXPECT_EQ(back, pixel);
        }
        // The slots are put back while the map terrain still exists, so they do not point to it
        // after the block ends.
        TheTerrainLogic = savedTerrain;
        TheThingTerrain = savedThingTerrain;
    }
    TheLocalFileSystem = savedLocal;
    TheArchiveFileSystem = savedArchives;
    TheFileSystem = savedFiles;
}

TEST_F(HeadlessViewTest, PickingHitsFootprintsOfMatchingKindsNearestFirst)
{
    Drawable* unit = unitAt("PickUnit", 100.0f, 100.0f);
    Drawable* shrub = unitAt("PickShrub", 300.0f, 100.0f);
    Drawable* flat = unitAt("PickFlat", 400.0f, 100.0f);
    // The mask with all bits set still does not find it: without an object there is no kind or
    // footprint to test.
    Drawable* bare = c.make("PickUnit"); // a drawable without an object
    bare->setPosition({400.0f, 300.0f, 0.0f});

    struct Case {
        const char* name;
        PixelPoint pixel;
        int32_t mask;
        Drawable* expected;
    };
    // The unit has radius 10 around (100, 100). Offset (3, 4) is 5 away, (10, 0) is exactly on the
    // edge and still counts, and (8, 8) is about 11.3 away and misses.
    const Case cases[] = {
        {"5 from the unit's centre", {103, 104}, HeadlessView::PICK_SELECTABLE, unit},
        {"on the unit's edge", {110, 100}, HeadlessView::PICK_SELECTABLE, unit},
        {"just outside the unit", {108, 108}, HeadlessView::PICK_SELECTABLE, nullptr},
        {"the unit with the shrub mask", {103, 104}, HeadlessView::PICK_SHRUBBERY, nullptr},
        {"the shrub with the shrub mask", {300, 105}, HeadlessView::PICK_SHRUBBERY, shrub},
        {"the shrub with the unit mask", {300, 105}, HeadlessView::PICK_SELECTABLE, nullptr},
        {"an object without geometry", {400, 100}, HeadlessView::PICK_SELECTABLE, nullptr},
        {"a drawable without an object", {400, 300}, ~0, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(pick(test.pixel.x, test.pixel.y, test.mask), test.expected);
    }
    (void)flat;

    // Of two overlapping units the nearer centre wins; on equal distances the lower id.
    Drawable* neighbour = unitAt("PickUnit", 110.0f, 100.0f);
    // Pixel 108 is 2 from the neighbour and 8 from the first unit, and pixel 102 is the reverse.
    // Both are inside both footprints, so distance decides.
    EXPECT_EQ(pick(108, 100, HeadlessView::PICK_SELECTABLE), neighbour);
    EXPECT_EQ(pick(102, 100, HeadlessView::PICK_SELECTABLE), unit);
    // Both centres are 5 away. The expected drawable is worked out from the ids, so the test does
    // not depend on the order in which they are handed out.
    EXPECT_EQ(pick(105, 100, HeadlessView::PICK_SELECTABLE),
              unit->drawableId() < neighbour->drawableId() ? unit : neighbour);
    EXPECT_EQ(view.pickDrawable(nullptr, false, ~0), nullptr);
}

TEST_F(HeadlessViewTest, NothingIsPickedUnderAWindowThatCoversTheWorld)
{
    class CoveringWindows : public GameWindowManager {
    public:
        bool sendGadgetSelected(const AsciiString&, const AsciiString&) override { return false; }
        void messageBoxOk(const AsciiString&, const AsciiString&, const std::string&) override {}
        // Covers the top 120 pixel rows: the unit at y 100 is hidden, the one at y 200 is not.
        bool coversWorldAt(const ICoord2D& pixel) const override { return pixel.y < 120; }
    };
    CoveringWindows windows;
    GameWindowManager* const saved = TheWindowManager;
    TheWindowManager = &windows;
    Drawable* low = unitAt("PickUnit", 100.0f, 100.0f);
    Drawable* high = unitAt("PickUnit", 100.0f, 200.0f);
    EXPECT_EQ(pick(100, 100, HeadlessView::PICK_SELECTABLE), nullptr);
    EXPECT_EQ(pick(100, 200, HeadlessView::PICK_SELECTABLE), high);
    TheWindowManager = saved;
    // With the covering windows gone the same pixel finds the unit, so it was the window that
    // blocked the first pick.
    EXPECT_EQ(pick(100, 100, HeadlessView::PICK_SELECTABLE), low);
}

TEST_F(HeadlessViewTest, RegionsCountTheDrawablesInsideAndAClickPicksOne)
{
    unitAt("PickUnit", 100.0f, 100.0f);
    unitAt("PickUnit", 105.0f, 100.0f);
    unitAt("PickUnit", 200.0f, 150.0f);
    unitAt("PickUnit", 400.0f, 150.0f);
    // The unit at x 400 lies outside, the other three inside.
    EXPECT_EQ(countIn({{50, 50}, {250, 200}}), 3);
    EXPECT_EQ(countIn({{250, 200}, {50, 50}}), 3) << "the corners may come in either order";
    // Equal corners make the region a click, which goes by footprint: (102, 100) is 2 from one
    // unit and 3 from the other, yet only one is reported.
    EXPECT_EQ(countIn({{102, 100}, {102, 100}}), 1) << "a click over two overlapping units picks one";
    EXPECT_EQ(countIn({{300, 300}, {300, 300}}), 0);
    // No region means no limit, so all four units are visited.
    EXPECT_EQ(view.iterateDrawablesInRegion(
                  nullptr, [](Drawable*, void*) { return true; }, nullptr),
              4);
    int calls = 0;
    EXPECT_EQ(view.iterateDrawablesInRegion(
                  nullptr,
                  [](Drawable*, void* counter) {
                      // The counter travels through the user pointer. Returning false neither adds
                      // to the result nor ends the walk.
                      ++*static_cast<int*>(counter);
                      return false;
                  },
                  &calls),
              0);
    EXPECT_EQ(calls, 4) << "the count is of the calls that answered true";
}

TEST_F(HeadlessViewTest, TheViewRegionReachesFurtherTowardLowerY)
{
    // The view now spans x 1000 to 1640 and y 2000 to 2480; the margins below are measured from
    // these edges.
    view.scrollBy({1000.0f, 2000.0f});
    view.setGuardBandBias(5.0f, 7.0f);
    c.h.terrain.extent = Region3D{{0.0f, 0.0f, -10.0f}, {5000.0f, 5000.0f, 90.0f}};
    WorldBox box;
    ASSERT_TRUE(view.getAxisAlignedViewRegion(box));
    c.h.terrain.extent.reset();
    // The margins include the bias: 80 - 5 in x and 82 - 7 toward higher y both leave 75, while
    // 142 - 7 toward lower y leaves 135, which is 60 more.
    EXPECT_EQ(box.lo.x, 1000.0f - 80.0f);
    EXPECT_EQ(box.hi.x, 1640.0f + 80.0f);
    EXPECT_EQ(box.lo.y, 2000.0f - 142.0f);
    EXPECT_EQ(box.hi.y, 2480.0f + 82.0f);
    EXPECT_EQ((2000.0f - box.lo.y) - (box.hi.y - 2480.0f), 60.0f);
    // Height comes from the terrain's extent, widened by 999999 each way, and not from the view.
    EXPECT_EQ(box.lo.z, -10.0f - 999999.0f);
    EXPECT_EQ(box.hi.z, 90.0f + 999999.0f);
}

} // namespace
