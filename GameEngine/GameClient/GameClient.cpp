/*
 * Makes the client's services in an order that later ones rely on, runs them once per client
 * update, keeps the drawables and carries the logic's requests to their receivers. init publishes
 * services through global pointers, and the destructor withdraws them in an order of its own. An
 * update goes from messages and input through camera and windows to the drawables, and ends with a
 * draw or, when drawing is skipped, a particle step. A drawable is reachable through a linked list
 * and through an id table, and both must let go of it before it is deleted. Requests for the
 * in-game interface, the radar and the announcer do nothing while that service is absent.
 */
#include "GameEngine/GameClient/GameClient.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/HeaderTemplate.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameClient/IMEManager.h"
#include "GameEngine/GameClient/InGameChat.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameClient/Input/GUICommandTranslator.h"
#include "GameEngine/GameClient/Input/HintSpyTranslator.h"
#include "GameEngine/GameClient/Input/HotKey.h"
#include "GameEngine/GameClient/Input/LookAtTranslator.h"
#include "GameEngine/GameClient/Input/MetaEventTranslator.h"
#include "GameEngine/GameClient/Input/PlaceEventTranslator.h"
#include "GameEngine/GameClient/Input/SelectionTranslator.h"
#include "GameEngine/GameClient/Input/Win32Keyboard.h"
#include "GameEngine/GameClient/Input/Win32Mouse.h"
#include "GameEngine/GameClient/Input/WindowTranslator.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameClient/RayEffect.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"

#include <cassert>
#include <thread>

namespace {

constexpr const char* DrawGroupInfoFile = "Data\\INI\\DrawGroupInfo.ini";
// The mapped images of the client's texture size, then the hand-made ones over them.
constexpr const char* MappedImagesTextureSizeFolder = "Data\\INI\\MappedImages\\TextureSize_512";
constexpr const char* MappedImagesHandCreatedFolder = "Data\\INI\\MappedImages\\HandCreated";
// The user's own mapped images, under the user data folder.
constexpr const char* UserMappedImagesFolder = "INI/MappedImages"; // below the user data folder
constexpr const char* Animation2DFile = "Data\\INI\\Animation2D.ini";
// Every file the client reads is required: a missing one stops start-up like any start-up
// definition file. None goes into the game data checksum.
constexpr DefinitionLoadMode ClientFileMode = DefinitionLoadMode::Overwrite;

// Interface art that would otherwise load on first use.
constexpr const char* WarmUpTextures[] = {"ptspruce01.tga",
                                          "exrktflame.tga",
                                          "cvlimo3_d2.tga",
                                          "exfthrowerstream.tga",
                                          "uvrockbug_d1.tga",
                                          "arcbackgroundc.tga",
                                          "grade3.tga",
                                          "framebasec.tga",
                                          "gradec.tga",
                                          "frametopc.tga",
                                          "arcbackgrounda.tga",
                                          "arcglow2.tga",
                                          "framebasea.tga",
                                          "gradea.tga",
                                          "frametopa.tga",
                                          "sauserinterface256_002.tga",
                                          "sauserinterface256_001.tga",
                                          "unitbackgrounda.tga",
                                          "sauserinterface256_004.tga",
                                          "sagentank.tga",
                                          "sauserinterface256_005.tga",
                                          "sagenair.tga",
                                          "sauserinterface256_003.tga",
                                          "sagenspec.tga",
                                          "snuserinterface256_003.tga",
                                          "snuserinterface256_002.tga",
                                          "unitbackgroundc.tga",
                                          "snuserinterface256_004.tga",
                                          "sngenredarm.tga",
                                          "snuserinterface256_001.tga",
                                          "sngenspewea.tga",
                                          "sngensecpol.tga",
                                          "ciburn.tga",
                                          "ptmaple02.tga",
                                          "scuserinterface256_005.tga",
                                          "scuserinterface256_002.tga",
                                          "sauserinterface256_006.tga",
                                          "pmcrates.tga"};

// Set while the program's static objects are initialised, so it names the thread that does this.
// checkMainThread compares the calling thread with it.
const std::thread::id MainThread = std::this_thread::get_id();

// Whether the folder holds at least one definition file directly (not in its sub-folders).
bool holdsDefinitionFiles(const std::string& folder)
{
    if (TheFileSystem == nullptr)
        return false;
    FilenameList files;
    TheFileSystem->getFileListInDirectory(folder, "*.ini", files, false);
    return !files.empty();
}

// Falls back to index 0 without a player list or a local player, so that the drawable pass and the
// particle manager still get an index.
int32_t viewingPlayerIndex()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local != nullptr ? local->getPlayerIndex() : 0;
}

} // namespace

namespace {

// The hot keys of the client that made them (TheHotKeyManager), from its init to its end.
std::unique_ptr<HotKeyManager> g_hotKeys;
// Only compared, not followed. It keeps a client that found a manager already installed from
// ending one it did not make.
const GameClient* g_hotKeysOwner = nullptr;

// A manager that is already installed stays in place and is not taken over: g_hotKeysOwner then
// keeps its value, and endHotKeys does nothing for this client.
void startHotKeys(const GameClient* client)
{
    if (TheHotKeyManager != nullptr)
        return;
    g_hotKeys = std::make_unique<HotKeyManager>();
    g_hotKeysOwner = client;
    TheHotKeyManager = g_hotKeys.get();
    g_hotKeys->init();
    g_hotKeys->setName("TheHotKeyManager");
}

void endHotKeys(const GameClient* client)
{
    if (g_hotKeysOwner != client || g_hotKeys == nullptr)
        return;
    clearSingleton(TheHotKeyManager, g_hotKeys.get());
    g_hotKeys.reset();
    g_hotKeysOwner = nullptr;
}

} // namespace

// The ray effects exist from here on, before init, because reset and the ray effect methods use
// m_rayEffects without a null test.
GameClient::GameClient() : m_idTable(INITIAL_ID_TABLE_SIZE, nullptr), m_rayEffects(std::make_unique<RayEffectSystem>())
{
    m_translatorIds.fill(0);
    ++s_frameStamp;
}

GameClient::~GameClient()
{
    // In the client's order: the group-number look, every drawable, the ray effects, a lobby that
    // still exists, the display, the translators this client added, the 2D animations and the
    // mapped images. Services this client does not make yet take their places here as they come.
    m_drawGroupInfoReader.reset();
    // The reader, which was constructed on this object, has already been destroyed at this point.
    if (m_drawGroupInfo != nullptr)
        clearSingleton(TheDrawGroupInfo, m_drawGroupInfo.get());
    m_drawGroupInfo.reset();
    // discardDrawable unlinks the head of the list, which moves m_drawableList on and ends the
    // loop. It runs while the in-game interface still exists, so that the interface can be told of
    // each drawable that goes.
    while (m_drawableList != nullptr)
        discardDrawable(m_drawableList);
    clearSingleton(TheRayEffects, m_rayEffects.get());
    m_rayEffects.reset();
    // The local unique_ptr takes the lobby over. The global is null before the lobby's destructor
    // runs at the end of the block, so code called from that destructor finds no lobby.
    if (TheGameLobby != nullptr) {
        std::unique_ptr<GameLobbyInterface> lobby(TheGameLobby);
        TheGameLobby = nullptr;
    }
    // Has to come before the display is reset: both view pointers lead to an object that the
    // display owns, and would dangle afterwards.
    if (m_tacticalView != nullptr)
        clearSingleton(TheTacticalView, m_tacticalView);
    m_tacticalView = nullptr; // the display deletes its views
    if (m_display != nullptr)
        clearSingleton(TheDisplay, m_display.get());
    m_display.reset();
    // The announcer; the chat's windows go with the window manager below.
    m_eva.reset();
    forgetInGameChat();
    // The in-game interface (with the command bar) and the shell's screens, before the windows they
    // are made of.
    if (m_inGameUI != nullptr)
        clearSingleton(TheInGameUI, static_cast<InGameUI*>(m_inGameUI.get()));
    m_inGameUI.reset();
    if (m_shell != nullptr)
        clearSingleton(TheShell, m_shell.get());
    m_shell.reset();
    // The mouse and the windows, which hold display strings and fonts.
    if (m_mouse != nullptr)
        clearSingleton(TheMouse, m_mouse.get());
    m_mouse.reset();
    if (m_imeManager != nullptr)
        clearSingleton(TheIMEManager, static_cast<IMEManagerInterface*>(m_imeManager.get()));
    m_imeManager.reset();
    if (m_windowManager != nullptr)
        clearSingleton(TheWindowManager, m_windowManager.get());
    m_windowManager.reset();
    // Text: the header templates, then the display strings, then the fonts they use.
    if (m_headerTemplates != nullptr)
        clearSingleton(TheHeaderTemplateManager, m_headerTemplates.get());
    m_headerTemplates.reset();
    if (m_displayStrings != nullptr)
        clearSingleton(TheDisplayStringManager, m_displayStrings.get());
    m_displayStrings.reset();
    if (m_fonts != nullptr)
        clearSingleton(TheFontLibrary, m_fonts.get());
    m_fonts.reset();
    if (m_keyboard != nullptr)
        clearSingleton(TheKeyboard, m_keyboard.get());
    m_keyboard.reset();
    endHotKeys(this);
    // The stream took the translators over, so they are dropped by the ids it gave out. The loop
    // covers just the slots that registerTranslators filled; the count is 0 if it added none.
    if (TheMessageStream != nullptr)
        for (int32_t i = 0; i < m_translatorCount; ++i)
            TheMessageStream->dropTranslator(m_translatorIds[static_cast<std::size_t>(i)]);
    m_translatorCount = 0;
    m_commandTranslatorId = 0;
    if (m_animations != nullptr)
        clearSingleton(TheAnim2DCollection, m_animations.get());
    m_animations.reset();
    if (m_images != nullptr)
        clearSingleton(TheMappedImageCollection, m_images.get());
    m_images.reset();
    // Shared drawable data goes after the loop above has deleted this client's drawables.
    Drawable::releaseClassStatics();
    // True only after init has run to its end. A client destroyed earlier took none of these
    // roles; without the test it would still set the logic's target to null, even if that target
    // were another client.
    if (m_installed) {
        clearSingleton(TheThingClient, this);
        clearSingleton(TheGameClient, this);
        if (TheLogicToClient != nullptr)
            TheLogicToClient->setTarget(nullptr);
        removeAudioDrawableLookup(this);
    }
}

// The display of a client without a device. init accepts null as well, and then makes no tactical
// view.
std::unique_ptr<Display> GameClient::newDisplay()
{
    return std::make_unique<HeadlessDisplay>();
}

// Null means no display strings: init leaves the global alone, and update and the group-number
// step test the member before they use it.
std::unique_ptr<DisplayStringManager> GameClient::newDisplayStringManager()
{
    return nullptr;
}

// Null leaves m_fonts empty. displayCinematicText then hands the display a null font.
std::unique_ptr<FontLibrary> GameClient::newFontLibrary()
{
    return nullptr;
}

// A null result reaches further than the windows: init makes the input-method manager, the shell
// and the in-game interface only when there is a window manager.
std::unique_ptr<GameWindowManager> GameClient::newWindowManager()
{
    return nullptr;
}

// Must return an object. init sets the name and calls init on the result without a null test.
std::unique_ptr<ClientInGameUI> GameClient::newInGameUI()
{
    return std::make_unique<ClientInGameUI>(m_definitions);
}

std::unique_ptr<Mouse> GameClient::newMouse()
{
    return std::make_unique<Win32Mouse>();
}

std::unique_ptr<Keyboard> GameClient::newKeyboard()
{
    // The keyboard is constructed on a reference, so the fallback must not be a plain local that
    // ends with this call. As a static it is shared by the keyboards made here.
    static Os::SdlKeyboardSystem keyStateOnly;
    return std::make_unique<Win32Keyboard>(m_keyboardSystem != nullptr ? *m_keyboardSystem : keyStateOnly);
}

// The order carries dependencies: the display comes before the mouse is fitted to it, the window
// manager before the shell and the in-game interface, and the display strings before their
// group-number step. The client's own global roles are taken at the end.
void GameClient::init()
{
    // The services in their order; a step whose service the engine or the device client makes is
    // marked and empty here.
    // 1. frame length: the renderer's (device layer).
    // 2. the group-number look.
    readDrawGroupInfo();
    // 3. display-string manager (the device's).
    m_displayStrings = newDisplayStringManager();
    if (m_displayStrings != nullptr) {
        m_displayStrings->init();
        m_displayStrings->setName("TheDisplayStringManager");
        TheDisplayStringManager = m_displayStrings.get();
    }
    // 4. keyboard.
    if (m_keyboard == nullptr) {
        // Made only when there is none, so a repeated init keeps it. The mouse, the input-method
        // manager and the announcer follow the same rule, whereas the display, the fonts and the
        // window manager are made anew.
        m_keyboard = newKeyboard();
        if (m_keyboard != nullptr) {
            m_keyboard->init();
            m_keyboard->setName("TheKeyboard");
            TheKeyboard = m_keyboard.get();
        }
    }
    // 5. the mapped images, 6. the 2D animations.
    readMappedImages();
    readAnimations();
    // 7. translators.
    registerTranslators();
    // 8. font library (the device's).
    m_fonts = newFontLibrary();
    if (m_fonts != nullptr) {
        m_fonts->init();
        m_fonts->setName("TheFontLibrary");
        TheFontLibrary = m_fonts.get();
    }
    // 9. mouse (its set-up follows once the display exists).
    if (m_mouse == nullptr) {
        m_mouse = newMouse();
        if (m_mouse != nullptr) {
            m_mouse->readMouseIni(m_definitions);
            m_mouse->setName("TheMouse");
            TheMouse = m_mouse.get();
        }
    }
    // 10. display (a display made before goes with its views).
    if (m_tacticalView != nullptr)
        clearSingleton(TheTacticalView, m_tacticalView);
    m_tacticalView = nullptr;
    // newDisplay runs first; only then does the assignment delete the previous display and the
    // views it owns. That is why the view pointers are dropped just above.
    m_display = newDisplay();
    if (m_display != nullptr) {
        m_display->init();
        m_display->setName("TheDisplay");
        TheDisplay = m_display.get();
        logText(LogCategory::Client, LogLevel::Info,
                "display: " +
                    std::string(dynamic_cast<HeadlessDisplay*>(m_display.get()) != nullptr ? "headless" : "device") +
                    ", " + std::to_string(m_display->width()) + " x " + std::to_string(m_display->height()));
        // The tactical view: a headless one wherever the interface makes no device view; the display
        // owns it.
        if (TheTacticalView == nullptr && !interfaceMakesTacticalView()) {
            auto view = std::make_unique<HeadlessView>();
            view->init();
            view->setWidth(static_cast<int32_t>(m_display->width()));
            view->setHeight(static_cast<int32_t>(m_display->height()));
            // Taken before release() passes ownership to the display. From here on m_tacticalView
            // only observes the view and must not delete it.
            m_tacticalView = view.get();
            m_display->attachView(view.release());
            TheTacticalView = m_tacticalView;
            logText(LogCategory::Client, LogLevel::Info,
                    "tactical view: headless, " + std::to_string(m_tacticalView->getWidth()) + " x " +
                        std::to_string(m_tacticalView->getHeight()));
        }
    }
    // 11. header templates.
    m_headerTemplates = std::make_unique<HeaderTemplateManager>(m_definitions, m_languageName);
    m_headerTemplates->setName("TheHeaderTemplateManager");
    TheHeaderTemplateManager = m_headerTemplates.get();
    m_headerTemplates->init();
    // 12. window manager (the device's).
    m_windowManager = newWindowManager();
    if (m_windowManager != nullptr) {
        // Published before its init runs, like the header templates, the shell and the in-game
        // interface, so whatever init calls can already reach it through the global. The display,
        // keyboard and font library are published after theirs.
        m_windowManager->setName("TheWindowManager");
        TheWindowManager = m_windowManager.get();
        m_windowManager->setDefinitionLoader(m_definitions);
        m_windowManager->init();
        logText(LogCategory::Client, LogLevel::Info, "window manager made");
    }
    // 13. input-method manager, after the window manager. 14. shell, on the window manager.
    if (m_windowManager != nullptr && m_imeManager == nullptr) {
        m_imeManager = std::make_unique<IMEManager>(m_inputMethodSource);
        m_imeManager->init();
        m_imeManager->setName("TheIMEManager");
        TheIMEManager = m_imeManager.get();
    }
    if (m_windowManager != nullptr) {
        m_shell = std::make_unique<Shell>(m_definitions);
        m_shell->setName("TheShell");
        TheShell = m_shell.get();
        m_shell->init();
    }
    // 15. in-game interface, on the window manager.
    if (m_windowManager != nullptr) {
        m_inGameUI = newInGameUI();
        m_inGameUI->setName("TheInGameUI");
        TheInGameUI = m_inGameUI.get();
        m_inGameUI->init();
    }
    // 16. challenge modes: made by the engine with the client. 17. hot keys.
    startHotKeys(this);
    // 18. terrain visual: the device client's, made after these steps (a headless client has none).
    // 19. ray effects.
    m_rayEffects->init();
    m_rayEffects->setName("TheRayEffects");
    TheRayEffects = m_rayEffects.get();
    // 20. mouse set-up.
    if (m_mouse != nullptr) {
        m_mouse->init();
        m_mouse->setPosition(0, 0);
        m_mouse->fitToDisplay();
    }
    // 21. video player, 22. language filter, 23. campaigns: made by the engine.
    // 24. announcer.
    if (m_eva == nullptr) {
        m_eva = std::make_unique<Eva>(m_definitions);
        m_eva->setName("TheEva");
        m_eva->init();
    }
    // 25. group-number strings.
    if (m_displayStrings != nullptr)
        m_displayStrings->postProcessLoad();
    // 26. snow: the device client's, made last.

    TheGameClient = this;
    // These roles come after the services above, so neither the logic nor the audio lookup
    // reaches, through them, a client whose services are still being made.
    TheThingClient = this;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->setTarget(this);
    installAudioDrawableLookup(this);
    // Tells the destructor that the roles above were taken and have to be given back.
    m_installed = true;
}

void GameClient::readDrawGroupInfo()
{
    m_drawGroupInfo = std::make_unique<DrawGroupInfo>();
    m_drawGroupInfoReader = std::make_unique<DrawGroupInfoReader>(*m_drawGroupInfo);
    TheDrawGroupInfo = m_drawGroupInfo.get();
    if (m_definitions != nullptr)
        m_definitions->loadFile(DrawGroupInfoFile, ClientFileMode, nullptr);
    // The language's own group-number font replaces the one read.
    if (TheGlobalLanguageData != nullptr && !TheGlobalLanguageData->drawGroupInfoFont.name.isEmpty()) {
        // Replaces name, size and weight together and leaves the other fields as read. It happens
        // with or without a definition loader, but not when the language names no font.
        const FontDesc& font = TheGlobalLanguageData->drawGroupInfoFont;
        m_drawGroupInfo->fontName = font.name;
        m_drawGroupInfo->fontSize = font.size;
        m_drawGroupInfo->fontIsBold = font.bold;
    }
}

void GameClient::readMappedImages()
{
    m_images = std::make_unique<ImageCollection>();
    // Published before the loader is tested, so without a loader the client has an empty
    // collection rather than none.
    TheMappedImageCollection = m_images.get();
    if (m_definitions == nullptr)
        return;
    // The user's images first, so the game's own override them field by field.
    if (TheWritableGlobalData != nullptr && !TheWritableGlobalData->getUserDataFolder().empty()) {
        const std::string userImages = TheWritableGlobalData->getUserDataFolder() + UserMappedImagesFolder;
        // The user's folder is optional, while ClientFileMode treats what it reads as required, so
        // the folder is passed on only when it holds a definition file itself. Files that lie only
        // in its sub-folders do not count.
        if (holdsDefinitionFiles(userImages))
            m_definitions->loadDirectory(userImages, ClientFileMode, nullptr);
    }
    m_definitions->loadDirectory(MappedImagesTextureSizeFolder, ClientFileMode, nullptr);
    m_definitions->loadDirectory(MappedImagesHandCreatedFolder, ClientFileMode, nullptr);
}

// The frame clock looks up TheGameLogic at each call, so the collection can be made before the
// logic exists. Until then it counts from frame 0.
void GameClient::readAnimations()
{
    m_animations = std::make_unique<Anim2DCollection>();
    // Animations count logic frames.
    m_animations->setFrameClock([] { return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u; });
    if (m_definitions != nullptr)
        m_definitions->loadFile(Animation2DFile, ClientFileMode, nullptr);
    TheAnim2DCollection = m_animations.get();
}

// Empties the client for the next game and keeps its services. The selection is dropped first,
// while the drawables it refers to still exist. The drawables follow, and after them the tables
// that hold their ids and pointers.
void GameClient::reset()
{
    if (TheInGameUI != nullptr)
        TheInGameUI->deselectAllDrawables(false);
    while (m_drawableList != nullptr)
        discardDrawable(m_drawableList);
    // Also gives back what the table has grown by. m_nextDrawableId is left alone: new ids go on
    // from the last number, and the table grows again once a high one is stored.
    m_idTable.assign(INITIAL_ID_TABLE_SIZE, nullptr);
    m_garrisonGuns.clear();
    m_groupNumberDrawables.clear();
    m_templateNameTable.clear();
    if (TheDisplay != nullptr)
        TheDisplay->reset();
    m_rayEffects->reset();
    // The shell keeps its screens: a game that ends has just pushed the score screen.
    if (m_inGameUI != nullptr)
        m_inGameUI->reset();
    destroyInGameChat();
    if (m_eva != nullptr)
        m_eva->reset();
    // A value chosen to differ from ordinary frame numbers, so the next update runs the drawable
    // pass even if its frame number equals that of the last pass.
    m_lastPassFrame = 0xFFFFFFFFu;
}

// Adds the logic's pause to isTimeHeld. While this is true, update skips the drawable pass and the
// particle step that belongs to it.
bool GameClient::isTimeFrozen() const
{
    return isTimeHeld() || (TheGameLogic != nullptr && TheGameLogic->isGamePaused());
}

// A freeze asked for by the view counts only while its camera movement is under way: once the
// movement is finished, it no longer holds time, even if the view still reports itself frozen. A
// paused game is not covered here.
bool GameClient::isTimeHeld() const
{
    if (TheTacticalView != nullptr && TheTacticalView->isTimeFrozen() && !TheTacticalView->isCameraMovementFinished())
        return true;
    if (TheScriptEngine != nullptr && (TheScriptEngine->isHeldByDebugWindow() || TheScriptEngine->isTimeFrozen() ||
                                       TheScriptEngine->holdsTimeForCameraMove()))
        return true;
    return false;
}

bool GameClient::skipsDrawing() const
{
    // The script debugger runs the game fast: only every tenth frame is drawn.
    if (TheScriptEngine != nullptr && TheScriptEngine->skipDrawForDebugWindow())
        return true;
    const GlobalData* data = TheWritableGlobalData;
    // Outside runner mode, or when the client draws into a window, the script debugger's test
    // above is the only reason to skip a frame.
    if (data == nullptr || !data->runnerMode || drawsIntoWindow())
        return false;
    // Without a positive jumpToFrame the limit is the largest number, so in practice no frame
    // reaches it. With jumpToFrame 300, frames 1 to 299 may be skipped and drawing starts at 300.
    // Frame 0 is not skipped by this rule.
    const uint32_t firstFrameToDraw = data->jumpToFrame > 0 ? static_cast<uint32_t>(data->jumpToFrame) : 0xFFFFFFFFu;
    if (m_frameNumber == 0 || m_frameNumber >= firstFrameToDraw)
        return false;
    const int32_t mode = TheGameLogic != nullptr ? TheGameLogic->getGameMode() : int32_t{GAME_NONE};
    // With an automation script, the shell and the time without a game are still drawn, and only
    // frames of a running game are skipped. Without a script the game mode makes no difference.
    return data->automationScript.empty() || (mode != GAME_SHELL && mode != GAME_NONE);
}

// One client frame. The services are updated in a fixed order, then the drawable pass runs if the
// frame is a new one, and at the end either the display draws or the particles are stepped in its
// place. m_frameNumber is not advanced here, so two calls in a row can see the same number.
void GameClient::update()
{
    ++m_updateCount;
    ++s_frameStamp;
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_FRAME_TICK)->pushTimestamp(m_frameNumber);
    // Intro movies and announcer join here with their services; the 2D animations advance once per
    // client update.
    if (m_animations != nullptr)
        m_animations->update();
    if (m_keyboard != nullptr) {
        m_keyboard->update();
        m_keyboard->postRawMessages();
    }
    if (m_eva != nullptr)
        m_eva->update();
    if (m_mouse != nullptr) {
        m_mouse->update();
        m_mouse->postRawMessages();
    }
    trackCamera();
    // Idle display strings give back their rendering.
    if (m_displayStrings != nullptr)
        m_displayStrings->update();
    if (m_shell != nullptr)
        m_shell->update();
    // Windows destroyed since the last frame are freed.
    if (m_windowManager != nullptr)
        m_windowManager->update();
    // Open movies advance on their own clocks.
    if (TheVideoPlayer != nullptr)
        TheVideoPlayer->update();

    const int32_t localIndex = viewingPlayerIndex();
    // Remembers whether this call moved the drawables on. The particle manager follows it below,
    // so that repeated and frozen frames do not step the particles here.
    bool advanced = false;
    // Runs the pass at most once per frame number: after a pass at frame 41, calls at 42, 42 and
    // 43 run it, skip it and run it. A frozen frame is recorded too, so its pass is not made up
    // for when the freeze ends within the same frame number.
    if (isTimeFrozen() || m_frameNumber == m_lastPassFrame) {
        m_lastPassFrame = m_frameNumber;
    } else {
        m_lastPassFrame = m_frameNumber;
        advanced = true;
        drawablePass(localIndex);
    }

    if (advanced && TheParticleSystemManager != nullptr)
        TheParticleSystemManager->setLocalPlayerIndex(localIndex);
    if (m_inGameUI != nullptr)
        m_inGameUI->update();
    // The display's draw steps the particle systems; without a draw the client does.
    if (skipsDrawing() || TheDisplay == nullptr) {
        // Without a draw, this is what keeps the particle systems moving. It depends on the frame
        // being new, so a client that updates several times per frame does not speed them up.
        if (advanced)
            stepParticles(localIndex);
        return;
    }

    if (TheDisplay != nullptr) {
        TheDisplay->update();
        // A requested draw is marked by m_drawKind being 1 just while drawFrame runs, and reported
        // afterwards through m_drawAfterStepDone. In a frame that skips drawing, the return above
        // comes first, so the request stays pending until a frame is drawn.
        if (m_drawAfterStepRequested) {
            m_drawAfterStepRequested = false;
            m_drawKind = 1;
            drawFrame();
            m_drawKind = 0;
            m_drawAfterStepDone = true;
        } else {
            drawFrame();
        }
    }
}

// Needs TheDisplay to be set. update tests it before it comes here, and this method does not test
// it again.
void GameClient::drawFrame()
{
    // The display draws the interface inside its frame.
    TheDisplay->draw();
}

void GameClient::registerTranslators()
{
    // A count other than 0 means the translators are in the stream already, so a second call adds
    // nothing. Without a stream the count stays 0, and a later call can still add them.
    if (TheMessageStream == nullptr || m_translatorCount != 0)
        return;
    m_translatorIds[0] =
        TheMessageStream->addTranslator(std::make_unique<WindowTranslator>(), WindowTranslator::PRIORITY);
    m_translatorIds[1] =
        TheMessageStream->addTranslator(std::make_unique<MetaEventTranslator>(), MetaEventTranslator::PRIORITY);
    m_translatorIds[2] =
        TheMessageStream->addTranslator(std::make_unique<PlaceEventTranslator>(), PlaceEventTranslator::PRIORITY);
    m_translatorIds[3] =
        TheMessageStream->addTranslator(std::make_unique<SelectionTranslator>(), SelectionTranslator::PRIORITY);
    m_translatorIds[4] =
        TheMessageStream->addTranslator(std::make_unique<CommandTranslator>(), CommandTranslator::PRIORITY);
    // The command translator's id is kept a second time under its own name, so that it can be
    // found without knowing its slot.
    m_commandTranslatorId = m_translatorIds[4];
    m_translatorIds[5] = TheMessageStream->addTranslator(std::make_unique<GameClientMessageDispatcher>(),
                                                         GameClientMessageDispatcher::PRIORITY);
    m_translatorIds[6] =
        TheMessageStream->addTranslator(std::make_unique<HotKeyTranslator>(), HotKeyTranslator::PRIORITY);
    m_translatorIds[7] =
        TheMessageStream->addTranslator(std::make_unique<GUICommandTranslator>(), GUICommandTranslator::PRIORITY);
    // The look-at translator makes itself the process's one (LookAtTranslator::instance).
    m_translatorIds[8] =
        TheMessageStream->addTranslator(std::make_unique<LookAtTranslator>(), LookAtTranslator::PRIORITY);
    m_translatorIds[9] =
        TheMessageStream->addTranslator(std::make_unique<HintSpyTranslator>(), HintSpyTranslator::PRIORITY);
    // Has to match the slots filled above, 0 to 9, because the destructor drops exactly this many.
    // A further translator needs its own slot and a higher count.
    m_translatorCount = 10;
}

// Moves the view to the first selected drawable while the interface has camera tracking on. With
// nothing selected, it turns tracking off, so a later selection does not pull the camera along
// until tracking is switched on again.
void GameClient::trackCamera()
{
    if (TheInGameUI == nullptr || !TheInGameUI->isCameraTrackingDrawable())
        return;
    const Drawable* followed = TheInGameUI->firstSelectedDrawable();
    if (followed == nullptr) {
        TheInGameUI->setCameraTrackingDrawable(false);
        return;
    }
    if (TheTacticalView != nullptr)
        TheTacticalView->lookAt(*followed->getPosition());
}

void GameClient::stepParticles(int32_t localPlayerIndex)
{
    (void)localPlayerIndex; // the manager has it already
    if (TheParticleSystemManager != nullptr)
        TheParticleSystemManager->update();
}

// Visits the list from its head. Drawables enrolled during the pass go in front of the head and
// are therefore not reached before the next pass.
void GameClient::drawablePass(int32_t localIndex)
{
    constexpr int32_t FOGGED = 3; // fogged and shrouded objects are hidden by the shroud
    Drawable* next = nullptr;
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = next) {
        // Read before clientUpdate, so the loop can go on even if the update takes this drawable
        // out of the list.
        next = drawable->next();
        // Only a drawable with an object gets its shroud flag from here. One without an object
        // keeps whatever flag it was given, as garrisonGun does for the guns it places.
        if (const Object* object = drawable->getObject())
            drawable->setShroudHidden(object->getShroudedStatus(localIndex) >= FOGGED);
        drawable->clientUpdate();
    }
}

// ---- Drawables.

Drawable* GameClient::allocateDrawable(const ThingTemplate* thing, uint32_t statusBits)
{
    // A null template gives no drawable, so callers have to test the result.
    if (thing == nullptr)
        return nullptr;
    return new Drawable(thing, statusBits);
}

// Gives the drawable a fresh id and makes it the new head, so the list runs from the newest to the
// oldest. A loop already under way does not meet it.
void GameClient::enrolDrawable(Drawable* drawable)
{
    drawable->setDrawableId(freshDrawableId());
    drawable->prependToList(m_drawableList);
    m_drawableList = drawable;
}

// Takes the drawable out of the list and the table but leaves it alive and tells nobody else.
// discardDrawable is the way to end one.
void GameClient::unenrolDrawable(Drawable* drawable)
{
    drawable->removeFromList(&m_drawableList);
    clearDrawableId(drawable);
}

// Cuts what still leads to the drawable before it is deleted: the interface, the group-number
// queue, the list, its object and the id table. The delete has to stay last, because the steps
// before it read the drawable.
void GameClient::discardDrawable(Drawable* drawable)
{
    if (drawable == nullptr)
        return;
    if (TheInGameUI != nullptr)
        TheInGameUI->disregardDrawable(drawable);
    drawable->clearClientLink();
    // flushGroupNumberDrawables follows the raw pointers in this queue, so a drawable that dies
    // between being queued and being painted must leave it.
    std::erase(m_groupNumberDrawables, drawable);
    drawable->removeFromList(&m_drawableList);
    // The object lives on without its drawable, and must not keep a pointer to it.
    if (Object* object = drawable->getObject())
        object->setDrawable(nullptr);
    clearDrawableId(drawable);
    delete drawable;
}

// Null for the invalid id, for an id beyond the table and for an empty slot, so an old id can be
// looked up after its drawable has gone.
Drawable* GameClient::drawableById(DrawableID id) const
{
    if (id == INVALID_DRAWABLE_ID || id >= m_idTable.size())
        return nullptr;
    return m_idTable[id];
}

// Counts by walking the whole list, so the cost grows with the number of drawables.
std::size_t GameClient::drawableCount() const
{
    std::size_t count = 0;
    for (const Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        ++count;
    return count;
}

void GameClient::storeDrawableId(Drawable* drawable)
{
    const uint32_t id = drawable->drawableId();
    // Doubles until the slot exists: for id 3500, a table of 1000 slots grows to 2000 and then to
    // 4000. An id equal to the size needs growth too. The start size for an empty table matters,
    // since doubling 0 would not end the loop.
    while (id >= m_idTable.size())
        m_idTable.resize(m_idTable.empty() ? INITIAL_ID_TABLE_SIZE : m_idTable.size() * 2, nullptr);
    m_idTable[id] = drawable;
}

void GameClient::clearDrawableId(Drawable* drawable)
{
    const uint32_t id = drawable->drawableId();
    // The slot is emptied only if it still holds this drawable. Otherwise the id has passed to
    // another one, and clearing it would make that one impossible to find.
    if (id < m_idTable.size() && m_idTable[id] == drawable)
        m_idTable[id] = nullptr;
}

DrawableID GameClient::freshDrawableId()
{
    // Passes over numbers that claimDrawableId has put to use ahead of the counter. With 7 next
    // and both 7 and 8 taken, this returns 9 and leaves 10 as the next candidate.
    while (m_nextDrawableId < DRAWABLE_ID_LIMIT && drawableById(static_cast<DrawableID>(m_nextDrawableId)) != nullptr)
        ++m_nextDrawableId;
    // The counter only goes up, and discarded drawables do not bring their numbers back, so the
    // limit applies to ids handed out and not to drawables alive. At the limit it throws instead
    // of starting over.
    if (m_nextDrawableId >= DRAWABLE_ID_LIMIT) {
        logFormat(LogCategory::Client, LogLevel::Error,
                  "%llu drawables made in this run: the drawable id table cannot grow further",
                  static_cast<unsigned long long>(m_nextDrawableId - 1));
        throw ERROR_BUG;
    }
    return static_cast<DrawableID>(m_nextDrawableId++);
}

// Gives the drawable a particular id. Another holder is moved first, while its slot is still
// occupied, so freshDrawableId cannot hand the same number back to it. If the drawable holds the
// id already, nobody has to move.
void GameClient::claimDrawableId(Drawable* drawable, DrawableID id)
{
    Drawable* holder = drawableById(id);
    if (holder != nullptr && holder != drawable)
        holder->setDrawableId(freshDrawableId());
    drawable->setDrawableId(id);
}

void GameClient::forEachDrawableInBox(const Region3D* box, DrawableCallback callback, void* userData)
{
    Drawable* next = nullptr;
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = next) {
        // Read before the callback, which may therefore destroy the drawable it is given. It must
        // not destroy the one after it, because the loop goes on from there.
        next = drawable->next();
        const Coord3D* p = drawable->getPosition();
        // A null box selects every drawable. Otherwise the position counts as a point, whatever
        // the drawable's size, and the limits belong to the box: with x from 10 to 20, a drawable
        // at exactly 20 is included.
        if (box == nullptr || (p->x >= box->lo.x && p->x <= box->hi.x && p->y >= box->lo.y && p->y <= box->hi.y &&
                               p->z >= box->lo.z && p->z <= box->hi.z))
            callback(drawable, userData);
    }
}

void GameClient::setTimeOfDay(int32_t timeOfDay)
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->setTimeOfDay(timeOfDay);
}

void GameClient::dropAllShadows()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->releaseShadows();
}

void GameClient::createAllShadows()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->allocateShadows();
}

// Loads ahead of time what would otherwise load during play: first the assets of the drawables
// that exist, then those of the templates marked PRELOAD, and last the art of the command bar, the
// particles and the interface.
void GameClient::warmUpAssets(int32_t timeOfDay)
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->preloadAssets(timeOfDay);
    if (TheThingFactory != nullptr) {
        static const KindOfType preload = KindOfMaskType::bitOf("PRELOAD");
        for (const ThingTemplate* thing = TheThingFactory->firstTemplate(); thing != nullptr;
             thing = thing->friend_getNextTemplate()) {
            if (!thing->isKindOf(preload))
                continue;
            // Made only so that its assets get loaded, and destroyed at once, so that no extra
            // drawable is left in the list. A template that yields no drawable is passed over.
            if (Drawable* drawable = TheThingFactory->createDrawable(thing)) {
                drawable->preloadAssets(timeOfDay);
                destroyDrawable(drawable);
            }
        }
    }
    if (TheControlBar != nullptr)
        TheControlBar->preloadAssets();
    if (TheParticleSystemManager != nullptr)
        TheParticleSystemManager->preloadTextures();
    if (TheDisplay != nullptr)
        for (const char* texture : WarmUpTextures)
            TheDisplay->preloadTexture(texture); // a missing texture is skipped by the display
}

// Shows the local player which structures are fakes by giving them a decal, except those of
// enemies. It has to run again when relations, teams or the local player change, because the decal
// is set once and not worked out while drawing.
void GameClient::refreshFakeStructureDecals()
{
    static const KindOfType fake = KindOfMaskType::bitOf("FS_FAKE");
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next()) {
        const Object* object = drawable->getObject();
        if (object == nullptr || !object->hasKindOf(fake))
            continue;
        // Without a local player the relation counts as hostile, so no decal gives a fake away.
        const Relationship relation = local != nullptr ? local->relationWithTeam(object->getTeam()) : ENEMIES;
        drawable->setDecalType(relation == ENEMIES ? TERRAIN_DECAL_NONE : TERRAIN_DECAL_SHADOW_TEXTURE);
    }
}

void GameClient::notifyDrawablesGameStarted()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->onGameStarted();
}

void GameClient::refreshIconState()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->captureObjectState();
}

// Paints the queued numbers in the order they were queued and empties the queue, so a drawable has
// to be queued again for the next flush. paintGroupNumber must not change the queue while the loop
// walks it.
void GameClient::flushGroupNumberDrawables()
{
    for (Drawable* drawable : m_groupNumberDrawables)
        drawable->paintGroupNumber();
    m_groupNumberDrawables.clear();
}

// ---- Ray effects.

void GameClient::createRayEffect(const Coord3D* start, const Coord3D* end, const ThingTemplate* thing)
{
    if (start == nullptr || end == nullptr || TheThingFactory == nullptr)
        return;
    Drawable* drawable = TheThingFactory->createDrawable(thing);
    if (drawable == nullptr)
        return;
    // The drawable is placed half way along the ray: for ends at (0, 0, 0) and (10, 4, 2) that is
    // (5, 2, 1). The ends themselves go to the ray effect system.
    const Coord3D middle{start->x + (end->x - start->x) * 0.5f, start->y + (end->y - start->y) * 0.5f,
                         start->z + (end->z - start->z) * 0.5f};
    drawable->setPosition(middle);
    m_rayEffects->addRayEffect(drawable, start, end);
}

void GameClient::removeRayEffect(Drawable* drawable)
{
    m_rayEffects->deleteRayEffect(drawable);
}

// Leaves the output as it was when the drawable has no entry, so the caller should fill it
// beforehand or it cannot tell the two cases apart.
void GameClient::rayEffectData(Drawable* drawable, RayEffectData* out) const
{
    if (drawable == nullptr || out == nullptr)
        return;
    if (const RayEffectData* entry = m_rayEffects->findEntry(drawable))
        *out = *entry;
}

void GameClient::addScorchMark(const Coord3D* position, float radius, int32_t scorchType)
{
    // A client without a terrain visual, such as a headless one, drops the mark.
    if (position != nullptr && TheTerrainVisual != nullptr)
        TheTerrainVisual->addScorch(*position, radius, scorchType);
}

// ---- ThingClientInterface.

Drawable* GameClient::createDrawable(const ThingTemplate* thing, uint32_t statusBits)
{
    return allocateDrawable(thing, statusBits);
}

// Takes effect at once: the drawable is deleted when this returns, and pointers to it must not be
// used any more.
void GameClient::destroyDrawable(Drawable* drawable)
{
    discardDrawable(drawable);
}

// ---- LogicToClientTarget.

void GameClient::displayEnableLetterBox(bool on)
{
    if (TheDisplay != nullptr)
        TheDisplay->enableLetterBox(on);
}

void GameClient::displayCinematicText(const UnicodeString& text, const AsciiString& fontName, int32_t pointSize,
                                      bool bold, int32_t frames)
{
    if (TheDisplay == nullptr)
        return;
    // Looked up per call by name, size and weight. Without a font library the text still goes to
    // the display, with a null font.
    GameFont* font = m_fonts != nullptr ? m_fonts->findOrLoadFont(fontName, pointSize, bold) : nullptr;
    TheDisplay->showCinematicText(text, font, frames);
}

// Rests on assert, which does nothing when NDEBUG is defined, so it stops wrong calls only in
// builds that keep assertions.
void GameClient::checkMainThread() const
{
    // Drawable mutators of the logic run on the main thread, during the flush after the step.
    assert(std::this_thread::get_id() == MainThread);
}

DrawableID GameClient::drawableId(const Drawable& drawable) const
{
    return drawable.drawableId();
}

Drawable* GameClient::findDrawable(DrawableID id) const
{
    return drawableById(id);
}

// Goes from the id to the object in the logic and from there to its drawable. Null when either
// step finds nothing, which callers use to leave things as they are.
Drawable* GameClient::findDrawableOfObject(ObjectID id) const
{
    const Object* object = findObject(id);
    return object != nullptr ? object->getDrawable() : nullptr;
}

ObjectID GameClient::objectId(const Object& object) const
{
    return object.getID();
}

// Null while there is no game logic. playFXListAtObject and several radar methods pass the result
// on as it is, so the receiver then gets a null object.
Object* GameClient::findObject(ObjectID id) const
{
    return TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

void GameClient::destroyAttachedParticleSystems(ObjectID id)
{
    // The particle systems are looked up by object and not by id, so the request works only while
    // the logic can still find the object.
    if (const Object* object = findObject(id); object != nullptr && TheParticleSystemManager != nullptr)
        TheParticleSystemManager->destroyAttachedSystems(object);
}

void GameClient::playFXListAtObject(const FXList* fx, ObjectID object, ObjectID second)
{
    if (fx != nullptr)
        fx->playAtObject(findObject(object), findObject(second));
}

void GameClient::playFXListAtPosition(const FXList* fx, const Coord3D& position)
{
    if (fx != nullptr)
        fx->playAtPosition(&position);
}

void GameClient::drawableFireWeapon(Drawable& drawable, const WeaponFireEffect& effect)
{
    checkMainThread();
    // The drawable is asked first, and answers whether it played the effect itself. Only if it did
    // not is the effect list played below, so the effect does not appear twice.
    const bool played =
        drawable.handleWeaponFireEffects(effect.slot, effect.barrel, effect.fx, effect.weaponSpeed, effect.recoilAmount,
                                         effect.recoilAngle, &effect.aimPoint, effect.radius);
    if (played || effect.fx == nullptr)
        return;
    // A contact weapon shows its effect where it hits, any other at the drawable that fires. The
    // aim point is passed along in both cases.
    const Coord3D at = effect.contactWeapon ? effect.aimPoint : *drawable.getPosition();
    effect.fx->playAtPosition(&at, drawable.getTransform(), effect.weaponSpeed, &effect.aimPoint, effect.radius);
}

bool GameClient::tacticalViewExists() const
{
    return TheTacticalView != nullptr;
}

bool GameClient::inGameUIExists() const
{
    return TheInGameUI != nullptr;
}

// The recorded camera of a replay: the view takes it once its own movement is over; the recorded
// cursor and mouse position follow only while the player leaves the mouse alone.
void GameClient::replayCamera(const Coord3D& position, float angle, float pitch, float zoom, int32_t cursor,
                              const ICoord2D& mouse)
{
    constexpr uint32_t LastCursor = 39;
    View* view = TheTacticalView;
    // While the view is still moving by itself, the whole record is ignored, the recorded cursor
    // and mouse position included.
    if (view == nullptr || !view->isCameraMovementFinished())
        return;
    ViewLocation location;
    location.valid = true;
    location.position = position;
    location.angle = angle;
    location.pitch = pitch;
    location.zoom = zoom;
    view->setLocation(&location);
    LookAtTranslator* lookAt = LookAtTranslator::instance();
    // The cast lets one comparison refuse numbers on both sides of the range: 40 is above the
    // limit, and -1 becomes 4294967295. The camera has been set by now, so these tests hold back
    // only the mouse.
    if ((lookAt != nullptr && lookAt->hasMouseMovedRecently()) || static_cast<uint32_t>(cursor) > LastCursor ||
        TheMouse == nullptr || !TheMouse->getVisibility())
        return;
    TheMouse->setCursor(cursor);
    TheMouse->setPosition(mouse.x, mouse.y);
    if (lookAt != nullptr)
        lookAt->setCursorPosition(mouse);
}

void GameClient::flashDrawableAsSelected(Drawable& drawable, const RGBColor* colour)
{
    checkMainThread();
    drawable.flashAsSelected(colour);
}

void GameClient::showEmoticon(Drawable& drawable, const AsciiString& name, int32_t durationFrames, uint32_t logicFrame)
{
    checkMainThread();
    drawable.showEmoticon(name, durationFrames, logicFrame);
}

// The interface's requests go to the in-game interface; nothing while there is none.
void GameClient::uiMessage(const UnicodeString& text, uint32_t logicFrame)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->message(text, logicFrame);
}

void GameClient::uiMilitarySubtitle(const AsciiString& label, int32_t durationMs, uint32_t logicFrame)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->militarySubtitle(label, durationMs, logicFrame);
}

void GameClient::uiFloatingText(const UnicodeString& text, const Coord3D& position, Color colour, uint32_t startFrame)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->floatingText(text, position, colour, startFrame);
}

void GameClient::uiAddWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                                     float durationSeconds, float risePerSecond, uint32_t logicFrame)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->addWorldAnimation(animation, position, options, durationSeconds, risePerSecond, logicFrame);
}

void GameClient::uiAddNamedTimer(const AsciiString& name, const UnicodeString& text, bool countdown)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->addNamedTimer(name, text, countdown);
}

void GameClient::uiRemoveNamedTimer(const AsciiString& name)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->removeNamedTimer(name);
}

void GameClient::uiShowNamedTimerDisplay(bool show)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->showNamedTimerDisplay(show);
}

void GameClient::uiAddSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                  const SpecialPowerTemplate* power)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->addSuperweapon(playerIndex, powerName, object, power);
}

void GameClient::uiRemoveSuperweapon(int32_t playerIndex, const AsciiString& powerName, ObjectID object,
                                     const SpecialPowerTemplate* power)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->removeSuperweapon(playerIndex, powerName, object, power);
}

void GameClient::uiSetSuperweaponDisplayEnabledByScript(bool enabled)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->setSuperweaponDisplayEnabledByScript(enabled);
}

void GameClient::uiSetObjectSuperweaponHiddenByScript(ObjectID object, bool hidden)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->setObjectSuperweaponHiddenByScript(object, hidden);
}

void GameClient::uiAddIdleWorker(Object& object)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->addIdleWorker(object);
}

void GameClient::uiRemoveIdleWorker(ObjectID object, int32_t playerIndex)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->removeIdleWorker(object, playerIndex);
}

void GameClient::uiSetDisplayedMaxWarning(bool shown)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->setDisplayedMaxWarning(shown);
}

void GameClient::uiObjectChangedPlayer(ObjectID object, int32_t oldIndex, int32_t newIndex)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->objectChangedTeam(object, oldIndex, newIndex);
}

const Anim2DTemplate* GameClient::findAnim2DTemplate(const AsciiString& name) const
{
    return m_animations != nullptr ? m_animations->findTemplateByName(name) : nullptr;
}

void GameClient::drawableRequest(Drawable& drawable, const DrawableRequest& request)
{
    checkMainThread();
    drawable.applyRequest(request);
}

void GameClient::drawableShowSubObjects(Drawable& drawable, const std::vector<AsciiString>& show,
                                        const std::vector<AsciiString>& hide)
{
    checkMainThread();
    // Names to show come before names to hide, so a name in both lists ends up hidden. The
    // visibility is applied once after both loops, and not at all when both lists are empty.
    for (const AsciiString& name : show)
        drawable.setSubObjectHidden(name, false);
    for (const AsciiString& name : hide)
        drawable.setSubObjectHidden(name, true);
    if (!show.empty() || !hide.empty())
        drawable.applySubObjectVisibility();
}

void GameClient::drawableSetTerrainDecal(Drawable& drawable, int32_t decalType)
{
    checkMainThread();
    drawable.setDecalType(decalType);
}

void GameClient::drawableSetDebrisLook(Drawable& drawable, const DebrisDrawSettings& settings)
{
    checkMainThread();
    // Counts the debris modules that were given animations, not all draw modules. With the modules
    // debris, other, debris and two sets of names, the third module gets the second set.
    std::size_t set = 0;
    for (DrawModule* const* module = drawable.drawModules(); *module != nullptr; ++module) {
        DebrisDrawInterface* debris = (*module)->getDebrisDrawInterface();
        if (debris == nullptr)
            continue;
        debris->setModelName(settings.modelName, settings.colour, static_cast<int32_t>(settings.shadow));
        // A debris module beyond the last set still gets its model, colour and shadow, but neither
        // animation names nor the final effect.
        if (set < settings.animations.size()) {
            const std::array<AsciiString, 3>& names = settings.animations[set++];
            debris->setAnimNames(names[0], names[1], names[2], static_cast<const FXList*>(settings.finalFX));
        }
    }
}

void GameClient::drawableSetExtraTransform(Drawable& drawable, const Matrix3D* transform)
{
    checkMainThread();
    drawable.setExtraTransform(transform);
}

void GameClient::drawableNotifySupplyLevel(Drawable& drawable, int32_t boxes, int32_t full)
{
    checkMainThread();
    drawable.notifySupplyLevel(boxes, full);
}

void GameClient::drawableSetModelColour(Drawable& drawable, Color colour)
{
    checkMainThread();
    drawable.setModelColor(colour);
}

void GameClient::drawableHideWithContainer(Drawable& drawable, ObjectID container)
{
    checkMainThread();
    // Only ever hides. If the container is visible or has no drawable, the drawable stays as it
    // is, and showing it again is left to others.
    const Drawable* shown = findDrawableOfObject(container);
    if (shown != nullptr && (shown->isHidden() || shown->isHiddenByStealth()))
        drawable.setHidden(true);
}

// Passes a selection from one object to another, and does nothing unless the old drawable is
// selected. Each change is made twice: as a message in the stream and directly in the interface.
// Without a stream only the interface changes.
void GameClient::drawableHandOverSelection(Drawable& from, ObjectID fromId, ObjectID to, bool deselectFirst)
{
    checkMainThread();
    if (!from.isSelected() || TheInGameUI == nullptr)
        return;
    if (TheMessageStream != nullptr) {
        GameMessage* group = TheMessageStream->newMessage(MSG_CREATE_SELECTED_GROUP);
        group->pushBoolean(false);
        group->pushObjectId(to);
    }
    TheInGameUI->selectDrawableOf(to);
    TheInGameUI->setDisplayedMaxWarning(false);
    // Despite the flag's name, the old object leaves the selection after the new one has joined
    // it. When the flag is false, both stay selected.
    if (deselectFirst) {
        if (TheMessageStream != nullptr)
            TheMessageStream->newMessage(MSG_REMOVE_FROM_SELECTED_GROUP)->pushObjectId(fromId);
        TheInGameUI->deselectDrawableOf(fromId);
    }
}

// Keeps at most one gun drawable for each pair of building and slot. Placing replaces the gun that
// is there, removing ends it, and the other kinds turn it or switch its firing look.
void GameClient::garrisonGun(const GarrisonGunRequest& request)
{
    checkMainThread();
    const auto key = std::make_pair(request.building, request.slot);
    const auto found = m_garrisonGuns.find(key);
    // The map holds ids and not pointers, so a gun that was discarded elsewhere shows up as null
    // here instead of as a dangling pointer.
    Drawable* gun = found != m_garrisonGuns.end() ? drawableById(found->second) : nullptr;
    if (request.kind == GarrisonGunRequest::PLACE || request.kind == GarrisonGunRequest::REMOVE) {
        if (gun != nullptr)
            destroyDrawable(gun);
        // The entry goes even if its drawable had already gone, so no old id is left behind.
        // Placing without a gun type ends just below and so works like removing.
        if (found != m_garrisonGuns.end())
            m_garrisonGuns.erase(found);
        if (request.kind == GarrisonGunRequest::REMOVE || request.gunType == nullptr)
            return;
        gun = createDrawable(request.gunType, 0);
        if (gun == nullptr)
            return;
        gun->setPosition(request.position);
        // The gun is given no object here, and drawablePass sets the shroud flag only for
        // drawables that have one. So the gun copies its building's flag when it is placed.
        if (const Drawable* building = findDrawableOfObject(request.building))
            gun->setShroudHidden(building->isShroudHidden());
        m_garrisonGuns[key] = gun->drawableId();
        return;
    }
    // Turning or firing a gun that was not placed, or has gone since, is ignored.
    if (gun == nullptr)
        return;
    static const int32_t firing = ModelConditionFlags::bitOf("FIRING_A");
    if (request.kind == GarrisonGunRequest::FACE)
        gun->setFacingAngle(request.angle);
    else if (request.firing)
        gun->setModelConditionBit(firing);
    else
        gun->clearModelConditionBit(firing);
}

// ---- AudioDrawableLookup.

bool GameClient::drawablePosition(DrawableID id, Coord3D& position) const
{
    const Drawable* drawable = drawableById(id);
    // The position is written only when the answer is true. On false the caller's value is
    // unchanged.
    if (drawable == nullptr)
        return false;
    position = *drawable->getPosition();
    return true;
}

// Gives INVALID_ID both for an unknown drawable and for one without an object, so the two cases
// look the same to the caller.
ObjectID GameClient::drawableObjectId(DrawableID id) const
{
    const Drawable* drawable = drawableById(id);
    return drawable != nullptr && drawable->getObject() != nullptr ? drawable->getObject()->getID() : INVALID_ID;
}

// ---- The radar, the announcer and the chat (the logic's requests) ----------------------------

ShroudTarget* GameClient::radarShroud()
{
    // Null while there is no radar, so the caller has to test the result.
    return TheRadar;
}

void GameClient::evaSetShouldPlay(int32_t announcerEvent)
{
    if (TheEva != nullptr)
        TheEva->setShouldPlay(announcerEvent);
}

void GameClient::evaSetEnabled(bool enabled)
{
    if (TheEva != nullptr)
        TheEva->setEnabled(enabled);
}

void GameClient::radarTryUnderAttackEvent(ObjectID object)
{
    if (TheRadar != nullptr)
        TheRadar->tryUnderAttackEvent(findObject(object));
}

void GameClient::radarTryEvent(int32_t kind, const Coord3D& position)
{
    if (TheRadar != nullptr)
        TheRadar->tryEvent(kind, &position);
}

// The same request as radarTryEvent, for callers that need to know the outcome. Without a radar
// the answer is false, as for a refused event.
bool GameClient::radarTryEventAccepted(int32_t kind, const Coord3D& position)
{
    return TheRadar != nullptr && TheRadar->tryEvent(kind, &position);
}

// Passes the id itself, whereas radarTrackObject looks the object up first. An object that the
// logic can no longer find can still be untracked this way.
void GameClient::radarUntrackObject(ObjectID object)
{
    if (TheRadar != nullptr)
        TheRadar->untrackObject(object);
}

void GameClient::radarTrackObject(ObjectID object)
{
    if (TheRadar != nullptr)
        TheRadar->trackObject(findObject(object));
}

void GameClient::radarAddEvent(int32_t kind, const Coord3D& position, float seconds)
{
    if (TheRadar != nullptr)
        TheRadar->addEvent(kind, &position, seconds);
}

// The same as radarAddEvent, with position and kind in the other order.
void GameClient::addRadarEvent(const Coord3D& position, int32_t kind, float seconds)
{
    radarAddEvent(kind, position, seconds);
}

void GameClient::radarAddEventInColours(const Coord3D& position, int32_t kind, float seconds,
                                        const RGBAColorInt& colour1, const RGBAColorInt& colour2)
{
    if (TheRadar != nullptr)
        TheRadar->addEventInColours(&position, kind, seconds, colour1, colour2);
}

void GameClient::radarAddEventInPlayerColour(int32_t playerIndex, const Coord3D& position, int32_t kind, float seconds)
{
    // Needs the player list as well as the radar, because the colour comes from the player with
    // this index.
    if (TheRadar != nullptr && ThePlayerList != nullptr)
        TheRadar->addEventInPlayerColour(ThePlayerList->getNthPlayer(playerIndex), &position, kind, seconds);
}

void GameClient::radarReportUnderAttack(ObjectID object)
{
    if (TheRadar != nullptr)
        TheRadar->reportUnderAttack(findObject(object));
}

void GameClient::radarReportInfiltration(ObjectID object)
{
    if (TheRadar != nullptr)
        TheRadar->reportInfiltration(findObject(object));
}

void GameClient::radarQueueTerrainRefresh()
{
    if (TheRadar != nullptr)
        TheRadar->queueTerrainRefresh();
}

void GameClient::radarForceOn()
{
    if (TheRadar != nullptr)
        TheRadar->forceOn(true);
}

// The leading :: selects the free function of the same name. Without it the method would call
// itself without end.
void GameClient::setInGameChatType(int32_t recipients)
{
    ::setInGameChatType(recipients);
}

void GameClient::populateDiplomacyPlayerList()
{
    // The function is reached through a hook that may be unset, in which case there is no list to
    // fill.
    if (diplomacyHooks().populate != nullptr)
        diplomacyHooks().populate();
}
