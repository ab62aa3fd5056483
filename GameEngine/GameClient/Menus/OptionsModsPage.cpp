/*
 * Lists the player's mods in a window of rows and turns the edited list into a change of the
 * Mods.Active setting. All functions share one page state, which holds the entries, the windows
 * and the scroll position. Building the page reads the setting and the mods folder and creates the
 * windows; a refresh then writes the entries into them. A button press first takes the check boxes
 * back into the entries, then scrolls, selects or swaps, and refreshes. Recording compares the
 * list's text with the text at the start and hands a difference to the caller's recorder.
 */
#include "GameEngine/GameClient/Menus/OptionsModsPage.h"
#include "GameEngine/Network/Lobby/LobbyText.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/Menus/OptionsPages.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Bounds both the row array in the page state and the row count computed in buildModsPage, so the
// two stay in step.
constexpr int32_t MaxRows = 9;
constexpr const char* ModsPrefix = "OptionsMenu.wnd:";

struct ModEntry {
    AsciiString name;
    UnicodeString displayName;
    UnicodeString stateText;
    UnicodeString description;
    bool enabled = false;
    // False locks the check box: takeChecks leaves such an entry's enabled flag alone. A mod that
    // is active but not found keeps true, so the player can still switch it off.
    bool available = true;
};

struct ModsRow {
    GameWindow* check = nullptr;
    GameWindow* state = nullptr;
    GameWindow* up = nullptr;
    GameWindow* down = nullptr;
};

struct ModsPageState {
    bool built = false;
    std::vector<ModEntry> entries;
    // The list came from the command line: it is shown, but cannot be switched, reordered or
    // recorded.
    bool forced = false;
    // The list text that recordModsChange compares with, so an untouched page records nothing.
    AsciiString initialText;
    int32_t rowCount = 0;
    // Index of the entry in the top row; row i shows entry firstRow + i.
    int32_t firstRow = 0;
    // Index into entries, not a row number, so it survives scrolling; -1 when no mod is chosen.
    int32_t selected = -1;
    int32_t rowTop = 0;
    int32_t rowStep = 0;
    // Set while refreshModsPage writes to the windows; it blocks a nested refresh and makes
    // handleModsPageButton leave the state alone.
    bool refreshing = false;
    std::array<ModsRow, MaxRows> rows{};
    GameWindow* previous = nullptr;
    GameWindow* next = nullptr;
    GameWindow* description = nullptr;
    GameWindow* folder = nullptr;
    GameWindow* back = nullptr;
};

ModsPageState& page()
{
    static ModsPageState state;
    return state;
}

// Row windows get their row number at the end, so "CheckMod" with row 2 becomes
// "OptionsMenu.wnd:CheckMod2". The default of -1 adds no number.
AsciiString windowName(const char* name, int32_t row = -1)
{
    std::string full = std::string(ModsPrefix) + name;
    if (row >= 0)
        full += std::to_string(row);
    return AsciiString(full.c_str());
}

// Empty when there is no global data or no user data folder; buildList then finds no mods and the
// folder button opens nothing.
std::string userModsFolder()
{
    const std::string userData = TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : "";
    return userData.empty() ? std::string() : Os::joinPath(userData, "Mods");
}

// The state text of the file system's first problem with that mod ("%d": the problem's number).
UnicodeString problemText(const std::vector<ModProblem>& problems, const AsciiString& name)
{
    // Indexed by the problem's kind, so the order of the labels must follow the values of that
    // field.
    static constexpr const char* Labels[] = {"ORV:ModsStateMissing",    "ORV:ModsStateOtherGame",
                                             "ORV:ModsStateUnreadable", "ORV:ModsStatePartial",
                                             "ORV:ModsStatePackage",    "ORV:ModsStateManifest"};
    for (const ModProblem& problem : problems) {
        if (!Os::equalsIgnoringAsciiCase(problem.modName.str(), name.str()))
            continue;
        // A kind outside the table ends the search with an empty text, even if a later problem
        // names the same mod.
        if (problem.kind < 0 || problem.kind >= static_cast<int>(std::size(Labels)))
            return UnicodeString();
        UnicodeString text;
        text.format(menuText(Labels[problem.kind]), problem.number);
        return text;
    }
    return UnicodeString();
}

std::vector<ModProblem> modProblems()
{
    return TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->getModProblems() : std::vector<ModProblem>();
}

// Makes the entry for a listed or found mod, switched off; buildList switches on the active ones.
// A null mod means the name is in the setting but no folder matched it.
ModEntry entryFor(const AsciiString& name, const FoundMod* mod, const std::vector<ModProblem>& problems)
{
    ModEntry entry;
    entry.name = name;
    if (mod == nullptr) {
        entry.displayName = modText(name);
        entry.stateText = menuText("ORV:ModsStateMissing");
        return entry;
    }
    std::string shown = mod->displayName.str();
    if (!mod->version.isEmpty())
        shown += std::string(" ") + mod->version.str();
    entry.displayName = modText(AsciiString(shown.c_str()));
    const int thisGame = isExpansionBuild() ? MOD_GAME_EXPANSION : MOD_GAME_BASE;
    // A mod for the other game becomes unavailable, so buildList leaves it off and it drops out of
    // the list text.
    if (mod->game != MOD_GAME_ANY && mod->game != thisGame) {
        entry.available = false;
        entry.stateText = menuText("ORV:ModsStateOtherGame");
    } else {
        entry.stateText = problemText(problems, mod->name);
        // A problem reported by the file system comes first; the mod's own problems give the state
        // only when that left the text empty.
        if (entry.stateText.isEmpty() && !mod->problems.isEmpty())
            entry.stateText = menuText("ORV:ModsStateManifest");
    }
    entry.description = modDescriptionText(mod->description, mod->author);
    return entry;
}

// Joins the names of the enabled entries in list order, so moving a mod past a disabled one leaves
// the text unchanged.
AsciiString listText()
{
    std::vector<AsciiString> names;
    for (const ModEntry& entry : page().entries)
        if (entry.enabled)
            names.push_back(entry.name);
    return joinModList(names);
}

// Fills the entries afresh: the active mods first, then the other mods found, switched off. A list
// from the command line is taken as it is, without a scan of the mods folder.
void buildList()
{
    ModsPageState& state = page();
    state.entries.clear();
    const SettingsStore& store = SettingsStore::instance();
    state.forced = store.isFromCommandLine("Mods.Active");
    const std::string active = store.getValue("Mods.Active");
    const std::vector<AsciiString> names = splitModList(active);
    const std::vector<ModProblem> problems = modProblems();
    if (state.forced) {
        for (const AsciiString& name : names) {
            // A name here may be a path, and its last part is shown: "/games/mods/Big/" loses the
            // closing slash and becomes "Big". Both kinds of slash count.
            std::string path = name.str();
            while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
                path.pop_back();
            const std::size_t slash = path.find_last_of("\\/");
            ModEntry entry;
            entry.name = AsciiString((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
            entry.displayName = modText(entry.name);
            entry.stateText = problemText(problems, entry.name);
            entry.enabled = true;
            entry.available = false;
            state.entries.push_back(entry);
        }
        state.initialText = AsciiString(active.c_str());
        return;
    }
    const std::string folder = userModsFolder();
    const std::vector<FoundMod> found = folder.empty() ? std::vector<FoundMod>() : scanModFolders(folder);
    for (const ActiveModPair& pair : pairActiveMods(found, names, MOD_GAME_ANY)) {
        ModEntry entry = entryFor(pair.name, pair.mod, problems);
        // Active mods start switched on, except those for the other game.
        entry.enabled = entry.available;
        state.entries.push_back(entry);
    }
    for (const FoundMod& mod : found) {
        // Compared without regard to case, so an active "big" and a folder "Big" do not give two
        // entries.
        const bool active = std::any_of(names.begin(), names.end(), [&](const AsciiString& name) {
            return Os::equalsIgnoringAsciiCase(name.str(), mod.name.str());
        });
        if (!active)
            state.entries.push_back(entryFor(mod.name, &mod, problems));
    }
    // Taken from the entries rather than from the stored text, so a difference in spelling, or a
    // mod for the other game left out above, does not count as a change by the player.
    state.initialText = listText();
}

// The rows' check boxes into the list (the player's switches).
void takeChecks()
{
    ModsPageState& state = page();
    // Only the rows on screen are read. This must run before firstRow or the order of the entries
    // changes, because afterwards the same row stands for another entry.
    const auto count = static_cast<int32_t>(state.entries.size());
    for (int32_t i = 0; i < state.rowCount; ++i) {
        const int32_t e = state.firstRow + i;
        if (e >= count || state.rows[i].check == nullptr)
            continue;
        ModEntry& entry = state.entries[static_cast<std::size_t>(e)];
        if (entry.available && !state.forced)
            entry.enabled = checkBoxIsChecked(state.rows[i].check);
    }
}

void show(GameWindow* window, bool shown)
{
    if (window != nullptr)
        window->hide(!shown);
}

void enable(GameWindow* window, bool on)
{
    if (window != nullptr)
        window->enable(on);
}

void setY(GameWindow* window, int32_t y)
{
    if (window == nullptr)
        return;
    int32_t x = 0, oldY = 0;
    window->getPosition(&x, &oldY);
    window->setPosition(x, y);
}

} // namespace

UnicodeString modText(const AsciiString& utf8)
{
    const std::u16string wide = Os::widenPath(std::string_view(utf8.str(), static_cast<std::size_t>(utf8.getLength())));
    return UnicodeString(wide.c_str(), static_cast<int>(wide.size()));
}

// Puts the author on a line below the description, or alone when there is no description. With a
// label reading "by %s", the author Ann and the description "Big maps" give "Big maps", a line
// break and "by Ann".
UnicodeString modDescriptionText(const AsciiString& description, const AsciiString& author)
{
    UnicodeString text = modText(description);
    if (author.isEmpty())
        return text;
    if (!text.isEmpty())
        text.concat(u"\n");
    // The author is put in place of "%s" as text: a mod's texts are never formats.
    std::u16string line = menuText("ORV:ModsAuthor").str();
    const std::u16string authorText = modText(author).str();
    // A label without "%s" still shows the author, after a space at its end.
    const std::size_t at = line.find(u"%s");
    if (at != std::u16string::npos)
        line.replace(at, 2, authorText);
    else
        line += u" " + authorText;
    text.concat(UnicodeString(line.c_str(), static_cast<int>(line.size())));
    return text;
}

UnicodeString modsDisplayText(const AsciiString& list)
{
    return modListDisplayText(list, menuText("ORV:ModsNoneShort"));
}

// Counts the entries' flags, not the check boxes, so a switch shows here once takeChecks has run.
// After a reset both numbers are 0.
UnicodeString modsSummaryText()
{
    const ModsPageState& state = page();
    const auto enabled =
        std::count_if(state.entries.begin(), state.entries.end(), [](const ModEntry& entry) { return entry.enabled; });
    UnicodeString text;
    text.format(menuText("ORV:ModsSummary"), static_cast<int>(state.entries.size()), static_cast<int>(enabled));
    return text;
}

// Starts from an empty state, so edits not yet recorded are lost. The row texts, the visibility
// and the final heights come from refreshModsPage, which has to be called afterwards.
void buildModsPage(const ModsPageLayout& layout, const ModsPageRegister& registerWindow)
{
    resetModsPage();
    ModsPageState& state = page();
    buildList();
    state.built = true;
    // Passes a created window to the caller's register function and returns it for storing. A null
    // window is not registered but is still stored, which is why the later code checks for null.
    const auto put = [&](GameWindow* window, int32_t kind) {
        if (window != nullptr && registerWindow)
            registerWindow(window, kind);
        return window;
    };
    const int32_t width = layout.right - layout.left;
    const int32_t gap = layout.gap;
    const int32_t rowHeight = layout.rowHeight;
    state.rowStep = rowHeight + gap;
    const AsciiString title("ORV:ModsTitle");
    put(staticTextCreateFromTemplate(layout.headerTemplate, layout.parent, windowName("HeaderMods"), layout.left,
                                     layout.top, width, layout.headerHeight, &title),
        1);
    state.rowTop = layout.top + layout.headerHeight + gap;
    // Five row heights and four gaps stay free for the previous and next buttons, the two-row
    // description and the bottom buttons. With rowTop 130, bottom 400, row height 20 and gap 4,
    // 154 remain, and 154 / 24 gives 6 rows. One row is made even when the space is too short.
    state.rowCount = std::clamp((layout.bottom - 5 * rowHeight - 4 * gap - state.rowTop) / state.rowStep, 1, MaxRows);
    const int32_t f = width / 9;
    const int32_t l = 3 * width / 10;
    const AsciiString up("ORV:ModsUp"), down("ORV:ModsDown"), none;
    for (int32_t i = 0; i < state.rowCount; ++i) {
        const int32_t y = state.rowTop + i * state.rowStep;
        ModsRow& row = state.rows[static_cast<std::size_t>(i)];
        // The check box gets what the other columns leave. For width 900 and gap 4, the two
        // buttons take 100 each and the state text 270, so the check box is 418 wide; the state
        // text ends at 692 and the up button starts at 696.
        const int32_t checkWidth = width - 2 * f - 3 * gap - l;
        row.check = put(checkBoxCreateFromTemplate(layout.checkTemplate, layout.parent, windowName("CheckMod", i),
                                                   layout.left, y, checkWidth, rowHeight, &none),
                        2);
        row.state = put(staticTextCreateFromTemplate(layout.labelTemplate, layout.parent, windowName("StateMod", i),
                                                     layout.left + checkWidth + gap, y, l, rowHeight, &none),
                        2);
        row.up = put(pushButtonCreateFromTemplate(layout.buttonTemplate, layout.parent, windowName("ButtonModUp", i),
                                                  layout.right - 2 * f - gap, y, f, rowHeight, &up),
                     0);
        row.down =
            put(pushButtonCreateFromTemplate(layout.buttonTemplate, layout.parent, windowName("ButtonModDown", i),
                                             layout.right - f, y, f, rowHeight, &down),
                0);
    }
    // The place below a full set of rows; refreshModsPage moves these buttons and the description
    // up when fewer rows are shown.
    const int32_t below = state.rowTop + state.rowCount * state.rowStep;
    const int32_t q = width / 4;
    const AsciiString previous("ORV:ModsPrevious"), next("ORV:ModsNext"), folder("ORV:ModsOpenFolder"),
        back("ORV:ModsBack");
    state.previous =
        put(pushButtonCreateFromTemplate(layout.buttonTemplate, layout.parent, windowName("ButtonModsPrevious"),
                                         layout.right - 2 * q - gap, below, q, rowHeight, &previous),
            0);
    state.next = put(pushButtonCreateFromTemplate(layout.buttonTemplate, layout.parent, windowName("ButtonModsNext"),
                                                  layout.right - q, below, q, rowHeight, &next),
                     0);
    state.description =
        put(staticTextCreateFromTemplate(layout.labelTemplate, layout.parent, windowName("DescriptionMod"), layout.left,
                                         below + rowHeight + gap, width, 2 * rowHeight, &none),
            2);
    state.folder =
        put(pushButtonCreateFromTemplate(layout.buttonTemplate, layout.parent, windowName("ButtonModsFolder"),
                                         layout.left, layout.bottom - 2 * rowHeight, width / 3, rowHeight, &folder),
            0);
    state.back = put(pushButtonCreateFromTemplate(layout.buttonTemplate, layout.parent, windowName("ButtonModsBack"),
                                                  layout.right - width / 3, layout.bottom - 2 * rowHeight, width / 3,
                                                  rowHeight, &back),
                     0);
    if (state.forced)
        enable(state.folder, false);
}

// Writes the entries into the windows without reading the check boxes, so a caller must run
// takeChecks first or unsaved switches are overwritten.
void refreshModsPage()
{
    ModsPageState& state = page();
    if (!state.built || state.refreshing)
        return;
    state.refreshing = true;
    const auto n = static_cast<int32_t>(state.entries.size());
    // Scrolling past the end falls back to a full last page: with 13 entries, 6 rows and firstRow
    // 13, it becomes 7. A list that fits on one page goes back to 0.
    if (state.firstRow > 0 && state.firstRow >= n)
        state.firstRow = state.rowCount < n ? n - state.rowCount : 0;
    for (int32_t i = 0; i < state.rowCount; ++i) {
        ModsRow& row = state.rows[static_cast<std::size_t>(i)];
        const int32_t e = state.firstRow + i;
        const bool shown = e < n;
        for (GameWindow* window : {row.check, row.state, row.up, row.down})
            show(window, shown);
        if (!shown)
            continue;
        const ModEntry& entry = state.entries[static_cast<std::size_t>(e)];
        if (row.check != nullptr) {
            setGadgetText(row.check, entry.displayName);
            if (checkBoxIsChecked(row.check) != entry.enabled)
                checkBoxMark(row.check, entry.enabled);
            row.check->enable(entry.available && !state.forced);
        }
        if (row.state != nullptr)
            setGadgetText(row.state, entry.stateText);
        // The limits are those of the whole list, not of the page, so the bottom row can still
        // move its mod down onto the next page.
        enable(row.up, !state.forced && e > 0);
        enable(row.down, !state.forced && e + 1 < n);
    }
    const int32_t shownRows = std::min(n - state.firstRow, state.rowCount);
    // The buttons follow the last row shown: with rowTop 130, step 24 and 3 rows shown, y is 202.
    // An empty list puts them at rowTop.
    const int32_t y = shownRows > 0 ? state.rowTop + state.rowStep * shownRows : state.rowTop;
    setY(state.previous, y);
    setY(state.next, y);
    show(state.previous, state.rowCount < n);
    show(state.next, state.rowCount < n);
    enable(state.previous, state.firstRow > 0);
    enable(state.next, state.firstRow + state.rowCount < n);
    // When the list fits on one page the two buttons are hidden, and the description takes their
    // place.
    setY(state.description, state.rowCount < n ? y + state.rowStep : y);
    if (state.description != nullptr) {
        UnicodeString text;
        if (state.forced)
            text = menuText("ORV:ModsForced");
        else if (n == 0)
            text = menuText("ORV:ModsNone");
        else if (state.selected < 0 || state.selected >= n)
            text = menuText("ORV:ModsHint");
        else if (state.entries[static_cast<std::size_t>(state.selected)].description.isEmpty())
            text = menuText("ORV:ModsNoDescription");
        else
            text = state.entries[static_cast<std::size_t>(state.selected)].description;
        setGadgetText(state.description, text);
    }
    // Runs after the new texts are set, and before refreshing is cleared.
    refitPageFonts(6);
    state.refreshing = false;
}

// Returns 0 for a control that is not handled here, 1 for one that is, and 2 for the back button,
// which the caller has to act on.
int32_t handleModsPageButton(const GameWindow* control)
{
    ModsPageState& state = page();
    if (!state.built || control == nullptr)
        return 0;
    int32_t checkRow = -1, upRow = -1, downRow = -1;
    for (int32_t i = 0; i < state.rowCount; ++i) {
        const ModsRow& row = state.rows[static_cast<std::size_t>(i)];
        if (control == row.check)
            checkRow = i;
        else if (control == row.up)
            upRow = i;
        else if (control == row.down)
            downRow = i;
    }
    // During a refresh a check box counts as handled but changes nothing; other controls are
    // reported as not handled.
    if (state.refreshing)
        return checkRow >= 0 ? 1 : 0;
    if (control == state.back)
        return 2;
    if (control == state.folder) {
        const std::string folder = userModsFolder();
        // The desktop's opener gets the folder as one argument, no shell; a folder that cannot be
        // made or an opener that fails is not reported.
        if (!folder.empty() && Os::createFolders(folder))
            Os::spawnProcess("/usr/bin/xdg-open", std::vector<std::string>{"xdg-open", Os::diskPath(folder)});
        return 1;
    }
    const auto n = static_cast<int32_t>(state.entries.size());
    if (control == state.previous || control == state.next) {
        takeChecks();
        // Going back stops at 0: from firstRow 4 with 6 rows it gives 0, not -2. Going forward may
        // pass the end, which refreshModsPage corrects.
        state.firstRow = std::max(0, state.firstRow + (control == state.next ? state.rowCount : -state.rowCount));
        refreshModsPage();
        return 1;
    }
    if (checkRow >= 0) {
        takeChecks();
        // Switching a mod also selects it, so its description is shown.
        state.selected = state.firstRow + checkRow;
        refreshModsPage();
        return 1;
    }
    if (upRow >= 0 || downRow >= 0) {
        takeChecks();
        const int32_t e = state.firstRow + (upRow >= 0 ? upRow : downRow);
        const int32_t other = upRow >= 0 ? e - 1 : e + 1;
        if (e >= 0 && e < n && other >= 0 && other < n) {
            std::swap(state.entries[static_cast<std::size_t>(e)], state.entries[static_cast<std::size_t>(other)]);
            // The selection follows the moved mod, and the page scrolls just enough to keep it
            // visible: with 6 rows from entry 0, moving entry 5 down makes firstRow 1.
            state.selected = other;
            if (other < state.firstRow)
                state.firstRow = other;
            else if (other >= state.firstRow + state.rowCount)
                state.firstRow = other + 1 - state.rowCount;
        }
        refreshModsPage();
        return 1;
    }
    return 0;
}

// Takes the visible check boxes first, so the caller need not have refreshed or handled a click
// before.
void recordModsChange(ModsPageRecorder record)
{
    ModsPageState& state = page();
    if (!state.built || state.forced || record == nullptr)
        return;
    takeChecks();
    const AsciiString text = listText();
    if (text == state.initialText)
        return;
    // With no mod enabled the text is empty and the reset flag is set, which asks for the key's
    // default instead of a value.
    record(AsciiString("Mods.Active"), text, text.isEmpty());
    // A second call without further edits records nothing, while switching back to the earlier
    // list differs from this text and is recorded again.
    state.initialText = text;
}

// Forgets the windows without destroying them. With built false, refreshing, button handling and
// recording do nothing until the page is built again.
void resetModsPage()
{
    page() = ModsPageState{};
}
