#pragma once
// ClientInGameUI: the client's in-game interface (the InGameUI slot class, TheInGameUI). The game
// client makes it on its window manager in every run: this base form without a window,
// Y3DInGameUI (the device form) with one. It reads "Data\INI\InGameUI.ini" at init, loads
// "ControlBar.wnd" (a file that cannot be loaded ends the program through the fatal-error report)
// and "ReplayControl.wnd", and creates the command bar (TheControlBar).
//
// Per client frame: update (movies, message fading, caption typing, the money and power windows,
// floating text, the command bar, the layouts to update, the camera keys), then the device's draw
// runs preDraw (floating text, world animations) and postDraw (message lines, caption, scroll
// anchor, the command bar's post-draw).
//
// The message lines, the caption and floating text count logic frames (TheGameLogic's frame; 0
// without a logic); nothing here feeds the simulation. Texts from the string table are formats for
// the engine's checked formatter: a conversion that does not fit its argument is written as it
// stands, and a result over 2,047 characters is cut.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/InGameUIData.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameClient/System/RadiusDecal.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class CommandButton;
class ControlBar;
class GameMessage;
class Player;
class SpecialPowerTemplate;
class ThingTemplate;
class DefinitionLoader;
class VideoBuffer;
class VideoStream;
class DisplayString;
class GameFont;
class View;
class WindowLayout;

enum InGameUIMouseMode : int32_t {
    MOUSEMODE_NORMAL = 0,
    MOUSEMODE_BUILD_PLACE = 1,
    MOUSEMODE_GUI_COMMAND = 2,
};

// The modes and keys held down (the command translator sets and clears them).
enum InGameUICommandKey : int32_t {
    COMMAND_KEY_WAYPOINT_MODE = 0,
    COMMAND_KEY_FORCE_ATTACK = 1,
    COMMAND_KEY_FORCE_MOVE = 2,
    COMMAND_KEY_ATTACK_MOVE = 3,
    COMMAND_KEY_PREFER_SELECTION = 4,
    COMMAND_KEY_ROTATE_LEFT = 5,
    COMMAND_KEY_ROTATE_RIGHT = 6,
    COMMAND_KEY_ZOOM_IN = 7,
    COMMAND_KEY_TRACK_DRAWABLE = 8,
    COMMAND_KEY_ZOOM_OUT = 9,
    COMMAND_KEY_COUNT = 10,
};

// One of the six message lines (index 0 the newest). A line is in use while its text is not empty;
// its display string exists only where the client has display strings.
struct UIMessageLine {
    UnicodeString fullText;
    DisplayString* displayString = nullptr;
    uint32_t timestamp = 0; // logic frame it was added in
    Color color = 0;        // its alpha fades
};

// The military caption being typed.
struct MilitarySubtitleData {
    static constexpr int32_t MAX_LINES = 4;
    UnicodeString text;
    uint32_t index = 0; // next character to type
    ICoord2D position{0, 0};
    std::array<DisplayString*, MAX_LINES> lines{};
    std::array<UnicodeString, MAX_LINES> lineTexts{}; // what each line shows, display strings or not
    uint32_t lineIndex = 0;
    int32_t lifetimeEnd = 0;
    bool blinkOn = true;
    int32_t lastBlinkFrame = 0;
    ICoord2D cursorPos{0, 0};
    int32_t nextLetterFrame = 0;
    Color color = 0;
};

struct FloatingTextData {
    Color color = 0;
    UnicodeString text;
    DisplayString* displayString = nullptr;
    Coord3D position{};
    int32_t timeOutFrame = 0;
    int32_t frameCount = 0;
};

struct WorldAnimationData {
    // Options bits.
    static constexpr int32_t FADE_ON_EXPIRE = 0x1;   // fades out over the last 30 frames
    static constexpr int32_t EXPIRE_ON_FINISH = 0x2; // goes when the animation has played once
    std::unique_ptr<Anim2D> anim;
    Coord3D position{};
    uint32_t expireFrame = 0;
    int32_t options = 0;
    float zRisePerSecond = 0.0f;
};

struct PopupMessageData {
    UnicodeString message;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    Color textColor = 0;
    bool pause = false;
    bool pauseMusic = false;
    WindowLayout* layout = nullptr;
};

// One superweapon timer: the special-power module of `objectID` that serves `powerTemplate`.
class SuperweaponInfo : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(SuperweaponInfo, "SuperweaponInfo")

public:
    SuperweaponInfo() = default;
    ~SuperweaponInfo() override;

    DisplayString* nameString = nullptr; // null where the client has no display strings
    DisplayString* timeString = nullptr;
    UnicodeString nameText; // what the two strings show
    UnicodeString timeText;
    bool readyFont = false; // the strings use the ready font
    Color playerColor = 0;
    const SpecialPowerTemplate* powerTemplate = nullptr;
    ObjectID objectID = INVALID_ID;
    uint32_t lastSeconds = 0xFFFFFFFFu;
    bool hiddenByScript = false;
    bool hiddenByScience = false;
    bool wasReady = false;
    bool readyAnnounced = false;
    bool forceUpdate = false;
};

// One named timer over the script counter `timerName`.
class NamedTimerInfo : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(NamedTimerInfo, "NamedTimerInfo")

public:
    NamedTimerInfo() = default;
    ~NamedTimerInfo() override;

    AsciiString timerName;
    UnicodeString timerText;
    DisplayString* displayString = nullptr;
    UnicodeString shownText; // what the display string shows
    int32_t lastValue = -1;
    Color color = 0;
    bool isCountdown = false;
};

// The pooled timer records give their blocks back to their pools when deleted.
using SuperweaponInfoPtr = std::unique_ptr<SuperweaponInfo>;
using NamedTimerInfoPtr = std::unique_ptr<NamedTimerInfo>;

// The announcer's ready messages of the superweapon timers (the announcer speaks them).
enum SuperweaponReadyMessage : int32_t {
    SUPERWEAPONREADY_NONE = -1,
    SUPERWEAPONREADY_OWN_PARTICLECANNON = 0,
    SUPERWEAPONREADY_ALLY_PARTICLECANNON,
    SUPERWEAPONREADY_ENEMY_PARTICLECANNON,
    SUPERWEAPONREADY_OWN_NUKE,
    SUPERWEAPONREADY_ALLY_NUKE,
    SUPERWEAPONREADY_ENEMY_NUKE,
    SUPERWEAPONREADY_OWN_SCUDSTORM,
    SUPERWEAPONREADY_ALLY_SCUDSTORM,
    SUPERWEAPONREADY_ENEMY_SCUDSTORM,
};

// The 256 move markers' ring entries.
struct MoveHintInfo {
    Coord3D position{};
    uint32_t frame = 0; // the game client's frame it was made in; 0: never used
};

// The system callback of the idle-worker window: its button selects the next idle worker.
WindowMsgHandledType IdleWorkerSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

class ClientInGameUI : public SubsystemInterface, public InGameUI, public Snapshot {
public:
    static constexpr int32_t MESSAGE_LINES = 6;
    static constexpr const char* DefinitionFile = "Data\\INI\\InGameUI.ini";
    static constexpr const char* ControlBarLayout = "ControlBar.wnd";
    static constexpr const char* ReplayControlLayout = "ReplayControl.wnd";
    static constexpr const char* PopupMessageLayout = "InGamePopupMessage.wnd";

    // `definitions` reads the definition file at init (null: the record keeps its defaults).
    explicit ClientInGameUI(DefinitionLoader* definitions = nullptr);
    // Deletes the command bar, then the caption, movies, messages, floating text, animations and
    // the popup.
    ~ClientInGameUI() override;

    // ---- Subsystem.
    void init() override;
    void reset() override;
    void update() override;
    // Nothing here; the device form draws.
    void draw() override {}
    // The per-frame drawing parts the device's draw runs around its hint drawing.
    virtual void preDraw();
    virtual void postDraw();

    bool getDrawScrollAnchor() const override { return m_data.drawScrollAnchor; }
    void setDrawScrollAnchor(bool on) override { m_data.drawScrollAnchor = on; }
    bool getMoveScrollAnchor() const override { return m_data.moveScrollAnchor; }
    void setMoveScrollAnchor(bool on) override { m_data.moveScrollAnchor = on; }
    const InGameUIData& data() const { return m_data; }
    InGameUIData& data() { return m_data; }
    // The logic frame the interface counts in (TheGameLogic's frame, 0 without one, unless a clock
    // is given).
    void setFrameClock(std::function<uint32_t()> clock) { m_frameClock = std::move(clock); }

    // ---- The in-game interface (InGameUI).
    bool getInputEnabled() const override { return m_inputEnabled; }
    // Switching off first ends a selection drag and then clears the held keys but attack-move and
    // the follow request. Answers the previous value in previousInputEnabled().
    void setInputEnabled(bool enabled) override;
    bool previousInputEnabled() const { return m_previousInputEnabled; }
    void setSelecting(bool selecting) override { m_selecting = selecting; }
    bool isSelecting() const { return m_selecting; }
    bool isScrolling() const override { return m_scrolling; }
    // On: the mouse is captured with the scroll cursor and any camera lock is broken; off: the
    // arrow again and the capture released.
    void setScrolling(bool scrolling);
    void setScrollAnchor(const ICoord2D& anchor) { m_scrollAnchor = anchor; }
    const ICoord2D& getScrollAnchor() const { return m_scrollAnchor; }
    // The look-at translator leaves each frame's scroll amount in the anchor.
    bool getScrollAmount(ICoord2D& amount) const override
    {
        if (!isScrolling())
            return false;
        amount = m_scrollAnchor;
        return true;
    }
    // The look-at translator's anchor point while the right-button scroll runs; null for none.
    void setScrollAnchorShown(const ICoord2D* anchor);
    // The diplomacy window hides at once (through diplomacyHooks).
    void hideDiplomacy() override;
    // A military caption or popup message joins the diplomacy window's briefing list; clear empties it.
    static void noteBriefingText(const AsciiString& label, bool clear);
    // The in-game chat closes (keeping its typed line).
    void closeChat() override;
    void clearMessages() override { clearMessageLines(); }
    // The shown quit menu hides (through the shell menus' hook).
    void hideQuitMenu() override
    {
        m_quitMenuVisible = false;
        if (quitMenuHooks().hide != nullptr)
            quitMenuHooks().hide();
    }
    void setQuitMenuVisible(bool visible) override { m_quitMenuVisible = visible; }
    void setQuitting(bool quitting) override { m_quitting = quitting; }
    bool isQuitting() const { return m_quitting; }
    bool isQuitMenuVisible() const override { return m_quitMenuVisible; }
    void clearPopupMessage() override;
    DrawableID mousedOverDrawableId() const override { return m_mousedOverDrawableID; }
    void clearMouseOverHint() override;

    // Held keys and modes.
    bool isCommandKeyDown(int32_t key) const;
    void setCommandKey(int32_t key, bool down);
    bool isInWaypointMode() const { return isCommandKeyDown(COMMAND_KEY_WAYPOINT_MODE); }
    bool isInForceAttackMode() const override { return isCommandKeyDown(COMMAND_KEY_FORCE_ATTACK); }
    bool isInForceMoveMode() const override { return isCommandKeyDown(COMMAND_KEY_FORCE_MOVE); }
    bool isInAttackMoveMode() const { return isCommandKeyDown(COMMAND_KEY_ATTACK_MOVE); }
    bool isInPreferSelectionMode() const override { return isCommandKeyDown(COMMAND_KEY_PREFER_SELECTION); }

    // ---- Messages.
    // The logic's message: shown, then stamped with the frame it was queued in.
    void message(const UnicodeString& text, uint32_t logicFrame) override;
    // A string-table label or a wide text used as the format of the arguments.
    template <typename... Args>
    void messageLabel(const AsciiString& label, const Args&... args)
    {
        addMessageText(UnicodeString().format(lookUpText(label), args...), nullptr);
    }
    template <typename... Args>
    void messageFormat(const UnicodeString& format, const Args&... args)
    {
        addMessageText(UnicodeString().format(format, args...), nullptr);
    }
    template <typename... Args>
    void messageColor(const RGBColor& colour, const UnicodeString& format, const Args&... args)
    {
        addMessageText(UnicodeString().format(format, args...), &colour);
    }
    // Adds the text as the newest line (see the colour rule in ClientInGameUIMessages.cpp).
    void addMessageText(const UnicodeString& text, const RGBColor* colour);
    bool toggleMessages() { return m_messagesOn = !m_messagesOn; }
    bool isMessagesOn() const { return m_messagesOn; }
    const UIMessageLine& messageLine(int32_t index) const { return m_messageLines[static_cast<std::size_t>(index)]; }

    // ---- The military caption.
    void militarySubtitle(const AsciiString& label, int32_t durationMs, uint32_t logicFrame) override;
    void militarySubtitle(const AsciiString& label, int32_t durationMs)
    {
        militarySubtitle(label, durationMs, currentFrame());
    }
    void removeMilitarySubtitle();
    const MilitarySubtitleData* militarySubtitleData() const { return m_militarySubtitle.get(); }
    void extendMilitarySubtitleEnd(uint32_t frame);
    void clearMilitarySubtitleEnd() { m_militarySubtitleEndFrame = 0; }
    bool isMilitarySubtitleActive() const { return currentFrame() < m_militarySubtitleEndFrame; }

    // ---- Floating text and world animations.
    void floatingText(const UnicodeString& text, const Coord3D& position, Color colour, uint32_t startFrame) override;
    void addFloatingText(const UnicodeString& text, const Coord3D& position, Color colour)
    {
        floatingText(text, position, colour, currentFrame());
    }
    const std::list<FloatingTextData>& floatingTexts() const { return m_floatingTexts; }
    void addWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                           float durationSeconds, float risePerSecond, uint32_t logicFrame) override;
    const std::list<WorldAnimationData>& worldAnimations() const { return m_worldAnimations; }
    void clearFloatingText();
    void clearWorldAnimations();

    // ---- The popup message.
    void showPopupMessage(const AsciiString& label, int32_t xPercent, int32_t yPercent, int32_t width, Color colour,
                          bool pause, bool pauseMusic);
    void popupMessage(const AsciiString& label, int32_t xPercent, int32_t yPercent, int32_t width, bool pause,
                      bool pauseMusic)
    {
        showPopupMessage(label, xPercent, yPercent, width, m_data.popupMessageColor, pause, pauseMusic);
    }
    const PopupMessageData* popupMessageData() const { return m_popupMessage.get(); }

    // ---- Layouts, the command bar, replay controls and the camera.
    void addLayoutToUpdate(WindowLayout* layout) override;
    void removeLayoutFromUpdate(WindowLayout* layout) override;
    const std::vector<WindowLayout*>& layoutsToUpdate() const { return m_layoutsToUpdate; }
    // The bar's windows are made again (a new resolution or interface option) and a new bar made.
    void recreateControlBar() override;
    void hideReplayControls();
    void showReplayControls();
    void toggleReplayControls();
    // The camera back to its default settings where it is, in one millisecond.
    void resetCamera();
    // ---- Movies (through TheVideoPlayer and a buffer of the display's; none without either).
    // The full-screen movie: a movie that cannot be opened or whose buffer cannot be had leaves
    // none playing. It stops by itself after its last frame.
    void playMovie(const AsciiString& name);
    void stopMovie();
    VideoBuffer* videoBuffer() const { return m_videoBuffer.get(); }
    const AsciiString& movieName() const { return m_movieName; }
    // The movie of the bar's right panel ("ControlBar.wnd:RightHUD" draws its buffer); it holds its
    // last frame at the end.
    void playCameoMovie(const AsciiString& name);
    void stopCameoMovie();
    VideoBuffer* cameoVideoBuffer() const { return m_cameoVideoBuffer.get(); }

    // The interface's windows of the bar, by name in "ControlBar.wnd"; null when absent.
    GameWindow* controlBarWindow(const char* name) const;

    // ---- Selection (ClientInGameUISelection.cpp). The list holds the most recently selected first.
    static constexpr int32_t MAX_PLAYER_COUNT = 16;
    // A group message holds at most 255 arguments: the flag and 254 ids.
    static constexpr int32_t MAX_IDS_PER_GROUP_MESSAGE = 254;
    void selectDrawable(Drawable* drawable);
    void deselectDrawable(Drawable* drawable) override;
    // A discarded drawable leaves the selection and the placement ghosts.
    void disregardDrawable(Drawable* drawable) override;
    void deselectAllDrawables(bool postMessage = true) override;
    void selectDrawableOf(ObjectID object) override;
    void deselectDrawableOf(ObjectID object) override;
    int32_t getSelectCount() const { return static_cast<int32_t>(m_selectedDrawables.size()); }
    int32_t getMaxSelectCount() const { return m_data.maxSelectionSize; }
    uint32_t getFrameSelectionChanged() const { return m_frameSelectionChanged; }
    const std::vector<Drawable*>& selectedDrawables() const override { return m_selectedDrawables; }
    // The selected drawables of the local player's objects, in selection order.
    const std::vector<Drawable*>& getAllSelectedLocalDrawables();
    Drawable* firstSelectedDrawable() const override
    {
        return m_selectedDrawables.empty() ? nullptr : m_selectedDrawables.front();
    }
    DrawableID getSoleMobNexusDrawableID() const { return m_soleMobNexusDrawableID; }
    bool isDrawableSelected(DrawableID id) const;
    bool isAnySelectedKindOf(KindOfType kind) const;
    bool isAllSelectedKindOf(KindOfType kind) const;
    bool getDisplayedMaxWarning() const { return m_displayedMaxWarning; }
    void setDisplayedMaxWarning(bool shown) override { m_displayedMaxWarning = shown; }
    // The by-type and matching queries: the number of drawables added (-1: nothing to match).
    int32_t selectAllUnitsByType(const KindOfMaskType& required, const KindOfMaskType& forbidden);
    int32_t selectAllUnitsByTypeAcrossScreen(const KindOfMaskType& required, const KindOfMaskType& forbidden);
    int32_t selectAllUnitsByTypeAcrossMap(const KindOfMaskType& required, const KindOfMaskType& forbidden);
    int32_t selectAllUnitsByTypeAcrossRegion(const IRegion2D* region, const KindOfMaskType& required,
                                             const KindOfMaskType& forbidden);
    int32_t selectMatchingUnits();
    int32_t selectMatchingAcrossScreen();
    int32_t selectMatchingAcrossMap();
    int32_t selectMatchingAcrossRegion(const IRegion2D* region);
    static void buildRegion(const ICoord2D& a, const ICoord2D& b, IRegion2D* region);
    // Sends the ids as group messages of at most 254 ids: the first of `type` with `newGroup`, the
    // rest adding. Nothing for no ids.
    static void postSelectedGroup(int32_t type, bool newGroup, const std::vector<ObjectID>& ids);
    // Whether the drawable's screen point lies on the shown command bar.
    bool isOverControlBar(const Drawable* drawable) const;
    bool selectionAreControllable() const;
    // What the selection can do through the action manager: mode 0 asks whether any selected
    // object can, mode 1 whether every one can (an empty selection cannot). Type 15 (rally point)
    // takes no target, every other type needs one. For entering (type 7) the flag asks for room
    // in the container: without it a full container still counts.
    bool selectionCanDoAction(int32_t actionType, const Object* target, int32_t mode, bool flag = false) const;
    bool selectionCanRedirectSpecialPower(const Coord3D* position, int32_t mode, int32_t powerType) const;
    // 0 for a broken target rule or an empty selection; for type 1 the lowest (takeMinimum) or
    // highest attack classification (0 to 3) of the selected objects against the target, forced
    // with `flag`; 1 for every other type.
    int32_t selectionActionRangeState(int32_t actionType, const Object* target, bool takeMinimum, bool flag) const;
    // The command's special power (at the target object, at the position or without target, by its
    // options); `source` alone is asked when given, else the selection.
    bool selectionCanUseSpecialPower(const CommandButton* command, const Object* target, const Coord3D* position,
                                     int32_t mode, uint32_t options, const Object* source) const;
    // The command's weapon slot at the target object, at the position, or at all.
    bool selectionCanUseWeapon(const CommandButton* command, const Object* target, const Coord3D* position,
                               int32_t mode) const;

    // ---- Idle workers.
    void addIdleWorker(Object& object) override;
    void removeIdleWorker(ObjectID object, int32_t playerIndex) override;
    void removeIdleWorker(const Object* object, int32_t playerIndex);
    bool findIdleWorker(const Object* object) const;
    int32_t getIdleWorkerCount() const;
    const std::vector<Object*>& idleWorkers(int32_t playerIndex) const
    {
        return m_idleWorkers[static_cast<std::size_t>(playerIndex)];
    }
    void selectNextIdleWorker() override;
    void showIdleWorkerLayout();
    void hideIdleWorkerLayout();
    void updateIdleWorker();
    void resetIdleWorker();
    // With the diagnostic log on (-crcLog), every CRC log interval of logic frames: one line per
    // object of the local player with its logic position, the direction it faces (degrees from the
    // world's x axis), its place on the screen and whether it is selected, and the ground under the
    // pointer (what a test driving the pointer needs to aim and check).
    void logLocalObjects();
    GameWindow* idleWorkerButton() const;

    // ---- Superweapon and named timers (ClientInGameUITimers.cpp).
    using SuperweaponList = std::vector<SuperweaponInfoPtr>;
    using SuperweaponMap = std::map<std::string, SuperweaponList>; // byte-wise name order
    void addSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                        const SpecialPowerTemplate* power) override;
    void removeSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                           const SpecialPowerTemplate* power) override
    {
        (void)eraseSuperweapon(playerIndex, powerName, object);
    }
    // True when an entry went.
    bool eraseSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object);
    void objectChangedTeam(ObjectID object, int32_t oldPlayerIndex, int32_t newPlayerIndex) override;
    void objectChangedTeam(const Object* object, int32_t oldPlayerIndex, int32_t newPlayerIndex);
    void setSuperweaponDisplayEnabledByScript(bool enabled) override { m_superweaponHiddenByScript = !enabled; }
    bool isSuperweaponDisplayHiddenByScript() const { return m_superweaponHiddenByScript; }
    void setObjectSuperweaponHiddenByScript(ObjectID object, bool hidden) override;
    const SuperweaponMap& superweapons(int32_t playerIndex) const
    {
        return m_superweapons[static_cast<std::size_t>(playerIndex)];
    }
    void addNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown) override;
    void removeNamedTimer(const AsciiString& name) override;
    void showNamedTimerDisplay(bool show) override { m_showNamedTimers = show; }
    const std::map<std::string, NamedTimerInfoPtr>& namedTimers() const { return m_namedTimers; }
    const UnicodeString* gracePeriodText() const { return m_gracePeriodShown ? &m_gracePeriodText : nullptr; }
    void drawSuperweapons();
    void drawNamedTimers();
    void drawGracePeriod();

    // ---- Snapshot: the save block "CHUNK_InGameUI" (version 3).
    static constexpr const char* SaveBlockName = "CHUNK_InGameUI";
    void crc(Xfer& xfer) override { (void)xfer; }
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
    Snapshot* getSnapshot() override { return this; }

    // ---- Building placement, the pending command and radius cursors (ClientInGameUIPlacement.cpp).
    static constexpr float PlacementGhostOpacity = 0.45f;
    void placeBuildAvailable(const ThingTemplate* thing, Drawable* builder);
    const ThingTemplate* getPendingPlaceType() const { return m_pendingPlaceType; }
    ObjectID getPendingPlaceSourceObjectID() const { return m_pendingPlaceSourceID; }
    bool getKeepSelectionOnNextClick() const { return m_keepSelectionOnNextClick; }
    void setKeepSelectionOnNextClick(bool keep) { m_keepSelectionOnNextClick = keep; }
    void setPlacementStart(const ICoord2D* start);
    void setPlacementEnd(const ICoord2D* end);
    bool isPlacementAnchored() const override { return m_placementAnchored; }
    void getPlacementPoints(ICoord2D* start, ICoord2D* end) const;
    float getPlacementAngle() const;
    const std::vector<Drawable*>& placeIcons() const { return m_placeIcons; }
    void updatePlacementPreview();
    void displayCantBuildMessage(int32_t reason);
    void setGUICommand(const CommandButton* command);
    const CommandButton* getGUICommand() const { return m_pendingGUICommand; }
    const CommandButton* pendingCommandButton() const override { return m_pendingGUICommand; }
    InGameUIMouseMode getMouseMode() const { return m_mouseMode; }
    void setRadiusCursor(int32_t type, const SpecialPowerTemplate* power, int32_t weaponSlot);
    void setRadiusCursorNone() { setRadiusCursor(0, nullptr, 0); }
    int32_t getRadiusCursorType() const { return m_radiusCursorType; }
    const RadiusDecal& radiusCursor() const { return m_radiusCursor; }
    void updateRadiusCursorPosition();
    void holdRadiusCursorAtMouse();
    int32_t getRadiusHoldFrames() const { return m_radiusHoldFrames; }
    void setMouseCursor(int32_t cursor);
    int32_t getCurrentCursor() const { return m_currentCursor; }

    // ---- Hints (ClientInGameUIHints.cpp). Each is given the hint message and leaves it.
    static constexpr int32_t MOVE_HINT_COUNT = 256;
    void beginAreaSelectHint(const GameMessage& message);
    void endAreaSelectHint() override { m_dragSelectActive = false; }
    bool isDragSelectActive() const { return m_dragSelectActive; }
    const IRegion2D& dragSelectRegion() const { return m_dragSelectRegion; }
    void createMoveHint(const GameMessage& message);
    const MoveHintInfo& moveHint(int32_t index) const { return m_moveHints[static_cast<std::size_t>(index)]; }
    int32_t moveHintIndex() const { return m_moveHintIndex; }
    void createGarrisonHint(const GameMessage& message);
    void buildObjectTooltip(const GameMessage& message);
    void createCommandHint(const GameMessage& message);
    DrawableID getMousedOverDrawableID() const { return m_mousedOverDrawableID; }

protected:
    // The announcer's ready message of the superweapon (nothing without an announcer).
    virtual void announceSuperweaponReady(SuperweaponReadyMessage message);
    // The script counter's value; false when the script engine has no counter of that name.
    virtual bool scriptCounterValue(const AsciiString& name, int32_t& value) const;
    // Whether a replay is being played back.
    virtual bool isReplayPlayback() const;
    // The foundations under placement ghosts, through the terrain visual (nothing without one).
    virtual void addBib(Drawable& ghost, bool highlight);
    virtual void removeBib(Drawable& ghost);
    virtual void removeAllBibs();
    // The terrain point under the mouse (the view's projection of its position).
    Coord3D terrainPointUnderMouse() const;
    // Whether the window under the mouse hides the world (the radar does not).
    bool isMouseOverOpaqueWindow() const;
    // The radar window: the one whose input callback is "LeftHUDInput".
    virtual bool isRadarWindow(const GameWindow* window) const;
    // The mouse is over the radar and the radar cannot be used now.
    virtual bool isMouseOverUnusableRadar() const;
    // The tactical view of the device; none in the base (the client's headless view stays).
    virtual View* createView() { return nullptr; }
    // Whether the local player sees `position` without shroud (floating text and world animations
    // are drawn only then): status 0 (no shroud) or 1 (clear) of the partition's cell; true without
    // a partition or a local player.
    virtual bool isClearForLocalPlayer(const Coord3D& position) const;
    uint32_t currentFrame() const;
    // Whether the script engine holds time still (the caption waits).
    virtual bool isScriptTimeFrozen() const;
    // The game logic's pause (the popup's).
    virtual void pauseGame(bool paused, bool pauseMusic);
    // The money of the player the money window shows: the command bar's observed player when it
    // has one, else the local player; false without that player.
    virtual bool moneyOfShownPlayer(int64_t& amount) const;
    // The label's text from TheGameText; empty without one.
    UnicodeString lookUpText(const AsciiString& label) const;
    // A new display string in the font (size through the language's scaling); null where the client
    // has no display strings.
    DisplayString* newDisplayString(const InGameUIFont& font, const UnicodeString& text) const;
    static void freeDisplayString(DisplayString*& string);

private:
    void loadControlBarLayout();
    void createControlBar();
    void updateMessageFading();
    void updateMilitarySubtitle();
    void updateMoneyDisplay();
    void updateFloatingText();
    void updateCameraKeys();
    // Opens the movie with a buffer of its size; false (nothing kept) when either fails.
    static bool openMovie(const AsciiString& name, VideoStream*& stream, std::unique_ptr<VideoBuffer>& buffer);
    // One frame of a movie when it is due; false once it has no further frame.
    static bool advanceMovie(VideoStream* stream, VideoBuffer* buffer);
    void drawMessageLines();
    void drawMilitarySubtitle();
    void drawFloatingText();
    void drawWorldAnimations();
    void drawScrollAnchor();
    void clearMessageLines();
    // Selection helpers.
    struct AreaSelectContext;
    bool considerForAreaSelect(Drawable* drawable, AreaSelectContext& context);
    bool considerForMatchingSelect(Drawable* drawable, AreaSelectContext& context);
    bool admitUnderLimit(Drawable* drawable, AreaSelectContext& context);
    void runAreaQuery(const IRegion2D* region, AreaSelectContext& context, bool matching);
    void screenRegion(IRegion2D* region) const;
    void updateSoleMobNexus(const Drawable* drawable);
    void selectionWrapperMessage(int32_t result, bool screen);
    SuperweaponInfo* findSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object) const;
    SuperweaponInfo* newSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                    const SpecialPowerTemplate* power, bool hiddenByScience);
    void setSuperweaponFont(SuperweaponInfo& info, bool ready);
    void clearSuperweapons();
    void clearNamedTimers();
    void resetTimers();
    Drawable* createPlacementGhost(const Drawable* builder);
    void destroyPlacementGhost(std::size_t index);
    static int32_t lineHeight(const DisplayString* string);

    DefinitionLoader* m_definitions = nullptr;
    std::function<uint32_t()> m_frameClock;
    InGameUIData m_data;
    bool m_readerInstalled = false;
    bool m_inputEnabled = true;
    bool m_previousInputEnabled = true;
    bool m_selecting = false;
    bool m_scrolling = false;
    ICoord2D m_scrollAnchor{0, 0};
    bool m_scrollAnchorShown = false;
    ICoord2D m_scrollAnchorPoint{0, 0};
    bool m_quitMenuVisible = false;
    bool m_quitting = false;
    DrawableID m_mousedOverDrawableID = INVALID_DRAWABLE_ID;
    std::array<bool, COMMAND_KEY_COUNT> m_commandKeys{};
    std::vector<WindowLayout*> m_layoutsToUpdate;

    std::array<UIMessageLine, MESSAGE_LINES> m_messageLines{};
    bool m_messagesOn = true;
    std::unique_ptr<MilitarySubtitleData> m_militarySubtitle;
    uint32_t m_militarySubtitleEndFrame = 0;
    std::list<FloatingTextData> m_floatingTexts;
    bool m_floatingTextFrameSeen = false;
    uint32_t m_lastFloatingTextFrame = 0;
    std::list<WorldAnimationData> m_worldAnimations;
    std::unique_ptr<PopupMessageData> m_popupMessage;

    // The bar's windows the interface keeps across frames (a recreated bar leaves none dangling).
    WindowRef m_moneyWindow;
    WindowRef m_powerWindow;
    WindowRef m_idleWorkerButton;
    WindowRef m_rightHUD;
    bool m_moneyWindowsLooked = false;
    // The money last shown; -1 before the first (one value for the whole run).
    int64_t m_lastMoneyShown = -1;
    WindowLayout* m_replayControls = nullptr;
    AsciiString m_movieName;
    VideoStream* m_videoStream = nullptr; // closed, never deleted, by the interface
    std::unique_ptr<VideoBuffer> m_videoBuffer;
    VideoStream* m_cameoVideoStream = nullptr;
    std::unique_ptr<VideoBuffer> m_cameoVideoBuffer;
    std::unique_ptr<ControlBar> m_controlBar;

    // Selection.
    std::vector<Drawable*> m_selectedDrawables;
    std::vector<Drawable*> m_selectedLocalDrawables;
    uint32_t m_frameSelectionChanged = 0;
    uint32_t m_lastObjectLogFrame = UINT32_MAX;
    bool m_displayedMaxWarning = false;
    DrawableID m_soleMobNexusDrawableID = INVALID_DRAWABLE_ID;
    std::array<std::vector<Object*>, MAX_PLAYER_COUNT> m_idleWorkers{};
    bool m_idleWorkerButtonLooked = false;
    int32_t m_lastIdleWorkerCount = -1;

    // Timers.
    std::array<SuperweaponMap, MAX_PLAYER_COUNT> m_superweapons{};
    std::map<std::string, NamedTimerInfoPtr> m_namedTimers;
    bool m_superweaponHiddenByScript = false;
    uint32_t m_superweaponFlashFrame = 0;
    bool m_superweaponFlashOn = true;
    int32_t m_namedTimerFlashFrame = 0;
    bool m_namedTimerFlashOn = true;
    bool m_showNamedTimers = true;
    DisplayString* m_gracePeriodString = nullptr;
    UnicodeString m_gracePeriodText;
    bool m_gracePeriodShown = false;
    int32_t m_gracePeriodLastSeconds = -1;

    // Placement, the pending command, radius cursors.
    InGameUIMouseMode m_mouseMode = MOUSEMODE_NORMAL;
    const CommandButton* m_pendingGUICommand = nullptr;
    int32_t m_currentCursor = 2;
    const ThingTemplate* m_pendingPlaceType = nullptr;
    ObjectID m_pendingPlaceSourceID = INVALID_ID;
    bool m_keepSelectionOnNextClick = false;
    std::vector<Drawable*> m_placeIcons; // sized at init from MaxLineBuildObjects
    bool m_placementAnchored = false;
    ICoord2D m_placementStart{0, 0};
    ICoord2D m_placementEnd{0, 0};
    RadiusDecal m_radiusCursor;
    int32_t m_radiusCursorType = 0;
    int32_t m_radiusHoldFrames = 0;
    Coord3D m_radiusHoldPosition{};

    // Hints.
    bool m_dragSelectActive = false;
    IRegion2D m_dragSelectRegion{};
    std::array<MoveHintInfo, MOVE_HINT_COUNT> m_moveHints{};
    int32_t m_moveHintIndex = 0;
};
