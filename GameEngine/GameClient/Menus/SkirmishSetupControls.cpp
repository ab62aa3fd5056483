/*
 * Gives the skirmish screen its set of game-setup calls. Most functions pass their arguments on to
 * the global function of the same name. The leading :: in those calls is required: without it the
 * name would find the wrapper itself and recurse. The rest is worked out here: the combo entry
 * casts, the list box lookup, the side check and the map preview, which turns a map's start
 * waypoints into button positions. No state is kept in this code.
 */
#include "GameEngine/GameClient/Menus/SkirmishSetupControls.h"

#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/Menus/GameSetupControls.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace SetupControls {

// The number itself is stored in the pointer, which must never be dereferenced. Widening through
// intptr_t keeps the sign: -1 (random side) becomes an all-ones pointer, and comboEntryData
// narrows it back to -1.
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
    return ::comboBoxSelectedData(combo);
}

GameWindow* comboBoxListBox(GameWindow* combo)
{
    // The style bit is tested before the record is read as ComboBoxData, so a null window or
    // another kind of gadget ends as none instead of being read with the wrong layout.
    const ComboBoxData* data = (combo != nullptr && (combo->getStyle() & GWS_COMBO_BOX) != 0)
                                   ? gadgetRecord<ComboBoxData>(combo)
                                   : nullptr;
    return data != nullptr && TheWindowManager != nullptr ? TheWindowManager->resolve(data->listBox) : nullptr;
}

void emptyTooltip(GameWindow*, WinInstanceData*, uint32_t) {}

bool isStartablePlayerTemplate(int32_t side)
{
    // Random is accepted before the store is asked, because it is no template index; it passes
    // even while there is no store.
    if (side == PLAYERTEMPLATE_RANDOM)
        return true;
    const PlayerTemplate* entry = ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateAt(side) : nullptr;
    return entry != nullptr && !entry->getStartingBuilding().isEmpty();
}

void addComputerPlayerEntries(GameWindow* slotCombo, Color colour)
{
    ::addComputerPlayerEntries(slotCombo, colour);
}

void fillColorComboBox(int slot, GameWindow* const* colorCombos, const GameInfo* setup, bool observerMode)
{
    ::fillColorComboBox(slot, colorCombos, setup, observerMode);
}

void fillPlayerTemplateComboBox(int slot, GameWindow* const* sideCombos, const GameInfo* setup, bool allowObserver)
{
    ::fillPlayerTemplateComboBox(slot, sideCombos, setup, allowObserver);
}

void fillTeamComboBox(int slot, GameWindow* const* teamCombos, const GameInfo* setup, bool noTeamsOnly)
{
    ::fillTeamComboBox(slot, teamCombos, setup, noTeamsOnly);
}

void fillStartingCashComboBox(GameWindow* moneyCombo, const GameInfo* setup)
{
    ::fillStartingCashComboBox(moneyCombo, setup);
}

void fillGracePeriodComboBox(GameWindow* graceCombo, int32_t minutes)
{
    ::fillGracePeriodComboBox(graceCombo, minutes);
}

void selectGracePeriod(GameWindow* graceCombo, int32_t minutes)
{
    ::selectGracePeriod(graceCombo, minutes);
}

GameWindow* createGracePeriodComboBox(GameWindow* templateWindow, const AsciiString& name)
{
    return ::createGracePeriodComboBox(templateWindow, name);
}

bool isSetupScreenReady()
{
    return ::isSetupScreenReady();
}

void setSetupScreenReady(bool ready)
{
    ::setSetupScreenReady(ready);
}

// The arrays go over as bare pointers without a length. They hold MAX_SLOTS entries each, and
// entries the screen never filled are null.
void updateSlotControls(GameInfo* setup, const SlotWindows& windows, GameWindow* startButton)
{
    ::updateSlotControls(setup, windows.slot.data(), windows.color.data(), windows.side.data(), windows.team.data(),
                         nullptr, startButton, windows.startPositions.data());
}

void labelStartPositionButtons(const GameInfo* setup, GameWindow* const* buttons, bool loadScreenMode)
{
    ::labelStartPositionButtons(setup, buttons, loadScreenMode);
}

// The vectors copy the name pointers, not the text, so the strings must outlive the call; literals
// do.
void showNamedWindows(bool show, const char* file, const char* parentName, std::initializer_list<const char*> names,
                      std::initializer_list<const char*> indexedNames)
{
    ::showNamedWindows(show, file, parentName, std::vector<const char*>(names), std::vector<const char*>(indexedNames));
}

// The preview until the shared map preview exists: the start-position buttons of a multiplayer map on
// their waypoints, the map fitted into the window and centred; the others hidden.
void showMapPreview(const AsciiString& mapPath, GameWindow* const* buttons, GameWindow* mapWindow)
{
    const MapCacheEntry* map = TheMapCache != nullptr && !mapPath.isEmpty() ? TheMapCache->entryForPath(mapPath.str()) : nullptr;
    // Counts the leading buttons that belong to the map. It stays 0 for an empty path, an uncached
    // map, a mission map, a missing window or an extent without area, and the last loop then hides
    // the whole row.
    int32_t shown = 0;
    if (map != nullptr && map->isMultiplayer && mapWindow != nullptr) {
        const float width = map->extent.hi.x - map->extent.lo.x;
        const float height = map->extent.hi.y - map->extent.lo.y;
        // Width and height are divisors below, so a flat or inverted extent must not get past
        // here.
        if (width > 0.0f && height > 0.0f) {
            shown = map->numPlayers;
            // The smaller ratio makes the whole map fit. With a 200x100 window and a 1000x1000 map
            // the ratios are 0.2 and 0.1, so the scale is 0.1, the map covers 100x100, and the
            // margins become ulX 50 and ulY 0.
            const float scale = std::min(static_cast<float>(mapWindow->getWidth()) / width,
                                         static_cast<float>(mapWindow->getHeight()) / height);
            const float ulX = (static_cast<float>(mapWindow->getWidth()) - width * scale) / 2.0f;
            const float ulY = (static_cast<float>(mapWindow->getHeight()) - height * scale) / 2.0f;
            for (int i = 0; i < shown && buttons != nullptr; ++i) {
                // Waypoint names count from 1 and buttons from 0: button 0 takes "Player_1_Start".
                const auto found = map->waypoints.find("Player_" + std::to_string(i + 1) + "_Start");
                if (buttons[i] == nullptr || found == map->waypoints.end())
                    continue;
                const Coord3D& at = found->second;
                // Half the button's size is taken off so that its centre, not its corner, marks
                // the spot. In the example above, a waypoint 250 from the low x edge with a 20
                // wide button gives 25 - 10 + 50 = 65. The map window's own position is not added.
                const float left = (at.x - map->extent.lo.x) / width * width * scale - static_cast<float>(buttons[i]->getWidth() / 2) + ulX;
                // The y axis is flipped: the map's low y edge belongs at the bottom of the window.
                // A waypoint 250 from that edge, with a 20 high button, gives 75 - 10 + 0 = 65.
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
