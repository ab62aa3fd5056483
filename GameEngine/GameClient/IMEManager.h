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
// Candidate lists are read from the text source on the candidate notices (bounded: a list that does
// not fit its buffer is not read); this platform's source has none. The candidate window itself is
// not drawn yet.
//
// Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <string>

// The input method's current strings (the composition while composing, the committed result).
class IMEManagerTextSource {
public:
    virtual ~IMEManagerTextSource() = default;
    virtual std::u16string compositionText() = 0;
    virtual std::u16string resultText() = 0;
    // The candidate list of a list index in the input method's list form (below); empty when
    // there is none (always on this platform: SDL gives none).
    virtual std::vector<uint8_t> candidateList(int32_t index)
    {
        (void)index;
        return {};
    }
};

// A candidate list: six little-endian 32-bit words (byte size, style, count, selection, page start,
// page size), `count` 32-bit offsets from the list's start, and the zero-ended UTF-16 candidates.
struct CandidatePage {
    int32_t count = 0;
    int32_t selection = 0;
    int32_t firstOnPage = 0;
    int32_t perPage = 10;
    std::vector<UnicodeString> candidates;
};
// The list read from `bytes`; none for a list of style 0 or 2, and for one whose size, count, page
// size or string offsets do not fit inside the bytes (or whose strings do not end inside them).
// A selection outside the page from the list's page start moves the page to the one holding it.
std::optional<CandidatePage> readCandidateList(const std::vector<uint8_t>& bytes);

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
    int32_t candidateCount() const { return m_candidates.count; }
    int32_t selectedCandidate() const { return m_candidates.selection; }
    int32_t candidatesPerPage() const { return m_candidates.perPage; }
    int32_t firstCandidateOnPage() const { return m_candidates.firstOnPage; }
    // The candidate, or an empty text for an index outside 0 to count - 1.
    UnicodeString candidateText(int32_t index) const;
    int32_t previewCount() const { return m_previewCount; }

private:
    void sendUnit(GameWindow* window, char16_t unit, int64_t lParam = 0);
    void sendText(GameWindow* window, const std::u16string& text);
    void removePreview(GameWindow* window);
    void readComposition();
    void onComposition(int64_t flags);
    void readCandidates(int64_t listBits);
    void closeCandidateList();

    TextSource* m_source;
    ClipboardReader m_clipboard;
    WindowRef m_attached;
    int32_t m_disableCount = 0;
    bool m_composing = false;
    std::u16string m_composition;
    int32_t m_previewCount = 0; // characters (a surrogate pair is one) shown in the attached window
    int64_t m_result = 0;
    CandidatePage m_candidates;
};
