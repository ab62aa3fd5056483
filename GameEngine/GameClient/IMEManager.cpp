#include "GameEngine/GameClient/IMEManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "Platform/Os/Clipboard.h"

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
    int32_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(i > 0 && isLowSurrogate(text[i]) && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF))
            ++count;
    return count;
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

constexpr std::size_t CandidateHeaderBytes = 24;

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
    if (size < CandidateHeaderBytes || size > bytes.size() || style == 0 || style == 2)
        return std::nullopt;
    // Every offset must fit before anything is read; a page holds at least one candidate.
    if (count > (size - CandidateHeaderBytes) / 4 || pageSize == 0 || selection >= count)
        return std::nullopt;
    CandidatePage page;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = wordAt(bytes, CandidateHeaderBytes + std::size_t{i} * 4);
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
    if (selection < pageStart || selection >= pageStart + pageSize)
        pageStart = selection - selection % pageSize;
    page.count = static_cast<int32_t>(count);
    page.selection = static_cast<int32_t>(selection);
    page.firstOnPage = static_cast<int32_t>(pageStart);
    page.perPage = static_cast<int32_t>(pageSize);
    return page;
}

IMEManager::IMEManager(TextSource* source, ClipboardReader clipboard)
    : m_source(source), m_clipboard(clipboard ? std::move(clipboard) : ClipboardReader(&Os::readClipboardText))
{
}

IMEManager::~IMEManager()
{
    detachWindow();
    clearSingleton(TheIMEManager, static_cast<IMEManagerInterface*>(this));
}

void IMEManager::init()
{
    m_disableCount = 0;
    detachWindow();
    enableInput();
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
    for (; m_previewCount > 0; --m_previewCount)
        if (window != nullptr && TheWindowManager != nullptr && attachedWindow() == window)
            TheWindowManager->sendInputMessage(window, WMSG_KEY, KEY_BACKSPACE, KEY_BIT_DOWN);
}

void IMEManager::readComposition()
{
    m_composition = m_source != nullptr ? Os::boundedUtf16(m_source->compositionText(), MaxCompositionUnits)
                                        : std::u16string();
}

void IMEManager::onComposition(int64_t flags)
{
    GameWindow* const window = attachedWindow();
    if ((flags & Os::GCS_RESULTSTR) != 0) {
        if (window != nullptr) {
            m_composing = false;
            removePreview(window);
            const std::u16string result =
                m_source != nullptr ? Os::boundedUtf16(m_source->resultText(), MaxCompositionUnits) : std::u16string();
            sendText(window, result);
            m_previewCount = 0;
        }
    } else if (((flags & Os::CS_INSERTCHAR) != 0 && (flags & Os::CS_NOMOVECARET) != 0) ||
               (flags & Os::GCS_COMPSTR) != 0) {
        if (window != nullptr) {
            m_composing = false;
            removePreview(window);
            readComposition();
            sendText(window, m_composition);
            m_previewCount = characterCount(m_composition);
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
    m_candidates = CandidatePage{};
    const uint32_t bits = static_cast<uint32_t>(listBits);
    if (m_source == nullptr || bits == 0)
        return;
    int32_t index = 0;
    while ((bits & (1u << index)) == 0)
        ++index;
    if (std::optional<CandidatePage> page = readCandidateList(m_source->candidateList(index)))
        m_candidates = std::move(*page);
}

void IMEManager::closeCandidateList()
{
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
            const UnicodeString pasted =
                singleLineText(UnicodeString(Os::boundedUtf16(m_clipboard(), Os::MaxClipboardTextUnits).c_str()));
            sendText(window, std::u16string(pasted.str()));
        } else if (unit > 31 || unit == EnterUnit) {
            sendUnit(window, unit, message.lParam);
        } else {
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
        m_previewCount = 0;
        readComposition();
        m_result = 1;
        return true;
    case Os::WM_IME_COMPOSITIONFULL:
        m_result = 1;
        return true;
    case Os::WM_IME_COMPOSITION:
        onComposition(message.lParam);
        return true;
    case Os::WM_IME_ENDCOMPOSITION:
        m_composing = false;
        removePreview(attachedWindow());
        closeCandidateList();
        return true;
    case Os::WM_IME_SETCONTEXT:
        m_result = 0;
        return false;
    case Os::WM_IME_NOTIFY:
        switch (message.wParam) {
        case Os::IMN_SETCONVERSIONMODE:
        case Os::IMN_SETSENTENCEMODE: return false;
        case Os::IMN_GUIDELINE: m_result = 1; return false;
        case Os::IMN_OPENCANDIDATE:
        case Os::IMN_CHANGECANDIDATE: readCandidates(message.lParam); m_result = 1; return true;
        case Os::IMN_CLOSECANDIDATE: closeCandidateList(); m_result = 1; return true;
        default: m_result = 1; return true;
        }
    default:
        return false;
    }
}
