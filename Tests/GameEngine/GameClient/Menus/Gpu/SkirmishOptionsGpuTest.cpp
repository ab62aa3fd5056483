// SkirmishOptionsWindowGpu: the skirmish game options screen reached from the main menu by injected
// clicks (Single Player, then Skirmish, with the sample transition groups running), drawn by the
// device window manager on Mesa's CPU Vulkan renderer at 800 x 600. The map window shows the sample
// two-player map's preview image (a Targa file of four quadrant colours the test writes), and the
// map's two start-position buttons sit where the preview's placement puts them: centred on the
// waypoints of the map's extent fitted into the window (±1 pixel); the six others are hidden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/MapPreview.h"
#include "GameEngine/GameClient/Menus/MenuFunctions.h"
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DFunctionLexicon.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/SkirmishSetupServices.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/WindowInputDriver.h"

namespace skirmish_options_gpu_test {

// The display, the saved shot and PixelAt's row length all use this value, so changing it changes
// how the read-back bytes are indexed.
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr uint32_t ButtonFill = 0x3C5A96u; // 60, 90, 150 in the layouts
// The preview's quadrants, top left, top right, bottom left, bottom right.
constexpr uint32_t Quadrants[4] = {0xC02020u, 0x20C020u, 0x2020C0u, 0xC0C020u};
// The same path keys the cache entry, the preview image's name and the preferred map. All three
// have to match for the screen to show this map with its picture.
constexpr const char* DuelMap = "Maps\\Duel\\Duel.map";

uint32_t PixelAt(const std::vector<uint8_t>& bgra, int x, int y)
{
  // Four bytes per pixel in blue, green, red, alpha order, rows from the top. Pixel (10, 2) starts
  // at (2 * 800 + 10) * 4 = 6440, so red is byte 6442. Nothing checks the range here: x and y must
  // lie inside the frame.
  const size_t at = (size_t(y) * WIDTH + size_t(x)) * 4;
  return (uint32_t(bgra[at + 2]) << 16) | (uint32_t(bgra[at + 1]) << 8) | uint32_t(bgra[at]);
}

bool Near(uint32_t actual, uint32_t expected)
{
  // Channels are compared one by one because in the packed number a single step of red would count
  // as 65536. A difference of 8 still passes: 0x3C matches 0x44 but not 0x45. Bits above the low
  // 24 are ignored.
  for (int shift : {0, 8, 16}) {
    const int a = int((actual >> shift) & 0xFF);
    const int e = int((expected >> shift) & 0xFF);
    if (a - e > 8 || e - a > 8) return false;
  }
  return true;
}

GameWindow* Find(const std::string& name)
{
  // Reads both globals at the time of the call, so it works only while the test's key generator
  // and window manager are installed. Callers check the result for null before they use it.
  return TheWindowManager->getWindowById(nullptr, int32_t(TheNameKeyGenerator->nameToKey(name.c_str())));
}

void ExpectPixel(const std::vector<uint8_t>& frame, int x, int y, uint32_t colour, const std::string& what)
{
  // A mismatch is recorded without ending the test, so one run reports every wrong pixel. The
  // coordinates are written before std::hex and stay decimal; only the two colours print as
  // hexadecimal.
  EXPECT_TRUE(Near(PixelAt(frame, x, y), colour))
      << what << " at " << x << "," << y << ": 0x" << std::hex << PixelAt(frame, x, y) << " for 0x" << colour;
}

TEST(SkirmishOptionsWindowGpu, OpenedFromTheMainMenuWithTheMapPreview)
{
  const char* root = std::getenv("ORVANE_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "ORVANE_SOURCE_DIR is not set";
  Tests::TempFolder folder;
  // copy_file does not create missing folders, so this has to come before the loop.
  std::filesystem::create_directories(folder.path("Window/Menus"));
  for (const char* name : {"MainMenu.wnd", "SkirmishGameOptionsMenu.wnd"})
    std::filesystem::copy_file(std::filesystem::path(root) / "SampleData/Window/Menus" / name,
                               folder.path(std::string("Window/Menus/") + name));
  // The preview: 128 x 128 texels in four quadrants; the renderer reads it by its path.
  const std::string preview = folder.path("DuelPreview.tga");
  std::vector<uint32_t> texels(128 * 128);
  // Integer division picks the quadrant: texel (100, 20) gives 0 * 2 + 1 = 1, the top right
  // colour, and (20, 100) gives 1 * 2 + 0 = 2, the bottom left. The top byte makes each texel
  // opaque.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) texels[size_t(y) * 128 + size_t(x)] = 0xFF000000u | Quadrants[(y / 64) * 2 + x / 64];
  GpuTest::GpuDisplay::Write_Targa(preview, 128, 128, texels);

  LocalFileSystem local(folder.path());
  ArchiveFileSystem archives;
  FileSystem files;
  NameKeyGenerator keys;
  DisplayStringManager strings;
  Y3DFunctionLexicon lexicon;
  registerMenuFunctions(lexicon);
  // The preview is looked up only with a user data folder: the test's own.
  GlobalDataEnvironment environment;
  environment.documentsFolder = folder.path();
  // Kept apart from the other saved globals because it is replaced earlier, before the display
  // starts. It is null while the test's GlobalData is constructed, then points to that object.
  GlobalData* const savedData = TheWritableGlobalData;
  TheWritableGlobalData = nullptr;
  GlobalData data(environment);
  data.shellMapOn = false;
  TheWritableGlobalData = &data;
  Tests::SettingsFixture settings;
  ImageCollection images;
  Tests::SkirmishSetupServices services;
  GameWindowTransitionsHandler transitions;
  Shell shell;

  GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
  ASSERT_EQ(gpu.Start(), "");
  // The member initialisers read the globals at the moment the variable is defined, so it has to
  // stand before the first assignment below. The end of the test copies the values back.
  struct Saved {
    Display* display = TheDisplay;
    GameWindowManager* manager = TheWindowManager;
    LocalFileSystem* local = TheLocalFileSystem;
    ArchiveFileSystem* archives = TheArchiveFileSystem;
    FileSystem* files = TheFileSystem;
    NameKeyGenerator* keys = TheNameKeyGenerator;
    DisplayStringManager* strings = TheDisplayStringManager;
    FunctionLexicon* lexicon = TheFunctionLexicon;
    ImageCollection* images = TheMappedImageCollection;
    GameStartServices* services = TheGameStartServices;
    GameWindowTransitionsHandler* transitions = TheTransitionHandler;
    Shell* shell = TheShell;
    MapCache* cache = TheMapCache;
  } saved;
  TheDisplay = &gpu.Display();
  TheLocalFileSystem = &local;
  TheArchiveFileSystem = &archives;
  TheFileSystem = &files;
  TheNameKeyGenerator = &keys;
  TheDisplayStringManager = &strings;
  TheFunctionLexicon = &lexicon;
  TheMappedImageCollection = &images;
  TheGameStartServices = &services;
  TheTransitionHandler = &transitions;
  TheShell = &shell;
  TheMapCache = nullptr;
  lexicon.init(); // the rows' keys come from the name-key generator
  ASSERT_EQ(Tests::loadDefinitions(Tests::readFileText(std::string(root) + "/SampleData/Data/INI/WindowTransitions.ini"),
                                   INI_LOAD_NORMAL, "WindowTransitions.ini"),
            "");
  resetMainMenuRun();
  {
    // The inner scope ends the life of the window manager and the map cache before the outer
    // globals are restored; the shell, the transitions and the display outlive both.
    MapCache cache;
    TheMapCache = &cache;
    MapCacheEntry duel;
    duel.displayName = UnicodeString(u"Duel");
    duel.extent.lo = Coord3D{0.0f, 0.0f, 0.0f};
    duel.extent.hi = Coord3D{640.0f, 640.0f, 0.0f};
    duel.numPlayers = 2;
    duel.isMultiplayer = true;
    duel.isOfficial = true;
    // Waypoint names count from 1 and the screen's buttons from 0, so Player_1_Start belongs to
    // ButtonMapStartPosition0.
    duel.waypoints["Player_1_Start"] = Coord3D{160.0f, 320.0f, 0.0f};
    duel.waypoints["Player_2_Start"] = Coord3D{480.0f, 320.0f, 0.0f};
    cache.store(DuelMap, duel);
    auto* image = new Image;
    image->setName(mapPreviewName(AsciiString(DuelMap)));
    image->definition().filename = AsciiString(preview.c_str());
    image->definition().textureSize = ICoord2D{128, 128};
    image->definition().imageSize = ICoord2D{128, 128};
    image->definition().uv = Region2D{{0.0f, 0.0f}, {1.0f, 1.0f}};
    images.addImage(image);
    // Set before any screen is pushed, so the choice is already in place when the skirmish screen
    // opens.
    setPreferredMap(true, AsciiString(DuelMap));

    Y3DGameWindowManager manager;
    TheWindowManager = &manager;
    Tests::WindowInputDriver driver(manager);
    // The shell's frames: the transition groups step, then every screen's update.
    const auto frames = [&](int count) {
      for (int i = 0; i < count; ++i) {
        shell.getAnimateWindowManager()->update();
        transitions.update();
        // Goes from the newest screen down to the first, so an update that removes its own top
        // screen does not disturb the indexes still to come.
        for (int s = shell.getScreenCount() - 1; s >= 0; --s) shell.getScreenLayout(s)->runUpdate(nullptr);
        manager.update();
      }
    };
    // Clicks the window's centre in screen coordinates. An ASSERT inside a lambda leaves only the
    // lambda, so after a missing or hidden window the test carries on without the click and later
    // checks fail as well.
    const auto clickOn = [&](const char* name) {
      GameWindow* window = Find(name);
      ASSERT_NE(window, nullptr) << name;
      ASSERT_FALSE(window->isHidden()) << name;
      int32_t x = 0, y = 0;
      window->getScreenPosition(&x, &y);
      driver.click(x + window->getWidth() / 2, y + window->getHeight() / 2);
    };

    shell.pushScreen(AsciiString(MainMenuLayoutFile));
    GameWindow* menu = Find("MainMenu.wnd:MainMenuParent");
    ASSERT_NE(menu, nullptr);
    // The handler is called directly rather than through the input driver. It has to come before
    // the first click, since clickOn refuses a hidden button.
    EXPECT_EQ(MainMenuInput(menu, WMSG_KEY, 0x1E, 0), MSG_HANDLED) << "a key reveals the menu";
    // Each wait steps the transitions 60 times, so that the next button is showing before it is
    // clicked.
    frames(60);
    clickOn("MainMenu.wnd:ButtonSinglePlayer");
    frames(60);
    clickOn("MainMenu.wnd:ButtonSkirmish");
    frames(60);
    ASSERT_NE(shell.top(), nullptr);
    EXPECT_EQ(std::string(shell.top()->getFilename().str()), SkirmishGameOptionsLayoutFile);
    ASSERT_NE(services.held, nullptr) << "the screen made the skirmish setup";
    GameWindow* mapWindow = Find("SkirmishGameOptionsMenu.wnd:MapWindow");
    ASSERT_NE(mapWindow, nullptr);

    const std::vector<uint8_t> frame = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
    // 800 * 600 * 4 = 1,920,000 bytes. The test stops on any other size because PixelAt indexes
    // without a check.
    ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
    Tests::Save_Shot("SkirmishOptionsWindowGpu", frame, WIDTH, HEIGHT);

    int32_t mapX = 0, mapY = 0;
    mapWindow->getScreenPosition(&mapX, &mapY);
    // For a 200 x 200 window the quadrant middles are at offsets 50 and 150 on each axis.
    const int32_t w = mapWindow->getWidth(), h = mapWindow->getHeight();
    // The preview stretched over the window: each quadrant's middle shows its texels.
    for (int q = 0; q < 4; ++q)
      ExpectPixel(frame, mapX + w / 4 + (q % 2) * (w / 2), mapY + h / 4 + (q / 2) * (h / 2), Quadrants[q],
                  "preview quadrant " + std::to_string(q));

    // The extent (640 x 640) fills the square window: a waypoint (x, y) is at
    // (x / 640 * w, (1 - y / 640) * h) in it, the button centred there.
    const float waypoints[2][2] = {{160.0f, 320.0f}, {480.0f, 320.0f}};
    for (int i = 0; i < 8; ++i) {
      GameWindow* button = Find("SkirmishGameOptionsMenu.wnd:ButtonMapStartPosition" + std::to_string(i));
      ASSERT_NE(button, nullptr) << i;
      // The continue also keeps the index inside the waypoint table, which has only two rows.
      if (i >= 2) {
        EXPECT_TRUE(button->isHidden()) << "the map has two start positions; button " << i;
        continue;
      }
      ASSERT_FALSE(button->isHidden()) << i;
      const int bw = button->getWidth(), bh = button->getHeight();
      // With a window 200 wide and a button 20 wide, the first start gives 160 / 640 * 200 - 10 =
      // 40 and the second 150 - 10 = 140, both from the map window's left edge.
      const int left = mapX + int(waypoints[i][0] / 640.0f * float(w) - float(bw / 2));
      // Map y grows upwards and screen y downwards, hence the 1 - y / 640. At height 200 and
      // button height 20, y = 320 gives 100 - 10 = 90.
      const int top = mapY + int((1.0f - waypoints[i][1] / 640.0f) * float(h) - float(bh / 2));
      int32_t x = 0, y = 0;
      button->getScreenPosition(&x, &y);
      EXPECT_NEAR(x, left, 1) << "button " << i;
      EXPECT_NEAR(y, top, 1) << "button " << i;
      const std::string what = "start position " + std::to_string(i);
      // Samples the expected place, not the reported one, so it proves the button was drawn there
      // as well as positioned there.
      ExpectPixel(frame, left + bw / 2, top + bh / 2, ButtonFill, what);
      // Two pixels outside the expected rectangle the preview shows again (quadrant 0 or 1 above).
      ExpectPixel(frame, left + bw / 2, top - 3, Quadrants[i], what + ", above");
    }

    // The windows go while the globals still point to the test's live objects.
    manager.destroyAllWindows();
    manager.update();
    // Both globals are changed before the scope closes, so neither is left pointing to a destroyed
    // object.
    TheWindowManager = saved.manager;
    TheMapCache = nullptr;
  }
  resetMainMenuRun();
  TheDisplay = saved.display;
  TheLocalFileSystem = saved.local;
  TheArchiveFileSystem = saved.archives;
  TheFileSystem = saved.files;
  TheNameKeyGenerator = saved.keys;
  TheDisplayStringManager = saved.strings;
  TheFunctionLexicon = saved.lexicon;
  TheMappedImageCollection = saved.images;
  TheGameStartServices = saved.services;
  TheTransitionHandler = saved.transitions;
  TheShell = saved.shell;
  TheMapCache = saved.cache;
  // The test's data object and the other outer locals are destroyed only after this line, in
  // reverse order of declaration, so their destructors run with the earlier globals back in place.
  TheWritableGlobalData = savedData;
}

} // namespace skirmish_options_gpu_test
