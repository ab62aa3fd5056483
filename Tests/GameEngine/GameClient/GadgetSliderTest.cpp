/*
 * Checks how a slider turns keys, track clicks and thumb drags into a value, a thumb position and
 * notices to its owner. The two builders return functions that create the slider and set its value
 * before the row's script runs; the closing checks then read the gadget's own record and its thumb
 * child. Most expected numbers rest on a scale of one pixel per unit, and two rows bring that
 * scale to zero, once through the width and once through the range.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetSlider.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "Tests/Support/GadgetScript.h"

#include <gtest/gtest.h>

namespace {

using Tests::GadgetRow;
using Tests::GadgetScene;

// A horizontal slider at (20, 100), 30 high, of the width and range, its value set first; the
// thumb (13 wide) then stands at x = value on a 113-wide 0..100 slider.
std::function<GameWindow*(GadgetScene&)> horizontal(int32_t width, int32_t minVal, int32_t maxVal, int32_t value)
{
    // Captures by value because the returned function is called after horizontal() has ended.
    return [=](GadgetScene& scene) {
        WinInstanceData data = GadgetScene::instance(GWS_HORZ_SLIDER);
        // The scale starts at 0 and the value at the minimum; the first row later expects a scale
        // of 1.0, so it is worked out from the width and range, not taken from here.
        const SliderData record{minVal, maxVal, 0.0f, minVal};
        GameWindow* slider = scene.world.manager.createSlider(scene.owner, WIN_STATUS_ENABLED, 20, 100, width, 30,
                                                              &data, &record, nullptr, false);
        scene.world.manager.sendSystemMessage(slider, WMSG_SLIDER_SET_VALUE, static_cast<WindowMsgData>(value), 0);
        return slider;
    };
}

// A vertical slider at (20, 20), 20 wide and 116 high (100 pixels of track), range 0..100.
std::function<GameWindow*(GadgetScene&)> vertical(int32_t value)
{
    // The vertical thumb's y is 100 minus the value: value 0 rests at y 100, the bottom, and value
    // 2 at y 98.
    return [=](GadgetScene& scene) {
        WinInstanceData data = GadgetScene::instance(GWS_VERT_SLIDER);
        const SliderData record{0, 100, 0.0f, 0};
        GameWindow* slider = scene.world.manager.createSlider(scene.owner, WIN_STATUS_ENABLED, 20, 20, 20, 116, &data,
                                                              &record, nullptr, false);
        scene.world.manager.sendSystemMessage(slider, WMSG_SLIDER_SET_VALUE, static_cast<WindowMsgData>(value), 0);
        return slider;
    };
}

const SliderData& record(const GadgetScene& scene)
{
    return *gadgetRecord<SliderData>(scene.gadget);
}

ICoord2D thumbAt(const GadgetScene& scene)
{
    ICoord2D at{0, 0};
    // The thumb is the slider's first child and its position is relative to the slider: value 50
    // gives x 50 although the slider stands at x 20.
    scene.gadget->getFirstChild()->getPosition(&at.x, &at.y);
    return at;
}

// The value and the thumb's place afterwards.
std::function<void(GadgetScene&)> ends(int32_t position, int32_t thumbX, int32_t thumbY)
{
    return [=](GadgetScene& s) {
        EXPECT_EQ(record(s).position, position);
        EXPECT_EQ(thumbAt(s).x, thumbX);
        EXPECT_EQ(thumbAt(s).y, thumbY);
    };
}

class GadgetSliderTest : public ::testing::TestWithParam<GadgetRow> {};

TEST_P(GadgetSliderTest, Script)
{
    Tests::runGadgetRow(GetParam());
}

// Keys step by 2: from 98 RIGHT reaches 100, but from 99 it would give 101, so nothing changes. A
// track click steps a fifth of the width, 113 / 5 = 22 pixels. A drag moves the thumb with the
// mouse: from 75 to 95 is 20 pixels, so 50 becomes 70. Near the ends the mouse decides: 130 is x
// 110 of 113 and gives the maximum, 23 is x 3 and gives the minimum.
const GadgetRow SliderRows[] = {
    {"ZeroToHundredAtWidth113HasOnePixelPerUnitAndValue50PutsTheThumbAt50",
     horizontal(113, 0, 100, 50),
     "",
     {},
     [](GadgetScene& s) {
         // The 13-wide thumb leaves 113 - 13 = 100 pixels of travel for 100 units.
         EXPECT_EQ(record(s).pixelsPerUnit, 1.0f);
         ends(50, 50, 10)(s);
     }},
    {"AValueOutsideTheRangeChangesAndSendsNothing",
     horizontal(113, 0, 100, 50),
     "",
     {},
     [](GadgetScene& s) {
         s.world.manager.sendSystemMessage(s.gadget, WMSG_SLIDER_SET_VALUE, 101, 0);
         s.world.manager.sendSystemMessage(s.gadget, WMSG_SLIDER_SET_VALUE, static_cast<WindowMsgData>(-1), 0);
         EXPECT_TRUE(s.ownerLines().empty());
         ends(50, 50, 10)(s);
     }},
    {"RightAtMaximumLessOneDoesNothing",
     horizontal(113, 0, 100, 99),
     "focus; key RIGHT",
     {"system Owner WMSG_FOCUS_CHANGED 1"},
     ends(99, 99, 10)},
    {"RightAtMaximumLessTwoReachesTheMaximum",
     horizontal(113, 0, 100, 98),
     "focus; key RIGHT",
     {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_SLIDER_TRACK Gadget 100"},
     ends(100, 100, 10)},
    {"ATrackClickFarRightMovesTheThumbByAFifthOfTheWidth",
     horizontal(113, 0, 100, 0),
     "move 120,110; down; up",
     {"system Owner WMSG_SLIDER_TRACK Gadget 22"},
     ends(22, 22, 10)},
    {"ADragWithinSixPixelsOfTheRightEndSetsTheMaximum",
     horizontal(113, 0, 100, 0),
     "move 25,115; down; move 130,115; up",
     {"system Owner WMSG_SLIDER_TRACK Gadget 100"},
     ends(100, 100, 10)},
    {"ADragWithinSixPixelsOfTheLeftEndSetsTheMinimum",
     horizontal(113, 0, 100, 50),
     "move 75,115; down; move 23,115; up",
     {"system Owner WMSG_SLIDER_TRACK Gadget 0"},
     ends(0, 0, 10)},
    {"ADragInsideTheTrackTakesTheValueFromTheThumb",
     horizontal(113, 0, 100, 50),
     "move 75,115; down; move 95,115",
     {"system Owner WMSG_SLIDER_TRACK Gadget 70"},
     ends(70, 70, 10)},
    {"AVerticalSliderAtItsMinimumHasItsThumbAtTheBottomAndUpRaisesIt",
     vertical(0),
     "focus; key UP",
     {"system Owner WMSG_FOCUS_CHANGED 1", "system Owner WMSG_SLIDER_TRACK Gadget 2"},
     ends(2, 0, 98)},
    {"OnlyTheVerticalSliderSendsDoneWhenItsThumbIsReleased",
     vertical(0),
     "move 25,125; down; up",
     {"system Owner WMSG_SLIDER_DONE Gadget 0"},
     nullptr},
    {"TheHorizontalSliderSendsNoDone", horizontal(113, 0, 100, 0), "move 25,115; down; up", {}, nullptr},
    {"Width13HasNoPixelsPerUnitAndADragSetsTheMinimum",
     horizontal(13, 0, 100, 50),
     "move 25,115; down; move 30,115",
     {"system Owner WMSG_SLIDER_TRACK Gadget 0"},
     [](GadgetScene& s) {
         // The thumb fills the whole width, 13 - 13 = 0 pixels of travel, so no value can be
         // derived from a drag and the minimum is taken.
         EXPECT_EQ(record(s).pixelsPerUnit, 0.0f);
         ends(0, 0, 10)(s);
     }},
    {"ASetRangeOfOneValueNeverDividesByZero",
     [](GadgetScene& s) {
         GameWindow* slider = horizontal(113, 0, 100, 50)(s);
         // Minimum and maximum are both 5, a span of 0. The scale becomes 0 instead of a division
         // by that span, the click can report nothing but 5, and the thumb stays at x 0.
         s.world.manager.sendSystemMessage(slider, WMSG_SLIDER_SET_RANGE, 5, 5);
         return slider;
     },
     "move 120,110; down; up",
     {"system Owner WMSG_SLIDER_TRACK Gadget 5"},
     [](GadgetScene& s) {
         EXPECT_EQ(record(s).pixelsPerUnit, 0.0f);
         ends(5, 0, 10)(s);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, GadgetSliderTest, ::testing::ValuesIn(SliderRows), Tests::gadgetRowName);

} // namespace
