#pragma once
// The in-game interface (TheInGameUI) as the client, the drawables and the logic's requests reach it:
// input state, selection, the windows a game end closes, and what the logic shows through it. The
// defaults answer for an interface that draws none of it. Main thread, or the logic step while the
// main thread waits.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>
#include <vector>

class Anim2DTemplate;
class CommandButton;
class Drawable;
class Object;
class Snapshot;
class SpecialPowerTemplate;
class WindowLayout;

// The quit menu belongs to the shell menus, a library above the client: they set these at start-up
// so that the interface and the command bar reach it (none set: nothing happens).
struct QuitMenuHooks {
    void (*toggle)() = nullptr; // Esc during a game, the command bar's options button
    void (*hide)() = nullptr;   // a game ends, the disconnect screen or the diplomacy window opens
};
QuitMenuHooks& quitMenuHooks();

// The diplomacy window belongs to the shell menus too; they set these at start-up (none set: the
// window never shows and the briefing texts are not kept).
struct DiplomacyHooks {
    void (*toggle)() = nullptr;   // the command bar's communicator button, the diplomacy key
    void (*hide)() = nullptr;     // the interface's hideDiplomacy (at once)
    void (*populate)() = nullptr; // the players of the match changed
    // The briefing list: clear empties it, a label the list lacks joins it.
    void (*addBriefingText)(const AsciiString& label, bool clear) = nullptr;
    std::vector<AsciiString> (*briefingLabels)() = nullptr; // in the order first added
    void (*destroy)() = nullptr; // the interface resets: a game ended or its data was cleared
};
DiplomacyHooks& diplomacyHooks();

// The in-game interface (TheInGameUI).
class InGameUI {
public:
    virtual ~InGameUI() = default;
    virtual bool getInputEnabled() const = 0;
    // A drag selection in the world starts or ends; the area-select hint goes with it.
    virtual void setSelecting(bool selecting) { (void)selecting; }
    virtual void endAreaSelectHint() {}
    virtual void setInputEnabled(bool enabled) = 0;
    // The camera scrolls with the mouse (right drag or the scroll key).
    virtual bool isScrolling() const { return false; }
    // While the camera scrolls with the mouse: this frame's scroll amount (true); false otherwise
    // and for an interface that keeps none.
    virtual bool getScrollAmount(ICoord2D& amount) const
    {
        (void)amount;
        return false;
    }
    // A building placement's position is fixed and its angle follows the mouse.
    virtual bool isPlacementAnchored() const { return false; }
    // The windows a game end closes; each does nothing when its window is not open.
    virtual void hideDiplomacy() = 0;
    // Closes the chat window (its typed text is dropped).
    virtual void closeChat() = 0;
    virtual void hideQuitMenu() = 0;
    // The quit menu tells whether it is shown.
    virtual void setQuitMenuVisible(bool visible) { (void)visible; }
    // The right-drag scroll anchor: drawn, and moved with the mouse.
    virtual bool getDrawScrollAnchor() const { return false; }
    virtual void setDrawScrollAnchor(bool on) { (void)on; }
    virtual bool getMoveScrollAnchor() const { return false; }
    virtual void setMoveScrollAnchor(bool on) { (void)on; }
    // The command bar's windows are made again for a new display size.
    virtual void recreateControlBar() {}
    // The player chose to leave the game (exit, restart or surrender); set until the interface is
    // reset.
    virtual void setQuitting(bool quitting) { (void)quitting; }
    // Selection of drawables on this machine, by their objects' ids.
    virtual void selectDrawableOf(ObjectID object) {}
    virtual void deselectDrawableOf(ObjectID object) {}
    // Empties the selection; with `postMessage` the logic's group goes too (MSG_DESTROY_SELECTED_GROUP).
    virtual void deselectAllDrawables(bool postMessage = true) { (void)postMessage; }
    // Hides a beacon (and its particles) on this machine only.
    virtual void hideBeacon(ObjectID beacon) {}
    // A beacon's caption; an empty text clears it.
    virtual void setBeaconCaption(ObjectID beacon, const UnicodeString& text) {}
    // Closes the popup message; one that paused the game unpauses it.
    virtual void clearPopupMessage() {}
    // Empties the message lines (the score screen shows no message of the game behind it).
    virtual void clearMessages() {}
    // The client's side: a drawable that is hidden, unselectable or discarded leaves the selection.
    virtual void deselectDrawable(Drawable* drawable) { (void)drawable; }
    // The game client discards the drawable: the interface forgets it wherever it holds it.
    virtual void disregardDrawable(Drawable* drawable) { deselectDrawable(drawable); }
    // The drawable under the mouse cursor; INVALID_DRAWABLE_ID for none.
    virtual DrawableID mousedOverDrawableId() const { return INVALID_DRAWABLE_ID; }
    // Forgets the drawable under the mouse cursor and takes its tooltip away (the mouse went onto a
    // window that covers the world).
    virtual void clearMouseOverHint() {}
    // The first drawable of the local selection, or null.
    virtual Drawable* firstSelectedDrawable() const { return nullptr; }
    // The local selection in selection order.
    virtual const std::vector<Drawable*>& selectedDrawables() const
    {
        static const std::vector<Drawable*> none;
        return none;
    }
    // The modifier modes of the mouse: force attack, force move, prefer selection.
    virtual bool isInForceAttackMode() const { return false; }
    virtual bool isInForceMoveMode() const { return false; }
    virtual bool isInPreferSelectionMode() const { return false; }
    // The command button waiting for its target, or null.
    virtual const CommandButton* pendingCommandButton() const { return nullptr; }
    // Whether the tactical view follows the first selected drawable.
    virtual bool isCameraTrackingDrawable() const { return false; }
    virtual void setCameraTrackingDrawable(bool tracking) { (void)tracking; }

    // What the logic shows through the interface (the game client forwards the queue's requests);
    // `logicFrame` is the frame the request was queued in. Each does nothing until the interface
    // draws it.
    virtual void message(const UnicodeString& text, uint32_t logicFrame) {}
    virtual void militarySubtitle(const AsciiString& label, int32_t durationMs, uint32_t logicFrame) {}
    virtual void floatingText(const UnicodeString& text, const Coord3D& position, Color colour, uint32_t startFrame) {}
    virtual void addWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                                   float durationSeconds, float risePerSecond, uint32_t logicFrame)
    {}
    virtual void addNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown) {}
    virtual void removeNamedTimer(const AsciiString& name) {}
    virtual void showNamedTimerDisplay(bool show) {}
    virtual void addSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                const SpecialPowerTemplate* power)
    {}
    virtual void removeSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                   const SpecialPowerTemplate* power)
    {}
    virtual void setSuperweaponDisplayEnabledByScript(bool enabled) {}
    virtual void setObjectSuperweaponHiddenByScript(ObjectID object, bool hidden) {}
    virtual void addIdleWorker(Object& object) {}
    virtual void removeIdleWorker(ObjectID object, int32_t playerIndex) {}
    virtual void setDisplayedMaxWarning(bool shown) {}
    // The object changed sides (the logic's request): its superweapon timers move with it.
    virtual void objectChangedTeam(ObjectID object, int32_t oldPlayerIndex, int32_t newPlayerIndex) {}
    // The interface's switch that silences the radar's on-line and off-line notices; read by the
    // players' radar bookkeeping, which affects nothing else.
    virtual bool areRadarSoundsSilenced() const { return false; }
    // The block the save game holds of the interface (its timers); null for none.
    virtual Snapshot* getSnapshot() { return nullptr; }
    // The quit menu is up (the in-game chat stays closed meanwhile); never for an interface without one.
    virtual bool isQuitMenuVisible() const { return false; }
    // Selects the local player's next idle worker; nothing for an interface without them.
    virtual void selectNextIdleWorker() {}
    // Layouts whose windows the interface runs with its own each frame (the diplomacy screen). An
    // interface without windows runs none.
    virtual void addLayoutToUpdate(WindowLayout* layout) { (void)layout; }
    virtual void removeLayoutFromUpdate(WindowLayout* layout) { (void)layout; }
};
