#pragma once
// IMEManager (TheIMEManager): hands typed text to the window it is attached to (the focused text
// entry) as WMSG_IME_CHAR input messages. It sees every message of the main window first:
// - WM_CHAR: Ctrl+V (22) pastes the clipboard's first line (singleLineText); units above 31 and
//   Enter (13) are sent; other control units, and any character without an attached window, are
//   left alone.
// - WM_IME_CHAR: sent like a typed unit (not taken without an attached window or for a control unit
//   but Enter).
// - the composition messages: the composition is previewed in the attached window while composing
//   (one WMSG_KEY backspace per previewed character removes it before each change), and the result
//   is sent once it is committed.
//
// Texts from outside are bounded: the clipboard to 1,024 units, compositions and results to 2,048
// units, neither ending inside a surrogate pair; a pasted text reaches the entry unit by unit like
// typed text, so the entry's filters and length limit apply. The attached window is held as a
// WindowRef: once it is destroyed the manager is detached and sends nothing.
//
// This platform gives no candidate lists: the candidate notices are taken and read nothing.
//
// Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The input method's current strings (the composition while composing, the committed result).
class IMEManagerTextSource {
public:
    virtual ~IMEManagerTextSource() = default;
    virtual std::u16string compositionText() = 0;
    virtual std::u16string resultText() = 0;
};

class IMEManager final : public IMEManagerInterface {
public:
    static constexpr std::size_t MaxCompositionUnits = 2048;

    using TextSource = IMEManagerTextSource;
    using ClipboardReader = std::function<std::u16string()>;

    // Null arguments: no input method strings, and the system clipboard.
    explicit IMEManager(TextSource* source = nullptr, ClipboardReader clipboard = nullptr);
    ~IMEManager() override;

    // Detaches and enables input.
    void init() override;

    void attachWindow(GameWindow* window) override;
    void detachWindow() override;
    bool isAttachedWindow(const GameWindow* window) const override;
    GameWindow* attachedWindow() const override;
    bool isComposing() const override { return m_composing; }
    bool serviceMessage(const Os::WindowMessage& message) override;
    int64_t messageResult() const override { return m_result; }

    // The disable count: input is enabled while it is 0.
    void enableInput();
    void disableInput();
    bool isInputEnabled() const { return m_disableCount == 0; }

    UnicodeString compositionText() const { return UnicodeString(m_composition.c_str()); }
    int32_t candidateCount() const { return 0; }
    int32_t previewCount() const { return m_previewCount; }

private:
    void sendUnit(GameWindow* window, char16_t unit, int64_t lParam = 0);
    void sendText(GameWindow* window, const std::u16string& text);
    void removePreview(GameWindow* window);
    void readComposition();
    void onComposition(int64_t flags);

    TextSource* m_source;
    ClipboardReader m_clipboard;
    WindowRef m_attached;
    int32_t m_disableCount = 0;
    bool m_composing = false;
    std::u16string m_composition;
    int32_t m_previewCount = 0; // characters (a surrogate pair is one) shown in the attached window
    int64_t m_result = 0;
};
