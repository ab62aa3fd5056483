// The mouse's tooltip and cursor text on Mesa's CPU Vulkan renderer at 128 × 96 under the validation
// layer: a tooltip "Tip" in Arial 12 with alternate colours (text and background from one colour,
// adjusted) rests at (20, 30) until its fill is complete, and "Go" is the cursor text. Read back:
// the box lies 20 pixels right of the cursor, its outline is the border colour and its inside the
// alternate background colour wherever the text is not; the text shows in the alternate text
// colour inside the text's own rectangle only, the cursor text in its colour centred on the cursor;
// everything else stays black. The frame is saved as MouseTextGpu.Tooltip.png and its path printed.
#include <gtest/gtest.h>

#include <memory>

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/Input/Win32Mouse.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayString.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuValidation.h"

namespace mouse_text_gpu {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;

struct ClearableStream : MessageStream {
    using GameMessageList::destroyAllMessages;
};

// Pixels (B, G, R, A) within 2 of an 0xAARRGGBB colour inside a rectangle, right and bottom excluded.
int Count_Near(const std::vector<uint8_t>& bgra, int left, int top, int right, int bottom, uint32_t argb)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, HEIGHT); ++y)
        for (int x = std::max(left, 0); x < std::min(right, WIDTH); ++x) {
            const uint8_t* p = &bgra[(size_t(y) * WIDTH + x) * 4];
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(int(p[c]) - int((argb >> (8 * c)) & 0xFF)) <= 2;
            count += near ? 1 : 0;
        }
    return count;
}

TEST(MouseTextGpu, TooltipBoxTextAndCursorTextLandWhereAndInTheColoursTheyShould)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    auto assets = std::make_unique<YY3DAssetManager>();
    auto fonts = std::make_unique<Y3DFontLibrary>();
    auto strings = std::make_unique<Y3DDisplayStringManager>();
    ClearableStream stream;
    Tests::FakeClock clock;
    TheFontLibrary = fonts.get();
    TheDisplayStringManager = strings.get();
    TheDisplay = &gpu.Display();
    TheMessageStream = &stream;
    setEngineClock(&clock);
    clock.setMultimediaTimeMs(5000);

    auto mouse = std::make_unique<Win32Mouse>();
    Mouse::Settings& settings = mouse->settings();
    settings.tooltipFontName = "Arial";
    settings.tooltipFontSize = 12;
    settings.tooltipBackgroundColor = {20, 20, 0, 255};
    settings.tooltipBorderColor = {255, 0, 0, 255};
    settings.useTooltipAltTextColor = true;
    settings.useTooltipAltBackColor = true;
    settings.adjustTooltipAltColor = true;
    mouse->init();
    mouse->fitToDisplay();
    mouse->setPosition(20, 30);
    // 0x20, 0x40, 0xC0: text (c + 1) x 127.5 = 0x8F9FDF, background c x 127.5 = 0x102060.
    const Color alternate = 0xFF2040C0u;
    mouse->showCursorText(UnicodeString(u"Tip"), 50, &alternate, 1.0f);
    const Color cursorColour = 0xFF00FF00u;
    const Color cursorShadow = 0xFF000000u;
    mouse->setCursorText(UnicodeString(u"Go"), &cursorColour, &cursorShadow);
    mouse->update();
    mouse->postRawMessages();
    stream.destroyAllMessages();
    ASSERT_TRUE(mouse->isTooltipShown());
    clock.advanceMilliseconds(1000); // past the fill time: the first draw completes the fill

    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) {
        mouse->drawTooltip();
        mouse->drawCursorText();
    });
    Tests::Save_Shot("MouseTextGpu.Tooltip", actual, WIDTH, HEIGHT);
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);

    // The strings' sizes, measured as the mouse's own strings are.
    GameFont* arial = fonts->findOrLoadFont("Arial", 12, false);
    ASSERT_NE(arial, nullptr);
    const auto sizeOf = [&](const char16_t* text) {
        DisplayString* measured = strings->newDisplayString();
        measured->setFont(arial);
        measured->setText(UnicodeString(text));
        ICoord2D size{};
        measured->getSize(&size.x, &size.y);
        strings->freeDisplayString(measured);
        return size;
    };
    const ICoord2D tip = sizeOf(u"Tip");
    const ICoord2D go = sizeOf(u"Go");
    ASSERT_GT(tip.x, 0);
    ASSERT_GT(tip.y, 0);

    constexpr uint32_t TEXT = 0xFF8F9FDFu;
    constexpr uint32_t BACK = 0xFF102060u;
    constexpr uint32_t BORDER = 0xFFFF0000u;
    const int boxLeft = 20 + 20;
    const int boxTop = 30;
    const int boxRight = boxLeft + tip.x + 2;
    const int boxBottom = boxTop + tip.y + 2;
    // The text with its drop copy: from (box + 2, box + 1), one pixel more each way.
    const int textLeft = boxLeft + 2;
    const int textTop = boxTop + 1;
    const int textRight = textLeft + tip.x + 1;
    const int textBottom = textTop + tip.y + 1;
    const int goLeft = 20 - go.x / 2;
    const int goTop = 30 - go.y / 2;

    GpuTest::ExpectedPicture expected(WIDTH, HEIGHT);
    expected.Fill(boxLeft, boxTop, boxRight, boxBottom, BORDER);
    expected.Fill(boxLeft + 1, boxTop + 1, boxRight - 1, boxBottom - 1, BACK);
    for (int y = textTop; y < textBottom; ++y)
        for (int x = textLeft; x < textRight; ++x)
            expected.Ignore(x, y);
    for (int y = goTop; y < goTop + go.y + 1; ++y)
        for (int x = goLeft; x < goLeft + go.x + 1; ++x)
            expected.Ignore(x, y);
    EXPECT_EQ(gpu.Compare(actual, expected, "MouseTextGpu.Tooltip"), 0);

    // The texts were drawn in their colours, inside their rectangles only.
    EXPECT_GT(Count_Near(actual, textLeft, textTop, textRight, textBottom, TEXT), 8);
    EXPECT_EQ(Count_Near(actual, 0, 0, WIDTH, HEIGHT, TEXT),
              Count_Near(actual, textLeft, textTop, textRight, textBottom, TEXT));
    EXPECT_GT(Count_Near(actual, goLeft, goTop, goLeft + go.x, goTop + go.y, cursorColour), 8);
    EXPECT_EQ(Count_Near(actual, 0, 0, WIDTH, HEIGHT, cursorColour),
              Count_Near(actual, goLeft, goTop, goLeft + go.x, goTop + go.y, cursorColour));

    mouse.reset();
    TheMessageStream = nullptr;
    TheDisplay = nullptr;
    setEngineClock(nullptr);
    strings.reset();
    TheDisplayStringManager = nullptr;
    fonts.reset();
    TheFontLibrary = nullptr;
    assets.reset();
}

} // namespace mouse_text_gpu
