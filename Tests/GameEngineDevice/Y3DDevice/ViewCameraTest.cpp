// The device view's camera: where the eye goes for a pivot, pitch, height and zoom, the pivot height
// cap, the far plane, the pivot limits over a narrow map, the clearance over high ground, the angle
// rule, and the blending of frame transforms.

#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"

#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <limits>

using namespace Tests;

namespace {

class ViewCameraTest : public ViewFixture {};

TEST_F(ViewCameraTest, TheEyeLiesHeightTimesZoomAboveAndBehindThePivot)
{
    const float tanPitch = std::tan(37.5f * 3.14159265f / 180.0f);
    for (const float zoom : {1.0f, 0.5f, 1.25f}) {
        zoomTo(zoom);
        const Coord3D at = pivot();
        EXPECT_NEAR(eye().Z, 310.0f * zoom, 0.01f) << "zoom " << zoom;
        EXPECT_NEAR(eye().Y, at.y - 310.0f * zoom / tanPitch, 0.02f) << "zoom " << zoom;
        EXPECT_NEAR(eye().X, at.x, 0.01f) << "zoom " << zoom;
        // The camera looks at the pivot on the ground.
        PixelPoint centre;
        ASSERT_EQ(view->worldToScreen(&at, &centre), 0);
        EXPECT_NEAR(centre.x, 400, 1);
        EXPECT_NEAR(centre.y, 300, 1);
    }
    EXPECT_EQ(view->lastClearanceLifts(), 0) << "nothing to lift over level ground";
}

TEST_F(ViewCameraTest, ThePivotHeightIsCappedAt120)
{
    c.h.terrain.height = [](float, float) { return 200.0f; };
    view->updatePivotHeight();
    EXPECT_EQ(view->pivotTerrainHeight(), 120.0f);
    EXPECT_FLOAT_EQ(view->cameraOffset().Z, 120.0f + 310.0f);
    c.h.terrain.height = [](float, float) { return 50.0f; };
    view->updatePivotHeight();
    EXPECT_EQ(view->pivotTerrainHeight(), 50.0f);
}

TEST_F(ViewCameraTest, TheFarPlaneWidensAboveZoom105AndForTheWholeTerrain)
{
    struct Case {
        float zoom;
        bool entireTerrain;
        float far;
    };
    const Case cases[] = {
        {1.0f, false, 1200.0f}, {1.05f, false, 1200.0f}, {1.06f, false, 12000.0f}, {1.0f, true, 12000.0f}};
    for (const Case& k : cases) {
        scope.data->drawEntireTerrain = k.entireTerrain;
        zoomTo(k.zoom);
        float nearClip = 0.0f;
        float farClip = 0.0f;
        view->camera()->Get_Clip_Planes(nearClip, farClip);
        EXPECT_EQ(nearClip, 10.0f);
        EXPECT_EQ(farClip, k.far) << "zoom " << k.zoom << (k.entireTerrain ? " drawing the whole terrain" : "");
    }
}

TEST_F(ViewCameraTest, OnAMapNarrowerThanTheViewThePivotStaysMidMap)
{
    scope.data->maxZoomFactor = 1.25f;
    c.h.logic.setGameMode(GAME_SKIRMISH);
    c.h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {100.0f, MAP, 0.0f}};
    view->forceCameraAreaConstraintRecalc();
    for (const float x : {10.0f, 90.0f}) {
        view->lookAt({x, 1000.0f, 0.0f});
        EXPECT_FLOAT_EQ(pivot().x, 50.0f) << "looking at x " << x;
    }
    EXPECT_LT(view->constraintRectangle()[1], 1000.0f) << "the long side keeps its room";

    // Without the zoom limit the inverted side is kept as computed (the pivot is held at its low bound).
    scope.data->maxZoomFactor = 1.0f;
    view->forceCameraAreaConstraintRecalc();
    EXPECT_GT(view->constraintRectangle()[0], view->constraintRectangle()[2]);
}

TEST_F(ViewCameraTest, OverHighGroundTheEyeIsLiftedAtMostFourTimes)
{
    // A ridge behind the pivot, under the eye: lifted clear of it.
    const float ridgeFrom = pivot().y - 200.0f;
    c.h.terrain.height = [ridgeFrom](float, float y) { return y < ridgeFrom ? 400.0f : 0.0f; };
    view->forceRedraw();
    EXPECT_GE(view->lastClearanceLifts(), 1);
    EXPECT_LE(view->lastClearanceLifts(), 4);
    EXPECT_GT(eye().Z, 400.0f + 2.0f) << "clear of the ridge by the clearance";

    // Ground that rises with every look at it is never cleared: the passes stop after four lifts.
    int samples = 0;
    c.h.terrain.height = [&samples](float, float) { return 300.0f + 100.0f * static_cast<float>(samples++ / 26); };
    Matrix3D transform;
    view->buildCameraTransform(transform);
    EXPECT_EQ(view->lastClearanceLifts(), 4);
    EXPECT_EQ(samples, 4 * 26) << "four passes of the eye and the 5 x 5 near-plane grid";

    // The switch's value 0 turns the clearance off.
    scope.data->cameraClearance = 0.0f;
    view->buildCameraTransform(transform);
    EXPECT_EQ(view->lastClearanceLifts(), 0);
}

TEST_F(ViewCameraTest, AnglesAreBroughtIntoPlusMinusPiAndWildOnesBecomeZero)
{
    struct Case {
        float angle;
        float expected;
    };
    const Case cases[] = {{4.0f, 4.0f - 6.2831855f},
                          {-7.0f, -7.0f + 6.2831855f},
                          {31.0f, 31.0f - 5.0f * 6.2831855f},
                          {31.5f, 0.0f},
                          {-40.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& k : cases) {
        view->setAngle(k.angle);
        EXPECT_NEAR(view->getAngle(), k.expected, 1e-4f) << k.angle;
        EXPECT_TRUE(std::isfinite(eye().X));
    }
    // Positions that are not finite are refused.
    const Coord3D before = pivot();
    view->lookAt({std::numeric_limits<float>::infinity(), 5.0f, 0.0f});
    view->setPitch(std::numeric_limits<float>::quiet_NaN());
    ViewLocation saved;
    view->getLocation(&saved);
    saved.position.y = std::numeric_limits<float>::quiet_NaN();
    view->setLocation(&saved);
    EXPECT_EQ(pivot(), before);
    EXPECT_EQ(view->getPitch(), 0.0f);
}

TEST_F(ViewCameraTest, FrameTransformsBlendUnlessTheCameraJumped200)
{
    view->updateView();
    view->scrollBy({0.1f, 0.0f});
    view->updateView();
    const Vector3 before = eye();
    view->interpolateCamera(0.5f);
    ASSERT_TRUE(view->isInterpolated()) << "a small step is blended";
    view->restoreCamera();
    EXPECT_FALSE(view->isInterpolated());
    EXPECT_EQ(eye().X, before.X);

    for (const float jump : {199.0f, 200.0f}) {
        const Coord3D at = pivot();
        view->updateView();
        view->lookAt({at.x + jump, at.y, 0.0f});
        view->updateView();
        const Vector3 now = eye();
        view->interpolateCamera(0.5f);
        if (jump < 200.0f) {
            ASSERT_TRUE(view->isInterpolated());
            EXPECT_NEAR(eye().X, now.X - jump / 2.0f, 0.01f) << "halfway";
            view->restoreCamera();
            EXPECT_EQ(eye().X, now.X);
        } else {
            EXPECT_FALSE(view->isInterpolated()) << "a jump of 200 is not blended";
            EXPECT_EQ(eye().X, now.X);
        }
    }
}

} // namespace

namespace {

TEST_F(ViewCameraTest, OnAWideDisplayTheFieldWidensAndTheRowsUnderTheViewContinueThePicture)
{
    HeadlessDisplay display;
    display.setWidth(1200);
    display.setHeight(600);
    Display* const saved = TheDisplay;
    TheDisplay = &display;
    view->setScreenPosition(0, 0);
    view->setWidth(1200);
    view->setHeight(500);
    EXPECT_EQ(view->bottomInset(), 100) << "the display needs side margins: the 100 rows below the view are covered";
    Vector2 viewportMin;
    Vector2 viewportMax;
    view->camera()->Get_Viewport(viewportMin, viewportMax);
    EXPECT_FLOAT_EQ(viewportMax.Y, 1.0f);
    EXPECT_FLOAT_EQ(viewportMax.X, 1.0f);
    Vector2 planeMin;
    Vector2 planeMax;
    view->camera()->Get_View_Plane(planeMin, planeMax);
    // 2:1 is 1.5 times wider than 4:3; the plane's lower edge reaches 100 / 500 of its height further.
    EXPECT_NEAR(planeMax.X, std::tan(0.87266463f / 2.0f) * 1.5f, 1e-5f);
    EXPECT_NEAR(planeMin.Y, -planeMax.Y * 1.4f, 1e-5f);

    view->forceRedraw();
    for (const PixelPoint pixel : {PixelPoint{600, 250}, PixelPoint{300, 560}}) {
        Coord3D ground;
        view->screenToTerrain(&pixel, &ground);
        PixelPoint back;
        EXPECT_EQ(view->worldToScreen(&ground, &back), 0);
        EXPECT_NEAR(back.x, pixel.x, 1) << pixel.y;
        EXPECT_NEAR(back.y, pixel.y, 1) << pixel.y;
    }

    // The pivot keeps off each edge by the reach of the 95 % row from the middle of the view (level
    // ground: the same for every edge), and off the west and east edges also by the width the wide
    // screen adds: between the pixels at 95 % and at 50 % + 45 % / 1.5 of the width.
    view->setHeight(600);
    view->forceCameraAreaConstraintRecalc();
    const auto ground = [this](int32_t x, int32_t y) {
        const PixelPoint pixel{x, y};
        Coord3D at;
        view->screenToWorldAtZ(&pixel, &at, 0.0f);
        return at;
    };
    const Coord3D middle = ground(600, 300);
    const Coord3D low = ground(600, 570);
    const float reach = std::hypot(low.x - middle.x, low.y - middle.y);
    const float wide = std::fabs(ground(1140, 570).x - ground(960, 570).x);
    ASSERT_GT(wide, 10.0f);
    const float* rectangle = view->constraintRectangle();
    EXPECT_NEAR(rectangle[0], reach + wide, 0.05f);
    EXPECT_NEAR(rectangle[2], MAP - reach - wide, 0.05f);
    EXPECT_NEAR(rectangle[1], reach, 0.05f);
    EXPECT_NEAR(rectangle[3], MAP - reach, 0.05f);
    TheDisplay = saved;
}

} // namespace

namespace {

// The interface fake, scrolling the map when told.
class ScrollingUI : public FakeClientInGameUI {
public:
    bool isScrolling() const override { return scrolling; }
    bool scrolling = false;
};

TEST_F(ViewCameraTest, TheZoomEasesTowardTheWantedHeightUnlessAFastScrollHoldsIt)
{
    ScrollingUI ui;
    InGameUI* const saved = TheInGameUI;
    TheInGameUI = &ui;
    view->setOkToAdjustHeight(true);
    view->setHeightAboveGround(300.0f);
    const float wanted = 300.0f / 310.0f;
    float zoom = view->getZoom();
    ASSERT_FLOAT_EQ(zoom, 1.0f);
    view->update();
    EXPECT_FLOAT_EQ(view->getZoom(), zoom - (zoom - wanted) * 0.1f) << "a tenth of the way a frame";
    EXPECT_FLOAT_EQ(view->getCurrentHeightAboveGround(), 310.0f * zoom) << "measured before the step";

    // A fast scroll (at least 10) holds the zoom, unless the camera is above its ceiling and the ceiling
    // is enforced.
    ui.scrolling = true;
    view->scrollBy({20.0f, 0.0f});
    scope.data->enforceMaxCameraHeight = false;
    zoom = view->getZoom();
    view->update();
    EXPECT_EQ(view->getZoom(), zoom);
    scope.data->enforceMaxCameraHeight = true; // 310 x 0.9968 is above 300
    view->update();
    EXPECT_FLOAT_EQ(view->getZoom(), zoom + (wanted - zoom) * 0.1f);
    // A slow scroll eases as ever.
    view->scrollBy({2.0f, 0.0f});
    scope.data->enforceMaxCameraHeight = false;
    zoom = view->getZoom();
    view->update();
    EXPECT_FLOAT_EQ(view->getZoom(), zoom + (wanted - zoom) * 0.1f);

    // A step below 0.0001 is not taken.
    ui.scrolling = false;
    for (int frame = 0; frame < 200; ++frame)
        view->update();
    zoom = view->getZoom();
    EXPECT_LT(std::fabs(zoom - wanted) * 0.1f, 0.0001f);
    EXPECT_GT(std::fabs(zoom - wanted), 0.0f) << "the ease stops short";
    const uint32_t rebuilds = view->transformRebuilds();
    view->update();
    EXPECT_EQ(view->getZoom(), zoom);
    EXPECT_EQ(view->transformRebuilds(), rebuilds) << "no zoom change, nothing changed";
    TheInGameUI = saved;
}

} // namespace

namespace {

TEST_F(ViewCameraTest, FieldOfViewZoomNarrowsTheFieldAndLowersAndFlattensTheEye)
{
    view->enableFieldOfViewZoom();
    zoomTo(0.5f);
    const float tanPitch = std::tan(37.5f * 3.14159265f / 180.0f);
    EXPECT_FLOAT_EQ(view->getFieldOfView(), 0.25f * 0.87266463f);
    EXPECT_FLOAT_EQ(view->getFXPitch(), 0.75f * 0.5f + 0.25f);
    const Coord3D at = pivot();
    EXPECT_NEAR(eye().Z, 310.0f * 0.75f, 0.01f) << "the offset is not scaled; the eye is lowered";
    EXPECT_NEAR(eye().Y, at.y - 310.0f / tanPitch / 0.625f, 0.05f);
    // The clip planes are set before the transform is built, from the FX pitch of the build before.
    float nearClip = 0.0f;
    float farClip = 0.0f;
    view->camera()->Get_Clip_Planes(nearClip, farClip);
    EXPECT_FLOAT_EQ(farClip, 1200.0f);
    view->forceRedraw();
    view->camera()->Get_Clip_Planes(nearClip, farClip);
    EXPECT_FLOAT_EQ(farClip, 1200.0f / 0.625f);

    view->disableFieldOfViewZoom();
    EXPECT_FLOAT_EQ(view->getFieldOfView(), 0.872665f);
    EXPECT_EQ(view->getFXPitch(), 1.0f);
    view->camera()->Get_Clip_Planes(nearClip, farClip);
    EXPECT_EQ(farClip, 1200.0f);
    EXPECT_NEAR(eye().Z, 310.0f * 0.5f, 0.01f);
}

} // namespace
