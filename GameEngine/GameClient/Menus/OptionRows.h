#pragma once
// The options screen's rows for the system's own settings: two constant tables (the option rows
// and the effect rows), each row a labelled check box or combo box bound to one settings key. A
// row is filled from the settings store when built; Accept hands each changed row to the options
// screen's pending-settings list; keys given on the command line show disabled and are never
// written. A label ends in " *" when its key needs a restart. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <span>
#include <string_view>

// One entry of a choice row: a label (a string-table key when it holds ':', "%d" then filled
// with `number`; else shown as it is) and the value it writes (none: the key is reset).
struct OptionChoice {
    const char* label;
    const char* value;
    int32_t number = 0;
};

struct OptionRow {
    const char* key;
    int32_t kind; // 0 check box, 1 choice
    const char* label;
    std::span<const OptionChoice> choices;
    const char* onValue = nullptr;
    const char* offValue = nullptr;
};

// The 22 option rows and the 27 effect rows ("Effects." + name), in table order.
std::span<const OptionRow> optionRows();
std::span<const OptionRow> effectRows();
// The row of that key in either table; none without one.
const OptionRow* findOptionRow(std::string_view key);

// The label's text, with " *" when the key's restart mark is 1 or 2.
UnicodeString restartMarkedLabel(const char* label, const char* key);
// The row's label: restartMarkedLabel of its label and key.
UnicodeString optionRowLabel(const OptionRow& row);
// Two values are equal when both are numbers within 0.001 of each other, else when they are equal
// ignoring case.
bool optionValuesEqual(std::string_view a, std::string_view b);

// Where rows go and what they copy: positions relative to `parent`; `y` moves down with each row.
struct OptionRowColumn {
    GameWindow* parent = nullptr;
    int32_t x = 0, width = 0, y = 0;
};
struct OptionRowLooks {
    const GameWindow* checkTemplate = nullptr;
    const GameWindow* labelTemplate = nullptr;
    const GameWindow* comboTemplate = nullptr;
    int32_t labelIndent = 0, controlIndent = 0, gap = 2;
    int32_t checkHeight = 20, comboHeight = 22;
};

// A check row ("OptionsMenu.wnd:Check" + key) and a choice row ("OptionsMenu.wnd:Label" + key with
// "OptionsMenu.wnd:ComboBox" + key, the combo box from `split` twentieths of the width on). Each
// control is bound to its key (at most 96 a screen) and returned; none when it could not be made.
GameWindow* buildCheckRow(OptionRowColumn& column, const OptionRowLooks& looks, const OptionRow& row);
GameWindow* buildChoiceRow(OptionRowColumn& column, const OptionRowLooks& looks, const OptionRow& row, int32_t split);

// Hands every changed row to `record` in binding order; the entry added for a stored value that
// matches no choice writes nothing.
using OptionRowRecorder = void (*)(const AsciiString& key, const AsciiString& value, bool reset);
void recordBoundOptionRows(OptionRowRecorder record);
// Every bound control not from the command line shows its key's default.
void resetOptionRowsToDefaults();
// Forgets every bound control.
void resetOptionRows();
