// Candidate lists from the input method: the page that holds the selection, shown in the sample
// candidate window (sized to the page, its arrows by the page's place, modal at the top right), and
// lists that do not fit their buffer are not read.

#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/IMEManager.h"
#include "Tests/Support/FakeIme.h"
#include "Tests/Support/LayoutFixtures.h"
#include "Tests/Support/MeasuredDisplayStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ImeCandidateTests {

using Tests::CandidateListSpec;
using Tests::FakeIme;

std::vector<std::u16string> numbered(int count)
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) {
        std::u16string text = u"c";
        for (const char digit : std::to_string(i))
            text += static_cast<char16_t>(digit);
        texts.push_back(text);
    }
    return texts;
}

std::string sampleLayout(const char* name)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    if (root == nullptr)
        return {};
    std::ifstream in(std::string(root) + "/SampleData/Window/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample candidate and status layouts on a 1024 x 768 display (the 800 x 600 layouts scaled),
// with the lexicon's input-method callbacks bound and the layouts' 12-point font 12 pixels high.
class ImeCandidateTest : public Tests::WindowLayoutTest {
protected:
    ImeCandidateTest() : m_savedLexicon(TheFunctionLexicon)
    {
        lexicon.init();
        TheFunctionLexicon = &lexicon;
        for (const char* name : {"IMECandidateWindow.wnd", "IMEStatusWindow.wnd"}) {
            const std::string text = sampleLayout(name);
            EXPECT_FALSE(text.empty()) << name;
            write(name, text);
        }
        world.display.setWidth(1024);
        world.display.setHeight(768);
        ime.init();
    }
    ~ImeCandidateTest() override
    {
        // While the strings the windows took are still there.
        world.manager.destroyAllWindows();
        TheFunctionLexicon = m_savedLexicon;
    }

    // Opens (or changes to) a list of `count` candidates with the selection and page size given.
    bool post(uint32_t notice, int count, uint32_t selection, uint32_t pageSize)
    {
        CandidateListSpec spec;
        spec.selection = selection;
        spec.pageSize = pageSize;
        spec.candidates = numbered(count);
        source.lists[0] = Tests::candidateListBytes(spec);
        return ime.serviceMessage(FakeIme::notice(notice, 0));
    }

    Tests::MeasuredDisplayStringManager strings; // before the windows, which take strings from it
    FunctionLexicon lexicon;
    FakeIme source;
    IMEManager ime{&source, [] { return std::u16string(); }};

private:
    FunctionLexicon* m_savedLexicon;
};

TEST_F(ImeCandidateTest, TheShownPageHoldsTheSelection)
{
    ASSERT_NE(ime.candidateWindow(), nullptr);
    ASSERT_NE(ime.statusWindow(), nullptr);
    EXPECT_TRUE(ime.candidateWindow()->isHidden());
    EXPECT_TRUE(ime.statusWindow()->isHidden());

    EXPECT_TRUE(post(Os::IMN_OPENCANDIDATE, 25, 20, 9));
    EXPECT_EQ(ime.messageResult(), 1);
    EXPECT_EQ(ime.candidateCount(), 25);
    EXPECT_EQ(ime.selectedCandidate(), 20);
    EXPECT_EQ(ime.candidatesPerPage(), 9);
    EXPECT_EQ(ime.firstCandidateOnPage(), 18);
    EXPECT_EQ(std::u16string(ime.candidateText(24).str()), u"c24");
    EXPECT_TRUE(ime.candidateText(25).isEmpty());
    EXPECT_TRUE(ime.candidateText(-1).isEmpty());

    // A selection on the list's own page keeps its page start.
    CandidateListSpec spec;
    spec.selection = 4;
    spec.pageStart = 3;
    spec.pageSize = 9;
    spec.candidates = numbered(25);
    source.lists[1] = Tests::candidateListBytes(spec);
    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_CHANGECANDIDATE, 1)));
    EXPECT_EQ(ime.firstCandidateOnPage(), 3);

    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_CLOSECANDIDATE)));
    EXPECT_EQ(ime.candidateCount(), 0);
    EXPECT_TRUE(ime.candidateWindow()->isHidden());
}

TEST_F(ImeCandidateTest, TheArrowsShowWhereThePageIs)
{
    GameWindow* up = ime.candidateUpArrow();
    GameWindow* down = ime.candidateDownArrow();
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    struct Case {
        int count;
        uint32_t selection;
        bool upHidden;
        bool downHidden;
    };
    // Pages of 9: the first page hides the up arrow, a page reaching the end hides the down arrow.
    for (const Case& c : {Case{25, 2, true, false}, Case{25, 10, false, false}, Case{25, 20, false, true},
                          Case{9, 8, true, true}, Case{18, 9, false, true}}) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", selection " + std::to_string(c.selection));
        ASSERT_TRUE(post(Os::IMN_CHANGECANDIDATE, c.count, c.selection, 9));
        EXPECT_EQ(up->isHidden(), c.upHidden);
        EXPECT_EQ(down->isHidden(), c.downHidden);
    }
}

TEST_F(ImeCandidateTest, TheWindowFitsAPageAndOpensModalAtTheTopRight)
{
    GameWindow* window = ime.candidateWindow();
    GameWindow* area = ime.candidateTextArea();
    GameWindow* down = ime.candidateDownArrow();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(area->getFont(), nullptr);
    ASSERT_EQ(world.manager.fontHeight(area->getFont()), 12);
    const int32_t frameAroundArea = window->getHeight() - area->getHeight();
    int32_t downX = 0, downY = 0;
    down->getPosition(&downX, &downY);
    const int32_t belowArea = downY - area->getHeight();

    EXPECT_TRUE(post(Os::IMN_OPENCANDIDATE, 25, 20, 9));
    EXPECT_EQ(area->getHeight(), 9 * (12 + 2));
    EXPECT_EQ(window->getHeight(), 9 * 14 + frameAroundArea);
    int32_t x = 0, y = 0;
    down->getPosition(&x, &y);
    EXPECT_EQ(x, downX);
    EXPECT_EQ(y, 9 * 14 + belowArea);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(world.manager.getTopModal(), window);
    EXPECT_EQ(world.manager.getWindowList(), window);
    window->getPosition(&x, &y);
    EXPECT_EQ(x + window->getWidth(), 1024);
    EXPECT_EQ(y, 0);

    // Opened again with pages of 5: it shrinks, and stays modal once.
    EXPECT_TRUE(post(Os::IMN_OPENCANDIDATE, 25, 20, 5));
    EXPECT_EQ(area->getHeight(), 5 * 14);
    EXPECT_EQ(window->getHeight(), 5 * 14 + frameAroundArea);

    // The end of the composition closes it and ends its modality.
    Os::WindowMessage end;
    end.message = Os::WM_IME_ENDCOMPOSITION;
    EXPECT_TRUE(ime.serviceMessage(end));
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(world.manager.getTopModal(), nullptr);
    EXPECT_EQ(ime.candidateCount(), 0);
}

TEST_F(ImeCandidateTest, TheTextAreaDrawsThePageWithTheSelectionHilited)
{
    source.propertyBits = IMEManagerTextSource::PropertyCandidatesFromOne;
    ASSERT_TRUE(post(Os::IMN_OPENCANDIDATE, 20, 19, 9));
    ASSERT_EQ(ime.candidateNumberBase(), 1);
    GameWindow* area = ime.candidateTextArea();
    auto* line = static_cast<Tests::MeasuredDisplayString*>(ime.candidateLineString());
    ASSERT_NE(line, nullptr);
    // The last page holds candidates 18 and 19: two labels and two texts, the selected one last.
    IMECandidateTextAreaDraw(area, area->getInstanceData());
    EXPECT_EQ(line->drawCount, 4);
    EXPECT_EQ(std::u16string(line->getText().str()), u"c19");
    EXPECT_EQ(line->lastColours.first, area->getHiliteTextColor());
    EXPECT_EQ(line->lastColours.second, 0xFF000000u);
    int32_t x = 0, y = 0;
    area->getScreenPosition(&x, &y);
    // Second line; the texts start 10 pixels right of the width of "00:" (3 units of 6 pixels).
    EXPECT_EQ(line->lastDraw.x, x + 3 * 6 + 10);
    EXPECT_EQ(line->lastDraw.y, y + 14);
    EXPECT_NE(area->getHiliteTextColor(), area->getEnabledTextColor());

    // Disabled, every line takes the disabled text colour.
    area->clearStatus(WIN_STATUS_ENABLED);
    IMECandidateTextAreaDraw(area, area->getInstanceData());
    EXPECT_EQ(line->lastColours.first, area->getDisabledTextColor());
}

TEST_F(ImeCandidateTest, AListThatDoesNotFitItsBufferIsNotRead)
{
    CandidateListSpec spec;
    spec.selection = 1;
    spec.pageSize = 2;
    spec.candidates = numbered(3);
    const std::vector<uint8_t> good = Tests::candidateListBytes(spec);
    ASSERT_TRUE(readCandidateList(good).has_value());
    // A page larger than the list is an ordinary short list.
    CandidateListSpec shortList = spec;
    shortList.pageSize = 9;
    ASSERT_TRUE(readCandidateList(Tests::candidateListBytes(shortList)).has_value());

    struct Case {
        const char* what;
        std::size_t at; // a word to overwrite; npos: cut the buffer instead
        uint32_t value;
    };
    const std::size_t cut = std::string::npos;
    const Case cases[] = {
        {"size beyond the buffer", 0, static_cast<uint32_t>(good.size() + 2)},
        {"style 0", 4, 0},
        {"style 2", 4, 2},
        {"count beyond the offsets' room", 8, 0x40000000},
        {"page size 0", 20, 0},
        {"selection past the count", 12, 3},
        {"offset past the end", 24, static_cast<uint32_t>(good.size())},
        {"offset inside the offset table", 28, 24},
        {"buffer shorter than the header", cut, 20},
        {"last string without its end", cut, static_cast<uint32_t>(good.size() - 2)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.at == cut) {
            bytes.resize(c.value);
            if (bytes.size() >= 4)
                Tests::putWord(bytes, 0, static_cast<uint32_t>(bytes.size()));
        } else {
            Tests::putWord(bytes, c.at, c.value);
        }
        EXPECT_FALSE(readCandidateList(bytes).has_value()) << c.what;
    }

    // Through the manager: the good list opens the window; the bad one leaves it closed.
    source.lists[0] = good;
    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_OPENCANDIDATE)));
    EXPECT_EQ(ime.candidateCount(), 3);
    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_CLOSECANDIDATE)));
    std::vector<uint8_t> bad = good;
    Tests::putWord(bad, 24, static_cast<uint32_t>(good.size()) + 100);
    source.lists[0] = bad;
    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_OPENCANDIDATE)));
    EXPECT_EQ(ime.candidateCount(), 0);
    EXPECT_TRUE(ime.candidateWindow()->isHidden());
    EXPECT_EQ(world.manager.getTopModal(), nullptr);
}

TEST(ImeCandidateLayoutTest, WithoutTheLayoutCandidatesAreNotShown)
{
    // No file system: the layouts do not load, the manager has no candidate window and reads no list.
    Tests::WindowTestWorld world;
    FakeIme source;
    IMEManager ime(&source, [] { return std::u16string(); });
    ime.init();
    EXPECT_EQ(ime.candidateWindow(), nullptr);
    CandidateListSpec spec;
    spec.candidates = numbered(3);
    source.lists[0] = Tests::candidateListBytes(spec);
    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_OPENCANDIDATE)));
    EXPECT_EQ(ime.candidateCount(), 0);
}

} // namespace ImeCandidateTests
