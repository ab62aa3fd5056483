/*
 * Describes the option and effect settings as constant tables and turns their rows into check
 * boxes and combo boxes that show the stored values. Building a row also binds it: the control,
 * its row and its starting state go into one shared list. recordBoundOptionRows later walks that
 * list and reports the controls whose state differs from the start, and resetOptionRowsToDefaults
 * moves the same controls to their default values without storing anything. The list holds raw
 * window pointers, so resetOptionRows must empty it before those windows go away and the list is
 * walked again.
 */
#include "GameEngine/GameClient/Menus/OptionRows.h"

#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Settings/SettingsKeyTable.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/PathText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// clang-format off
constexpr OptionChoice TextureQuality[] = {{"ORV:OptionsAuto", "Auto"}, {"SD", "SD"}, {"HD", "HD"}, {"UHD", "UHD"}};
// A null value marks the choice shown when nothing is stored for the key. Picking it later is
// recorded as empty text with the last argument true, unlike a choice whose value is real text.
constexpr OptionChoice RenderScale[] = {{"ORV:OptionsByDetail", nullptr}, {"200 %", "2"}, {"150 %", "1.5"},
    {"125 %", "1.25"}, {"100 %", "1"}, {"90 %", "0.9"}, {"75 %", "0.75"}, {"67 %", "0.67"}, {"50 %", "0.5"}};
constexpr OptionChoice ScaleFilter[] = {{"ORV:OptionsByDetail", nullptr}, {"ORV:OptionsFilterBilinear", "bilinear"},
    {"ORV:OptionsFilterBicubic", "bicubic"}, {"ORV:OptionsFilterCas", "cas"}};
constexpr OptionChoice FPSLimit[] = {{"ORV:OptionsOff", "0"}, {"30 FPS", "30"}, {"60 FPS", "60"}, {"75 FPS", "75"},
    {"120 FPS", "120"}, {"144 FPS", "144"}, {"165 FPS", "165"}, {"240 FPS", "240"}};
constexpr OptionChoice WaterQuality[] = {{"ORV:OptionsByDetail", nullptr}, {"ORV:OptionsWaterClassic", "0"},
    {"ORV:OptionsWaterMedium", "1"}, {"ORV:OptionsWaterHigh", "2"}};
// The first two choices differ: the null one stands for no stored value, while Off stores "0".
constexpr OptionChoice Anisotropy[] = {{"ORV:OptionsByDetail", nullptr}, {"ORV:OptionsOff", "0"}, {"2x", "2"},
    {"4x", "4"}, {"8x", "8"}, {"16x", "16"}};
// Auto is an ordinary stored value here, "0", so picking it is recorded like the percentages.
constexpr OptionChoice CursorScale[] = {{"ORV:OptionsAuto", "0"}, {"100 %", "100"}, {"125 %", "125"},
    {"150 %", "150"}, {"200 %", "200"}};
constexpr OptionChoice MaxZoom[] = {{"ORV:OptionsStandard", "1"}, {"110 %", "1.1"}, {"125 %", "1.25"}};
// The third member is the number put into the label's %d; the value is what gets stored.
constexpr OptionChoice SpectatorDelay[] = {{"ORV:OptionsNone", "0"}, {"ORV:OptionsSeconds", "30", 30},
    {"ORV:OptionsSeconds", "60", 60}, {"ORV:OptionsSeconds", "120", 120}, {"ORV:OptionsSeconds", "300", 300}};
// Stored in seconds but labelled in minutes, so the two numbers differ: "1800" is shown with 30.
constexpr OptionChoice ReturnWindow[] = {{"ORV:OptionsOff", "0"}, {"ORV:OptionsMinutes", "60", 1},
    {"ORV:OptionsMinutes", "120", 2}, {"ORV:OptionsMinutes", "300", 5}, {"ORV:OptionsMinutes", "600", 10},
    {"ORV:OptionsMinutes", "1800", 30}};
constexpr OptionChoice WorkerThreads[] = {{"ORV:OptionsAuto", "-1"}, {"ORV:OptionsOff", "0"}, {"1", "1"}, {"2", "2"},
    {"3", "3"}, {"4", "4"}, {"6", "6"}, {"8", "8"}};

// The second member selects the control: 1 is a combo box filled from the choices, 0 a check box
// that uses the last two texts as its on and off values. Keys must stay unique, because
// findOptionRow returns the first match and the window names are made from them.
constexpr OptionRow OptionRowTable[] = {
    {"Detail.TextureQuality", 1, "ORV:OptionsTextureQuality", TextureQuality},
    {"Display.RenderScale", 1, "ORV:OptionsRenderScale", RenderScale},
    {"Display.RenderScaleFilter", 1, "ORV:OptionsRenderScaleFilter", ScaleFilter},
    {"Display.RenderFPSLimit", 1, "ORV:OptionsFPSLimit", FPSLimit},
    {"Detail.WaterQuality", 1, "ORV:OptionsWaterQuality", WaterQuality},
    {"Detail.TerrainAnisotropy", 1, "ORV:OptionsTerrainAnisotropy", Anisotropy},
    {"Display.VSync", 0, "ORV:OptionsVSync", {}, "yes", "no"},
    {"Display.RenderBackend", 0, "ORV:OptionsVulkan", {}, "vulkan", "d3d11"},
    {"Detail.FreeContent", 0, "ORV:OptionsFreeContent", {}, "free", "ngx"},
    {"Detail.WaterTexture", 0, "ORV:OptionsWaterTexture", {}, "free", "ngx"},
    {"Controls.EdgeScrollInWindow", 0, "ORV:OptionsEdgeScrollInWindow", {}, "yes", "no"},
    {"Controls.HideCursorWhileDragging", 0, "ORV:OptionsHideCursorWhileDragging", {}, "yes", "no"},
    {"Controls.ConfineCursorInWindow", 0, "ORV:OptionsConfineCursor", {}, "yes", "no"},
    {"Controls.CursorScale", 1, "ORV:OptionsCursorScale", CursorScale},
    {"Camera.MaxZoomFactor", 1, "ORV:OptionsMaxZoom", MaxZoom},
    {"Network.AllowSpectators", 0, "ORV:OptionsAllowSpectators", {}, "yes", "no"},
    {"Network.SpectatorDelay", 1, "ORV:OptionsSpectatorDelay", SpectatorDelay},
    {"Network.ReturnWindow", 1, "ORV:OptionsReturnWindow", ReturnWindow},
    {"System.WorkerThreads", 1, "ORV:OptionsWorkerThreads", WorkerThreads},
    {"System.PrefetchArchives", 0, "ORV:OptionsPrefetchArchives", {}, "yes", "no"},
    {"General.HardwareHint", 0, "ORV:OptionsHardwareHint", {}, "yes", "no"},
    {"General.TestAids", 0, "ORV:OptionsTestAids", {}, "yes", "no"},
};
// Adding or removing a row has to change this count too, or the build stops.
static_assert(std::size(OptionRowTable) == 22);

// "auto" is stored text in the effect sets. None of them has a null value, so an effect row is
// never recorded with the last argument true.
constexpr OptionChoice SetS[] = {{"ORV:OptionsEffectAuto", "auto"}, {"ORV:OptionsOff", "off"}, {"ORV:OptionsOn", "on"}};
// Stores the same values as SetS; only the label of "auto" differs.
constexpr OptionChoice SetM[] = {{"ORV:OptionsEffectWithMsaa", "auto"}, {"ORV:OptionsOff", "off"}, {"ORV:OptionsOn", "on"}};
constexpr OptionChoice SetT[] = {{"ORV:OptionsEffectAuto", "auto"}, {"ORV:OptionsOff", "off"},
    {"ORV:OptionsEffectNormal", "1"}, {"ORV:OptionsEffectStrong", "2"}};
// The label for strong stores "1" here but "2" in SetT, so the sets cannot be swapped without
// changing what is stored.
constexpr OptionChoice SetP[] = {{"ORV:OptionsEffectAuto", "auto"}, {"ORV:OptionsOff", "off"},
    {"ORV:OptionsEffectWeak", "0.25"}, {"ORV:OptionsEffectMedium", "0.5"}, {"ORV:OptionsEffectStrong", "1"}};
constexpr OptionChoice SetZ[] = {{"ORV:OptionsEffectAuto", "auto"}, {"ORV:OptionsOff", "off"}, {"1024", "1024"},
    {"2048", "2048"}, {"4096", "4096"}};
constexpr OptionChoice SetH[] = {{"ORV:OptionsEffectAuto", "auto"}, {"ORV:OptionsOff", "off"},
    {"ORV:OptionsEffectHalf", "0.5"}, {"ORV:OptionsEffectFull", "1"}};

// EFFECT(Bloom, SetT) becomes {"Effects.Bloom", 1, "ORV:OptionsEffectBloom", SetT}, so the name
// given must match both the settings key and the text label.
#define EFFECT(name, set) {"Effects." #name, 1, "ORV:OptionsEffect" #name, set}
constexpr OptionRow EffectRowTable[] = {
    EFFECT(FXAA, SetS), EFFECT(TAA, SetS), EFFECT(Sharpen, SetP), EFFECT(ColorGrade, SetS), EFFECT(SSAO, SetS),
    EFFECT(GTAO, SetS), EFFECT(Bloom, SetT), EFFECT(Lights, SetT), EFFECT(ShadowMap, SetZ),
    EFFECT(ShadowTerrain, SetH), EFFECT(SoftShadows, SetT), EFFECT(ContactShadows, SetS),
    EFFECT(ShadowCascades, SetS), EFFECT(SoftParticles, SetS), EFFECT(TerrainDetail, SetT),
    EFFECT(TerrainRock, SetS), EFFECT(TerrainNormal, SetT), EFFECT(TerrainTess, SetT), EFFECT(RockTess, SetT),
    EFFECT(ParticleLight, SetS), EFFECT(ParticleGround, SetS), EFFECT(Heat, SetT), EFFECT(Haze, SetS),
    EFFECT(MsaaDepth, SetM), EFFECT(AlphaCoverage, SetS), EFFECT(WaterSSR, SetS), EFFECT(Deband, SetS),
};
#undef EFFECT
static_assert(std::size(EffectRowTable) == 27);
// clang-format on

constexpr std::size_t MaxBoundControls = 96;

// The row pointer is kept, not a copy, so a bound row must outlive the list, as the table rows do.
// initialState is the selected entry of a combo box, or 1 or 0 for a check box.
struct BoundControl {
    const OptionRow* row;
    GameWindow* control;
    int32_t initialState;
};

std::vector<BoundControl>& bound()
{
    static std::vector<BoundControl> controls;
    return controls;
}

bool fromCommandLine(const char* key)
{
    return SettingsStore::instance().isFromCommandLine(key);
}

UnicodeString choiceText(const OptionChoice& choice)
{
    // A colon marks a text key to look up; a label without one, such as "150 %", is shown as it
    // stands.
    if (std::strchr(choice.label, ':') == nullptr) {
        UnicodeString text;
        text.setFromAscii(AsciiString(choice.label));
        return text;
    }
    const UnicodeString looked = menuText(choice.label);
    // Only a looked-up text containing %d is used as a format, so other percent signs in a
    // translation are left alone.
    if (std::u16string_view(looked.str()).find(u"%d") == std::u16string_view::npos)
        return looked;
    UnicodeString text;
    text.format(looked, choice.number);
    return text;
}

std::optional<double> numberOf(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "1.25" passes, while "2x", "auto" and empty text give no
    // value. from_chars ignores the locale, so the decimal sign is always a point.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void bindChoice(GameWindow* combo, const OptionRow& row)
{
    comboBoxClear(combo);
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
        const int32_t entry = comboBoxAddText(combo, choiceText(row.choices[i]), combo->getEnabledTextColor());
        // The choice's index itself is stored in the data pointer, so an entry leads back to its
        // choice whatever its position in the box.
        comboBoxSetDataAt(combo, entry, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    const SettingsStore& store = SettingsStore::instance();
    int32_t found = -1;
    // With nothing stored and nothing on the command line, the null choice is taken first.
    // Otherwise the effective value could match a fixed choice and look as if the user had set it.
    if (!store.hasStoredValue(row.key) && !store.isFromCommandLine(row.key))
        for (std::size_t i = 0; i < row.choices.size() && found < 0; ++i)
            if (row.choices[i].value == nullptr)
                found = static_cast<int32_t>(i);
    const std::string current = store.getValue(row.key);
    // Compares by value, not spelling: a stored "1.50" for Display.RenderScale finds "1.5" at
    // index 2.
    for (std::size_t i = 0; i < row.choices.size() && found < 0; ++i)
        if (row.choices[i].value != nullptr && optionValuesEqual(row.choices[i].value, current))
            found = static_cast<int32_t>(i);
    int32_t entry = found;
    // A value outside the list, such as a render scale of "1.1", gets an entry of its own, so the
    // box shows the real setting. Its data of -1 keeps the recorder and the reset from treating it
    // as a choice.
    if (found < 0) {
        UnicodeString raw;
        raw.setFromAscii(AsciiString(current.c_str()));
        entry = comboBoxAddText(combo, raw, combo->getEnabledTextColor());
        comboBoxSetDataAt(combo, entry, reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    }
    comboBoxSelect(combo, entry, false);
    // The selection is read back from the box so that it is later compared with the same kind of
    // number. The two tables hold 49 rows together, below the limit of 96; a control past the
    // limit would be shown but never recorded or reset.
    if (bound().size() < MaxBoundControls)
        bound().push_back(BoundControl{&row, combo, comboBoxSelection(combo)});
}

void bindCheck(GameWindow* check, const OptionRow& row)
{
    // A value other than onValue shows as unchecked, even one that is not offValue either. Such a
    // value is not overwritten unless the user changes the box, since the starting state is then 0
    // as well.
    const bool on = Os::equalsIgnoringAsciiCase(SettingsStore::instance().getValue(row.key), row.onValue);
    if (checkBoxIsChecked(check) != on)
        checkBoxMark(check, on);
    if (bound().size() < MaxBoundControls)
        bound().push_back(BoundControl{&row, check, on ? 1 : 0});
}

AsciiString rowWindowName(const char* kind, const char* key)
{
    AsciiString name;
    // Gives names such as "OptionsMenu.wnd:ComboBoxDisplay.RenderScale"; the kind keeps a row's
    // label and its combo box apart.
    name.format("OptionsMenu.wnd:%s%s", kind, key);
    return name;
}

} // namespace

std::span<const OptionRow> optionRows()
{
    return OptionRowTable;
}

std::span<const OptionRow> effectRows()
{
    return EffectRowTable;
}

const OptionRow* findOptionRow(std::string_view key)
{
    // Searches the option table before the effect table, with case mattering. The result points
    // into a constant table and stays valid; an unknown key gives null.
    for (std::span<const OptionRow> table : {optionRows(), effectRows()})
        for (const OptionRow& row : table)
            if (key == row.key)
                return &row;
    return nullptr;
}

UnicodeString restartMarkedLabel(const char* label, const char* key)
{
    UnicodeString text = menuText(label);
    const SettingsKeyDef* definition = findSettingsKey(key);
    // Keys with a restart mark of 1 or 2 get the star; other marks and unknown keys keep the plain
    // label.
    if (definition != nullptr && (definition->restartMark == 1 || definition->restartMark == 2))
        text.concat(u" *");
    return text;
}

UnicodeString optionRowLabel(const OptionRow& row)
{
    return restartMarkedLabel(row.label, row.key);
}

bool optionValuesEqual(std::string_view a, std::string_view b)
{
    const std::optional<double> x = numberOf(a);
    const std::optional<double> y = numberOf(b);
    // Two numbers are equal when less than 0.001 apart, so "0.67" equals "0.670" but not "0.675".
    // If either side is not a number, both are compared as text without regard to case, so "Auto"
    // equals "auto".
    if (x && y)
        return std::fabs(*x - *y) < 0.001;
    return Os::equalsIgnoringAsciiCase(a, b);
}

GameWindow* buildCheckRow(OptionRowColumn& column, const OptionRowLooks& looks, const OptionRow& row)
{
    GameWindow* check = checkBoxCreateFromTemplate(looks.checkTemplate, column.parent, rowWindowName("Check", row.key),
                                                   column.x + looks.controlIndent, column.y,
                                                   column.width - looks.controlIndent, looks.checkHeight, nullptr);
    // On failure the column is not advanced, so the next row takes this place.
    if (check == nullptr)
        return nullptr;
    check->hide(false);
    // A key given on the command line is shown but cannot be changed here; recording and resetting
    // skip it too.
    check->enable(!fromCommandLine(row.key));
    setGadgetText(check, optionRowLabel(row));
    bindCheck(check, row);
    column.y += looks.checkHeight + looks.gap;
    return check;
}

GameWindow* buildChoiceRow(OptionRowColumn& column, const OptionRowLooks& looks, const OptionRow& row, int32_t split)
{
    // The split counts twentieths of the column. With a split of 10, a width of 400 and a label
    // indent of 10, the label covers 10 to 200 and the combo box 200 to 390, leaving the same
    // margin on both sides.
    const int32_t s = split * column.width / 20;
    GameWindow* label = staticTextCreateFromTemplate(looks.labelTemplate, column.parent,
                                                     rowWindowName("Label", row.key), column.x + looks.labelIndent,
                                                     column.y, s - looks.labelIndent, looks.comboHeight, nullptr);
    if (label != nullptr) {
        label->hide(false);
        setGadgetText(label, optionRowLabel(row));
    }
    GameWindow* combo =
        comboBoxCreateFromTemplate(looks.comboTemplate, column.parent, rowWindowName("ComboBox", row.key), column.x + s,
                                   column.y, column.width - looks.labelIndent - s, looks.comboHeight);
    // Advances before the null test, so the next row does not land on a label that was already
    // placed.
    column.y += looks.comboHeight + looks.gap;
    if (combo == nullptr)
        return nullptr;
    combo->hide(false);
    combo->enable(!fromCommandLine(row.key));
    bindChoice(combo, row);
    return combo;
}

void recordBoundOptionRows(OptionRowRecorder record)
{
    if (record == nullptr)
        return;
    // The starting states are not updated here, so a second call reports the same changes again.
    for (const BoundControl& control : bound()) {
        const OptionRow& row = *control.row;
        if (fromCommandLine(row.key))
            continue;
        if (row.kind == 1) {
            const int32_t selected = comboBoxSelection(control.control);
            // No selection, or the one the row started with, is not a change. A render scale moved
            // from "150 %" to "125 %" goes from entry 2 to 3 and is recorded as "1.25".
            if (selected < 0 || selected == control.initialState)
                continue;
            const auto data =
                static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(control.control, selected)));
            // Skips the entry added for a value outside the list, whose data is -1.
            if (data < 0 || data >= static_cast<int32_t>(row.choices.size()))
                continue;
            const char* value = row.choices[static_cast<std::size_t>(data)].value;
            // The record takes text, so a null value is passed as empty text and the last argument
            // tells it from a real value.
            record(AsciiString(row.key), AsciiString(value != nullptr ? value : ""), value == nullptr);
        } else {
            const bool on = checkBoxIsChecked(control.control);
            if ((on ? 1 : 0) == control.initialState)
                continue;
            const char* value = on ? row.onValue : row.offValue;
            record(AsciiString(row.key), AsciiString(value != nullptr ? value : ""), false);
        }
    }
}

void resetOptionRowsToDefaults()
{
    for (const BoundControl& control : bound()) {
        const OptionRow& row = *control.row;
        if (fromCommandLine(row.key))
            continue;
        // The default comes from the settings key table; an unknown key or a key without default
        // text gives null.
        const SettingsKeyDef* definition = findSettingsKey(row.key);
        const char* defaultText = definition != nullptr ? definition->defaultText : nullptr;
        // A check box without default text is cleared. The starting state is left alone, so the
        // recorder sees a reset control as changed if it now differs from the start.
        if (row.kind == 0) {
            const bool on =
                defaultText != nullptr && row.onValue != nullptr && optionValuesEqual(defaultText, row.onValue);
            if (checkBoxIsChecked(control.control) != on)
                checkBoxMark(control.control, on);
            continue;
        }
        for (int32_t entry = 0; entry < comboBoxEntryCount(control.control); ++entry) {
            const auto data = static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(control.control, entry)));
            if (data < 0 || data >= static_cast<int32_t>(row.choices.size()))
                continue;
            const char* value = row.choices[static_cast<std::size_t>(data)].value;
            // A null default matches just the null choice, and a default text just an equal value:
            // "1.0" would select the choice "1". If no entry matches, the selection stays as it
            // was.
            const bool matches = value == nullptr ? defaultText == nullptr
                                                  : defaultText != nullptr && optionValuesEqual(value, defaultText);
            if (matches) {
                comboBoxSelect(control.control, entry, false);
                break;
            }
        }
    }
}

void resetOptionRows()
{
    // Forgets the controls without touching their windows or the settings, so changes not yet
    // recorded are lost to recordBoundOptionRows.
    bound().clear();
}
