/*
 * Reads menu schemes from definition text, makes one current by name and checks what drawing it
 * sends to a recording display. The fixture puts its own display and image collection into the
 * globals, and the scheme text and the drawing depend on both. Two tests use the fixture's own
 * manager, while the last one goes through a Shell and the draw callback found by name. A scheme
 * has to be made current before it draws, and reading its name again undoes that.
 */
#include "GameEngine/GameClient/GUI/ShellMenuScheme.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DFunctionLexicon.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/RecordingDisplay.h"

#include <gtest/gtest.h>

namespace {

class ShellMenuSchemeTest : public ::testing::Test {
protected:
    // The saved pointers are filled by position, so their order must match the struct: display
    // first, then images. They are read before the body replaces the globals.
    ShellMenuSchemeTest() : m_saved{TheDisplay, TheMappedImageCollection}
    {
        TheDisplay = &display;
        TheMappedImageCollection = &images;
        auto* image = new Image;
        image->setName(AsciiString("Frame"));
        // Keeps the pointer that addImage() returns, which the drawing test compares with the
        // image it finds in the recorded call.
        frame = images.addImage(image);
    }
    // The body of a destructor runs before the members are destroyed, so the globals no longer
    // point at the display and the images when those go.
    ~ShellMenuSchemeTest() override
    {
        TheDisplay = m_saved.display;
        TheMappedImageCollection = m_saved.images;
    }
    // An empty result means that the text was read without an error. The schemes end up in the
    // fixture's manager, though it is not passed here.
    void read(const std::string& text) { EXPECT_EQ(Tests::loadDefinitions(text, INI_LOAD_NORMAL, "Schemes.ini"), ""); }

    Tests::RecordingDisplay display;
    ImageCollection images;
    const Image* frame = nullptr;
    ShellMenuSchemeManager schemes{nullptr};

private:
    struct {
        Display* display;
        ImageCollection* images;
    } m_saved;
};

// The first block has just a line and the second just an image. Finding no line and one image
// afterwards proves that the later block replaces the earlier one and is not merged into it.
TEST_F(ShellMenuSchemeTest, LaterBlockOfANameReplacesTheEarlierAndClearsItAsCurrent)
{
    read("ShellMenuScheme Menu\n  LinePart\n    StartPosition = X:1 Y:2\n    EndPosition = X:3 Y:4\n  End\nEnd\n");
    schemes.setShellMenuScheme(AsciiString("Menu"));
    ASSERT_NE(schemes.current(), nullptr);
    read("ShellMenuScheme Menu\n  ImagePart\n    Position = X:10 Y:20\n    Size = X:30 Y:40\n    ImageName = Frame\n"
         "  End\nEnd\n");
    EXPECT_EQ(schemes.schemeCount(), 1u);
    EXPECT_EQ(schemes.current(), nullptr) << "the current scheme was replaced";
    schemes.setShellMenuScheme(AsciiString("Other"));
    EXPECT_EQ(schemes.current(), nullptr) << "an unknown name changes nothing";
    schemes.setShellMenuScheme(AsciiString("Menu"));
    ASSERT_NE(schemes.current(), nullptr);
    EXPECT_TRUE(schemes.current()->lineParts.empty());
    EXPECT_EQ(schemes.current()->imageParts.size(), 1u);
}

TEST_F(ShellMenuSchemeTest, DefaultsOfLinesAndImagesThatNameNothing)
{
    read("ShellMenuScheme Menu\n"
         "  ImagePart\n    Position = X:1 Y:1\n    Size = X:5 Y:5\n    ImageName = NoSuchImage\n  End\n"
         "  ImagePart\n    Position = X:10 Y:20\n    Size = X:30 Y:40\n    ImageName = Frame\n  End\n"
         "  LinePart\n    StartPosition = X:1 Y:2\n    EndPosition = X:3 Y:4\n  End\n"
         "  LinePart\n    StartPosition = X:5 Y:6\n    EndPosition = X:7 Y:8\n    Color = R:255 G:0 B:0 A:128\n"
         "    Width = 3\n  End\n"
         "End\n");
    schemes.setShellMenuScheme(AsciiString("Menu"));
    ASSERT_NE(schemes.current(), nullptr);
    const ShellMenuSchemeLine& plain = schemes.current()->lineParts.at(0);
    EXPECT_EQ(plain.width, 1);
    // A line without a colour gets white with alpha 0. Colours are packed as alpha, red, green,
    // blue, so A:128 R:255 G:0 B:0 becomes 0x80FF0000.
    EXPECT_EQ(plain.color, 0x00FFFFFFu);
    EXPECT_EQ(schemes.current()->lineParts.at(1).color, 0x80FF0000u);

    schemes.draw();
    ASSERT_EQ(display.draws.size(), 3u) << "the image part naming no image is skipped";
    EXPECT_EQ(display.draws[0].operation, "drawImage");
    EXPECT_EQ(display.draws[0].image, frame);
    // The size is turned into a second corner: 10 + 30 = 40 and 20 + 40 = 60. Images are drawn
    // before lines, so this is the first record.
    EXPECT_EQ(display.draws[0].values, (std::vector<int32_t>{10, 20, 40, 60}));
    EXPECT_EQ(display.draws[0].mode, DRAW_IMAGE_ALPHA);
    EXPECT_EQ(display.draws[1].operation, "drawLine");
    EXPECT_EQ(display.draws[1].lineWidth, 1.0f);
    EXPECT_EQ(display.draws[2].lineWidth, 3.0f);

    schemes.setShellMenuScheme(AsciiString(""));
    display.draws.clear();
    schemes.draw();
    EXPECT_TRUE(display.draws.empty());
}

TEST_F(ShellMenuSchemeTest, TheDeviceDrawRowDrawsTheShellsCurrentScheme)
{
    NameKeyGenerator keys;
    NameKeyGenerator* const savedKeys = TheNameKeyGenerator;
    // Installed before the Shell and the lexicon are set up, and needed for turning the callback's
    // name into a key below.
    TheNameKeyGenerator = &keys;
    Shell shell;
    Shell* const savedShell = TheShell;
    TheShell = &shell;
    ShellMenuScheme* scheme = shell.getShellMenuSchemeManager()->newScheme(AsciiString("Menu"));
    // The fields are start, end, width and colour. Both points reach the display unchanged, as 1,
    // 2, 3, 4.
    scheme->lineParts.push_back(ShellMenuSchemeLine{{1, 2}, {3, 4}, 1, 0xFF00FF00u});
    shell.setShellMenuScheme(AsciiString("Menu"));
    Y3DFunctionLexicon lexicon;
    lexicon.init();
    const auto draw = reinterpret_cast<WindowDrawCallback>(
        lexicon.findDrawFunction(TheNameKeyGenerator->nameToKey("Y3DShellMenuSchemeDraw")));
    ASSERT_EQ(draw, Y3DShellMenuSchemeDraw);
    draw(nullptr, nullptr);
    // Set aside (a game runs): the scheme is not drawn.
    shell.setAsideShell();
    draw(nullptr, nullptr);
    // Both globals are put back while the local shell and key generator still exist. The single
    // record then shows that the second draw added nothing.
    TheShell = savedShell;
    TheNameKeyGenerator = savedKeys;
    ASSERT_EQ(display.draws.size(), 1u);
    EXPECT_EQ(display.draws[0].values, (std::vector<int32_t>{1, 2, 3, 4}));
}

} // namespace
