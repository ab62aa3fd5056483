/*
 * Opens message boxes from the sample layout through the window manager and checks which buttons
 * show, where they stand and that a press closes the box. The fixture fills its own function
 * lexicon, makes it the global one and writes the layout text to the path Menus/MessageBox.wnd
 * before a test body runs. Presses are not clicked but sent to the box as WMSG_SELECTED with the
 * button as parameter, and the empty window list is checked after the manager's update().
 */
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/MessageBox.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Menus/MenuFunctions.h"
#include "Tests/Support/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string sampleMessageBox()
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    // A null pointer must not reach the std::string constructor. The empty result makes the ASSERT
    // at the top of each test stop it, and a file that cannot be opened reads as empty too.
    if (root == nullptr)
        return {};
    std::ifstream in(std::string(root) + "/SampleData/Window/Menus/MessageBox.wnd", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int yesPresses = 0;
void pressYes()
{
    ++yesPresses;
}

// The sample message box (its buttons: Ok and Yes at 230,340, No at 350,340, Cancel at 470,340 in
// the layout's 800 x 600) loaded through the game file system.
class GadgetMessageBoxTest : public Tests::WindowLayoutTest {
protected:
    // The old global is saved in the initializer list, before the body overwrites it. The press
    // counter is reset here because it is a file-wide variable that keeps its value from one test
    // to the next in the same process.
    GadgetMessageBoxTest() : m_savedLexicon(TheFunctionLexicon)
    {
        lexicon.init();
        registerMenuFunctions(lexicon);
        TheFunctionLexicon = &lexicon;
        script = sampleMessageBox();
        write("Menus/MessageBox.wnd", script);
        yesPresses = 0;
    }
    ~GadgetMessageBoxTest() override
    {
        // The global must stop pointing at the lexicon member here, since that member is destroyed
        // as soon as this body ends.
        TheFunctionLexicon = m_savedLexicon;
        // The menus' hooks reach windows of this test only.
        diplomacyHooks() = DiplomacyHooks{};
    }

    GameWindow* button(GameWindow* root, const char* name)
    {
        return world.manager.getWindowById(
            root, static_cast<int32_t>(world.keys.nameToKey((std::string("MessageBox.wnd:") + name).c_str())));
    }
    static ICoord2D placeOf(const GameWindow* window)
    {
        ICoord2D place{0, 0};
        window->getPosition(&place.x, &place.y);
        return place;
    }

    FunctionLexicon lexicon;
    std::string script;

private:
    FunctionLexicon* m_savedLexicon;
};

TEST_F(GadgetMessageBoxTest, YesAndNoWithoutCancelTakeTheOkAndCancelPlaces)
{
    ASSERT_FALSE(script.empty()) << "ORVANE_SOURCE_DIR is not set";
    UnicodeString title;
    title.setFromAscii(AsciiString("Title"));
    GameWindow* root = world.manager.showMessageBoxText(-1, -1, -1, -1, MSG_BOX_YES | MSG_BOX_NO, title, title,
                                                        pressYes, nullptr, nullptr, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(world.manager.getTopModal(), root);
    GameWindow* yes = button(root, "ButtonYes");
    GameWindow* no = button(root, "ButtonNo");
    ASSERT_TRUE(yes && no);
    EXPECT_FALSE(yes->isHidden());
    EXPECT_FALSE(no->isHidden());
    EXPECT_TRUE(button(root, "ButtonOk")->isHidden());
    EXPECT_TRUE(button(root, "ButtonCancel")->isHidden());
    // Child positions count from the box's corner, which the layout puts at 200,200: Ok at 230,340
    // becomes 30,140 and Cancel at 470,340 becomes 270,140.
    EXPECT_EQ(placeOf(yes), (ICoord2D{30, 140})) << "the Ok place, relative to the box";
    EXPECT_EQ(placeOf(no), (ICoord2D{270, 140})) << "the Cancel place";

    world.manager.sendSystemMessage(root, WMSG_SELECTED, pointerParameter(yes), 0);
    EXPECT_EQ(yesPresses, 1);
    world.manager.update();
    EXPECT_EQ(world.manager.getWindowList(), nullptr) << "the box is gone";
}

TEST_F(GadgetMessageBoxTest, NoCancelOwnPlacesAndButtonsWithoutCallbacksStillClose)
{
    ASSERT_FALSE(script.empty()) << "ORVANE_SOURCE_DIR is not set";
    GameWindow* root = world.manager.showMessageBoxText(-1, -1, -1, -1, MSG_BOX_NO | MSG_BOX_CANCEL, UnicodeString(),
                                                        UnicodeString(), pressYes, nullptr, nullptr, nullptr);
    ASSERT_NE(root, nullptr);
    // With Cancel shown, No keeps its own place: 350 - 200 = 150 across and 340 - 200 = 140 down.
    EXPECT_EQ(placeOf(button(root, "ButtonNo")), (ICoord2D{150, 140}));
    EXPECT_EQ(placeOf(button(root, "ButtonCancel")), (ICoord2D{270, 140}));
    world.manager.sendSystemMessage(root, WMSG_SELECTED, pointerParameter(button(root, "ButtonCancel")), 0);
    world.manager.update();
    EXPECT_EQ(world.manager.getWindowList(), nullptr);
    EXPECT_EQ(yesPresses, 0);

    EXPECT_EQ(world.manager.showMessageBoxText(-1, -1, -1, -1, 0, UnicodeString(), UnicodeString(), pressYes, nullptr,
                                               nullptr, nullptr),
              nullptr);
    // 0x10000 is bit 16 alone, so its low 16 bits are 0 and the call ends like the one before it,
    // with no box.
    EXPECT_EQ(world.manager.showMessageBoxText(-1, -1, -1, -1, 0x10000u, UnicodeString(), UnicodeString(), nullptr,
                                               nullptr, nullptr, nullptr),
              nullptr)
        << "only the low 16 bits are flags";
    world.manager.update();
    EXPECT_EQ(world.manager.getWindowList(), nullptr);
}

TEST_F(GadgetMessageBoxTest, ResizedBoxScalesItsChildrenAndMoves)
{
    ASSERT_FALSE(script.empty()) << "ORVANE_SOURCE_DIR is not set";
    GameWindow* root = world.manager.showMessageBoxText(10, 20, 200, 100, MSG_BOX_OK, UnicodeString(), UnicodeString(),
                                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(placeOf(root), (ICoord2D{10, 20}));
    EXPECT_EQ(root->getWidth(), 200);
    GameWindow* ok = button(root, "ButtonOk");
    // The box is asked for at 200 x 100, half the layout's size in both directions, so offsets and
    // sizes of children halve alike: 30 to 15, 140 to 70 and a width of 100 to 50.
    EXPECT_EQ(placeOf(ok), (ICoord2D{15, 70})) << "30,140 halved";
    EXPECT_EQ(ok->getWidth(), 50);
}

} // namespace
