// The tank, laser and tracer draws on Mesa's CPU renderer under the validation layers, through the
// view's camera over black: a tread mesh whose texture has a yellow stripe at u 0.25 shows it where
// the mesh's u is 0.25, and after one pivot step that adds 0.25 to the left tread's U where its u is
// 0 (within 1 pixel of the projected points); a one-beam laser of colour (255, 64, 0) drawn additively reads that colour on its centre
// line and nothing once another laser owns its beam; a tracer of colour (255, 128, 64) halfway
// through its fade reads half that colour. Each read-back is saved as PNG by the harness; the
// computed pixel and the colour read there are printed.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "BaseLib/File.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DLineDraws.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTankDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/GameEngineDevice/Y3DDevice/VehicleDrawFixtures.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tools/ArtWriter/ArtWriter.h"

using namespace Tests;

namespace vehicle_draws_gpu {

// Builds tiny object types from text, runs their draw modules by hand and checks the result in
// rendered pixels. The fixture registers the module kinds, loads the types, starts the device and
// aims a view at (100, 50); draw modules put their render objects into the one scene that is
// rendered. A test sets the state of a module, calls doDrawModule to carry it into those objects,
// and then renders through capture for a colour or measureStripe for a position. Both project the
// expected point through the same view, so no pixel position is written down in the tests.
constexpr int VIEW_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int VIEW_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;

// GpuPost has no modules and serves as an invisible end point for a beam. The beam's inner and
// outer width and colour are equal, so it has one flat colour across. The tread rate of 7.5 per
// second at 30 steps a second gives 7.5 / 30 = 0.25 of U per step.
const char* const GpuLineTypes =
    "Object GpuPost\nEnd\n"
    "Object GpuBeam\n  Draw = Y3DLaserDraw ModuleTag_Draw\n    NumBeams = 1\n    InnerBeamWidth = 6\n"
    "    OuterBeamWidth = 6\n    InnerColor = R:255 G:64 B:0 A:255\n    OuterColor = R:255 G:64 B:0 A:255\n  End\n"
    "  ClientUpdate = LaserUpdate ModuleTag_Laser\n  End\nEnd\n"
    "Object GpuTracer\n  Draw = Y3DTracerDraw ModuleTag_Draw\n  End\nEnd\n"
    "Object GpuTank\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n  Behavior = TestVehicleAI ModuleTag_AI\n  End\n"
    "  Draw = Y3DTankDraw ModuleTag_Draw\n    TreadAnimationRate = 7.5\n"
    "    DefaultConditionState\n      Model = StripeTank\n    End\n  End\nEnd\n";

// A 64 x 4 texture, dark blue with a yellow stripe over texels 14 to 17 (centred on u 0.25).
std::string stripeTexture()
{
    ArtWriter::TgaDescription description;
    description.width = 64;
    description.height = 4;
    // Texel 16 of 64 is u 0.25. On the tread, where one whole u spans 20 units, the four yellow
    // texels are 4 / 64 x 20 = 1.25 units wide.
    description.fill = ArtWriter::Fill::Disc({255, 255, 0, 255}, {0, 0, 96, 255}, 16.0f, 2.0f, 2);
    return ArtWriter::Write_Tga(description);
}

// "StripeTank": one tread mesh "Stripe.TREADSL", a 20 x 20 square at height 0.5 whose u runs from
// -0.5 (x 0) to 0.5 (x 20), textured with the stripe through an offset-mapped glowing material.
std::string stripeTankFile()
{
    HierarchyDef tree{"Stripe", 0x40000, {}};
    PivotDef root;
    root.Name = "ROOT";
    tree.Pivots.push_back(root);
    MeshDef mesh;
    mesh.Header.Name = "TREADSL";
    mesh.Header.Container = "Stripe";
    mesh.Shape = Grid_Shape(1, 1, 20.0f, 0.5f);
    std::vector<std::pair<float, float>> coordinates;
    // The u is taken from the corner's x: 0 gives -0.5, 10 gives 0, 15 gives 0.25 and 20 gives
    // 0.5. The range is one texture width, so the stripe shows once both before and after a shift
    // of 0.25; a second stripe would spoil the mean in measureStripe.
    for (const Vector3& corner : mesh.Shape.Vertices)
        coordinates.push_back({corner.X / 20.0f - 0.5f, corner.Y / 20.0f});
    VertexMaterialDef material;
    material.Name = "StripeMaterial";
    material.Attributes = 4u << 16;
    material.Ambient[0] = material.Ambient[1] = material.Ambient[2] = 0;
    material.Diffuse[0] = material.Diffuse[1] = material.Diffuse[2] = 0;
    // Emissive alone shows the texture in its own colours, so the stripe can be told apart without
    // any light in the scene.
    material.Emissive[0] = material.Emissive[1] = material.Emissive[2] = 255;
    // A rate of 0 keeps the material from scrolling by itself, so a change of U can only come from
    // the tank draw.
    material.Stage0Arguments = std::string("UPerSec=0\n");
    // The file name is stored with its terminating zero, which has to be added by hand because a
    // std::string does not count its own.
    ChunkNode textures{0x30, {}, {{0x31, {}, {{0x32, std::string("stripe.tga") + '\0', {}}}}}};
    mesh.Chunks = {Material_Info_Chunk(1, 1, 1, 1), Container_Chunk(0x2A, {Vertex_Material_Chunk(material)}),
                   Shaders_Chunk({ShaderRecordDef{.Texturing = 1}}), textures,
                   Container_Chunk(
                       0x38, {Mesh_Words_Chunk(0x39, {0}), Mesh_Words_Chunk(0x3A, {0}),
                              Container_Chunk(0x48, {Mesh_Words_Chunk(0x49, {0}), Mesh_UV_Chunk(0x4A, coordinates)})})};
    ModelFileBuilder builder;
    builder.Hierarchy(tree);
    builder.Mesh(mesh);
    // The largest finite float as the limit of the only level keeps that level in use at any size
    // on screen.
    HLodArrayDef level{3.4028235e38f, {{0, "Stripe.TREADSL"}}, {}};
    // "StripeTank" is the name the GpuTank type asks for as its model; the mesh inside is referred
    // to by container and name, "Stripe.TREADSL".
    builder.HLod(HLodDef{0x10000, "StripeTank", "Stripe", {}, {level}, {}, {}});
    return builder.Bytes();
}

// The tread's model and texture from memory; every other name goes to the factory in place before
// (the shaders beside the program come through it).
class TreadFiles : public FileFactoryClass {
public:
    // Both pointers are read before the body installs this object, so names not held here reach
    // the factory that was active until then.
    TreadFiles() : installed(TheFileFactory), previous(&Current_File_Factory()) { TheFileFactory = this; }
    // Restores the global exactly as it was, so this object must go before any factory that was
    // installed ahead of it.
    ~TreadFiles() override { TheFileFactory = installed; }
    TreadFiles(const TreadFiles&) = delete;
    TreadFiles& operator=(const TreadFiles&) = delete;
    FileClass* Get_File(const char* name) override
    {
        std::string key = name != nullptr ? name : "";
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto found = files.find(key);
        // A file found here is new on each request and belongs to the caller until Return_File; a
        // name not found is passed on in its original spelling.
        return found != files.end() ? new MemoryFileClass(found->second, found->first) : previous->Get_File(name);
    }
    void Return_File(FileClass* file) override
    {
        // Deletes the files made by Get_File above and hands the others back to the factory that
        // opened them.
        if (dynamic_cast<MemoryFileClass*>(file) != nullptr)
            delete file;
        else
            previous->Return_File(file);
    }
    std::map<std::string, std::string> files; // by lower-case name

private:
    FileFactoryClass* installed;
    FileFactoryClass* previous;
};

// Tests call doDrawModule themselves instead of running a client frame, so a module advances by
// exactly the steps a test asks for.
class VehicleDrawsGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        // The kinds have to be registered before the types are loaded, because the text names its
        // modules and each name is looked up in this registry.
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_DRAW);
        for (const ModuleKindBuild& build : clientModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_CLIENT_UPDATE);
        for (const char* pool : {"TestVehiclePhysics", "TestVehicleAI"})
            if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
                theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
        // The test class takes the name "PhysicsBehavior", so GpuTank gets it from ordinary type
        // text and the pivot test can cast the result of physicsOf and set its turning state.
        client.h.modules.registerModuleKind(&TestVehiclePhysics::createInstance, &createModuleDataOf<ModuleData>,
                                            MODULE_KIND_BEHAVIOR, "PhysicsBehavior", MODULE_IFACE_UPDATE);
        client.h.modules.registerModuleKind(&TestVehicleAI::createInstance, &createModuleDataOf<ModuleData>,
                                            MODULE_KIND_BEHAVIOR, "TestVehicleAI", 0);
        client.h.load(GpuLineTypes);
        TheThingClient = &client.client;
        // Made before the device starts, since the manager installs the texture loader.
        assets = new Y3DAssetManager;
        ASSERT_EQ(harness.Start(), "");
        files = std::make_unique<TreadFiles>();
        files->files["stripetank.y3d"] = stripeTankFile();
        files->files["stripe.tga"] = stripeTexture();
        // Loaded by file name here, so the model is already known when GpuTank is created and its
        // draw asks for "StripeTank".
        ASSERT_TRUE(assets->Load_3D_Assets("stripetank.y3d"));
        scope.data->cameraPitch = 37.5f;
        scope.data->cameraYaw = 0.0f;
        scope.data->cameraHeight = 310.0f;
        terrain = new PlaneTerrainObject(0.0f);
        TerrainLogic* const logicTerrain = TheTerrainLogic;
        // The terrain logic is out of the way from the making of the view until it is aimed, and
        // is put back straight afterwards for the objects the tests create.
        TheTerrainLogic = nullptr;
        view = std::make_unique<Y3DView>();
        view->setTerrainObject(terrain);
        view->init();
        view->setWidth(VIEW_WIDTH);
        view->setHeight(VIEW_HEIGHT);
        view->updatePivotHeight();
        view->setZoom(0.2f);
        view->setAngle(0.0f);
        // The probes lie at or within 5 units of (100, 50), so they fall near the middle of the
        // picture.
        view->lookAt({100.0f, 50.0f, 0.0f});
        // capture and measureStripe project their point before they render, so the camera's
        // matrices have to be current without waiting for a first frame.
        view->camera()->Validate_Transform();
        TheTerrainLogic = logicTerrain;
        scene = new SimpleSceneClass;
        // Has to be set before a test creates a drawable, because the draw modules add their
        // render objects to this scene.
        TheDrawModuleScene = scene;
    }
    void TearDown() override
    {
        // Drawables go first, while the scene and the assets their modules use still exist. Each
        // discard takes the head off the list, which ends the loop.
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        if (scene != nullptr)
            scene->Release_Ref();
        delete assets;
        files.reset();
        view.reset();
        if (terrain != nullptr)
            terrain->Release_Ref();
        TheThingClient = &client.h.client;
    }

    // Object and drawable get the same position, so a beam ends at the same point whichever of the
    // two it is measured from. At z 10 the middle between two posts is also at z 10.
    Object* post(float x, float y)
    {
        Object* object = client.h.create("GpuPost");
        object->getDrawable()->bindToObject(object);
        object->setPosition({x, y, 10.0f});
        object->getDrawable()->setPosition({x, y, 10.0f});
        return object;
    }
    template <class T>
    static T& draw(Drawable* drawable)
    {
        // Takes the first draw module. The beam, tracer and tank types each declare exactly one;
        // GpuPost has none and must not be passed here.
        auto* module = dynamic_cast<T*>(drawable->drawModulesWithoutPush()[0]);
        EXPECT_NE(module, nullptr);
        return *module;
    }
    // The scene over black and the colour read at the pixel `at` projects to.
    ShotColour capture(const char* label, const Coord3D& at)
    {
        PixelPoint computed{0, 0};
        // Projected before rendering; 0 is the result for a point that could be placed on the
        // screen.
        EXPECT_EQ(view->worldToScreen(&at, &computed), 0);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, *view->camera()); });
        EXPECT_EQ(shot.size(), static_cast<size_t>(VIEW_WIDTH) * VIEW_HEIGHT * 4);
        const ShotColour pixel = Shot_Pixel(shot, VIEW_WIDTH, VIEW_HEIGHT, computed.x, computed.y);
        std::cout << label << ": computed pixel (" << computed.x << ", " << computed.y << "), read (" << int(pixel.r)
                  << ", " << int(pixel.g) << ", " << int(pixel.b) << ")" << std::endl;
        return pixel;
    }
    static void expectColour(const ShotColour& pixel, int r, int g, int b, const char* label)
    {
        // A tolerance of 6 in 255 absorbs rounding in blending and filtering, yet is far below the
        // differences tested, such as 255 against 128.
        EXPECT_LE(std::abs(pixel.r - r), 6) << label;
        EXPECT_LE(std::abs(pixel.g - g), 6) << label;
        EXPECT_LE(std::abs(pixel.b - b), 6) << label;
    }

    // The mean x of the stripe's pixels in the row of the projected point, with that point.
    void measureStripe(const char* label, const Coord3D& at, int& computedX, double& measuredX)
    {
        PixelPoint computed{0, 0};
        EXPECT_EQ(view->worldToScreen(&at, &computed), 0);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, *view->camera()); });
        double sum = 0.0;
        int count = 0;
        for (int x = 0; x < VIEW_WIDTH; ++x) {
            const ShotColour pixel = Shot_Pixel(shot, VIEW_WIDTH, VIEW_HEIGHT, x, computed.y);
            // Yellow (255, 255, 0) passes; black and the dark blue (0, 0, 96) fail on red and
            // green. A filtered edge counts only when more than half yellow, which trims both
            // sides alike and leaves the mean in place.
            if (pixel.r > 128 && pixel.g > 128 && pixel.b < 96) {
                sum += x;
                ++count;
            }
        }
        computedX = computed.x;
        // No matching pixel gives -1 instead of a division by zero, and the EXPECT below then
        // fails with the label. Columns 158 to 161, for example, give 159.5.
        measuredX = count > 0 ? sum / count : -1.0;
        std::cout << label << ": the stripe computed at pixel (" << computed.x << ", " << computed.y << "), read at x "
                  << measuredX << " over " << count << " pixels" << std::endl;
        EXPECT_GT(count, 0) << label;
    }

    // The global data first: the client's logic harness then installs its own logic.
    SceneDataScope scope;
    ClientHarness client;
    GpuTest::DeviceLayerHarness harness;
    // The raw pointers here are released in TearDown, not by the fixture's destructor, because the
    // order matters between them.
    PlaneTerrainObject* terrain = nullptr;
    std::unique_ptr<Y3DView> view;
    Y3DAssetManager* assets = nullptr;
    SimpleSceneClass* scene = nullptr;
    std::unique_ptr<TreadFiles> files;
};

TEST_F(VehicleDrawsGpuTest, APivotStepMovesTheTreadStripe)
{
    client.h.logic.setLoadingGame(true);
    Object* tank = client.h.create("GpuTank");
    tank->getDrawable()->bindToObject(tank);
    auto& tankDraw = draw<Y3DTankDraw>(tank->getDrawable());
    Matrix3D placed;
    // The mesh then covers x 90 to 110 and y 40 to 60, so its u is x / 20 - 5: 0.25 at x 105 and 0
    // at x 100.
    placed.Set_Translation({90.0f, 40.0f, 0.0f});
    // The first draw sets the starting state with U still at 0; the pivot step later is measured
    // against it.
    tankDraw.doDrawModule(&placed);
    ASSERT_EQ(tankDraw.treads().count(), 1);
    int computed = 0;
    double measured = 0.0;
    // The probe's y of 50 is the middle of the tread, and its z of 0.5 is the height of the mesh,
    // so the row read runs across the tread itself.
    measureStripe("tread before pivoting", Coord3D{105.0f, 50.0f, 0.5f}, computed, measured);
    EXPECT_LE(std::abs(measured - computed), 1.0);

    auto* physics = dynamic_cast<TestVehiclePhysics*>(physicsOf(*tank));
    ASSERT_NE(physics, nullptr);
    // The turning state and a changed facing angle are both set before the second draw, which
    // makes that draw a pivot step.
    physics->turning = 1;
    tank->setFacingAngle(0.5f);
    tankDraw.doDrawModule(&placed);
    EXPECT_NEAR(tankDraw.treads().tread(0).u, 0.25f, 1e-6f) << "one pivot step of 7.5 per second";
    // The texture shows yellow where the mesh's u + 0.25 = 0.25, so at u 0, x 100. The stripe has
    // moved 5 units towards lower x from 105.
    measureStripe("tread after one pivot step (U + 0.25)", Coord3D{100.0f, 50.0f, 0.5f}, computed, measured);
    EXPECT_LE(std::abs(measured - computed), 1.0) << "the stripe now where the mesh's u is 0";
    client.h.logic.setLoadingGame(false);
}

TEST_F(VehicleDrawsGpuTest, ALaserReadsItsColourOnItsCentreLineAndNothingOnceSuperseded)
{
    // The posts are 80 units apart at the same y and z, so the beam's middle is (100, 50, 10), the
    // point probed below.
    Object* source = post(60.0f, 50.0f);
    Object* target = post(140.0f, 50.0f);
    Drawable* first = client.client.allocateDrawable(client.h.thing("GpuBeam"), 0);
    auto* firstUpdate = dynamic_cast<LaserUpdate*>(first->clientUpdateModules()[0]);
    ASSERT_NE(firstUpdate, nullptr);
    firstUpdate->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    // The beam's shared intensity follows the number of beams of its pair (here 1) by a tenth per update.
    for (int i = 0; i < 80; ++i)
        firstUpdate->clientUpdate();

    // Additive lines go through the sorting renderer, as in the game.
    const DeviceLayerHooks saved = RenderDevice::Get_Device_Layer_Hooks();
    DeviceLayerHooks hooks = saved;
    Install_Sorting_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    const Coord3D middle{100.0f, 50.0f, 10.0f};
    // Carries the settled beam state into the line object in the scene; without it capture would
    // render the line as it was before the updates.
    draw<Y3DLaserDraw>(first).doDrawModule(nullptr);
    expectColour(capture("laser", middle), 255, 64, 0, "the beam's own colour, added over black");

    // A second laser on the same pair: one of the two now owns the beam, the other is superseded.
    Drawable* second = client.client.allocateDrawable(client.h.thing("GpuBeam"), 0);
    auto* secondUpdate = dynamic_cast<LaserUpdate*>(second->clientUpdateModules()[0]);
    ASSERT_NE(secondUpdate, nullptr);
    secondUpdate->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    // Which of the two gives way is left to the update modules, so the test asks instead of
    // assuming. The ASSERT below then makes sure that one of them really is superseded.
    Drawable* superseded = secondUpdate->isDuplicateBeam() ? second : first;
    Drawable* owner = superseded == first ? second : first;
    ASSERT_TRUE(dynamic_cast<LaserUpdate*>(superseded->clientUpdateModules()[0])->isDuplicateBeam());
    // The width reaches the line in this call. If the first laser is the superseded one, its line
    // still has the width from the earlier draw and must drop to 0 here.
    draw<Y3DLaserDraw>(superseded).doDrawModule(nullptr);
    EXPECT_EQ(draw<Y3DLaserDraw>(superseded).line(0, 0)->Get_Width(), 0.0f);
    // The owner's line leaves the scene: only the superseded beam's line (width 0) is left.
    draw<Y3DLaserDraw>(owner).line(0, 0)->Remove_From_Scene();
    expectColour(capture("superseded laser", middle), 0, 0, 0, "a superseded beam draws nothing");
    RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
    RenderDevice::Set_Device_Layer_Hooks(saved);
}

TEST_F(VehicleDrawsGpuTest, ATracerHalfwayThroughItsFadeReadsHalfItsColour)
{
    Drawable* drawable = client.client.allocateDrawable(client.h.thing("GpuTracer"), 0);
    Matrix3D placed;
    // The tracer starts at x 80 and is 40 long, so the probe at x 100 is halfway along it.
    placed.Set_Translation({80.0f, 50.0f, 10.0f});
    drawable->setTransform(placed);
    auto& tracer = draw<Y3DTracerDraw>(drawable);
    tracer.setTracerParms(0.0f, 40.0f, 6.0f, RGBColor{1.0f, 0.5f, 0.25f}, 1.0f);
    // The fade is spread over the frames left, so this has to be set before the draw: with 2
    // frames left, one draw takes 1.0 / 2 and leaves 0.5.
    drawable->setExpirationFrame(client.h.frame() + 2);
    tracer.doDrawModule(&placed);
    EXPECT_FLOAT_EQ(tracer.opacity(), 0.5f) << "two frames left: half the opacity goes";
    // Half of (1, 0.5, 0.25) is (0.5, 0.25, 0.125), which times 255 is 127.5, 63.75 and 31.9,
    // rounded to 128, 64 and 32.
    expectColour(capture("tracer at half fade", Coord3D{100.0f, 50.0f, 10.0f}), 128, 64, 32,
                 "half the colour over black");
}

} // namespace vehicle_draws_gpu
