// The terrain's companions drawn on Mesa's CPU renderer under the validation layers, 320 x 240, a
// top-down camera over a flat 40 x 40 map, full white lighting:
// - a bib ("TBBib.tga", solid blue) and a highlighted bib ("TBRedBib.tga", solid red) read their
//   texture colours at their centres;
// - a prop (a red glowing model-writer cube) reads red at its projected centre;
// - a tree (a box crown textured with the solid green "Crown.tga" through the tree atlas, drawn by
//   the tree vertex shader) reads the green texel times its CPU light colour (white) at its
//   projected crown centre;
// - a waypoint line ("EXLaser.tga" white, additive over black) reads its colour (64, 128, 255) on its
//   centre line.
// Each probe prints its computed and read colour; pictures go to gpu-pictures/trees-props-*.png.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "BaseLib/File.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTreeDrawModuleData.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBibBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTreeBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DWaypointBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/ModelWriter/ModelWriter.h"

// A namespace of its own: the GPU suites share unity batches.
namespace trees_props_gpu {

// Renders a small scene off screen and compares single pixels with colours worked out from the
// scene's own art and lights. The fixture puts up the file factory, the asset manager, the device,
// the lights, the map and the camera, in that order. A test then places its objects, calls draw
// once and hands the read-back to probe, which projects a world point through the camera that
// rendered the picture. Several global pointers are swapped for the length of a test and have to
// be put back, since later tests in the same process share them.
constexpr int SHOT_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int SHOT_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr int32_t SIDE = 40;
constexpr int32_t BORDER = 4;
constexpr uint8_t HEIGHT = 20;
// One step of the byte height is 0.625 units: 20 x 0.625 = 12.5, the z at which the props, trees
// and probes of the first test are placed.
constexpr float GROUND = HEIGHT * 0.625f;

// One opaque colour over the whole image makes a probe independent of filtering and of the exact
// texture coordinates it lands on.
std::string solidTga(uint8_t r, uint8_t g, uint8_t b, uint32_t side)
{
    ArtWriter::TgaDescription description;
    description.width = description.height = side;
    description.fill = ArtWriter::Fill::Solid({r, g, b, 255});
    return ArtWriter::Write_Tga(description);
}

// A box mesh glowing in `colour` whatever the lights.
MeshDef glowingBox(const char* container, const char* name, const Vector3& centre, const Vector3& extent,
                   uint32_t colour)
{
    MeshDef mesh;
    mesh.Header.Name = name;
    mesh.Header.Container = container;
    mesh.Shape = Box_Shape(centre, extent);
    VertexMaterialDef material;
    material.Name = std::string(name) + "Material";
    // With ambient and diffuse at 0 only the emissive term is left, so a change of the fixture's
    // lights cannot change what the probe reads.
    material.Ambient[0] = material.Ambient[1] = material.Ambient[2] = 0;
    material.Diffuse[0] = material.Diffuse[1] = material.Diffuse[2] = 0;
    // Each cast keeps the low byte of the shifted value: 0xFFFF0000 >> 16 is 0xFFFF, cut to 255
    // for red, while green and blue come out as 0. The top byte is not used.
    material.Emissive[0] = static_cast<uint8_t>(colour >> 16);
    material.Emissive[1] = static_cast<uint8_t>(colour >> 8);
    material.Emissive[2] = static_cast<uint8_t>(colour);
    mesh.Chunks = {Material_Info_Chunk(1, 1, 1, 0), Container_Chunk(0x2A, {Vertex_Material_Chunk(material)}),
                   Shaders_Chunk({ShaderRecordDef{}}),
                   Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {0}), Mesh_Words_Chunk(0x3A, {0})})};
    return mesh;
}

// The art of this test from memory; every other name goes to the factory in place before (the
// shaders beside the program come through it).
class ArtFiles : public FileFactoryClass {
public:
    // The initialisers run before the body, so both pointers are taken while the earlier factory
    // is still in place. Were `previous` read after the assignment, Get_File could end up
    // forwarding to itself.
    ArtFiles() : installed(TheFileFactory), previous(&Current_File_Factory()) { TheFileFactory = this; }
    // Puts back the raw global as it was found, not `previous`. Factories of this kind therefore
    // have to be destroyed in the reverse order of their making.
    ~ArtFiles() override { TheFileFactory = installed; }
    // A copy would restore the global a second time when it is destroyed, so copying is ruled out.
    ArtFiles(const ArtFiles&) = delete;
    ArtFiles& operator=(const ArtFiles&) = delete;
    FileClass* Get_File(const char* name) override
    {
        // The asset manager asks for texture names in lower case.
        std::string key = name != nullptr ? name : "";
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char above 127 may hold.
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto found = files.find(key);
        if (found != files.end())
            return new Tests::MemoryFileClass(found->second, found->first);
        // The caller's own spelling is passed on, not the lower-case key; a null name also arrives
        // here unchanged, as long as no entry has an empty key.
        return previous->Get_File(name);
    }
    void Return_File(FileClass* file) override
    {
        // The dynamic type tells who made the file: memory files come from the new in Get_File and
        // are deleted here, the rest must go back to the factory that opened them.
        if (dynamic_cast<Tests::MemoryFileClass*>(file) != nullptr)
            delete file;
        else
            previous->Return_File(file);
    }
    // Only the requested name is folded to lower case, so an entry stored with a capital letter
    // would never be found.
    std::map<std::string, std::string> files; // by lower-case name

private:
    FileFactoryClass* installed;
    FileFactoryClass* previous;
};

// The game scene's order: the objects, then the tree buffer after the terrain; `line` draws a
// waypoint route last.
class CompanionScene final : public SimpleSceneClass {
public:
    void Customized_Render(RenderInfoClass& info) override
    {
        SimpleSceneClass::Customized_Render(info);
        BaseHeightMapRenderObjClass::drawTreeBuffer(info);
        if (line != nullptr)
            line->drawRoute(info, route);
    }
    // Borrowed from the test, where the buffer is a local. It has to be null again before that
    // local goes, because the scene lives until TearDown; null skips the route.
    Y3DWaypointBuffer* line = nullptr;
    Y3DWaypointBuffer::Route route;
};

// Tests that need ground call makeTerrain themselves. The waypoint test leaves it out, so its
// additive line falls on the black clear colour alone.
class TreesPropsGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        // In place before the asset manager and the device exist, and released after both, so that
        // a file either of them asks for can be answered throughout.
        art = std::make_unique<ArtFiles>();
        art->files["tbbib.tga"] = solidTga(0, 0, 255, 8);
        art->files["tbredbib.tga"] = solidTga(255, 0, 0, 8);
        art->files["exlaser.tga"] = solidTga(255, 255, 255, 8);
        ModelFileBuilder props;
        // The box is centred 5 above its own origin with an extent of 5, so it stands on the point
        // where the prop is placed and its top is 10 above it.
        props.Mesh(glowingBox("Rock", "CUBE", Vector3(0.0f, 0.0f, 5.0f), Vector3(5.0f, 5.0f, 5.0f), 0xFFFF0000u));
        art->files["rock.y3d"] = props.Bytes();
        ModelFileBuilder trees;
        // The crown carries no material or texture of its own; its colour comes from the texture
        // named in the tree's module data.
        MeshDef crown;
        crown.Header.Name = "CROWN";
        crown.Header.Container = "Pine";
        crown.Shape = Box_Shape(Vector3(0.0f, 0.0f, 5.0f), Vector3(8.0f, 8.0f, 5.0f));
        trees.Mesh(crown);
        art->files["pine.y3d"] = trees.Bytes();
        // Has to exist before the device starts, because the manager installs the texture loader.
        assets = std::make_unique<Y3DAssetManager>();
        // Nothing loads the two models explicitly. A name such as "Rock.CUBE" is looked up by the
        // part before the dot, which is why the entries above are called rock.y3d and pine.y3d.
        assets->Set_Load_On_Demand(true);
        harness = std::make_unique<GpuTest::DeviceLayerHarness>();
        ASSERT_EQ(harness->Start(), "");
        previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        // Each light is reset first, so that the single ambient term set below is the one setting
        // that differs from the defaults.
        for (TerrainLighting& light : global.currentTerrainLighting)
            light = TerrainLighting{};
        global.currentTerrainLighting[0].ambient = {1.0f, 1.0f, 1.0f};
        for (auto& day : global.terrainObjectsLighting)
            for (TerrainLighting& light : day)
                light = TerrainLighting{};
        // Objects are lit from the row of the current time of day, so the white light has to go
        // into that row to reach the tree.
        global.terrainObjectsLighting[global.timeOfDay][0].ambient = {1.0f, 1.0f, 1.0f};
        global.numberGlobalLights = 1;
        global.cpuTerrainLights = true;
        map = std::make_unique<WorldHeightMap>(SIDE, SIDE, BORDER);
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                map->setRawHeight(x, y, HEIGHT);
        map->setDrawSize(SIDE, SIDE);
        camera = new CameraClass();
        Matrix3D placement;
        placement.Set_Translation(Vector3(100.0f, 100.0f, 300.0f));
        camera->Set_Transform(placement);
        // The plane is 0.8 x 0.6 at distance 1, the 4:3 shape of the picture. From z 300 the
        // ground at 12.5 is 287.5 away, so the view covers 230 x 172.5 units, enough for the four
        // objects around (100, 100).
        camera->Set_View_Plane(Vector2(-0.4f, -0.3f), Vector2(0.4f, 0.3f));
        camera->Set_Clip_Planes(1.0f, 1000.0f);
        scene = new CompanionScene();
    }
    void TearDown() override
    {
        // Stays null in a test that never called makeTerrain.
        if (terrain != nullptr) {
            scene->Remove_Render_Object(terrain);
            // Makes the terrain let go of the map, which belongs to the fixture and not to the
            // terrain, before the last reference is given up.
            terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
            terrain->Release_Ref();
        }
        // TearDown also runs after a failed ASSERT in SetUp, when the scene and the camera have
        // not been made yet.
        if (scene != nullptr)
            scene->Release_Ref();
        if (camera != nullptr)
            camera->Release_Ref();
        TheWritableGlobalData = previousGlobal;
        // The reverse of the order in SetUp: the device goes first, then the manager, and the
        // files they read from last.
        harness.reset();
        assets.reset();
        art.reset();
    }
    // Needs the map, the camera and the scene from SetUp. The buffers are updated for the camera's
    // present position, so the camera should be moved before this call, not after it.
    void makeTerrain()
    {
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
        scene->Add_Render_Object(terrain);
        terrain->updateObjectBuffers(camera, true);
    }
    std::vector<uint8_t> draw(const std::string& name, const float clear[3])
    {
        const std::vector<uint8_t> shot = harness->Draw_And_Read(clear, [&] { YY3D::Render(*scene, *camera); });
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. For 320 x 240 the size is 307200 bytes.
        EXPECT_EQ(shot.size(), static_cast<size_t>(SHOT_WIDTH) * SHOT_HEIGHT * 4);
        Tests::Save_Shot(name, shot, SHOT_WIDTH, SHOT_HEIGHT);
        return shot;
    }
    // Maps -1..1 to pixels and turns y over, as rows count downwards. For the bib centre (65, 65,
    // 12.5) the x is -35 / 115 = -0.304, giving column 111, and the y is -35 / 86.25 = -0.406,
    // giving row 168.
    std::pair<int, int> pixelOf(const Vector3& world)
    {
        Vector3 ndc;
        camera->Project(ndc, world);
        return {static_cast<int>((ndc.X + 1.0f) * 0.5f * SHOT_WIDTH),
                static_cast<int>((1.0f - ndc.Y) * 0.5f * SHOT_HEIGHT)};
    }
    void probe(const std::vector<uint8_t>& shot, const Vector3& world, Tests::ShotColour expected,
               const std::string& what)
    {
        const auto [px, py] = pixelOf(world);
        const Tests::ShotColour read = Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, px, py);
        // Printed before the check, so the log holds both colours whether it passes or not.
        std::cout << what << " at pixel (" << px << ", " << py << "): computed (" << expected.r << ", " << expected.g
                  << ", " << expected.b << "), read (" << read.r << ", " << read.g << ", " << read.b << ")"
                  << std::endl;
        EXPECT_TRUE(Tests::Shot_Near(read, expected, 6, what));
    }

    GlobalData global;
    GlobalData* previousGlobal = nullptr;
    std::unique_ptr<ArtFiles> art;
    std::unique_ptr<Y3DAssetManager> assets;
    std::unique_ptr<GpuTest::DeviceLayerHarness> harness;
    std::unique_ptr<WorldHeightMap> map;
    CameraClass* camera = nullptr;
    CompanionScene* scene = nullptr;
    HeightMapRenderObjClass* terrain = nullptr;
};

void bibCorners(Vector3 corners[4], float x0, float y0, float x1, float y1)
{
    // Half a unit above the ground, z 13, so the corners do not share a plane with the terrain.
    // They run counter-clockwise seen from above, starting at (x0, y0).
    const float z = GROUND + 0.5f;
    corners[0] = Vector3(x0, y0, z);
    corners[1] = Vector3(x1, y0, z);
    corners[2] = Vector3(x1, y1, z);
    corners[3] = Vector3(x0, y1, z);
}

TEST_F(TreesPropsGpuTest, BibsPropAndTreeShowTheirColours)
{
    makeTerrain();
    Vector3 corners[4];
    bibCorners(corners, 50.0f, 50.0f, 80.0f, 80.0f);
    // The last argument chooses the texture: false gives the plain bib, true the highlighted one.
    // The ids differ so that the second bib stands beside the first.
    terrain->addBib(corners, static_cast<ObjectID>(1), false);
    bibCorners(corners, 120.0f, 50.0f, 150.0f, 80.0f);
    terrain->addBib(corners, static_cast<ObjectID>(2), true);
    terrain->addProp(1, Coord3D{65.0f, 140.0f, GROUND}, 0.0f, 1.0f, "Rock.CUBE");

    // The tree atlas reads the crown texture through the game file system.
    Tests::TempFolder folder;
    std::filesystem::create_directories(folder.path("Art/Terrain"));
    ASSERT_TRUE(ArtWriter::Write_File(folder.path("Art/Terrain/Crown.tga"), solidTga(0, 255, 0, 64)));
    Y3DTreeDrawModuleData pine;
    pine.modelName = "Pine.CROWN";
    pine.textureName = "Crown.tga";
    terrain->addTree(static_cast<DrawableID>(5), Coord3D{135.0f, 140.0f, GROUND}, 1.0f, 0.0f, 0.0f, &pine);
    Y3DTreeBuffer& trees = *terrain->getTreeBuffer();
    {
        // These three are locals of this block, so the atlas is built while the globals point at
        // them, and the globals are cleared before the objects go.
        LocalFileSystem local(folder.path());
        ArchiveFileSystem archives;
        FileSystem files;
        TheLocalFileSystem = &local;
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
        trees.buildTextureAtlas();
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }
    // Checked ahead of the drawing, so that a missing shader or atlas is reported as such and not
    // as a wrong pixel later.
    ASSERT_TRUE(trees.hasVertexShader()) << "the tree vertex shader compiles";
    ASSERT_NE(trees.peekAtlas(), nullptr);
    ASSERT_EQ(trees.getType(0).tileCount, 1);
    const float clear[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot = draw("trees-props-companions", clear);
    EXPECT_GT(trees.getIndexCount(0), 0) << "the tree was filled into the buffers";
    probe(shot, Vector3(65.0f, 65.0f, GROUND), {0, 0, 255}, "bib (TBBib.tga)");
    probe(shot, Vector3(135.0f, 65.0f, GROUND), {255, 0, 0}, "highlighted bib (TBRedBib.tga)");
    // The probe is 10 above the ground, at the height of the box's top, because that is the
    // surface a camera looking down sees.
    probe(shot, Vector3(65.0f, 140.0f, GROUND + 10.0f), {255, 0, 0}, "prop (red cube)");
    // Ambient 1: the CPU light is white, the texel green.
    const uint32_t light =
        Y3DTreeBuffer::shade(Y3DTreeBuffer::objectLights(), Vector3(0, 0, 1), nullptr, Vector3(0, 0, 0));
    // Green is bits 8 to 15 of the packed light. A white light gives 255 there, so (0, 255, 0) is
    // expected; red and blue stay 0 because the texel has none.
    probe(shot, Vector3(135.0f, 140.0f, GROUND + 10.0f), {0, static_cast<int>((light >> 8) & 0xFFu), 0},
          "tree crown (Crown.tga x CPU light)");
}

TEST_F(TreesPropsGpuTest, AWaypointLineShowsItsColourAdditively)
{
    // Closer, so the line (1.5 units wide) covers several pixels.
    Matrix3D placement;
    // The line lies at z 10, 50 units below this camera, where the view is 40 units wide: 8 pixels
    // a unit, so the 1.5 unit line covers about 12 rows.
    placement.Set_Translation(Vector3(100.0f, 100.0f, 60.0f));
    camera->Set_Transform(placement);
    // Additive lines go through the sorting renderer, as in the game.
    const DeviceLayerHooks saved = RenderDevice::Get_Device_Layer_Hooks();
    // The changes go into a copy, which leaves `saved` as the exact state to restore.
    DeviceLayerHooks hooks = saved;
    Install_Sorting_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    Y3DWaypointBuffer waypoints;
    scene->line = &waypoints;
    scene->route.points = {Vector3(80.0f, 100.0f, 10.0f), Vector3(120.0f, 100.0f, 10.0f)};
    const float clear[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot = draw("trees-props-waypoint-line", clear);
    // The scene outlives `waypoints`, so the pointer is dropped as soon as the picture is taken.
    scene->line = nullptr;
    // The hooks are global and the next test would inherit them. The checks since they were
    // installed are EXPECTs, so a failing one cannot return early and skip this.
    RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
    RenderDevice::Set_Device_Layer_Hooks(saved);
    // (0.25, 0.5, 1.0) x the white laser texel, added to black.
    probe(shot, Vector3(100.0f, 100.0f, 10.0f), {64, 128, 255}, "waypoint line (EXLaser.tga, additive)");
}

} // namespace trees_props_gpu
