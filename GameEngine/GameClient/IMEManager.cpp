/*
 * Turns platform character and composition messages into input messages for one attached window,
 * and shows the input method's candidates in a modal window. serviceMessage is the way in:
 * characters go on through sendUnit and sendText, compositions through onComposition, and
 * candidate notices fill m_candidates, which IMECandidateTextAreaDraw reads through the window's
 * user data. Windows are held as WindowRefs and resolved at use, so code here has to expect null
 * once a window is gone. m_previewCount links one composition message to the next: the old preview
 * is erased by that many backspaces before new text is sent.
 */
#include "GameEngine/GameClient/IMEManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "Platform/Os/Clipboard.h"

#include <algorithm>
#include <string>

namespace {

constexpr char16_t PasteUnit = 22; // Ctrl+V
constexpr char16_t EnterUnit = 13;

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Characters as the text entry counts them: a surrogate pair is one.
int32_t characterCount(const std::u16string& text)
{
    // A low surrogate is skipped just when a high one stands right before it: D83D DE00 counts 1,
    // and a lone half also counts 1. The count has to agree with the entry's own, because
    // removePreview sends one backspace per character.
    int32_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(i > 0 && isLowSurrogate(text[i]) && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF))
            ++count;
    return count;
}

// Reads the lowest byte first: 01 02 00 00 gives 0x201 = 513. There is no bounds check, so the
// caller must know that at + 3 lies inside the bytes.
uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

constexpr std::size_t CandidateHeaderBytes = 24;

constexpr const char* CandidateLayout = "IMECandidateWindow.wnd";
constexpr const char* StatusLayout = "IMEStatusWindow.wnd";
constexpr Color Black = 0xFF000000u;

// The child of `parent` named `name` (the layout's full window name), or none.
GameWindow* namedChild(GameWindow* parent, const char* name)
{
    // A parent without children is answered here, because getWindowById is also used with a null
    // start to look up windows outside any parent.
    if (parent == nullptr || parent->getFirstChild() == nullptr || TheWindowManager == nullptr ||
        TheNameKeyGenerator == nullptr)
        return nullptr;
    return TheWindowManager->getWindowById(parent->getFirstChild(),
                                           static_cast<int32_t>(TheNameKeyGenerator->nameToKey(name)));
}

void hideWindow(GameWindow* window, bool hide)
{
    if (window != nullptr)
        window->hide(hide);
}

} // namespace

std::optional<CandidatePage> readCandidateList(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < CandidateHeaderBytes)
        return std::nullopt;
    const uint32_t size = wordAt(bytes, 0);
    const uint32_t style = wordAt(bytes, 4);
    const uint32_t count = wordAt(bytes, 8);
    const uint32_t selection = wordAt(bytes, 12);
    uint32_t pageStart = wordAt(bytes, 16);
    const uint32_t pageSize = wordAt(bytes, 20);
    // The list's own size may be smaller than the buffer. From here on offsets and strings are
    // checked against size, which is now known to fit inside the bytes.
    if (size < CandidateHeaderBytes || size > bytes.size() || style == 0 || style == 2)
        return std::nullopt;
    // Every offset must fit before anything is read; a page holds at least one candidate.
    if (count > (size - CandidateHeaderBytes) / 4 || pageSize == 0 || selection >= count)
        return std::nullopt;
    // count is at least 1 here, since no selection is below a count of 0. Dividing the size
    // instead of multiplying count keeps the test free of overflow: a list of 60 bytes has room
    // for (60 - 24) / 4 = 9 offsets.
    CandidatePage page;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = wordAt(bytes, CandidateHeaderBytes + std::size_t{i} * 4);
        // A string must start behind the offset table, with count 2 at 24 + 8 = 32 or later, and
        // an even number of bytes before the end, so that the two-byte steps below meet the end
        // exactly.
        if (offset < CandidateHeaderBytes + std::size_t{count} * 4 || offset >= size || (size - offset) % 2 != 0)
            return std::nullopt;
        std::u16string text;
        std::size_t at = offset;
        for (;; at += 2) {
            if (at + 1 >= size)
                return std::nullopt; // no terminator inside the list
            const char16_t unit = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
            if (unit == 0)
                break;
            text += unit;
        }
        page.candidates.emplace_back(text.c_str());
    }
    // Pages are then counted from candidate 0: selection 13 with a page size of 10 gives 13 - 13 %
    // 10 = 10 as the page start.
    if (selection < pageStart || selection >= pageStart + pageSize)
        pageStart = selection - selection % pageSize;
    page.count = static_cast<int32_t>(count);
    page.selection = static_cast<int32_t>(selection);
    page.firstOnPage = static_cast<int32_t>(pageStart);
    page.perPage = static_cast<int32_t>(pageSize);
    return page;
}

// An empty reader is replaced at once, so serviceMessage can call m_clipboard without testing it.
IMEManager::IMEManager(TextSource* source, ClipboardReader clipboard)
    : m_source(source), m_clipboard(clipboard ? std::move(clipboard) : ClipboardReader(&Os::readClipboardText))
{}

IMEManager::~IMEManager()
{
    // The windows hold a pointer to this object as user data, so they must go before it does, or a
    // later draw would read a dead manager.
    destroyWindows();
    detachWindow();
    clearSingleton(TheIMEManager, static_cast<IMEManagerInterface*>(this));
}

void IMEManager::init()
{
    // Reset first, so that enableInput below ends at 0 however many disableInput calls came
    // before.
    m_disableCount = 0;
    loadWindows();
    detachWindow();
    enableInput();
}

GameWindow* IMEManager::resolve(WindowRef ref)
{
    return TheWindowManager != nullptr ? TheWindowManager->resolve(ref) : nullptr;
}

void IMEManager::destroyWindows()
{
    if (TheWindowManager != nullptr) {
        if (GameWindow* window = candidateWindow()) {
            TheWindowManager->unsetModal(window);
            TheWindowManager->winDestroy(window);
        }
        if (GameWindow* window = statusWindow())
            TheWindowManager->winDestroy(window);
    }
    // The text area and arrows are children of the candidate window, so just their references are
    // cleared. loadWindows starts with this method, which lets init run again without a second set
    // of windows.
    m_candidateWindow = m_textArea = m_upArrow = m_downArrow = m_statusWindow = WindowRef{};
    m_candidates = CandidatePage{};
}

void IMEManager::loadWindows()
{
    destroyWindows();
    if (TheWindowManager == nullptr)
        return;
    GameWindow* window = TheWindowManager->loadWindowFile(AsciiString(CandidateLayout));
    if (window != nullptr) {
        window->setStatus(WIN_STATUS_ABOVE);
        window->hide(true);
        GameWindow* const area = namedChild(window, "IMECandidateWindow.wnd:TextArea");
        if (area == nullptr) {
            // Without a text area nothing could draw the lines. The references stay empty, so
            // readCandidates and showCandidateWindow return early and compositions go on as
            // before.
            TheWindowManager->winDestroy(window);
        } else {
            // Draw callbacks receive just the window, and reach the manager through this pointer.
            // IMECandidateTextAreaDraw casts it back to IMEManager, so it must be stored as
            // exactly that type.
            window->setUserData(this);
            area->setUserData(this);
            m_candidateWindow = TheWindowManager->refOf(window);
            m_textArea = TheWindowManager->refOf(area);
            m_upArrow = TheWindowManager->refOf(namedChild(window, "IMECandidateWindow.wnd:UpArrow"));
            m_downArrow = TheWindowManager->refOf(namedChild(window, "IMECandidateWindow.wnd:DownArrow"));
        }
    }
    if (GameWindow* status = TheWindowManager->loadWindowFile(AsciiString(StatusLayout))) {
        status->hide(true);
        m_statusWindow = TheWindowManager->refOf(status);
    }
}

DisplayString* IMEManager::candidateLineString() const
{
    const GameWindow* window = candidateWindow();
    return window != nullptr ? window->getInstanceData()->getTextDisplayString() : nullptr;
}

void IMEManager::readProperties()
{
    const uint32_t properties = m_source != nullptr ? m_source->properties() : 0;
    m_numberBase = (properties & TextSource::PropertyCandidatesFromOne) != 0 ? 1 : 0;
}

void IMEManager::attachWindow(GameWindow* window)
{
    if (window != nullptr && isAttachedWindow(window))
        return;
    detachWindow();
    m_attached = TheWindowManager != nullptr ? TheWindowManager->refOf(window) : WindowRef{};
}

void IMEManager::detachWindow()
{
    m_attached = WindowRef{};
}

GameWindow* IMEManager::attachedWindow() const
{
    return TheWindowManager != nullptr ? TheWindowManager->resolve(m_attached) : nullptr;
}

bool IMEManager::isAttachedWindow(const GameWindow* window) const
{
    return window != nullptr && attachedWindow() == window;
}

void IMEManager::enableInput()
{
    // Extra calls are absorbed: after two disableInput calls the second enableInput reaches 0, and
    // a third leaves it there.
    if (--m_disableCount <= 0)
        m_disableCount = 0;
}

void IMEManager::disableInput()
{
    ++m_disableCount;
}

void IMEManager::sendUnit(GameWindow* window, char16_t unit, int64_t lParam)
{
    if (TheWindowManager != nullptr)
        TheWindowManager->sendInputMessage(window, WMSG_IME_CHAR, unit, static_cast<WindowMsgData>(lParam));
}

// Unit by unit: a window the text destroys on its way gets nothing more.
void IMEManager::sendText(GameWindow* window, const std::u16string& text)
{
    for (const char16_t unit : text) {
        if (attachedWindow() != window)
            return;
        sendUnit(window, unit);
    }
}

void IMEManager::removePreview(GameWindow* window)
{
    // The count runs down even when no key can be sent, so a preview left in a lost window is
    // forgotten and not erased from the next one. The window is tested again before each key,
    // because handling a backspace may detach or destroy it.
    for (; m_previewCount > 0; --m_previewCount)
        if (window != nullptr && TheWindowManager != nullptr && attachedWindow() == window)
            TheWindowManager->sendInputMessage(window, WMSG_KEY, KEY_BACKSPACE, KEY_BIT_DOWN);
}

void IMEManager::readComposition()
{
    m_composition =
        m_source != nullptr ? Os::boundedUtf16(m_source->compositionText(), MaxCompositionUnits) : std::u16string();
}

void IMEManager::onComposition(int64_t flags)
{
    GameWindow* const window = attachedWindow();
    if ((flags & Os::GCS_RESULTSTR) != 0) {
        if (window != nullptr) {
            // The attached entry acts on no input while isComposing() is true, so the flag must
            // drop before the backspaces and the text are sent.
            m_composing = false;
            removePreview(window);
            const std::u16string result =
                m_source != nullptr ? Os::boundedUtf16(m_source->resultText(), MaxCompositionUnits) : std::u16string();
            sendText(window, result);
            // Committed text is no preview; a count left over would make the next composition
            // erase it.
            m_previewCount = 0;
        }
    } else if (((flags & Os::CS_INSERTCHAR) != 0 && (flags & Os::CS_NOMOVECARET) != 0) ||
               (flags & Os::GCS_COMPSTR) != 0) {
        if (window != nullptr) {
            m_composing = false;
            removePreview(window);
            readComposition();
            sendText(window, m_composition);
            // Counted in characters, not units: three units that hold one surrogate pair take two
            // backspaces to remove.
            m_previewCount = characterCount(m_composition);
            // Set again after the preview has been sent, since the entry would have ignored it
            // otherwise.
            m_composing = true;
        }
    }
    m_result = 1;
}

UnicodeString IMEManager::candidateText(int32_t index) const
{
    if (index < 0 || index >= m_candidates.count || static_cast<std::size_t>(index) >= m_candidates.candidates.size())
        return UnicodeString();
    return m_candidates.candidates[static_cast<std::size_t>(index)];
}

void IMEManager::readCandidates(int64_t listBits)
{
    // Cleared first, so that each early return below leaves a count of 0, which
    // showCandidateWindow takes as nothing to show.
    m_candidates = CandidatePage{};
    const uint32_t bits = static_cast<uint32_t>(listBits);
    if (candidateWindow() == nullptr || m_source == nullptr || bits == 0)
        return;
    // Finds the lowest set bit: bits of binary 100 give index 2. The loop ends because bits is not
    // 0 here.
    int32_t index = 0;
    while ((bits & (1u << index)) == 0)
        ++index;
    std::optional<CandidatePage> page = readCandidateList(m_source->candidateList(index));
    if (!page)
        return;
    m_candidates = std::move(*page);
    hideWindow(candidateUpArrow(), m_candidates.firstOnPage == 0);
    // The down arrow goes when the rest fits on this page. With 25 candidates and 10 per page, a
    // first index of 20 leaves 5 and hides it; a first index of 10 leaves 15 and shows it.
    hideWindow(candidateDownArrow(), m_candidates.perPage >= m_candidates.count - m_candidates.firstOnPage);
}

void IMEManager::showCandidateWindow(int64_t listBits)
{
    GameWindow* const window = candidateWindow();
    if (window == nullptr)
        return;
    readCandidates(listBits);
    if (m_candidates.count == 0) {
        closeCandidateList();
        return;
    }
    GameWindow* const area = candidateTextArea();
    if (area != nullptr && area->getFont() != nullptr) {
        // Bounded by the screen: the page size comes from the input method.
        const int64_t screen = TheDisplay != nullptr && TheDisplay->height() > 0 ? TheDisplay->height() : 4096;
        const int64_t line = int64_t{TheWindowManager->fontHeight(area->getFont())} + 2;
        // Multiplied in 64 bits, so a very large page size cannot overflow before the clamp cuts
        // it to the screen.
        const auto height = static_cast<int32_t>(std::clamp(int64_t{m_candidates.perPage} * line, int64_t{0}, screen));
        // The window and down arrow move by the same difference. A font height of 16 gives lines
        // of 18, so 10 lines need 180 pixels; an area 150 high then grows by 30, and so does the
        // window.
        const int32_t change = height - area->getHeight();
        area->setSize(area->getWidth(), height);
        window->setSize(window->getWidth(), std::max(0, window->getHeight() + change));
        if (GameWindow* const down = candidateDownArrow()) {
            int32_t x = 0, y = 0;
            down->getPosition(&x, &y);
            down->setPosition(x, y + change);
        }
    }
    window->hide(false);
    window->bringToTop();
    // An open notice may come while the window is already on top and modal; closeCandidateList
    // unsets it once, so it is set once.
    if (TheWindowManager->getTopModal() != window)
        TheWindowManager->setModal(window);
    int32_t x = 0, y = 0;
    window->getPosition(&x, &y);
    if (TheDisplay != nullptr)
        x = static_cast<int32_t>(TheDisplay->width()) - window->getWidth();
    // Flush with the right edge: a display 1024 wide and a window 200 wide give x = 824. Without a
    // display the old x stays.
    window->setPosition(x, 0);
    readProperties();
}

void IMEManager::closeCandidateList()
{
    if (GameWindow* const window = candidateWindow()) {
        window->hide(true);
        if (TheWindowManager != nullptr && TheWindowManager->getTopModal() == window)
            TheWindowManager->unsetModal(window);
    }
    m_candidates = CandidatePage{};
}

bool IMEManager::serviceMessage(const Os::WindowMessage& message)
{
    const char16_t unit = static_cast<char16_t>(message.wParam & 0xFFFF);
    switch (message.message) {
    case Os::WM_CHAR: {
        GameWindow* const window = attachedWindow();
        if (window == nullptr)
            return false;
        if (unit == PasteUnit) {
            // Cut to one line before sending, because a unit of 13 inside the text would reach the
            // entry as Enter.
            const UnicodeString pasted =
                singleLineText(UnicodeString(Os::boundedUtf16(m_clipboard(), Os::MaxClipboardTextUnits).c_str()));
            sendText(window, std::u16string(pasted.str()));
        } else if (unit > 31 || unit == EnterUnit) {
            sendUnit(window, unit, message.lParam);
        } else {
            // Other control units, such as backspace (8), are left to the caller's own handling.
            return false;
        }
        m_result = 0;
        return true;
    }
    case Os::WM_IME_CHAR: {
        GameWindow* const window = attachedWindow();
        if (window == nullptr || (unit <= 32 && unit != EnterUnit))
            return false;
        sendUnit(window, unit);
        m_result = 0;
        return true;
    }
    case Os::WM_IME_STARTCOMPOSITION:
        m_composing = true;
        // Nothing of the new composition is shown yet, so text already in the entry must not count
        // as preview.
        m_previewCount = 0;
        readComposition();
        m_result = 1;
        return true;
    case Os::WM_IME_COMPOSITIONFULL: m_result = 1; return true;
    case Os::WM_IME_COMPOSITION: onComposition(message.lParam); return true;
    case Os::WM_IME_ENDCOMPOSITION:
        // The flag drops before the backspaces for the same reason as in onComposition. After a
        // commit the count is 0 and nothing is erased; after an abandoned composition this takes
        // its preview out of the entry.
        m_composing = false;
        removePreview(attachedWindow());
        closeCandidateList();
        return true;
    case Os::WM_IME_SETCONTEXT:
        readProperties();
        m_result = 0;
        return false;
    case Os::WM_IME_NOTIFY:
        switch (message.wParam) {
        case Os::IMN_SETCONVERSIONMODE:
        case Os::IMN_SETSENTENCEMODE: return false;
        case Os::IMN_GUIDELINE: m_result = 1; return false;
        case Os::IMN_OPENCANDIDATE:
            showCandidateWindow(message.lParam);
            m_result = 1;
            return true;
        case Os::IMN_CHANGECANDIDATE:
            // The window is neither resized nor moved here; drawing picks up the new page from
            // m_candidates.
            readCandidates(message.lParam);
            m_result = 1;
            return true;
        case Os::IMN_CLOSECANDIDATE:
            closeCandidateList();
            m_result = 1;
            return true;
        default: m_result = 1; return true;
        }
    default: return false;
    }
}

// ---- the candidate window's callbacks ----

WindowMsgHandledType IMECandidateWindowSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2)
{
    (void)data1, (void)data2;
    if (message == WMSG_CREATE) {
        // Setting even an empty text creates the display string. Without it candidateLineString()
        // gives null and no candidates are drawn.
        if (window != nullptr && window->getInstanceData()->getTextDisplayString() == nullptr)
            window->getInstanceData()->setText(UnicodeString());
        return MSG_HANDLED;
    }
    if (message == WMSG_DESTROY) {
        if (window != nullptr) {
            // A reference, so that the null below lands in the window's own field and the freed
            // string cannot be reached through it.
            DisplayString*& line = window->getInstanceData()->m_text;
            if (line != nullptr && TheDisplayStringManager != nullptr)
                TheDisplayStringManager->freeDisplayString(line);
            line = nullptr;
        }
        return MSG_HANDLED;
    }
    return MSG_IGNORED;
}

WindowMsgHandledType IMECandidateWindowInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2)
{
    (void)window, (void)message, (void)data1, (void)data2;
    return MSG_HANDLED;
}

void IMECandidateMainDraw(GameWindow* window, WinInstanceData* instance)
{
    if (window == nullptr || instance == nullptr || TheWindowManager == nullptr)
        return;
    int32_t x = 0, y = 0;
    window->getScreenPosition(&x, &y);
    const int32_t width = window->getWidth();
    const int32_t height = window->getHeight();
    const WinDrawData& look = !window->isEnabledBit()                        ? instance->m_disabledDrawData[0]
                              : (instance->m_state & WIN_STATE_HILITED) != 0 ? instance->m_hiliteDrawData[0]
                                                                             : instance->m_enabledDrawData[0];
    if (look.borderColor != WIN_COLOR_UNDEFINED)
        TheWindowManager->openRect(look.borderColor, 1.0f, x, y, x + width, y + height);
    if (look.color != WIN_COLOR_UNDEFINED)
        TheWindowManager->fillRect(look.color, 1.0f, x + 1, y + 1, x + width - 1, y + height - 1);
}

void IMECandidateTextAreaDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)instance;
    if (window == nullptr || TheWindowManager == nullptr)
        return;
    int32_t x = 0, y = 0;
    window->getScreenPosition(&x, &y);
    TheWindowManager->openRect(Black, 1.0f, x, y, x + window->getWidth(), y + window->getHeight());
    const auto* ime = static_cast<const IMEManager*>(window->getUserData());
    DisplayString* const line = ime != nullptr ? ime->candidateLineString() : nullptr;
    if (line == nullptr)
        return;
    GameFont* const font = window->getFont();
    line->setFont(font);
    const int32_t lineHeight = TheWindowManager->fontHeight(font) + 2;
    line->setText(TheWindowManager->labelToText(AsciiString("00:")));
    // One column for the whole page, wide enough for two digits. With x = 100 and "00:" 24 wide
    // the candidates start at 134, and a label 15 wide starts at 119, so "9:" and "10:" end at the
    // same place.
    const int32_t column = x + line->getWidth() + 10;
    const bool enabled = window->isEnabledBit();
    const int32_t first = ime->firstCandidateOnPage();
    // The last page may be short: 25 candidates from index 20 with 10 per page give 5 lines. An
    // empty list gives 0 and the loop does not run.
    const int32_t shown = std::min(ime->candidateCount() - first, ime->candidatesPerPage());
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t index = first + i;
        const Color colour = !enabled                            ? window->getDisabledTextColor()
                             : index == ime->selectedCandidate() ? window->getHiliteTextColor()
                                                                 : window->getEnabledTextColor();
        const int32_t top = y + i * lineHeight;
        const std::string label = std::to_string(i + ime->candidateNumberBase()) + ":";
        // One display string serves label and candidate in turn, so the label has to be measured
        // and drawn before the candidate's text replaces it.
        line->setText(TheWindowManager->labelToText(AsciiString(label.c_str())));
        line->draw(column - line->getWidth(), top, colour, Black);
        line->setText(ime->candidateText(index));
        line->draw(column, top, colour, Black);
    }
}

void bindIMEFunctions(FunctionLexicon& lexicon)
{
    // The strings are the lexicon's keys, so they must stay the same even if a function is
    // renamed.
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_SYSTEM, "IMECandidateWindowSystem", IMECandidateWindowSystem);
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_INPUT, "IMECandidateWindowInput", IMECandidateWindowInput);
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_DRAW, "IMECandidateMainDraw", IMECandidateMainDraw);
    lexicon.bind(FunctionLexicon::TABLE_GAME_WIN_DRAW, "IMECandidateTextAreaDraw", IMECandidateTextAreaDraw);
}
