#pragma once
// The controls the skirmish and the LAN game-setup screens share: how each combo box of a player slot
// and of the match options is filled and what its entry data mean, the enable rules of a slot's
// controls for the host, members and observers, the refresh of every slot's controls from a setup
// record, the start-position labels and the screens' ready flag.
//
// Entry data of a slot combo box (one 32-bit value): bits 0..7 the slot state (0 open, 1 closed,
// 2..4 easy, medium, hard computer), bits 8..15 the computer kind (0 classic, 1 new), bits 16..23
// the personality (0 none, 1 aggressive, 2 technician, 3 turtle). The screen adds entries 0..4
// (open, closed, the three classic computers); addComputerPlayerEntries appends 5..16, so a new
// computer's entry is state + 3 x personality + 3. Colour entries carry the colour index (-1 for
// "random"), side entries the template index (-1 random, -2 observer), team entries the team
// (-1 none, 0..3), money entries the amount, grace entries minutes, zoom entries percent.
//
// Window arguments named "...Combos", "...Markers" and "...Buttons" are arrays of MAX_SLOTS windows
// (an entry may be none; a whole array may be none where the description says so). Every operation
// does nothing for a missing window. Selecting an entry from code reports the change to the combo
// box's parent (WMSG_COMBOBOX_SELECTED) as a user's choice does; handlers guard against re-entry.
// Texts with "%d" are formatted by the checked formatter. Main thread only.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>
#include <vector>

class GameWindow;

// ---- entry data of a slot combo box ----
constexpr uint32_t slotComboData(int32_t state, int32_t computerKind, int32_t personality)
{
    return static_cast<uint32_t>(state & 0xFF) | (static_cast<uint32_t>(computerKind & 0xFF) << 8) |
           (static_cast<uint32_t>(personality & 0xFF) << 16);
}
constexpr int32_t slotComboState(uint32_t data)
{
    return static_cast<int32_t>(data & 0xFF);
}
constexpr int32_t slotComboComputerKind(uint32_t data)
{
    return static_cast<int32_t>((data >> 8) & 0xFF);
}
constexpr int32_t slotComboPersonality(uint32_t data)
{
    return static_cast<int32_t>((data >> 16) & 0xFF);
}
// The slot combo box entry that shows the slot's state: the state itself for open, closed and a
// classic computer; state + 3 x personality + 3 for a new computer.
int32_t slotComboEntryIndex(int32_t state, int32_t computerKind, int32_t personality);

// ---- combo fills ----
// Appends entries 5..16 (new computer, then with each personality) in that colour.
void addComputerPlayerEntries(GameWindow* slotCombo, Color colour);
// Empties a slot combo box, fills entries 0..16 ("GUI:Open", "GUI:Closed", the three classic
// computers, then addComputerPlayerEntries) in white and selects entry 0.
void fillSlotStateComboBox(GameWindow* slotCombo);
// A side a player may start with: random (-1) or a template of the store with a starting building.
bool isPlayableSide(int32_t side);
// Gives a side combo box and its drop-down list an empty tooltip.
void clearSideComboTooltips(GameWindow* sideCombo);
// The edit box of a combo box, or none.
GameWindow* comboBoxEditBox(GameWindow* combo);
// "GUI:???" ("GUI:None" in observer mode) [-1], then every colour no other slot holds, in index
// order; the slot's own colour stays listed.
void fillColorComboBox(int slot, GameWindow* const* colourCombos, const GameInfo* setup, bool observerMode);
// "GUI:Random" [-1], one entry per playable side (first template of each "SIDE:<side>" label),
// "GUI:Observer" [-2] when allowed; entry 0 selected.
void fillPlayerTemplateComboBox(int slot, GameWindow* const* sideCombos, const GameInfo* setup, bool allowObserver);
// "Team:0" [-1], unless noTeamsOnly "Team:1".."Team:4" [0..3]; entry 0 selected.
void fillTeamComboBox(int slot, GameWindow* const* teamCombos, const GameInfo* setup, bool noTeamsOnly);
// One entry per starting-money choice; the setup's amount selected, appended when not a choice.
void fillStartingCashComboBox(GameWindow* moneyCombo, const GameInfo* setup);
// 0, 5, 10 minutes / 100..125 percent by 5, then the value selected (appended when missing).
void fillGracePeriodComboBox(GameWindow* graceCombo, int32_t minutes);
void fillMaxZoomComboBox(GameWindow* zoomCombo, int32_t percent);
// Select the entry whose data equals the value as 16-bit numbers; append one for it when none.
void selectGracePeriod(GameWindow* graceCombo, int32_t minutes);
void selectMaxZoom(GameWindow* zoomCombo, int32_t percent);

UnicodeString gracePeriodText(int32_t minutes);
UnicodeString maxZoomText(int32_t percent);
UnicodeString startingCashText(const Money& choice);

// The data of the selected entry: 0 (zoom: 100) when nothing is selected or there is no combo box.
int32_t comboBoxSelectedData(GameWindow* combo);
int32_t comboBoxSelectedZoom(GameWindow* combo);

// A combo box for layouts that lack one, made in free space of the template's parent beside the
// template (its size and look; hidden or disabled like it), empty: the caller fills it. None when no
// free space is found; callers test every use.
GameWindow* createGracePeriodComboBox(GameWindow* templateCombo, const AsciiString& name);
// Beside `first`, else beside `second` when given.
GameWindow* createMaxZoomComboBox(GameWindow* first, GameWindow* second, const AsciiString& name);

// ---- slot controls ----
// Enables or disables the controls of one slot (-1 or above 7: the local slot): the member's Accept
// button (startButton when the local player does not host), colour and team (never for an observer),
// side, and for the local slot the start-position buttons.
void enableSlotControls(bool enable, const GameInfo* setup, GameWindow* const* slotCombos,
                        GameWindow* const* colourCombos, GameWindow* const* sideCombos, GameWindow* const* teamCombos,
                        GameWindow* const* acceptMarkers, GameWindow* startButton,
                        GameWindow* const* startPositionButtons, int slot);
// Brings every slot's controls up to date from the setup; acceptMarkers may be none. Nothing while
// the setup screen is not ready.
void updateSlotControls(const GameInfo* setup, GameWindow* const* slotCombos, GameWindow* const* colourCombos,
                        GameWindow* const* sideCombos, GameWindow* const* teamCombos, GameWindow* const* acceptMarkers,
                        GameWindow* startButton, GameWindow* const* startPositionButtons);
// Under the window "<file>:<parent>" (searched among all windows), hides or shows every window
// "<file>:<name>" and "<file>:<indexed name><n>" for n = 0..7.
void showNamedWindows(bool show, const char* layoutFileName, const char* parentName,
                      const std::vector<const char*>& names, const std::vector<const char*>& indexedNames);

// Numbers the start-position buttons with the slots placed on them ("NUMBER:<slot + 1>"); in setup
// mode with tooltips. The load screen shows what the local player may see of the others' choices.
// A map the map cache does not know hides all eight buttons.
void labelStartPositionButtons(const GameInfo* setup, GameWindow* const* startPositionButtons, bool loadScreenMode);

// False while a setup screen resolves its windows and after the LAN screen's Shutdown.
bool isSetupScreenReady();
void setSetupScreenReady(bool ready);
