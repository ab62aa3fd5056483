/*
 * Fills and updates the controls of the game setup screens: slot, colour, side, team, cash, grace
 * period and zoom boxes, accept markers and start position buttons. Each list entry carries its
 * game value as data, and selecting means finding the entry with that data, so texts can change
 * without touching the logic; the slot box is the exception and is selected by row number. The
 * fill functions build the lists, then updateSlotControls reads the GameInfo, enables or locks
 * each slot's controls and selects the current values. Windows may be null throughout, since
 * screens differ in the controls they have.
 */
#include "GameEngine/GameClient/Menus/GameSetupControls.h"

#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

// While false, updateSlotControls does nothing. One flag serves every setup screen.
bool s_setupScreenReady = true;

// Minutes and percent. Zero minutes and 100 percent get a text of their own instead of a number.
constexpr int32_t GraceChoices[] = {0, 5, 10};
constexpr int32_t ZoomChoices[] = {100, 105, 110, 115, 120, 125};
constexpr Color AcceptedColour = 0xFF00FF00;
constexpr Color NotAcceptedColour = 0xFFFF0000;
constexpr Color WhiteColour = 0xFFFFFFFF;

GameWindow* slotWindow(GameWindow* const* windows, int index)
{
    // Accepts a null array as well as a bad index, so a screen can pass null for a whole group of
    // controls it lacks.
    return windows != nullptr && index >= 0 && index < MAX_SLOTS ? windows[index] : nullptr;
}

void* toEntryData(int32_t value)
{
    // The number itself is kept in the pointer; nothing is allocated and the pointer must not be
    // followed. Going through intptr_t keeps the sign, so -1 comes back as -1.
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

int32_t fromEntryData(void* data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

// Appends an entry with its data; the row, or -1 when the list is full.
int32_t addComboEntry(GameWindow* combo, const UnicodeString& text, Color colour, int32_t data)
{
    const int32_t row = comboBoxAddText(combo, text, colour);
    if (row >= 0)
        comboBoxSetDataAt(combo, row, toEntryData(data));
    return row;
}

// Selects the first entry whose data equals the value (compared as `mask` bits); -1 when none.
int32_t findComboEntry(GameWindow* combo, int32_t value, uint32_t mask)
{
    const int32_t count = comboBoxEntryCount(combo);
    // The casts to unsigned make the masking well defined for negative values: under a mask of
    // 0xFFFF, -1 becomes 65535 on both sides and still matches.
    for (int32_t i = 0; i < count; ++i)
        if ((static_cast<uint32_t>(fromEntryData(comboBoxDataAt(combo, i))) & mask) ==
            (static_cast<uint32_t>(value) & mask))
            return i;
    return -1;
}

Color randomColour()
{
    // Index -1 asks the settings for the colour of the random choice; white stands in without
    // settings or a definition.
    const MultiplayerColorDefinition* random =
        TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorByIndex(-1) : nullptr;
    return random != nullptr ? random->color : 0xFFFFFFFFu;
}

// The combo box's own text colour for fixed entries: enabled, or disabled while it is disabled.
Color ownTextColour(const GameWindow* combo)
{
    return combo->isEnabledBit() ? combo->getEnabledTextColor() : combo->getDisabledTextColor();
}

// Selects the value's entry, or appends one for it (compared as 16-bit values).
void selectOrAppend(GameWindow* combo, int32_t value, UnicodeString (*text)(int32_t))
{
    if (combo == nullptr)
        return;
    int32_t row = findComboEntry(combo, value, 0xFFFFu);
    // A value outside the fixed choices still has to be shown: a grace period of 7 minutes gets a
    // row after 0, 5 and 10. If the list is full the row stays -1 and the selection is left alone.
    if (row < 0)
        row = addComboEntry(combo, text(value), ownTextColour(combo), value);
    if (row >= 0)
        comboBoxSelect(combo, row, true);
}

// Clears the box, adds the fixed entries, selects the value and fits the list and font.
void fillFixed(GameWindow* combo, const int32_t* values, int count, int32_t value, UnicodeString (*text)(int32_t))
{
    if (combo == nullptr)
        return;
    comboBoxClear(combo);
    const Color colour = ownTextColour(combo);
    for (int i = 0; i < count; ++i)
        addComboEntry(combo, text(values[i]), colour, values[i]);
    selectOrAppend(combo, value, text);
    // Counted after the selection, which may have added a row: three grace choices and an extra 7
    // give four.
    comboBoxSetMaxDisplay(combo, comboBoxEntryCount(combo));
    comboBoxFitFont(combo);
}

void disableCombo(GameWindow* combo, bool closeList)
{
    if (combo == nullptr)
        return;
    // An open list is closed before the box is disabled, when the caller asks for it.
    if (closeList)
        comboBoxCloseList(combo);
    combo->enable(false);
}

// A text of a label with one number ("%d").
UnicodeString numberText(const char* label, int32_t number)
{
    UnicodeString text;
    text.format(menuText(label), number);
    return text;
}

bool anySlotIsComputer(const GameInfo& setup)
{
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (const GameSlot* slot = setup.slotAt(i); slot != nullptr && slot->isComputer())
            return true;
    return false;
}

} // namespace

// Gives the row of the slot box for a slot's state, so it must keep to the order in which
// fillSlotStateComboBox and addComputerPlayerEntries add rows. Rows 0 to 4 are the plain states, 5
// to 7 the new computer players without a personality, 8 to 16 those with one. An easy one (state
// 2) with personality 0 is row 2 + 0 + 3 = 5, and a hard one (state 4) with personality 3 is 4 + 9
// + 3 = 16.
int32_t slotComboEntryIndex(int32_t state, int32_t computerKind, int32_t personality)
{
    if (computerKind == COMPUTER_KIND_NEW && state >= SLOT_EASY_AI && state <= SLOT_BRUTAL_AI)
        return state + 3 * personality + 3;
    return state;
}

// ---- combo fills ----

void fillSlotStateComboBox(GameWindow* slotCombo)
{
    if (slotCombo == nullptr)
        return;
    // The order is that of the state numbers: row and data are equal for these five, and
    // slotComboEntryIndex returns such a state unchanged as its row.
    static constexpr const char* States[] = {"GUI:Open", "GUI:Closed", "GUI:EasyAI", "GUI:MediumAI", "GUI:HardAI"};
    comboBoxClear(slotCombo);
    for (int32_t state = 0; state < 5; ++state)
        addComboEntry(slotCombo, menuText(States[state]), WhiteColour, state);
    // Has to follow the five plain states, so that its first entry lands on row 5.
    addComputerPlayerEntries(slotCombo, WhiteColour);
    comboBoxSelect(slotCombo, 0, true);
}

bool isPlayableSide(int32_t side)
{
    // Random has no template of its own, so it is accepted before the store is asked.
    if (side == PLAYERTEMPLATE_RANDOM)
        return true;
    const PlayerTemplate* entry =
        ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateAt(side) : nullptr;
    return entry != nullptr && !entry->getStartingBuilding().isEmpty();
}

GameWindow* comboBoxEditBox(GameWindow* combo)
{
    // The style bit is tested first, because the gadget record of another kind of window is not a
    // ComboBoxData.
    const ComboBoxData* data =
        (combo != nullptr && (combo->getStyle() & GWS_COMBO_BOX) != 0) ? gadgetRecord<ComboBoxData>(combo) : nullptr;
    return data != nullptr && TheWindowManager != nullptr ? TheWindowManager->resolve(data->editBox) : nullptr;
}

void clearSideComboTooltips(GameWindow* sideCombo)
{
    if (sideCombo == nullptr)
        return;
    // An empty function takes the place of the tooltip function on the box and on its drop-down
    // list, which is a separate window.
    const auto none = [](GameWindow*, WinInstanceData*, uint32_t) {};
    sideCombo->setTooltipFunction(none);
    const ComboBoxData* data =
        (sideCombo->getStyle() & GWS_COMBO_BOX) != 0 ? gadgetRecord<ComboBoxData>(sideCombo) : nullptr;
    if (data != nullptr && TheWindowManager != nullptr)
        if (GameWindow* list = TheWindowManager->resolve(data->listBox))
            list->setTooltipFunction(none);
}

void addComputerPlayerEntries(GameWindow* slotCombo, Color colour)
{
    if (slotCombo == nullptr)
        return;
    static constexpr const char* Difficulties[] = {"GUI:EasyAI", "GUI:MediumAI", "GUI:HardAI"};
    static constexpr const char* Personalities[] = {"ORV:AIPersonalityAggressive", "ORV:AIPersonalityTechnician",
                                                    "ORV:AIPersonalityTurtle"};
    const UnicodeString newSuffix = menuText("ORV:NewAISuffix");
    // Personality 0 stands for none; these three entries come before the ones with a personality.
    for (int d = 0; d < 3; ++d) {
        UnicodeString text = menuText(Difficulties[d]);
        text.concat(u" ");
        text.concat(newSuffix);
        addComboEntry(slotCombo, text, colour,
                      static_cast<int32_t>(slotComboData(SLOT_EASY_AI + d, COMPUTER_KIND_NEW, 0)));
    }
    // The personality is the outer loop, so each one takes three neighbouring rows, easy to hard.
    // Swapping the loops would break the 3 * personality step in slotComboEntryIndex. The stored
    // personality is p + 1, as 0 is taken.
    for (int p = 0; p < 3; ++p)
        for (int d = 0; d < 3; ++d) {
            UnicodeString text = menuText(Difficulties[d]);
            text.concat(u" (");
            text.concat(menuText(Personalities[p]));
            text.concat(u")");
            addComboEntry(slotCombo, text, colour,
                          static_cast<int32_t>(slotComboData(SLOT_EASY_AI + d, COMPUTER_KIND_NEW, p + 1)));
        }
}

void fillColorComboBox(int slot, GameWindow* const* colourCombos, const GameInfo* setup, bool observerMode)
{
    GameWindow* combo = slotWindow(colourCombos, slot);
    if (combo == nullptr || setup == nullptr)
        return;
    const int32_t colourCount = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorCount() : 0;
    std::vector<bool> used(static_cast<std::size_t>(colourCount > 0 ? colourCount : 0), false);
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* other = setup->slotAt(i);
        // The slot's own colour is not marked as used, so its current choice stays in the list.
        if (i == slot || other == nullptr)
            continue;
        const int32_t colour = other->getColor();
        // Slots with the random colour hold -1 and must not be used as an index.
        if (colour >= 0 && colour < colourCount)
            used[static_cast<std::size_t>(colour)] = true;
    }
    // Read before the clear, for the test at the end.
    const int32_t before = comboBoxEntryCount(combo);
    comboBoxClear(combo);
    // The first row has data -1, the same value a slot without a chosen colour holds, so
    // updateSlotControls finds it by data.
    addComboEntry(combo, menuText(observerMode ? "GUI:None" : "GUI:???"), randomColour(), -1);
    if (observerMode) {
        comboBoxSelect(combo, 0, true);
        return;
    }
    for (int32_t c = 0; c < colourCount; ++c) {
        if (used[static_cast<std::size_t>(c)])
            continue;
        // The data is the colour's index in the settings, not the row: with colour 0 taken, row 1
        // holds colour 1.
        const MultiplayerColorDefinition* definition = TheMultiplayerSettings->colorByIndex(c);
        if (definition == nullptr)
            continue;
        addComboEntry(combo, menuText(definition->tooltipName.str()), definition->color, c);
    }
    // A box that held a single entry, as after an observer fill, starts again on its first row. In
    // other cases the selection is left to the caller.
    if (before == 1)
        comboBoxSelect(combo, 0, true);
}

void fillPlayerTemplateComboBox(int slot, GameWindow* const* sideCombos, const GameInfo* setup, bool allowObserver)
{
    GameWindow* combo = slotWindow(sideCombos, slot);
    if (combo == nullptr)
        return;
    const Color colour = randomColour();
    comboBoxClear(combo);
    addComboEntry(combo, menuText("GUI:Random"), colour, PLAYERTEMPLATE_RANDOM);
    const bool oldFactionsOnly = setup != nullptr && setup->isOldFactionsOnly();
    std::vector<AsciiString> labels;
    const int32_t count = ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const PlayerTemplate* entry = ThePlayerTemplateStore->templateAt(i);
        // The same test as in isPlayableSide: a template without a starting building cannot be
        // chosen.
        if (entry == nullptr || entry->getStartingBuilding().isEmpty())
            continue;
        if (oldFactionsOnly && !entry->isOldFaction())
            continue;
        if (TheChallengeValdors != nullptr) {
            const GeneralPersona* persona = TheChallengeValdors->findPersonaByTemplate(entry->getName());
            // A template whose persona is not enabled at the start is left out; one without a
            // persona stays.
            if (persona != nullptr && !persona->m_startsEnabled)
                continue;
        }
        AsciiString label;
        label.format("SIDE:%s", entry->getSide());
        // Several templates can share a side, and each side is listed once. The first template
        // that passes the tests above supplies the data, so the order of the store decides which
        // one is picked.
        bool seen = false;
        for (const AsciiString& earlier : labels)
            seen = seen || earlier == label;
        if (seen)
            continue;
        labels.push_back(label);
        addComboEntry(combo, menuText(label.str()), colour, i);
    }
    if (allowObserver) {
        // Index -2 asks the settings for the observer colour; without one the entry looks like the
        // others.
        const MultiplayerColorDefinition* observer =
            TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorByIndex(-2) : nullptr;
        addComboEntry(combo, menuText("GUI:Observer"), observer != nullptr ? observer->color : colour,
                      PLAYERTEMPLATE_OBSERVER);
    }
    comboBoxSelect(combo, 0, true);
}

void fillTeamComboBox(int slot, GameWindow* const* teamCombos, const GameInfo* /*setup*/, bool noTeamsOnly)
{
    GameWindow* combo = slotWindow(teamCombos, slot);
    if (combo == nullptr)
        return;
    const Color colour = randomColour();
    comboBoxClear(combo);
    // The data is one less than the label's number: "Team:0", no team, is -1 and "Team:1" is 0,
    // matching what GameSlot::getTeam is compared with.
    addComboEntry(combo, menuText("Team:0"), colour, -1);
    if (!noTeamsOnly)
        for (int32_t team = 1; team <= 4; ++team) {
            AsciiString label;
            label.format("Team:%d", team);
            addComboEntry(combo, menuText(label.str()), colour, team - 1);
        }
    comboBoxSelect(combo, 0, true);
}

UnicodeString startingCashText(const Money& choice)
{
    return numberText("GUI:StartingMoneyFormat", static_cast<int32_t>(choice.countMoney()));
}

void fillStartingCashComboBox(GameWindow* moneyCombo, const GameInfo* setup)
{
    if (moneyCombo == nullptr || setup == nullptr)
        return;
    comboBoxClear(moneyCombo);
    const Color colour = ownTextColour(moneyCombo);
    const uint32_t amount = setup->getStartingMoney().countMoney();
    int32_t selected = -1;
    if (TheMultiplayerSettings != nullptr)
        for (const Money& choice : TheMultiplayerSettings->getStartingMoneyChoices()) {
            const int32_t row =
                addComboEntry(moneyCombo, startingCashText(choice), colour, static_cast<int32_t>(choice.countMoney()));
            // Testing selected as well keeps the first match when two choices have the same
            // amount.
            if (selected < 0 && choice.countMoney() == amount)
                selected = row;
        }
    // An amount that is not among the choices gets its own row at the end, so the box shows the
    // setup's real value.
    if (selected < 0)
        selected = addComboEntry(moneyCombo, startingCashText(setup->getStartingMoney()), colour,
                                 static_cast<int32_t>(amount));
    if (selected >= 0)
        comboBoxSelect(moneyCombo, selected, true);
}

UnicodeString gracePeriodText(int32_t minutes)
{
    return minutes == 0 ? menuText("ORV:GraceNone") : numberText("ORV:GraceMinutes", minutes);
}

UnicodeString maxZoomText(int32_t percent)
{
    // Values below 100 read as normal too.
    return percent <= 100 ? menuText("ORV:MaxZoomNormal") : numberText("ORV:MaxZoomPercent", percent);
}

void fillGracePeriodComboBox(GameWindow* graceCombo, int32_t minutes)
{
    fillFixed(graceCombo, GraceChoices, static_cast<int>(std::size(GraceChoices)), minutes, gracePeriodText);
}

void fillMaxZoomComboBox(GameWindow* zoomCombo, int32_t percent)
{
    fillFixed(zoomCombo, ZoomChoices, static_cast<int>(std::size(ZoomChoices)), percent, maxZoomText);
}

void selectGracePeriod(GameWindow* graceCombo, int32_t minutes)
{
    // Changes only the selection, and adds a row if the value is new; the rest of the list is not
    // rebuilt as it is in fillGracePeriodComboBox.
    selectOrAppend(graceCombo, minutes, gracePeriodText);
}

void selectMaxZoom(GameWindow* zoomCombo, int32_t percent)
{
    selectOrAppend(zoomCombo, percent, maxZoomText);
}

int32_t comboBoxSelectedData(GameWindow* combo)
{
    const int32_t selected = combo != nullptr ? comboBoxSelection(combo) : -1;
    // With nothing selected the answer is 0, the value for no grace period. Callers reading
    // another kind of box cannot tell that from an entry whose data is 0.
    return selected >= 0 ? fromEntryData(comboBoxDataAt(combo, selected)) : 0;
}

int32_t comboBoxSelectedZoom(GameWindow* combo)
{
    const int32_t selected = combo != nullptr ? comboBoxSelection(combo) : -1;
    // Falls back to 100, the normal zoom, because 0 is no usable percentage.
    return selected >= 0 ? fromEntryData(comboBoxDataAt(combo, selected)) : 100;
}

GameWindow* createGracePeriodComboBox(GameWindow* templateCombo, const AsciiString& name)
{
    if (templateCombo == nullptr)
        return nullptr;
    std::array<UnicodeString, std::size(GraceChoices)> texts;
    // The texts of all fixed choices go to comboBoxCreateFitted; a current value outside them is
    // not known here.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = gracePeriodText(GraceChoices[i]);
    return comboBoxCreateFitted(templateCombo, name, texts.data(), static_cast<int32_t>(texts.size()));
}

GameWindow* createMaxZoomComboBox(GameWindow* first, GameWindow* second, const AsciiString& name)
{
    std::array<UnicodeString, std::size(ZoomChoices)> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = maxZoomText(ZoomChoices[i]);
    GameWindow* made = first != nullptr
                           ? comboBoxCreateFitted(first, name, texts.data(), static_cast<int32_t>(texts.size()))
                           : nullptr;
    // The second template is tried when the first is null and also when creating from it failed.
    if (made == nullptr && second != nullptr)
        made = comboBoxCreateFitted(second, name, texts.data(), static_cast<int32_t>(texts.size()));
    return made;
}

// ---- slot controls ----

void enableSlotControls(bool enable, const GameInfo* setup, GameWindow* const* /*slotCombos*/,
                        GameWindow* const* colourCombos, GameWindow* const* sideCombos, GameWindow* const* teamCombos,
                        GameWindow* const* /*acceptMarkers*/, GameWindow* startButton,
                        GameWindow* const* startPositionButtons, int slot)
{
    if (setup == nullptr)
        return;
    const int local = setup->getLocalSlot();
    // A slot number out of range means the local player's slot.
    if (slot < 0 || slot >= MAX_SLOTS)
        slot = local;
    const GameSlot* state = setup->slotAt(slot);
    if (state == nullptr)
        return;
    const bool host = setup->isLocalPlayerHost();
    const bool observer = state->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER;
    // Only a client's start button follows the flag; the host's is left as it is.
    if (!host && startButton != nullptr)
        startButton->enable(enable);
    // Observers have no colour or team to choose. Their side box below stays usable, so that a
    // player can leave the observer side again.
    for (GameWindow* const* combos : {colourCombos, teamCombos})
        if (GameWindow* combo = slotWindow(combos, slot)) {
            if (observer)
                comboBoxCloseList(combo);
            combo->enable(enable && !observer);
        }
    if (GameWindow* side = slotWindow(sideCombos, slot))
        side->enable(enable);
    // A host who observes can still place computer players, so the buttons stay on while there is
    // one.
    const bool canPlace = !observer || (host && anySlotIsComputer(*setup));
    // The start position buttons are shared by all slots. Without this exit, the host's pass over
    // a computer slot would overwrite the state set for the local player.
    if (slot != local)
        return;
    const bool buttonsOn = state->hasMap() && enable && canPlace;
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (GameWindow* button = slotWindow(startPositionButtons, i))
            button->enable(buttonsOn);
}

// Brings each slot's controls in line with the setup in three steps: enabling or locking by who
// may edit the slot, then the name or state with the accept marker, then the selected values.
// Enabling has to come first, because the colour list is rebuilt only for an enabled box.
void updateSlotControls(const GameInfo* setup, GameWindow* const* slotCombos, GameWindow* const* colourCombos,
                        GameWindow* const* sideCombos, GameWindow* const* teamCombos, GameWindow* const* acceptMarkers,
                        GameWindow* startButton, GameWindow* const* startPositionButtons)
{
    if (!s_setupScreenReady || setup == nullptr)
        return;
    // The map cache is asked with the path in lower case; the setup's own spelling is not changed.
    AsciiString key = setup->getMap();
    key.toLower();
    const MapCacheEntry* entry = TheMapCache != nullptr ? TheMapCache->entryForPath(key.str()) : nullptr;
    // The cache entry decides when there is one; for a map it does not know, the path does.
    const bool userMap = entry != nullptr ? !entry->isOfficial : isUserMap(setup->getMap().str());
    const bool host = setup->isLocalPlayerHost();
    const int local = setup->getLocalSlot();

    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = setup->slotAt(i);
        if (slot == nullptr)
            continue;
        const bool observer = slot->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER;
        GameWindow* slotCombo = slotWindow(slotCombos, i);
        GameWindow* marker = slotWindow(acceptMarkers, i);
        // The host edits computer players as if they were its own slot.
        if (slot->isComputer() && host) {
            enableSlotControls(true, setup, slotCombos, colourCombos, sideCombos, teamCombos, acceptMarkers,
                               startButton, startPositionButtons, i);
        } else if (i == local) {
            if (!slot->isAccepted() || host) {
                // A player without the map normally finds the controls disabled, but a user map
                // leaves them on.
                enableSlotControls(slot->hasMap() || userMap, setup, slotCombos, colourCombos, sideCombos, teamCombos,
                                   acceptMarkers, startButton, startPositionButtons, local);
            } else {
                // A client that has accepted is locked until the acceptance is taken back, so the
                // setup it agreed to cannot be changed from its side.
                if (startButton != nullptr)
                    startButton->enable(false);
                disableCombo(slotWindow(colourCombos, i), observer);
                disableCombo(slotWindow(sideCombos, i), observer);
                disableCombo(slotWindow(teamCombos, i), observer);
                for (int b = 0; b < MAX_SLOTS; ++b)
                    if (GameWindow* button = slotWindow(startPositionButtons, b))
                        button->enable(false);
            }
        } else if (host) {
            // Other human players choose for themselves; the host only sees their values.
            disableCombo(slotWindow(colourCombos, i), observer);
            disableCombo(slotWindow(sideCombos, i), observer);
            disableCombo(slotWindow(teamCombos, i), observer);
        }

        if (slot->isHumanPlayer()) {
            // Written only when the name differs, so an unchanged edit text is not set again on
            // every update.
            if (slotCombo != nullptr && comboBoxEditText(slotCombo) != slot->getName())
                comboBoxSetEditText(slotCombo, slot->getName());
            // Slot 0 gets no accept marker shown.
            if (i > 0 && acceptMarkers != nullptr && marker != nullptr) {
                marker->hide(false);
                // A marker drawn as an image shows acceptance by being enabled or disabled, a
                // plain one by its colour.
                const bool image = (marker->getStatus() & WIN_STATUS_IMAGE) != 0;
                if (image)
                    marker->enable(slot->isAccepted());
                else
                    marker->setEnabledColor(0, slot->isAccepted() ? AcceptedColour : NotAcceptedColour);
            }
        } else {
            if (slotCombo != nullptr) {
                int32_t index = slotComboEntryIndex(slot->getState(), slot->getComputerKind(), slot->getPersonality());
                // A box filled without the new computer players is too short for the computed row.
                // With five rows, 8 falls back to the plain state, 2 for an easy player.
                if (index >= comboBoxEntryCount(slotCombo))
                    index = slot->getState();
                comboBoxSelect(slotCombo, index, true);
            }
            if (acceptMarkers != nullptr && marker != nullptr)
                marker->hide(true);
        }
        // Only the host may open, close or fill slots. This comes after the selection above and
        // holds for each slot the setup has.
        if (!host && slotCombo != nullptr)
            slotCombo->enable(false);

        GameWindow* colourCombo = slotWindow(colourCombos, i);
        // Colours taken or freed by other slots change what this one may offer. The refill clears
        // the list, so the selection has to come after it.
        if (colourCombo != nullptr && colourCombo->isEnabledBit())
            fillColorComboBox(i, colourCombos, setup, observer);
        const std::pair<GameWindow*, int32_t> choices[] = {{colourCombo, slot->getColor()},
                                                           {slotWindow(teamCombos, i), slot->getTeam()},
                                                           {slotWindow(sideCombos, i), slot->getPlayerTemplate()}};
        // All 32 bits are compared, so the -1 of a random colour or of no team finds the entry
        // with data -1. When no entry has the value, row -1 is passed on.
        for (const auto& [combo, value] : choices)
            if (combo != nullptr)
                comboBoxSelect(combo, findComboEntry(combo, value, 0xFFFFFFFFu), true);
    }
}

void showNamedWindows(bool show, const char* layoutFileName, const char* parentName,
                      const std::vector<const char*>& names, const std::vector<const char*>& indexedNames)
{
    if (layoutFileName == nullptr || parentName == nullptr)
        return;
    AsciiString full;
    full.format("%s:%s", layoutFileName, parentName);
    GameWindow* parent = findMenuWindow(nullptr, full.str());
    // Without the parent nothing is changed, since the names are searched below it.
    if (parent == nullptr)
        return;
    for (const char* name : names) {
        full.format("%s:%s", layoutFileName, name);
        if (GameWindow* window = findMenuWindow(parent, full.str()))
            window->hide(!show);
    }
    for (const char* name : indexedNames)
        for (int n = 0; n < MAX_SLOTS; ++n) {
            full.format("%s:%s%d", layoutFileName, name, n);
            if (GameWindow* window = findMenuWindow(parent, full.str()))
                window->hide(!show);
        }
}

void labelStartPositionButtons(const GameInfo* setup, GameWindow* const* startPositionButtons, bool loadScreenMode)
{
    if (setup == nullptr || startPositionButtons == nullptr)
        return;
    AsciiString key = setup->getMap();
    // Lower case for the cache lookup, as in updateSlotControls.
    key.toLower();
    const MapCacheEntry* entry = TheMapCache != nullptr ? TheMapCache->entryForPath(key.str()) : nullptr;
    if (entry == nullptr) {
        // Without a cache entry the number of start positions is unknown, so no button can be
        // offered.
        for (int i = 0; i < MAX_SLOTS; ++i)
            if (GameWindow* button = startPositionButtons[i])
                button->hide(true);
        return;
    }
    // All buttons are reset in a pass of their own. A slot writes to the button of its position,
    // not of its index, so resetting inside the second loop would wipe labels already set.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (GameWindow* button = startPositionButtons[i]) {
            button->setText(UnicodeString());
            if (!loadScreenMode)
                button->setTooltipText(menuText("TOOLTIP:StartPosition"));
        }
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = setup->slotAt(i);
        if (slot == nullptr || startPositionButtons[i] == nullptr || slot->isObserver())
            continue;
        const int32_t number = i + 1;
        // The load screen shows the apparent position, the setup screen the one held in the slot.
        const int32_t position = loadScreenMode ? slot->apparentStartPosition() : slot->getStartPosition();
        // A negative position means none is chosen. The upper limits reject positions the map does
        // not have and keep the index inside the button array.
        if (position < 0 || position >= entry->numPlayers || position >= MAX_SLOTS)
            continue;
        GameWindow* button = startPositionButtons[position];
        if (button == nullptr)
            continue;
        AsciiString label;
        label.format("NUMBER:%d", number);
        // The label is the player's number on the button of the chosen position: slot 2 at
        // position 0 puts "NUMBER:3" on the first button. If two slots hold the same position, the
        // later slot's number stays.
        button->setText(menuText(label.str()));
        if (!loadScreenMode)
            button->setTooltipText(numberText("TOOLTIP:StartPositionN", number));
    }
}

bool isSetupScreenReady()
{
    return s_setupScreenReady;
}

void setSetupScreenReady(bool ready)
{
    // Setting the flag does not update anything by itself; the controls change with the next
    // updateSlotControls call.
    s_setupScreenReady = ready;
}
