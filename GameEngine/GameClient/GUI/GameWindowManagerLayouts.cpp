// The layout-script reader of GameWindowManager: turns one ".wnd" text file into a tree of created
// windows.
//
// Three readers interleave over the text: words (runs of non-blank characters), statements (after
// a keyword and its "=" word, everything up to the next ";", blanks stored as single spaces, at most
// 2,047 bytes) and the splitting of a statement into tokens at separator characters.
//
// Layout scripts come from mods and downloaded maps, so the reader bounds everything it reads:
// the version line, names, kinds, callback names, statements, font sizes, every number that a
// size, offset or percentage is computed from, and nesting (9 parents). A statement longer than
// 2,047 bytes fails its window and is skipped to its ";", so no part of it is read as words. A
// file that ends inside a window is refused whole: every window it made is destroyed. Each
// refused window or file gets one engine-log line: the file, the line, the reason and the
// window's name when it has one.
// Its state belongs to one call, so a WMSG_CHILD_CREATED callback that loads another layout gets a
// reader of its own; only the part looks carry over (see LayoutPartLooks).

#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTabControl.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/HeaderTemplate.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MaxStatementBytes = 2047;
// A STATUS or STYLE statement is read up to this many bytes and the rest is dropped without
// failing the window.
constexpr std::size_t MaxBitNamesBytes = 255;
constexpr std::size_t MaxKindChars = 63;
constexpr std::size_t MaxScreenKeyChars = 63;
// Longer names are cut to this length and still used, unlike labels, where exceeding the limit
// refuses the window.
constexpr std::size_t MaxNameChars = 255;  // window and callback names
constexpr std::size_t MaxLabelChars = 127; // TEXT and TOOLTIPTEXT: 128 or more fail the window
// readVersion passes over this many bytes at the start of the text without comparing them, and a
// text shorter than this is refused.
constexpr std::size_t VersionLabelBytes = 15;
constexpr int32_t MaxParents = 9;
constexpr int32_t MinFontSize = 1;
constexpr int32_t MaxFontSize = 100;
constexpr int64_t MaxSliderValue = 1000000; // a slider's range, either sign
constexpr int64_t MaxImageOffset = 32767;   // either sign, so that drawing adds it without overflow
// The callback names reported for files below version 2, which have no layout block to name any.
constexpr const char* NoneLayoutName = "[None]";

// With the colon among the separators, "WIDTH: 5" splits into "WIDTH" and "5". Vertical tabs and
// form feeds can be missing here because readStatement has already turned them into spaces.
constexpr std::string_view DefaultSeparators = " :,\n\r\t";
constexpr std::string_view BlankSeparators = " \t\n\r";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Just the letters A to Z are folded; any other byte has to match exactly, independent of the
// locale.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A decimal integer at the start of the token (an optional sign, then digits); nothing when the
// token does not start with one. Values beyond 32 bits saturate.
std::optional<int64_t> parseNumber(std::string_view token)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '-' || token[at] == '+')) {
        negative = token[at] == '-';
        ++at;
    }
    // A lone sign or a word gives nothing, which callers can tell apart from a real 0. Text after
    // the digits is ignored, so "12px" gives 12.
    if (at >= token.size() || token[at] < '0' || token[at] > '9')
        return std::nullopt;
    int64_t value = 0;
    // Limiting at each digit keeps the next multiplication by 10 far inside 64 bits, however many
    // digits follow. "99999999999" ends as 4294967296, so callers have to clamp before narrowing
    // to 32 bits.
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (token[at] - '0'), int64_t{1} << 32);
    return negative ? -value : value;
}

// Needs low <= high and both bounds within 32 bits. Numbers from a script pass through here before
// they are stored in narrower fields or used in arithmetic.
int32_t clampTo(int64_t value, int64_t low, int64_t high)
{
    return static_cast<int32_t>(std::clamp(value, low, high));
}

// The tokens of one statement, split at a set of separators (a run counts as one).
class Tokens {
public:
    // Stores views and copies nothing, so the statement must outlive the tokens. Callers keep it
    // in a local string or receive it as a parameter.
    Tokens(std::string_view text, std::string_view separators) : m_text(text), m_separators(separators) {}

    std::optional<std::string_view> next()
    {
        // Because leading separators are skipped as a run, an empty field does not exist: "4,,5"
        // gives 4 and then 5, not a blank in between.
        while (m_at < m_text.size() && isSeparator(m_text[m_at]))
            ++m_at;
        if (m_at >= m_text.size())
            return std::nullopt;
        const std::size_t start = m_at;
        while (m_at < m_text.size() && !isSeparator(m_text[m_at]))
            ++m_at;
        return m_text.substr(start, m_at - start);
    }
    void skip() { (void)next(); }
    // The next token as a number; 0 when it is missing or not numeric.
    int64_t number()
    {
        // The token is used up even when it is not numeric, so one bad value reads as 0 and the
        // values after it keep their places.
        const std::optional<std::string_view> token = next();
        return token ? parseNumber(*token).value_or(0) : 0;
    }
    // A labelled value: one label token, then the number.
    int64_t labelled()
    {
        // The label is passed over without being compared. What counts is the order of the values,
        // so in "LENGTH: 100" any other word in place of LENGTH gives 100 too.
        skip();
        return number();
    }
    // Any number except 0 counts as true; a missing or non-numeric value is false.
    bool flag() { return labelled() != 0; }

private:
    bool isSeparator(char c) const { return m_separators.find(c) != std::string_view::npos; }

    std::string_view m_text;
    std::string_view m_separators;
    std::size_t m_at = 0;
};

// The text between the first double quote and the next one (to the end without a closing one);
// empty without a quote.
std::string quotedName(std::string_view statement)
{
    const std::size_t open = statement.find('"');
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = statement.find('"', open + 1);
    // With quotes at positions 0 and 5 the name is the 4 characters in between. Without a closing
    // quote the rest of the statement is taken.
    std::string_view name =
        statement.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    return std::string(name.substr(0, MaxNameChars));
}

// Unchanged covers both a missing quote and an empty pair of quotes, so such a statement keeps the
// label set before it. TooLong makes applyKeyword refuse the window.
enum class LabelResult { Unchanged, Set, TooLong };

// TEXT and TOOLTIPTEXT: after the first quote up to the next quote, tab, line feed or carriage
// return.
LabelResult quotedLabel(std::string_view statement, AsciiString* label)
{
    const std::size_t open = statement.find('"');
    if (open == std::string_view::npos)
        return LabelResult::Unchanged;
    // In a statement from readStatement, tabs and line breaks have already become spaces, so in
    // practice the closing quote ends the label.
    const std::size_t close = statement.find_first_of("\"\t\n\r", open + 1);
    const std::string_view text =
        statement.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    if (text.empty())
        return LabelResult::Unchanged;
    // 127 characters pass and 128 do not. The label is left as it was in that case, not cut,
    // because a shortened label would name a different text.
    if (text.size() > MaxLabelChars)
        return LabelResult::TooLong;
    *label = AsciiString(std::string(text).c_str());
    return LabelResult::Set;
}

// "ENABLED+IMAGE": the bits of the names (any case) found in the table; "NULL..." sets none.
uint32_t bitsFromNames(std::string_view statement, const char* const* names)
{
    statement = statement.substr(0, MaxBitNamesBytes);
    // This prefix test is case-sensitive, unlike the names, and whatever follows the four letters
    // is ignored.
    if (statement.substr(0, 4) == "NULL")
        return 0;
    uint32_t bits = 0;
    std::size_t start = 0;
    // Running while start equals the size covers an empty piece after a trailing "+". For
    // "ENABLED+IMAGE", 13 bytes long, the pieces start at 0 and 8, and then start becomes 14 and
    // the loop ends.
    while (start <= statement.size()) {
        std::size_t end = statement.find('+', start);
        if (end == std::string_view::npos)
            end = statement.size();
        std::string_view piece = statement.substr(start, end - start);
        // Trimming both ends lets a script write "ENABLED + IMAGE" with blanks around the plus
        // sign.
        while (!piece.empty() && isBlank(piece.front()))
            piece.remove_prefix(1);
        while (!piece.empty() && isBlank(piece.back()))
            piece.remove_suffix(1);
        // A name's position in the table is its bit number: the name at index 2 sets the value 4.
        // The table must end with a null pointer and its order must match the flag constants.
        // Names not found are passed over.
        for (int32_t bit = 0; names[bit] != nullptr && bit < 32; ++bit)
            if (equalsNoCase(piece, names[bit]))
                bits |= 1u << bit;
        start = end + 1;
    }
    return bits;
}

// Colours of one statement: label, red, green, blue, alpha; a missing or non-numeric component
// keeps its value of the previous colour of the statement.
class ColorReader {
public:
    // Works on the caller's tokens by reference, so colours and other fields of the same statement
    // can be read in turn.
    explicit ColorReader(Tokens& tokens) : m_tokens(tokens) {}
    Color next()
    {
        m_tokens.skip();
        // A non-numeric token is consumed and leaves the component alone. After a colour with
        // alpha 255, one that lacks its alpha gets 255 again.
        for (int64_t& component : m_components) {
            const std::optional<std::string_view> token = m_tokens.next();
            if (token)
                if (const std::optional<int64_t> value = parseNumber(*token))
                    component = *value;
        }
        // Keeps the low 8 bits and does not clamp: 256 becomes 0 and -1 becomes 255.
        const auto byte = [](int64_t v) { return static_cast<uint32_t>(v) & 0xFFu; };
        // Packs as alpha, red, green, blue from the top byte down. Red 255, green 128, blue 0 and
        // alpha 255 give 0xFFFF8000.
        return (byte(m_components[3]) << 24) | (byte(m_components[0]) << 16) | (byte(m_components[1]) << 8) |
               byte(m_components[2]);
    }

private:
    Tokens& m_tokens;
    // All zero at first, so components missing from the first colour of a statement read as 0.
    std::array<int64_t, 4> m_components{}; // red, green, blue, alpha
};

// Nine look entries: label, image name, then two colours.
void readLooks(std::string_view statement, WinDrawData* looks)
{
    Tokens tokens(statement, DefaultSeparators);
    ColorReader colors(tokens);
    // All entries are written even when the statement is short: the later ones then get no image
    // and repeat the last colours read. Earlier contents of the array are therefore fully
    // replaced.
    for (int32_t i = 0; i < WinInstanceData::MAX_DRAW_DATA; ++i) {
        tokens.skip();
        const std::optional<std::string_view> image = tokens.next();
        // Cleared first, so "NoImage", a missing token or a missing window manager all end as no
        // image.
        looks[i].image = nullptr;
        if (image && *image != "NoImage" && TheWindowManager != nullptr)
            looks[i].image = TheWindowManager->findImage(AsciiString(std::string(*image).c_str()));
        // The fields are positional, so the fill colour must be read before the border colour.
        looks[i].color = colors.next();
        looks[i].borderColor = colors.next();
    }
}

struct PartKeyword {
    const char* keyword;
    LayoutPartLook part;
    // Second index into the manager's part looks; applyPartLooks copies index 0, 1 and 2 to the
    // matching draw data, so both places must agree.
    int32_t state; // 0 enabled, 1 disabled, 2 hilite
};

// Matched exactly, capitals included. A part has one row per state, and a word found here also
// counts as a window keyword through isWindowKeyword.
constexpr PartKeyword PartKeywords[] = {
    {"LISTBOXENABLEDUPBUTTONDRAWDATA", LAYOUT_PART_LISTBOX_UP_BUTTON, 0},
    {"LISTBOXDISABLEDUPBUTTONDRAWDATA", LAYOUT_PART_LISTBOX_UP_BUTTON, 1},
    {"LISTBOXHILITEUPBUTTONDRAWDATA", LAYOUT_PART_LISTBOX_UP_BUTTON, 2},
    {"LISTBOXENABLEDDOWNBUTTONDRAWDATA", LAYOUT_PART_LISTBOX_DOWN_BUTTON, 0},
    {"LISTBOXDISABLEDDOWNBUTTONDRAWDATA", LAYOUT_PART_LISTBOX_DOWN_BUTTON, 1},
    {"LISTBOXHILITEDOWNBUTTONDRAWDATA", LAYOUT_PART_LISTBOX_DOWN_BUTTON, 2},
    {"LISTBOXENABLEDSLIDERDRAWDATA", LAYOUT_PART_LISTBOX_SLIDER, 0},
    {"LISTBOXDISABLEDSLIDERDRAWDATA", LAYOUT_PART_LISTBOX_SLIDER, 1},
    {"LISTBOXHILITESLIDERDRAWDATA", LAYOUT_PART_LISTBOX_SLIDER, 2},
    {"SLIDERTHUMBENABLEDDRAWDATA", LAYOUT_PART_SLIDER_THUMB, 0},
    {"SLIDERTHUMBDISABLEDDRAWDATA", LAYOUT_PART_SLIDER_THUMB, 1},
    {"SLIDERTHUMBHILITEDRAWDATA", LAYOUT_PART_SLIDER_THUMB, 2},
    {"COMBOBOXDROPDOWNBUTTONENABLEDDRAWDATA", LAYOUT_PART_COMBOBOX_DROP_DOWN_BUTTON, 0},
    {"COMBOBOXDROPDOWNBUTTONDISABLEDDRAWDATA", LAYOUT_PART_COMBOBOX_DROP_DOWN_BUTTON, 1},
    {"COMBOBOXDROPDOWNBUTTONHILITEDRAWDATA", LAYOUT_PART_COMBOBOX_DROP_DOWN_BUTTON, 2},
    {"COMBOBOXEDITBOXENABLEDDRAWDATA", LAYOUT_PART_COMBOBOX_EDIT_BOX, 0},
    {"COMBOBOXEDITBOXDISABLEDDRAWDATA", LAYOUT_PART_COMBOBOX_EDIT_BOX, 1},
    {"COMBOBOXEDITBOXHILITEDRAWDATA", LAYOUT_PART_COMBOBOX_EDIT_BOX, 2},
    {"COMBOBOXLISTBOXENABLEDDRAWDATA", LAYOUT_PART_COMBOBOX_LIST_BOX, 0},
    {"COMBOBOXLISTBOXDISABLEDDRAWDATA", LAYOUT_PART_COMBOBOX_LIST_BOX, 1},
    {"COMBOBOXLISTBOXHILITEDRAWDATA", LAYOUT_PART_COMBOBOX_LIST_BOX, 2},
};

// The result points into the constant table, so it stays valid; null means the word is no part
// keyword.
const PartKeyword* findPartKeyword(std::string_view word)
{
    for (const PartKeyword& row : PartKeywords)
        if (word == row.keyword)
            return &row;
    return nullptr;
}

struct KindRow {
    const char* name;
    uint32_t style;
};

// The kind word of a script must match a name exactly. createGadgetOfKind has a case for each of
// these styles except the user window and the tab pane, which createWindow makes directly.
constexpr KindRow Kinds[] = {
    {"USER", GWS_USER_WINDOW},         {"TABPANE", GWS_TAB_PANE},       {"PUSHBUTTON", GWS_PUSH_BUTTON},
    {"RADIOBUTTON", GWS_RADIO_BUTTON}, {"CHECKBOX", GWS_CHECK_BOX},     {"TABCONTROL", GWS_TAB_CONTROL},
    {"VERTSLIDER", GWS_VERT_SLIDER},   {"HORZSLIDER", GWS_HORZ_SLIDER}, {"SCROLLLISTBOX", GWS_SCROLL_LISTBOX},
    {"COMBOBOX", GWS_COMBO_BOX},       {"ENTRYFIELD", GWS_ENTRY_FIELD}, {"STATICTEXT", GWS_STATIC_TEXT},
    {"PROGRESSBAR", GWS_PROGRESS_BAR},
};

// Every kind's style bit. A window gets its own kind's alone, whatever its STYLE statement says: the
// gadget code takes the window's record to be the one of the kind its style names.
constexpr uint32_t KindStyleBits = [] {
    // Built from the table, so a kind added there is masked out of STYLE statements without a
    // second list to maintain.
    uint32_t bits = 0;
    for (const KindRow& row : Kinds)
        bits |= row.style;
    return bits;
}();

// The gadget-data keyword and the kinds it fits.
bool gadgetKeywordFits(std::string_view keyword, uint32_t kind, bool* isGadgetKeyword)
{
    // One row per gadget keyword. SLIDERDATA is the one that fits two kinds.
    struct Row {
        const char* keyword;
        uint32_t kinds;
    };
    static constexpr Row Rows[] = {
        {"LISTBOXDATA", GWS_SCROLL_LISTBOX},
        {"COMBOBOXDATA", GWS_COMBO_BOX},
        {"SLIDERDATA", GWS_VERT_SLIDER | GWS_HORZ_SLIDER},
        {"RADIOBUTTONDATA", GWS_RADIO_BUTTON},
        {"STATICTEXTDATA", GWS_STATIC_TEXT},
        {"TEXTENTRYDATA", GWS_ENTRY_FIELD},
        {"TABCONTROLDATA", GWS_TAB_CONTROL},
    };
    for (const Row& row : Rows)
        if (keyword == row.keyword) {
            *isGadgetKeyword = true;
            // A keyword for another kind gives false, and the window reader then skips that
            // statement without failing the window. A window of unknown kind has kind 0, which
            // fits no row.
            return (row.kinds & kind) != 0;
        }
    *isGadgetKeyword = false;
    // Keywords that are not gadget data fit every kind.
    return true;
}

bool isWindowKeyword(std::string_view word)
{
    // Recognised words take an "=" word and a statement. DATA, END and CHILD are absent because
    // the window reader handles them itself.
    static constexpr const char* Words[] = {"NAME",
                                            "STATUS",
                                            "STYLE",
                                            "SYSTEMCALLBACK",
                                            "INPUTCALLBACK",
                                            "TOOLTIPCALLBACK",
                                            "DRAWCALLBACK",
                                            "FONT",
                                            "HEADERTEMPLATE",
                                            "LISTBOXDATA",
                                            "COMBOBOXDATA",
                                            "SLIDERDATA",
                                            "RADIOBUTTONDATA",
                                            "TOOLTIPTEXT",
                                            "TOOLTIPDELAY",
                                            "TEXT",
                                            "TEXTCOLOR",
                                            "STATICTEXTDATA",
                                            "TEXTENTRYDATA",
                                            "TABCONTROLDATA",
                                            "ENABLEDDRAWDATA",
                                            "DISABLEDDRAWDATA",
                                            "HILITEDRAWDATA",
                                            "IMAGEOFFSET",
                                            "TOOLTIP"};
    for (const char* keyword : Words)
        if (word == keyword)
            return true;
    return findPartKeyword(word) != nullptr;
}

bool isFileColorKeyword(std::string_view word)
{
    // TEXTCOLOR is also a window keyword. Inside a window's own statements it colours that window;
    // at file level or between children it sets the default for windows read afterwards.
    return word == "ENABLEDCOLOR" || word == "DISABLEDCOLOR" || word == "HILITECOLOR" || word == "SELECTEDCOLOR" ||
           word == "TEXTCOLOR" || word == "BACKGROUNDCOLOR";
}

// The gadget records of the window being read, one per kind.
struct GadgetRecords {
    // Separate members, so a statement can be stored while the block is read; at creation just the
    // record of the window's kind is used. A combo box does not take its parts from the text-entry
    // and list-box members here.
    SliderData slider;
    ListBoxData listBox;
    TabControlData tabControl;
    TextEntryData textEntry;
    StaticTextData staticText;
    RadioButtonData radioButton;
    ComboBoxData comboBox;
};

class LayoutReader {
public:
    // Both views are kept without a copy, so the text and the source name must stay alive until
    // read returns.
    LayoutReader(GameWindowManager& manager, std::string_view text, std::string_view source)
        : m_manager(manager), m_text(text), m_source(source)
    {}

    GameWindow* read(WindowLayoutInfo* info);

private:
    // ---- the three readers ----
    std::optional<std::string_view> nextWord();
    std::string readStatement();
    // The "=" word and the statement after a keyword.
    std::string readAssignment()
    {
        (void)nextWord();
        // The "=" has to stand alone between blanks. In `DELAY =5;` the word dropped above is the
        // whole `=5;`, and the statement would start after it.
        return readStatement();
    }
    bool atEnd() const { return m_at >= m_text.size(); }
    // The line (from 1) of a byte of the text.
    uint32_t lineAt(std::size_t offset) const
    {
        // Counts line feeds from the start on each call, which is affordable because it is used
        // for log lines only. An offset past the end is taken as the end.
        const std::string_view before = m_text.substr(0, std::min(offset, m_text.size()));
        return 1 + static_cast<uint32_t>(std::count(before.begin(), before.end(), '\n'));
    }
    void refuseFile(std::size_t offset, const char* reason) const;

    bool readVersion(int32_t* version);
    // Null when the block was read, else why not.
    const char* readLayoutBlock(WindowLayoutInfo* result);
    void readFileColor(std::string_view keyword);

    // ---- windows ----
    struct WindowBlock {
        // Collects what the script says before the window exists. Creation waits for CHILD or END,
        // when position, style and gadget data are known together.
        WinInstanceData data;
        uint32_t kind = 0;
        bool knownKind = false;
        int32_t x = 0, y = 0, width = 0, height = 0;
        bool fullScreen = false;
        // The scaled rectangle in screen coordinates, kept even when a full-screen window gets the
        // display's size, because createWindow goes back to it for one kind of background.
        IRegion2D scaled{{0, 0}, {0, 0}};
        // The four callbacks stay null when the script names none or the name is not found;
        // createWindow then leaves the gadget's own functions in place.
        WindowSystemCallback system = nullptr;
        WindowInputCallback input = nullptr;
        WindowTooltipCallback tooltip = nullptr;
        WindowDrawCallback draw = nullptr;
        GadgetRecords records;
        std::string kindName;
        std::size_t start = 0; // just after its "WINDOW"
    };
    // The window, or none when it failed (said in the log) or the file ended inside it (m_cutOff,
    // said by the caller that refuses the file).
    GameWindow* readWindowBlock();
    // One log line for a window left out; `offset` gives its line.
    void refuseWindow(const WindowBlock& block, std::size_t offset, std::string_view reason) const;
    void readKind(WindowBlock& block);
    void readScreenRect(WindowBlock& block, GameWindow* parent);
    // Null when the keyword was applied, else why the window fails.
    const char* applyKeyword(WindowBlock& block, std::string_view keyword, std::string_view statement);
    void applyGadgetKeyword(WindowBlock& block, std::string_view keyword, std::string_view statement);
    void applyOldDataLine(WindowBlock& block, std::string_view statement);
    void readFont(WinInstanceData& data, std::string_view statement);
    GameWindow* createWindow(WindowBlock& block, GameWindow* parent, bool withChildren);
    GameWindow* createGadgetOfKind(WindowBlock& block, GameWindow* parent);
    void applyPartLooks(GameWindow* window, uint32_t kind);
    void applyLabelText(GameWindow* window, const WinInstanceData& data);
    // Null when the children were read, else why the parent fails.
    const char* readChildWindows(GameWindow* parent);

    // The innermost window whose children are being read, or null at file level.
    GameWindow* parent() const { return m_parents.empty() ? nullptr : m_parents.back(); }

    GameWindowManager& m_manager;
    std::string_view m_text;
    std::string_view m_source; // the file name in log lines
    std::size_t m_at = 0;
    std::size_t m_statementStart = 0; // where the last statement began
    // Describes the latest statement only, so it has to be checked right after each read, before
    // another statement resets it.
    bool m_overlong = false;          // the last statement was longer than MaxStatementBytes
    // Tells the two null results of readWindowBlock apart: set, the whole file goes; clear, just
    // that window was refused.
    bool m_cutOff = false;            // the text ended inside a window
    std::vector<GameWindow*> m_parents;
    // Used as the starting text and border colour of windows that begin after it was set; windows
    // already read keep theirs.
    Color m_fileTextColor = 0;
};

void LayoutReader::refuseFile(std::size_t offset, const char* reason) const
{
    // The source is a view and may lack a terminating zero, so it is copied into a string for the
    // format call. The temporary lives until the call has finished.
    logFormat(LogCategory::Client, LogLevel::Warn, "Layout %s, line %u: %s; the file is refused",
              std::string(m_source).c_str(), lineAt(offset), reason);
}

void LayoutReader::refuseWindow(const WindowBlock& block, std::size_t offset, std::string_view reason) const
{
    const std::string source(m_source);
    const std::string why(reason);
    const char* const name = block.data.m_decoratedNameString.str();
    // The name is known only once the NAME statement has been read, so a window failing earlier is
    // reported without one.
    if (*name == '\0')
        logFormat(LogCategory::Client, LogLevel::Warn, "Layout %s, line %u: %s; the window is left out", source.c_str(),
                  lineAt(offset), why.c_str());
    else
        logFormat(LogCategory::Client, LogLevel::Warn, "Layout %s, line %u: %s; window \"%s\" is left out",
                  source.c_str(), lineAt(offset), why.c_str(), name);
}

// Leaves the position at the blank after the word. The returned view points into the layout text,
// so it stays valid while later words are read.
std::optional<std::string_view> LayoutReader::nextWord()
{
    while (m_at < m_text.size() && isBlank(m_text[m_at]))
        ++m_at;
    if (m_at >= m_text.size())
        return std::nullopt;
    const std::size_t start = m_at;
    while (m_at < m_text.size() && !isBlank(m_text[m_at]))
        ++m_at;
    return m_text.substr(start, m_at - start);
}

std::string LayoutReader::readStatement()
{
    while (m_at < m_text.size() && isBlank(m_text[m_at]))
        ++m_at;
    // Taken after the leading blanks, so a log line points at the line where the statement's text
    // begins.
    m_statementStart = m_at;
    m_overlong = false;
    std::string statement;
    while (m_at < m_text.size()) {
        const char c = m_text[m_at++];
        // Quotes are not considered: a ";" inside a quoted string ends the statement as well.
        if (c == ';')
            return statement;
        // Tested after the ";", so a statement of exactly 2047 bytes passes and the 2048th byte is
        // what makes it too long.
        if (statement.size() == MaxStatementBytes) {
            // Too long: the rest up to the ";" is skipped, never read as words.
            m_overlong = true;
            const std::size_t end = m_text.find(';', m_at);
            m_at = end == std::string_view::npos ? m_text.size() : end + 1;
            // Returns the first 2047 bytes, which callers must not use; they check m_overlong
            // first.
            return statement;
        }
        statement.push_back(isBlank(c) ? ' ' : c);
    }
    // The text ended without a ";". What was read is returned without a flag, and the next
    // nextWord finds nothing, which is how the caller notices the end.
    return statement;
}

bool LayoutReader::readVersion(int32_t* version)
{
    if (m_text.size() < VersionLabelBytes)
        return false;
    std::size_t at = VersionLabelBytes;
    // std::min turns "no line feed" into the end of the text, so a file of one line works too.
    const std::size_t lineEnd = std::min(m_text.find('\n', at), m_text.size());
    // Looks for the first digit, or a minus directly before a digit, and stays within the first
    // line. If the part after the label reads "= 2;", the scan stops at the 2 and the version is
    // 2.
    while (at < lineEnd && !(m_text[at] >= '0' && m_text[at] <= '9') &&
           !(m_text[at] == '-' && at + 1 < lineEnd && m_text[at + 1] >= '0' && m_text[at + 1] <= '9'))
        ++at;
    *version = clampTo(parseNumber(m_text.substr(at, lineEnd - at)).value_or(0), INT32_MIN, INT32_MAX);
    // Moves to the next line, so leftovers of the version line, such as its ";", are not read as
    // words. A line without a number has given version 0, which read treats as a file without a
    // layout block.
    m_at = lineEnd < m_text.size() ? lineEnd + 1 : lineEnd;
    return true;
}

const char* LayoutReader::readLayoutBlock(WindowLayoutInfo* result)
{
    const std::optional<std::string_view> start = nextWord();
    if (!start || *start != "STARTLAYOUTBLOCK")
        return "no layout block (STARTLAYOUTBLOCK) after the version line";
    // Leaves through the return statements alone: the end word, the end of the text or an overlong
    // statement.
    while (true) {
        const std::optional<std::string_view> word = nextWord();
        if (!word)
            return "the file ends inside the layout block";
        if (*word == "ENDLAYOUTBLOCK")
            return nullptr;
        // Other words are skipped one at a time, so unknown entries do no harm as long as none of
        // their words is a keyword of this block.
        if (*word != "LAYOUTINIT" && *word != "LAYOUTUPDATE" && *word != "LAYOUTSHUTDOWN")
            continue;
        const std::string keyword(*word);
        if (atEnd())
            return "the file ends inside the layout block";
        const std::string statement = readAssignment();
        if (m_overlong)
            return "a statement longer than 2047 bytes in the layout block";
        Tokens tokens(statement, DefaultSeparators);
        const std::string name(tokens.next().value_or(std::string_view{}).substr(0, MaxNameChars));
        // An empty name is not turned into a key; it stays invalid and the lookup below gives
        // null.
        const NameKeyType key = (name.empty() || TheNameKeyGenerator == nullptr)
                                    ? NAMEKEY_INVALID
                                    : TheNameKeyGenerator->nameToKey(name.c_str());
        // Layout-init functions have a lookup of their own, the other two share the general one by
        // table. Without a lexicon or a valid key the callback is null.
        const auto find = [&](int32_t table) -> LayoutCallback {
            if (TheFunctionLexicon == nullptr || key == NAMEKEY_INVALID)
                return nullptr;
            return reinterpret_cast<LayoutCallback>(table == FunctionLexicon::TABLE_WIN_LAYOUT_INIT
                                                        ? TheFunctionLexicon->findLayoutInitFunction(key)
                                                        : TheFunctionLexicon->findFunction(key, table));
        };
        if (keyword == "LAYOUTINIT") {
            // The name is stored even if no function was found for it, so the result can hold a
            // name beside a null callback.
            result->initNameString = AsciiString(name.c_str());
            result->initFunc = find(FunctionLexicon::TABLE_WIN_LAYOUT_INIT);
        } else if (keyword == "LAYOUTUPDATE") {
            result->updateNameString = AsciiString(name.c_str());
            result->updateFunc = find(FunctionLexicon::TABLE_WIN_LAYOUT_UPDATE);
        } else {
            result->shutdownNameString = AsciiString(name.c_str());
            result->shutdownFunc = find(FunctionLexicon::TABLE_WIN_LAYOUT_SHUTDOWN);
        }
    }
}

void LayoutReader::readFileColor(std::string_view keyword)
{
    // Read for every file colour, used or not, so that its words are not mistaken for keywords.
    const std::string statement = readAssignment();
    if (m_overlong) {
        // An overlong colour is logged and passed over; unlike in a window or the layout block,
        // nothing is refused and the previous colour stays.
        logFormat(LogCategory::Client, LogLevel::Warn,
                  "Layout %s, line %u: a %s statement longer than 2047 bytes is skipped", std::string(m_source).c_str(),
                  lineAt(m_statementStart), std::string(keyword).c_str());
        return;
    }
    if (keyword != "TEXTCOLOR")
        return; // the other file colours are read and not used
    Tokens tokens(statement, DefaultSeparators);
    const std::optional<std::string_view> first = tokens.next();
    if (first && *first == "TRANSPARENT") {
        m_fileTextColor = WIN_COLOR_UNDEFINED;
        return;
    }
    // Starts over from the beginning of the statement, because the check for TRANSPARENT has
    // already consumed the first token.
    Tokens components(statement, DefaultSeparators);
    // The components are bare numbers without labels. Values are clamped, so 300 becomes 255, and
    // a missing one reads as 0; the alpha is fixed at 255.
    const int32_t red = clampTo(components.number(), 0, 255);
    const int32_t green = clampTo(components.number(), 0, 255);
    const int32_t blue = clampTo(components.number(), 0, 255);
    m_fileTextColor = m_manager.makeColor(red, green, blue, 255);
}

GameWindow* LayoutReader::read(WindowLayoutInfo* info)
{
    // Filled privately and moved to the caller only at the end, so a refused file leaves the
    // caller's info untouched.
    WindowLayoutInfo result;
    int32_t version = 0;
    if (!readVersion(&version)) {
        refuseFile(0, "shorter than its version line");
        return nullptr;
    }
    // Files below version 2 go straight from the version line to their windows.
    if (version < 2) {
        result.initNameString = result.updateNameString = result.shutdownNameString = AsciiString(NoneLayoutName);
    } else if (const char* reason = readLayoutBlock(&result)) {
        refuseFile(m_at, reason);
        return nullptr;
    }

    // The file level. Words that are neither colours, fonts nor windows are ignored one by one.
    while (const std::optional<std::string_view> word = nextWord()) {
        if (*word == "END")
            continue;
        if (isFileColorKeyword(*word)) {
            readFileColor(*word);
        } else if (*word == "FONT") {
            (void)readAssignment();
        } else if (*word == "WINDOW") {
            // Remembered because by the time the end of the text is noticed, the position says
            // nothing about where the unfinished window began.
            const std::size_t start = m_at;
            // A window at file level has no parent.
            m_parents.clear();
            GameWindow* window = readWindowBlock();
            if (m_cutOff) {
                // Nothing half-built stays: the windows read so far go with the file.
                for (GameWindow* made : result.windows)
                    m_manager.winDestroy(made);
                refuseFile(start, "the file ends inside the window that starts here");
                return nullptr;
            }
            // A refused window is simply missing from the list, and the windows after it are still
            // read.
            if (window != nullptr)
                result.windows.push_back(window);
        }
    }
    // Fetched before the result is moved away. A file without usable windows returns null, yet its
    // info is still filled in.
    GameWindow* const first = result.windows.empty() ? nullptr : result.windows.front();
    if (info != nullptr)
        *info = std::move(result);
    return first;
}

// ---- windows ----

void LayoutReader::readKind(WindowBlock& block)
{
    (void)nextWord(); // the keyword is not compared
    // Whether the statement was too long is checked by readWindowBlock after this returns.
    const std::string statement = readAssignment();
    Tokens tokens(statement, DefaultSeparators);
    const std::string_view kind = tokens.next().value_or(std::string_view{}).substr(0, MaxKindChars);
    // Kept for the log line that names an unknown kind.
    block.kindName = std::string(kind);
    // An unknown kind does not stop the reading here. The block is read on to its CHILD or END,
    // where createWindow refuses it.
    for (const KindRow& row : Kinds)
        if (kind == row.name) {
            block.kind = row.style;
            block.knownKind = true;
        }
}

void LayoutReader::readScreenRect(WindowBlock& block, GameWindow* parent)
{
    (void)nextWord(); // the keyword is not compared
    const std::string statement = readAssignment();
    // The "=" is a separator here too, so labels and numbers come apart however the script joins
    // them.
    Tokens tokens(statement, " \t\n\r\v\f,:=");
    // Left, top, right, bottom, then the width and height of the screen the layout was drawn for.
    // A missing or non-numeric value keeps its default, so a script without a creation size counts
    // as 800 x 600.
    std::array<int64_t, 6> values{0, 0, 0, 0, 800, 600};
    for (std::size_t pair = 0; pair < 3; ++pair) {
        // The three pairs are told apart by their order alone.
        tokens.skip(); // the label is not read
        for (std::size_t i = 0; i < 2; ++i)
            if (const std::optional<std::string_view> token = tokens.next())
                if (const std::optional<int64_t> value = parseNumber(*token))
                    values[pair * 2 + i] = *value;
    }
    // The limits keep the scaling and the subtractions below within 32 bits for ordinary display
    // scales.
    const int32_t left = clampTo(values[0], -32768, 32767);
    const int32_t top = clampTo(values[1], -32768, 32767);
    const int32_t right = clampTo(values[2], -32768, 32767);
    const int32_t bottom = clampTo(values[3], -32768, 32767);
    const int32_t createWidth = clampTo(values[4], 0, 65535);
    const int32_t createHeight = clampTo(values[5], 0, 65535);

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t offsetX = 0;
    // Without a display the scale stays 1 and the offset 0, so the script's coordinates are used
    // as they are.
    if (TheDisplay != nullptr)
        TheDisplay->computeCenteredLayout(createWidth, createHeight, &scaleX, &scaleY, &offsetX, nullptr);
    const auto scaled = [](int32_t value, float scale) {
        // The fraction is cut off: 101 at a scale of 1.5 is 151.5 and becomes 151.
        return static_cast<int32_t>(static_cast<float>(value) * scale);
    };
    // Just the horizontal axis has an offset. With a scale of 1.5 and an offset of 240, a left
    // edge of 100 lands at 390.
    block.scaled = IRegion2D{{offsetX + scaled(left, scaleX), scaled(top, scaleY)},
                             {offsetX + scaled(right, scaleX), scaled(bottom, scaleY)}};
    // Compared in the script's own coordinates, before scaling: 0, 0 to 800, 600 in an 800 x 600
    // layout covers everything.
    block.fullScreen = left <= 0 && top <= 0 && right >= createWidth && bottom >= createHeight;
    IRegion2D region = block.scaled;
    if (block.fullScreen) {
        // A window covering the whole layout is stretched to the whole display, so the strips
        // beside the centred layout are covered as well.
        const int32_t width = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : createWidth;
        const int32_t height = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : createHeight;
        region = IRegion2D{{0, 0}, {width, height}};
    }
    int32_t parentX = 0;
    int32_t parentY = 0;
    // Scripts give screen coordinates while windows are placed relative to their parent. A child
    // at 390 in a parent at 240 gets x 150.
    if (parent != nullptr)
        parent->getScreenPosition(&parentX, &parentY);
    block.x = region.lo.x - parentX;
    block.y = region.lo.y - parentY;
    block.width = region.hi.x - region.lo.x;
    block.height = region.hi.y - region.lo.y;
}

void LayoutReader::readFont(WinInstanceData& data, std::string_view statement)
{
    std::string name;
    std::string_view rest = statement;
    const std::size_t open = statement.find('"');
    if (open != std::string_view::npos) {
        // A colon or comma ends the name too, in case the closing quote is missing.
        const std::size_t close = statement.find_first_of("\":,\t\n\r", open + 1);
        name = std::string(
            statement.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1)
                .substr(0, MaxNameChars));
        // Size and bold are searched after the name, so digits in a font name are not taken for
        // the size. Without any end to the name nothing is left, the size reads as 0 and the font
        // stays as it was.
        rest = close == std::string_view::npos ? std::string_view{} : statement.substr(close + 1);
    }
    // The colon is no separator here and stays attached to the label. After the name, ` SIZE: 12
    // BOLD: 1` gives 12 and then true.
    Tokens tokens(rest, " ,\t\n\r");
    const int64_t size = tokens.labelled();
    const bool bold = tokens.flag();
    if (size < MinFontSize || size > MaxFontSize)
        return; // an unusable size keeps the font
    // A font that cannot be found leaves the previous one in place.
    if (GameFont* font = m_manager.findFont(AsciiString(name.c_str()), static_cast<int32_t>(size), bold))
        data.m_font = font;
}

const char* LayoutReader::applyKeyword(WindowBlock& block, std::string_view keyword, std::string_view statement)
{
    WinInstanceData& data = block.data;
    // Names become keys here, and an empty name or a missing key generator gives NAMEKEY_INVALID,
    // which the callback lookups treat as no function.
    const auto key = [](const std::string& name) {
        return (name.empty() || TheNameKeyGenerator == nullptr) ? NAMEKEY_INVALID
                                                                : TheNameKeyGenerator->nameToKey(name.c_str());
    };
    const auto lookUp = [](const AsciiString& label) {
        return TheGameText != nullptr ? TheGameText->lookUpString(label) : UnicodeString();
    };
    const auto function = [&](int32_t table) {
        const NameKeyType nameKey = key(quotedName(statement));
        return (TheFunctionLexicon == nullptr || nameKey == NAMEKEY_INVALID)
                   ? nullptr
                   : TheFunctionLexicon->findFunction(nameKey, table);
    };

    if (keyword == "NAME") {
        const std::string name = quotedName(statement);
        data.m_decoratedNameString = AsciiString(name.c_str());
        // The key of the full name is the window's id, so two windows with the same name get the
        // same id, and a nameless one gets NAMEKEY_INVALID.
        data.m_id = static_cast<int32_t>(key(name));
    } else if (keyword == "STATUS") {
        // Assigned, not added: a second STATUS statement replaces the first.
        data.m_status = bitsFromNames(statement, WindowStatusNames);
    } else if (keyword == "STYLE") {
        // Any kind bits named here are removed again in createWindow.
        data.m_style = bitsFromNames(statement, WindowStyleNames);
    } else if (keyword == "SYSTEMCALLBACK") {
        block.system = reinterpret_cast<WindowSystemCallback>(function(FunctionLexicon::TABLE_GAME_WIN_SYSTEM));
    } else if (keyword == "INPUTCALLBACK") {
        block.input = reinterpret_cast<WindowInputCallback>(function(FunctionLexicon::TABLE_GAME_WIN_INPUT));
    } else if (keyword == "TOOLTIPCALLBACK") {
        block.tooltip = reinterpret_cast<WindowTooltipCallback>(function(FunctionLexicon::TABLE_GAME_WIN_TOOLTIP));
    } else if (keyword == "DRAWCALLBACK") {
        // Draw functions have a lookup of their own in the lexicon, so the shared `function`
        // helper does not serve here.
        const NameKeyType nameKey = key(quotedName(statement));
        block.draw = (TheFunctionLexicon == nullptr || nameKey == NAMEKEY_INVALID)
                         ? nullptr
                         : reinterpret_cast<WindowDrawCallback>(TheFunctionLexicon->findDrawFunction(nameKey));
    } else if (keyword == "FONT") {
        readFont(data, statement);
    } else if (keyword == "HEADERTEMPLATE") {
        // Just the name is stored. Its font is looked up in createWindow, so a FONT statement may
        // come before or after it.
        data.m_headerTemplateName = AsciiString(quotedName(statement).c_str());
    } else if (keyword == "TOOLTIPTEXT") {
        const LabelResult label = quotedLabel(statement, &data.m_tooltipString);
        if (label == LabelResult::TooLong)
            return "a TOOLTIPTEXT label of 128 characters or more";
        // Resolved at once, because the tooltip text belongs to the instance data. The TEXT label
        // below stays a label until the window exists to receive it.
        if (label == LabelResult::Set)
            data.setTooltipText(lookUp(data.m_tooltipString));
    } else if (keyword == "TOOLTIPDELAY") {
        Tokens tokens(statement, DefaultSeparators);
        data.m_tooltipDelay = clampTo(tokens.number(), INT32_MIN, INT32_MAX);
    } else if (keyword == "TEXT") {
        if (quotedLabel(statement, &data.m_textLabelString) == LabelResult::TooLong)
            return "a TEXT label of 128 characters or more";
    } else if (keyword == "TEXTCOLOR") {
        Tokens tokens(statement, DefaultSeparators);
        // One reader for all six colours, so a component left out takes its value from the colour
        // before, across the three states.
        ColorReader colors(tokens);
        for (TextDrawData* text : {&data.m_enabledText, &data.m_disabledText, &data.m_hiliteText}) {
            text->color = colors.next();
            text->borderColor = colors.next();
        }
    } else if (keyword == "ENABLEDDRAWDATA") {
        readLooks(statement, data.m_enabledDrawData);
    } else if (keyword == "DISABLEDDRAWDATA") {
        readLooks(statement, data.m_disabledDrawData);
    } else if (keyword == "HILITEDRAWDATA") {
        readLooks(statement, data.m_hiliteDrawData);
    } else if (keyword == "IMAGEOFFSET") {
        // Two bare numbers without labels, such as "4 -2" for x 4 and y -2.
        Tokens tokens(statement, BlankSeparators);
        data.m_imageOffset.x = clampTo(tokens.number(), -MaxImageOffset, MaxImageOffset);
        data.m_imageOffset.y = clampTo(tokens.number(), -MaxImageOffset, MaxImageOffset);
    } else if (keyword == "TOOLTIP") {
        // The statement's own content is not used; a fixed label supplies the text.
        data.setTooltipText(m_manager.labelToText(AsciiString("Need tooltip translation")));
    } else if (const PartKeyword* part = findPartKeyword(keyword)) {
        // Stored in the manager, not in this window. The look stays in force for later windows,
        // and for later layouts, until another statement for the same part and state replaces it.
        readLooks(statement, m_manager.layoutPartLooks().looks[part->part][part->state]);
    } else {
        applyGadgetKeyword(block, keyword, statement);
    }
    return nullptr;
}

void LayoutReader::applyGadgetKeyword(WindowBlock& block, std::string_view keyword, std::string_view statement)
{
    GadgetRecords& records = block.records;
    // The fields below are read by position, so the order of these reads is the file format and
    // must not be rearranged.
    Tokens tokens(statement, DefaultSeparators);
    if (keyword == "LISTBOXDATA") {
        ListBoxData& list = records.listBox;
        // Clamping to 1..32767 comes before the cast, so a large number cannot wrap to a negative
        // length.
        list.listLength = static_cast<int16_t>(clampTo(tokens.labelled(), 1, 32767));
        list.autoScroll = tokens.flag();
        // Some scripts have a ScrollIfAtEnd field here and others do not, so the next label is
        // read and looked at. If it is that field, its value is taken and the following label
        // skipped; either way the next token is the auto-purge value.
        const std::optional<std::string_view> label = tokens.next();
        list.scrollIfAtEnd = false;
        if (label && equalsNoCase(*label, "ScrollIfAtEnd")) {
            list.scrollIfAtEnd = tokens.number() != 0;
            tokens.skip();
        }
        list.autoPurge = tokens.number() != 0; // the label was read above
        list.scrollBar = tokens.flag();
        list.multiSelect = tokens.flag();
        list.columns = static_cast<int16_t>(clampTo(tokens.labelled(), 1, 64));
        list.columnWidthPercent.clear();
        // Column widths are present in the statement only when there are several columns. One
        // percentage is stored per column, 0 for a missing one, which satisfies the count check in
        // createListBox.
        if (list.columns > 1)
            for (int32_t column = 0; column < list.columns; ++column)
                list.columnWidthPercent.push_back(clampTo(tokens.labelled(), 0, 100));
        list.forceSelect = tokens.flag();
        // Pixel widths are worked out in createListBox, once the scroll bar's width is known.
        list.columnWidth.clear();
    } else if (keyword == "COMBOBOXDATA") {
        ComboBoxData& combo = records.comboBox;
        combo.isEditable = tokens.flag();
        // These limits and filters reach the edit box through the temporary record that
        // createGadgetOfKind builds.
        combo.maxChars = clampTo(tokens.labelled(), 0, 32767);
        combo.maxDisplay = clampTo(tokens.labelled(), 0, 32767);
        combo.asciiOnly = tokens.flag();
        combo.lettersAndNumbers = tokens.flag();
    } else if (keyword == "SLIDERDATA") {
        SliderData& slider = records.slider;
        slider.minVal = clampTo(tokens.labelled(), -MaxSliderValue, MaxSliderValue);
        slider.maxVal = clampTo(tokens.labelled(), -MaxSliderValue, MaxSliderValue);
        // An empty or reversed range is given a width of one: 10 to 5 becomes 10 to 11. The clamps
        // above rule out an overflow in the addition.
        if (slider.maxVal <= slider.minVal)
            slider.maxVal = slider.minVal + 1;
    } else if (keyword == "RADIOBUTTONDATA") {
        // Completes half of the record; the screen that the group belongs to is filled in by
        // createGadgetOfKind from the window's name.
        records.radioButton.group = clampTo(tokens.labelled(), INT32_MIN, INT32_MAX);
    } else if (keyword == "STATICTEXTDATA") {
        records.staticText.centeredX = tokens.flag();
        // The statement decides horizontal centring only. The remaining fields get these fixed
        // values.
        records.staticText.centeredY = true;
        records.staticText.xOffset = 7;
        records.staticText.yOffset = 7;
    } else if (keyword == "TEXTENTRYDATA") {
        TextEntryData& entry = records.textEntry;
        entry.maxTextLen = static_cast<int16_t>(clampTo(tokens.labelled(), 0, 32767));
        entry.secretText = tokens.flag();
        entry.numericalOnly = tokens.flag();
        entry.alphaNumericalOnly = tokens.flag();
        entry.asciiOnly = tokens.flag();
    } else if (keyword == "TABCONTROLDATA") {
        TabControlData& tabs = records.tabControl;
        tabs.tabOrientation = clampTo(tokens.labelled(), INT32_MIN, INT32_MAX);
        tabs.tabEdge = clampTo(tokens.labelled(), INT32_MIN, INT32_MAX);
        tabs.tabWidth = clampTo(tokens.labelled(), 0, 65535);
        tabs.tabHeight = clampTo(tokens.labelled(), 0, 65535);
        // Limited to the number of panes the record has room for.
        tabs.tabCount = clampTo(tokens.labelled(), 0, MAX_TAB_PANES);
        tabs.paneBorder = clampTo(tokens.labelled(), 0, 65535);
        const int64_t count = tokens.labelled();
        // The count comes from the script unclamped, but the loop stops as soon as the statement
        // has no more tokens, so a huge count costs no more than the statement's length.
        for (int64_t i = 0; i < count; ++i) {
            const std::optional<std::string_view> label = tokens.next();
            if (!label)
                break; // no more flags in the statement
            const bool disabled = tokens.number() != 0;
            // Flags beyond the last pane are read past and not stored.
            if (i < MAX_TAB_PANES)
                tabs.subPaneDisabled[i] = disabled;
        }
    }
}

void LayoutReader::applyOldDataLine(WindowBlock& block, std::string_view statement)
{
    GadgetRecords& records = block.records;
    Tokens tokens(statement, BlankSeparators);
    // The DATA keyword does not say which gadget it is for, so the window's kind decides how the
    // bare, unlabelled numbers are taken. This works because the kind is read first in a block.
    switch (block.kind) {
    case GWS_VERT_SLIDER:
    case GWS_HORZ_SLIDER:
        // The record is reset first, so nothing from an earlier statement of the same block mixes
        // with this one.
        records.slider = SliderData{};
        records.slider.minVal = clampTo(tokens.number(), -MaxSliderValue, MaxSliderValue);
        // Equal ends are not corrected here; createSlider widens them, so "0 0" ends up as 0 to 1.
        records.slider.maxVal = clampTo(tokens.number(), -MaxSliderValue, MaxSliderValue);
        break;
    case GWS_SCROLL_LISTBOX:
        records.listBox = ListBoxData{};
        records.listBox.listLength = static_cast<int16_t>(clampTo(tokens.number(), 1, 32767));
        records.listBox.autoScroll = tokens.number() != 0;
        records.listBox.autoPurge = tokens.number() != 0;
        records.listBox.scrollBar = tokens.number() != 0;
        records.listBox.multiSelect = tokens.number() != 0;
        records.listBox.forceSelect = tokens.number() != 0;
        // This form has no columns field, so such a list has one column and needs no percentages.
        records.listBox.columns = 1;
        break;
    case GWS_ENTRY_FIELD: {
        records.textEntry = TextEntryData{};
        records.textEntry.maxTextLen = static_cast<int16_t>(clampTo(tokens.number(), 0, 32767));
        // The second value is passed over so that the ones after it are read from their right
        // places.
        tokens.skip();
        records.textEntry.secretText = tokens.number() != 0;
        // One number chooses among three filters that exclude each other: 2, for instance, sets
        // alphaNumericalOnly alone. Any other number than 1, 2 or 3 sets none.
        const int64_t characters = tokens.number();
        records.textEntry.numericalOnly = characters == 1;
        records.textEntry.alphaNumericalOnly = characters == 2;
        records.textEntry.asciiOnly = characters == 3;
        break;
    }
    // Just the one field is changed; the rest of the record keeps its values.
    case GWS_STATIC_TEXT: records.staticText.centeredX = tokens.number() != 0; break;
    case GWS_RADIO_BUTTON: records.radioButton.group = clampTo(tokens.number(), INT32_MIN, INT32_MAX); break;
    default: break;
    }
}

GameWindow* LayoutReader::readWindowBlock()
{
    // Taken once at the start. Reading children pushes and pops the parent stack, but this
    // window's own parent stays the same throughout.
    GameWindow* const parentWindow = parent();
    WindowBlock block;
    block.start = m_at;
    block.data.init();
    // The file's text colour is the starting value; a TEXTCOLOR statement in the block replaces
    // it.
    for (TextDrawData* text : {&block.data.m_enabledText, &block.data.m_disabledText, &block.data.m_hiliteText})
        text->color = text->borderColor = m_fileTextColor;
    block.data.m_font = nullptr;

    // Null until CHILD or END creates the window. The two failure helpers below use it to decide
    // whether there is something to destroy.
    GameWindow* window = nullptr;
    // A failing statement is named by its own line, any other failure by the window's.
    const auto fail = [&](std::string_view reason, bool atStatement = false) -> GameWindow* {
        // Covers failures after CHILD, when the window already exists and must not be left behind
        // in the manager.
        if (window != nullptr)
            m_manager.winDestroy(window);
        refuseWindow(block, atStatement ? m_statementStart : block.start, reason);
        return nullptr;
    };
    const auto cutOff = [&]() -> GameWindow* {
        if (window != nullptr)
            m_manager.winDestroy(window);
        // No log line here: each enclosing window unwinds through this path, and read writes a
        // single line for the file.
        m_cutOff = true;
        return nullptr;
    };
    constexpr const char* Overlong = "a statement longer than 2047 bytes";
    const auto notCreated = [&]() -> std::string {
        return block.knownKind ? std::string("the window manager could not create it")
                               : "an unknown kind \"" + block.kindName + "\"";
    };

    // The kind and the rectangle are expected first, in this order. The kind must be known before
    // any gadget keyword can be judged.
    readKind(block);
    if (m_overlong)
        return fail(Overlong, true);
    readScreenRect(block, parentWindow);
    if (m_overlong)
        return fail(Overlong, true);

    while (const std::optional<std::string_view> word = nextWord()) {
        if (isWindowKeyword(*word)) {
            const std::string keyword(*word);
            // The statement is consumed before its keyword is checked against the kind, so a
            // skipped keyword leaves no words behind.
            const std::string statement = readAssignment();
            if (m_overlong)
                return fail(Overlong, true);
            bool isGadgetKeyword = false;
            if (!gadgetKeywordFits(keyword, block.kind, &isGadgetKeyword))
                continue;
            // A reason returned here concerns this statement, so its own line is logged, not the
            // window's.
            if (const char* reason = applyKeyword(block, keyword, statement))
                return fail(reason, true);
        } else if (*word == "DATA") {
            const std::string statement = readAssignment();
            if (m_overlong)
                return fail(Overlong, true);
            applyOldDataLine(block, statement);
        } else if (*word == "END") {
            // The window exists already when it had a CHILD section; then END merely closes the
            // block.
            if (window != nullptr)
                return window;
            // Without children, this is the moment of creation.
            window = createWindow(block, parentWindow, false);
            if (window == nullptr)
                return fail(notCreated());
            return window;
        } else if (*word == "CHILD") {
            if (window != nullptr)
                return fail("a second CHILD");
            // Created before the children are read, because they need it as their parent and take
            // their positions relative to it.
            window = createWindow(block, parentWindow, true);
            if (window == nullptr)
                return fail(notCreated());
            const char* reason = readChildWindows(window);
            // Checked before the reason, since readChildWindows returns null both on success and
            // when the text ended.
            if (m_cutOff)
                return cutOff();
            if (reason != nullptr)
                return fail(reason);
        } else {
            (void)readStatement(); // the rest of an unknown keyword's statement
            // An unknown keyword is skipped with its statement up to the ";", so scripts with
            // extra keywords still load; just an overlong one fails the window.
            if (m_overlong)
                return fail(Overlong, true);
        }
    }
    // The text ended before END. This destroys the window, if there is one, and leads to the
    // refusal of the file.
    return cutOff();
}

GameWindow* LayoutReader::createWindow(WindowBlock& block, GameWindow* parentWindow, bool withChildren)
{
    if (!block.knownKind)
        return nullptr;
    WinInstanceData& data = block.data;
    // The template's font takes precedence over the FONT statement, but only for windows that have
    // no CHILD section. If the template has no font, the earlier one stays.
    if (!withChildren && TheHeaderTemplateManager != nullptr && !data.m_headerTemplateName.isEmpty())
        if (GameFont* font = TheHeaderTemplateManager->getFontFromTemplate(data.m_headerTemplateName))
            data.m_font = font;

    int32_t x = block.x, y = block.y, width = block.width, height = block.height;
    const Image* firstImage = data.m_enabledDrawData[0].image;
    // A full-screen window whose first enabled image is MainMenuRuler goes back to the scaled
    // rectangle, so the image stays aligned with the centred layout instead of being stretched.
    // The one score-screen window named here is exempt.
    if (block.fullScreen && !equalsNoCase(data.m_decoratedNameString.str(), "ScoreScreen.wnd:ParentScoreScreen") &&
        firstImage != nullptr && equalsNoCase(firstImage->getName().str(), "MainMenuRuler")) {
        int32_t parentX = 0;
        int32_t parentY = 0;
        if (parentWindow != nullptr)
            parentWindow->getScreenPosition(&parentX, &parentY);
        x = block.scaled.lo.x - parentX;
        y = block.scaled.lo.y - parentY;
        width = block.scaled.hi.x - block.scaled.lo.x;
        height = block.scaled.hi.y - block.scaled.lo.y;
    }
    // Written back because createGadgetOfKind takes the rectangle from the block.
    block.x = x, block.y = y, block.width = width, block.height = height;

    // Mouse tracking and other non-kind bits survive. A check box whose STYLE names
    // GWS_PUSH_BUTTON ends with GWS_CHECK_BOX instead, which createGadgetWindow then accepts.
    data.m_style = (data.m_style & ~KindStyleBits) | block.kind;
    GameWindow* window = nullptr;
    // These two kinds have no gadget creator, so the window is made directly, with the script's
    // system callback passed in from the start.
    if (block.kind == GWS_USER_WINDOW || block.kind == GWS_TAB_PANE) {
        window = m_manager.winCreate(parentWindow, data.m_status, x, y, width, height, block.system, &data);
        if (window != nullptr)
            window->setInstanceData(&data);
    } else {
        window = createGadgetOfKind(block, parentWindow);
    }
    if (window == nullptr)
        return nullptr;

    window->setId(data.m_id);
    // Set after creation, so a script's callback takes the place of the one the gadget creator
    // installed. A callback that is null leaves the gadget's own.
    if (block.system != nullptr)
        window->setSystemFunction(block.system);
    if (block.input != nullptr)
        window->setInputFunction(block.input);
    if (block.tooltip != nullptr)
        window->setTooltipFunction(block.tooltip);
    if (block.draw != nullptr)
        window->setDrawFunction(block.draw);
    applyLabelText(window, data);
    // Sent last, when the id, callbacks and text are in place, because the parent's callback may
    // look the child up or load another layout.
    if (parentWindow != nullptr)
        m_manager.sendInputMessage(parentWindow, WMSG_CHILD_CREATED, static_cast<WindowMsgData>(window->getId()), 0);
    return window;
}

GameWindow* LayoutReader::createGadgetOfKind(WindowBlock& block, GameWindow* parentWindow)
{
    WinInstanceData& data = block.data;
    GadgetRecords& records = block.records;
    const uint32_t status = data.m_status;
    const int32_t x = block.x, y = block.y, w = block.width, h = block.height;
    GameFont* const font = data.m_font;
    GameWindow* window = nullptr;
    switch (block.kind) {
    case GWS_PUSH_BUTTON:
        window = m_manager.createPushButton(parentWindow, status, x, y, w, h, &data, font, false);
        break;
    case GWS_CHECK_BOX: window = m_manager.createCheckBox(parentWindow, status, x, y, w, h, &data, font, false); break;
    case GWS_RADIO_BUTTON: {
        std::string_view name = data.m_decoratedNameString.str();
        // The screen is the part of the name before the colon: "Options.wnd:Low" gives
        // "Options.wnd". Without a colon the whole name is used, in both cases up to 63
        // characters. Equal group numbers on different screens thus get different screen keys.
        name = name.substr(0, std::min(name.find(':'), MaxScreenKeyChars));
        records.radioButton.screen =
            TheNameKeyGenerator != nullptr
                ? static_cast<int32_t>(TheNameKeyGenerator->nameToKey(std::string(name).c_str()))
                : 0;
        window =
            m_manager.createRadioButton(parentWindow, status, x, y, w, h, &data, &records.radioButton, font, false);
        break;
    }
    case GWS_TAB_CONTROL:
        window = m_manager.createTabControl(parentWindow, status, x, y, w, h, &data, &records.tabControl, font, false);
        break;
    case GWS_VERT_SLIDER:
    case GWS_HORZ_SLIDER:
        window = m_manager.createSlider(parentWindow, status, x, y, w, h, &data, &records.slider, font, false);
        break;
    case GWS_SCROLL_LISTBOX:
        window = m_manager.createListBox(parentWindow, status, x, y, w, h, &data, &records.listBox, font, false);
        break;
    case GWS_COMBO_BOX: {
        ComboBoxData& combo = records.comboBox;
        // The parts' records are locals lent to the combo box's record for the length of the call,
        // so they must stay in the same scope as the creation below.
        TextEntryData entry;
        // The limit keeps the value inside 16 bits before the cast.
        entry.maxTextLen = static_cast<int16_t>(std::min(combo.maxChars, 32767));
        entry.asciiOnly = combo.asciiOnly;
        entry.alphaNumericalOnly = combo.lettersAndNumbers;
        ListBoxData list;
        list.listLength = 10;
        list.columns = 1;
        list.scrollBar = true;
        list.forceSelect = true;
        combo.entryData = &entry;
        combo.listBoxData = &list;
        window = m_manager.createComboBox(parentWindow, status, x, y, w, h, &data, &combo, font, false);
        // Cleared because both locals end with this case, and the block's record would otherwise
        // keep pointing at them.
        combo.entryData = nullptr; // both are copied by the creation
        combo.listBoxData = nullptr;
        break;
    }
    case GWS_ENTRY_FIELD:
        window = m_manager.createTextEntry(parentWindow, status, x, y, w, h, &data, &records.textEntry, font, false);
        break;
    case GWS_STATIC_TEXT:
        window = m_manager.createStaticText(parentWindow, status, x, y, w, h, &data, &records.staticText, font, false);
        break;
    case GWS_PROGRESS_BAR:
        window = m_manager.createProgressBar(parentWindow, status, x, y, w, h, &data, font, false);
        break;
    default: break;
    }
    // The thumb, scroll buttons and combo-box parts exist only after the creation, so their looks
    // are applied here.
    if (window != nullptr)
        applyPartLooks(window, block.kind);
    return window;
}

void LayoutReader::applyPartLooks(GameWindow* window, uint32_t kind)
{
    const LayoutPartLooks& parts = m_manager.layoutPartLooks();
    // Copies one part's looks for all three states into its instance data. A missing part is
    // passed over, for instance the buttons of a list without a scroll bar.
    const auto give = [&](GameWindow* part, LayoutPartLook look) {
        if (part == nullptr)
            return;
        WinInstanceData* data = part->getInstanceData();
        std::copy_n(parts.looks[look][0], WinInstanceData::MAX_DRAW_DATA, data->m_enabledDrawData);
        std::copy_n(parts.looks[look][1], WinInstanceData::MAX_DRAW_DATA, data->m_disabledDrawData);
        std::copy_n(parts.looks[look][2], WinInstanceData::MAX_DRAW_DATA, data->m_hiliteDrawData);
    };
    const auto giveListParts = [&](GameWindow* listBox) {
        const ListBoxData* list = gadgetRecord<ListBoxData>(listBox);
        if (list == nullptr)
            return;
        give(gadgetPart(list->upButton), LAYOUT_PART_LISTBOX_UP_BUTTON);
        give(gadgetPart(list->downButton), LAYOUT_PART_LISTBOX_DOWN_BUTTON);
        GameWindow* slider = gadgetPart(list->slider);
        give(slider, LAYOUT_PART_LISTBOX_SLIDER);
        // The thumb is the child that createSlider made; it has a look of its own, shared with
        // free-standing sliders.
        if (slider != nullptr)
            give(slider->getFirstChild(), LAYOUT_PART_SLIDER_THUMB);
    };
    if (kind == GWS_VERT_SLIDER || kind == GWS_HORZ_SLIDER) {
        give(window->getFirstChild(), LAYOUT_PART_SLIDER_THUMB);
    } else if (kind == GWS_SCROLL_LISTBOX) {
        giveListParts(window);
    } else if (kind == GWS_COMBO_BOX) {
        const ComboBoxData* combo = gadgetRecord<ComboBoxData>(window);
        if (combo == nullptr)
            return;
        give(gadgetPart(combo->dropDownButton), LAYOUT_PART_COMBOBOX_DROP_DOWN_BUTTON);
        give(gadgetPart(combo->editBox), LAYOUT_PART_COMBOBOX_EDIT_BOX);
        GameWindow* listBox = gadgetPart(combo->listBox);
        give(listBox, LAYOUT_PART_COMBOBOX_LIST_BOX);
        // The list inside a combo box takes the same button, slider and thumb looks as any other
        // list box; just its own background has separate keywords.
        giveListParts(listBox);
    }
}

void LayoutReader::applyLabelText(GameWindow* window, const WinInstanceData& data)
{
    // Without a label the text is left as the creation made it.
    if (data.m_textLabelString.isEmpty())
        return;
    const uint32_t style = window->getStyle();
    if ((style & GWS_ENTRY_FIELD) != 0) {
        // A text entry keeps its text in its own record, and it gets it through labelToText, as
        // sendLabelText does.
        textEntryPut(window, m_manager.labelToText(data.m_textLabelString));
        return;
    }
    // Without the game-text service the text is empty, not the label itself.
    const UnicodeString text =
        TheGameText != nullptr ? TheGameText->lookUpString(data.m_textLabelString) : UnicodeString();
    // These kinds take their text through setGadgetText. The others, such as list boxes and user
    // windows, keep it as ordinary window text.
    if ((style & (GWS_PUSH_BUTTON | GWS_RADIO_BUTTON | GWS_CHECK_BOX | GWS_STATIC_TEXT)) != 0)
        setGadgetText(window, text);
    else
        window->setText(text);
}

const char* LayoutReader::readChildWindows(GameWindow* parentWindow)
{
    const bool tabControl = (parentWindow->getStyle() & GWS_TAB_CONTROL) != 0;
    // createTabControl has already made default panes. They are removed because the script brings
    // its own, and keeping both would leave extra panes among the children.
    if (tabControl)
        while (GameWindow* pane = parentWindow->getFirstChild()) {
            m_manager.winDestroy(pane);
            // If the destroyed pane is still the first child, the loop would ask for it forever,
            // so it stops.
            if (parentWindow->getFirstChild() == pane)
                break; // still linked: nothing more to take away
        }
    // Tested before the push: with 9 parents on the stack, a tenth is refused. This also bounds
    // the recursion between this method and readWindowBlock.
    if (static_cast<int32_t>(m_parents.size()) >= MaxParents)
        return "children nested deeper than 9 parents";
    m_parents.push_back(parentWindow);
    // Popped on every way out, so a failing child never leaves its parent as the parent of what
    // the file says next.
    struct PopParent {
        std::vector<GameWindow*>& parents;
        ~PopParent() { parents.pop_back(); }
    } pop{m_parents};

    while (const std::optional<std::string_view> word = nextWord()) {
        // Either word closes the section. If it was closed by ENDALLCHILDREN, the parent's own END
        // follows and is read by readWindowBlock.
        if (*word == "ENDALLCHILDREN" || *word == "END") {
            // Done when all children are present, so that the control's record refers to the panes
            // the script made.
            if (tabControl)
                tabControlCollectPanes(parentWindow);
            return nullptr;
        }
        if (isFileColorKeyword(*word)) {
            // Takes effect for the children that follow, and for later windows of the file, since
            // the colour is not restored afterwards.
            readFileColor(*word);
        } else if (*word == "WINDOW") {
            const GameWindow* child = readWindowBlock();
            // Tested before the null check, because a child cut off by the end of the text is null
            // too and must not be reported as refused.
            if (m_cutOff)
                return nullptr;
            // One refused child fails its parent, and that failure passes upward in the same way,
            // so a top-level window is kept only with its children complete.
            if (child == nullptr)
                return "a child window was refused";
        }
    }
    m_cutOff = true; // the file ended inside the children
    return nullptr;
}

} // namespace

GameWindow* GameWindowManager::loadWindowText(std::string_view text, WindowLayoutInfo* info, std::string_view source)
{
    // A new reader per call, so a layout loaded from within a window callback does not disturb the
    // position or parents of the one being read.
    LayoutReader reader(*this, text, source);
    return reader.read(info);
}

GameWindow* GameWindowManager::loadWindowFile(const AsciiString& fileName, WindowLayoutInfo* info)
{
    std::string path = fileName.str();
    // Just a backslash counts as a folder separator: "Main.wnd" becomes "Window\Main.wnd", while a
    // name that has one is used unchanged.
    const bool bare = path.find('\\') == std::string::npos;
    if (bare)
        path = "Window\\" + path;
    // The length is checked after the folder was added, so the limit for a bare name includes the
    // 7 characters of "Window\".
    if (path.size() > (bare ? 260u : 259u) || TheFileSystem == nullptr)
        return nullptr;
    File* file = TheFileSystem->openFile(path, File::READ | File::BINARY);
    if (file == nullptr)
        return nullptr;
    std::size_t bytes = 0;
    // Reads and closes in one call, so the file pointer must not be used or closed afterwards.
    const std::unique_ptr<char[]> content = file->readEntireAndClose(&bytes);
    if (content == nullptr)
        return nullptr;
    // The reader works on views of this buffer and of the path, both of which live until the call
    // returns. The path is what log lines show as the file.
    return loadWindowText(std::string_view(content.get(), bytes), info, path);
}

// The layout returned belongs to the caller; null means that loading failed and that the object
// has already been deleted.
WindowLayout* GameWindowManager::loadLayout(const AsciiString& fileName)
{
    auto* layout = new WindowLayout;
    if (!layout->load(fileName)) {
        delete layout;
        return nullptr;
    }
    return layout;
}
