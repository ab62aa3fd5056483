#pragma once
// What the skirmish screen asks of the shared game-setup controls: the slot, colour, side, team and
// start-position windows of the eight slots, the combo fills, the refresh of every slot control
// from a setup and the map preview. The screen calls these through this one header; most forward to
// GameSetupControls.h.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <array>
#include <cstdint>
#include <initializer_list>

// The windows of the eight slots (any may be none; slot 0 has no slot combo box here).
struct SlotWindows {
    std::array<GameWindow*, MAX_SLOTS> slot{};
    std::array<GameWindow*, MAX_SLOTS> color{};
    std::array<GameWindow*, MAX_SLOTS> side{};
    std::array<GameWindow*, MAX_SLOTS> team{};
    std::array<GameWindow*, MAX_SLOTS> startPositions{};
};

namespace SetupControls {

// A combo box entry's data as the gadget keeps it, and back.
void* comboData(int32_t value);
int32_t comboEntryData(GameWindow* combo, int32_t index);
// The data of the selected entry, 0 when nothing is selected or there is no combo box.
int32_t comboBoxSelectedData(GameWindow* combo);
// The drop-down list box of a combo box, or none.
GameWindow* comboBoxListBox(GameWindow* combo);
// A tooltip callback that shows nothing.
void emptyTooltip(GameWindow* window, WinInstanceData* instance, uint32_t mousePosition);
// A side a slot may start with: random (-1) or a template of the store that has a starting building.
bool isStartablePlayerTemplate(int32_t side);

void addComputerPlayerEntries(GameWindow* slotCombo, Color colour);
void fillColorComboBox(int slot, GameWindow* const* colorCombos, const GameInfo* setup, bool observerMode);
void fillPlayerTemplateComboBox(int slot, GameWindow* const* sideCombos, const GameInfo* setup, bool allowObserver);
void fillTeamComboBox(int slot, GameWindow* const* teamCombos, const GameInfo* setup, bool noTeamsOnly);
void fillStartingCashComboBox(GameWindow* moneyCombo, const GameInfo* setup);
void fillGracePeriodComboBox(GameWindow* graceCombo, int32_t minutes);
void selectGracePeriod(GameWindow* graceCombo, int32_t minutes);
GameWindow* createGracePeriodComboBox(GameWindow* templateWindow, const AsciiString& name);

bool isSetupScreenReady();
void setSetupScreenReady(bool ready);
void updateSlotControls(GameInfo* setup, const SlotWindows& windows, GameWindow* startButton);
void labelStartPositionButtons(const GameInfo* setup, GameWindow* const* startPositionButtons, bool loadScreenMode);
void showNamedWindows(bool show, const char* layoutFileName, const char* parentName,
                      std::initializer_list<const char*> names, std::initializer_list<const char*> indexedNames);
void showMapPreview(const AsciiString& mapPath, GameWindow* const* startPositionButtons, GameWindow* mapWindow);
void mapPreviewTooltip(GameWindow* window, WinInstanceData* instance, uint32_t mousePosition);

} // namespace SetupControls
