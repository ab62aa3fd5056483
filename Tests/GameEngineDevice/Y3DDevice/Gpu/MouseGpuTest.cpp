// The device mouse's image cursor on Mesa's CPU Vulkan renderer at 320 × 240 under the validation
// layer: a 16 × 16 magenta image with hot spot (3, 4), the mouse at (100, 80). Read back: pixels
// (97 .. 112, 76 .. 91) are magenta and the ring of pixels around them is the black background. The
// frame is saved as MouseGpu.ImageCursor.png and its path printed. Then the model cursor: the sample
// art's cube at Y3DScale 0.1 through the orthographic cursor camera, the mouse at (200, 150): the
// cube's pixels are centred on the mouse within 2 pixels (MouseGpu.ModelCursor.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <vector>

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeCursorDevice.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/MouseIniText.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace mouse_gpu {

// The probe coordinates and the centroid limits below are computed for this size, so a change here
// means computing them again.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
// Alpha, red, green, blue from the top byte down: 0xFFFF00FF has alpha, red and blue full and
// green zero.
constexpr uint32_t MAGENTA = 0xFFFF00FFu;
constexpr uint32_t BLACK = 0xFF000000u;

// The using-declaration gives the tests public access to destroyAllMessages, with which they empty
// the stream after the mouse has posted to it.
struct ClearableStream : MessageStream {
    using GameMessageList::destroyAllMessages;
};

// CursorMagenta has to match the key under which the test puts its image into the fake device's
// record, since the mouse finds the image by that name.
const char* const ImageCursorIniText = "Mouse\n  CursorMode = 2\nEnd\n"
                                       "MouseCursor Arrow\n  Image = CursorMagenta\n  HotSpot = X:3 Y:4\nEnd\n";

TEST(MouseGpu, TheImageCursorLiesAtTheMouseLessItsHotSpot)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    // Start returns an error text, empty on success; the assertion ends the test with that text
    // before anything is drawn.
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
        // The test and the fake device share this record, so the image can be registered here
        // before the device is handed over to the mouse. The enclosing block destroys the mouse
        // before the globals set above are cleared again.
        auto record = std::make_shared<Tests::FakeCursorDevice::Record>();
        record->images["CursorMagenta"] = &image;
        Y3DMouse mouse(std::make_unique<Tests::FakeCursorDevice>(record));
        Tests::MouseIniText ini(ImageCursorIniText);
        // The settings are read before init(), and parse errors collect in ini.error instead of
        // stopping the read, hence the check on the next line.
        mouse.readMouseIni(&ini);
        ASSERT_EQ(ini.error, "");
        mouse.init();
        mouse.fitToDisplay();
        mouse.setPosition(100, 80);
        mouse.update();
        mouse.postRawMessages();
        // The messages the mouse has just posted play no part in the picture, so they are dropped
        // before drawing.
        stream.destroyAllMessages();
        ASSERT_EQ(mouse.imageCursor(), Mouse::PAUSE_CURSOR);
        // The expected rectangle is computed from (100, 80), so the position must have survived
        // update() and postRawMessages().
        ASSERT_EQ(mouse.state().x, 100);
        ASSERT_EQ(mouse.state().y, 80);

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { mouse.draw(); });
        // 320 * 240 pixels of 4 bytes make 307200 bytes. The size is asserted because the probes
        // below index the buffer unchecked.
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("MouseGpu.ImageCursor", actual, WIDTH, HEIGHT);

        // (100 - 3, 80 - 4) to (100 - 3 + 16, 80 - 4 + 16), right and bottom excluded.
        GpuTest::ExpectedPicture expected(WIDTH, HEIGHT);
        // Black goes down first and the magenta square over it; the reverse order would leave an
        // all-black expectation.
        expected.Fill(0, 0, WIDTH, HEIGHT, BLACK);
        expected.Fill(97, 76, 113, 92, MAGENTA);
        // Prints only and decides nothing. The pixel offset is row by row with 4 bytes each in the
        // order blue, green, red: (97, 76) starts at (76 * 320 + 97) * 4 = 97668.
        const auto probe = [&](int x, int y) {
            const uint8_t* p = &actual[(size_t(y) * WIDTH + x) * 4];
            std::cout << "probe (" << x << ", " << y << "): B " << int(p[0]) << " G " << int(p[1]) << " R " << int(p[2])
                      << ", computed " << ((x >= 97 && x < 113 && y >= 76 && y < 92) ? "magenta" : "black")
                      << std::endl;
        };
        // The first two probes are the image's opposite corners; the other four lie one pixel
        // outside its left, right, top and bottom edges, where a hot spot off by one would show.
        probe(97, 76);
        probe(112, 91);
        probe(96, 76);
        probe(113, 91);
        probe(97, 75);
        probe(112, 92);
        EXPECT_EQ(gpu.Compare(actual, expected, "MouseGpu.ImageCursor"), 0);
    }
    // The globals point at objects on this test's stack and must be cleared before those go out of
    // scope.
    setEngineClock(nullptr);
    TheMessageStream = nullptr;
    TheDisplay = nullptr;
}

// The model cursor's device: the asset manager's models drawn by a 2D scene of the test's own.
class ModelCursorDevice final : public CursorDevice {
public:
    // Takes over one reference to the render object and gives it back in its destructor. The
    // animation calls do nothing, in line with hasAnimation() returning false.
    struct Model final : CursorModel {
        explicit Model(RenderObjClass* object) : object(object) {}
        ~Model() override { object->Release_Ref(); }
        void setTransform(const Matrix3D& transform) override { object->Set_Transform(transform); }
        void setAnimation(const std::string&, bool) override {}
        void playAnimationOnce() override {}
        bool hasAnimation() const override { return false; }
        RenderObjClass* object;
    };
    // Keeps plain references, so the asset manager and the scene must outlive the device and the
    // mouse that owns it.
    ModelCursorDevice(Y3DAssetManager& assets, RTS2DScene& scene) : assets(assets), scene(scene) {}
    bool ready() const override { return true; }
    bool windowed() const override { return true; }
    std::unique_ptr<CursorFrame> loadFrame(const std::string&) override { return nullptr; }
    void setHardwareCursorImage(const CursorFrame&, int32_t, int32_t) override {}
    void showHardwareCursor(bool) override {}
    void setHardwareCursorPosition(int32_t, int32_t) override {}
    void showSystemCursor(bool) override {}
    void postCursorFrameChanged() override {}
    void mousePosition(int32_t& x, int32_t& y) const override { x = y = 0; }
    std::unique_ptr<CursorModel> createModel(const std::string& name, float scale) override
    {
        // A null result means the manager could not make the object; it is passed on as a null
        // model, so a Model never holds a null pointer.
        RenderObjClass* object = assets.Create_Render_Obj_Variant(name.c_str(), scale, 0);
        return object != nullptr ? std::make_unique<Model>(object) : nullptr;
    }
    bool hasAnimation(const std::string&) override { return false; }
    // The cast relies on each model coming from createModel() of this class. The object joins the
    // scene for one draw only, and the result is kept in a variable so that the removal happens
    // whether or not the draw succeeded.
    bool renderModel(CursorModel& model, CameraClass& camera) override
    {
        RenderObjClass* object = static_cast<Model&>(model).object;
        scene.Add_Render_Object(object);
        const bool drawn = scene.renderWithCamera(&camera);
        scene.Remove_Render_Object(object);
        return drawn;
    }
    const Image* findImage(const std::string&) override { return nullptr; }

private:
    Y3DAssetManager& assets;
    RTS2DScene& scene;
};

const char* const ModelCursorIniText = "Mouse\n  CursorMode = 1\n  OrthoCamera = Yes\n  OrthoZoom = 1.0\nEnd\n"
                                       "MouseCursor Arrow\n  Y3DModel = Cube\n  Y3DScale = 0.1\nEnd\n";

TEST(MouseGpu, TheModelCursorIsCentredOnTheMouse)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    // Made before the device starts: the manager installs the mesh renderer.
    auto* assets = new Y3DAssetManager;
    ASSERT_EQ(gpu.Start(), "");
    {
        // The in-memory files are needed only for this load; the block ends them before the mouse
        // asks the manager for Cube by name.
        MemoryFileFactoryClass files;
        files.Add("Cube.y3d", Sample_Cube_File());
        ASSERT_TRUE(assets->Load_3D_Assets("Cube.y3d"));
    }
    RTS2DScene* scene = new RTS2DScene();
    ClearableStream stream;
    Tests::FakeClock clock;
    clock.setMultimediaTimeMs(5000);
    TheDisplay = &gpu.Display();
    TheMessageStream = &stream;
    setEngineClock(&clock);
    {
        // The block ends the mouse, and with it the models' references, before the scene and the
        // asset manager are freed at the end.
        Y3DMouse mouse(std::make_unique<ModelCursorDevice>(*assets, *scene));
        Tests::MouseIniText ini(ModelCursorIniText);
        mouse.readMouseIni(&ini);
        ASSERT_EQ(ini.error, "");
        mouse.init();
        mouse.fitToDisplay();
        mouse.setPosition(200, 150);
        mouse.update();
        mouse.postRawMessages();
        stream.destroyAllMessages();
        ASSERT_EQ(mouse.modelCursor(), Mouse::PAUSE_CURSOR);
        ASSERT_NE(mouse.cursorCamera(), nullptr);

        const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { mouse.draw(); });
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("MouseGpu.ModelCursor", actual, WIDTH, HEIGHT);
        double sumX = 0.0;
        double sumY = 0.0;
        long count = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const uint8_t* p = &actual[(size_t(y) * WIDTH + x) * 4];
                // Background pixels are black with a sum of 0. A limit of 30 out of 765 also
                // leaves out nearly black pixels: (9, 10, 10) is skipped, (10, 10, 10) counts.
                if (p[0] + p[1] + p[2] < 30)
                    continue;
                // Half a pixel is added to measure from pixel centres: columns 196 to 203 average
                // exactly 200, where the bare indices would give 199.5.
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
        // Also keeps the divisions below from running with a count of zero.
        ASSERT_GT(count, 50) << "the cube shows";
        const double cx = sumX / double(count);
        const double cy = sumY / double(count);
        std::cout << "model cursor: " << count << " pixels centred at (" << cx << ", " << cy << "), computed (200, 150)"
                  << std::endl;
        EXPECT_NEAR(cx, 200.0, 2.0);
        EXPECT_NEAR(cy, 150.0, 2.0);
    }
    setEngineClock(nullptr);
    TheMessageStream = nullptr;
    TheDisplay = nullptr;
    // The scene goes first and the manager last, after everything made from its assets.
    scene->Release_Ref();
    delete assets;
}

} // namespace mouse_gpu
