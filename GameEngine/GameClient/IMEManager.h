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
// not fit its buffer is not read); this platform's source has none. They are shown in the window of
// "IMECandidateWindow.wnd" (loaded at init, hidden, with windows ":TextArea", ":UpArrow" and
// ":DownArrow"): one line per candidate of the page that holds the selection, the up arrow hidden on
// the first page and the down arrow on the last; shown modal at the top right of the screen while the
// input method has its list open. Without that layout or its text area candidates are not shown and
// compositions still work. "IMEStatusWindow.wnd" is loaded hidden and never shown.
//
// Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"

class DisplayString;

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The input method's current strings (the composition while composing, the committed result).
class IMEManagerTextSource {
public:
    // The bit of the active input method's properties that says it numbers its candidates from 1
    // (texts are always read as UTF-16 here, so the Unicode bit is not needed).
    static constexpr uint32_t PropertyCandidatesFromOne = 1u << 18;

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
    // The active input method's property bits; none on this platform.
    virtual uint32_t properties() { return 0; }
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

    // Loads the candidate and status windows (hidden), detaches and enables input.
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
    // 1 when the active input method numbers its candidates from 1, else 0.
    int32_t candidateNumberBase() const { return m_numberBase; }

    // The candidate window and its parts (none when the layout did not give them).
    GameWindow* candidateWindow() const { return resolve(m_candidateWindow); }
    GameWindow* candidateTextArea() const { return resolve(m_textArea); }
    GameWindow* candidateUpArrow() const { return resolve(m_upArrow); }
    GameWindow* candidateDownArrow() const { return resolve(m_downArrow); }
    GameWindow* statusWindow() const { return resolve(m_statusWindow); }
    // The one string the candidate lines are drawn with (the candidate window's own, made by its
    // system callback); none without the window.
    DisplayString* candidateLineString() const;

private:
    void sendUnit(GameWindow* window, char16_t unit, int64_t lParam = 0);
    void sendText(GameWindow* window, const std::u16string& text);
    void removePreview(GameWindow* window);
    void readComposition();
    void onComposition(int64_t flags);
    // Reads the list of the lowest index in `listBits` (nothing without a candidate window) and
    // shows or hides the arrows for its page.
    void readCandidates(int64_t listBits);
    // The list read again; the text area sized to a page of lines (the window and the down arrow
    // follow), shown on top, modal, at the top right of the screen. A list that was not read leaves
    // the window closed.
    void showCandidateWindow(int64_t listBits);
    // Hidden, no longer modal, the candidates freed.
    void closeCandidateList();
    void loadWindows();
    void destroyWindows();
    void readProperties();
    static GameWindow* resolve(WindowRef ref);

    TextSource* m_source;
    ClipboardReader m_clipboard;
    WindowRef m_attached;
    int32_t m_disableCount = 0;
    bool m_composing = false;
    std::u16string m_composition;
    int32_t m_previewCount = 0; // characters (a surrogate pair is one) shown in the attached window
    int64_t m_result = 0;
    CandidatePage m_candidates;
    int32_t m_numberBase = 0;
    WindowRef m_candidateWindow;
    WindowRef m_textArea;
    WindowRef m_upArrow;
    WindowRef m_downArrow;
    WindowRef m_statusWindow;
};

// The candidate window's callbacks, bound to their rows of the function lexicon by
// bindIMEFunctions:
// - IMECandidateWindowSystem: WMSG_CREATE makes the window's line string, WMSG_DESTROY gives it back
//   (both handled); any other message is not handled.
// - IMECandidateWindowInput: takes every input message.
// - IMECandidateMainDraw: the look of the window's state (disabled when not ENABLED, hilite when the
//   hilite state bit is on, else enabled): a 1-pixel outline in the border colour and the fill one
//   pixel inside it, each unless it is no colour.
// - IMECandidateTextAreaDraw: a black outline, then the page's candidates, one line of font height + 2
//   each: the label "n:" (the index on the page plus the numbering base) right-aligned to the column
//   10 pixels right of the width of "00:", the candidate from that column, the selected one in the
//   hilite text colour, the others in the enabled one (all in the disabled one when the window is
//   not ENABLED), each with a black shadow.
class FunctionLexicon;
WindowMsgHandledType IMECandidateWindowSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2);
WindowMsgHandledType IMECandidateWindowInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);
void IMECandidateMainDraw(GameWindow* window, WinInstanceData* instance);
void IMECandidateTextAreaDraw(GameWindow* window, WinInstanceData* instance);
void bindIMEFunctions(FunctionLexicon& lexicon);
