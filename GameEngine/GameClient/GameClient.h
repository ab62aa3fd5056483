#pragma once
// GameClient ("TheGameClient"): the engine subsystem that owns what the player sees. It creates the
// client services at init in a fixed order (a service that the engine or the device client makes is
// an empty, marked step), owns every Drawable with an id table, runs the client frame (the drawable pass once
// per logic frame, then the display) and is the target of the logic-to-client queue.
//
// Its init reads the client's own definition records (group-number look, mapped images, 2D
// animations) and publishes them as TheDrawGroupInfo, TheMappedImageCollection and
// TheAnim2DCollection; each record reads its blocks only while the client owns it. The destructor
// goes in the client's order and also deletes a lobby object that is still open (TheGameLobby).
//
// The client installs itself while it exists as
//  - TheThingClient, so ThingFactory::createDrawable reaches allocateDrawable;
//  - the target of TheLogicToClient (the queue is made before the client);
//  - the audio lookup of drawables.
// Services the client has not made (null slots) are skipped wherever the client uses them.
//
// Drawable ids are local to this machine: 1, 2, ... never reused within a run; the id table is a
// flat vector (8,192 slots at reset, doubling). Handing out the 2^24th id is fatal.
//
// Main thread; the logic step (while the main thread waits) creates, looks up and discards
// drawables and reads the few client states the queue's target answers. The logic frame arrives as
// a queue request (setClientFrame).

#include "GameEngine/Common/Audio/AudioOwnerLookup.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingLogic.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Anim2DCollection;
class ClientInGameUI;
class DefinitionLoader;
class DisplayStringManager;
class Drawable;
class DrawGroupInfoReader;
class Eva;
class FontLibrary;
class GameWindowManager;
class HeaderTemplateManager;
class IMEManager;
class IMEManagerTextSource;
class ImageCollection;
class Keyboard;
class Mouse;
namespace Os {
class KeyboardSystem;
}
class RayEffectSystem;
class Shell;
struct DrawGroupInfo;
struct SelectionCounts;
class ThingTemplate;
class View;
struct RayEffectData;

class GameClient : public SubsystemInterface,
                   public Snapshot,
                   public ThingClientInterface,
                   public LogicToClientTarget,
                   public AudioDrawableLookup {
public:
    static constexpr uint32_t INITIAL_ID_TABLE_SIZE = 8192;
    // The first id that is never handed out: the flat table would need 128 MiB for it.
    static constexpr uint32_t DRAWABLE_ID_LIMIT = 1u << 24;

    GameClient();
    // In the client's destruction order; uninstalls what it installed.
    ~GameClient() override;

    // ---- Subsystem.
    void init() override;
    void reset() override;
    void update() override;

    // ---- Frame.
    // The logic frame; the game logic calls it every logic frame.
    virtual void setFrame(uint32_t frame)
    {
        if (frame != m_frameNumber)
            ++s_frameStamp;
        m_frameNumber = frame;
    }
    uint32_t frameNumber() const { return m_frameNumber; }
    uint32_t updateCount() const { return m_updateCount; }
    // Changes with every client update, every new logic frame and every client made: answers kept
    // for a drawn frame are kept under it (and the renderer's clock).
    static uint64_t frameStamp() { return s_frameStamp; }
    // The engine's render-only frames: blend fraction (1 outside them) and the two markers.
    void setRenderBlend(float blend) { m_renderBlend = blend; }
    float renderBlend() const { return m_renderBlend; }
    void setRenderOnlyMarkers(bool explicitFrame, bool anyFrame)
    {
        m_renderOnlyA = explicitFrame;
        m_renderOnlyB = anyFrame;
    }
    bool isExplicitRenderOnlyFrame() const { return m_renderOnlyA; }
    bool isRenderOnlyFrame() const { return m_renderOnlyB; }
    // 0 ordinary draw, 1 the draw after a logic step, 2 a render-only frame.
    void setDrawKind(int32_t kind) { m_drawKind = kind; }
    int32_t drawKind() const { return m_drawKind; }
    void requestDrawAfterStep() { m_drawAfterStepRequested = true; }
    // True once after the client made the requested draw.
    bool takeDrawAfterStepDone()
    {
        const bool done = m_drawAfterStepDone;
        m_drawAfterStepDone = false;
        return done;
    }
    // Time stands still: a frozen view whose camera still moves, the script debug window holding,
    // a script freeze, or a paused game.
    bool isTimeFrozen() const;
    // The same without the pause: the view, the debug window or a script holds time (the client
    // physics stands still then).
    bool isTimeHeld() const;

    // ---- Drawables.
    // A new drawable of the template from the "Drawable" pool; null for a null template.
    virtual Drawable* allocateDrawable(const ThingTemplate* thing, uint32_t statusBits);
    // Deselects, unlinks, unbinds, forgets the id, then destroys the drawable. Nothing for null.
    void discardDrawable(Drawable* drawable);
    // Gives the drawable the next id and links it at the head of the list (the constructor calls it).
    void enrolDrawable(Drawable* drawable);
    // Undoes enrolDrawable (a drawable whose construction failed).
    void unenrolDrawable(Drawable* drawable);
    // Null for id 0 and an id outside the table.
    Drawable* drawableById(DrawableID id) const;
    Drawable* drawableListHead() const { return m_drawableList; }
    std::size_t drawableCount() const;
    std::size_t idTableSize() const { return m_idTable.size(); }
    DrawableID nextDrawableId() const { return static_cast<DrawableID>(m_nextDrawableId); }
    // A loaded game's counter (below DRAWABLE_ID_LIMIT).
    void setNextDrawableId(DrawableID id) { m_nextDrawableId = static_cast<uint32_t>(id); }
    // Grows the table until it holds the drawable's id, then stores it there.
    void storeDrawableId(Drawable* drawable);
    // Nulls the slot of the drawable's id when it holds that drawable.
    void clearDrawableId(Drawable* drawable);
    // A loaded drawable takes its saved id; a drawable that holds that id now moves to a fresh one.
    void claimDrawableId(Drawable* drawable, DrawableID id);

    // ---- The save block "CHUNK_GameClient" (GameClientSave.cpp), version 3: the logic frame, the
    // template table, every saved drawable by template index and object id, the briefing labels.
    static constexpr const char* SaveBlockName = "CHUNK_GameClient";
    void crc(Xfer& xfer) override { (void)xfer; }
    void xfer(Xfer& xfer) override;
    // The next id goes past the largest loaded one.
    void loadPostProcess() override;
    // The players of the match changed: the diplomacy window's rows (diplomacyHooks).
    void populateDiplomacyPlayerList() override;
    // The mission briefing's labels, in order, as the save carries them (the diplomacy window's list
    // when the shell menus keep one, see diplomacyHooks).
    const std::vector<AsciiString>& briefingLabels() const { return m_briefingLabels; }
    void addBriefingLabel(const AsciiString& label) { m_briefingLabels.push_back(label); }
    void clearBriefingLabels() { m_briefingLabels.clear(); }
    using DrawableCallback = void (*)(Drawable* drawable, void* userData);
    // Every drawable (null box) or those whose position lies inside the box on all three axes,
    // faces included.
    void forEachDrawableInBox(const Region3D* box, DrawableCallback callback, void* userData);
    void setTimeOfDay(int32_t timeOfDay);
    // Moves the texture reduction by `delta` steps (the device client; nothing without a device).
    virtual void adjustTextureReduction(int32_t /*delta*/) {}
    void dropAllShadows();
    void createAllShadows();
    // Preloads every drawable's assets, a drawable of every PRELOAD type and the interface art.
    void warmUpAssets(int32_t timeOfDay);
    // Fake structures show their decal to the local player's friends and neutrals only.
    void refreshFakeStructureDecals() override;
    // A new game (not a loaded one) has started: every drawable is told.
    void notifyDrawablesGameStarted();
    // The engine's client post-logic step: every drawable copies what its icons and bars need from
    // its object, in list order.
    void refreshIconState();
    // Drawables whose group number is drawn this frame (the icon drawing appends them); the view
    // flushes them after drawing: each draws its number, then the list is emptied.
    void addGroupNumberDrawable(Drawable* drawable) { m_groupNumberDrawables.push_back(drawable); }
    void flushGroupNumberDrawables();
    const std::vector<Drawable*>& groupNumberDrawables() const { return m_groupNumberDrawables; }
    // The drawables the view drew its icons and bars for in the last frame (reset as it starts).
    void resetRenderedObjectCount() { m_renderedObjectCount = 0; }
    void incrementRenderedObjectCount() { ++m_renderedObjectCount; }
    uint32_t getRenderedObjectCount() const { return m_renderedObjectCount; }

    // ---- Ray effects.
    // A drawable of the template at the midpoint, with a ray from start to end. Nothing when no
    // drawable can be made.
    virtual void createRayEffect(const Coord3D* start, const Coord3D* end, const ThingTemplate* thing);
    void removeRayEffect(Drawable* drawable);
    void rayEffectData(Drawable* drawable, RayEffectData* out) const;
    // Hands a click on the drawable at the position to the command translator the client registered
    // (CommandTranslator::evaluateContextCommand); mode 2 only evaluates: the answer is the type of
    // the order message the click would make, 0 for none (always 0 without the translator).
    virtual int32_t forwardToCommandTranslator(Drawable* drawable, const Coord3D& position, int32_t mode);
    // Adds the client's translator chain to the message stream (init does; once while it stands):
    // window 10, meta events 20, placement 30, selection 50, commands 70, the dispatcher last.
    void registerTranslators();
    // The pick kinds of a mouse pick under the current command context (currentPickMask).
    uint32_t pickKindsForContext(bool forceAttack) const;
    // The selection candidates inside the region (a point region: under the point) for the current
    // pick kinds, through the region filter of the selection helpers.
    void regionSelect(const IRegion2D& region, std::vector<Drawable*>& candidates) const;
    // Whether a click over the candidates is an order for the selection (isCommandClick, with the
    // point click as the default answer); fills the counts.
    bool clickAnalysis(const std::vector<Drawable*>* selection, const std::vector<Drawable*>* candidates,
                       SelectionCounts* counts, bool pointClick) const;
    // Adds a radar event of the kind at the position for that many seconds (the radar; nothing
    // here while the game has none).
    virtual void addRadarEvent(const Coord3D& position, int32_t kind, float seconds);
    // Hands a scorch mark to the terrain renderer (device layer; nothing here).
    virtual void addScorchMark(const Coord3D* position, float radius, int32_t scorchType);
    void placeScorchMark(const Coord3D& position, float size, int32_t scorchType) override
    {
        addScorchMark(&position, size, scorchType);
    }
    void destroyAttachedParticleSystems(ObjectID object) override;
    // The effect list at the object (with its second object) or at the position.
    void playFXListAtObject(const FXList* fx, ObjectID object, ObjectID second) override;
    void playFXListAtPosition(const FXList* fx, const Coord3D& position) override;

    // ---- Services this client owns (null before init and for a service not made).
    // The reader of the client's own definition files (the group-number look, the mapped images,
    // the 2D animations); null: init makes the records but reads no file. Set before init; it must
    // outlive the client.
    void setDefinitionLoader(DefinitionLoader* definitions) { m_definitions = definitions; }
    DefinitionLoader* definitionLoader() const { return m_definitions; }
    // The installation's language, for the language's own files (the header templates); none: those
    // files are not read. Set before init.
    void setLanguageName(std::function<std::string()> languageName) { m_languageName = std::move(languageName); }
    // The system's key state and waiting messages for the keyboard (SDL's key state and no waiting
    // messages when none is given).
    void setKeyboardSystem(Os::KeyboardSystem* system) { m_keyboardSystem = system; }
    // The input method's strings for the input-method manager (null: none). Set before init.
    void setInputMethodSource(IMEManagerTextSource* source) { m_inputMethodSource = source; }
    DisplayStringManager* displayStrings() const { return m_displayStrings.get(); }
    FontLibrary* fonts() const { return m_fonts.get(); }
    HeaderTemplateManager* headerTemplates() const { return m_headerTemplates.get(); }
    const DrawGroupInfo* drawGroupInfo() const { return m_drawGroupInfo.get(); }
    ImageCollection* images() const { return m_images.get(); }
    Anim2DCollection* animations() const { return m_animations.get(); }
    Display* display() const { return m_display.get(); }
    ClientInGameUI* inGameUI() const { return m_inGameUI.get(); }

    // ---- ThingClientInterface.
    Drawable* createDrawable(const ThingTemplate* thing, uint32_t statusBits) override;
    void destroyDrawable(Drawable* drawable) override;

    // ---- LogicToClientTarget.
    DrawableID drawableId(const Drawable& drawable) const override;
    Drawable* findDrawable(DrawableID id) const override;
    Drawable* findDrawableOfObject(ObjectID id) const override;
    ObjectID objectId(const Object& object) const override;
    Object* findObject(ObjectID id) const override;
    bool tacticalViewExists() const override;
    bool inGameUIExists() const override;
    ShroudTarget* displayShroud() override { return nullptr; }
    // The display's letterbox bars and cinematic text.
    void displayEnableLetterBox(bool on) override;
    void displayCinematicText(const UnicodeString& text, const AsciiString& fontName, int32_t pointSize, bool bold,
                              int32_t frames) override;
    ShroudTarget* radarShroud() override;
    void replayCamera(const Coord3D& position, float angle, float pitch, float zoom, int32_t cursor,
                      const ICoord2D& mouse) override;
    void flashDrawableAsSelected(Drawable& drawable, const RGBColor* colour) override;
    void showEmoticon(Drawable& drawable, const AsciiString& name, int32_t durationFrames,
                      uint32_t logicFrame) override;
    // The announcer (TheEva) and the radar (TheRadar) carry these out; nothing without them.
    void evaSetShouldPlay(int32_t announcerEvent) override;
    void evaSetEnabled(bool enabled) override;
    void radarTryUnderAttackEvent(ObjectID object) override;
    void radarTryEvent(int32_t kind, const Coord3D& position) override;
    bool radarTryEventAccepted(int32_t kind, const Coord3D& position) override;
    void radarUntrackObject(ObjectID object) override;
    void radarTrackObject(ObjectID object) override;
    void radarAddEvent(int32_t kind, const Coord3D& position, float seconds) override;
    void radarAddEventInColours(const Coord3D& position, int32_t kind, float seconds, const RGBAColorInt& colour1,
                                const RGBAColorInt& colour2) override;
    void radarAddEventInPlayerColour(int32_t playerIndex, const Coord3D& position, int32_t kind,
                                     float seconds) override;
    void radarReportUnderAttack(ObjectID object) override;
    void radarReportInfiltration(ObjectID object) override;
    void radarQueueTerrainRefresh() override;
    void radarForceOn() override;
    // The in-game chat's recipients (0 allies, 1 everyone).
    void setInGameChatType(int32_t recipients) override;
    void controlBarMarkUIDirty() override;
    void controlBarOnPurchasePointsChanged(int32_t playerIndex) override;
    void controlBarSetShown(bool shown) override;
    void uiMessage(const UnicodeString& text, uint32_t logicFrame) override;
    void uiMilitarySubtitle(const AsciiString& label, int32_t durationMs, uint32_t logicFrame) override;
    void uiFloatingText(const UnicodeString& text, const Coord3D& position, Color colour, uint32_t startFrame) override;
    void uiAddWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                             float durationSeconds, float risePerSecond, uint32_t logicFrame) override;
    void uiAddNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown) override;
    void uiRemoveNamedTimer(const AsciiString& name) override;
    void uiShowNamedTimerDisplay(bool show) override;
    void uiAddSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                          const SpecialPowerTemplate* power) override;
    void uiRemoveSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                             const SpecialPowerTemplate* power) override;
    void uiSetSuperweaponDisplayEnabledByScript(bool enabled) override;
    void uiSetObjectSuperweaponHiddenByScript(ObjectID object, bool hidden) override;
    void uiAddIdleWorker(Object& object) override;
    void uiRemoveIdleWorker(ObjectID object, int32_t playerIndex) override;
    void uiSetDisplayedMaxWarning(bool shown) override;
    void uiObjectChangedPlayer(ObjectID object, int32_t oldIndex, int32_t newIndex) override;
    const Anim2DTemplate* findAnim2DTemplate(const AsciiString& name) const override;
    void drawableRequest(Drawable& drawable, const DrawableRequest& request) override;
    void drawableShowSubObjects(Drawable& drawable, const std::vector<AsciiString>& show,
                                const std::vector<AsciiString>& hide) override;
    void drawableSetTerrainDecal(Drawable& drawable, int32_t decalType) override;
    // Every debris draw module takes the model and its own set of animations, in module order.
    void drawableSetDebrisLook(Drawable& drawable, const DebrisDrawSettings& settings) override;
    void drawableSetExtraTransform(Drawable& drawable, const Matrix3D* transform) override;
    void drawableNotifySupplyLevel(Drawable& drawable, int32_t boxes, int32_t full) override;
    void drawableSetAmbientSoundEnabled(Drawable& drawable, bool enabled) override;
    void drawableSetAmbientSoundEnabledByScript(Drawable& drawable, bool enabled) override;
    void resumeAmbientSounds() override;
    void drawableSetModelColour(Drawable& drawable, Color colour) override;
    void drawableHideWithContainer(Drawable& drawable, ObjectID container) override;
    void drawableHandOverSelection(Drawable& from, ObjectID fromId, ObjectID to, bool deselectFirst) override;
    void garrisonGun(const GarrisonGunRequest& request) override;
    // The interface's selection, beacons, popup, pause state, game-end windows and loading
    // background, and what the logic reads of the client (GameClientInterfaceRequests.cpp).
    void uiSelectDrawableOf(ObjectID object) override;
    void uiDeselectDrawableOf(ObjectID object) override;
    void uiDeselectAllDrawables() override;
    // The beacon's client modules hide it, then the interface hears of it.
    void uiHideBeacon(ObjectID beacon) override;
    // The laser object's "LaserUpdate" module sets its beam up (nothing without one).
    void setupLaserBeam(const LaserBeamRequest& beam) override;
    // A weapon of the drawable's object fired: its draw modules play the fire effect list; when none
    // does, the list plays at the aim point (a contact weapon) or at the drawable.
    void drawableFireWeapon(Drawable& drawable, const WeaponFireEffect& effect) override;
    void uiSetBeaconCaption(ObjectID beacon, const UnicodeString& text) override;
    void uiClearPopupMessage() override;
    void uiSetGamePaused(bool paused) override;
    void uiCloseGameWindows() override;
    void uiShowScoreScreen() override;
    void uiSetShellAside() override;
    void uiRaiseScoreScreenBlank() override;
    void uiShowMouseCursor(bool visible) override;
    void uiDestroyWindow(GameWindow* window) override;
    GameWindow* uiLoadWindowFile(const AsciiString& file) override;
    void uiShowLoadingBackground(const AsciiString& layout) override;
    void uiMessageBoxOk(const AsciiString& title, const AsciiString& text, const std::string& detail) override;
    bool moviePlaying() const override;
    void particleCounts(int32_t& systems, int32_t& particles) const override;
    bool radarSoundsSilenced() const override;
    int32_t observedPlayerIndex() const override;
    void setClientFrame(uint32_t frame) override { setFrame(frame); }
    // Scripts' requests: the tactical view (null without one), the selection's positions and a
    // drawable's flashes. The rest of them wait for their subsystems and keep the neutral defaults.
    TacticalViewTarget* tacticalView() override;
    std::vector<Coord3D> selectedDrawablePositions() const override;
    void drawableFlash(Drawable& drawable, Color colour, int32_t count) override;

    // ---- AudioDrawableLookup.
    bool drawablePosition(DrawableID id, Coord3D& position) const override;
    ObjectID drawableObjectId(DrawableID id) const override;

protected:
    // The display of this client: the headless one unless a device client makes another.
    virtual std::unique_ptr<Display> newDisplay();
    // The device's display-string manager and font library; none here (the slots stay null), a
    // device client makes its own.
    virtual std::unique_ptr<DisplayStringManager> newDisplayStringManager();
    virtual std::unique_ptr<FontLibrary> newFontLibrary();
    // The window manager (the device's; none in the base).
    virtual std::unique_ptr<GameWindowManager> newWindowManager();
    // The in-game interface, made on the window manager (the base form here; the device makes its
    // own).
    virtual std::unique_ptr<ClientInGameUI> newInGameUI();
    // Whether the in-game interface makes the tactical view on this client's display (the device's
    // does); otherwise the client gives the display a headless one.
    virtual bool interfaceMakesTacticalView() const { return false; }
    // The keyboard fed by the main window's key messages (a run without a window has it too).
    virtual std::unique_ptr<Keyboard> newKeyboard();
    // The mouse fed by the main window's mouse messages (a run without a window has it too).
    virtual std::unique_ptr<Mouse> newMouse();
    // Advances the particle systems for the local player on a frame without a display draw.
    virtual void stepParticles(int32_t localPlayerIndex);
    // Whether this frame draws nothing (-runner before the first frame to draw, unless the runner
    // draws into a window).
    virtual bool skipsDrawing() const;
    // A runner whose display draws into a window draws every frame.
    virtual bool drawsIntoWindow() const { return false; }

private:
    // The tactical view follows the first selected drawable while the interface asks it to.
    void trackCamera();
    // The display's draw, then the interface's.
    void drawFrame();
    void drawablePass(int32_t localPlayerIndex);
    // The next id no drawable holds.
    DrawableID freshDrawableId();
    // Whether the save keeps the drawable (not a no-save drawable without object).
    static bool isSaved(const Drawable& drawable);
    void checkMainThread() const;
    void readDrawGroupInfo();
    void readMappedImages();
    void readAnimations();

    static inline uint64_t s_frameStamp = 0;
    uint32_t m_frameNumber = 0;
    uint32_t m_updateCount = 0;
    float m_renderBlend = 1.0f;
    bool m_renderOnlyA = false;
    bool m_renderOnlyB = false;
    int32_t m_drawKind = 0;
    bool m_drawAfterStepRequested = false;
    bool m_drawAfterStepDone = false;
    uint32_t m_lastPassFrame = 0xFFFFFFFFu;
    Drawable* m_drawableList = nullptr;
    std::vector<Drawable*> m_idTable;
    std::vector<Drawable*> m_groupNumberDrawables;
    uint32_t m_renderedObjectCount = 0;
    std::vector<std::pair<AsciiString, uint16_t>> m_templateNameTable; // only during save and load
    std::vector<AsciiString> m_briefingLabels;
    // The gun drawables at garrisoned buildings' fire positions, by building id and slot.
    std::map<std::pair<ObjectID, int32_t>, DrawableID> m_garrisonGuns;
    uint64_t m_nextDrawableId = 1;
    std::array<uint32_t, 32> m_translatorIds{};
    int32_t m_translatorCount = 0;
    uint32_t m_commandTranslatorId = 0; // the stream's id of the command translator; 0 for none
    DefinitionLoader* m_definitions = nullptr;
    std::function<std::string()> m_languageName;
    Os::KeyboardSystem* m_keyboardSystem = nullptr;
    std::unique_ptr<Keyboard> m_keyboard;
    std::unique_ptr<Mouse> m_mouse;
    // Each record reads its blocks while it exists (its reader is installed for this owner).
    std::unique_ptr<DrawGroupInfo> m_drawGroupInfo;
    std::unique_ptr<DrawGroupInfoReader> m_drawGroupInfoReader;
    std::unique_ptr<ImageCollection> m_images;
    std::unique_ptr<Anim2DCollection> m_animations;
    std::unique_ptr<DisplayStringManager> m_displayStrings;
    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<HeaderTemplateManager> m_headerTemplates;
    std::unique_ptr<GameWindowManager> m_windowManager;
    std::unique_ptr<IMEManager> m_imeManager;
    IMEManagerTextSource* m_inputMethodSource = nullptr;
    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<ClientInGameUI> m_inGameUI;
    std::unique_ptr<Display> m_display;
    View* m_tacticalView = nullptr; // the headless view this client made (owned by the display); null otherwise
    std::unique_ptr<RayEffectSystem> m_rayEffects;
    std::unique_ptr<Eva> m_eva; // the announcer (TheEva)
    bool m_installed = false;
    // What the last pause found, for its resume: the interface's input switch and the cursor.
    bool m_pauseSavedInputEnabled = true;
    bool m_pauseSavedCursorVisible = true;
};
