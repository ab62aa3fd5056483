/*
 * Builds and drives the windows that show loading progress, from the shared layout, movie and
 * drawing code to the shell, multiplayer and map-transfer screens. A screen's init calls
 * startLayout, which sets the root window that later lookups search, and then fills the windows
 * from the game setup. After that, update puts new values into the windows and ends in the base
 * update, which pumps messages and draws. Slots and rows are separate numberings: init records the
 * row a slot got, and the progress setters go through that table. An adapter at the end connects
 * the transfer screen to the lobby's transfer loop.
 */
#include "GameEngine/GameClient/Menus/LoadScreens.h"

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/GameSetupControls.h"
#include "GameEngine/GameClient/Menus/MapPreview.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "GameEngine/Network/Lobby/MapTransfer.h"

#include <algorithm>
#include <string>

namespace {

// Enabled image 6 of a progress bar is its fill; enabled colour 4 the fill's colour.
constexpr int32_t BarFillImage = 6;
constexpr int32_t BarFillColour = 4;
// The movie's checkpoints raise the bar from 1 to 23 in steps of the counter -28 .. 0.
constexpr int32_t MovieCheckpoints = 30;
// Added to the movie's nominal length to give the time limit in playMovie: 300 frames of 33 ms may
// take 9900 + 2000 = 11900 ms.
constexpr uint32_t MovieSlackMs = 2000;

// Shared by the whole process rather than kept per screen, because each load makes a new screen
// object and the title must not come back with it.
bool titlePending = true;

const Image* loadScreenImage(const AsciiString& name)
{
    if (name.isEmpty() || TheMappedImageCollection == nullptr)
        return nullptr;
    // The cast is unchecked, so the global must really point to an ImageCollection.
    return static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(name);
}

// The window's image (enabled image 0, shown as an image) when the window and the image exist.
void setWindowImage(GameWindow* window, const Image* image)
{
    if (window == nullptr || image == nullptr)
        return;
    window->setEnabledImage(0, image);
    window->setStatus(WIN_STATUS_IMAGE);
}

void setText(GameWindow* window, const UnicodeString& text)
{
    if (window != nullptr)
        setGadgetText(window, text);
}

void hideWindow(GameWindow* window, bool hidden)
{
    if (window != nullptr)
        window->hide(hidden);
}

// The window's text and border in the colour, the border colour its own.
void setTextColour(GameWindow* window, Color colour)
{
    // The setter takes both colours at once, so the present border colour is read and handed back
    // to keep it.
    if (window != nullptr)
        window->setEnabledTextColors(colour, window->getEnabledTextBorderColor());
}

// What the base step and the title wait draw: the window manager, then the display.
void drawScreen()
{
    if (TheWindowManager != nullptr)
        TheWindowManager->update();
    if (TheDisplay != nullptr) {
        TheDisplay->update();
        TheDisplay->draw();
    }
    // Reset last, so that the loading code which resumes after this call does not run with
    // whatever state the drawing left.
    resetFloatingPointState();
}

void pumpMessages()
{
    if (TheGameEngine != nullptr)
        TheGameEngine->pumpWindowMessages();
}

bool quitting()
{
    // Without an engine the answer is false, so drawing goes on.
    return TheGameEngine != nullptr && TheGameEngine->isQuitting();
}

const PlayerTemplate* templateNamed(const char* name)
{
    if (ThePlayerTemplateStore == nullptr)
        return nullptr;
    return ThePlayerTemplateStore->templateAt(ThePlayerTemplateStore->indexOfName(AsciiString(name)));
}

} // namespace

std::unique_ptr<LoadScreen> makeMenuLoadScreen(LoadScreen::Kind kind)
{
    // The switch has no default; a value outside the four kinds falls through to the null return,
    // which the caller has to expect.
    switch (kind) {
    case LoadScreen::SHELL_GAME: return std::make_unique<ShellGameLoadScreen>();
    case LoadScreen::SINGLE_PLAYER: return std::make_unique<SinglePlayerLoadScreen>(isExpansionBuild());
    case LoadScreen::CHALLENGE: return std::make_unique<ChallengeLoadScreen>();
    case LoadScreen::MULTIPLAYER: return std::make_unique<MultiPlayerLoadScreen>();
    }
    return nullptr;
}

// --- MenuLoadScreen ---

MenuLoadScreen::MenuLoadScreen(const char* layoutFile) : m_layoutFile(layoutFile) {}

MenuLoadScreen::~MenuLoadScreen()
{
    // The derived parts are already destroyed here, so the cleanup may use only what this base
    // class holds.
    destroyLayout();
}

void MenuLoadScreen::destroyLayout()
{
    // The movie goes first: closeMovie takes its buffer off the root window, which must still
    // exist at that point.
    closeMovie();
    if (m_layout != nullptr) {
        // Without a window manager the windows are left alone and just the layout object is freed.
        // The screen owns that object from loadLayout onwards.
        if (TheWindowManager != nullptr)
            m_layout->destroyWindows();
        delete m_layout;
    }
    // Cleared because startLayout also comes through here: if the new layout fails to load,
    // window() then finds no root instead of using a destroyed one.
    m_layout = nullptr;
    m_root = nullptr;
    m_progressBar = nullptr;
}

GameWindow* MenuLoadScreen::window(const char* name) const
{
    if (m_root == nullptr)
        return nullptr;
    // The prefix is the file name without "Menus/", although the layout is loaded with it:
    // "ProgressLoad0" becomes "MultiplayerLoadScreen.wnd:ProgressLoad0".
    std::string full(m_layoutFile);
    full += ':';
    full += name;
    return findMenuWindow(m_root, full.c_str());
}

void MenuLoadScreen::startLayout(const char* barName)
{
    // A screen built again replaces its windows.
    destroyLayout();
    if (TheWindowManager != nullptr)
        m_layout = TheWindowManager->loadLayout(AsciiString((std::string("Menus/") + m_layoutFile).c_str()));
    // A failed load is logged and nothing more. The root stays null, the lookups return null and
    // the helpers skip null windows, so loading continues without a visible screen.
    if (m_layout == nullptr)
        logFormat(LogCategory::Client, LogLevel::Warn, "load screen: the layout Menus/%s did not load", m_layoutFile);
    else
        logFormat(LogCategory::Client, LogLevel::Info, "load screen: Menus/%s", m_layoutFile);
    if (m_layout != nullptr) {
        m_layout->setHidden(false);
        m_layout->bringForward();
        m_root = m_layout->getLastWindow();
        if (m_root != nullptr)
            m_root->bringToTop();
    }
    // Screens with one bar per player pass null. Their m_progressBar stays null, and setBar
    // ignores it.
    if (barName != nullptr) {
        m_progressBar = window(barName);
        setBar(m_progressBar, 0);
    }
}

void MenuLoadScreen::clearCursorTooltip()
{
    if (TheMouse != nullptr)
        TheMouse->showCursorText(UnicodeString(), -1, nullptr, 1.0f);
}

void MenuLoadScreen::setBar(GameWindow* bar, int32_t percent)
{
    if (bar != nullptr)
        progressBarSetPercent(bar, percent);
}

// The step is not used here. Derived screens set their bars first and call this last, so the new
// values are in the frame it draws.
void MenuLoadScreen::update(int32_t /*step*/)
{
    pumpMessages();
    // Asked after the pump, since a message handled just now may be what made the engine quit.
    if (quitting())
        return;
    drawScreen();
}

bool MenuLoadScreen::openMovie(const AsciiString& name)
{
    // The previous movie is released even if the new one then fails to open, so a false result
    // means that no movie is held.
    closeMovie();
    if (TheVideoPlayer == nullptr || TheDisplay == nullptr || name.isEmpty())
        return false;
    VideoStream* stream = TheVideoPlayer->open(name);
    if (stream == nullptr)
        return false;
    std::unique_ptr<VideoBuffer> buffer = TheDisplay->createVideoBuffer();
    // The sizes are tested before the casts, because a negative width would turn into a huge
    // unsigned one. On failure the stream has to be closed by hand, while the buffer frees itself.
    if (buffer == nullptr || stream->width() <= 0 || stream->height() <= 0 ||
        !buffer->allocate(static_cast<uint32_t>(stream->width()), static_cast<uint32_t>(stream->height()))) {
        stream->close();
        return false;
    }
    // Both members are set only after everything has succeeded, so a non-null m_movie implies an
    // allocated buffer. playMovie relies on this when it renders.
    m_movie = stream;
    m_movieBuffer = std::move(buffer);
    return true;
}

void MenuLoadScreen::playMovie(const MovieHooks& hooks)
{
    if (m_movie == nullptr)
        return;
    VideoStream& stream = *m_movie;
    Os::Clock& clock = engineClock();
    // Without 30 frames there is no checkpoint: an interval of 0 is never a divisor.
    const int32_t interval = stream.frameCount() / MovieCheckpoints;
    // Starts one below the first checkpoint's value. With 300 frames the interval is 10: frame 10
    // makes the counter -28 and shows 2 * 10 / 13 = 1, and frame 290 makes it 0 and shows 300 / 13
    // = 23.
    int32_t counter = 1 - MovieCheckpoints;
    const uint32_t start = clock.multimediaTimeMs();
    const uint64_t frames = static_cast<uint64_t>(std::max(stream.frameCount(), 0));
    // Multiplied in 64 bits so that a large frame count cannot overflow. A negative count is taken
    // as 0 and a duration below 1 as 1 ms, which leaves at least the slack as the limit.
    const uint64_t capMs = frames * static_cast<uint64_t>(std::max(stream.frameDurationMs(), 1)) + MovieSlackMs;
    // The loop stops on reaching the last index, so that frame is not decoded here. The time limit
    // covers a stream that never becomes ready or never advances.
    while (stream.frameIndex() < stream.frameCount() - 1 && !stream.isEndReached() &&
           Os::elapsedMilliseconds(clock.multimediaTimeMs(), start) < capMs) {
        pumpMessages();
        // Polls in 1 ms sleeps. Messages are still pumped on each pass, and the time limit keeps
        // running.
        if (!stream.isFrameReady()) {
            clock.sleepMilliseconds(1);
            continue;
        }
        if (TheGameEngine != nullptr && !TheGameEngine->isAppActive()) {
            if (hooks.endWhenInactive)
                break;
            // The stream still moves on while the program is inactive, so the movie keeps its
            // place in time. Skipped frames bypass the checkpoint code, so a checkpoint that falls
            // on one does not raise the bar.
            stream.frameNext();
            stream.frameDecompress();
            continue;
        }
        stream.frameDecompress();
        // The frame goes into the buffer before the stream advances, so the beforeAdvance hook
        // receives the index of the picture just rendered.
        stream.frameRender(m_movieBuffer.get());
        if (hooks.beforeAdvance)
            hooks.beforeAdvance(stream.frameIndex());
        stream.frameNext();
        // Attached only once a frame has been rendered into the buffer. The window gets a plain
        // pointer and the screen keeps ownership, so closeMovie must detach it before freeing it.
        if (m_root != nullptr)
            m_root->getInstanceData()->setVideoBuffer(m_movieBuffer.get());
        if (interval > 0 && stream.frameIndex() % interval == 0) {
            clearCursorTooltip();
            // Integer division can give more than 29 checkpoints: 59 frames have an interval of 1
            // and pass 58 of them. Capping the counter at 0 holds the bar at 23 for the surplus.
            counter = std::min(counter + 1, 0);
            const int32_t shown = (MovieCheckpoints + counter) * 10 / 13;
            setBar(m_progressBar, shown);
            if (hooks.checkpoint)
                hooks.checkpoint(shown);
        }
        // The order is window update, hook, draw, so what the hook changes in the windows is part
        // of this frame's picture.
        if (TheWindowManager != nullptr)
            TheWindowManager->update();
        if (hooks.afterUpdate)
            hooks.afterUpdate(stream.frameIndex());
        if (TheDisplay != nullptr)
            TheDisplay->draw();
    }
}

void MenuLoadScreen::closeMovie()
{
    // The pointer is removed before the buffer is freed, or the window would keep a dangling one.
    // A different buffer on the root is left in place. With no movie open the call does no harm,
    // so it may be repeated.
    if (m_root != nullptr && m_root->getInstanceData()->getVideoBuffer() == m_movieBuffer.get())
        m_root->getInstanceData()->setVideoBuffer(nullptr);
    m_movieBuffer.reset();
    if (m_movie != nullptr) {
        // The stream is given back through close() and not deleted here; the pointer must not be
        // used afterwards.
        m_movie->close();
        m_movie = nullptr;
    }
}

// --- ShellGameLoadScreen ---

bool ShellGameLoadScreen::isTitlePending()
{
    return titlePending;
}
void ShellGameLoadScreen::setTitlePending(bool pending)
{
    titlePending = pending;
}

void ShellGameLoadScreen::init(const GameInfo* /*setup*/)
{
    startLayout("ProgressLoad");
    // Kept out of sight during the title wait and shown again at the end of init, also when there
    // is no title.
    hideWindow(m_progressBar, true);
    // If the layout did not load there is no root, and the flag stays set, so the title is left
    // for a later screen.
    if (titlePending && m_root != nullptr) {
        titlePending = false;
        setWindowImage(m_root, loadScreenImage(AsciiString("TitleScreen")));
        if (TheWritableGlobalData != nullptr)
            TheWritableGlobalData->afterIntro = false;
        hideWindow(window("StaticTextLegal"), false);
        Os::Clock& clock = engineClock();
        const uint32_t start = clock.multimediaTimeMs();
        // Blocks init for 3000 ms, redrawing about every 100 ms. The time is checked before each
        // pass, so the wait can overrun by the length of one pass.
        while (Os::elapsedMilliseconds(clock.multimediaTimeMs(), start) < TitleWaitMs) {
            pumpMessages();
            if (!quitting())
                drawScreen();
            clock.sleepMilliseconds(TitleRedrawMs);
        }
    }
    hideWindow(m_progressBar, false);
}

void ShellGameLoadScreen::update(int32_t step)
{
    clearCursorTooltip();
    // The step is shown unscaled, since no movie has used up part of this bar; it must be set
    // before the base update draws.
    setBar(m_progressBar, step);
    MenuLoadScreen::update(step);
}

// --- MultiPlayerLoadScreen ---

MultiPlayerLoadScreen::~MultiPlayerLoadScreen()
{
    // Ends the music that init may have started, so it does not play on into the game.
    if (TheAudio != nullptr)
        TheAudio->removeAudioEvent(AHSV_StopTheMusicFade);
}

void MultiPlayerLoadScreen::init(const GameInfo* setup)
{
    startLayout(nullptr);
    // Kept for update, which shows local progress by slot. With -1 the row lookup finds nothing
    // and the progress is dropped.
    m_localSlot = setup != nullptr ? setup->getLocalSlot() : -1;
    const GameSlot* local = setup != nullptr && m_localSlot >= 0 ? setup->slotAt(m_localSlot) : nullptr;
    const PlayerTemplate* faction = nullptr;
    if (local != nullptr && local->getPlayerTemplate() >= 0 && ThePlayerTemplateStore != nullptr)
        faction = ThePlayerTemplateStore->templateAt(local->getPlayerTemplate());
    // One fallback covers four cases: no setup, no local slot, a negative template index and a
    // template that was not found.
    if (faction == nullptr)
        faction = templateNamed("FactionObserver");

    // The local general: the persona of the faction, else the faction's logo and name.
    if (GameWindow* portrait = window("LocalGeneralPortrait"); portrait != nullptr && faction != nullptr) {
        // Personas are looked up by the faction's name, so a faction without one takes the logo
        // branch below.
        const GeneralPersona* persona =
            TheChallengeValdors != nullptr ? TheChallengeValdors->findPersonaByTemplate(faction->getName()) : nullptr;
        UnicodeString name = faction->getDisplayName();
        const Image* image = nullptr;
        if (persona != nullptr) {
            image = persona->m_bioPortraitLarge;
            name = menuText(persona->m_bioNameString.str());
        } else {
            static const struct {
                const char* faction;
                const char* logo;
            } logos[] = {{"FactionAmerica", "SAFactionLogoLg_US"},
                         {"FactionZUV", "SUFactionLogoLg_ZUV"},
                         {"FactionChina", "SNFactionLogoLg_China"}};
            // A faction outside the table leaves the image null. setWindowImage then does nothing,
            // and the portrait keeps what the layout gave it.
            for (const auto& entry : logos)
                if (faction->getName() == entry.faction)
                    image = loadScreenImage(AsciiString(entry.logo));
        }
        setWindowImage(portrait, image);
        const AsciiString& features = faction->getFeatures();
        setText(window("LocalGeneralFeatures"), menuText(features.isEmpty() ? "GUI:PlayerObserver" : features.str()));
        setText(window("LocalGeneralName"), name);
    } else if (faction != nullptr) {
        // Reached when the layout has no portrait window: the faction's own picture becomes the
        // backdrop instead.
        setWindowImage(m_root, loadScreenImage(faction->getLoadScreenImage()));
    }
    if (faction != nullptr && !faction->getLoadScreenMusic().isEmpty() && TheAudio != nullptr) {
        // The old music is stopped before the new track is added; in the other order the stop
        // could hit the new track. The audio manager is updated by hand because the engine's loop
        // does not run during loading.
        TheAudio->removeAudioEvent(AHSV_StopTheMusicFade);
        TheAudio->addAudioEvent(AudioEventRTS(faction->getLoadScreenMusic()));
        TheAudio->update();
    }

    // The rows, packed in slot order.
    const bool barImages = loadScreenImage(AsciiString("LoadingBar_ProgressCenter0")) != nullptr;
    // Counts occupied slots only. Players in slots 0, 2 and 5 get rows 0, 1 and 2, so
    // m_slotRows[2] is 1 while m_slotRows[1] stays -1.
    int32_t row = 0;
    for (int32_t slotIndex = 0; slotIndex < ROWS && setup != nullptr; ++slotIndex) {
        const GameSlot* slot = setup->slotAt(slotIndex);
        if (slot == nullptr || !slot->hasPlayer())
            continue;
        const std::string index = std::to_string(row);
        GameWindow* bar = window(("ProgressLoad" + index).c_str());
        GameWindow* player = window(("StaticTextPlayer" + index).c_str());
        GameWindow* side = window(("StaticTextSide" + index).c_str());
        GameWindow* team = window(("StaticTextTeam" + index).c_str());
        const int32_t colourIndex = slot->apparentColor();
        const MultiplayerColorDefinition* colourDefinition =
            TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorByIndex(colourIndex) : nullptr;
        // Falls back to white when the settings or the colour's definition are missing.
        const Color colour = colourDefinition != nullptr ? colourDefinition->color : 0xFFFFFFFFu;
        if (bar != nullptr) {
            // The image for colour 0 stands for the whole set: if it exists, all rows use images,
            // and a colour without its own takes the plain "LoadingBar_Progress". Otherwise the
            // fill is a flat colour.
            if (barImages) {
                AsciiString fill;
                fill.format("LoadingBar_ProgressCenter%d", colourIndex);
                const Image* image = loadScreenImage(fill);
                bar->setEnabledImage(BarFillImage,
                                     image != nullptr ? image : loadScreenImage(AsciiString("LoadingBar_Progress")));
            } else {
                bar->setEnabledColor(BarFillColour, colour);
            }
            // Only the bar is hidden for a computer player. Its row is still used and shows name,
            // side and team.
            bar->hide(slot->isComputer());
        }
        setText(player, slot->getName());
        setTextColour(player, colour);
        setText(side, slot->apparentPlayerTemplateName());
        setTextColour(side, colour);
        UnicodeString teamText;
        AsciiString teamLabel;
        // Teams count from 0 but the labels from 1: team 0 reads "Team:1", and a value of -1 gives
        // "Team:0".
        teamLabel.format("Team:%d", slot->getTeam() + 1);
        teamText = menuText(teamLabel.str());
        setText(team, teamText);
        // The border colour is taken from the player's name, so that both texts in the row match;
        // without that window the team text keeps its own.
        if (team != nullptr)
            team->setEnabledTextColors(colour, player != nullptr ? player->getEnabledTextBorderColor()
                                                                 : team->getEnabledTextBorderColor());
        // May store null when the layout lacks the bar; setBar accepts that, so the row table
        // stays valid.
        m_bars[row] = bar;
        m_slotRows[slotIndex] = row;
        ++row;
    }
    // Continues from the first unused row. Without a setup that is row 0, so all eight are hidden.
    for (; row < ROWS; ++row) {
        const std::string index = std::to_string(row);
        for (const char* name : {"ProgressLoad", "StaticTextPlayer", "StaticTextSide", "StaticTextTeam"})
            hideWindow(window((name + index).c_str()), true);
    }

    // The map with the players' start positions.
    GameWindow* mapWindow = window("WinMapPreview");
    std::array<GameWindow*, ROWS> startButtons{};
    for (int32_t i = 0; i < ROWS; ++i)
        startButtons[i] = window(("ButtonMapStartPosition" + std::to_string(i)).c_str());
    if (mapWindow != nullptr && setup != nullptr) {
        showMapPreview(setup->getMap(), startButtons.data(), mapWindow);
        labelStartPositionButtons(setup, startButtons.data(), true);
    }
    if (TheGameLogic != nullptr)
        TheGameLogic->resetNetworkLoadTimes();
}

void MultiPlayerLoadScreen::update(int32_t step)
{
    clearCursorTooltip();
    if (TheNetwork != nullptr) {
        // Loading steps reach 101, which is no percentage and is not reported, but the network is
        // still served on that step. The local bar is not touched here when there is a network.
        if (step <= 100)
            TheNetwork->updateLoadProgress(step);
        TheNetwork->liteUpdate();
    } else if (step <= 100) {
        setPlayerProgress(m_localSlot, step);
    }
    MenuLoadScreen::update(step);
}

void MultiPlayerLoadScreen::setPlayerProgress(int32_t slot, int32_t percent)
{
    if (percent > 100)
        return;
    // Unknown slots need no check: rowOfSlot gives -1, rowBar turns that into null and setBar
    // ignores it.
    setBar(rowBar(rowOfSlot(slot)), percent);
}

// --- MapTransferLoadScreen ---

MapTransferLoadScreen::MapTransferLoadScreen() : MenuLoadScreen("MapTransferScreen.wnd")
{
    // Zero would be a valid row, so -1 marks slots without one.
    m_slotRows.fill(-1);
    // Starts at -1 so that a first report of 0 percent differs from the shown value and is
    // displayed.
    m_shownPercent.fill(-1);
}

void MapTransferLoadScreen::init(const GameInfo* setup)
{
    startLayout(nullptr);
    m_currentFile = window("StaticTextCurrentFile");
    m_timeout = window("StaticTextTimeout");
    int32_t row = 0;
    for (int32_t slotIndex = 0; slotIndex < ROWS && setup != nullptr; ++slotIndex) {
        const GameSlot* slot = setup->slotAt(slotIndex);
        // Computer players get no row here, so a slot's row can differ from its row on the
        // multiplayer screen.
        if (slot == nullptr || !slot->isHumanPlayer())
            continue;
        const std::string index = std::to_string(row);
        GameWindow* bar = window(("ProgressLoad" + index).c_str());
        GameWindow* player = window(("StaticTextPlayer" + index).c_str());
        GameWindow* status = window(("StaticTextProgress" + index).c_str());
        const MultiplayerColorDefinition* colourDefinition =
            TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorByIndex(slot->apparentColor()) : nullptr;
        const Color colour = colourDefinition != nullptr ? colourDefinition->color : 0xFFFFFFFFu;
        if (bar != nullptr) {
            bar->setEnabledColor(BarFillColour, colour);
            // Slot 0 is the sender, and a player who has the map needs no transfer. Their rows
            // keep the name and stay in the tables, so later reports still reach the status text.
            bar->hide(slotIndex == 0 || slot->hasMap());
        }
        setText(player, slot->getName());
        setTextColour(player, colour);
        // Clears any text from the layout until the first progress report arrives.
        setText(status, UnicodeString());
        m_bars[row] = bar;
        m_status[row] = status;
        m_slotRows[slotIndex] = row;
        ++row;
    }
    for (; row < ROWS; ++row) {
        const std::string index = std::to_string(row);
        for (const char* name : {"ProgressLoad", "StaticTextPlayer", "StaticTextProgress"})
            hideWindow(window((name + index).c_str()), true);
    }
}

void MapTransferLoadScreen::update(int32_t step)
{
    clearCursorTooltip();
    if (TheNetwork != nullptr)
        TheNetwork->liteUpdate();
    MenuLoadScreen::update(step);
}

void MapTransferLoadScreen::setPlayerTransfer(int32_t slot, int32_t percent, const AsciiString& statusLabel)
{
    const int32_t row = rowOfSlot(slot);
    // The row test must come before the array access: a row of 0 or more proves that the slot is
    // within 0..7, and the short circuit keeps other slots from indexing the array.
    if (percent > 100 || row < 0 || percent == m_shownPercent[slot])
        return;
    m_shownPercent[slot] = percent;
    setBar(m_bars[row], percent);
    setText(m_status[row], menuText(statusLabel.str()));
}

void MapTransferLoadScreen::setSecondsLeft(int32_t seconds)
{
    // The shown value starts at 0, so a first call with 0 seconds writes nothing.
    if (seconds == m_shownSeconds)
        return;
    m_shownSeconds = seconds;
    if (m_timeout != nullptr) {
        UnicodeString text;
        // 125 seconds are passed as 2 and 5, and 120 as 2 and 0.
        text.format(menuText("MapTransfer:Timeout"), seconds / 60, seconds % 60);
        setText(m_timeout, text);
    }
}

void MapTransferLoadScreen::setCurrentFile(const AsciiString& path)
{
    if (m_currentFile == nullptr)
        return;
    const std::string whole = path.str();
    const std::size_t slash = whole.rfind('\\');
    // For "Maps\Alpine\Alpine.map" the name starts one past the last backslash and is
    // "Alpine.map". A path without a backslash is used whole.
    const AsciiString name(slash == std::string::npos ? whole.c_str() : whole.c_str() + slash + 1);
    UnicodeString wideName;
    wideName.setFromAscii(name);
    UnicodeString text;
    text.format(menuText("MapTransfer:CurrentFile"), wideName);
    setText(m_currentFile, text);
}

namespace {

// The transfer loop's view of one transfer screen.
class TransferScreenView final : public NullLobbyScreens {
public:
    // Keeps a reference only, so the screen must outlive the view.
    explicit TransferScreenView(MapTransferLoadScreen& screen) : m_screen(screen) {}
    void setTransferProgress(int32_t slot, int32_t percent, const AsciiString& statusLabel) override
    {
        m_screen.setPlayerTransfer(slot, percent, statusLabel);
    }
    void setTransferSecondsLeft(int32_t seconds) override { m_screen.setSecondsLeft(seconds); }
    void setTransferFile(const AsciiString& path) override { m_screen.setCurrentFile(path); }
    // The percentage has no visible effect here, since the screen's update passes it to the base
    // step, which ignores it. The call serves the network, pumps messages and redraws.
    void stepTransferScreen(int32_t percent) override { m_screen.update(percent); }

private:
    MapTransferLoadScreen& m_screen;
};

} // namespace

bool sendOneMapFile(MapTransferLoadScreen& screen, const AsciiString& file,
                    const std::function<int32_t(int32_t slot)>& receiverPercent, uint32_t passMs)
{
    // The view lives on the stack and the lambda below captures it by reference. That holds
    // because the transfer loop has finished by the time its result is returned.
    TransferScreenView view(screen);
    return runMapFileTransfer(
        view, engineClock(), file, receiverPercent, [&](int32_t lowest) { view.stepTransferScreen(lowest); }, passMs);
}
