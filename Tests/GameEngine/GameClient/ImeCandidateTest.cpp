// Candidate lists from the input method: the page that holds the selection, and lists that do not
// fit their buffer are not read.

#include "GameEngine/GameClient/IMEManager.h"
#include "Tests/Support/FakeIme.h"

#include <gtest/gtest.h>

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

TEST(ImeCandidateTest, TheShownPageHoldsTheSelection)
{
    FakeIme source;
    IMEManager ime(&source, [] { return std::u16string(); });
    ime.init();
    CandidateListSpec spec;
    spec.selection = 20;
    spec.pageStart = 0;
    spec.pageSize = 9;
    spec.candidates = numbered(25);
    source.lists[2] = Tests::candidateListBytes(spec);

    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_OPENCANDIDATE, 2)));
    EXPECT_EQ(ime.messageResult(), 1);
    EXPECT_EQ(ime.candidateCount(), 25);
    EXPECT_EQ(ime.selectedCandidate(), 20);
    EXPECT_EQ(ime.candidatesPerPage(), 9);
    EXPECT_EQ(ime.firstCandidateOnPage(), 18);
    EXPECT_EQ(std::u16string(ime.candidateText(24).str()), u"c24");
    EXPECT_TRUE(ime.candidateText(25).isEmpty());
    EXPECT_TRUE(ime.candidateText(-1).isEmpty());

    // A selection on the list's own page keeps its page start.
    spec.selection = 4;
    spec.pageStart = 3;
    source.lists[0] = Tests::candidateListBytes(spec);
    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_CHANGECANDIDATE, 0)));
    EXPECT_EQ(ime.firstCandidateOnPage(), 3);

    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_CLOSECANDIDATE)));
    EXPECT_EQ(ime.candidateCount(), 0);
}

TEST(ImeCandidateTest, AListThatDoesNotFitItsBufferIsNotRead)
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

    // Through the manager: the bad list leaves the candidates closed.
    FakeIme source;
    IMEManager ime(&source, [] { return std::u16string(); });
    std::vector<uint8_t> bad = good;
    Tests::putWord(bad, 24, static_cast<uint32_t>(good.size()) + 100);
    source.lists[0] = bad;
    EXPECT_TRUE(ime.serviceMessage(FakeIme::notice(Os::IMN_OPENCANDIDATE)));
    EXPECT_EQ(ime.candidateCount(), 0);
}

} // namespace ImeCandidateTests
