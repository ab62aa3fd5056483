// The camera path file: what its reader refuses (with the line), its value tokens, and where the
// view sits before, between and after the key points; the sample map's path.

#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"

#include "GameEngineDevice/Y3DDevice/GameClient/CameraPath.h"

#include <cstdlib>
#include <string>

using namespace Tests;

namespace {

TEST(CameraPathTest, AnyFaultyLineFailsTheWholeFileWithItsLineNumber)
{
    std::string tooMany;
    for (int i = 0; i <= 256; ++i)
        tooMany += std::to_string(i * 10) + " 0.5 0.5 standard standard standard\n";
    struct Case {
        std::string text;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {"0 0.5 0.5 standard standard standard\n# a comment\n30 0.5 0.5 1 2 3 4\n", 3, "seven tokens"},
        {"0 0.5 0.5 1 2 3\n10 0.5 0.5 1 2\n", 2, "five tokens"},
        {"50 0.5 0.5 1 2 3\n50 0.6 0.6 1 2 3\n", 2, "a repeated frame"},
        {"50 0.5 0.5 1 2 3\n\n40 0.6 0.6 1 2 3\n", 3, "a frame going back"},
        {"-5 0.5 0.5 1 2 3\n", 1, "a negative frame"},
        {"5x 0.5 0.5 1 2 3\n", 1, "a frame that is not a whole number"},
        {"0 0.5 half 1 2 3\n", 1, "a position that is not a number"},
        {"0 0.5 nan 1 2 3\n", 1, "a position that is not finite"},
        {"0 0.5 0.5 hoehe0 2 3\n", 1, "a height factor of 0"},
        {"0 0.5 0.5 hoehe-1 2 3\n", 1, "a negative height factor"},
        {"0 0.5 0.5 1.5e 2 3\n", 1, "a value with a tail"},
        {tooMany, 257, "a 257th key point"},
        {"0 0.5 0.5 1 2 3\n" + std::string(500, ' ') + "# " + std::string(20, 'x') + "\n", 2,
         "a line of 522 characters"},
    };
    for (const Case& k : cases) {
        CameraPath path;
        std::string message;
        EXPECT_FALSE(path.parse(k.text, "Paths/test.cam", message)) << k.what;
        EXPECT_EQ(message, "CAMERAPATH ERROR: Paths/test.cam line " + std::to_string(k.line)) << k.what;
        EXPECT_TRUE(path.keys().empty()) << k.what;
        EXPECT_EQ(path.state(), CameraPath::LoadState::Failed);
    }

    CameraPath path;
    std::string message;
    // With no faulty line to point at, the message names the file alone. Blank space, a tab and a
    // carriage return count as an empty line here.
    EXPECT_FALSE(path.parse("  # nothing but comments\r\n\t\n", "empty.cam", message));
    EXPECT_EQ(message, "CAMERAPATH ERROR: empty.cam contains no key point");
    EXPECT_FALSE(path.parse("", "empty.cam", message));
    EXPECT_FALSE(path.load("/nonexistent/folder/x.cam"));
    EXPECT_EQ(path.state(), CameraPath::LoadState::Failed);

    // 256 key points and a line of 511 characters are fine; a long path is cut at 355 characters.
    std::string full = tooMany.substr(0, tooMany.rfind("2560 "));
    // 510 spaces and the # make 511 characters, the newline not counted. Cutting tooMany before
    // "2560 " has left the 256 key points of frames 0 to 2550.
    full += std::string(511 - 1, ' ') + "#\n";
    EXPECT_TRUE(path.parse(full, std::string(400, 'p'), message)) << message;
    EXPECT_EQ(path.keys().size(), 256u);
    // Uncut, the 400 letters and the wording around them ("CAMERAPATH ", " with 256 key points")
    // would come to 431 characters.
    EXPECT_EQ(message.size(), 355u);
}

TEST(CameraPathTest, ValueTokensAreStandardNumbersOrHeightFactorsInAnyCase)
{
    CameraPath path;
    std::string message;
    // The columns are frame, x, y, zoom, angle and pitch. Tabs, a carriage return before the
    // newline and a comment after the values are all accepted.
    ASSERT_TRUE(path.parse("0 0 0.25 HOEHE2.5 standard -30 # first\n"
                           "90\t1\t0.75\tHoehe2.5\tSTANDARD\t12.5\r\n"
                           "120 1 1 0.8 Standard hoehe3\n",
                           "ok.cam", message));
    EXPECT_EQ(message, "CAMERAPATH ok.cam with 3 key points");
    const auto& keys = path.keys();
    ASSERT_EQ(keys.size(), 3u);
    // A height factor also sets the standard flag, so the flag alone does not tell a plain
    // "standard" from "hoehe2.5"; heightFactor has to be read with it.
    EXPECT_TRUE(keys[0].zoom.standard);
    EXPECT_EQ(keys[0].zoom.heightFactor, 2.5f);
    EXPECT_EQ(keys[1].zoom.heightFactor, 2.5f);
    EXPECT_TRUE(keys[0].angle.standard);
    EXPECT_FALSE(keys[0].pitch.standard);
    EXPECT_EQ(keys[0].pitch.value, -30.0f);
    EXPECT_EQ(keys[1].frame, 90u);
    EXPECT_EQ(keys[1].pitch.value, 12.5f);
    EXPECT_FALSE(keys[2].zoom.standard);
    EXPECT_EQ(keys[2].zoom.value, 0.8f);
    EXPECT_EQ(keys[2].pitch.heightFactor, 3.0f);
    uint32_t first = 0;
    uint32_t last = 0;
    ASSERT_TRUE(path.frameRange(first, last));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 120u);
}

class CameraPathViewTest : public ViewFixture {
protected:
    // Parses a text that is expected to be good. EXPECT is used because the ASSERT macros return
    // without a value and do not compile in a function that returns one.
    CameraPath path(const char* text)
    {
        CameraPath loaded;
        std::string message;
        EXPECT_TRUE(loaded.parse(text, "view.cam", message)) << message;
        return loaded;
    }
};

TEST_F(CameraPathViewTest, TheViewSitsAtTheEndKeysOutsideThePathAndAtTheMeanHalfway)
{
    // Positions are fractions of the map: 0.25 and 0.5 become 500 and 1000 in the cases below, so
    // both sides count as 2000. "standard" for angle and pitch stands for 0 degrees here.
    const CameraPath keys = path("100 0.25 0.5 1.0 standard standard\n"
                                 "200 0.75 0.25 0.5 90 20\n");
    struct Case {
        uint32_t frame;
        float x, y, zoom, angle;
    };
    const float degrees = 3.14159265f / 180.0f;
    // Frame 150 is halfway between the keys: x is 0.5 * 2000 = 1000, y is 0.375 * 2000 = 750, and
    // the angle is the mean of 0 and 90 degrees. Frames 0 and 900 hold the nearest end key.
    const Case cases[] = {{0, 500.0f, 1000.0f, 1.0f, 0.0f},
                          {100, 500.0f, 1000.0f, 1.0f, 0.0f},
                          {150, 1000.0f, 750.0f, 0.75f, 45.0f * degrees},
                          {200, 1500.0f, 500.0f, 0.5f, 90.0f * degrees},
                          {900, 1500.0f, 500.0f, 0.5f, 90.0f * degrees}};
    scope.data->debugAI = 1; // the pivot may go anywhere near the map, so the positions are exact
    // Has the area limits worked out again now that debugAI has changed, before the first key is
    // applied.
    view->forceCameraAreaConstraintRecalc();
    for (const Case& k : cases) {
        keys.apply(*view, k.frame);
        EXPECT_NEAR(pivot().x, k.x, 1e-3f) << "frame " << k.frame;
        EXPECT_NEAR(pivot().y, k.y, 1e-3f) << "frame " << k.frame;
        EXPECT_NEAR(view->getZoom(), k.zoom, 1e-5f) << "frame " << k.frame;
        EXPECT_NEAR(view->getAngle(), k.angle, 1e-5f) << "frame " << k.frame;
    }
    // The loop left the view at frame 900, so the halfway frame is applied again before the pitch
    // is read.
    keys.apply(*view, 150);
    EXPECT_NEAR(view->getPitch(), 10.0f * degrees, 1e-5f) << "halfway between the default 0 and 20 degrees";
}

TEST_F(CameraPathViewTest, AHeightFactorSetsThatManyTimesTheDefaultHeight)
{
    view->setZoomLimited(false);
    scope.data->debugAI = 1;
    const CameraPath keys = path("0 0.5 0.5 hoehe2.5 standard standard\n");
    keys.apply(*view, 0);
    const float defaultHeight = scope.data->maxCameraHeight;
    EXPECT_FLOAT_EQ(view->getHeightAboveGround(), 2.5f * defaultHeight);
    const float defaultZoom = defaultHeight / view->cameraOffset().Z;
    // One of the 2.5 default heights is already in defaultZoom; the other 1.5 are added at height
    // / 310. The view's maximum zoom still caps the result, even with setZoomLimited(false).
    EXPECT_NEAR(view->getZoom(), std::min(view->getMaxZoom(), defaultZoom + 1.5f * defaultHeight / 310.0f), 1e-5f);
}

TEST(CameraPathTest, TheSampleMapsPathHasThreeKeyPoints)
{
    CameraPath path;
    // Without the variable the sample file is looked for below the current directory, so the test
    // then has to run from the source root.
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_TRUE(path.load(std::string(source != nullptr ? source : ".") + "/SampleData/Maps/RidgeLake/overview.cam"));
    ASSERT_EQ(path.keys().size(), 3u);
    uint32_t first = 0;
    uint32_t last = 0;
    ASSERT_TRUE(path.frameRange(first, last));
    EXPECT_LT(first, last);
}

} // namespace
