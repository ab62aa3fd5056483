/*
 * Fills the options screen's controls from the settings store, the global data and the engine's
 * managers, and turns the player's choices back into engine state and stored settings. The window
 * callbacks at the end drive it: Init resolves and fills the controls, System answers clicks and
 * selections, and Accept reads the controls, applies them and writes the settings. One static
 * OptionsState joins these steps. Changed keys wait in its pending list until applyPendingSettings
 * writes them, and closing the screen drops what is still waiting. Its initialising flag makes the
 * message handler ignore selections and slider moves that the code itself causes. Accept may
 * destroy the layout halfway through, so it works from a copy of the control values.
 */
#include "GameEngine/GameClient/Menus/OptionsMenu.h"
#include "GameEngine/GameClient/Menus/KeyboardOptionsMenu.h"

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/HeaderTemplate.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/OptionRows.h"
#include "GameEngine/GameClient/Menus/OptionsPages.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The windows the screen resolves, in the order of WindowNames.
enum Win : int {
    Parent,
    AlternateMouse,
    Retaliation,
    DoubleClickAttackMove,
    ScrollSpeed,
    AntiAliasing,
    Resolution,
    Detail,
    LanguageFilterBox,
    DrawAnchor,
    MoveAnchor,
    SaveCamera,
    UseCamera,
    MusicVolume,
    SFXVolume,
    VoiceVolume,
    Gamma,
    Advanced,
    AdvanceAccept,
    AdvanceBack,
    LowRes,
    Shadows3D,
    Shadows2D,
    CloudShadows,
    GroundLighting,
    SmoothWater,
    ExtraAnimations,
    NoDynamicLOD,
    HeatEffects,
    UnlockFPS,
    BehindBuilding,
    ShowProps,
    ParticleCap,
    LabelVersion,
    Back,
    Defaults,
    Accept,
    KeyboardOptions,
    // Sizes the name, key and window arrays, so it has to stay last.
    WindowCount
};

// Paired with Win by position, so a new enumerator needs its name in the same place. A name too
// many does not compile, but one too few leaves a null pointer at the end, which resolveWindows
// would append to a std::string.
constexpr std::array<const char*, WindowCount> WindowNames = {
    "OptionsMenuParent",    "CheckAlternateMouse",
    "Retaliation",          "CheckDoubleClickAttackMove",
    "SliderScrollSpeed",    "ComboBoxAntiAliasing",
    "ComboBoxResolution",   "ComboBoxDetail",
    "CheckLanguageFilter",  "CheckBoxDrawAnchor",
    "CheckBoxMoveAnchor",   "CheckBoxSaveCamera",
    "CheckBoxUseCamera",    "SliderMusicVolume",
    "SliderSFXVolume",      "SliderVoiceVolume",
    "SliderGamma",          "WinAdvancedDisplayOptions",
    "ButtonAdvanceAccept",  "ButtonAdvanceBack",
    "LowResSlider",         "Check3DShadows",
    "Check2DShadows",       "CheckCloudShadows",
    "CheckGroundLighting",  "CheckSmoothWater",
    "CheckExtraAnimations", "CheckNoDynamicLOD",
    "CheckHeatEffects",     "CheckUnlockFPS",
    "CheckBehindBuilding",  "CheckShowProps",
    "ParticleCapSlider",    "LabelVersion",
    "ButtonBack",           "ButtonDefaults",
    "ButtonAccept",         "ButtonKeyboardOptions",
};

constexpr const char* Prefix = "OptionsMenu.wnd:";
// Index of the fifth line fillDetail adds to the detail box. Reordering those lines breaks this
// constant as well as entryOfLevel and levelOfEntry.
constexpr int32_t CustomEntry = 4;

// The detail check boxes of the custom level, with their keys; `inverted` boxes show the opposite
// of their global data flag (checked = off).
struct CustomCheck {
    // Also the case label by which acceptCustomDetail picks the global data flag.
    Win window;
    const char* key;
    bool inverted;
};
// Drives isCustomControl, readControls and the loop in acceptCustomDetail. A new row also needs a
// case in that loop's switch, or its key is recorded while the running game keeps the old flag,
// and a line in showCustomFromGlobals to be filled. LowRes, ParticleCap and UnlockFPS belong to
// the custom level too, but are handled by name.
constexpr std::array<CustomCheck, 10> CustomChecks = {{
    {Shadows3D, "Detail.UseShadowVolumes", false},
    {Shadows2D, "Detail.UseShadowDecals", false},
    {CloudShadows, "Detail.UseCloudMap", false},
    {GroundLighting, "Detail.UseLightMap", false},
    {SmoothWater, "Detail.ShowSoftWaterEdge", false},
    {ExtraAnimations, "Detail.ExtraAnimations", true},
    {NoDynamicLOD, "Detail.DynamicLOD", true},
    {HeatEffects, "Detail.HeatEffects", false},
    {BehindBuilding, "Detail.BuildingOcclusion", false},
    {ShowProps, "Detail.ShowTrees", false},
}};

// The one state behind the free functions here; it outlives any single opening of the screen. The
// window pointers are valid only while the layout exists: closeOptionsScreen nulls them, while the
// keys stay.
struct OptionsState {
    WindowLayout* layout = nullptr;
    // True while code rather than the player changes controls. Helpers that set it put the former
    // value back instead of false, so they can run inside Init without ending its guard.
    bool initialising = false;
    std::array<int32_t, WindowCount> keys{};
    std::array<GameWindow*, WindowCount> windows{};
    // Holds at most one entry for a key, in the order in which keys were first recorded;
    // setPendingSetting keeps it so.
    std::vector<PendingSetting> pending;
    // Set by accept when a preset, not Custom, was applied; it decides whether the detail message
    // appears after closing.
    bool detailChanged = false;
    // Filled by acceptDisplayMode and read once the screen is closed, so closing must not clear
    // it.
    OptionsModeChange modes;
};

OptionsState& options()
{
    static OptionsState state;
    return state;
}

// Null for a name the layout lacks and for every window after the screen has closed, so callers
// check the result or use the helpers below, which do.
GameWindow* window(Win which)
{
    return options().windows[which];
}

// Without game logic the mode counts as GAME_NONE, hence as the shell. The answer decides whether
// detail and resolution can be changed and whether a restart is offered at once.
bool inShell()
{
    const int32_t mode = TheGameLogic != nullptr ? TheGameLogic->getGameMode() : GAME_NONE;
    return mode == GAME_SHELL || mode == GAME_NONE;
}

void signal(const char* name)
{
    if (TheScriptEngine != nullptr)
        TheScriptEngine->signalUIEvent(AsciiString(name));
}

AsciiString number(int32_t value)
{
    return AsciiString(std::to_string(value).c_str());
}

// ---- gadget values (a missing window reads as -1 or unchecked and takes nothing) ----

int32_t sliderValue(Win which)
{
    GameWindow* slider = window(which);
    // The record is read as SliderData only after the style shows a horizontal or vertical slider;
    // another kind of window under the same name reads as -1.
    if (slider == nullptr || (slider->getStyle() & (GWS_HORZ_SLIDER | GWS_VERT_SLIDER)) == 0)
        return -1;
    const SliderData* data = gadgetRecord<SliderData>(slider);
    return data != nullptr ? data->position : -1;
}

void setSliderValue(Win which, int32_t value)
{
    GameWindow* slider = window(which);
    // The slider is moved by message instead of by writing its record. The cast through uint32_t
    // keeps a negative value from being sign-extended if WindowMsgData is wider: -1 travels as
    // 0xFFFFFFFF.
    if (slider != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(slider, WMSG_SLIDER_SET_VALUE,
                                            static_cast<WindowMsgData>(static_cast<uint32_t>(value)), 0);
}

bool checked(Win which)
{
    return checkBoxIsChecked(window(which));
}

void mark(Win which, bool on)
{
    if (GameWindow* box = window(which))
        checkBoxMark(box, on);
}

int32_t selection(Win which)
{
    return window(which) != nullptr ? comboBoxSelection(window(which)) : -1;
}

// With `notify` the box reports the selection as if the player had made it; without it the entry
// changes silently. Callers that notify must either want OptionsMenuSystem to react or set
// `initialising` first.
void select(Win which, int32_t entry, bool notify)
{
    if (GameWindow* box = window(which))
        comboBoxSelect(box, entry, notify);
}

void addEntry(Win which, const UnicodeString& text)
{
    if (GameWindow* box = window(which))
        comboBoxAddText(box, text, box->getEnabledTextColor());
}

bool isCustomControl(const GameWindow* control)
{
    // Needed because missing windows are null too: a null control would otherwise equal the first
    // custom control the layout lacks.
    if (control == nullptr)
        return false;
    if (control == window(LowRes) || control == window(ParticleCap) || control == window(UnlockFPS))
        return true;
    return std::any_of(CustomChecks.begin(), CustomChecks.end(),
                       [&](const CustomCheck& check) { return control == window(check.window); });
}

// ---- detail levels: entry 0..3 stands for level 3..0, entry 4 for Custom ----

int32_t entryOfLevel(int32_t level)
{
    return level >= STATIC_GAME_LOD_LOW && level <= STATIC_GAME_LOD_VERY_HIGH ? 3 - level : CustomEntry;
}

// The reverse of entryOfLevel: entry 1 gives level 2. Entry 4 and also -1, no selection, give the
// custom level, so a caller that must tell these two apart checks the entry first, as accept does.
int32_t levelOfEntry(int32_t entry)
{
    return entry >= 0 && entry <= 3 ? 3 - entry : STATIC_GAME_LOD_CUSTOM;
}

int32_t currentStaticLevel()
{
    return TheGameLODManager != nullptr ? TheGameLODManager->getStaticLevel() : STATIC_GAME_LOD_CUSTOM;
}

// Runs when the player touches a custom control while a preset is selected, as the controls then
// no longer match that preset. It does nothing when Custom is already selected.
void switchToCustom()
{
    OptionsState& state = options();
    if (selection(Detail) == CustomEntry)
        return;
    const bool was = state.initialising;
    // The selection below is announced, and OptionsMenuSystem would answer by opening the custom
    // page under the player's hand. The flag makes it ignore that message.
    state.initialising = true;
    select(Detail, CustomEntry, true);
    state.initialising = was;
}

// The custom controls show what the preset of `entry` switches.
void showPreset(int32_t entry)
{
    OptionsState& state = options();
    const bool was = state.initialising;
    // Moving the sliders must not look like the player's doing, or the slider message would switch
    // the box from the chosen preset to Custom.
    state.initialising = true;
    // Stands in when there is no LOD manager, so the marks below need no null checks.
    static const StaticLevelRecord defaults;
    const StaticLevelRecord& record =
        TheGameLODManager != nullptr ? TheGameLODManager->staticLevelRecord(levelOfEntry(entry)) : defaults;
    // The slider runs opposite to the reduction: reduction 0, full textures, is position 2, and
    // reduction 2 is position 0. The value is the manager's ideal one and not part of the level's
    // record.
    setSliderValue(LowRes, 2 - (TheGameLODManager != nullptr ? TheGameLODManager->idealTextureReduction() : 0));
    mark(Shadows3D, record.useShadowVolumes);
    mark(Shadows2D, record.useShadowDecals);
    mark(CloudShadows, record.useCloudMap);
    mark(GroundLighting, record.useLightMap);
    mark(SmoothWater, record.showSoftWaterEdge);
    mark(ExtraAnimations, record.extraAnimations);
    // This box and UnlockFPS are worded as switching something off, so both show the opposite of
    // the record.
    mark(NoDynamicLOD, !record.dynamicLOD);
    mark(HeatEffects, record.heatEffects);
    mark(UnlockFPS, !record.useFPSLimit);
    setSliderValue(ParticleCap, record.maxParticleCount);
    // Checked for each preset, since this value does not come from the record. BehindBuilding is
    // not set here and keeps its mark.
    mark(ShowProps, true);
    state.initialising = was;
}

// The custom controls from the global data.
void showCustomFromGlobals()
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr)
        return;
    mark(Shadows3D, data->useShadowVolumes);
    mark(Shadows2D, data->useShadowDecals);
    mark(CloudShadows, data->useCloudMap);
    mark(GroundLighting, data->useLightMap);
    mark(SmoothWater, data->showSoftWaterEdge);
    // The global flag says "disabled" while the box says "on", so it is turned round here and
    // again in acceptCustomDetail.
    mark(ExtraAnimations, !data->extraAnimationsDisabled);
    mark(NoDynamicLOD, !data->enableDynamicLOD);
    mark(HeatEffects, data->useHeatEffects);
    mark(UnlockFPS, !data->useFPSLimit);
    mark(BehindBuilding, data->useBehindBuildingMarker);
    mark(ShowProps, data->useTrees);
    setSliderValue(ParticleCap, data->maxParticleCount);
}

// ---- Init steps ----

void resolveWindows()
{
    OptionsState& state = options();
    for (int i = 0; i < WindowCount; ++i) {
        const std::string name = std::string(Prefix) + WindowNames[i];
        state.keys[i] = menuKey(name.c_str());
        state.windows[i] = findMenuWindow(nullptr, name.c_str());
    }
    // A layout without this box gets one built under AlternateMouse, with the name looked up
    // above, so clicks and Accept treat it like a box from the layout.
    if (state.windows[Retaliation] == nullptr)
        state.windows[Retaliation] = createRetaliationCheckBox(state.windows[AlternateMouse], isExpansionBuild());
}

void fillVersionLabel()
{
    GameWindow* label = window(LabelVersion);
    if (label == nullptr)
        return;
    const Version& version = programVersion();
    UnicodeString text;
    if (version.showsBuildDetails()) {
        text.format(u"(%ls) %ls -- %ls", version.getUnicodeVersion().str(), version.getFullVersionText().str(),
                    version.getBuildTimeText().str());
    } else {
        text.format(u"Orvane %ls", version.getUnicodeVersion().str());
    }
    setGadgetText(label, text);
}

void fillAntiAliasing()
{
    if (GameWindow* box = window(AntiAliasing))
        comboBoxClear(box);
    // Entry index and stored value are the same number here, 0 to 2, so Accept can write the
    // selection as it is.
    for (int32_t i = 0; i < 3; ++i) {
        AsciiString label;
        label.format("GUI:AntiAliasing%d", i);
        addEntry(AntiAliasing, menuText(label.str()));
    }
    int32_t value = std::atoi(getString("Display.AntiAliasing").str());
    // atoi gives 0 for empty or non-numeric text, so only numbers out of range get here. A stored
    // 7 selects entry 0 and sets the global index to 0 as well; Accept, which compares the two,
    // then sees no change and records nothing.
    if (value < 0 || value > 2) {
        value = 0;
        if (TheWritableGlobalData != nullptr)
            TheWritableGlobalData->antiAliasingIndex = 0;
    }
    select(AntiAliasing, value, false);
}

// Adds one entry for each display mode in the display's order, so an entry's index is also its
// mode index; acceptDisplayMode relies on that. The size to select is the display's current one,
// else the stored "width height", else 800 x 600.
void fillResolution()
{
    int32_t wantedWidth = 800, wantedHeight = 600;
    const std::string stored = SettingsStore::instance().getValue("Display.Resolution");
    const bool parsed = std::sscanf(stored.c_str(), "%d %d", &wantedWidth, &wantedHeight) == 2;
    const int32_t displayWidth = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
    const int32_t displayHeight = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
    // The size in use wins over the stored one: with "1280 720" stored and the display at 1024 x
    // 768, the box looks for 1024 x 768.
    if (displayWidth != 0 && displayHeight != 0) {
        wantedWidth = displayWidth;
        wantedHeight = displayHeight;
    } else if (!parsed) {
        // Repeated because sscanf may have filled the width and then failed on the height: "1280"
        // alone would leave 1280 x 600.
        wantedWidth = 800;
        wantedHeight = 600;
    }
    GameWindow* box = window(Resolution);
    if (box != nullptr)
        comboBoxClear(box);
    // Mode to use when the wanted size is not listed: the last 800 x 600 mode, or entry 0 if there
    // is none.
    int32_t fallback = 0;
    int32_t wanted = -1;
    const int32_t count = TheDisplay != nullptr ? TheDisplay->displayModeCount() : 0;
    for (int32_t j = 0; j < count; ++j) {
        int32_t w = 0, h = 0, depth = 0;
        TheDisplay->displayModeAt(j, &w, &h, &depth);
        addEntry(Resolution, displayModeText(w, h));
        if (w == 800 && h == 600)
            fallback = j;
        if (w == wantedWidth && h == wantedHeight)
            wanted = j;
    }
    if (wanted < 0) {
        // The display runs at a size its mode list lacks, so that size gets an extra entry at the
        // end. The entry's index lies past the last mode, which acceptDisplayMode rejects, so
        // accepting with it selected keeps the current size.
        if (displayWidth != 0 && displayHeight != 0 && displayWidth == wantedWidth && displayHeight == wantedHeight) {
            UnicodeString text;
            text.format(u"%d x %d", wantedWidth, wantedHeight);
            addEntry(Resolution, text);
            wanted = box != nullptr ? comboBoxEntryCount(box) - 1 : -1;
        } else {
            wantedWidth = 800;
            wantedHeight = 600;
            wanted = fallback;
        }
    }
    if (TheWritableGlobalData != nullptr) {
        TheWritableGlobalData->xResolution = wantedWidth;
        TheWritableGlobalData->yResolution = wantedHeight;
    }
    select(Resolution, wanted, false);
}

void fillDetail()
{
    if (GameWindow* box = window(Detail))
        comboBoxClear(box);
    // The five entries follow the order entryOfLevel expects: levels 3, 2, 1, 0, then Custom.
    addEntry(Detail, UnicodeString(u"Ultra"));
    for (const char* label : {"GUI:High", "GUI:Medium", "GUI:Low", "GUI:Custom"})
        addEntry(Detail, menuText(label));
    // An undecided level is settled here by taking the ideal one, so opening the screen can itself
    // set the static level. Otherwise entryOfLevel would show Custom.
    if (TheGameLODManager != nullptr && TheGameLODManager->getStaticLevel() == STATIC_GAME_LOD_UNKNOWN)
        TheGameLODManager->setStaticLevel(TheGameLODManager->findIdealStaticLevel());
    select(Detail, entryOfLevel(currentStaticLevel()), false);
}

// A scroll-anchor box: checked by the stored "yes", or without a stored value by the interface's
// flag; the flag then follows the box.
void fillAnchor(Win which, const char* key, bool (InGameUI::*get)() const, void (InGameUI::*set)(bool))
{
    const std::string value = SettingsStore::instance().getValue(key);
    const bool on =
        Os::equalsIgnoringAsciiCase(value, "yes") || (value.empty() && TheInGameUI != nullptr && (TheInGameUI->*get)());
    mark(which, on);
    if (TheInGameUI != nullptr)
        (TheInGameUI->*set)(checked(which));
}

void fillSliders()
{
    // Unset volumes read as the audio settings' defaults (the audio manager is the getters' source).
    setSliderValue(MusicVolume, static_cast<int32_t>(getMusicVolume()));
    // One slider stands for two volumes. Accept lowers at most one of them below the slider's
    // value, so the larger is the value the player set: 64 and 80 show as 80.
    setSliderValue(SFXVolume, static_cast<int32_t>(std::max(getSFXVolume(), getSFX3DVolume())));
    setSliderValue(VoiceVolume, static_cast<int32_t>(getVoiceVolume()));
    setSliderValue(Gamma, getGamma());
    // A gamma given on the command line cannot be changed here. The disabled slider also makes
    // readControls report -1, so Accept leaves gamma alone.
    if (GameWindow* gamma = window(Gamma);
        gamma != nullptr && SettingsStore::instance().isFromCommandLine("Display.Gamma"))
        gamma->enable(false);
}

// The layout's network settings, which this screen does not offer, are hidden and disabled.
void hideNetworkWindows(GameWindow* parent)
{
    for (GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext()) {
        const std::string name = child->getInstanceData()->m_decoratedNameString.str();
        const auto colon = name.find(':');
        // Only the part after the colon is searched, so the layout's file name cannot cause a
        // match.
        const std::string shortName = colon == std::string::npos ? name : name.substr(colon + 1);
        for (const char* word : {"IP", "Firewall", "Proxy", "SendDelay", "Network"})
            if (shortName.find(word) != std::string::npos) {
                child->hide(true);
                child->enable(false);
                break;
            }
        hideNetworkWindows(child);
    }
}

// ---- Accept ----

// Every control value Accept reads, taken before anything can destroy the layout.
struct ControlValues {
    bool languageFilter = false;
    int32_t detailEntry = -1;
    int32_t lowRes = -1;
    std::array<bool, CustomChecks.size()> customChecks{};
    std::array<bool, CustomChecks.size()> customPresent{};
    bool unlockFPS = false;
    bool unlockFPSPresent = false;
    int32_t particleCap = -1;
    int32_t resolutionEntry = -1;
    int32_t antiAliasingEntry = -1;
    bool alternateMouse = false, retaliation = false, doubleClick = false;
    bool alternateMousePresent = false, retaliationPresent = false, doubleClickPresent = false;
    int32_t scroll = -1, music = -1, sound = -1, voice = -1, gamma = -1;
};

// Touches no engine state, so it can run before the first change is applied. Accept must not read
// a control after acceptDisplayMode, which can destroy the windows.
ControlValues readControls()
{
    ControlValues v;
    v.languageFilter = checked(LanguageFilterBox);
    v.detailEntry = selection(Detail);
    v.lowRes = sliderValue(LowRes);
    for (std::size_t i = 0; i < CustomChecks.size(); ++i) {
        v.customPresent[i] = window(CustomChecks[i].window) != nullptr;
        v.customChecks[i] = checked(CustomChecks[i].window);
    }
    v.unlockFPSPresent = window(UnlockFPS) != nullptr;
    v.unlockFPS = checked(UnlockFPS);
    v.particleCap = sliderValue(ParticleCap);
    v.resolutionEntry = selection(Resolution);
    v.antiAliasingEntry = selection(AntiAliasing);
    v.alternateMousePresent = window(AlternateMouse) != nullptr;
    v.alternateMouse = checked(AlternateMouse);
    v.retaliationPresent = window(Retaliation) != nullptr;
    v.retaliation = checked(Retaliation);
    v.doubleClickPresent = window(DoubleClickAttackMove) != nullptr;
    v.doubleClick = checked(DoubleClickAttackMove);
    v.scroll = sliderValue(ScrollSpeed);
    v.music = sliderValue(MusicVolume);
    v.sound = sliderValue(SFXVolume);
    v.voice = sliderValue(VoiceVolume);
    // A disabled slider counts as missing, so a gamma fixed by the command line is not taken as a
    // choice.
    v.gamma = window(Gamma) != nullptr && window(Gamma)->isEnabledBit() ? sliderValue(Gamma) : -1;
    return v;
}

// Each value goes two ways: to the pending list for storage and, if there is global data, into the
// flag the running game uses. A box the layout lacks changes neither its key nor its flag.
void acceptCustomDetail(const ControlValues& v, GlobalData* data)
{
    const int32_t reduction = 2 - v.lowRes; // 3 without a slider value
    setPendingSetting(AsciiString("Detail.TextureReduction"), number(reduction), false);
    // The client is given the difference, not the new value: from reduction 1 to 2 it gets +1, and
    // back again -1.
    if (data != nullptr && reduction != data->textureReductionFactor && TheGameClient != nullptr)
        TheGameClient->adjustTextureReduction(reduction - data->textureReductionFactor);
    for (std::size_t i = 0; i < CustomChecks.size(); ++i) {
        if (!v.customPresent[i])
            continue;
        const bool state = v.customChecks[i];
        const CustomCheck& check = CustomChecks[i];
        // The key holds what the box means: extra animations on, dynamic detail on.
        const bool value = check.window == NoDynamicLOD ? !state : state;
        setPendingBool(AsciiString(check.key), value);
        if (data == nullptr)
            continue;
        switch (check.window) {
        case Shadows3D: data->useShadowVolumes = state; break;
        case Shadows2D: data->useShadowDecals = state; break;
        case CloudShadows: data->useCloudMap = state; break;
        case GroundLighting: data->useLightMap = state; break;
        case SmoothWater: data->showSoftWaterEdge = state; break;
        // One box controls two flags: tree sway is switched together with the extra animations.
        case ExtraAnimations:
            data->extraAnimationsDisabled = !state;
            data->useTreeSway = state;
            break;
        case NoDynamicLOD: data->enableDynamicLOD = !state; break;
        case HeatEffects: data->useHeatEffects = state; break;
        case BehindBuilding: data->useBehindBuildingMarker = state; break;
        case ShowProps: data->useTrees = state; break;
        default: break;
        }
    }
    if (v.unlockFPSPresent) {
        // The box lifts the limit while key and flag say the limit is on, so a checked box stores
        // "no".
        setPendingBool(AsciiString("Detail.FPSLimit"), !v.unlockFPS);
        if (data != nullptr)
            data->useFPSLimit = !v.unlockFPS;
    }
    setPendingSetting(AsciiString("Detail.MaxParticleCount"), number(v.particleCap), false);
    if (data != nullptr)
        data->maxParticleCount = v.particleCap;
}

// The display mode of the chosen entry; true when the display took it (the shell is then rebuilt).
bool acceptDisplayMode(int32_t entry)
{
    OptionsState& state = options();
    if (TheDisplay == nullptr)
        return false;
    // Taken before any change, so that accept can hand it to the confirmation as the mode to
    // compare with.
    state.modes.previous =
        MainMenuDisplayMode{static_cast<int32_t>(TheDisplay->width()), static_cast<int32_t>(TheDisplay->height()),
                            static_cast<int32_t>(TheDisplay->bitDepth()), TheDisplay->isWindowed()};
    // Rejects both "nothing selected" (-1) and the extra entry fillResolution adds for an unlisted
    // size.
    if (entry < 0 || entry >= TheDisplay->displayModeCount())
        return false;
    int32_t w = 0, h = 0, depth = 0;
    TheDisplay->displayModeAt(entry, &w, &h, &depth);
    // Only the size counts: picking the same size with another colour depth changes nothing.
    if (w == state.modes.previous.width && h == state.modes.previous.height)
        return false;
    // A new size keeps the current windowed or full-screen state.
    const bool windowed = TheDisplay->isWindowed();
    if (!TheDisplay->setDisplayMode(static_cast<uint32_t>(w), static_cast<uint32_t>(h), static_cast<uint32_t>(depth),
                                    windowed))
        return false;
    state.modes.changed = true;
    if (TheWritableGlobalData != nullptr) {
        TheWritableGlobalData->xResolution = w;
        TheWritableGlobalData->yResolution = h;
    }
    if (TheHeaderTemplateManager != nullptr)
        TheHeaderTemplateManager->onResolutionChanged();
    if (TheMouse != nullptr)
        TheMouse->refreshTooltipFont();
    state.modes.current = MainMenuDisplayMode{w, h, depth, windowed};
    // Recorded only once the display has taken the mode, and before the list is put aside below,
    // so the entry survives the rebuild.
    setPendingSetting(AsciiString("Display.Resolution"),
                      AsciiString((std::to_string(w) + " " + std::to_string(h)).c_str()), false);
    // The old shell's shutdown of this screen discards the list: keep it across the rebuild.
    std::vector<PendingSetting> kept = std::move(state.pending);
    if (TheShell != nullptr)
        TheShell->destroyOptionsLayout();
    state.layout = nullptr;
    rebuildShellOnMainMenu();
    state.pending = std::move(kept);
    if (TheInGameUI != nullptr)
        TheInGameUI->recreateControlBar();
    return true;
}

// Applies everything in a fixed order: page rows, control copy, detail, display mode, remaining
// controls, writing, closing, and at most one follow-up message. Changes go to the running game at
// once, while their keys gather in the pending list for a single write near the end.
void accept()
{
    OptionsState& state = options();
    // The row controls too are read before acceptDisplayMode can destroy them.
    recordOptionRows(setPendingSetting);
    const ControlValues v = readControls();
    state.modes.changed = false;
    GlobalData* data = TheWritableGlobalData;
    if (data != nullptr)
        data->languageFilter = v.languageFilter;
    // The custom flags go into the global data before the custom level is set below.
    if (v.detailEntry == CustomEntry)
        acceptCustomDetail(v, data);

    state.detailChanged = false;
    if (v.detailEntry >= 0 && TheGameLODManager != nullptr) {
        const int32_t level = levelOfEntry(v.detailEntry);
        const bool applied = TheGameLODManager->setStaticLevel(level);
        // A Custom choice asks for no message afterwards; an applied preset does.
        state.detailChanged = applied && v.detailEntry != CustomEntry;
        // A level the manager refuses is not stored. The name comes from the level now in force,
        // not from the requested entry.
        if (applied)
            setPendingSetting(AsciiString("Detail.StaticGameLOD"),
                              AsciiString(GameLODManager::staticLevelName(TheGameLODManager->getStaticLevel())), false);
    }

    // The result is not needed, as modes.changed carries it to the end of this method. From here
    // on only `v` may be used for control values.
    acceptDisplayMode(v.resolutionEntry);

    if (v.antiAliasingEntry >= 0 && (data == nullptr || v.antiAliasingEntry != data->antiAliasingIndex)) {
        if (data != nullptr)
            data->antiAliasingIndex = v.antiAliasingEntry;
        setPendingSetting(AsciiString("Display.AntiAliasing"), number(v.antiAliasingEntry), false);
    }
    if (v.alternateMousePresent) {
        if (data != nullptr)
            data->useAlternateMouse = v.alternateMouse;
        setPendingBool(AsciiString("Controls.UseAlternateMouse"), v.alternateMouse);
    }
    if (v.retaliationPresent) {
        if (data != nullptr)
            data->retaliation = v.retaliation;
        setPendingBool(AsciiString("Controls.Retaliation"), v.retaliation);
    }
    if (v.doubleClickPresent) {
        if (data != nullptr)
            data->doubleClickAttackMove = v.doubleClick;
        setPendingBool(AsciiString("Controls.UseDoubleClickAttackMove"), v.doubleClick);
    }
    // -1 means there is no slider. The slider holds percent and the engine a factor: 75 becomes
    // 0.75.
    if (v.scroll != -1) {
        if (data != nullptr)
            data->keyboardScrollSpeedFactor = static_cast<float>(v.scroll) / 100.0f;
        setPendingSetting(AsciiString("Controls.ScrollFactor"), number(v.scroll), false);
    }
    if (v.music != -1) {
        setPendingSetting(AsciiString("Audio.MusicVolume"), number(v.music), false);
        if (TheAudio != nullptr)
            TheAudio->setVolume(static_cast<float>(v.music) / 100.0f, AUDIO_CATEGORY_MUSIC | AUDIO_VOLUME_USER);
    }
    if (v.sound != -1) {
        const float w = static_cast<float>(v.sound) / 100.0f;
        // The sign of the relative volume says which side gets quieter. Clamping to -1..1 keeps
        // both factors below from going negative.
        const float r =
            TheAudio != nullptr ? std::clamp(TheAudio->audioSettings().relative2DVolume, -1.0f, 1.0f) : 0.0f;
        // One of the two keeps the slider's value and the other is scaled down. With the slider at
        // 80, r = -0.2 gives 2D 0.64 and 3D 0.8, stored as 64 and 80; r = 0.25 gives 2D 0.8 and 3D
        // 0.6.
        const float sound2D = r >= 0.0f ? w : (1.0f + r) * w;
        const float sound3D = r >= 0.0f ? (1.0f - r) * w : w;
        if (TheAudio != nullptr) {
            TheAudio->setVolume(sound2D, AUDIO_CATEGORY_SOUND | AUDIO_VOLUME_USER);
            TheAudio->setVolume(sound3D, AUDIO_CATEGORY_SOUND_3D | AUDIO_VOLUME_USER);
        }
        // Whole percents, rounded to the nearest: the factors above are not exact in binary.
        setPendingSetting(AsciiString("Audio.SFXVolume"), number(static_cast<int32_t>(std::lround(sound2D * 100.0f))),
                          false);
        setPendingSetting(AsciiString("Audio.SFX3DVolume"), number(static_cast<int32_t>(std::lround(sound3D * 100.0f))),
                          false);
    }
    if (v.voice != -1) {
        setPendingSetting(AsciiString("Audio.VoiceVolume"), number(v.voice), false);
        if (TheAudio != nullptr)
            TheAudio->setVolume(static_cast<float>(v.voice) / 100.0f, AUDIO_CATEGORY_SPEECH | AUDIO_VOLUME_USER);
    }
    if (v.gamma != -1 && !SettingsStore::instance().isFromCommandLine("Display.Gamma")) {
        const float gamma = GlobalData::gammaFactorFromSetting(v.gamma);
        setPendingSetting(AsciiString("Display.Gamma"), number(v.gamma), false);
        // The key is recorded in any case, but the display is touched only when the factor really
        // differs.
        if (data == nullptr || gamma != data->gammaFactor) {
            if (data != nullptr)
                data->gammaFactor = gamma;
            if (TheDisplay != nullptr)
                TheDisplay->setGamma(gamma, 0.0f, 1.0f, false);
        }
    }

    // Must come before closing, because closeOptionsScreen empties the pending list.
    const bool restartAsked = applyPendingSettings();
    if (inShell())
        destroyQuitMenu();
    closeOptionsScreen();
    // Only one message follows. A new display mode asks for confirmation first; the detail message
    // appears only if the mode stayed and no restart message is already up.
    if (state.modes.changed) {
        state.modes.changed = false;
        state.detailChanged = false;
        showResolutionConfirmation(state.modes.previous, state.modes.current);
    } else if (state.detailChanged && !restartAsked) {
        if (GameWindow* box = showOkMessageBox(menuText("ORV:OptionsDetailChangedTitle"),
                                               menuText("ORV:OptionsDetailChangedBody"), nullptr))
            fitMessageBoxToText(box);
        state.detailChanged = false;
    }
}

// Moves controls only and records nothing itself: the defaults take effect with Accept, and Back
// drops them.
void defaults()
{
    mark(LanguageFilterBox, true);
    const bool shell = inShell();
    // In a running game Init has disabled the detail and resolution boxes, so their defaults are
    // left alone there.
    if (shell) {
        if (TheGameLODManager != nullptr)
            select(Detail, entryOfLevel(TheGameLODManager->findIdealStaticLevel()), true);
        // Without an 800 x 600 mode the first entry is chosen; with several of that size, the
        // first of them.
        int32_t first = 0;
        const int32_t count = TheDisplay != nullptr ? TheDisplay->displayModeCount() : 0;
        for (int32_t j = 0; j < count; ++j) {
            int32_t w = 0, h = 0, depth = 0;
            TheDisplay->displayModeAt(j, &w, &h, &depth);
            if (w == 800 && h == 600) {
                first = j;
                break;
            }
        }
        select(Resolution, first, false);
    }
    mark(AlternateMouse, false);
    mark(Retaliation, isExpansionBuild());
    mark(DoubleClickAttackMove, false);
    // Adding a half before the cast rounds to the nearest percent instead of cutting off, so a
    // product such as 28.99999 becomes 29 and not 28.
    if (const GlobalData* data = TheWritableGlobalData)
        setSliderValue(ScrollSpeed, static_cast<int32_t>(data->keyboardDefaultScrollSpeedFactor * 100.0f + 0.5f));
    if (TheAudio != nullptr) {
        const AudioSettings& audio = TheAudio->audioSettings();
        setSliderValue(MusicVolume, static_cast<int32_t>(audio.defaultMusicVolume * 100.0f));
        setSliderValue(SFXVolume,
                       static_cast<int32_t>(std::max(audio.defaultSoundVolume, audio.default3DSoundVolume) * 100.0f));
        setSliderValue(VoiceVolume, static_cast<int32_t>(audio.defaultSpeechVolume * 100.0f));
    }
    if (GameWindow* gamma = window(Gamma)) {
        // The middle of the slider's own range, taken from its record: a range of 0 to 100 gives
        // 50.
        if (const SliderData* data = gadgetRecord<SliderData>(gamma))
            setSliderValue(Gamma, data->minVal + (data->maxVal - data->minVal) / 2);
    }
    if (shell) {
        setSliderValue(LowRes, 2 - (TheGameLODManager != nullptr ? TheGameLODManager->idealTextureReduction() : 0));
        showCustomFromGlobals();
    }
    resetOptionRowsToDefaults();
}

// Discards changes that have not been written. Both closing and the layout's shutdown callback
// come here, which is why acceptDisplayMode moves the list away before it destroys the layout.
void forgetScreen()
{
    options().pending.clear();
    resetOptionsPages();
}

} // namespace

// Queues a change without touching the store. A repeated key overwrites its entry in place: a
// music volume of 70 and then 40 leaves one entry with 40. With `reset` the value is ignored when
// the list is applied.
void setPendingSetting(const AsciiString& key, const AsciiString& value, bool reset)
{
    // A command line value holds for this run and must not reach the stored settings, so such a
    // key is dropped here, whoever records it.
    if (SettingsStore::instance().isFromCommandLine(key.str()))
        return;
    std::vector<PendingSetting>& pending = options().pending;
    for (PendingSetting& entry : pending)
        if (entry.key == key) {
            entry.value = value;
            entry.reset = reset;
            return;
        }
    pending.push_back(PendingSetting{key, value, reset});
}

void setPendingBool(const AsciiString& key, bool on)
{
    setPendingSetting(key, AsciiString(on ? "yes" : "no"), false);
}

// Refers to the live list, which changes with each recorded key and is emptied on apply and on
// close; copy it to keep it.
const std::vector<PendingSetting>& pendingSettings()
{
    return options().pending;
}

const OptionsModeChange& optionsModeChange()
{
    return options().modes;
}

// Writes the list, empties it, saves, and shows the restart message if one is due. An empty list
// still saves and reapplies the level's effects. The result tells accept that a message is already
// on screen.
bool applyPendingSettings()
{
    OptionsState& state = options();
    SettingsStore& store = SettingsStore::instance();
    bool needsRestart = false;
    for (const PendingSetting& entry : state.pending) {
        if (entry.reset)
            store.resetValue(entry.key.str());
        else
            store.setValue(entry.key.str(), entry.value.str());
    }
    // Asked after all values are in the store and before the list is cleared, as it needs the
    // keys. One key that needs a restart is enough.
    for (const PendingSetting& entry : state.pending)
        needsRestart = needsRestart || store.settingNeedsRestart(entry.key.str());
    state.pending.clear();
    SettingsStore::save();
    // This flag follows the value now in the store, so the change works without a restart.
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->edgeScrollInWindow =
            Os::equalsIgnoringAsciiCase(store.getValue("Controls.EdgeScrollInWindow"), "yes");
    if (TheGameLODManager != nullptr)
        TheGameLODManager->applyLevelEffects(TheGameLODManager->getStaticLevel());
    if (needsRestart) {
        // In the shell the player may restart at once; during a game the box only says that a
        // restart is needed. The handler for "yes" captures nothing, so it does not depend on this
        // screen still being open when it is pressed.
        GameWindow* box = inShell() ? showYesNoMessageBox(
                                          menuText("ORV:OptionsRestartTitle"), menuText("ORV:OptionsRestart"),
                                          [] {
                                              if (TheGameEngine != nullptr)
                                                  TheGameEngine->requestProgramRestart();
                                          },
                                          nullptr)
                                    : showOkMessageBox(menuText("ORV:OptionsRestartTitle"),
                                                       menuText("ORV:OptionsRestartLater"), nullptr);
        if (box != nullptr)
            fitMessageBoxToText(box);
    }
    return needsRestart;
}

// Drops unwritten changes, so accept applies them first; Back comes straight here. The main menu
// overlays and the quit menu are restored only after the layout is gone.
void closeOptionsScreen()
{
    OptionsState& state = options();
    signal("ShellOptionsClosed");
    forgetScreen();
    if (TheShell != nullptr)
        TheShell->destroyOptionsLayout();
    state.layout = nullptr;
    // The windows went with the layout. Nulling them makes later helper calls do nothing instead
    // of using dead pointers.
    state.windows.fill(nullptr);
    restoreMainMenuOverlays();
    restoreQuitMenuAfterOptions();
}

// Returns null on an expansion build, or when there is no box to place it under; callers then
// treat the option as missing.
GameWindow* createRetaliationCheckBox(GameWindow* alternateMouse, bool expansionBuild)
{
    if (expansionBuild || alternateMouse == nullptr)
        return nullptr;
    const AsciiString name(std::string(Prefix).append("Retaliation").c_str());
    const AsciiString label("ORV:OptionsRetaliation");
    return checkBoxCreateBelow(alternateMouse, name, &label);
}

// Gives "1366 x 768 (16:9)", or the bare size when no known shape fits, as with 1024 x 600 at
// about 1.707.
UnicodeString displayModeText(int32_t width, int32_t height)
{
    const char* aspect = nullptr;
    // Keeps a height of zero out of the division.
    if (height >= 1) {
        const float r = static_cast<float>(width) / static_cast<float>(height);
        // The tolerance admits sizes that miss the exact ratio: 1366 / 768 is about 1.779 and
        // still counts as 16:9. The ranges do not overlap, so the order of the tests does not
        // matter.
        if (std::fabs(r - 1.3333334f) < 0.02f)
            aspect = "4:3";
        else if (std::fabs(r - 1.25f) < 0.02f)
            aspect = "5:4";
        else if (std::fabs(r - 1.6f) < 0.02f)
            aspect = "16:10";
        else if (std::fabs(r - 1.7777778f) < 0.02f)
            aspect = "16:9";
        else if (r > 2.3f && r < 2.45f)
            aspect = "21:9";
        else if (r > 3.4f && r < 3.6f)
            aspect = "32:9";
    }
    UnicodeString text;
    if (aspect != nullptr)
        text.format(u"%d x %d (%hs)", width, height, aspect);
    else
        text.format(u"%d x %d", width, height);
    return text;
}

// Windows are resolved first, then filled, then the layout is shown and the pages are built; the
// guard flag falls last. A fill step added here belongs after resolveWindows and before that last
// line.
void OptionsMenuInit(WindowLayout* layout, void* /*userData*/)
{
    OptionsState& state = options();
    state.initialising = true;
    if (TheGameEngine != nullptr && TheGameEngine->isQuitting())
        return;
    state.layout = layout;
    // Each opening starts with nothing waiting.
    state.pending.clear();
    signal("ShellOptionsOpened");
    resolveWindows();

    // The range is set before the value further down; the slider works in whole percents.
    if (GameWindow* scroll = window(ScrollSpeed); scroll != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(scroll, WMSG_SLIDER_SET_RANGE, 0, 100);
    // The panel for custom detail stays hidden until Custom is picked on a layout without pages.
    if (GameWindow* advanced = window(Advanced))
        advanced->hide(true);
    fillVersionLabel();
    fillAntiAliasing();
    fillResolution();
    fillDetail();

    GlobalData* data = TheWritableGlobalData;
    // Shows the reduction in use now, whereas showPreset and defaults show the ideal one.
    setSliderValue(LowRes, 2 - (TheGameLODManager != nullptr ? TheGameLODManager->getTextureReduction() : 0));
    showCustomFromGlobals();

    mark(LanguageFilterBox, false);
    if (data != nullptr)
        data->languageFilter = false;

    const bool saveCamera = getSaveCamera();
    const bool useCamera = getUseCamera();
    mark(SaveCamera, saveCamera);
    mark(UseCamera, useCamera);
    if (data != nullptr) {
        data->saveReplayCamera = saveCamera;
        data->useReplayCamera = useCamera;
    }
    fillAnchor(DrawAnchor, "Controls.DrawScrollAnchor", &InGameUI::getDrawScrollAnchor, &InGameUI::setDrawScrollAnchor);
    fillAnchor(MoveAnchor, "Controls.MoveScrollAnchor", &InGameUI::getMoveScrollAnchor, &InGameUI::setMoveScrollAnchor);

    if (data != nullptr) {
        mark(AlternateMouse, data->useAlternateMouse);
        mark(Retaliation, data->retaliation);
        mark(DoubleClickAttackMove, data->doubleClickAttackMove);
        setSliderValue(ScrollSpeed, static_cast<int32_t>(data->keyboardScrollSpeedFactor * 100.0f + 0.5f));
    }
    fillSliders();

    if (layout != nullptr)
        layout->setHidden(false);
    GameWindow* parent = window(Parent);
    if (parent != nullptr && TheWindowManager != nullptr) {
        TheWindowManager->setFocus(parent);
        // Runs before the pages are built, so the name search cannot hide a row whose settings key
        // happens to contain one of the words.
        hideNetworkWindows(parent);
        buildOptionsPages(parent);
    }
    // Detail level and resolution can be changed only from the shell; in a game both boxes show
    // their value but are disabled.
    if (!inShell()) {
        if (GameWindow* detail = window(Detail))
            detail->enable(false);
        if (GameWindow* resolution = window(Resolution))
            resolution->enable(false);
    }
    if (parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setModal(parent);
    // From here on messages count as the player's.
    state.initialising = false;
}

void OptionsMenuUpdate(WindowLayout* /*layout*/, void* /*userData*/) {}

// Closing through closeOptionsScreen has already done this; a second pass finds the pending list
// empty.
void OptionsMenuShutdown(WindowLayout* /*layout*/, void* /*userData*/)
{
    forgetScreen();
}

// The window parameter stays unnamed because a parameter called `window` would hide the helper
// function used throughout the body.
WindowMsgHandledType OptionsMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                       WindowMsgData data2)
{
    OptionsState& state = options();
    // Goes first, so a message claimed there never reaches the handling below.
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_SLIDER_TRACK:
        // Dragging a custom detail slider turns the detail box to Custom. Other sliders need
        // nothing here, since Accept reads their positions.
        if (!state.initialising && optionsPagesBuilt() && isCustomControl(parameterPointer<GameWindow>(data1)))
            switchToCustom();
        return MSG_HANDLED;
    case WMSG_COMBOBOX_SELECTED: {
        if (state.initialising || !isControlWindow(data1, window(Detail)))
            return MSG_HANDLED;
        const int32_t entry = selection(Detail);
        // Custom opens the place where its controls are: a page if the pages were built, else the
        // layout's own panel. A preset only refreshes the controls, and the level itself changes
        // on Accept.
        if (entry == CustomEntry) {
            if (optionsPagesBuilt())
                showOptionsPage(1);
            else if (GameWindow* advanced = window(Advanced))
                advanced->hide(false);
        } else if (optionsPagesBuilt()) {
            showPreset(entry);
        }
        return MSG_HANDLED;
    }
    case WMSG_SELECTED: break;
    default: return MSG_IGNORED;
    }
    if (state.initialising)
        return MSG_HANDLED;
    const GameWindow* control = parameterPointer<GameWindow>(data1);
    if (control == nullptr)
        return MSG_HANDLED;
    if (handleOptionsPageButton(control))
        return MSG_HANDLED;
    // Comes before the button checks and does not return, as it only corrects the detail box.
    if (optionsPagesBuilt() && isCustomControl(control))
        switchToCustom();
    const int32_t id = control->getId();
    // A key of 0 means the name has none, so a control with id 0 does not match it.
    const auto is = [&](Win which) { return state.keys[which] != 0 && id == state.keys[which]; };
    if (is(Back)) {
        closeOptionsScreen();
    } else if (is(Accept)) {
        accept();
    } else if (is(Defaults)) {
        defaults();
    } else if (is(AdvanceAccept)) {
        // Only hides the panel: Custom stays selected, and its controls are read when the whole
        // screen is accepted.
        if (GameWindow* advanced = window(Advanced))
            advanced->hide(true);
    } else if (is(AdvanceBack)) {
        // Goes back to the level in force. It is silent, because announcing Custom here would open
        // the panel again.
        select(Detail, entryOfLevel(currentStaticLevel()), false);
        if (GameWindow* advanced = window(Advanced))
            advanced->hide(true);
    } else if (is(KeyboardOptions)) {
        openKeyboardOptions(state.layout);
    } else if (is(DrawAnchor) || is(MoveAnchor)) {
        // The scroll anchor changes in the interface at the click, while its key waits in the
        // pending list. The camera boxes below work the same way through the global data.
        const bool draw = is(DrawAnchor);
        const bool on = checked(draw ? DrawAnchor : MoveAnchor);
        if (TheInGameUI != nullptr)
            draw ? TheInGameUI->setDrawScrollAnchor(on) : TheInGameUI->setMoveScrollAnchor(on);
        setPendingBool(AsciiString(draw ? "Controls.DrawScrollAnchor" : "Controls.MoveScrollAnchor"), on);
    } else if (is(SaveCamera) || is(UseCamera)) {
        const bool save = is(SaveCamera);
        const bool on = checked(save ? SaveCamera : UseCamera);
        // The conditional picks one of the two flags itself, not a copy, so the assignment lands
        // in the global data.
        if (TheWritableGlobalData != nullptr)
            (save ? TheWritableGlobalData->saveReplayCamera : TheWritableGlobalData->useReplayCamera) = on;
        setPendingBool(AsciiString(save ? "Replays.SaveCamera" : "Replays.UseCamera"), on);
    }
    return MSG_HANDLED;
}

// Makes Escape act as the Back button, which closes the screen and drops pending changes.
WindowMsgHandledType OptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    return escapeAsBackButton(window, "OptionsMenu.wnd:ButtonBack", message, data1, data2);
}
