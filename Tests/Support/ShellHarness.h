#pragma once
// The shell menus' test bench: the window system headless over a display of 800 x 600 with fonts
// (a font's line is its point size), measured display strings and game text whose texts are their
// labels; the function lexicon with the menus' callbacks; the game file system over a temporary
// folder holding the project's layouts (SampleData/Window, then Tests/Fixtures/Menus on top); the
// window-input driver for clicks and keys by window name; a recording transitions handler; the real
// message stream with a recorder of what was appended. Windows destroyed are freed by update().

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Menus/MenuFunctions.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "Tests/Support/LayoutFixtures.h"
#include "Tests/Support/MeasuredDisplayStrings.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Tests {

// Transition groups by name: every start, backward play and stop is logged; allDone answers what
// the test says.
class RecordingTransitions final : public GameWindowTransitionsHandler {
public:
    void startGroup(const AsciiString& name, bool immediately) override
    {
        log.push_back(std::string(immediately ? "start " : "queue ") + name.str());
    }
    void playGroupBackwards(const AsciiString& name) override { log.push_back(std::string("back ") + name.str()); }
    void stopGroup(const AsciiString& name, bool skipPending) override
    {
        log.push_back(std::string(skipPending ? "stop+skip " : "stop ") + name.str());
    }
    bool allDone() const override { return done; }

    std::vector<std::string> log;
    bool done = true;
};

// The real message stream; clear() drops what the test has read.
class RecordedStream final : public MessageStream {
public:
    void clear() { destroyAllMessages(); }
};

class ShellHarness : public WindowLayoutTest {
protected:
    ShellHarness()
        : driver(world.manager), m_saved{TheFunctionLexicon, TheTransitionHandler, TheMessageStream}
    {
        lexicon.init();
        registerMenuFunctions(lexicon);
        TheFunctionLexicon = &lexicon;
        TheTransitionHandler = &transitions;
        TheMessageStream = &stream;
        const char* root = std::getenv("ORVANE_SOURCE_DIR");
        sourcesFound = root != nullptr;
        if (sourcesFound) {
            copyLayouts(std::filesystem::path(root) / "SampleData" / "Window");
            copyLayouts(std::filesystem::path(root) / "Tests" / "Fixtures" / "Menus", "Menus");
        }
    }
    ~ShellHarness() override
    {
        world.manager.destroyAllWindows();
        world.manager.update();
        TheFunctionLexicon = m_saved.lexicon;
        TheTransitionHandler = m_saved.transitions;
        TheMessageStream = m_saved.stream;
    }

    // The window of that full name ("MessageBox.wnd:ButtonOk") anywhere.
    GameWindow* find(const char* name) { return findMenuWindow(nullptr, name); }
    // A left click in the middle of the named window (it must be shown and on top there).
    int32_t click(const char* name)
    {
        GameWindow* window = find(name);
        if (window == nullptr) {
            ADD_FAILURE() << "no window " << name;
            return 0;
        }
        int32_t x = 0, y = 0;
        window->getScreenPosition(&x, &y);
        return driver.click(x + window->getWidth() / 2, y + window->getHeight() / 2);
    }
    int32_t key(uint8_t code, bool release) { return driver.key(code, release ? 1 : 0); }
    // Frees the windows destroyed so far.
    void update() { world.manager.update(); }

    // The messages appended to the stream since the last call, by name with their integer and
    // boolean arguments ("MSG_SELF_DESTRUCT true").
    std::vector<std::string> appended()
    {
        std::vector<std::string> lines;
        for (GameMessage* message = stream.getFirstMessage(); message != nullptr; message = message->next()) {
            std::string line = getMessageTypeName(message->getType());
            for (int i = 0; i < message->getArgumentCount(); ++i) {
                if (message->argumentTypeAt(i) == ARG_BOOLEAN)
                    line += message->booleanAt(i) ? " true" : " false";
                else
                    line += " " + std::to_string(message->integerAt(i));
            }
            lines.push_back(line);
        }
        stream.clear();
        return lines;
    }

    FunctionLexicon lexicon;
    RecordingTransitions transitions;
    RecordedStream stream;
    MeasuredDisplayStringManager measured;
    WindowInputDriver driver;
    bool sourcesFound = false;

private:
    void copyLayouts(const std::filesystem::path& from, const std::string& below = "")
    {
        if (!std::filesystem::exists(from))
            return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".wnd")
                continue;
            const std::filesystem::path target =
                std::filesystem::path(folder.path("Window")) / below / std::filesystem::relative(entry.path(), from);
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
        }
    }

    struct {
        FunctionLexicon* lexicon;
        GameWindowTransitionsHandler* transitions;
        MessageStream* stream;
    } m_saved;
};

} // namespace Tests
