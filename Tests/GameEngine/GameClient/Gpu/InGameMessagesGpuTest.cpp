// The in-game interface's message lines and military caption on Mesa's CPU Vulkan renderer at
// 320 × 240 under the validation layer: "Alpha" then "Bravo" as two message lines (the older in
// MessageColor1 at the message position, the newer in MessageColor2 one line below) and the caption
// "Go" typed at the caption position fitted to the screen, with its cursor. Read back: each text
// row's pixels of its colour lie in the rectangle computed from the strings' sizes (±1 pixel) and
// match the colour within 2 levels; nothing of either colour lies elsewhere. The frame is saved as
// InGameMessagesGpu.Lines.png and its path printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuValidation.h"

namespace in_game_messages_gpu {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

struct Box {
    int left = WIDTH, top = HEIGHT, right = -1, bottom = -1; // right and bottom inclusive
    int count = 0;
};

// The pixels (B, G, R, A) within 2 levels of an 0xAARRGGBB colour, and their bounding box.
Box Pixels_Near(const std::vector<uint8_t>& bgra, uint32_t argb)
{
    Box box;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t* p = &bgra[(size_t(y) * WIDTH + x) * 4];
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(int(p[c]) - int((argb >> (8 * c)) & 0xFF)) <= 2;
            if (!near)
                continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The box lies inside (left, top)–(right, bottom), right and bottom excluded, give or take a pixel.
void Expect_Inside(const Box& box, int left, int top, int right, int bottom, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_GT(box.count, 8);
    EXPECT_GE(box.left, left - 1);
    EXPECT_GE(box.top, top - 1);
    EXPECT_LE(box.right, right);
    EXPECT_LE(box.bottom, bottom);
}

class CaptionText : public Tests::FakeGameText {
public:
    UnicodeString lookUp(const char* label, bool* found) override
    {
        if (found != nullptr)
            *found = true;
        return std::string(label) == "CAPTION:Go" ? UnicodeString(u"Go") : FakeGameText::lookUp(label, found);
    }
};

TEST(InGameMessagesGpu, TwoMessageLinesAndACaptionLandAtTheirPositionsInTheirColours)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    auto assets = std::make_unique<YY3DAssetManager>();
    auto fonts = std::make_unique<Y3DFontLibrary>();
    auto strings = std::make_unique<Y3DDisplayStringManager>();
    CaptionText text;
    TheFontLibrary = fonts.get();
    TheDisplayStringManager = strings.get();
    TheDisplay = &gpu.Display();
    TheGameText = &text;

    uint32_t frame = 0;
    auto ui = std::make_unique<ClientInGameUI>();
    ui->setFrameClock([&] { return frame; });
    ui->messageFormat(UnicodeString(u"Alpha"));
    ui->messageFormat(UnicodeString(u"Bravo"));
    ui->militarySubtitle(AsciiString("CAPTION:Go"), 10000);
    for (int i = 0; i < 8; ++i) {
        ++frame;
        ui->update();
    }
    const MilitarySubtitleData* caption = ui->militarySubtitleData();
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(std::u16string(caption->lineTexts[0].str()), u"Go");

    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { ui->postDraw(); });
    Tests::Save_Shot("InGameMessagesGpu.Lines", actual, WIDTH, HEIGHT);
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);

    const InGameUIData& data = ui->data();
    ICoord2D older{}, newer{}, typed{};
    ui->messageLine(1).displayString->getSize(&older.x, &older.y);
    ui->messageLine(0).displayString->getSize(&newer.x, &newer.y);
    caption->lines[0]->getSize(&typed.x, &typed.y);
    ASSERT_GT(older.y, 0);
    ASSERT_GT(typed.y, 0);
    // The older line at the message position (10, 10), the newer one below it; each with its drop copy
    // one pixel right and down, which is black.
    Expect_Inside(Pixels_Near(actual, data.messageColor1), 10, 10, 10 + older.x + 1, 10 + older.y + 1, "Alpha");
    Expect_Inside(Pixels_Near(actual, data.messageColor2), 10, 10 + older.y, 10 + newer.x + 1,
                  10 + older.y + newer.y + 1, "Bravo");
    // The caption at (10, 380) of the 800 × 600 layout fitted to 320 × 240 (scale 0.4): (4, 152), with
    // its cursor of the line's height and 0.8 of it wide right after the text.
    EXPECT_EQ(caption->position.x, 4);
    EXPECT_EQ(caption->position.y, 152);
    const int cursorWidth = int(typed.y * 0.8f);
    const Box captionPixels = Pixels_Near(actual, caption->color);
    Expect_Inside(captionPixels, 4, 152, caption->cursorPos.x + cursorWidth + 1, 152 + typed.y + 1, "caption");
    if (caption->blinkOn) {
        EXPECT_GE(captionPixels.right, caption->cursorPos.x + cursorWidth - 2) << "the cursor";
    }

    ui.reset();
    TheGameText = nullptr;
    TheDisplay = nullptr;
    strings.reset();
    TheDisplayStringManager = nullptr;
    fonts.reset();
    TheFontLibrary = nullptr;
    assets.reset();
}

} // namespace in_game_messages_gpu
