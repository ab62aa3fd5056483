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

} // namespace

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
        return true;
    case Os::WM_IME_SETCONTEXT:
        m_result = 0;
        return false;
    case Os::WM_IME_NOTIFY:
        switch (message.wParam) {
        case Os::IMN_SETCONVERSIONMODE:
        case Os::IMN_SETSENTENCEMODE: return false;
        case Os::IMN_GUIDELINE: m_result = 1; return false;
        default: m_result = 1; return true;
        }
    default:
        return false;
    }
}
