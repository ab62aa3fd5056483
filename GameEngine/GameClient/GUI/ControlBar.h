#pragma once
// ControlBar ("TheControlBar"): the command bar of a running match. The in-game interface creates
// it at its init (after "ControlBar.wnd" is loaded), calls init, reset, update and postDraw, and
// deletes it when it goes or the bar is made again.
//
// The logic reaches it only through the virtual operations below the first marker, whose bodies
// stay in this header (the logic links nothing of the client); the command-bar work proper (init,
// reset, update, drawing) is built in ControlBar.cpp and called by the client only.
//
// The lookups by name go to the definition stores (TheCommandButtonStore, TheCommandSetStore),
// which every run holds with or without a window. Main thread only.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>

class AnimateWindowManager;
class ClientInGameUI;
class Drawable;
class GameMessage;
class GameWindow;
class Image;
class Object;
class Player;
class ThingTemplate;
class UpgradeTemplate;
class WindowLayout;

// What the bar's middle area shows (the lead selected object's part).
enum ControlBarContext : int32_t {
    CONTEXT_NONE = 0,     // only the portrait of a lone selected object
    CONTEXT_COMMAND = 1,  // the command set of one object
    CONTEXT_GARRISON = 2, // the occupants of a garrisonable building
    CONTEXT_BEACON = 3,   // a beacon
    CONTEXT_UNDER_CONSTRUCTION = 4,
    CONTEXT_MULTI_SELECT = 5,
    CONTEXT_OBSERVER_INFO = 6, // declared, never entered
    CONTEXT_OBSERVER_LIST = 7,
    CONTEXT_OCL_TIMER = 8, // a building with an "OCLUpdate" module
};

// How a command button is shown for an object.
enum CommandAvailability : int32_t {
    CMD_RESTRICTED = 0, // disabled
    CMD_AVAILABLE = 1,  // enabled
    CMD_ACTIVE = 2,     // enabled; a check-like button is pushed
    CMD_HIDDEN = 3,
    CMD_NOT_READY = 4, // disabled, a progress clock may be shown
    CMD_DONE = 5,      // disabled in its "always" colour
};

// The beacon window's input: Esc deselects everything.
WindowMsgHandledType BeaconWindowInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
// The bar's system callback (fixed buttons, beacons, command buttons) and the radar area's input.
WindowMsgHandledType ControlBarSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType LeftHUDInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
// The observer list's and info window's system callback.
WindowMsgHandledType ControlBarObserverSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2);
// The tooltip callback of the bar's windows: the popup description.
void ControlBarPopupDescriptionTooltip(GameWindow* window, WinInstanceData* instance, uint32_t mouse);
// The popup description's layout update: hides the popup at once while the end-of-game countdown
// runs, and when the cursor did not rest on the described button since the bar's last update.
void popupDescriptionUpdate(WindowLayout* layout, void* userData);

class ControlBar {
public:
    ControlBar() = default;
    virtual ~ControlBar() = default;
    ControlBar(const ControlBar&) = delete;
    ControlBar& operator=(const ControlBar&) = delete;

    // ---- What the logic asks (bodies here; showing and hiding the bar go through the logic's
    // requests to the client).
    // The promotion window hides when shown (a game ends, the quit menu opens, a faction switch).
    // The work is the client's: it installs it at init, so the logic links nothing of it.
    virtual void hidePromotionWindow()
    {
        if (m_hidePromotion != nullptr)
            m_hidePromotion(*this);
    }
    // The science purchase window is the promotion window.
    virtual void hidePurchaseWindow() { hidePromotionWindow(); }
    // The command set of that exact name (its final override) from TheCommandSetStore; null when
    // none or while the store does not exist.
    virtual const CommandSet* commandSetByName(const AsciiString& name) const
    {
        return TheCommandSetStore != nullptr ? TheCommandSetStore->findCommandSet(name) : nullptr;
    }
    // The command button of that exact name (its final override) from TheCommandButtonStore; null
    // when none or while the store does not exist.
    virtual const CommandButton* commandButtonByName(const AsciiString& name) const
    {
        return TheCommandButtonStore != nullptr ? TheCommandButtonStore->findCommandButton(name) : nullptr;
    }
    // The player whom the bar observes (replays and observers); -1 for none.
    virtual int32_t getObservedPlayerIndex() const { return m_observedPlayerIndex; }
    // The scheme's arrow that points at the general's button; none without a scheme.
    virtual const Image* getGenArrowImage() const { return m_genArrowImage; }

    // ---- The client's operations (ControlBar.cpp).
    // After "ControlBar.wnd" exists: the bar starts clean and dirty (drawn anew at its first update).
    void init();
    // Between games: no observed player, nothing pending, dirty.
    void reset();
    // Once per client frame from the in-game interface's update: a dirty bar is brought up to date.
    void update();
    // After the interface's own post-draw pass (the bar's overlays join with their issues).
    void postDraw();
    // While the game client warms up: the schemes' textures are loaded ahead of use.
    void preloadAssets();

    // Something the bar shows changed; it is brought up to date at the next update.
    void markUIDirty() { m_uiDirty = true; }
    bool isUIDirty() const { return m_uiDirty; }
    // -1: the bar shows the local player's state.
    void setObservedPlayerIndex(int32_t playerIndex) { m_observedPlayerIndex = playerIndex; }
    bool isInitialized() const { return m_initialized; }
    // How often update found the bar dirty (a test aid for the bar's own issues; no rule reads it).
    uint32_t refreshCount() const { return m_refreshCount; }

    // ---- Contexts (ControlBarContext.cpp).
    // The selection decides the context (clears the dirty mark).
    void chooseContext();
    // Shows `context` for `drawable` (null for none and for a multi-selection).
    void showContext(ControlBarContext context, Drawable* drawable);
    ControlBarContext getCurrentContext() const { return m_currentContext; }
    Drawable* getContextDrawable() const { return m_contextDrawable; }
    // The selection changed: the bar is brought up to date at the next update; the pending GUI
    // command goes on a selection (and on a deselection that empties it), a building placement in
    // progress goes on every deselection.
    void onDrawableSelected(const Drawable* drawable);
    void onDrawableDeselected(const Drawable* drawable);

    // Bar stages: 0 full, 2 low, 3 hidden; other values and replay playback change nothing.
    static constexpr int32_t BAR_STAGE_FULL = 0;
    static constexpr int32_t BAR_STAGE_LOW = 2;
    static constexpr int32_t BAR_STAGE_HIDDEN = 3;
    void setBarStage(int32_t stage);
    void toggleBarStage() { setBarStage(m_barStage == BAR_STAGE_FULL ? BAR_STAGE_LOW : BAR_STAGE_FULL); }
    int32_t getBarStage() const { return m_barStage; }

    // A local unit is under attack: the attack warning window flashes for 150 client frames.
    void startAttackWarningFlash();
    bool isAttackWarningFlashing() const { return m_attackWarningFlashing; }

    // The rally-point marker's drawable (0 for none). Without a position the marker goes.
    DrawableID getRallyPointDrawableId() const { return m_rallyPointDrawableId; }
    void setRallyPointDrawableId(DrawableID id) { m_rallyPointDrawableId = id; }
    void removeRallyPointMarker();
    // The marker stands at `position` (made from "RallyPointMarker" when that type exists); none
    // removes it.
    void updateRallyPointMarker(const Coord3D* position);

    // ---- What the scheme in use gives the bar (each scheme's apply sets them).
    void setGenArrowImage(const Image* image) { m_genArrowImage = image; }
    // The image the four exit commands show ("Command_StructureExit", "Command_TransportExit",
    // "Command_BunkerExit", "Command_FireBaseExit"). The buttons are the store's definitions, shared
    // by every game, so the bar shows it where it binds them; none keeps their own images.
    void setCommandMarkerImage(const Image* image) { m_commandMarkerImage = image; }
    const Image* getCommandMarkerImage() const { return m_commandMarkerImage; }
    // The image a command window bound to `button` shows: the marker for an exit command, else the
    // button's own.
    const Image* buttonImageOf(const CommandButton& button) const;

    // ---- Context fillers (ControlBarFill.cpp).
    void fillCommandContext(Object* object);
    void updateCommandContext();
    void fillProductionQueue(Object* object);
    void clearQueueButtons();
    void clearExitSlots();
    void fillMultiSelectContext();
    void mergeMultiSelectCommands(Drawable* drawable, bool first);
    void updateMultiSelectContext();
    void fillGarrisonContext(Object* object);
    void updateGarrisonContext();
    void fillBeaconContext(Object* object);
    void fillUnderConstructionContext(Object* object);
    void showConstructionPercent(Object* object);
    void updateUnderConstructionContext();
    void fillOclTimerContext(Object* object);
    void updateOclTimerContext();
    void showOclTimer(uint32_t seconds, float fraction);
    // True in a multi-selection and while the context drawable keeps its object; otherwise the bar
    // goes to CONTEXT_NONE (unless it shows no object anyway).
    bool hasValidContext();
    // The chevron of the object's veterancy level 1..3; null for level 0 or no object.
    const Image* veterancyChevronForObject(const Object* object) const;
    // The chevron of the highest starting level the local player's units of that type get.
    const Image* veterancyChevronForTemplate(const ThingTemplate* thing) const;
    // The button's look, check-like state, command pointer, border, hot key and click sound on the
    // push button `window` (nothing for another kind of window).
    void bindCommandButton(GameWindow* window, const CommandButton* button);
    // The portrait and upgrade cameos of the object; null clears the portrait area.
    void showPortrait(Object* object);
    void clearPortraitArea();
    // Shows `result` on a command window: disabled, hidden, not ready or in its "always" colour.
    static void applyAvailability(GameWindow* window, const CommandButton* button, CommandAvailability result);

    // What a queue button shows: 0 empty, 1 a unit (its production id), 2 an upgrade.
    struct QueueButtonEntry {
        WindowRef window;
        int32_t kind = 0;
        uint32_t productionId = 0;
        const UpgradeTemplate* upgrade = nullptr;
    };
    // Which occupant an exit button stands for.
    struct ExitSlot {
        WindowRef window;
        ObjectID object = INVALID_ID;
    };
    static constexpr int32_t QUEUE_BUTTON_COUNT = 9;
    const QueueButtonEntry& queueButton(int32_t index) const
    {
        return m_queueButtons.at(static_cast<std::size_t>(index));
    }
    const ExitSlot& exitSlot(int32_t index) const { return m_exitSlots.at(static_cast<std::size_t>(index)); }
    int32_t displayedQueueCount() const { return m_displayedQueueCount; }
    int32_t displayedOccupantCount() const { return m_displayedOccupantCount; }
    uint32_t displayedOclSeconds() const { return m_displayedOclSeconds; }
    float displayedConstructionPercent() const { return m_displayedConstructionPercent; }
    // The command window of slot 0..17 and the queue window 0..8; null when absent.
    GameWindow* commandWindow(int32_t index) const;
    GameWindow* queueWindow(int32_t index) const;

    // ---- Command buttons (ControlBarCommands.cpp).
    // How `button` is shown for `object` now. `forced` is true only in the bar's own second look at
    // a disabled object.
    CommandAvailability commandAvailability(const CommandButton* button, Object* object, GameWindow* window,
                                            GameWindow* applyToWindow, bool forced) const;
    // Runs the command of the clicked command window; 1 when the click was handled, 0 when not.
    int32_t onCommandButtonClicked(GameWindow* window);
    // One object's step of "select every unit of this type": an object of the type joins the
    // selection message `group` (may be null) and its drawable the local selection.
    static void addSameTypeToSelection(Object& object, const ThingTemplate* thing, GameMessage* group);
    // Whether a single-use button of the object was clicked on this machine. Kept by the bar, not the
    // object: only the clicking machine knows it, so it never reaches the simulation or its saves.
    bool isSingleUseCommandUsed(ObjectID object) const { return m_singleUseCommandUsed.count(object) != 0; }

    static constexpr int32_t COMMAND_WINDOW_COUNT = 18;
    static constexpr int32_t ATTACK_WARNING_FRAMES = 150;
    // The button the current context bound to command window 1..18 (index 0..17); null for none.
    const CommandButton* commandSlot(int32_t index) const
    {
        return index >= 0 && index < COMMAND_WINDOW_COUNT ? m_commandSlots[static_cast<std::size_t>(index)] : nullptr;
    }
    void setCommandSlot(int32_t index, const CommandButton* button)
    {
        if (index >= 0 && index < COMMAND_WINDOW_COUNT)
            m_commandSlots[static_cast<std::size_t>(index)] = button;
    }
    // "ControlBar.wnd:<name>", or null.
    static GameWindow* barWindow(const char* name);
    // The client's in-game interface and the local player; null when absent.
    static ClientInGameUI* clientInterface();
    static Player* localPlayer();

    // ---- Promotion window and shortcut bar (ControlBarPromotion.cpp).
    static constexpr int32_t SHORTCUT_BUTTON_COUNT = 11;
    // Fills the 23 purchase buttons, the points, the rank texts and the experience bar for `player`.
    void fillPromotionWindow(Player* player);
    void refreshPromotionWindow();
    void togglePromotionWindow();
    void hidePromotionWindowNow();
    void refreshExperienceBar();
    bool isPromotionWindowShown() const;
    // The player's purchase points or rank changed (only the local player counts).
    void onPurchasePointsChanged(Player* player);
    bool isRankFlashing() const { return m_rankFlash; }
    int32_t lastPurchasePoints() const { return m_lastPurchasePoints; }
    void initShortcutBar(Player* player);
    void fillShortcutBar(Player* player);
    void showShortcutBarIfUseful();
    void updateShortcutBar();
    void hideShortcutBar();
    void slideShortcutBar(bool in);
    void refreshShortcutCounts();
    int32_t shortcutButtonCount() const { return m_shortcutCount; }
    GameWindow* shortcutWindow(int32_t index) const;       // 0..10
    GameWindow* shortcutButtonParent(int32_t index) const; // 0..10
    GameWindow* shortcutParent() const { return resolve(m_shortcutParent); }
    // The purchase window of rank 1, 3 or 8 and slot; null when absent.
    GameWindow* promotionButton(int32_t rank, int32_t slot) const;
    // The percentage the experience bar shows for the player (100 when the next rank starts where
    // the current one did).
    static int32_t experiencePercent(const Player* player);

    // ---- Popup description (ControlBarTooltips.cpp).
    void showPopupDescription(GameWindow* window);
    // True when something was filled (the layout is then shown).
    bool fillPopupDescription(const CommandButton* button, GameWindow* window);
    void refreshPopupDescription();
    // While the popup is shown: its layout's update (popupDescriptionUpdate), then the wanted flag
    // is cleared for the next frame's hover.
    void updatePopupDescription();
    // Hides the popup at once and forgets the described button and the wanted flag.
    void hidePopupDescription();
    bool isPopupDescriptionShown() const;
    // The cursor rested on the described button since the bar's last update.
    bool isPopupDescriptionWanted() const { return m_popupRequested; }
    GameWindow* popupDescriptionRoot() const;
    GameWindow* hoveredWindow() const { return resolve(m_hoveredWindow); }

    // ---- Bar callbacks (ControlBarCallbacks.cpp).
    void hideBar(bool immediately);
    void showBar(bool immediately);
    void toggleBar(bool immediately);

    // ---- Observer list (ControlBarObserver.cpp).
    void bindObserverWindows();
    void fillObserverList();
    void updateObserverInfo();
    // The player the info window shows; null for none.
    Player* observedPlayer() const;
    void setObservedPlayer(Player* player);
    bool isObserverBar() const { return m_observerBar; }
    void setObserverBar(bool observer) { m_observerBar = observer; }
    // The rows of the list: button and label 0..7.
    GameWindow* observerPlayerButton(int32_t row) const;
    GameWindow* observerPlayerLabel(int32_t row) const;
    int32_t observerCancelId() const { return m_observerCancelId; }

private:
    // The bar's windows, looked up at init (again when the bar is made anew): none when absent.
    struct Windows {
        WindowRef parent, command, productionQueue, beacon, underConstruction, oclTimer, observerInfo, observerList,
            attackWarning, rightHud, cameo, unitSelected;
        std::array<WindowRef, COMMAND_WINDOW_COUNT> commands{};
        std::array<WindowRef, 5> upgradeCameos{};
    };
    const Image* chevron(int32_t level) const;
    void fillExitSlots(Object& object, int32_t first, int32_t last);
    void fillCommandButtons(Object& object, const CommandSet& set);
    void dressAsScienceRank(GameWindow* window, const CommandButton* button, const Player* owner,
                            bool useConflictingLabel = false);
    Object* contextObject() const;
    static GameWindow* resolve(WindowRef ref);
    void findWindows();
    void updateAttackWarning();
    // ButtonPlaceBeacon is enabled while the local player has fewer beacons than the limit.
    void updateBeaconButton();
    void updateFlashingButtons();

    Windows m_windows;
    struct {
        int32_t x = 0, y = 0;
    } m_defaultBarPosition;
    std::array<const CommandButton*, COMMAND_WINDOW_COUNT> m_commandSlots{};
    int32_t m_observedPlayerIndex = -1;
    ControlBarContext m_currentContext = CONTEXT_NONE;
    Drawable* m_contextDrawable = nullptr;
    int32_t m_barStage = BAR_STAGE_FULL;
    DrawableID m_rallyPointDrawableId = INVALID_DRAWABLE_ID;
    bool m_attackWarningFlashing = false;
    int32_t m_attackWarningFrames = 0;
    bool m_commandButtonsFlashing = false;
    uint32_t m_clientFrame = 0;
    std::set<ObjectID> m_singleUseCommandUsed;
    std::array<QueueButtonEntry, QUEUE_BUTTON_COUNT> m_queueButtons{};
    std::array<ExitSlot, COMMAND_WINDOW_COUNT> m_exitSlots{};
    std::array<const Image*, 3> m_chevrons{};
    int32_t m_displayedQueueCount = 0;
    int32_t m_displayedOccupantCount = 0;
    float m_displayedConstructionPercent = -1.0f;
    uint32_t m_displayedOclSeconds = 0;
    uint32_t m_buildClockColor = 0x64000000;
    const Image* m_genArrowImage = nullptr;
    const Image* m_commandMarkerImage = nullptr;
    bool m_uiDirty = false;
    bool m_initialized = false;
    uint32_t m_refreshCount = 0;

    // Promotion window and shortcut bar.
    void (*m_hidePromotion)(ControlBar&) = nullptr;
    WindowLayout* m_promotionLayout = nullptr;
    WindowRef m_promotionParent;
    std::array<WindowRef, 4> m_rank1Buttons{};
    std::array<WindowRef, 15> m_rank3Buttons{};
    std::array<WindowRef, 4> m_rank8Buttons{};
    bool m_rankFlash = false;
    int32_t m_lastPurchasePoints = 0;
    WindowLayout* m_shortcutLayout = nullptr;
    WindowRef m_shortcutParent;
    int32_t m_shortcutCount = 0;
    std::array<WindowRef, SHORTCUT_BUTTON_COUNT> m_shortcutButtons{};
    std::array<WindowRef, SHORTCUT_BUTTON_COUNT> m_shortcutButtonParents{};
    std::shared_ptr<AnimateWindowManager> m_shortcutAnimations;
    std::shared_ptr<AnimateWindowManager> m_barAnimations;
    void initPromotionWindow();
    void updateRankFlash();
    void updateSlideOuts();
    void applyPurchaseButtonState(GameWindow* window, const CommandButton* button, const Player& player, int32_t rank);
    bool isShortcutBarWanted(const Player& player) const;

    // Popup description.
    WindowLayout* m_popupLayout = nullptr;
    bool m_popupRequested = false;
    WindowRef m_hoveredWindow;
    uint32_t m_hoverStartMs = 0;
    bool m_popupShownForHover = false;
    struct {
        int32_t x = 0, y = 0;
    } m_popupMarkerOffset;
    void initPopupDescription();

    // Observer list.
    struct ObserverWindows {
        WindowRef info, list, units, buildings, kills, losses, name, flag, portrait;
        std::array<WindowRef, 8> buttons{};
        std::array<WindowRef, 8> labels{};
        std::array<int32_t, 8> buttonIds{};
    };
    ObserverWindows m_observer;
    int32_t m_observerCancelId = 0;
    bool m_observerBar = false;
    // The local player the shortcut bar and the observer list were set up for (none after reset).
    const Player* m_setUpFor = nullptr;
    void setUpForLocalPlayer();
    void fillObserverRow(int32_t row, Player& player, const UnicodeString& label);
};
