/*
 * Small window trees are drawn by the window manager onto a display that records its calls instead
 * of painting. Each record holds the operation's name, its numbers, its colours and its image, and
 * the tests compare these with what the window's status, style and looks call for. The fixture
 * puts its own image collection in the global one's place, so border pieces can be registered by
 * name and recognised again by pointer. Images a test needs are added before it calls drawWindows.
 */
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Tests::RecordedDraw;
using Tests::WindowTestWorld;

// A video buffer without pixels. It answers that it is valid, so a window has something to draw,
// but gives null for its memory and its texture; the recording display makes that enough.
class NoFrames final : public VideoBuffer {
public:
    bool allocate(uint32_t, uint32_t) override { return true; }
    void free() override {}
    void* lock() override { return nullptr; }
    void unlock() override {}
    bool valid() const override { return true; }
    TextureClass* texture() const override { return nullptr; }
};

// The window manager's drawing over a recording display, with named images in the mapped-image
// collection.
class WindowDrawTest : public ::testing::Test {
protected:
    // The old collection is saved in the initialiser list, before the body replaces the global.
    WindowDrawTest() : m_savedImages(TheMappedImageCollection) { TheMappedImageCollection = &images; }
    ~WindowDrawTest() override
    {
        // Members die in reverse order, so the images would go before the world. Destroying the
        // windows first means none is left holding a pointer to a dead image.
        world.manager.destroyAllWindows();
        TheMappedImageCollection = m_savedImages;
    }

    const Image* addImage(const char* name)
    {
        auto* image = new Image;
        image->setName(AsciiString(name));
        return images.addImage(image);
    }
    // With withTop false just the long top piece is left out. Whole names are compared, so
    // BorderTopShort is still added.
    void addBorderImages(bool withTop = true)
    {
        for (const char* name :
             {"BorderCornerUL", "BorderCornerUR", "BorderCornerLL", "BorderCornerLR", "BorderLeft", "BorderLeftShort",
              "BorderTop", "BorderTopShort", "BorderRight", "BorderRightShort", "BorderBottom", "BorderBottomShort"})
            if (withTop || std::string(name) != "BorderTop")
                names[addImage(name)] = name;
    }
    // Fill colours in draw order.
    std::vector<uint32_t> fills() const
    {
        std::vector<uint32_t> colours;
        // The records are kept in call order, so the position of a colour in the result tells when
        // its window was filled.
        for (const RecordedDraw& draw : world.display.draws)
            if (draw.operation == "drawFillRect")
                colours.push_back(draw.colours[0]);
        return colours;
    }
    // "BorderTop 5" for each drawn image: its name and left edge.
    std::vector<std::string> pieces(const std::string& prefix) const
    {
        // An entry reads name, left,top-right,bottom, as in "BorderTop 105,185-125,205". The
        // prefix "BorderTop" also selects BorderTopShort.
        std::vector<std::string> out;
        for (const RecordedDraw& draw : world.display.draws) {
            if (draw.operation != "drawImage")
                continue;
            const auto found = names.find(draw.image);
            // An image that was not registered through addBorderImages becomes "?", which no
            // border prefix matches, so it drops out of the result.
            const std::string name = found != names.end() ? found->second : "?";
            if (name.rfind(prefix, 0) == 0)
                out.push_back(name + " " + std::to_string(draw.values[0]) + "," + std::to_string(draw.values[1]) + "-" +
                              std::to_string(draw.values[2]) + "," + std::to_string(draw.values[3]));
        }
        return out;
    }
    // These windows share one place and size, so the fill colour is what tells them apart in the
    // records.
    GameWindow* filled(GameWindow* parent, uint32_t colour, uint32_t status = WIN_STATUS_ENABLED)
    {
        GameWindow* window = world.window(parent, 0, 0, 10, 10, status);
        window->setEnabledColor(0, colour);
        return window;
    }

    WindowTestWorld world;
    ImageCollection images;
    std::map<const Image*, std::string> names;

private:
    ImageCollection* m_savedImages;
};

TEST_F(WindowDrawTest, LayersThenChildrenLastToFirst)
{
    // The windows are made in the order above, normal, below and must be drawn the other way
    // round, so the expected order cannot come from creation alone.
    GameWindow* above = filled(nullptr, 0xFF000003u, WIN_STATUS_ENABLED | WIN_STATUS_ABOVE);
    GameWindow* normal = filled(nullptr, 0xFF000002u);
    filled(nullptr, 0xFF000001u, WIN_STATUS_ENABLED | WIN_STATUS_BELOW);
    filled(normal, 0xFF000021u); // made first: the last child
    filled(normal, 0xFF000022u); // the first child, drawn on top
    // Hidden, so its colour must be missing from the list below even though its parent is drawn.
    filled(above, 0xFF000031u, WIN_STATUS_ENABLED | WIN_STATUS_HIDDEN);
    world.manager.drawWindows();
    EXPECT_EQ(fills(), (std::vector<uint32_t>{0xFF000001u, 0xFF000002u, 0xFF000021u, 0xFF000022u, 0xFF000003u}));
}

TEST_F(WindowDrawTest, SeeThroughSkipsOnlyTheWindowAndHiddenTheSubtree)
{
    GameWindow* seeThru = filled(nullptr, 0xFF000001u, WIN_STATUS_ENABLED | WIN_STATUS_SEE_THRU | WIN_STATUS_BORDER);
    seeThru->getInstanceData()->m_style = GWS_USER_WINDOW;
    filled(seeThru, 0xFF000011u);
    GameWindow* hidden = filled(nullptr, 0xFF000002u, WIN_STATUS_ENABLED | WIN_STATUS_HIDDEN);
    filled(hidden, 0xFF000021u);
    // With the images registered, an empty border list can only come from the window's status and
    // not from missing images.
    addBorderImages();
    world.manager.drawWindows();
    // The see-through window loses its own fill but its child's stays; the hidden window takes its
    // child away with it.
    EXPECT_EQ(fills(), (std::vector<uint32_t>{0xFF000011u}));
    EXPECT_TRUE(pieces("Border").empty());
}

TEST_F(WindowDrawTest, AListBoxDrawsItsBorderBeforeItsChildrenOthersAfter)
{
    addBorderImages();
    for (const uint32_t style : {GWS_SCROLL_LISTBOX, GWS_PUSH_BUTTON}) {
        SCOPED_TRACE(style);
        // Records from the first style would otherwise be searched again in the second pass.
        world.display.draws.clear();
        GameWindow* window = filled(nullptr, 0xFF000001u, WIN_STATUS_ENABLED | WIN_STATUS_BORDER);
        window->getInstanceData()->m_style = style;
        filled(window, 0xFF000002u);
        world.manager.drawWindows();
        // Index 0 stands for "not found yet". That works because the window's own fill is drawn
        // first, so a border image never has index 0.
        size_t border = 0, child = 0;
        for (size_t i = 0; i < world.display.draws.size(); ++i) {
            const RecordedDraw& draw = world.display.draws[i];
            if (draw.operation == "drawImage" && border == 0)
                border = i;
            if (draw.operation == "drawFillRect" && draw.colours[0] == 0xFF000002u)
                child = i;
        }
        ASSERT_NE(border, 0u);
        // One comparison serves both styles: the list box must have its border before the child's
        // fill, the push button after it.
        EXPECT_EQ(border < child, style == GWS_SCROLL_LISTBOX);
        // Without this the list box would still be there and be drawn along with the push button.
        world.manager.destroyAllWindows();
    }
}

TEST_F(WindowDrawTest, DefaultDrawPicksTheLookOfTheWindowsState)
{
    const Image* enabled = addImage("Enabled");
    const Image* disabled = addImage("Disabled");
    const Image* hilite = addImage("Hilite");
    // The status lacks the enabled bit, so the window counts as disabled.
    GameWindow* window = world.window(nullptr, 20, 30, 40, 50, WIN_STATUS_IMAGE);
    window->setEnabledImage(0, enabled);
    window->setDisabledImage(0, disabled);
    window->setHiliteImage(0, hilite);
    window->getInstanceData()->m_imageOffset = ICoord2D{2, 3};
    window->setState(WIN_STATE_HILITED | WIN_STATE_SELECTED);
    world.manager.drawWindows();
    ASSERT_EQ(world.display.draws.size(), 1u);
    // The disabled look wins over the hilited state, which is set at the same time.
    EXPECT_EQ(world.display.draws[0].image, disabled);
    // The offset moves the whole image: left 20 + 2 = 22, top 30 + 3 = 33, right 22 + 40 = 62,
    // bottom 33 + 50 = 83.
    EXPECT_EQ(world.display.draws[0].values, (std::vector<int32_t>{22, 33, 62, 83}));
    EXPECT_EQ(world.display.draws[0].colours[0], 0xFFFFFFFFu);

    // The state bits are still set, so with the window enabled the hilite image now wins over the
    // enabled one.
    window->enable(true);
    world.display.draws.clear();
    world.manager.drawWindows();
    EXPECT_EQ(world.display.draws.at(0).image, hilite);
}

TEST_F(WindowDrawTest, ColoursDrawOutlineThenInsetFill)
{
    GameWindow* window = world.window(nullptr, 20, 30, 40, 50);
    window->setEnabledColor(0, 0xFF112233u);
    window->setEnabledBorderColor(0, 0xFF445566u);
    world.manager.drawWindows();
    ASSERT_EQ(world.display.draws.size(), 2u);
    EXPECT_EQ(world.display.draws[0].operation, "drawOpenRect");
    // Rectangles are recorded as x, y, width and height, unlike images and videos, which are
    // recorded by their edges.
    EXPECT_EQ(world.display.draws[0].values, (std::vector<int32_t>{20, 30, 40, 50}));
    EXPECT_EQ(world.display.draws[1].operation, "drawFillRect");
    // The fill leaves the one-pixel outline free on all sides: it starts at 21,31 and measures 40
    // - 2 = 38 by 50 - 2 = 48.
    EXPECT_EQ(world.display.draws[1].values, (std::vector<int32_t>{21, 31, 38, 48}));
}

TEST_F(WindowDrawTest, AWindowWithoutLooksDrawsOnlyItsVideo)
{
    NoFrames video;
    GameWindow* window = world.window(nullptr, 20, 30, 40, 50);
    window->getInstanceData()->setVideoBuffer(&video);
    world.manager.drawWindows();
    ASSERT_EQ(world.display.draws.size(), 1u);
    EXPECT_EQ(world.display.draws[0].operation, "drawVideoBuffer");
    // Edges again: 20 + 40 = 60 and 30 + 50 = 80.
    EXPECT_EQ(world.display.draws[0].values, (std::vector<int32_t>{20, 30, 60, 80}));
}

TEST(WindowDraw, AFullScreenVideoOnAWideDisplayKeepsItsShape)
{
    // A world of its own is built here because the size of the display matters to the result.
    WindowTestWorld world(1280, 720);
    NoFrames video;
    GameWindow* window = world.window(nullptr, 0, 0, 1280, 720);
    window->getInstanceData()->setVideoBuffer(&video);
    world.manager.drawWindows();
    ASSERT_EQ(world.display.draws.size(), 1u);
    // The picture keeps a 4:3 shape: 720 high gives 960 wide, and the 320 left over are split into
    // 160 on each side.
    EXPECT_EQ(world.display.draws[0].values, (std::vector<int32_t>{160, 0, 160 + 960, 720}));
}

TEST_F(WindowDrawTest, ASixtyWideBorderHasTwoLongTopPiecesAndOneShort)
{
    addBorderImages();
    GameWindow* window = world.window(nullptr, 100, 200, 60, 60, WIN_STATUS_ENABLED | WIN_STATUS_BORDER);
    window->getInstanceData()->m_style = GWS_STATIC_TEXT;
    world.manager.drawWindows();
    // The second draw adds its records to the first one's, so the lists below hold each piece
    // twice.
    world.manager.drawWindows();
    // The window spans x 100 to 160. The top run goes from 105 to 155, which is 50 pixels: two
    // long pieces of 20 and a short one of 10. It reaches from 15 above the window's top edge to 5
    // below it.
    EXPECT_EQ(pieces("BorderTop"),
              (std::vector<std::string>{"BorderTop 105,185-125,205", "BorderTop 125,185-145,205",
                                        "BorderTopShort 145,185-155,205", "BorderTop 105,185-125,205",
                                        "BorderTop 125,185-145,205", "BorderTopShort 145,185-155,205"}));
    // The corner is 20 by 20 and starts 5 inside the window's lower right corner: 160 - 5 = 155
    // and 260 - 5 = 255.
    EXPECT_EQ(pieces("BorderCornerLR"),
              (std::vector<std::string>{"BorderCornerLR 155,255-175,275", "BorderCornerLR 155,255-175,275"}));
    // Two draws need one lookup of the border images; the second uses what the first found.
    EXPECT_EQ(world.manager.borderLookupCount(), 1);
}

TEST_F(WindowDrawTest, AMissingBorderImageDrawsNothingAndCheckBoxesHaveNoBorder)
{
    addBorderImages(false);
    GameWindow* window = world.window(nullptr, 0, 0, 60, 60, WIN_STATUS_ENABLED | WIN_STATUS_BORDER);
    window->getInstanceData()->m_style = GWS_PUSH_BUTTON;
    GameWindow* box = world.window(nullptr, 0, 0, 60, 60, WIN_STATUS_ENABLED | WIN_STATUS_BORDER);
    // The check box has the border bit too, so it is its style that keeps the border away.
    box->getInstanceData()->m_style = GWS_CHECK_BOX;
    world.manager.drawWindows();
    EXPECT_EQ(pieces("BorderTop "), std::vector<std::string>{});
    // A missing long piece does not stop the rest of the border: the push button still gets its
    // short top piece.
    EXPECT_EQ(pieces("BorderTopShort").size(), 1u);
    EXPECT_EQ(pieces("BorderCornerUL").size(), 1u); // the push button's only
}

} // namespace
