/*
 * Types characters and keys into a text entry and checks the stored text, its mask, the character
 * count and the notices sent to the owner. Builders turn a small set of options into an entry, and
 * a shared check compares every stored form of the text with one expected string. Typed input is
 * filtered by length, digits and surrogate pairing, while text put in by code skips the length
 * limit. One row swaps the global input-method manager for a fake and restores it before
 * returning.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"
#include "Tests/Support/GadgetScript.h"

#include <gtest/gtest.h>

namespace {

using Tests::GadgetRow;
using Tests::GadgetScene;

// The rows fill this by position, as in {64, false, true} for a secret entry, so the order of the
// fields matters.
struct EntryOptions {
    // Typing stops one unit short of this: with 8, seven characters fit and the eighth is refused.
    int16_t maxTextLen = 64;
    bool numericalOnly = false;
    bool secretText = false;
};

GameWindow* makeEntry(GadgetScene& scene, GameWindow* parent, const EntryOptions& options)
{
    WinInstanceData data = GadgetScene::instance(GWS_ENTRY_FIELD);
    TextEntryData record;
    record.maxTextLen = options.maxTextLen;
    record.numericalOnly = options.numericalOnly;
    record.secretText = options.secretText;
    return scene.world.manager.createTextEntry(parent, WIN_STATUS_ENABLED, 20, 20, 200, 20, &data, &record, nullptr,
                                               false);
}

std::function<GameWindow*(GadgetScene&)> entry(EntryOptions options = {})
{
    return [=](GadgetScene& scene) { return makeEntry(scene, scene.owner, options); };
}

std::u16string textOf(const DisplayString* string)
{
    // A missing string counts as empty, so an entry can be checked whether or not it has created
    // its strings.
    return string != nullptr ? std::u16string(string->getText().str()) : std::u16string();
}

// The entry's text, masked text and character count agree with `text`.
void holds(GadgetScene& scene, const std::u16string& text)
{
    const TextEntryData* data = gadgetRecord<TextEntryData>(scene.gadget);
    // A failed ASSERT leaves this helper but not the calling test; it keeps the lines below from
    // reading through null.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(textOf(data->text), text);
    // Counts UTF-16 units, not visible characters: "a" followed by one emoji gives 3, and also
    // three asterisks in the mask.
    EXPECT_EQ(data->charPos, static_cast<int32_t>(text.size()));
    // Checked for plain entries too, so the mask has to be kept up to date whether or not the
    // entry is secret.
    EXPECT_EQ(textOf(data->maskedText), std::u16string(text.size(), u'*'));
    EXPECT_EQ(std::u16string(textEntryContents(scene.gadget).str()), text);
}

// `count` change notices, then the noted lines.
std::vector<std::string> changed(int count, std::initializer_list<std::string> then = {})
{
    std::vector<std::string> lines(static_cast<std::size_t>(count), "system Owner WMSG_ENTRY_CHANGED Gadget");
    // The notices come first, so this suits scripts whose noted answers follow the last change:
    // typing "ab" and then BACKSPACE gives three notices, then the key's answer.
    lines.insert(lines.end(), then);
    return lines;
}

// An input-method manager attached to one window, composing or not.
class FakeIME final : public IMEManagerInterface {
public:
    void attachWindow(GameWindow* window) override { attached = window; }
    void detachWindow() override { attached = nullptr; }
    // The null test matters when nothing is attached: attached is null then, and a null window
    // would otherwise compare equal.
    bool isAttachedWindow(const GameWindow* window) const override { return window != nullptr && window == attached; }
    GameWindow* attachedWindow() const override { return attached; }
    bool isComposing() const override { return composing; }
    GameWindow* attached = nullptr;
    bool composing = false;
};

class GadgetTextEntryTest : public ::testing::TestWithParam<GadgetRow> {};

TEST_P(GadgetTextEntryTest, Script)
{
    Tests::runGadgetRow(GetParam());
}

// A high surrogate is held back without a notice until its partner arrives, so "a" plus a pair
// makes two changes, not three. With a limit of 4, "ab" leaves room for one more unit: the pair
// needs two and is refused whole, and the "c" after it still fits.
const GadgetRow TextEntryRows[] = {
    {"WithMaxTextLenEightTheEighthTypedCharacterIsRefused", entry({8}), "type abcdefgh", changed(7),
     [](GadgetScene& s) { holds(s, u"abcdefg"); }},
    {"SetTextOfTwelveCharactersIsStoredWholeWithoutNotice",
     entry({8}),
     "",
     {},
     [](GadgetScene& s) {
         // Twelve characters against a limit of 8: the limit applies to typing, not to text set
         // from code.
         textEntryPut(s.gadget, UnicodeString(u"twelve chars"));
         holds(s, u"twelve chars");
         EXPECT_TRUE(s.ownerLines().empty());
     }},
    {"NumericalOnlyDropsALetterAndTakesADigit", entry({64, true}), "type a7", changed(1),
     [](GadgetScene& s) { holds(s, u"7"); }},
    {"EnterSendsDoneAndStoresNothing",
     entry(),
     "type ab; unit 13",
     {"system Owner WMSG_ENTRY_CHANGED Gadget", "system Owner WMSG_ENTRY_CHANGED Gadget",
      "system Owner WMSG_ENTRY_DONE Gadget"},
     [](GadgetScene& s) { holds(s, u"ab"); }},
    {"AKeyWithACtrlBitAnswersZero",
     entry(),
     "sendkey 47 ctrl; sendkey ESC; sendkey 47",
     {"# key 47 answers 0", "# key ESC answers 0", "# key 47 answers 1"},
     nullptr},
    {"BackspaceOnAnEmptyEntrySendsNothing",
     entry(),
     "focus; key BACKSPACE",
     {"system Owner WMSG_FOCUS_CHANGED 1"},
     [](GadgetScene& s) {
         holds(s, u"");
         EXPECT_TRUE(s.selected() && s.hilited());
     }},
    {"BackspaceRemovesTheLastCharacter", entry(), "type ab; sendkey BACKSPACE",
     changed(3, {"# key BACKSPACE answers 1"}), [](GadgetScene& s) { holds(s, u"a"); }},
    {"ASecretEntryShowsAsManyAsterisksAsCharacters", entry({64, false, true}), "type abc", changed(3),
     [](GadgetScene& s) {
         holds(s, u"abc");
         // Replaces the typed text instead of adding to it, and the mask must grow from three to
         // five asterisks.
         textEntryPut(s.gadget, UnicodeString(u"hello"));
         holds(s, u"hello");
     }},
    {"TabInTheEditBoxOfAComboBoxMovesPastTheComboBox",
     [](GadgetScene& s) {
         WinInstanceData comboData = GadgetScene::instance(GWS_COMBO_BOX);
         // A bare window with the combo box style is enough here, since the edit box needs just a
         // parent of that kind.
         GameWindow* combo =
             s.world.manager.winCreate(s.owner, WIN_STATUS_ENABLED, 10, 10, 300, 40, nullptr, &comboData);
         GameWindow* after = makeEntry(s, s.owner, {});
         GameWindow* edit = makeEntry(s, combo, {});
         // Tab therefore has to be resolved from the parent's place in the list, which leads on to
         // the entry after the combo box.
         std::vector<GameWindow*> list{combo, after}; // the edit box itself is not listed
         s.world.manager.setTabList(list);
         return edit;
     },
     "focus; key TAB",
     {"system Owner WMSG_FOCUS_CHANGED 1"},
     [](GadgetScene& s) {
         // The entry made after the combo box sits before it in the owner's child list.
         EXPECT_EQ(s.world.manager.getFocus(), s.gadget->getParent()->getPrev());
     }},
    {"AStaticTextAnswersTabWithOne",
     [](GadgetScene& s) {
         WinInstanceData data = GadgetScene::instance(GWS_STATIC_TEXT);
         return s.world.manager.createStaticText(s.owner, WIN_STATUS_ENABLED, 20, 20, 100, 20, &data, nullptr, nullptr,
                                                 false);
     },
     "sendkey TAB; sendkey ENTER",
     {"# key TAB answers 1", "# key ENTER answers 0"},
     nullptr},
    {"ASurrogatePairTypedUnitByUnitIsKeptWhole", entry(), "type a; unit 0xD83D; unit 0xDE00", changed(2),
     [](GadgetScene& s) { holds(s, u"a\U0001F600"); }},
    {"ALoneLowSurrogateIsRefused", entry(), "unit 0xDE00; type b; unit 0xDE00", changed(1),
     [](GadgetScene& s) { holds(s, u"b"); }},
    {"AHighSurrogateNotFollowedByItsPairIsDropped", entry(), "unit 0xD83D; type c", changed(1),
     [](GadgetScene& s) { holds(s, u"c"); }},
    {"AHighSurrogateNeedsRoomForBothUnits", entry({4}), "type ab; unit 0xD83D; unit 0xDE00; type c", changed(3),
     [](GadgetScene& s) { holds(s, u"abc"); }},
    {"BackspaceRemovesAWholePair", entry(), "type a; unit 0xD83D; unit 0xDE00; sendkey BACKSPACE",
     changed(3, {"# key BACKSPACE answers 1"}), [](GadgetScene& s) { holds(s, u"a"); }},
    {"WhileTheInputMethodComposesInputIsTakenWithoutEffect",
     entry(),
     "",
     {},
     [](GadgetScene& s) {
         // Lives on the stack, so the global pointer must be put back before this function
         // returns. The checks in between are EXPECTs, which do not return early and so cannot
         // skip that step.
         FakeIME ime;
         IMEManagerInterface* const saved = TheIMEManager;
         TheIMEManager = &ime;
         s.world.manager.setFocus(s.gadget);
         EXPECT_EQ(ime.attached, s.gadget);
         // While composing, keys are reported as taken but change nothing: "x" is not stored, key
         // 47 with ctrl answers 1 where it otherwise answers 0, and BACKSPACE sends no notice. The
         // single change notice expected below belongs to "y".
         ime.composing = true;
         s.run("type x; sendkey 47 ctrl; sendkey BACKSPACE");
         ime.composing = false;
         s.run("type y");
         // Done while the fake is still installed, so that losing the focus detaches the window
         // from it.
         s.world.manager.setFocus(nullptr);
         EXPECT_EQ(ime.attached, nullptr);
         TheIMEManager = saved;
         const std::vector<std::string> expected{"system Owner WMSG_FOCUS_CHANGED 1", "# key 47 answers 1",
                                                 "# key BACKSPACE answers 1", "system Owner WMSG_ENTRY_CHANGED Gadget",
                                                 "system Owner WMSG_FOCUS_CHANGED 0"};
         EXPECT_EQ(s.ownerLines(), expected);
         holds(s, u"y");
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, GadgetTextEntryTest, ::testing::ValuesIn(TextEntryRows), Tests::gadgetRowName);

} // namespace
