#include "GameEngine/GameClient/Menus/SkirmishSetupControls.h"

#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace SetupControls {

namespace {

bool g_screenReady = true;
constexpr Color AnyColour = static_cast<Color>(-1);

void addEntry(GameWindow* combo, const UnicodeString& text, Color colour, int32_t data)
{
    const int32_t row = comboBoxAddText(combo, text, colour);
    if (row >= 0)
        comboBoxSetDataAt(combo, row, comboData(data));
}

// The entry whose data equals the value, selected; nothing selected when none does.
void selectByData(GameWindow* combo, int32_t value)
{
    if (combo == nullptr)
        return;
    for (int32_t i = 0; i < comboBoxEntryCount(combo); ++i)
        if (comboEntryData(combo, i) == value) {
            if (comboBoxSelection(combo) != i)
                comboBoxSelect(combo, i, true);
            return;
        }
    comboBoxSelect(combo, -1, false);
}

UnicodeString graceText(int32_t minutes)
{
    if (minutes == 0)
        return menuText("ORV:GraceNone");
    UnicodeString text;
    text.format(menuText("ORV:GraceMinutes"), static_cast<int>(minutes));
    return text;
}

} // namespace

void* comboData(int32_t value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

int32_t comboEntryData(GameWindow* combo, int32_t index)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(combo, index)));
}

int32_t comboBoxSelectedData(GameWindow* combo)
{
    const int32_t selected = combo != nullptr ? comboBoxSelection(combo) : -1;
    return selected >= 0 ? comboEntryData(combo, selected) : 0;
}

GameWindow* comboBoxListBox(GameWindow* combo)
{
    const ComboBoxData* data = (combo != nullptr && (combo->getStyle() & GWS_COMBO_BOX) != 0)
                                   ? gadgetRecord<ComboBoxData>(combo)
                                   : nullptr;
    return data != nullptr && TheWindowManager != nullptr ? TheWindowManager->resolve(data->listBox) : nullptr;
}

void emptyTooltip(GameWindow*, WinInstanceData*, uint32_t) {}

bool isStartablePlayerTemplate(int32_t side)
{
    if (side == PLAYERTEMPLATE_RANDOM)
        return true;
    const PlayerTemplate* entry = ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateAt(side) : nullptr;
    return entry != nullptr && !entry->getStartingBuilding().isEmpty();
}

void addComputerPlayerEntries(GameWindow* slotCombo, Color colour)
{
    static const char* const difficulties[] = {"GUI:EasyAI", "GUI:MediumAI", "GUI:HardAI"};
    for (int d = 0; d < 3; ++d) {
        UnicodeString text;
        text.format(u"%ls %ls", menuText(difficulties[d]), menuText("ORV:NewAISuffix"));
        addEntry(slotCombo, text, colour, 0x100 + 2 + d);
    }
    static const char* const personalities[] = {"ORV:AIPersonalityAggressive", "ORV:AIPersonalityTechnician",
                                                "ORV:AIPersonalityTurtle"};
    for (int p = 0; p < 3; ++p)
        for (int d = 0; d < 3; ++d) {
            UnicodeString text;
            text.format(u"%ls (%ls)", menuText(difficulties[d]), menuText(personalities[p]));
            addEntry(slotCombo, text, colour, ((p + 1) << 16) + 0x100 + 2 + d);
        }
}

void fillColorComboBox(int slot, GameWindow* const* colorCombos, const GameInfo* setup, bool observerMode)
{
    GameWindow* combo = colorCombos != nullptr ? colorCombos[slot] : nullptr;
    if (combo == nullptr)
        return;
    const int colors = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorCount() : 0;
    const int32_t before = comboBoxEntryCount(combo);
    comboBoxClear(combo);
    addEntry(combo, menuText(observerMode ? "GUI:None" : "GUI:???"), AnyColour, -1);
    if (observerMode) {
        comboBoxSelect(combo, 0, true);
        return;
    }
    for (int c = 0; c < colors; ++c) {
        if (setup != nullptr && setup->isColorTaken(c, slot))
            continue;
        const MultiplayerColorDefinition* colour = TheMultiplayerSettings->colorByIndex(c);
        addEntry(combo, menuText(colour->tooltipName.str()), colour->color, c);
    }
    if (before == 1)
        comboBoxSelect(combo, 0, true);
}

void fillPlayerTemplateComboBox(int slot, GameWindow* const* sideCombos, const GameInfo* /*setup*/, bool allowObserver)
{
    GameWindow* combo = sideCombos != nullptr ? sideCombos[slot] : nullptr;
    if (combo == nullptr)
        return;
    comboBoxClear(combo);
    addEntry(combo, menuText("GUI:Random"), AnyColour, -1);
    std::set<std::string> labels;
    const int32_t count = ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const PlayerTemplate* entry = ThePlayerTemplateStore->templateAt(i);
        if (entry->getStartingBuilding().isEmpty())
            continue;
        const std::string label = std::string("SIDE:") + entry->getSide().str();
        if (!labels.insert(label).second)
            continue;
        addEntry(combo, menuText(label.c_str()), AnyColour, i);
    }
    if (allowObserver)
        addEntry(combo, menuText("GUI:Observer"), AnyColour, PLAYERTEMPLATE_OBSERVER);
    comboBoxSelect(combo, 0, true);
}

void fillTeamComboBox(int slot, GameWindow* const* teamCombos, const GameInfo* /*setup*/, bool noTeamsOnly)
{
    GameWindow* combo = teamCombos != nullptr ? teamCombos[slot] : nullptr;
    if (combo == nullptr)
        return;
    comboBoxClear(combo);
    addEntry(combo, menuText("Team:0"), AnyColour, -1);
    for (int t = 1; t <= 4 && !noTeamsOnly; ++t)
        addEntry(combo, menuText(("Team:" + std::to_string(t)).c_str()), AnyColour, t - 1);
    comboBoxSelect(combo, 0, true);
}

void fillStartingCashComboBox(GameWindow* moneyCombo, const GameInfo* setup)
{
    if (moneyCombo == nullptr)
        return;
    comboBoxClear(moneyCombo);
    const uint32_t amount = setup != nullptr ? setup->getStartingMoney().countMoney() : 0;
    int32_t chosen = -1;
    if (TheMultiplayerSettings != nullptr)
        for (const Money& choice : TheMultiplayerSettings->getStartingMoneyChoices()) {
            UnicodeString text;
            text.format(menuText("GUI:StartingMoneyFormat"), static_cast<int>(choice.countMoney()));
            addEntry(moneyCombo, text, AnyColour, static_cast<int32_t>(choice.countMoney()));
            if (chosen < 0 && choice.countMoney() == amount)
                chosen = comboBoxEntryCount(moneyCombo) - 1;
        }
    if (chosen < 0) {
        UnicodeString text;
        text.format(u"%d", static_cast<int>(amount));
        addEntry(moneyCombo, text, AnyColour, static_cast<int32_t>(amount));
        chosen = comboBoxEntryCount(moneyCombo) - 1;
    }
    comboBoxSelect(moneyCombo, chosen, true);
}

void fillGracePeriodComboBox(GameWindow* graceCombo, int32_t minutes)
{
    if (graceCombo == nullptr)
        return;
    comboBoxClear(graceCombo);
    for (const int32_t value : {0, 5, 10})
        addEntry(graceCombo, graceText(value), AnyColour, value);
    selectGracePeriod(graceCombo, minutes);
}

void selectGracePeriod(GameWindow* graceCombo, int32_t minutes)
{
    if (graceCombo == nullptr)
        return;
    for (int32_t i = 0; i < comboBoxEntryCount(graceCombo); ++i)
        if (static_cast<uint16_t>(comboEntryData(graceCombo, i)) == static_cast<uint16_t>(minutes)) {
            comboBoxSelect(graceCombo, i, true);
            return;
        }
    addEntry(graceCombo, graceText(minutes), AnyColour, minutes);
    comboBoxSelect(graceCombo, comboBoxEntryCount(graceCombo) - 1, true);
}

GameWindow* createGracePeriodComboBox(GameWindow* templateWindow, const AsciiString& name)
{
    if (templateWindow == nullptr)
        return nullptr;
    const UnicodeString texts[] = {graceText(0), graceText(5), graceText(10)};
    return comboBoxCreateFitted(templateWindow, name, texts, 3);
}

bool isSetupScreenReady()
{
    return g_screenReady;
}

void setSetupScreenReady(bool ready)
{
    g_screenReady = ready;
}

void updateSlotControls(GameInfo* setup, const SlotWindows& windows, GameWindow* /*startButton*/)
{
    if (!g_screenReady || setup == nullptr)
        return;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const auto at = static_cast<std::size_t>(i);
        GameSlot* slot = setup->slotAt(i);
        if (slot == nullptr)
            continue;
        const bool observer = slot->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER;
        for (GameWindow* combo : {windows.color[at], windows.team[at]})
            if (combo != nullptr)
                combo->enable(slot->hasPlayer() && !observer);
        if (windows.side[at] != nullptr)
            windows.side[at]->enable(slot->hasPlayer());
        if (slot->isHumanPlayer()) {
            if (windows.slot[at] != nullptr && comboBoxEditText(windows.slot[at]).compare(slot->getName()) != 0)
                comboBoxSetEditText(windows.slot[at], slot->getName());
        } else if (windows.slot[at] != nullptr) {
            int32_t entry = slot->getState();
            if (slot->getComputerKind() == COMPUTER_KIND_NEW)
                entry = slot->getState() + 3 * slot->getPersonality() + 3;
            if (entry < comboBoxEntryCount(windows.slot[at]) && comboBoxSelection(windows.slot[at]) != entry)
                comboBoxSelect(windows.slot[at], entry, true);
        }
        if (windows.color[at] != nullptr && windows.color[at]->isEnabledBit())
            fillColorComboBox(i, windows.color.data(), setup, observer);
        selectByData(windows.color[at], slot->getColor());
        selectByData(windows.team[at], slot->getTeam());
        selectByData(windows.side[at], slot->getPlayerTemplate());
    }
}

void labelStartPositionButtons(const GameInfo* setup, GameWindow* const* buttons, bool /*loadScreenMode*/)
{
    if (setup == nullptr || buttons == nullptr)
        return;
    const MapCacheEntry* map = TheMapCache != nullptr ? TheMapCache->entryForPath(setup->getMap().str()) : nullptr;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        if (buttons[i] == nullptr)
            continue;
        if (map == nullptr)
            buttons[i]->hide(true);
        buttons[i]->setText(UnicodeString());
    }
    if (map == nullptr)
        return;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = setup->slotAt(i);
        const int32_t p = slot != nullptr ? slot->getStartPosition() : -1;
        if (p < 0 || p >= map->numPlayers || p >= MAX_SLOTS || buttons[p] == nullptr || slot->isObserver())
            continue;
        UnicodeString text;
        text.format(u"%d", i + 1);
        buttons[p]->setText(text);
    }
}

void showNamedWindows(bool show, const char* file, const char* parentName, std::initializer_list<const char*> names,
                      std::initializer_list<const char*> indexedNames)
{
    GameWindow* parent = findMenuWindow(nullptr, (std::string(file) + ":" + parentName).c_str());
    if (parent == nullptr)
        return;
    for (const char* name : names)
        if (GameWindow* window = findMenuWindow(parent, (std::string(file) + ":" + name).c_str()))
            window->hide(!show);
    for (const char* name : indexedNames)
        for (int n = 0; n < MAX_SLOTS; ++n)
            if (GameWindow* window = findMenuWindow(parent, (std::string(file) + ":" + name + std::to_string(n)).c_str()))
                window->hide(!show);
}

void showMapPreview(const AsciiString& mapPath, GameWindow* const* buttons, GameWindow* mapWindow)
{
    const MapCacheEntry* map = TheMapCache != nullptr && !mapPath.isEmpty() ? TheMapCache->entryForPath(mapPath.str()) : nullptr;
    int32_t shown = 0;
    if (map != nullptr && map->isMultiplayer && mapWindow != nullptr) {
        const float width = map->extent.hi.x - map->extent.lo.x;
        const float height = map->extent.hi.y - map->extent.lo.y;
        if (width > 0.0f && height > 0.0f) {
            shown = map->numPlayers;
            const float scale = std::min(static_cast<float>(mapWindow->getWidth()) / width,
                                         static_cast<float>(mapWindow->getHeight()) / height);
            const float ulX = (static_cast<float>(mapWindow->getWidth()) - width * scale) / 2.0f;
            const float ulY = (static_cast<float>(mapWindow->getHeight()) - height * scale) / 2.0f;
            for (int i = 0; i < shown && buttons != nullptr; ++i) {
                const auto found = map->waypoints.find("Player_" + std::to_string(i + 1) + "_Start");
                if (buttons[i] == nullptr || found == map->waypoints.end())
                    continue;
                const Coord3D& at = found->second;
                const float left = (at.x - map->extent.lo.x) / width * width * scale - static_cast<float>(buttons[i]->getWidth() / 2) + ulX;
                const float top = (1.0f - (at.y - map->extent.lo.y) / height) * height * scale -
                                  static_cast<float>(buttons[i]->getHeight() / 2) + ulY;
                buttons[i]->setPosition(static_cast<int32_t>(left), static_cast<int32_t>(top));
                buttons[i]->hide(false);
            }
        }
    }
    for (int i = shown; i < MAX_SLOTS && buttons != nullptr; ++i)
        if (buttons[i] != nullptr)
            buttons[i]->hide(true);
}

void mapPreviewTooltip(GameWindow*, WinInstanceData*, uint32_t) {}

} // namespace SetupControls
