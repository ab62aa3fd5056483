// The window trees of whole layout files: the AllKinds fixture against its golden tree, and the
// sample layouts the shell loads.
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DFunctionLexicon.h"
#include "Tests/Support/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// An unset ORVANE_SOURCE_DIR gives an empty string, which the tests assert on before they read
// anything. With the variable at /src, "Tests/a" becomes "/src/Tests/a".
std::string sourcePath(const std::string& relative)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return root != nullptr ? std::string(root) + "/" + relative : std::string();
}

// A file that can't be opened gives an empty string, the same as an empty file, so callers that
// need content must check for it. Binary mode keeps line ends as they are on disk, which matters
// because the golden tree is compared byte for byte.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Entry n of the table names bit 1 << n, and a null entry ends it, so a table may hold 32 names at
// most. Bits 5 with the names A, B, C give "A+C". Bits beyond the last name are dropped without a
// trace, and if no named bit is set the answer is "NULL".
std::string bitNames(uint32_t bits, const char* const* names)
{
    std::string text;
    for (int32_t bit = 0; names[bit] != nullptr; ++bit)
        if ((bits & (1u << bit)) != 0)
            text += (text.empty() ? "" : "+") + std::string(names[bit]);
    return text.empty() ? "NULL" : text;
}

// The name the lexicon gives a callback, or "-" for a function it does not list.
std::string callbackName(const FunctionLexicon& lexicon, FunctionLexicon::Function function)
{
    // Tables are searched in index order and the first match wins, so a function listed twice
    // prints under its earlier name. The null test keeps an unset callback from matching a row
    // whose function is null.
    for (int32_t table = 0; table < FunctionLexicon::MAX_FUNCTION_TABLES; ++table)
        if (const FunctionLexicon::TableEntry* row = lexicon.getTable(table))
            for (; row->name != nullptr; ++row)
                if (row->function == function && function != nullptr)
                    return row->name;
    return "-";
}

// Writes one line per window, parents before children: siblings by the loop, children by
// recursion, two spaces deeper per level. A change to the separators or the field order here
// changes the text that the golden file must match.
void printTree(std::ostream& out, const FunctionLexicon& lexicon, const GameWindow* window, int depth)
{
    for (; window != nullptr; window = window->getNext()) {
        int32_t x = 0, y = 0;
        window->getScreenPosition(&x, &y);
        // The cast brings each callback to the lexicon's one function type so that it can be
        // compared with the table rows; nothing is called through the result.
        const auto fn = [](auto f) { return reinterpret_cast<FunctionLexicon::Function>(f); };
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ')
            << window->getInstanceData()->m_decoratedNameString.str() << " | "
            << bitNames(window->getStyle(), WindowStyleNames) << " | " << x << "," << y << " " << window->getWidth()
            << "x" << window->getHeight() << " | " << bitNames(window->getStatus(), WindowStatusNames) << " | system "
            << callbackName(lexicon, fn(window->getSystemFunction())) << ", input "
            << callbackName(lexicon, fn(window->getInputFunction())) << ", draw "
            << callbackName(lexicon, fn(window->getDrawFunction())) << ", tooltip "
            << callbackName(lexicon, fn(window->getTooltipFunction())) << "\n";
        // The parts a gadget makes itself (thumbs, arrows, popups) are left out.
        const uint32_t style = window->getStyle();
        // One of the three bits is enough to go down a level. A window with none of them still
        // prints its own line, but none of its children.
        if ((style & (GWS_USER_WINDOW | GWS_TAB_CONTROL | GWS_TAB_PANE)) != 0)
            printTree(out, lexicon, window->getFirstChild(), depth + 1);
    }
}

// Puts a lexicon of its own behind TheFunctionLexicon for the length of each test, so code that
// reads the global sees the same tables that printTree takes its names from.
class LayoutTreeTest : public Tests::WindowLayoutTest {
protected:
    LayoutTreeTest() : m_savedLexicon(TheFunctionLexicon)
    {
        // The tables are filled before the global points at them, and the old pointer is already
        // saved by the initializer above.
        lexicon.init();
        TheFunctionLexicon = &lexicon;
    }
    // This body runs before the members and the base class are destroyed, so the global is off the
    // lexicon by the time that object dies.
    ~LayoutTreeTest() override { TheFunctionLexicon = m_savedLexicon; }

    Y3DFunctionLexicon lexicon;

private:
    FunctionLexicon* m_savedLexicon;
};

TEST_F(LayoutTreeTest, AllKindsTree)
{
    const std::string fixtures = sourcePath("Tests/Fixtures/GameEngine/GameClient/Layouts/");
    ASSERT_FALSE(fixtures.empty()) << "ORVANE_SOURCE_DIR is not set";
    const std::string script = readText(fixtures + "AllKinds.wnd");
    // Stops here on a missing fixture, which would otherwise look like a loading failure.
    ASSERT_FALSE(script.empty());
    WindowLayoutInfo info;
    ASSERT_NE(world.manager.loadWindowText(script, &info), nullptr);
    EXPECT_STREQ(info.initNameString.str(), "MainMenuInit");
    EXPECT_STREQ(info.shutdownNameString.str(), "MainMenuShutdown");
    std::ostringstream tree;
    for (const GameWindow* top : info.windows)
        printTree(tree, lexicon, top, 0);
    const std::string golden = readText(fixtures + "AllKinds.tree");
    // On a difference the new tree goes to the test's folder, where it can be compared with the
    // golden file. A golden file that can't be read counts as empty and ends up here too.
    if (tree.str() != golden) {
        const std::string written = folder.path("AllKinds.tree");
        std::ofstream(written, std::ios::binary) << tree.str();
        std::printf("tree written to %s\n", written.c_str());
    }
    EXPECT_EQ(tree.str(), golden);
}

TEST_F(LayoutTreeTest, BrokenFilesGiveNoWindows)
{
    const std::string fixtures = sourcePath("Tests/Fixtures/GameEngine/GameClient/Layouts/");
    ASSERT_FALSE(fixtures.empty()) << "ORVANE_SOURCE_DIR is not set";
    for (const char* name : {"NoLayoutBlock.wnd", "CutLayoutBlock.wnd", "CutMidWindow.wnd", "Short.wnd"}) {
        SCOPED_TRACE(name);
        const std::string script = readText(fixtures + name);
        // An unreadable fixture would be empty text and might give null for the wrong reason, so
        // the text must be there before the null result means anything.
        ASSERT_FALSE(script.empty());
        EXPECT_EQ(world.manager.loadWindowText(script, nullptr), nullptr);
    }
    WindowLayoutInfo info;
    ASSERT_NE(world.manager.loadWindowText(readText(fixtures + "Version1.wnd"), &info), nullptr);
    EXPECT_STREQ(info.updateNameString.str(), "[None]");
}

TEST_F(LayoutTreeTest, SampleLayoutsLoadThroughTheGameFileSystem)
{
    const std::string menus = sourcePath("SampleData/Window/Menus/");
    ASSERT_FALSE(menus.empty()) << "ORVANE_SOURCE_DIR is not set";
    struct Case {
        const char* name;
        const char* parent;
        int children;
    };
    for (const Case& c : {Case{"MessageBox.wnd", "MessageBox.wnd:MessageBoxParent", 6},
                          Case{"QuitMessageBox.wnd", "QuitMessageBox.wnd:MessageBoxParent", 6},
                          Case{"QuitMenu.wnd", "QuitMenu.wnd:QuitMenuParent", 5},
                          Case{"QuitNoSave.wnd", "QuitNoSave.wnd:QuitMenuParent", 4},
                          Case{"BlankWindow.wnd", "BlankWindow.wnd:BlankParent", 0},
                          Case{"MainMenu.wnd", "MainMenu.wnd:MainMenuParent", 55},
                          Case{"SinglePlayerMenu.wnd", "SinglePlayerMenu.wnd:SinglePlayerMenuParent", 3},
                          Case{"DifficultySelect.wnd", "DifficultySelect.wnd:DifficultySelectParent", 6},
                          Case{"MOTD.wnd", "MOTD.wnd:MOTDParent", 2},
                          Case{"ChallengeMenu.wnd", "ChallengeMenu.wnd:ParentChallengeMenu", 15},
                          Case{"OptionsMenu.wnd", "OptionsMenu.wnd:OptionsMenuParent", 1}}) {
        SCOPED_TRACE(c.name);
        // The sample is copied to the harness's folder under the name that loadLayout is given
        // next, so the load goes by name and not by source path.
        write(std::string("Menus/") + c.name, readText(menus + c.name));
        WindowLayout* layout = world.manager.loadLayout(AsciiString((std::string("Menus/") + c.name).c_str()));
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->getWindowCount(), 1);
        const GameWindow* parent = layout->getFirstWindow();
        EXPECT_STREQ(parent->getInstanceData()->m_decoratedNameString.str(), c.parent);
        // Only direct children count; windows nested deeper are not part of the expected number.
        int children = 0;
        for (const GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext())
            ++children;
        EXPECT_EQ(children, c.children);
        // The test owns the layout it was given. Its windows go first, then the object itself, so
        // each case starts without the windows of the one before; parent must not be used after
        // this.
        layout->destroyWindows();
        delete layout;
    }
}

} // namespace
