// The shell's screens from SampleData drawn by the device window manager on Mesa's CPU Vulkan
// renderer at 800 x 600 (the layouts' own size), under the validation layer (GpuValidation.h).
// MainMenuWindowGpu: the main menu after its Init and the reveal by a key, the Single Player and
// Exit buttons' fills at their centres and the backdrop outside every window (±8 levels); then the
// single-player screen pushed over it, its New button at the layout's place. The display saves both
// frames as PNG and prints their paths. Later cases: the score screen, the skirmish options screen, the
// skirmish's load screen, the options screen, the disconnect screen, the shell's draw callbacks.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Menus/DisconnectMenu.h"
#include "GameEngine/GameClient/Menus/LanGameOptionsMenu.h"
#include "GameEngine/GameClient/Menus/LoadScreens.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/MapPreview.h"
#include "GameEngine/GameClient/Menus/MenuFunctions.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameClient/Menus/ScoreScreen.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DFunctionLexicon.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DShellMenuDraws.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/CodeMadeTexture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeGameLobby.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuLayoutScene.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/NetworkLab.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/SkirmishSetupServices.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/WindowInputDriver.h"

namespace shell_screens_gpu_test {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr uint32_t ButtonFill = 0x3C5A96u; // 60, 90, 150 in the layouts
constexpr uint32_t Backdrop = 0x0A0A14u;   // 10, 10, 20: the screens' parent windows

uint32_t PixelAt(const std::vector<uint8_t>& bgra, int x, int y)
{
    const size_t at = (size_t(y) * WIDTH + size_t(x)) * 4;
    return (uint32_t(bgra[at + 2]) << 16) | (uint32_t(bgra[at + 1]) << 8) | uint32_t(bgra[at]);
}

bool Near(uint32_t actual, uint32_t expected)
{
    for (int shift : {0, 8, 16}) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (a - e > 8 || e - a > 8)
            return false;
    }
    return true;
}

// The centre of the named window's rectangle on the screen.
void CentreOf(const char* name, int& x, int& y)
{
    GameWindow* window = TheWindowManager->getWindowById(nullptr, int32_t(TheNameKeyGenerator->nameToKey(name)));
    ASSERT_NE(window, nullptr) << name;
    int32_t left = 0, top = 0;
    window->getScreenPosition(&left, &top);
    x = left + window->getWidth() / 2;
    y = top + window->getHeight() / 2;
}

void ExpectPixel(const std::vector<uint8_t>& frame, int x, int y, uint32_t colour, const char* what)
{
    EXPECT_TRUE(Near(PixelAt(frame, x, y), colour))
        << what << " at " << x << "," << y << ": 0x" << std::hex << PixelAt(frame, x, y) << " for 0x" << colour;
}

// The sample layouts named, in a folder of the test's own, read through the game file system; name
// keys, display strings and the menus' function lexicon; the GPU display of the size given. start()
// installs them in their slots (and the logic when given); the destructor puts the slots back.
struct ScreenBench : GpuTest::LayoutScene {
    ScreenBench(std::initializer_list<const char*> layouts, int width, int height)
        : LayoutScene(menuLayouts(layouts), width, height)
    {
        std::filesystem::create_directories(folder.path("Window/Menus")); // for layouts a test writes
        registerMenuFunctions(lexicon);
    }
    ~ScreenBench()
    {
        TheFunctionLexicon = savedLexicon;
        TheGameLogic = savedLogic;
    }
    std::string start(GameLogic* logic = nullptr)
    {
        const std::string failure = LayoutScene::start();
        TheFunctionLexicon = &lexicon;
        if (logic != nullptr)
            TheGameLogic = logic;
        lexicon.init(); // the rows' keys come from the name-key generator
        return failure;
    }
    static std::vector<std::string> menuLayouts(std::initializer_list<const char*> names)
    {
        std::vector<std::string> layouts;
        for (const char* name : names)
            layouts.push_back(std::string("Window/Menus/") + name);
        return layouts;
    }

    FunctionLexicon* savedLexicon = TheFunctionLexicon;
    GameLogic* savedLogic = TheGameLogic;
    Y3DFunctionLexicon lexicon;
};

// The slot holds the value while the object lives.
template <typename T>
struct Installed {
    Installed(T*& slot, T* value) : slot(slot), saved(slot) { slot = value; }
    ~Installed() { slot = saved; }
    T*& slot;
    T* saved;
};

// Global data whose user data folder is a folder of the test's own (map previews are looked up only
// with one), installed while the object lives. Made before the bench's settings store, so the
// store's source stays the test's.
struct OwnUserData {
    OwnUserData() : saved(TheWritableGlobalData), data((TheWritableGlobalData = nullptr, environment(home)))
    {
        data.shellMapOn = false;
        TheWritableGlobalData = &data;
    }
    ~OwnUserData() { TheWritableGlobalData = saved; }
    static GlobalDataEnvironment environment(const Tests::TempFolder& folder)
    {
        GlobalDataEnvironment made;
        made.documentsFolder = folder.path();
        return made;
    }
    Tests::TempFolder home;
    GlobalData* saved;
    GlobalData data;
};

// The sample two-player map as the map cache lists it: 640 x 640, start positions at (160, 320) and
// (480, 320).
MapCacheEntry DuelEntry()
{
    MapCacheEntry duel;
    duel.displayName = UnicodeString(u"Duel");
    duel.extent.lo = Coord3D{0.0f, 0.0f, 0.0f};
    duel.extent.hi = Coord3D{640.0f, 640.0f, 0.0f};
    duel.numPlayers = 2;
    duel.isMultiplayer = true;
    duel.isOfficial = true;
    duel.waypoints["Player_1_Start"] = Coord3D{160.0f, 320.0f, 0.0f};
    duel.waypoints["Player_2_Start"] = Coord3D{480.0f, 320.0f, 0.0f};
    return duel;
}

TEST(MainMenuWindowGpu, TheMainMenuThenTheSinglePlayerScreen)
{
    ScreenBench bench({"MainMenu.wnd", "SinglePlayerMenu.wnd"}, WIDTH, HEIGHT);
    ASSERT_EQ(bench.start(), "");
    GpuTest::GpuDisplay& gpu = bench.gpu;
    NameKeyGenerator& keys = bench.keys;
    resetMainMenuRun();
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        WindowLayout* menu = manager.loadLayout(AsciiString("Menus/MainMenu.wnd"));
        ASSERT_NE(menu, nullptr);
        menu->runInit(nullptr);
        GameWindow* parent = manager.getWindowById(nullptr, int32_t(keys.nameToKey("MainMenu.wnd:MainMenuParent")));
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(MainMenuInput(parent, WMSG_KEY, 0x1E, 0), MSG_HANDLED) << "a key reveals the menu";

        const std::vector<uint8_t> first = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(first.size(), size_t(WIDTH) * HEIGHT * 4);
        int x = 0, y = 0;
        CentreOf("MainMenu.wnd:ButtonSinglePlayer", x, y);
        ExpectPixel(first, x, y, ButtonFill, "Single Player");
        const int singlePlayerX = x, singlePlayerY = y;
        CentreOf("MainMenu.wnd:ButtonExit", x, y);
        ExpectPixel(first, x, y, ButtonFill, "Exit");
        ExpectPixel(first, 480, 420, Backdrop, "the backdrop outside every window");
        // Init hid the map borders and the ruler; the reveal showed MapBorder2 (167, 134, 94).
        CentreOf("MainMenu.wnd:MapBorder2", x, y);
        ExpectPixel(first, x, y, 0xA7865Eu, "MapBorder2");
        CentreOf("MainMenu.wnd:MapBorder", x, y);
        ExpectPixel(first, x, y, Backdrop, "MapBorder, hidden");

        // The single-player screen over the menu, as the shell pushes it.
        menu->setHidden(true);
        WindowLayout* single = manager.loadLayout(AsciiString("Menus/SinglePlayerMenu.wnd"));
        ASSERT_NE(single, nullptr);
        single->runInit(nullptr);
        single->bringForward();
        const std::vector<uint8_t> second = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        CentreOf("SinglePlayerMenu.wnd:ButtonNew", x, y);
        ExpectPixel(second, x, y, ButtonFill, "New");
        ExpectPixel(second, singlePlayerX, singlePlayerY, Backdrop, "where the main menu's button was");

        single->destroyWindows();
        delete single;
        menu->destroyWindows();
        delete menu;
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
    resetMainMenuRun();
}

// ScoreScreenWindowGpu: the score screen after a skirmish on a 1024 x 576 display, wider than 4:3
// (and inside the tests' 1024 x 768 virtual screen). The parent spans the screen; its draw paints it
// black and its picture (a code-made texture of 42, 77, 128) only into the centred 768 x 576 area
// (800 x 600 scaled by 0.96 from x 128), so the side margins are black; the backdrop panel
// (24, 40, 72) sits at its scaled place. Saved as PNG.
TEST(ScoreScreenWindowGpu, SideMarginsAreBlackAndTheLayoutIsCentred)
{
    constexpr int Wide = 1024;
    constexpr int High = 576;
    constexpr uint32_t ScoreBackdrop = 0x182848u;
    constexpr uint32_t ScorePicture = 0x2A4D80u;
    GameLogic logic;
    logic.setGameMode(GAME_SKIRMISH);
    ScreenBench bench({"ScoreScreen.wnd", "PopupReplay.wnd"}, Wide, High);
    ASSERT_EQ(bench.start(&logic), "");
    GpuTest::GpuDisplay& gpu = bench.gpu;
    NameKeyGenerator& keys = bench.keys;
    ASSERT_TRUE(TheDisplay->needsSideMargins());
    const auto pixel = [](const std::vector<uint8_t>& bgra, int x, int y) {
        const size_t at = (size_t(y) * Wide + size_t(x)) * 4;
        return (uint32_t(bgra[at + 2]) << 16) | (uint32_t(bgra[at + 1]) << 8) | uint32_t(bgra[at]);
    };
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        WindowLayout* score = manager.loadLayout(AsciiString("Menus/ScoreScreen.wnd"));
        ASSERT_NE(score, nullptr);
        score->runInit(nullptr);
        GameWindow* parent =
            manager.getWindowById(nullptr, int32_t(keys.nameToKey("ScoreScreen.wnd:ParentScoreScreen")));
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->getDrawFunction(), &scoreScreenParentDraw);
        TextureClass* texture =
            GpuTest::Make_Code_Texture(4, 4, true, [](uint32_t, uint32_t) { return 0xFF000000u | ScorePicture; });
        Image picture;
        picture.setStatusBits(IMAGE_STATUS_RAW_TEXTURE);
        picture.setRawTexture(texture);
        picture.definition().imageSize = ICoord2D{4, 4};
        picture.definition().textureSize = ICoord2D{4, 4};
        parent->setEnabledImage(0, &picture);
        parent->setStatus(WIN_STATUS_IMAGE);

        const std::vector<uint8_t> frame = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(Wide) * High * 4);
        std::printf("score screen: %s\n", Tests::Save_Shot("score-screen", frame, Wide, High).string().c_str());
        for (const int x : {4, 100, 124, 900, 924, 1019})
            EXPECT_TRUE(Near(pixel(frame, x, 288), 0))
                << "margin at " << x << ": 0x" << std::hex << pixel(frame, x, 288);
        // Layout (4, 300), (790, 300) and (400, 510): nothing but the picture there; (400, 200): the panel.
        for (const auto& [x, y] : {std::pair{132, 288}, std::pair{128 + 758, 288}, std::pair{128 + 384, 489}})
            EXPECT_TRUE(Near(pixel(frame, x, y), ScorePicture))
                << x << "," << y << ": 0x" << std::hex << pixel(frame, x, y);
        EXPECT_TRUE(Near(pixel(frame, 128 + 384, 192), ScoreBackdrop)) << "0x" << std::hex << pixel(frame, 512, 192);

        score->runShutdown(nullptr);
        parent->setEnabledImage(0, nullptr);
        score->destroyWindows();
        texture->Release_Ref();
        delete score;
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
}

// SkirmishOptionsWindowGpu: the skirmish game options screen reached from the main menu by injected
// clicks (Single Player, then Skirmish, with the sample transition groups running). The map window
// shows the sample two-player map's preview image (a Targa file of four quadrant colours the test
// writes), and the map's two start-position buttons sit where the preview's placement puts them:
// centred on the waypoints of the map's extent fitted into the window (±1 pixel); the six others
// are hidden. Saved as PNG.
TEST(SkirmishOptionsWindowGpu, OpenedFromTheMainMenuWithTheMapPreview)
{
    constexpr uint32_t Quadrants[4] = {0xC02020u, 0x20C020u, 0x2020C0u, 0xC0C020u}; // TL, TR, BL, BR
    constexpr const char* DuelMap = "Maps\\Duel\\Duel.map";
    OwnUserData user;
    Tests::TempFolder& home = user.home;
    Tests::SettingsFixture settings;
    ScreenBench bench({"MainMenu.wnd", "SkirmishGameOptionsMenu.wnd"}, WIDTH, HEIGHT);
    ImageCollection images;
    Tests::SkirmishSetupServices services;
    GameWindowTransitionsHandler transitions;
    Shell shell;
    struct Saved {
        ImageCollection* images = TheMappedImageCollection;
        GameStartServices* services = TheGameStartServices;
        GameWindowTransitionsHandler* transitions = TheTransitionHandler;
        Shell* shell = TheShell;
        MapCache* cache = TheMapCache;
    } saved;
    ASSERT_EQ(bench.start(), "");
    TheMappedImageCollection = &images;
    TheGameStartServices = &services;
    TheTransitionHandler = &transitions;
    TheShell = &shell;
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(
        Tests::loadDefinitions(Tests::readFileText(std::string(root) + "/SampleData/Data/INI/WindowTransitions.ini"),
                               INI_LOAD_NORMAL, "WindowTransitions.ini"),
        "");
    const std::string preview = home.path("DuelPreview.tga");
    std::vector<uint32_t> texels(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            texels[size_t(y) * 128 + size_t(x)] = 0xFF000000u | Quadrants[(y / 64) * 2 + x / 64];
    GpuTest::GpuDisplay::Write_Targa(preview, 128, 128, texels);
    auto* image = new Image;
    image->setName(mapPreviewName(AsciiString(DuelMap)));
    image->definition().filename = AsciiString(preview.c_str());
    image->definition().textureSize = ICoord2D{128, 128};
    image->definition().imageSize = ICoord2D{128, 128};
    image->definition().uv = Region2D{{0.0f, 0.0f}, {1.0f, 1.0f}};
    images.addImage(image);
    setPreferredMap(true, AsciiString(DuelMap));
    resetMainMenuRun();
    {
        TheMapCache = nullptr;
        MapCache cache;
        TheMapCache = &cache;
        cache.store(DuelMap, DuelEntry());

        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        Tests::WindowInputDriver driver(manager);
        const auto find = [&](const std::string& name) {
            return manager.getWindowById(nullptr, int32_t(bench.keys.nameToKey(name.c_str())));
        };
        // The shell's frames: its window animations and the transition groups step, then every
        // screen's update.
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                shell.getAnimateWindowManager()->update();
                transitions.update();
                for (int s = shell.getScreenCount() - 1; s >= 0; --s)
                    shell.getScreenLayout(s)->runUpdate(nullptr);
                manager.update();
            }
        };
        const auto clickOn = [&](const char* name) {
            GameWindow* window = find(name);
            ASSERT_NE(window, nullptr) << name;
            ASSERT_FALSE(window->isHidden()) << name;
            int x = 0, y = 0;
            CentreOf(name, x, y);
            driver.click(x, y);
        };

        shell.pushScreen(AsciiString(MainMenuLayoutFile));
        GameWindow* menu = find("MainMenu.wnd:MainMenuParent");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MainMenuInput(menu, WMSG_KEY, 0x1E, 0), MSG_HANDLED) << "a key reveals the menu";
        frames(60);
        clickOn("MainMenu.wnd:ButtonSinglePlayer");
        frames(60);
        clickOn("MainMenu.wnd:ButtonSkirmish");
        frames(60);
        ASSERT_NE(shell.top(), nullptr);
        EXPECT_EQ(std::string(shell.top()->getFilename().str()), SkirmishGameOptionsLayoutFile);
        ASSERT_NE(services.held, nullptr) << "the screen made the skirmish setup";
        GameWindow* mapWindow = find("SkirmishGameOptionsMenu.wnd:MapWindow");
        ASSERT_NE(mapWindow, nullptr);

        const std::vector<uint8_t> frame =
            bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
        std::printf("skirmish options: %s\n",
                    Tests::Save_Shot("skirmish-options", frame, WIDTH, HEIGHT).string().c_str());

        int32_t mapX = 0, mapY = 0;
        mapWindow->getScreenPosition(&mapX, &mapY);
        const int32_t w = mapWindow->getWidth(), h = mapWindow->getHeight();
        // The preview stretched over the window: each quadrant's middle shows its texels.
        for (int q = 0; q < 4; ++q)
            ExpectPixel(frame, mapX + w / 4 + (q % 2) * (w / 2), mapY + h / 4 + (q / 2) * (h / 2), Quadrants[q],
                        ("preview quadrant " + std::to_string(q)).c_str());

        // The extent (640 x 640) fills the square window: a waypoint (x, y) is at
        // (x / 640 * w, (1 - y / 640) * h) in it, the button centred there.
        const float waypoints[2][2] = {{160.0f, 320.0f}, {480.0f, 320.0f}};
        for (int i = 0; i < 8; ++i) {
            GameWindow* button = find("SkirmishGameOptionsMenu.wnd:ButtonMapStartPosition" + std::to_string(i));
            ASSERT_NE(button, nullptr) << i;
            if (i >= 2) {
                EXPECT_TRUE(button->isHidden()) << "the map has two start positions; button " << i;
                continue;
            }
            ASSERT_FALSE(button->isHidden()) << i;
            const int bw = button->getWidth(), bh = button->getHeight();
            const int left = mapX + int(waypoints[i][0] / 640.0f * float(w) - float(bw / 2));
            const int top = mapY + int((1.0f - waypoints[i][1] / 640.0f) * float(h) - float(bh / 2));
            int32_t x = 0, y = 0;
            button->getScreenPosition(&x, &y);
            EXPECT_NEAR(x, left, 1) << "button " << i;
            EXPECT_NEAR(y, top, 1) << "button " << i;
            const std::string what = "start position " + std::to_string(i);
            ExpectPixel(frame, left + bw / 2, top + bh / 2, ButtonFill, what.c_str());
            // Just above the expected rectangle the preview shows again (quadrant 0 or 1).
            ExpectPixel(frame, left + bw / 2, top - 3, Quadrants[i], (what + ", above").c_str());
        }

        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
        TheMapCache = nullptr;
    }
    resetMainMenuRun();
    TheMappedImageCollection = saved.images;
    TheGameStartServices = saved.services;
    TheTransitionHandler = saved.transitions;
    TheShell = saved.shell;
    TheMapCache = saved.cache;
}

// LoadScreenWindowGpu: a skirmish started with Start on the skirmish screen (the sample map Duel, the
// screen's defaults: the local player and one computer), then the multiplayer load screen the game
// start makes for it, drawn at loading step 50: the local player's row shows its bar filled in the
// player's colour over half the bar's width (±2 pixels). Saved as PNG.
TEST(LoadScreenWindowGpu, TheSkirmishLoadScreenHalfway)
{
    constexpr const char* DuelMap = "Maps\\Duel\\Duel.map";
    constexpr uint32_t BarBack = 0x14141Eu; // 20, 20, 30: an empty bar
    OwnUserData user;
    Tests::SettingsFixture settings;
    ScreenBench bench({"SkirmishGameOptionsMenu.wnd", "MultiplayerLoadScreen.wnd"}, WIDTH, HEIGHT);
    ImageCollection images;
    Tests::SkirmishSetupServices services;
    MultiplayerSettings multiplayer;
    for (const uint32_t colour : {0xFFC83C28u, 0xFF28A0C8u}) {
        MultiplayerColorDefinition* made = multiplayer.newColorDefinition();
        made->tooltipName.format("COLOR:%u", colour & 0xFFu);
        made->color = colour;
    }
    Shell shell;
    const Installed<ImageCollection> imagesSlot(TheMappedImageCollection, &images);
    const Installed<GameStartServices> servicesSlot(TheGameStartServices, &services);
    const Installed<Shell> shellSlot(TheShell, &shell);
    const Installed<MultiplayerSettings> multiplayerSlot(TheMultiplayerSettings, &multiplayer);
    const Installed<MapCache> cacheSlot(TheMapCache, nullptr);
    const Installed<GameInfo> gameSlot(TheGameInfo, nullptr);
    ASSERT_EQ(bench.start(), "");
    setPreferredMap(true, AsciiString(DuelMap));
    {
        MapCache cache;
        TheMapCache = &cache;
        cache.store(DuelMap, DuelEntry());
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        Tests::WindowInputDriver driver(manager);

        shell.pushScreen(AsciiString(SkirmishGameOptionsLayoutFile));
        shell.getAnimateWindowManager()->update();
        manager.update();
        ASSERT_NE(services.held, nullptr) << "the screen made the skirmish setup";
        // The player picks the first colour (a random one stays white until the game start draws it).
        GameWindow* colours = TheWindowManager->getWindowById(
            nullptr, int32_t(TheNameKeyGenerator->nameToKey("SkirmishGameOptionsMenu.wnd:ComboBoxColor0")));
        ASSERT_NE(colours, nullptr);
        for (int32_t i = 0; i < comboBoxEntryCount(colours); ++i)
            if (reinterpret_cast<intptr_t>(comboBoxDataAt(colours, i)) == 0)
                comboBoxSelect(colours, i, true);
        int x = 0, y = 0;
        CentreOf("SkirmishGameOptionsMenu.wnd:ButtonStart", x, y);
        driver.click(x, y);
        for (int i = 0; i < 30; ++i) {
            shell.getAnimateWindowManager()->update();
            for (int s = shell.getScreenCount() - 1; s >= 0; --s)
                shell.getScreenLayout(s)->runUpdate(nullptr);
            manager.update();
        }
        ASSERT_NE(services.held, nullptr);
        GameInfo& setup = *services.held;
        EXPECT_TRUE(setup.isInProgress()) << "Start started the game";
        EXPECT_EQ(std::string(user.data.pendingMapName.str()), DuelMap);

        TheGameInfo = &setup;
        std::unique_ptr<LoadScreen> made = makeMenuLoadScreen(LoadScreen::MULTIPLAYER);
        auto* screen = dynamic_cast<MultiPlayerLoadScreen*>(made.get());
        ASSERT_NE(screen, nullptr);
        screen->init(&setup);
        screen->update(50);
        GameWindow* bar = screen->rowBar(screen->rowOfSlot(0));
        ASSERT_NE(bar, nullptr);
        const MultiplayerColorDefinition* colour = multiplayer.colorByIndex(setup.slotAt(0)->apparentColor());
        ASSERT_NE(colour, nullptr) << "the local player has a colour";
        EXPECT_EQ(colour->color, 0xFFC83C28u) << "the colour chosen";
        const uint32_t fill = colour->color & 0xFFFFFFu;

        const std::vector<uint8_t> frame =
            bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
        std::printf("skirmish load screen: %s\n",
                    Tests::Save_Shot("skirmish-load-screen", frame, WIDTH, HEIGHT).string().c_str());
        int32_t left = 0, top = 0;
        bar->getScreenPosition(&left, &top);
        const int middle = top + bar->getHeight() / 2;
        int filled = 0;
        for (int px = left; px < left + bar->getWidth(); ++px)
            if (Near(PixelAt(frame, px, middle), fill))
                ++filled;
        std::printf("bar: %d of %d pixels filled\n", filled, bar->getWidth());
        EXPECT_NEAR(filled, bar->getWidth() / 2, 2);
        ExpectPixel(frame, left + bar->getWidth() / 4, middle, fill, "the filled half");
        ExpectPixel(frame, left + bar->getWidth() * 3 / 4, middle, BarBack, "the empty half");

        made.reset();
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
        TheMapCache = nullptr;
    }
}

// DisconnectScreenWindowGpu: a two-peer lab match whose second peer goes silent. After more than 5 s
// of standstill the first peer's network shows its disconnect screen (the real one, drawn with the
// device's fonts) with the silent player in row 1, and reports the time the player has left into the
// row's time-out text: that window holds text pixels (the layouts' 240, 240, 240). Saved as PNG.
TEST(DisconnectScreenWindowGpu, TheSilentPeersRowCountsDown)
{
    ScreenBench bench({"DisconnectScreen.wnd"}, WIDTH, HEIGHT);
    ASSERT_EQ(bench.start(), "");
    auto assets = std::make_unique<YY3DAssetManager>();
    Y3DFontLibrary fonts;
    Y3DDisplayStringManager strings;
    const Installed<FontLibrary> fontSlot(TheFontLibrary, &fonts);
    const Installed<DisplayStringManager> stringSlot(TheDisplayStringManager, &strings);
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        auto screen = std::make_unique<DisconnectMenu>();
        Tests::NetworkLab lab(2, {});
        lab.host(0).screen = screen.get();
        for (int i = 0; i < 20'000 && lab.host(0).frame < 40; ++i)
            lab.step(10);
        lab.paused = 0b10;
        for (int i = 0; i < 20'000 && !screen->isScreenVisible(); ++i)
            lab.step(1);
        ASSERT_TRUE(screen->isScreenVisible()) << "the standstill did not bring up the screen";
        for (int i = 0; i < 2'000; ++i)
            lab.step(1);
        GameWindow* timeout = manager.getWindowById(
            nullptr, int32_t(TheNameKeyGenerator->nameToKey("DisconnectScreen.wnd:StaticPlayer1Timeout")));
        ASSERT_NE(timeout, nullptr);
        ASSERT_FALSE(timeout->isHidden()) << "the silent player's row is shown";
        const std::string shown = [&] {
            std::string narrow;
            const UnicodeString text = staticTextContents(timeout);
            for (const char16_t* c = text.str(); *c != 0; ++c)
                narrow.push_back(char(*c));
            return narrow;
        }();
        std::printf("the silent player's time-out: %s ms\n", shown.c_str());
        EXPECT_FALSE(shown.empty());

        const std::vector<uint8_t> frame =
            bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
        std::printf("disconnect screen: %s\n",
                    Tests::Save_Shot("disconnect-screen", frame, WIDTH, HEIGHT).string().c_str());
        int32_t left = 0, top = 0;
        timeout->getScreenPosition(&left, &top);
        int text = 0;
        for (int y = top; y < top + timeout->getHeight(); ++y)
            for (int x = left; x < left + timeout->getWidth(); ++x)
                text += Near(PixelAt(frame, x, y), 0xF0F0F0u) ? 1 : 0;
        std::printf("time-out text pixels: %d\n", text);
        EXPECT_GT(text, 10) << "the time-out is not drawn";

        lab.host(0).screen = nullptr;
        screen.reset();
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
}

// ShellDrawWindowGpu: a layout of the test's own whose parent covers the 800 x 600 screen with the
// main menu frame (Y3DMainMenuDraw) and whose child at (300, 250), 200 x 100, has the map border
// (Y3DMainMenuMapBorder), its pieces code-made textures of 48, 192, 48, under a fake engine clock.
// The frame lines at a tenth and 0.12 of the height and the first column (0.225 of the width, 3
// wide) show the light 0xA7865E and dark 0x261E15 (within 2 levels); the border's tiles cover the
// rectangles the tiling rule gives, 10 pixels outside the child and 10 inside. Saved as PNG.
TEST(ShellDrawWindowGpu, TheMainMenuFrameAndTheMapBorder)
{
    constexpr uint32_t Tile = 0x30C030u;
    ScreenBench bench({}, WIDTH, HEIGHT);
    std::ofstream(bench.folder.path("Window/Menus/ShellDraws.wnd"))
        << "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n"
           "WINDOW\n  WINDOWTYPE = USER;\n  SCREENRECT = UPPERLEFT: 0 0, BOTTOMRIGHT: 800 600, CREATIONRESOLUTION: 800 600;\n"
           "  NAME = \"ShellDraws.wnd:Parent\";\n  STATUS = ENABLED;\n  DRAWCALLBACK = \"Y3DMainMenuDraw\";\n  CHILD\n"
           "  WINDOW\n    WINDOWTYPE = USER;\n    SCREENRECT = UPPERLEFT: 300 250, BOTTOMRIGHT: 500 350, CREATIONRESOLUTION: 800 600;\n"
           "    NAME = \"ShellDraws.wnd:Border\";\n    STATUS = ENABLED;\n    DRAWCALLBACK = \"Y3DMainMenuMapBorder\";\n  END\n"
           "  ENDALLCHILDREN\nEND\n";
    Tests::FakeClock clock;
    setEngineClock(&clock);
    resetMainMenuPulse();
    ImageCollection images;
    const Installed<ImageCollection> imagesSlot(TheMappedImageCollection, &images);
    ASSERT_EQ(bench.start(), "");
    TextureClass* texture =
        GpuTest::Make_Code_Texture(4, 4, true, [](uint32_t, uint32_t) { return 0xFF000000u | Tile; });
    for (const char* name : {"FrameCornerHorizontal", "FrameCornerVertical", "FrameCornerUL", "FrameCornerUR",
                             "FrameCornerLL", "FrameCornerLR"}) {
        auto* piece = new Image;
        piece->setName(AsciiString(name));
        piece->setStatusBits(IMAGE_STATUS_RAW_TEXTURE);
        piece->setRawTexture(texture);
        piece->definition().imageSize = ICoord2D{20, 20};
        piece->definition().textureSize = ICoord2D{4, 4};
        images.addImage(piece);
    }
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        WindowLayout* layout = manager.loadLayout(AsciiString("Menus/ShellDraws.wnd"));
        ASSERT_NE(layout, nullptr);
        const std::vector<uint8_t> frame =
            bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
        std::printf("shell draws: %s\n", Tests::Save_Shot("shell-draws", frame, WIDTH, HEIGHT).string().c_str());
        const auto within2 = [&](int x, int y, uint32_t expected) {
            const uint32_t actual = PixelAt(frame, x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 2)
                    return false;
            return true;
        };
        // A line of width 1 at y lights one of the rows y - 1 .. y + 1.
        const auto lineNear = [&](int x, int y, uint32_t colour) {
            return within2(x, y - 1, colour) || within2(x, y, colour) || within2(x, y + 1, colour);
        };
        for (const auto& [x, y, colour] : {std::tuple{100, 60, 0xA7865Eu}, std::tuple{700, 72, 0x261E15u},
                                           std::tuple{100, 540, 0xA7865Eu}, std::tuple{700, 552, 0x261E15u}})
            EXPECT_TRUE(lineNear(x, y, colour)) << x << "," << y << ": 0x" << std::hex << PixelAt(frame, x, y);
        EXPECT_TRUE(within2(180, 300, 0xA7865Eu)) << "the first column: 0x" << std::hex << PixelAt(frame, 180, 300);
        EXPECT_TRUE(within2(180, 150, 0xA7865Eu));
        // The rows' tiles span x 310..490 (20 wide from 310 while they start by 470, then the 10-wide
        // rest to 490) at y 240..260 and 340..360; the columns' x 290..310 and 490..510 at y 260..340;
        // the corners 20 x 20 at (290, 240), (490, 240), (290, 340), (490, 340).
        int covered = 0, outside = 0;
        for (int y = 230; y < 370; ++y)
            for (int x = 280; x < 520; ++x) {
                const bool ring =
                    x >= 290 && x < 510 && y >= 240 && y < 360 && !(x >= 310 && x < 490 && y >= 260 && y < 340);
                const bool tile = Near(PixelAt(frame, x, y), Tile);
                covered += ring && tile ? 1 : 0;
                outside += !ring && tile ? 1 : 0;
            }
        std::printf("border: %d tile pixels in the ring of %d, %d outside\n", covered, 220 * 120 - 180 * 80, outside);
        EXPECT_EQ(covered, 220 * 120 - 180 * 80);
        EXPECT_EQ(outside, 0);

        layout->destroyWindows();
        delete layout;
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
    texture->Release_Ref();
    resetMainMenuPulse();
    setEngineClock(nullptr);
}

// OptionsWindowGpu: the options screen opened from the main menu by an injected click on Options
// (with the sample transition groups running), its Sound page by a click on the tab; the music
// slider's thumb dragged by injected mouse messages to about 40 %. The slider's value is read back, the frame saved as PNG, and the thumb's
// fill found on the slider's middle row where the value puts it: value x pixels per unit from the
// track's left end (±2 pixels).
TEST(OptionsWindowGpu, TheMusicSliderDraggedOnTheScreenFromTheMainMenu)
{
    constexpr uint32_t ThumbFill = 0xC8C8DCu; // 200, 200, 220 in the layout
    OwnUserData user;
    Tests::SettingsFixture settings;
    ScreenBench bench({"MainMenu.wnd", "OptionsMenu.wnd"}, WIDTH, HEIGHT);
    GameWindowTransitionsHandler transitions;
    Shell shell;
    GameLogic logic;
    const Installed<GameWindowTransitionsHandler> transitionsSlot(TheTransitionHandler, &transitions);
    const Installed<Shell> shellSlot(TheShell, &shell);
    ASSERT_EQ(bench.start(&logic), "");
    logic.setGameMode(GAME_SHELL);
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(
        Tests::loadDefinitions(Tests::readFileText(std::string(root) + "/SampleData/Data/INI/WindowTransitions.ini"),
                               INI_LOAD_NORMAL, "WindowTransitions.ini"),
        "");
    resetMainMenuRun();
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        Tests::WindowInputDriver driver(manager);
        const auto find = [&](const std::string& name) {
            return manager.getWindowById(nullptr, int32_t(bench.keys.nameToKey(name.c_str())));
        };
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                shell.getAnimateWindowManager()->update();
                transitions.update();
                for (int s = shell.getScreenCount() - 1; s >= 0; --s)
                    shell.getScreenLayout(s)->runUpdate(nullptr);
                manager.update();
            }
        };
        shell.pushScreen(AsciiString(MainMenuLayoutFile));
        GameWindow* menu = find("MainMenu.wnd:MainMenuParent");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MainMenuInput(menu, WMSG_KEY, 0x1E, 0), MSG_HANDLED) << "a key reveals the menu";
        frames(60);
        int x = 0, y = 0;
        CentreOf("MainMenu.wnd:ButtonOptions", x, y);
        driver.click(x, y);
        frames(5);
        ASSERT_NE(shell.getOptionsLayout(false), nullptr) << "Options opened the screen";
        // The volumes are on the Sound page.
        CentreOf("OptionsMenu.wnd:ButtonTabSound", x, y);
        driver.moveTo(x, y);
        driver.click(x, y);
        GameWindow* slider = find("OptionsMenu.wnd:SliderMusicVolume");
        ASSERT_NE(slider, nullptr);
        GameWindow* thumb = slider->getFirstChild();
        ASSERT_NE(thumb, nullptr);
        int32_t left = 0, top = 0, thumbX = 0, thumbY = 0;
        slider->getScreenPosition(&left, &top);
        thumb->getScreenPosition(&thumbX, &thumbY);
        // Press on the thumb, drag it to 40 % of the track, release.
        driver.moveTo(thumbX + thumb->getWidth() / 2, thumbY + thumb->getHeight() / 2);
        driver.leftDown();
        const SliderData* track = static_cast<const SliderData*>(slider->getUserData());
        ASSERT_NE(track, nullptr);
        // The first pixel that stands for 40 (the gadget truncates pixels to values).
        const int32_t target =
            left + int32_t(std::ceil(float(40 - track->minVal) * track->pixelsPerUnit)) + thumb->getWidth() / 2;
        for (int32_t step = thumbX + thumb->getWidth() / 2; step != target; step += step < target ? 1 : -1)
            driver.moveTo(step + (step < target ? 1 : -1), thumbY + thumb->getHeight() / 2);
        driver.leftUp();
        driver.moveTo(x, y); // away from the slider: its thumb shows its own fill again
        const SliderData* data = static_cast<const SliderData*>(slider->getUserData());
        ASSERT_NE(data, nullptr);
        std::printf("music slider after the drag: %d\n", data->position);
        EXPECT_EQ(data->position, 40);

        const std::vector<uint8_t> frame =
            bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
        std::printf("options screen: %s\n",
                    Tests::Save_Shot("options-music-slider", frame, WIDTH, HEIGHT).string().c_str());
        // The thumb's left edge: the first thumb-coloured pixel along its middle row inside the track's
        // border (which has the thumb's colour).
        const int32_t expected = left + int32_t(float(data->position - data->minVal) * data->pixelsPerUnit);
        const int32_t row = thumbY + thumb->getHeight() / 2;
        int32_t found = -1;
        for (int32_t px = left + 1; px < left + slider->getWidth() - 1 && found < 0; ++px)
            if (Near(PixelAt(frame, px, row), ThumbFill))
                found = px;
        EXPECT_NEAR(found, expected, 2) << "the thumb at the value's place";

        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
    resetMainMenuRun();
}

// OptionsPagesWindowGpu: the options screen's eight pages, each shown by an injected click on its
// tab (the mods and about pages by their buttons on the Game page), drawn and saved as PNG; the
// checked tab (the Game tab for the mods and about pages) is filled with the selected-tab colour,
// the header texts' colour (240, 240, 240), away from its centred text; the other tabs keep the
// button fill.
TEST(OptionsPagesWindowGpu, EachPageByItsTab)
{
    constexpr uint32_t SelectedTabFill = 0xF0F0F0u;
    OwnUserData user;
    Tests::SettingsFixture settings;
    ScreenBench bench({"OptionsMenu.wnd"}, WIDTH, HEIGHT);
    Shell shell;
    GameLogic logic;
    const Installed<Shell> shellSlot(TheShell, &shell);
    ASSERT_EQ(bench.start(&logic), "");
    logic.setGameMode(GAME_SHELL);
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        Tests::WindowInputDriver driver(manager);
        WindowLayout* options = shell.getOptionsLayout(true);
        ASSERT_NE(options, nullptr);
        options->runInit();
        options->setHidden(false);
        options->bringForward();
        const char* tabs[6] = {"ButtonTabDisplay",  "ButtonTabDetails", "ButtonTabSound",
                               "ButtonTabControls", "ButtonTabGame",    "ButtonTabEffects"};
        const auto clickOn = [&](const std::string& name) {
            int x = 0, y = 0;
            CentreOf(("OptionsMenu.wnd:" + name).c_str(), x, y);
            driver.moveTo(x, y);
            driver.click(x, y);
        };
        const char* shown[8] = {"SliderGamma", "Check3DShadows",       "SliderMusicVolume", "CheckAlternateMouse",
                                "ButtonMods",  "ComboBoxEffects.FXAA", "HeaderMods",        "HeaderAboutPage"};
        for (int page = 0; page < 8; ++page) {
            SCOPED_TRACE(page);
            if (page < 6) {
                clickOn(tabs[page]);
            } else {
                clickOn("ButtonTabGame");
                clickOn(page == 6 ? "ButtonMods" : "ButtonAbout");
            }
            GameWindow* marker = manager.getWindowById(
                nullptr, int32_t(bench.keys.nameToKey((std::string("OptionsMenu.wnd:") + shown[page]).c_str())));
            ASSERT_NE(marker, nullptr) << shown[page];
            EXPECT_FALSE(marker->isHidden()) << shown[page] << " shows on its page";
            // Away from the pointer, so that no tab is highlighted by it.
            driver.moveTo(790, 590);
            const std::vector<uint8_t> frame =
                bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
            ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
            const std::string name = "options-page-" + std::to_string(page);
            std::printf("%s: %s\n", name.c_str(),
                        Tests::Save_Shot(name.c_str(), frame, WIDTH, HEIGHT).string().c_str());
            const int checked = page >= 6 ? 4 : page;
            for (int tab = 0; tab < 6; ++tab) {
                GameWindow* window = manager.getWindowById(
                    nullptr, int32_t(bench.keys.nameToKey((std::string("OptionsMenu.wnd:") + tabs[tab]).c_str())));
                ASSERT_NE(window, nullptr);
                int32_t left = 0, top = 0;
                window->getScreenPosition(&left, &top);
                ExpectPixel(frame, left + 4, top + 4, tab == checked ? SelectedTabFill : ButtonFill,
                            tab == checked ? "the checked tab" : "another tab");
            }
        }
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
}

// LanLobbyWindowGpu: the LAN lobby layout with two games listed the way the lobby lists them (the
// shell's lobby screens over the layout's game list). The list's first two rows hold text pixels,
// the third none. Saved as PNG.
TEST(LanLobbyWindowGpu, TwoListedGamesShowInTheGameList)
{
    ScreenBench bench({"LanLobbyMenu.wnd"}, WIDTH, HEIGHT);
    ASSERT_EQ(bench.start(), "");
    auto assets = std::make_unique<YY3DAssetManager>();
    Y3DFontLibrary fonts;
    Y3DDisplayStringManager strings;
    const Installed<FontLibrary> fontSlot(TheFontLibrary, &fonts);
    const Installed<DisplayStringManager> stringSlot(TheDisplayStringManager, &strings);
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        WindowLayout* layout = manager.loadLayout(AsciiString("Menus/LanLobbyMenu.wnd"));
        ASSERT_NE(layout, nullptr);
        MenusLobbyScreens screens;
        LobbyListBox* games = screens.lobbyListBox(LobbyList::LanGames);
        ASSERT_NE(games, nullptr);
        int first = 0;
        int second = 0;
        screens.addListBoxRow(games, UnicodeString(u"Ann's game"), 0xFFFFFFFFu, &first);
        screens.addListBoxRow(games, UnicodeString(u"Bo's game"), 0xFFFFFFFFu, &second);
        GameWindow* list = MenusLobbyScreens::windowOf(games);

        const std::vector<uint8_t> frame =
            bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
        std::printf("LAN lobby: %s\n", Tests::Save_Shot("lan-lobby", frame, WIDTH, HEIGHT).string().c_str());
        const ListBoxData* data = gadgetRecord<ListBoxData>(list);
        ASSERT_NE(data, nullptr);
        ASSERT_GE(data->rows.size(), 2u);
        const int rowHeight = data->rows[0].height + 1;
        int32_t left = 0, top = 0;
        list->getScreenPosition(&left, &top);
        const int textRight = left + list->getWidth() * 3 / 4; // clear of the scroll bar
        for (int row = 0; row < 3; ++row) {
            int text = 0;
            // The third row's band starts below the descenders that reach down from the second.
            const int from = top + 1 + row * rowHeight + (row == 2 ? 4 : 0);
            for (int y = from; y < top + 1 + (row + 1) * rowHeight; ++y)
                for (int x = left + 2; x < textRight; ++x)
                    text += Near(PixelAt(frame, x, y), 0xFFFFFFu) ? 1 : 0;
            std::printf("game row %d: %d text pixels\n", row, text);
            if (row < 2)
                EXPECT_GT(text, 10) << "row " << row << " is not drawn";
            else
                EXPECT_EQ(text, 0) << "the third row is empty";
        }
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
}

// LanGameOptionsWindowGpu: the LAN game options layout after its Init, hosting a game with a second
// human seated who has not accepted yet. The host's accept marker shows green (0xFF00FF00), the
// member's red (0xFFFF0000). Saved as PNG.
TEST(LanGameOptionsWindowGpu, TwoSeatedPlayersShowTheirAcceptMarkers)
{
    ScreenBench bench({"LanGameOptionsMenu.wnd"}, WIDTH, HEIGHT);
    ASSERT_EQ(bench.start(), "");
    auto assets = std::make_unique<YY3DAssetManager>();
    Y3DFontLibrary fonts;
    Y3DDisplayStringManager strings;
    const Installed<FontLibrary> fontSlot(TheFontLibrary, &fonts);
    const Installed<DisplayStringManager> stringSlot(TheDisplayStringManager, &strings);
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        Tests::FakeGameLobby lobby;
        lobby.hosting = true;
        lobby.localPeerId = 0x0A000001u;
        LANGameInfo game;
        game.enterSetup();
        game.getLANSlot(0)->setState(SLOT_PLAYER, u"Host", 0x0A000001u);
        game.getLANSlot(1)->setState(SLOT_PLAYER, u"Guest", 0x0A000002u);
        lobby.current = &game;
        WindowLayout* layout = manager.loadLayout(AsciiString("Menus/LanGameOptionsMenu.wnd"));
        ASSERT_NE(layout, nullptr);
        layout->runInit(nullptr);

        const std::vector<uint8_t> frame =
            bench.gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
        std::printf("LAN game options: %s\n",
                    Tests::Save_Shot("lan-game-options", frame, WIDTH, HEIGHT).string().c_str());
        const std::pair<const char*, uint32_t> markers[] = {{"LanGameOptionsMenu.wnd:ButtonAccept0", 0x00FF00u},
                                                            {"LanGameOptionsMenu.wnd:ButtonAccept1", 0xFF0000u}};
        for (const auto& [name, colour] : markers) {
            GameWindow* marker = findMenuWindow(nullptr, name);
            ASSERT_NE(marker, nullptr) << name;
            ASSERT_FALSE(marker->isHidden()) << name;
            int32_t left = 0, top = 0;
            marker->getScreenPosition(&left, &top);
            const int cx = left + marker->getWidth() / 2;
            const int cy = top + marker->getHeight() / 2;
            std::printf("%s at %d, %d: %06X\n", name, cx, cy, PixelAt(frame, cx, cy));
            EXPECT_TRUE(Near(PixelAt(frame, cx, cy), colour)) << name;
        }
        manager.destroyAllWindows();
        manager.update();
        TheWindowManager = bench.saved.manager;
    }
}

} // namespace shell_screens_gpu_test
