// The in-game interface's life and frame: construction, init, reset, update, the draw order, input
// and scrolling, the layouts to update, the command bar, the replay controls and the camera.
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/InGameChat.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <string>

// One record for the whole program, made on the first call. It is returned by reference, so hooks
// set through one call are seen by all later ones.
QuitMenuHooks& quitMenuHooks()
{
    static QuitMenuHooks hooks;
    return hooks;
}

DiplomacyHooks& diplomacyHooks()
{
    static DiplomacyHooks hooks;
    return hooks;
}

// An unset hook makes this a no-op, so the interface also works when no diplomacy screen has
// registered itself.
void ClientInGameUI::hideDiplomacy()
{
    if (diplomacyHooks().hide != nullptr)
        diplomacyHooks().hide();
}

void ClientInGameUI::noteBriefingText(const AsciiString& label, bool clear)
{
    if (diplomacyHooks().addBriefingText != nullptr)
        diplomacyHooks().addBriefingText(label, clear);
}

namespace {

// The interface's one block: its fields go into the record that installed the reader.
void readInGameUIBlock(INI& ini, void* store)
{
    ini.parseFields(store, InGameUIData::getFieldParse());
}

constexpr int32_t ArrowCursor = 2;
constexpr int32_t ScrollCursor = 3;
constexpr int32_t ReplayPlaybackMode = 3; // the game mode of a replay being played back
// Radians a frame while a rotate key is held (the global data does not carry the value yet).
constexpr float KeyboardCameraRotateSpeed = 0.1f;

} // namespace

// The reader is given the address of m_data, so the destructor has to remove it before that record
// goes.
ClientInGameUI::ClientInGameUI(DefinitionLoader* definitions) : m_definitions(definitions)
{
    installBlockReader("InGameUI", &readInGameUIBlock, &m_data);
    m_readerInstalled = true;
}

ClientInGameUI::~ClientInGameUI()
{
    // The global pointer is cleared while the bar still exists, so nothing can reach a destroyed
    // bar through it.
    if (m_controlBar != nullptr)
        clearSingleton(TheControlBar, m_controlBar.get());
    m_controlBar.reset();
    removeMilitarySubtitle();
    stopMovie();
    stopCameoMovie();
    for (std::size_t index = 0; index < m_placeIcons.size(); ++index)
        destroyPlacementGhost(index);
    resetTimers();
    // The popup's windows go with it; the game is not resumed on the way out.
    if (m_popupMessage != nullptr && m_popupMessage->layout != nullptr) {
        m_popupMessage->layout->destroyWindows();
        delete m_popupMessage->layout;
    }
    m_popupMessage.reset();
    clearMessageLines();
    clearFloatingText();
    clearWorldAnimations();
    // The reader goes while m_data is still alive; members are destroyed only after this body
    // ends.
    if (m_readerInstalled)
        removeBlockReader("InGameUI", &m_data);
}

// The order matters: the definitions are loaded before the language fonts are applied to them, and
// the bar's windows are loaded before the ControlBar object is made.
void ClientInGameUI::init()
{
    if (m_definitions != nullptr)
        m_definitions->loadFile(DefinitionFile, DefinitionLoadMode::Overwrite, nullptr);
    m_data.applyLanguageFonts();
    if (TheDisplay != nullptr) {
        // Without a view from createView, TheTacticalView keeps whatever it held, and the default
        // view below is applied to that one.
        if (View* view = createView()) {
            view->init();
            TheDisplay->attachView(view);
            view->setWidth(static_cast<int32_t>(TheDisplay->width()));
            // The view takes the top 77 percent of the display, rounded down: a height of 768
            // gives 591.
            view->setHeight(static_cast<int32_t>(TheDisplay->height() * 0.77f));
            TheTacticalView = view;
            logText(LogCategory::Client, LogLevel::Info,
                    "tactical view: the interface's, " + std::to_string(view->getWidth()) + " x " +
                        std::to_string(view->getHeight()));
        }
    }
    if (TheTacticalView != nullptr)
        TheTacticalView->setDefaultView(0.0f, 0.0f, 1.0f);
    loadControlBarLayout();
    if (TheWindowManager != nullptr)
        m_replayControls = TheWindowManager->loadLayout(AsciiString(ReplayControlLayout));
    createControlBar();
    m_layoutsToUpdate.clear();
    // The ghosts of a wall line: as many as the global data allows now (a later raise is held to this).
    const int32_t lineGhosts = TheWritableGlobalData != nullptr ? TheWritableGlobalData->maxLineBuildObjects : 0;
    // At least one slot is kept, even when the limit is 0 or there is no global data, so a single
    // placement always has its place.
    m_placeIcons.assign(static_cast<std::size_t>(std::max(lineGhosts, 1)), nullptr);
    if (TheFunctionLexicon != nullptr)
        TheFunctionLexicon->bind(FunctionLexicon::TABLE_GAME_WIN_SYSTEM, "IdleWorkerSystem", IdleWorkerSystem);
    logText(LogCategory::Client, LogLevel::Info, "in-game interface made, ControlBar.wnd loaded");
}

void ClientInGameUI::loadControlBarLayout()
{
    // A missing window manager ends the same way as a missing layout file, in the fatal error
    // below; the bar is used right after it without another check.
    GameWindow* bar =
        TheWindowManager != nullptr ? TheWindowManager->loadWindowFile(AsciiString(ControlBarLayout)) : nullptr;
    if (bar == nullptr)
        releaseCrash("Window\\ControlBar.wnd could not be loaded", FatalCause::Data);
    // The bar shows once made; its own visibility rules join with the command bar core.
    bar->hide(false);
    // Makes updateMoneyDisplay look up its windows again, since those it remembers belong to the
    // previous layout.
    m_moneyWindowsLooked = false;
}

void ClientInGameUI::createControlBar()
{
    // Assigning the new bar destroys the old one, so the global pointer must let go of it first.
    if (m_controlBar != nullptr)
        clearSingleton(TheControlBar, m_controlBar.get());
    m_controlBar = std::make_unique<ControlBar>();
    // Published before init, so code that init calls can already reach the bar through
    // TheControlBar.
    TheControlBar = m_controlBar.get();
    m_controlBar->init();
}

void ClientInGameUI::closeChat()
{
    closeInGameChat();
}

// Returns the interface to its state between games without rebuilding it: the view, the bar's
// windows and the replay layout are kept, while messages, timers, placement, hints and the running
// movie are dropped.
void ClientInGameUI::reset()
{
    m_quitMenuVisible = false;
    m_inputEnabled = true;
    if (m_controlBar != nullptr)
        m_controlBar->reset();
    if (TheTacticalView != nullptr)
        TheTacticalView->setDefaultView(0.0f, 0.0f, 1.0f);
    closeChat();
    stopMovie();
    clearMessageLines();
    removeMilitarySubtitle();
    clearPopupMessage();
    // An empty label with the clear flag passes through the hook only to empty the briefing text.
    noteBriefingText(AsciiString(), true);
    if (diplomacyHooks().destroy != nullptr)
        diplomacyHooks().destroy();
    clearFloatingText();
    clearWorldAnimations();
    // The range follows the order of the enumerators, so a key added between these two is cleared
    // as well.
    for (int32_t key = COMMAND_KEY_WAYPOINT_MODE; key <= COMMAND_KEY_PREFER_SELECTION; ++key)
        m_commandKeys[static_cast<std::size_t>(key)] = false;
    m_quitting = false;
    m_layoutsToUpdate.clear();
    m_militarySubtitleEndFrame = 0;
    // Null arguments end a building placement in progress; the next call likewise drops a pending
    // command.
    placeBuildAvailable(nullptr, nullptr);
    setGUICommand(nullptr);
    m_radiusCursor.clear();
    m_radiusCursorType = 0;
    m_radiusHoldFrames = 0;
    m_mousedOverDrawableID = INVALID_DRAWABLE_ID;
    m_dragSelectActive = false;
    m_moveHints.fill(MoveHintInfo{});
    m_moveHintIndex = 0;
    resetIdleWorker();
    resetTimers();
}

// Runs once a frame. Movies advance first, then the texts and displays, then the command bar and
// the registered layouts, and the held camera keys last.
void ClientInGameUI::update()
{
    if (m_videoStream != nullptr && !advanceMovie(m_videoStream, m_videoBuffer.get()))
        stopMovie();
    // The result is not used, so a cameo that has ended stays open until stopCameoMovie or the
    // next playCameoMovie.
    if (m_cameoVideoStream != nullptr)
        advanceMovie(m_cameoVideoStream, m_cameoVideoBuffer.get());
    updateMessageFading();
    updateMilitarySubtitle();
    updateMoneyDisplay();
    updateFloatingText();
    updateIdleWorker();
    logLocalObjects();
    if (m_controlBar != nullptr)
        m_controlBar->update();
    // A layout's update callback may take itself off the list.
    const std::vector<WindowLayout*> layouts = m_layoutsToUpdate;
    // Walks a copy, because callbacks may change the real list. The lookup skips a layout that an
    // earlier callback took off, which may no longer exist; one added during the pass first runs
    // next frame.
    for (WindowLayout* layout : layouts)
        if (std::find(m_layoutsToUpdate.begin(), m_layoutsToUpdate.end(), layout) != m_layoutsToUpdate.end())
            layout->runUpdate(nullptr);
    updateCameraKeys();
}

// Windows are found by the key of "<layout file>:<window name>", so the name passed in is the bare
// one, such as "MoneyDisplay". Null when the manager, the key generator or the window is missing.
GameWindow* ClientInGameUI::controlBarWindow(const char* name) const
{
    if (TheWindowManager == nullptr || TheNameKeyGenerator == nullptr)
        return nullptr;
    const std::string key = std::string(ControlBarLayout) + ":" + name;
    return TheWindowManager->getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(key.c_str())));
}

void ClientInGameUI::updateMoneyDisplay()
{
    if (TheWindowManager == nullptr)
        return;
    // The search by name is done once and the references are kept. They are resolved anew each
    // frame, because the windows can be destroyed in between.
    if (!m_moneyWindowsLooked) {
        m_moneyWindow = TheWindowManager->refOf(controlBarWindow("MoneyDisplay"));
        m_powerWindow = TheWindowManager->refOf(controlBarWindow("PowerWindow"));
        m_moneyWindowsLooked = true;
    }
    GameWindow* money = TheWindowManager->resolve(m_moneyWindow);
    GameWindow* power = TheWindowManager->resolve(m_powerWindow);
    // A window that went (a bar made again) is looked up again next frame.
    if (money == nullptr || power == nullptr)
        m_moneyWindowsLooked = false;
    int64_t amount = 0;
    // With no player to show, both windows are hidden and the last amount shown is left as it was.
    if (!moneyOfShownPlayer(amount)) {
        if (money != nullptr)
            money->hide(true);
        if (power != nullptr)
            power->hide(true);
        return;
    }
    // The text is looked up and formatted only when the amount differs from the last one written,
    // not every frame.
    if (amount != m_lastMoneyShown && money != nullptr) {
        setGadgetText(money, UnicodeString().format(lookUpText(AsciiString("GUI:ControlBarMoneyDisplay")),
                                                    static_cast<int32_t>(amount)));
        m_lastMoneyShown = amount;
    }
    if (money != nullptr)
        money->hide(false);
    if (power != nullptr)
        power->hide(false);
}

// Acts on the keys' held state once per update. Opposite keys cancel each other, while turning and
// zooming can go on together. Ten updates with a rotate key down turn the view by 1 radian, about
// 57 degrees.
void ClientInGameUI::updateCameraKeys()
{
    View* view = TheTacticalView;
    if (view == nullptr)
        return;
    const bool left = m_commandKeys[COMMAND_KEY_ROTATE_LEFT];
    const bool right = m_commandKeys[COMMAND_KEY_ROTATE_RIGHT];
    const float speed = KeyboardCameraRotateSpeed;
    if (left && !right)
        view->setAngle(view->getAngle() - speed);
    else if (right && !left)
        view->setAngle(view->getAngle() + speed);
    const bool in = m_commandKeys[COMMAND_KEY_ZOOM_IN];
    const bool out = m_commandKeys[COMMAND_KEY_ZOOM_OUT];
    if (in && !out)
        view->zoomIn();
    else if (out && !in)
        view->zoomOut();
}

void ClientInGameUI::preDraw()
{
    updatePlacementPreview();
    updateRadiusCursorPosition();
    drawFloatingText();
    drawWorldAnimations();
}

// The order is the stacking order: what is drawn later covers what came before, so the command
// bar's own drawing comes last.
void ClientInGameUI::postDraw()
{
    drawMessageLines();
    drawMilitarySubtitle();
    drawSuperweapons();
    drawGracePeriod();
    drawNamedTimers();
    drawScrollAnchor();
    if (m_controlBar != nullptr)
        m_controlBar->postDraw();
}

// The point is copied, so the caller's need not outlive the call. Null hides the anchor and leaves
// the old point in place.
void ClientInGameUI::setScrollAnchorShown(const ICoord2D* anchor)
{
    m_scrollAnchorShown = anchor != nullptr;
    if (anchor != nullptr)
        m_scrollAnchorPoint = *anchor;
}

void ClientInGameUI::drawScrollAnchor()
{
    if (!m_data.drawScrollAnchor || !m_scrollAnchorShown || TheDisplay == nullptr)
        return;
    const int32_t x = m_scrollAnchorPoint.x;
    const int32_t y = m_scrollAnchorPoint.y;
    // Draws a green cross with a one-pixel black border: each green bar is inset by one pixel,
    // such as 17 x 5 within 19 x 7. Both black bars must come first, or the second would cut
    // through the green.
    TheDisplay->drawFillRect(x - 9, y - 3, 19, 7, 0xFF000000u);
    TheDisplay->drawFillRect(x - 3, y - 9, 7, 19, 0xFF000000u);
    TheDisplay->drawFillRect(x - 8, y - 2, 17, 5, 0xFF00FF00u);
    TheDisplay->drawFillRect(x - 2, y - 8, 5, 17, 0xFF00FF00u);
}

void ClientInGameUI::setInputEnabled(bool enabled)
{
    if (!enabled)
        setSelecting(false);
    m_previousInputEnabled = m_inputEnabled;
    m_inputEnabled = enabled;
    // Keys held at the moment input goes off are let go here. updateCameraKeys does not ask
    // whether input is enabled, so a key left down would keep turning or zooming the view.
    if (m_previousInputEnabled && !enabled)
        for (int32_t key :
             {COMMAND_KEY_WAYPOINT_MODE, COMMAND_KEY_FORCE_ATTACK, COMMAND_KEY_FORCE_MOVE, COMMAND_KEY_PREFER_SELECTION,
              COMMAND_KEY_ROTATE_LEFT, COMMAND_KEY_ROTATE_RIGHT, COMMAND_KEY_ZOOM_IN, COMMAND_KEY_ZOOM_OUT})
            m_commandKeys[static_cast<std::size_t>(key)] = false;
}

void ClientInGameUI::setScrolling(bool scrolling)
{
    // Acting only on a change keeps each mouse capture paired with one release.
    if (scrolling == m_scrolling)
        return;
    m_scrolling = scrolling;
    if (scrolling) {
        if (TheMouse != nullptr) {
            TheMouse->capture();
            TheMouse->setCursor(ScrollCursor);
        }
        if (TheTacticalView != nullptr) {
            // Scrolling by hand ends any camera lock, which would otherwise compete with it for
            // the view's position.
            TheTacticalView->setCameraLock(INVALID_ID);
            TheTacticalView->setCameraLockDrawable(nullptr);
        }
    } else if (TheMouse != nullptr) {
        TheMouse->setCursor(ArrowCursor);
        TheMouse->releaseCapture();
    }
}

// A key outside the range reads as not pressed, and setCommandKey ignores it, so neither touches
// memory outside the array.
bool ClientInGameUI::isCommandKeyDown(int32_t key) const
{
    return key >= 0 && key < COMMAND_KEY_COUNT && m_commandKeys[static_cast<std::size_t>(key)];
}

void ClientInGameUI::setCommandKey(int32_t key, bool down)
{
    if (key >= 0 && key < COMMAND_KEY_COUNT)
        m_commandKeys[static_cast<std::size_t>(key)] = down;
}

void ClientInGameUI::addLayoutToUpdate(WindowLayout* layout)
{
    // Removing first keeps a layout on the list at most once; adding it again moves it to the end.
    // A null layout adds nothing.
    removeLayoutFromUpdate(layout);
    if (layout != nullptr)
        m_layoutsToUpdate.push_back(layout);
}

void ClientInGameUI::removeLayoutFromUpdate(WindowLayout* layout)
{
    std::erase(m_layoutsToUpdate, layout);
}

// The old windows go before the layout is loaded again, because the new ones carry the same names.
// References into the old bar are dropped.
void ClientInGameUI::recreateControlBar()
{
    if (TheWindowManager != nullptr)
        if (GameWindow* bar = controlBarWindow("ControlBarParent"))
            TheWindowManager->winDestroy(bar);
    m_idleWorkerButton = WindowRef{};
    // No real count is -1, so the remembered value cannot match the next one.
    m_lastIdleWorkerCount = -1;
    m_rightHUD = WindowRef{};
    loadControlBarLayout();
    // The ControlBar object is remade only if there was one, and only after its windows exist
    // again.
    if (m_controlBar != nullptr)
        createControlBar();
}

void ClientInGameUI::hideReplayControls()
{
    if (m_replayControls != nullptr)
        m_replayControls->setHidden(true);
}

// Shows the controls only while a replay is played back; in any other mode the call hides them.
void ClientInGameUI::showReplayControls()
{
    if (m_replayControls == nullptr)
        return;
    const bool playback = TheGameLogic != nullptr && TheGameLogic->getGameMode() == ReplayPlaybackMode;
    m_replayControls->setHidden(!playback);
}

void ClientInGameUI::toggleReplayControls()
{
    if (m_replayControls == nullptr)
        return;
    const bool playback = TheGameLogic != nullptr && TheGameLogic->getGameMode() == ReplayPlaybackMode;
    // Outside playback a toggle always hides, so the controls cannot be brought up in a normal
    // game.
    m_replayControls->setHidden(playback ? !m_replayControls->isHidden() : true);
}

void ClientInGameUI::resetCamera()
{
    View* view = TheTacticalView;
    if (view == nullptr)
        return;
    // The present position is read first and handed back, so the reset does not move the camera to
    // another part of the map.
    ViewLocation location;
    view->getLocation(&location);
    view->resetCamera(location.position, 1, 0.0f, 0.0f);
}

// ---- Movies.

bool ClientInGameUI::openMovie(const AsciiString& name, VideoStream*& stream, std::unique_ptr<VideoBuffer>& buffer)
{
    // A failure after this point closes the stream and leaves both outputs null. If the open
    // itself fails, buffer is not touched; both callers have already emptied it through their stop
    // method.
    stream = TheVideoPlayer != nullptr ? TheVideoPlayer->open(name) : nullptr;
    if (stream == nullptr)
        return false;
    buffer = TheDisplay != nullptr ? TheDisplay->createVideoBuffer() : nullptr;
    // The sizes are tested as signed values first, because a negative one would become huge in the
    // casts.
    if (buffer != nullptr && stream->width() > 0 && stream->height() > 0 &&
        buffer->allocate(static_cast<uint32_t>(stream->width()), static_cast<uint32_t>(stream->height())))
        return true;
    buffer.reset();
    stream->close();
    stream = nullptr;
    return false;
}

bool ClientInGameUI::advanceMovie(VideoStream* stream, VideoBuffer* buffer)
{
    // True means the movie goes on. Without a buffer, or before the next frame is due, nothing is
    // decoded and the stream stays where it is.
    if (buffer == nullptr || !stream->isFrameReady())
        return true;
    stream->frameDecompress();
    stream->frameRender(buffer);
    // The streams do not wrap: the movie has ended when the next frame cannot be had.
    return stream->frameNext() && !stream->isEndReached();
}

void ClientInGameUI::playMovie(const AsciiString& name)
{
    // The running movie is stopped even if the new one then fails to open, which leaves no movie
    // and an empty name.
    stopMovie();
    if (openMovie(name, m_videoStream, m_videoBuffer))
        m_movieName = name;
}

void ClientInGameUI::stopMovie()
{
    m_videoBuffer.reset();
    if (m_videoStream != nullptr)
        m_videoStream->close();
    m_videoStream = nullptr;
    m_movieName.clear();
}

void ClientInGameUI::playCameoMovie(const AsciiString& name)
{
    stopCameoMovie();
    if (!openMovie(name, m_cameoVideoStream, m_cameoVideoBuffer))
        return;
    if (TheWindowManager == nullptr)
        return;
    GameWindow* panel = controlBarWindow("RightHUD");
    m_rightHUD = TheWindowManager->refOf(panel);
    // The panel gets a plain pointer while m_cameoVideoBuffer keeps ownership, so stopCameoMovie
    // must take it back before the buffer is freed.
    if (panel != nullptr)
        panel->getInstanceData()->setVideoBuffer(m_cameoVideoBuffer.get());
}

void ClientInGameUI::stopCameoMovie()
{
    // The panel lets go of the buffer before it is destroyed below. A panel that no longer
    // resolves is skipped.
    if (TheWindowManager != nullptr)
        if (GameWindow* panel = TheWindowManager->resolve(m_rightHUD))
            panel->getInstanceData()->setVideoBuffer(nullptr);
    m_rightHUD = WindowRef{};
    m_cameoVideoBuffer.reset();
    if (m_cameoVideoStream != nullptr)
        m_cameoVideoStream->close();
    m_cameoVideoStream = nullptr;
}

// ---- Helpers.

uint32_t ClientInGameUI::currentFrame() const
{
    // A frame clock, when set, takes precedence over the game logic's frame; with neither, the
    // frame is 0.
    if (m_frameClock)
        return m_frameClock();
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u;
}

bool ClientInGameUI::moneyOfShownPlayer(int64_t& amount) const
{
    if (ThePlayerList == nullptr)
        return false;
    // An observed player's index is 0 or more and selects that player; a negative one means the
    // local player. On false, amount is left unchanged.
    const int32_t observed = m_controlBar != nullptr ? m_controlBar->getObservedPlayerIndex() : -1;
    const Player* player = observed >= 0 ? ThePlayerList->getNthPlayer(observed) : ThePlayerList->getLocalPlayer();
    if (player == nullptr)
        return false;
    amount = player->getMoneyAmount();
    return true;
}

void ClientInGameUI::pauseGame(bool paused, bool pauseMusic)
{
    if (TheGameLogic != nullptr)
        TheGameLogic->setGamePaused(paused, pauseMusic);
}

UnicodeString ClientInGameUI::lookUpText(const AsciiString& label) const
{
    return TheGameText != nullptr ? TheGameText->lookUpString(label) : UnicodeString();
}

// The result belongs to the caller, who gives it back through freeDisplayString; null when none
// can be made. Without language data the point size is used unscaled, and without a font library
// no font is set.
DisplayString* ClientInGameUI::newDisplayString(const InGameUIFont& font, const UnicodeString& text) const
{
    if (TheDisplayStringManager == nullptr)
        return nullptr;
    DisplayString* string = TheDisplayStringManager->newDisplayString();
    if (string == nullptr)
        return nullptr;
    const int32_t size =
        TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->scaledPointSize(font.pointSize) : font.pointSize;
    if (TheFontLibrary != nullptr)
        string->setFont(TheFontLibrary->findOrLoadFont(font.name, size, font.bold));
    string->setText(text);
    return string;
}

void ClientInGameUI::freeDisplayString(DisplayString*& string)
{
    if (string != nullptr && TheDisplayStringManager != nullptr)
        TheDisplayStringManager->freeDisplayString(string);
    // Clearing the caller's pointer makes a second call do nothing.
    string = nullptr;
}

// A missing string counts as height 0, so callers can add up lines without checking for null.
int32_t ClientInGameUI::lineHeight(const DisplayString* string)
{
    int32_t height = 0;
    if (string != nullptr)
        string->getSize(nullptr, &height);
    return height;
}

bool ClientInGameUI::isScriptTimeFrozen() const
{
    return TheScriptEngine != nullptr && TheScriptEngine->isTimeFrozen();
}
