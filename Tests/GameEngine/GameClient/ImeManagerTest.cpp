// The input-method manager: typed characters, pastes and compositions reach the attached window as
// WMSG_IME_CHAR units (and WMSG_KEY backspaces for a preview), and nothing reaches a window that
// is gone.

#include "GameEngine/GameClient/IMEManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "Platform/Os/WindowMessages.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ImeManagerTests {

// What the attached window received: the units typed, "<BS>" for a backspace key.
std::u16string& received()
{
    static std::u16string text;
    return text;
}

WindowMsgHandledType recordInput(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (message == WMSG_IME_CHAR)
        received() += static_cast<char16_t>(data1);
    else if (message == WMSG_KEY && data1 == 14 && data2 == 2)
        received() += u"<BS>";
    return MSG_HANDLED;
}

class FakeTextSource final : public IMEManager::TextSource {
public:
    std::u16string compositionText() override { return composition; }
    std::u16string resultText() override { return result; }
    std::u16string composition;
    std::u16string result;
};

class ImeManagerTest : public ::testing::Test {
protected:
    ImeManagerTest() : ime(&source, [this] { return clipboard; })
    {
        received().clear();
        entry = world.window(nullptr, 10, 10, 200, 20);
        entry->setInputFunction(recordInput);
        ime.init();
    }

    bool send(uint32_t number, uint64_t wParam, int64_t lParam = 0)
    {
        Os::WindowMessage message;
        message.message = number;
        message.wParam = wParam;
        message.lParam = lParam;
        return ime.serviceMessage(message);
    }

    Tests::WindowTestWorld world;
    FakeTextSource source;
    std::u16string clipboard;
    IMEManager ime;
    GameWindow* entry = nullptr;
};

TEST_F(ImeManagerTest, PasteSendsTheFirstLineTrimmedWithTabsAsSpaces)
{
    ime.attachWindow(entry);
    clipboard = u"  first\tline \r\nsecond\nthird";
    EXPECT_TRUE(send(Os::WM_CHAR, 22));
    EXPECT_EQ(ime.messageResult(), 0);
    EXPECT_EQ(received(), u"first line");

    // A long clipboard text is cut at 1,024 units before the line is taken.
    received().clear();
    clipboard.assign(1500, u'x');
    EXPECT_TRUE(send(Os::WM_CHAR, 22));
    EXPECT_EQ(received().size(), 1024u);
    // A cut that would split a surrogate pair leaves the pair out.
    received().clear();
    clipboard = std::u16string(1023, u'y') + u"\U0001F600";
    EXPECT_TRUE(send(Os::WM_CHAR, 22));
    EXPECT_EQ(received(), std::u16string(1023, u'y'));
}

TEST_F(ImeManagerTest, TypedCharactersNeedAnAttachedWindow)
{
    EXPECT_FALSE(send(Os::WM_CHAR, 'a'));
    ime.attachWindow(entry);
    struct Case {
        uint32_t message;
        char16_t unit;
        bool taken;
    };
    for (const Case c : {Case{Os::WM_CHAR, u'a', true}, Case{Os::WM_CHAR, 13, true}, Case{Os::WM_CHAR, 9, false},
                         Case{Os::WM_CHAR, 8, false}, Case{Os::WM_CHAR, 27, false}, Case{Os::WM_CHAR, u' ', true},
                         Case{Os::WM_IME_CHAR, u'\u4E2D', true}, Case{Os::WM_IME_CHAR, 13, true},
                         Case{Os::WM_IME_CHAR, u' ', false}, Case{Os::WM_IME_CHAR, 9, false}})
        EXPECT_EQ(send(c.message, c.unit), c.taken) << c.message << " " << int(c.unit);
    EXPECT_EQ(received(), u"a\r \u4E2D\r");

    // A destroyed entry detaches the manager: nothing more is sent or taken.
    world.manager.winDestroy(entry);
    received().clear();
    EXPECT_EQ(ime.attachedWindow(), nullptr);
    EXPECT_FALSE(send(Os::WM_CHAR, 'b'));
    clipboard = u"paste";
    EXPECT_FALSE(send(Os::WM_CHAR, 22));
    EXPECT_EQ(received(), u"");
}

TEST_F(ImeManagerTest, ACompositionIsPreviewedAndReplacedByItsResult)
{
    ime.attachWindow(entry);
    EXPECT_TRUE(send(Os::WM_IME_STARTCOMPOSITION, 0));
    EXPECT_TRUE(ime.isComposing());
    source.composition = u"abc";
    EXPECT_TRUE(send(Os::WM_IME_COMPOSITION, 0, Os::GCS_COMPSTR));
    EXPECT_EQ(ime.messageResult(), 1);
    EXPECT_EQ(received(), u"abc");
    // Changed to two characters: the three shown go first.
    received().clear();
    source.composition = u"\U0001F600d"; // a pair counts as one character
    EXPECT_TRUE(send(Os::WM_IME_COMPOSITION, 0, Os::GCS_COMPSTR));
    EXPECT_EQ(received(), u"<BS><BS><BS>\U0001F600d");
    EXPECT_EQ(ime.previewCount(), 2);
    EXPECT_TRUE(ime.isComposing());
    // The commit removes the preview and sends exactly the result.
    received().clear();
    source.result = u"\u6F22\u5B57";
    EXPECT_TRUE(send(Os::WM_IME_COMPOSITION, 0, Os::GCS_RESULTSTR | Os::GCS_COMPSTR));
    EXPECT_EQ(received(), u"<BS><BS>\u6F22\u5B57");
    EXPECT_FALSE(ime.isComposing());
    received().clear();
    EXPECT_TRUE(send(Os::WM_IME_ENDCOMPOSITION, 0));
    EXPECT_EQ(received(), u"");

    // An ended composition takes its preview away.
    EXPECT_TRUE(send(Os::WM_IME_STARTCOMPOSITION, 0));
    source.composition = u"xy";
    EXPECT_TRUE(send(Os::WM_IME_COMPOSITION, 0, Os::GCS_COMPSTR));
    EXPECT_TRUE(send(Os::WM_IME_ENDCOMPOSITION, 0));
    EXPECT_EQ(received(), u"xy<BS><BS>");
    EXPECT_FALSE(ime.isComposing());
}

TEST_F(ImeManagerTest, NoticesAndTheDisableCount)
{
    struct Case {
        uint64_t notice;
        bool taken;
    };
    for (const Case c :
         {Case{Os::IMN_OPENCANDIDATE, true}, Case{Os::IMN_CHANGECANDIDATE, true}, Case{Os::IMN_CLOSECANDIDATE, true},
          Case{Os::IMN_SETCONVERSIONMODE, false}, Case{Os::IMN_SETSENTENCEMODE, false}, Case{Os::IMN_GUIDELINE, false}})
        EXPECT_EQ(send(Os::WM_IME_NOTIFY, c.notice), c.taken) << c.notice;
    EXPECT_EQ(ime.candidateCount(), 0);
    EXPECT_FALSE(send(Os::WM_IME_SETCONTEXT, 1));

    EXPECT_TRUE(ime.isInputEnabled());
    ime.disableInput();
    ime.disableInput();
    ime.enableInput();
    EXPECT_FALSE(ime.isInputEnabled());
    ime.enableInput();
    ime.enableInput();
    EXPECT_TRUE(ime.isInputEnabled());
    ime.disableInput();
    EXPECT_FALSE(ime.isInputEnabled());
}

} // namespace ImeManagerTests
