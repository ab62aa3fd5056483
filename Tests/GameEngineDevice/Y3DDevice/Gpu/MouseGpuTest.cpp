// The device mouse's image cursor on Mesa's CPU Vulkan renderer at 320 × 240 under the validation
// layer: a 16 × 16 magenta image with hot spot (3, 4), the mouse at (100, 80). Read back: pixels
// (97 .. 112, 76 .. 91) are magenta and the ring of pixels around them is the black background. The
// frame is saved as MouseGpu.ImageCursor.png and its path printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <vector>

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeCursorDevice.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/TempFolder.h"

namespace mouse_gpu {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr uint32_t MAGENTA = 0xFFFF00FFu;
constexpr uint32_t BLACK = 0xFF000000u;

struct ClearableStream : MessageStream {
  using GameMessageList::destroyAllMessages;
};

class ImageCursorIni final : public DefinitionLoader {
public:
  void loadFile(std::string_view path, DefinitionLoadMode, Xfer*) override
  {
    error = Tests::loadDefinitions("Mouse\n  CursorMode = 2\nEnd\n"
                                   "MouseCursor Arrow\n  Image = CursorMagenta\n  HotSpot = X:3 Y:4\nEnd\n",
                                   INI_LOAD_NORMAL, std::string(path).c_str());
  }
  void loadDirectory(std::string_view, DefinitionLoadMode, Xfer*) override {}
  bool fileExists(std::string_view path) override { return path == "Data\\INI\\Mouse.ini"; }
  std::string error;
};

TEST(MouseGpu, TheImageCursorLiesAtTheMouseLessItsHotSpot)
{
  GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
  ASSERT_EQ(gpu.Start(), "");
  const std::filesystem::path texture = Tests::Process_Temp_Folder().path("mouse_gpu-magenta.tga");
  GpuTest::GpuDisplay::Write_Targa(texture.string(), 16, 16, std::vector<uint32_t>(16 * 16, MAGENTA));
  Image image;
  image.definition().filename = AsciiString(texture.c_str());
  image.definition().imageSize = {16, 16};
  image.definition().textureSize = {16, 16};

  ClearableStream stream;
  Tests::FakeClock clock;
  clock.setMultimediaTimeMs(5000);
  TheDisplay = &gpu.Display();
  TheMessageStream = &stream;
  setEngineClock(&clock);
  {
    auto record = std::make_shared<Tests::FakeCursorDevice::Record>();
    record->images["CursorMagenta"] = &image;
    Y3DMouse mouse(std::make_unique<Tests::FakeCursorDevice>(record));
    ImageCursorIni ini;
    mouse.readMouseIni(&ini);
    ASSERT_EQ(ini.error, "");
    mouse.init();
    mouse.fitToDisplay();
    mouse.setPosition(100, 80);
    mouse.update();
    mouse.postRawMessages();
    stream.destroyAllMessages();
    ASSERT_EQ(mouse.imageCursor(), Mouse::PAUSE_CURSOR);
    ASSERT_EQ(mouse.state().x, 100);
    ASSERT_EQ(mouse.state().y, 80);

    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { mouse.draw(); });
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
    Tests::Save_Shot("MouseGpu.ImageCursor", actual, WIDTH, HEIGHT);

    // (100 - 3, 80 - 4) to (100 - 3 + 16, 80 - 4 + 16), right and bottom excluded.
    GpuTest::ExpectedPicture expected(WIDTH, HEIGHT);
    expected.Fill(0, 0, WIDTH, HEIGHT, BLACK);
    expected.Fill(97, 76, 113, 92, MAGENTA);
    const auto probe = [&](int x, int y) {
      const uint8_t* p = &actual[(size_t(y) * WIDTH + x) * 4];
      std::cout << "probe (" << x << ", " << y << "): B " << int(p[0]) << " G " << int(p[1]) << " R " << int(p[2])
                << ", computed " << ((x >= 97 && x < 113 && y >= 76 && y < 92) ? "magenta" : "black") << std::endl;
    };
    probe(97, 76);
    probe(112, 91);
    probe(96, 76);
    probe(113, 91);
    probe(97, 75);
    probe(112, 92);
    EXPECT_EQ(gpu.Compare(actual, expected, "MouseGpu.ImageCursor"), 0);
  }
  setEngineClock(nullptr);
  TheMessageStream = nullptr;
  TheDisplay = nullptr;
}

} // namespace mouse_gpu
