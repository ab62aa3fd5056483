// Picking and conversions of the device view: drawables under a pixel through the scene's ray cast
// (and not under a window that hides the world), clicks, the ground under a pixel with its cache
// and bridge decks, points behind the camera, and the covered map region.

#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"

#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"

#include <deque>

using namespace Tests;

namespace {

// A box that counts its ray tests.
class CountingBox : public TestBox {
public:
    using TestBox::TestBox;
    // Counts and then hands over to the plain box, so counting does not change what a pick finds.
    bool Cast_Ray(RayCollisionQuery& query) override
    {
        ++casts;
        return TestBox::Cast_Ray(query);
    }
    int casts = 0;

protected:
    // Boxes are reference counted and end through Release_Ref(), so outside code can neither
    // delete one nor put one on the stack.
    ~CountingBox() override = default;
};

class ViewPickTest : public ViewFixture {
protected:
    // The boxes must leave the scene here: this body runs before `units` frees the infos that the
    // boxes' user data points to, and before the base fixture releases the scene.
    ~ViewPickTest() override
    {
        for (auto& unit : units)
            scene->Remove_Render_Object(unit.box);
    }
    // The unit owns its info, while the box pointer is borrowed: the scene's reference keeps the
    // box alive after unitAt() has released its own.
    struct Unit {
        Drawable* drawable;
        CountingBox* box;
        std::unique_ptr<DrawableRenderInfo> info;
    };
    // A drawable whose 20-unit box stands on the ground at (x, y), pickable by bit 4.
    Unit& unitAt(float x, float y)
    {
        // A centre at height 10 with an extent of 10 puts the box between heights 0 and 20.
        Unit unit{c.make("TestTank"), new CountingBox(Vector3(x, y, 10.0f), 10.0f),
                  std::make_unique<DrawableRenderInfo>()};
        unit.drawable->setPosition({x, y, 0.0f});
        unit.info->drawable = unit.drawable;
        // The info lives on the heap, so this pointer stays good when the unit is moved into the
        // deque below.
        unit.box->Set_User_Data(unit.info.get());
        unit.box->Set_Collision_Mask(4);
        unit.box->Set_Shown(true);
        scene->Add_Render_Object(unit.box);
        // Must follow the add, which takes the scene's own reference; released earlier, the box
        // would be gone before the scene held it.
        unit.box->Release_Ref();
        units.push_back(std::move(unit));
        return units.back();
    }
    // Also checks that the point is on the screen, since a result other than 0 would make the
    // pixel useless to the caller.
    PixelPoint pixelOf(const Coord3D& world)
    {
        PixelPoint pixel;
        EXPECT_EQ(view->worldToScreen(&world, &pixel), 0);
        return pixel;
    }
    int casts() const
    {
        int sum = 0;
        for (const auto& unit : units)
            sum += unit.box->casts;
        return sum;
    }
    std::deque<Unit> units; // references stay valid as units are added
};

TEST_F(ViewPickTest, AWindowThatHidesTheWorldPicksNothingOverAUnit)
{
    class CoveringWindows : public GameWindowManager {
    public:
        bool sendGadgetSelected(const AsciiString&, const AsciiString&) override { return false; }
        void messageBoxOk(const AsciiString&, const AsciiString&, const std::string&) override {}
        // Covers the rows above 400 and leaves the rest of the screen open.
        bool coversWorldAt(const ICoord2D& pixel) const override { return pixel.y < 400; }
    };
    const Unit& unit = unitAt(1000.0f, 1000.0f);
    const PixelPoint pixel = pixelOf({1000.0f, 1000.0f, 10.0f});
    // The unit's pixel has to lie in the covered rows, or the null pick further down would prove
    // nothing about the window.
    ASSERT_LT(pixel.y, 400);
    // The same pixel and mask find the unit while no window is up, so the window alone accounts
    // for the later null.
    EXPECT_EQ(view->pickDrawable(&pixel, false, 4), unit.drawable);
    EXPECT_EQ(view->pickDrawable(&pixel, false, 8), nullptr) << "the pick mask must share a bit";

    CoveringWindows windows;
    GameWindowManager* const saved = TheWindowManager;
    TheWindowManager = &windows;
    // The two picks above may have cast rays already, so the check compares with this count and
    // not with zero.
    const int before = casts();
    EXPECT_EQ(view->pickDrawable(&pixel, false, 4), nullptr);
    EXPECT_EQ(casts(), before) << "no ray is cast under the window";
    // Put back before the local window manager goes out of scope, and before the null-pixel pick,
    // which then has no covering window to explain its result.
    TheWindowManager = saved;
    EXPECT_EQ(view->pickDrawable(nullptr, false, 4), nullptr);
}

TEST_F(ViewPickTest, AClickCastsOneRayAndVisitsAtMostOneDrawable)
{
    // The reference is still good after the next unitAt() because a deque does not move its
    // elements when one is added at the end.
    const Unit& picked = unitAt(1000.0f, 1000.0f);
    unitAt(1060.0f, 1000.0f);
    const PixelPoint pixel = pixelOf({1000.0f, 1000.0f, 10.0f});
    std::vector<Drawable*> visited;
    const auto visit = [](Drawable* drawable, void* list) {
        static_cast<std::vector<Drawable*>*>(list)->push_back(drawable);
        return true;
    };
    // A region whose two corners are the same pixel is handled as a click, by ray; the wider
    // regions below go by projected position.
    const PixelRegion click{pixel, pixel};
    EXPECT_EQ(view->iterateDrawablesInRegion(&click, visit, &visited), 1);
    EXPECT_EQ(visited, std::vector<Drawable*>{picked.drawable});
    EXPECT_EQ(casts(), 1) << "only the box on the ray's line is asked";

    const PixelPoint empty = pixelOf({700.0f, 1200.0f, 0.0f});
    visited.clear();
    const PixelRegion nothing{empty, empty};
    EXPECT_EQ(view->iterateDrawablesInRegion(&nothing, visit, &visited), 0);
    EXPECT_TRUE(visited.empty());

    // A drag rectangle goes by the projected positions: both units.
    const PixelRegion drag{{0, 0}, {799, 599}};
    EXPECT_EQ(view->iterateDrawablesInRegion(&drag, visit, &visited), 2);
    // The right edge lies 5 pixels past the first unit, while the second stands 60 units further
    // along +x and projects well beyond it, so one unit is counted.
    const PixelRegion left{{0, 0}, {pixel.x + 5, 599}};
    EXPECT_EQ(view->iterateDrawablesInRegion(
                  &left, [](Drawable*, void*) { return true; }, nullptr),
              1);
}

TEST_F(ViewPickTest, TheGroundPickCacheAnswersRepeatsAndEmptiesOnCameraChanges)
{
    // The middle of the 800 x 600 view looks at the pivot, so the ground found is the middle of
    // the map, (1000, 1000).
    const PixelPoint centre{400, 300};
    Coord3D ground;
    view->screenToTerrain(&centre, &ground);
    EXPECT_EQ(terrain->casts, 1);
    EXPECT_NEAR(ground.x, 1000.0f, 0.05f);
    EXPECT_NEAR(ground.y, 1000.0f, 0.05f);
    EXPECT_NEAR(ground.z, 0.0f, 1e-3f);
    Coord3D again;
    view->screenToTerrain(&centre, &again);
    EXPECT_EQ(terrain->casts, 1) << "the second look is answered by the cache";
    EXPECT_EQ(again, ground);

    view->setAngle(0.5f);
    view->screenToTerrain(&centre, &again);
    EXPECT_EQ(terrain->casts, 2) << "a camera change empties the cache";
    // The one entry is the pick just made at the new angle; the one from before the turn is gone.
    EXPECT_EQ(view->pickCacheSize(), 1u);

    // Forty new pixels join the centre's entry, which makes 41. The last gets in without a trim
    // because the cache held just 40 at that moment.
    for (int32_t x = 1; x <= 40; ++x) {
        const PixelPoint pixel{x, 10};
        view->screenToTerrain(&pixel, &again);
    }
    EXPECT_EQ(view->pickCacheSize(), 41u);
    const PixelPoint next{500, 500};
    view->screenToTerrain(&next, &again);
    // The 41 held are more than 40, so ten go before the new one is stored: 41 - 10 + 1 = 32.
    EXPECT_EQ(view->pickCacheSize(), 41u - 10u + 1u) << "above 40 entries the ten oldest go";
    const int castsBefore = terrain->casts;
    view->screenToTerrain(&centre, &again);
    // The centre was the first pick after the turn, so it had the longest stay and needs a new
    // cast.
    EXPECT_EQ(terrain->casts, castsBefore + 1) << "the oldest entry was among the ten dropped";
}

TEST_F(ViewPickTest, ABridgeDeckAboveTheGroundHitWins)
{
    // The deck spans x and y from 900 to 1100 at height 20, right across the line from the eye to
    // the middle of the map.
    BridgeInfo deck;
    deck.from = {1000.0f, 900.0f, 20.0f};
    deck.to = {1000.0f, 1100.0f, 20.0f};
    deck.bridgeWidth = 200.0f;
    deck.fromLeft = {900.0f, 900.0f, 20.0f};
    deck.fromRight = {1100.0f, 900.0f, 20.0f};
    deck.toLeft = {900.0f, 1100.0f, 20.0f};
    deck.toRight = {1100.0f, 1100.0f, 20.0f};
    c.h.terrain.addBridgeToLogic(deck, nullptr, "WoodBridge");
    const PixelPoint centre{400, 300};
    Coord3D picked;
    view->screenToTerrain(&centre, &picked);
    EXPECT_FLOAT_EQ(picked.z, 20.0f);
    // On the ray, nearer the eye than the ground point behind the deck.
    const float tanPitch = std::tan(37.5f * 3.14159265f / 180.0f);
    // The ray meets the ground at y 1000 and is 20 high about 26 units nearer the eye (20 /
    // 0.767), so the deck is hit near y 974.
    EXPECT_NEAR(picked.y, 1000.0f - 20.0f / tanPitch, 0.1f);
    EXPECT_NEAR(picked.x, 1000.0f, 0.05f);
    PixelPoint back;
    ASSERT_EQ(view->worldToScreen(&picked, &back), 0);
    EXPECT_NEAR(back.x, 400, 1);
    EXPECT_NEAR(back.y, 300, 1);

    // Beside the deck the ground answers.
    const PixelPoint beside = pixelOf({1150.0f, 1000.0f, 0.0f});
    view->screenToTerrain(&beside, &picked);
    EXPECT_NEAR(picked.z, 0.0f, 1e-3f);
}

TEST_F(ViewPickTest, APointBehindTheCameraGivesTwoAndPixelZero)
{
    const Vector3 at = eye();
    // At angle 0 the camera looks toward +y, so 500 less in y at the eye's own height is behind
    // it.
    const Coord3D behind{at.X, at.Y - 500.0f, at.Z};
    // Starting from (7, 9) shows whether the call writes the pixel: zeroed for a point behind the
    // camera, left alone for a null point.
    PixelPoint pixel{7, 9};
    EXPECT_EQ(view->worldToScreen(&behind, &pixel), 2);
    EXPECT_EQ(pixel, (PixelPoint{0, 0}));
    pixel = {7, 9};
    EXPECT_EQ(view->worldToScreen(nullptr, &pixel), 2);
    EXPECT_EQ(pixel, (PixelPoint{7, 9})) << "no point: the pixel is untouched";
    const Coord3D aside{3000.0f, 1000.0f, 0.0f};
    // In front of the camera but far off to the side gives 1, as distinct from 2 for a point
    // behind.
    EXPECT_EQ(view->worldToScreen(&aside, &pixel), 1);
}

TEST_F(ViewPickTest, ARayThatNeverReachesTheHeightEndsAtItsFarPointNotBehindTheCamera)
{
    // Height 2,000 lies above the eye and every ray of the view points down: none reaches it.
    const PixelPoint top{400, 0};
    Coord3D point;
    view->screenToWorldAtZ(&top, &point, 2000.0f);
    // The height is the one asked for even though the ray never gets there; x and y come from the
    // ray's far end, so the point does not lie on the ray.
    EXPECT_EQ(point.z, 2000.0f);
    Vector3 start;
    Vector3 end;
    view->getPickRay(top, start, end);
    EXPECT_NEAR(point.x, end.X, 1e-3f);
    EXPECT_NEAR(point.y, end.Y, 1e-3f);
    // Extending the ray's line backwards up to height 2,000 would give a point at lower y than the
    // start, which this rules out.
    EXPECT_GT(point.y, start.Y) << "in front of the camera";
}

TEST_F(ViewPickTest, TheViewRegionReaches60MoreTowardLowerY)
{
    // The turned camera shows that the extra reach follows the world's y axis and not the
    // direction of view.
    for (const float angle : {0.0f, 1.2f}) {
        view->setAngle(angle);
        Coord3D corners[4];
        view->getScreenCornerWorldPoints(&corners[0], &corners[1], &corners[2], &corners[3], 0.0f);
        float lowY = corners[0].y;
        float highY = corners[0].y;
        for (const Coord3D& corner : corners) {
            lowY = std::min(lowY, corner.y);
            highY = std::max(highY, corner.y);
        }
        WorldBox box;
        ASSERT_TRUE(view->getAxisAlignedViewRegion(box));
        // The margin past the corners is 75 on the high side and 135 on the low side, and 135 - 75
        // = 60.
        EXPECT_NEAR((lowY - box.lo.y) - (box.hi.y - highY), 60.0f, 1e-2f) << "angle " << angle;
        EXPECT_NEAR(box.hi.y - highY, 75.0f, 1e-2f);
    }
}

} // namespace
