// The sample command bar ("ControlBar.wnd" from SampleData) on Mesa's CPU Vulkan renderer at
// 320 × 240 (the layout's 800 × 600 scaled by 0.4) with a factory's buttons bound: eighteen command
// buttons and nine queue buttons show their buttons' images, each probed at the middle of its
// computed rectangle (±2 levels). Saved as ControlBarGpu.Factory.png. The program runs under the
// validation layer (GpuValidation.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/GpuLayoutScene.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/ShotCheck.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace control_bar_gpu_test {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

TEST(ControlBarGpu, Factory)
{
    GpuTest::LayoutScene scene({"Window/ControlBar.wnd"}, WIDTH, HEIGHT);
    ASSERT_EQ(scene.start(), "");
    GpuTest::GpuDisplay& gpu = scene.gpu;
    NameKeyGenerator& keys = scene.keys;
    ImageCollection images;
    TheMappedImageCollection = &images;

    // The buttons' images: two pieces of the sample gadget art (the texture read by its path).
    ASSERT_EQ(Tests::loadDefinitions(Tests::readFileText(
                  GpuTest::Source_Path("SampleData/Data/INI/MappedImages/TextureSize_512/SampleGadgets.ini"))),
              "");
    const std::string texture = GpuTest::Source_Path("SampleData/Art/Textures/SampleGadgets.tga");
    struct Piece {
        const char* name;
        int left, top; // texels
    };
    const Piece command{"PushButtonEnabled", 0, 0};
    const Piece queue{"CheckBoxEnabledBoxUnselected", 16, 0};
    for (const Piece& piece : {command, queue}) {
        Image* image = images.findImageByName(AsciiString(piece.name));
        ASSERT_NE(image, nullptr) << piece.name;
        image->definition().filename = AsciiString(texture.c_str());
    }
    const std::vector<ArtWriter::Rgba> texels = ArtWriter::Fill_Pixels(
        ArtWriter::Fill::Ramp(ArtWriter::Rgba{0xE0, 0x40, 0x20, 0xFF}, ArtWriter::Rgba{0x20, 0xC0, 0xA0, 0xFF}), 64,
        64);
    // The texel the pixel (px, py) of a window at (x, y) of size (w, h) shows of the piece.
    const auto shown = [&](const Piece& piece, int x, int y, int w, int h, int px, int py) {
        const ICoord2D size = images.findImageByName(AsciiString(piece.name))->getImageSize();
        const int u = piece.left + int((px + 0.5f - x) * float(size.x) / float(w));
        const int v = piece.top + int((py + 0.5f - y) * float(size.y) / float(h));
        const ArtWriter::Rgba& c = texels[size_t(v) * 64 + size_t(u)];
        return Tests::ShotColour{c.r, c.g, c.b};
    };
    {
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        ASSERT_NE(manager.loadLayout(AsciiString("ControlBar.wnd")), nullptr);
        auto bar = std::make_unique<ControlBar>();
        TheControlBar = bar.get();
        bar->init();

        // A factory's set: a build button in every command slot, a cancel button on every queue entry.
        CommandButton build(AsciiString("GpuBuild"));
        build.definition().command = 3; // UNIT_BUILD
        build.definition().buttonImage = images.findImageByName(AsciiString(command.name));
        CommandButton cancel(AsciiString("GpuCancel"));
        cancel.definition().command = 4; // CANCEL_UNIT_BUILD
        cancel.definition().buttonImage = images.findImageByName(AsciiString(queue.name));
        std::vector<GameWindow*> windows;
        for (int i = 0; i < ControlBar::COMMAND_WINDOW_COUNT; ++i)
            windows.push_back(bar->commandWindow(i));
        for (int i = 0; i < ControlBar::QUEUE_BUTTON_COUNT; ++i)
            windows.push_back(bar->queueWindow(i));
        // The areas a factory with a queue shows.
        for (const char* area : {"ControlBar.wnd:CommandWindow", "ControlBar.wnd:ProductionQueueWindow"}) {
            GameWindow* parent = manager.getWindowById(nullptr, int32_t(keys.nameToKey(area)));
            ASSERT_NE(parent, nullptr) << area;
            parent->hide(false);
        }
        for (size_t i = 0; i < windows.size(); ++i) {
            ASSERT_NE(windows[i], nullptr) << i;
            // The command bar's buttons draw their images.
            windows[i]->setStatus(WIN_STATUS_IMAGE);
            windows[i]->setDrawFunction(manager.getPushButtonImageDrawFunc());
            windows[i]->hide(false);
            bar->bindCommandButton(windows[i], i < 18 ? &build : &cancel);
        }

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("ControlBarGpu.Factory", actual, WIDTH, HEIGHT);

        for (size_t i = 0; i < windows.size(); ++i) {
            int x = 0, y = 0, w = 0, h = 0;
            windows[i]->getScreenPosition(&x, &y);
            windows[i]->getSize(&w, &h);
            const int px = x + w / 2;
            const int py = y + h / 2;
            const std::string what =
                (i < 18 ? "command button " + std::to_string(i + 1) : "queue button " + std::to_string(i - 17)) +
                " at " + std::to_string(px) + "," + std::to_string(py);
            EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(actual, WIDTH, HEIGHT, px, py),
                                         shown(i < 18 ? command : queue, x, y, w, h, px, py), 2, what));
        }
        TheControlBar = scene.saved.bar;
        bar.reset();
        manager.destroyAllWindows();
        TheWindowManager = scene.saved.manager;
    }
}

} // namespace control_bar_gpu_test
