// The tree buffer: types and their limits, the placement grid, the buffer pairs, removal, the save;
// and its motion: bending, toppling in and out of fog, the sway channels and the animation steps.
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Tests/GameEngineDevice/Y3DDevice/TreeFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Tests;

namespace {

// Google Test builds a new fixture for each test, so each one starts from its own TreeWorld with
// an empty buffer, a fresh recording back end and black object lights. Nothing carries over from
// one test to the next.
class TreeBufferTest : public ::testing::Test, public TreeWorld {};
using TreeMotionTest = TreeBufferTest;

Coord3D at(float x, float y, float z = 0.0f)
{
    return Coord3D{x, y, z};
}
DrawableID id(int n)
{
    return static_cast<DrawableID>(n);
}

TEST_F(TreeBufferTest, TypesAreSharedByModelAndTextureAndLimited)
{
    // Names are compared without regard to case: oakAgain joins type 0, while pine makes type 1
    // because its texture differs, and wrapped makes type 2 because its model differs. The unknown
    // mesh adds neither a tree nor a type, so five calls leave four trees and three types.
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    auto oakAgain = treeData("tree.crown", "OAK.TGA");
    auto pine = treeData("Tree.CROWN", "Pine.tga");
    auto wrapped = treeData("TreeLod", "Pine.tga");
    auto missing = treeData("Tree.NOTHING", "Oak.tga");
    buffer->addTree(id(1), at(10, 10), 1.0f, 0.0f, 0.0f, oak.get());
    buffer->addTree(id(2), at(20, 10), 1.0f, 0.0f, 0.0f, oakAgain.get());
    buffer->addTree(id(3), at(30, 10), 1.0f, 0.0f, 0.0f, pine.get());
    buffer->addTree(id(4), at(40, 10), 1.0f, 0.0f, 0.0f, wrapped.get());
    buffer->addTree(id(5), at(50, 10), 1.0f, 0.0f, 0.0f, missing.get());
    // Stops here on a wrong count, because the lines below index the trees and types directly.
    // Indexes follow the order of adding, not the drawable id: getTree(1) is the tree with id 2.
    ASSERT_EQ(buffer->getTreeCount(), 4);
    EXPECT_EQ(buffer->getTypeCount(), 3);
    EXPECT_EQ(buffer->getTree(1).type, 0);
    EXPECT_EQ(buffer->getTree(2).type, 1);
    // The wrapper's first sub-object sits on the turret bone: its translation is the offset.
    const Y3DTreeBuffer::TreeType& lod = buffer->getType(2);
    EXPECT_NE(lod.mesh, nullptr);
    EXPECT_GT(lod.offset.Length(), 0.0f);

    // 64 types at most.
    std::vector<std::unique_ptr<Y3DTreeDrawModuleData>> many;
    // One model under 70 different texture names asks for 70 new types. Three exist already, so
    // the first 61 of them fill the table up to 64 and the last 9 find no room.
    for (int i = 0; i < 70; ++i)
        many.push_back(treeData("Tree.CROWN", ("T" + std::to_string(i) + ".tga").c_str()));
    for (auto& data : many)
        buffer->addTree(id(9), at(5, 5), 1.0f, 0.0f, 0.0f, data.get());
    EXPECT_EQ(buffer->getTypeCount(), 64);
}

TEST_F(TreeBufferTest, TheFourThousandAndFirstTreeIsDroppedAndBadPositionsRefused)
{
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    // A coordinate that is not finite refuses the whole tree. NaN is tried in x and infinity in y,
    // so both kinds of value and both axes are covered.
    const float nan = std::nanf("");
    buffer->addTree(id(1), at(nan, 0), 1.0f, 0.0f, 0.0f, oak.get());
    buffer->addTree(id(1), at(0, INFINITY), 1.0f, 0.0f, 0.0f, oak.get());
    EXPECT_EQ(buffer->getTreeCount(), 0);
    // The modulo keeps x between 0 and 990, inside the buffer's area, so position is no reason for
    // a refusal. The trees share one id and many share a spot, which shows that duplicates are
    // kept as separate trees and that the count alone stops the last one.
    for (int i = 0; i < 4001; ++i)
        buffer->addTree(id(1), at(static_cast<float>(i % 100) * 10.0f, 0.0f), 1.0f, 0.0f, 0.0f, oak.get());
    EXPECT_EQ(buffer->getTreeCount(), 4000);
}

TEST_F(TreeBufferTest, PlacementGridCellsAndDegenerateAreas)
{
    struct Case {
        float x, y, minX, minY, maxX, maxY;
        // Row times 100 plus column, with the row taken from y and the column from x, over a grid
        // of 100 by 100 cells.
        int32_t cell;
    };
    // Points on or past an edge are clamped to the nearest cell: x = -50 gives column 0 and y =
    // 2000 gives row 99. The third case also pins the scale: cells exactly 10 units wide would put
    // y = 10 in row 1, but row 0 is expected. An area without size gives cell 0 instead of a
    // division by zero.
    const Case cases[] = {
        {0, 0, 0, 0, 1000, 1000, 0},
        {1000, 1000, 0, 0, 1000, 1000, 99 * 100 + 99},
        {505, 10, 0, 0, 1000, 1000, 0 * 100 + 50},
        {-50, 2000, 0, 0, 1000, 1000, 99 * 100 + 0},
        {500, 500, 0, 0, 0, 0, 0},       // empty area
        {500, 500, 1000, 1000, 0, 0, 0}, // inverted area
    };
    for (const Case& c : cases)
        EXPECT_EQ(Y3DTreeBuffer::gridCell(c.x, c.y, c.minX, c.minY, c.maxX, c.maxY), c.cell) << c.x << "," << c.y;

    // Only trees that can react go into the grid: MoveOutwardTime above 2 or DoTopple.
    auto still = treeData("Tree.CROWN", "A.tga", 2);
    auto bends = treeData("Tree.CROWN", "B.tga", 3);
    auto topples = treeData("Tree.CROWN", "C.tga", 1, true);
    buffer->addTree(id(1), at(5, 5), 1.0f, 0.0f, 0.0f, still.get());
    buffer->addTree(id(2), at(5, 5), 1.0f, 0.0f, 0.0f, bends.get());
    buffer->addTree(id(3), at(5, 5), 1.0f, 0.0f, 0.0f, topples.get());
    // The head and the links hold tree indexes, with the newest tree first: cell 0 leads to tree
    // 2, then tree 1, then the end. -1 marks the end of a chain and is also what tree 0 holds,
    // which was never linked in.
    EXPECT_EQ(buffer->getCellHead(0), 2);
    EXPECT_EQ(buffer->getTree(2).nextInCell, 1);
    EXPECT_EQ(buffer->getTree(1).nextInCell, -1);
    EXPECT_EQ(buffer->getTree(0).nextInCell, -1);
}

TEST_F(TreeBufferTest, BigMeshesFillTwoPairsTwoEach)
{
    // Each mesh has 6,667 separate triangles, so 20,001 vertices. Two fit in a pair (40,002) and a
    // third (60,003) must open the next one, so the expected split depends on the pair's capacity
    // lying between those two sums.
    auto big = treeData("Tree.BIG", "Oak.tga");
    for (int i = 0; i < 4; ++i)
        buffer->addTree(static_cast<DrawableID>(i + 1), at(100.0f * static_cast<float>(i), 0), 1.0f, 0.0f, 0.0f,
                        big.get());
    showAll();
    buffer->fillBuffers();
    EXPECT_EQ(buffer->getTree(0).buffer, 0);
    EXPECT_EQ(buffer->getTree(1).buffer, 0);
    EXPECT_EQ(buffer->getTree(2).buffer, 1);
    EXPECT_EQ(buffer->getTree(3).buffer, 1);
    EXPECT_EQ(buffer->getVertexCount(0), 2 * 20001);
    EXPECT_EQ(buffer->getVertexCount(1), 2 * 20001);
    // A pair that received no trees can still be asked for its count and answers 0.
    EXPECT_EQ(buffer->getVertexCount(2), 0);
    ASSERT_EQ(buffer->getBatches().size(), 2u);
    EXPECT_EQ(buffer->getBatches()[1].buffer, 1);
    // The triangles share no vertices, so a tree has as many indices as vertices. The batch for
    // pair 1 therefore covers both of its trees in a single draw.
    EXPECT_EQ(buffer->getBatches()[1].indexCount, 2 * 20001);
}

TEST_F(TreeBufferTest, VerticesCarryPlacementChannelAndLight)
{
    // Set before the buffers are filled, because the light is baked into the vertex colour. The
    // conversion cuts off and does not round: 0.25 x 255 = 63.75 becomes 63 (3F) and 0.5 x 255 =
    // 127.5 becomes 127 (7F), under a full alpha byte.
    global.terrainObjectsLighting[global.timeOfDay][0].ambient = {0.25f, 0.5f, 0.0f};
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    // Rotated a quarter turn, scale 2, at (100, 200, 30).
    buffer->addTree(id(7), at(100, 200, 30), 2.0f, 1.5707964f, 0.0f, oak.get());
    showAll();
    buffer->fillBuffers();
    const Y3DTreeBuffer::TreeType& type = buffer->getType(0);
    const Y3DTreeBuffer::Vertex* v = vertices(0);
    for (int32_t i = 0; i < type.vertexCount; ++i) {
        const Vector3& p = type.vertices[i];
        // A quarter turn takes (x, y) to (-y, x); scale comes next and the position last. Indexing
        // from 0 works because the single tree sits at the start of pair 0.
        EXPECT_NEAR(v[i].x, -p.Y * 2.0f + 100.0f, 1e-3f);
        EXPECT_NEAR(v[i].y, p.X * 2.0f + 200.0f, 1e-3f);
        EXPECT_NEAR(v[i].z, p.Z * 2.0f + 30.0f, 1e-3f);
        // The normal's fields do not hold a normal here. nx carries the sway channel, ny stays 1
        // even though the tree's scale is 2, and nz carries the height of the trunk base, the 30
        // passed to addTree.
        EXPECT_EQ(v[i].nx, static_cast<float>(buffer->getTree(0).swayChannel));
        EXPECT_EQ(v[i].ny, 1.0f);
        EXPECT_EQ(v[i].nz, 30.0f);
        // Ambient only (the diffuse lights are black): 0.25 -> 63, 0.5 -> 127.
        EXPECT_EQ(v[i].diffuse, 0xFF3F7F00u);
    }
}

TEST_F(TreeBufferTest, RemovalUnderFootprintMarksAndRebuilds)
{
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    buffer->addTree(id(1), at(100, 100), 1.0f, 0.0f, 0.0f, oak.get());
    buffer->addTree(id(2), at(130, 100), 1.0f, 0.0f, 0.0f, oak.get());
    buffer->addTree(id(3), at(300, 100), 1.0f, 0.0f, 0.0f, oak.get());
    showAll();
    buffer->fillBuffers();
    EXPECT_EQ(buffer->getVertexCount(0), 3 * 8);
    // A 20 x 20 box at (100, 100) covers the first trunk; the second (radius 14 at x = 130) begins
    // at 116, past the box's edge at 110.
    buffer->removeTreesUnderFootprint(at(100, 100), GeometryInfo(GEOMETRY_BOX, false, 10.0f, 10.0f, 10.0f), 0.0f);
    // Removal marks the tree's type with -2 and leaves its slot in place, so the indexes of the
    // other trees stay valid and the count is still 3 at the end. The vertices go away at the next
    // fill, which also sets the tree's pair to -1.
    EXPECT_EQ(buffer->getTree(0).type, -2);
    EXPECT_EQ(buffer->getTree(1).type, 0);
    EXPECT_EQ(buffer->getTree(2).type, 0);
    EXPECT_TRUE(buffer->needsRebuild());
    buffer->fillBuffers();
    EXPECT_EQ(buffer->getVertexCount(0), 2 * 8);
    EXPECT_EQ(buffer->getTree(0).buffer, -1);
    EXPECT_EQ(buffer->getTreeCount(), 3);
}

// Tree textures in a game folder: "Art/Terrain/Oak.tga" (one tile), "Art/Terrain/Big.tga" (2 x 2
// tiles), and a ready-made "Art/Textures/Pine_tree.dds" beside "Art/Terrain/Pine.tga".
class TreeAtlasTest : public TreeBufferTest {
protected:
    // The files are written before the global pointers are set, and the pointers lead to members
    // of this fixture. Code that opens files by name through TheFileSystem then finds them in the
    // temporary folder.
    TreeAtlasTest()
    {
        std::filesystem::create_directories(folder.path("Art/Terrain"));
        std::filesystem::create_directories(folder.path("Art/Textures"));
        write("Art/Terrain/Oak.tga", 64);
        write("Art/Terrain/Big.tga", 128);
        write("Art/Terrain/Pine.tga", 64);
        write("Art/Textures/Pine_tree.dds", 64);
        TheLocalFileSystem = &local;
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
    }
    // The globals are cleared in the destructor's body, before the members they point to are
    // destroyed. The base class releases the tree buffer later still, when no file system is set.
    ~TreeAtlasTest() override
    {
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }
    // A fatal assertion returns from the function it stands in, so it needs a void function and
    // cannot stand in the constructor itself. A failed write is reported, but the constructor goes
    // on with the next file.
    void write(const char* name, uint32_t side)
    {
        ArtWriter::TgaDescription description;
        description.width = description.height = side;
        description.fill = ArtWriter::Fill::Solid({0, 200, 0, 255});
        ASSERT_TRUE(ArtWriter::Write_File(folder.path(name), ArtWriter::Write_Tga(description)));
    }
    // Members are built in the order they are declared, and local takes its path from folder, so
    // folder must stay above it.
    Tests::TempFolder folder;
    LocalFileSystem local{folder.path()};
    ArchiveFileSystem archives;
    FileSystem files;
};

TEST_F(TreeAtlasTest, SharedTextureNamesShareABlockAndReadyMadeTexturesGetASlotAndBatch)
{
    // The order of adding fixes the type numbers used below: big is 0, oak 1, oakLod 2 and pine 3.
    // A new tree type has to be added after these or the expectations shift.
    auto big = treeData("Tree.CROWN", "Big.tga");
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    auto oakLod = treeData("TreeLod", "OAK.tga");
    auto pine = treeData("Tree.CROWN", "Pine.tga");
    buffer->addTree(id(1), at(10, 10), 1.0f, 0.0f, 0.0f, big.get());
    buffer->addTree(id(2), at(20, 10), 1.0f, 0.0f, 0.0f, oak.get());
    buffer->addTree(id(3), at(30, 10), 1.0f, 0.0f, 0.0f, oakLod.get());
    buffer->addTree(id(4), at(40, 10), 1.0f, 0.0f, 0.0f, pine.get());
    buffer->buildTextureAtlas();
    ASSERT_NE(buffer->peekAtlas(), nullptr);
    EXPECT_EQ(buffer->getAtlasSize(), 8 * 64);
    // The 2 x 2 block is placed first, at the top left; the one-tile block beside it.
    EXPECT_EQ(buffer->getType(0).tilesPerSide, 2);
    EXPECT_EQ(buffer->getType(0).tileCount, 4);
    EXPECT_EQ(buffer->getType(0).atlasX, 0);
    EXPECT_EQ(buffer->getType(1).tileCount, 1);
    // The 2 x 2 block is 2 x 64 = 128 pixels wide, so the next block in the same row starts at x =
    // 128.
    EXPECT_EQ(buffer->getType(1).atlasX, 128);
    EXPECT_EQ(buffer->getType(1).atlasY, 0);
    // The same texture name (any case): no tiles of its own, the same block.
    EXPECT_EQ(buffer->getType(2).tileCount, 0);
    EXPECT_EQ(buffer->getType(2).atlasX, buffer->getType(1).atlasX);
    EXPECT_EQ(buffer->getType(2).atlasY, buffer->getType(1).atlasY);
    // The ready-made texture: slot 1, no tiles, a batch of its own.
    EXPECT_NE(buffer->getType(3).ownTexture, nullptr);
    EXPECT_EQ(buffer->getType(3).textureSlot, 1);
    EXPECT_EQ(buffer->getType(3).tileCount, 0);
    EXPECT_EQ(buffer->getTextureSlotCount(), 2);
    showAll();
    buffer->fillBuffers();
    ASSERT_EQ(buffer->getBatches().size(), 2u);
    // A null texture in a batch stands for the atlas. The big, oak and oakLod trees share it with
    // 8 vertices each, so the batch holds 24, and the pine's batch starts at vertex 24 of the same
    // pair.
    EXPECT_EQ(buffer->getBatches()[0].texture, nullptr);
    EXPECT_EQ(buffer->getBatches()[0].vertexCount, 3 * 8);
    EXPECT_EQ(buffer->getBatches()[1].texture, buffer->getType(3).ownTexture);
    EXPECT_EQ(buffer->getBatches()[1].firstVertex, 3 * 8);
}

// The sway vertex shader (its source "shaders/sm4/Trees.vs.hlsl" in the game folder) is bound at
// every draw of the trees: applying the tree vertex buffer switches to its format and unbinds any
// vertex shader, so the shader must come after the buffer is applied.
TEST_F(TreeAtlasTest, EveryTreeDrawRunsWithTheSwayShaderBound)
{
    std::filesystem::create_directories(folder.path("shaders/sm4"));
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // createDeviceResources looks for the shader.
    std::ofstream(folder.path("shaders/sm4/Trees.vs.hlsl")) << "// sway\n";
    // The address of this int serves as a unique shader pointer: the back end hands it out, and
    // the loop below compares it with what was bound. It must outlive the draw, and nothing here
    // reads it as a shader.
    int shaderHandle = 0;
    backend.vertexShaderToMake = reinterpret_cast<CoreVertexShader*>(&shaderHandle);
    buffer->createDeviceResources();
    ASSERT_TRUE(buffer->hasVertexShader());
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    buffer->addTree(id(1), at(300, 300), 1.0f, 0.0f, 0.0f, oak.get());
    buffer->addTree(id(2), at(320, 300), 1.0f, 0.0f, 0.0f, oak.get());
    CameraClass* camera = new CameraClass();
    camera->Set_View_Plane(1.0f, 1.0f);
    camera->Set_Clip_Planes(1.0f, 10000.0f);
    Matrix3D eye;
    Matrix3D::Look_At(eye, Vector3(300.0f, 100.0f, 200.0f), Vector3(300.0f, 300.0f, 0.0f), 0.0f);
    camera->Set_Transform(eye);
    showAll();
    // Clears what setup recorded, so the draw count and the bound shader below come from drawTrees
    // alone.
    backend.calls.clear();
    buffer->requestDraw();
    buffer->drawTrees(camera, nullptr);
    camera->Release_Ref();

    // Replays the recorded calls in order and keeps the last shader set, so each draw is checked
    // against the state it ran with. Looking only for a bind somewhere in the list would miss a
    // later unbind.
    const void* bound = nullptr;
    int draws = 0;
    for (const RecordedCall& call : backend.calls) {
        if (call.slot == 48) // Set_Vertex_Shader
            bound = call.pointer;
        if (call.slot == 46) { // Draw_Indexed_Primitive
            ++draws;
            EXPECT_EQ(bound, &shaderHandle) << "draw " << draws << " without the sway shader";
        }
    }
    EXPECT_EQ(draws, 1) << "both trees in one batch";
    EXPECT_EQ(bound, nullptr) << "the shader is unbound after the trees";
}

TEST_F(TreeBufferTest, NoTreesMakeNoBatch)
{
    buffer->fillBuffers();
    EXPECT_TRUE(buffer->getBatches().empty());
    EXPECT_EQ(buffer->getIndexCount(0), 0);
}

TEST_F(TreeBufferTest, SaveLoadSaveKeepsTheTreeState)
{
    auto oak = treeData("Tree.CROWN", "Oak.tga", 1, true);
    buffer->addTree(id(4), at(100, 200, 5), 1.5f, 0.7f, 0.0f, oak.get());
    buffer->addTree(id(5), at(300, 200, 5), 0.5f, -0.2f, 0.0f, oak.get());
    Y3DTreeBuffer::Tree& second = buffer->getTree(1);
    second.toppleState = Y3DTreeBuffer::TOPPLE_DOWN;
    second.fallAngle = 1.25f;
    second.toppleDirection = {0.0f, 1.0f, 0.0f};
    // Turning by -1.25 about x tips the upright axis towards +y, which agrees with the fall angle
    // and the topple direction set above.
    second.toppleTransform.In_Place_Pre_Rotate_X(-1.25f);
    second.toppleTransform.Set_Translation(Vector3(300.0f, 200.0f, 5.0f));
    second.sinkFrames = 12;

    // The load goes into the same buffer, which still holds both trees, so a count of 2 afterwards
    // shows that loading replaces the trees and does not append. Equal bytes show that what was
    // saved survives a round trip; the single fields checked below add what byte equality cannot
    // show.
    SaveMemoryXfer first;
    buffer->xfer(first);
    LoadMemoryXfer load(first.bytes());
    buffer->xfer(load);
    SaveMemoryXfer again;
    buffer->xfer(again);
    EXPECT_EQ(first.bytes(), again.bytes());
    ASSERT_EQ(buffer->getTreeCount(), 2);
    const Y3DTreeBuffer::Tree& loaded = buffer->getTree(1);
    EXPECT_EQ(loaded.toppleState, Y3DTreeBuffer::TOPPLE_DOWN);
    EXPECT_EQ(loaded.scale, 0.5f);
    EXPECT_EQ(loaded.sin, std::sin(-0.2f));
    EXPECT_EQ(loaded.sinkFrames, 12u);
    EXPECT_EQ(loaded.toppleTransform.Get_Translation().X, 300.0f);
    EXPECT_EQ(loaded.drawableId, static_cast<DrawableID>(5));
}

TEST_F(TreeBufferTest, ASavedCountBeyondTheBytesIsRefused)
{
    SaveMemoryXfer save;
    XferVersion version = 1;
    save.xferVersion(version, 1);
    // The stream ends right after this count, so not one of the 1,000 trees has any data behind
    // it. The loader must refuse the number itself.
    int32_t count = 1000;
    save.xferInt(count);
    LoadMemoryXfer load(save.bytes());
    // Caught by hand because the value of the thrown status matters, which EXPECT_THROW would not
    // check.
    try {
        buffer->xfer(load);
        FAIL() << "loaded";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }
}

// ---- motion ----

// Movers: a car (radius 5, crusher level 0) and a tank (crusher level 2), facing +x.
class TreeMoverTest : public TreeMotionTest {
protected:
    TreeMoverTest()
    {
        logic.load("Object Car\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n"
                   "  GeometryHeight = 4\nEnd\n"
                   "Object Tank\n  KindOf = VEHICLE\n  CrusherLevel = 2\n  Geometry = CYLINDER\n"
                   "  GeometryMajorRadius = 5\n  GeometryHeight = 4\nEnd\n");
    }
    // Each call creates a new object, and the tree remembers which mover pushed it last. Tests of
    // the repeat rule must therefore keep one object, while a second call stands for a different
    // car.
    Object* mover(const char* type, float x, float y)
    {
        Object* object = logic.create(type);
        object->setPosition(Coord3D{x, y, 0.0f});
        object->setFacingAngle(0.0f);
        return object;
    }
    Tests::LogicTestHarness logic;
};

TEST_F(TreeMoverTest, OnlyTreesWithMoveOutwardTimeAboveTwoOrToppleReact)
{
    auto two = treeData("Tree.CROWN", "A.tga", 2);
    auto three = treeData("Tree.CROWN", "B.tga", 3);
    buffer->addTree(id(1), at(100, 105), 1.0f, 0.0f, 0.0f, two.get());
    buffer->addTree(id(2), at(100, 105), 1.0f, 0.0f, 0.0f, three.get());
    buffer->addTree(id(3), at(100, 95), 1.0f, 0.0f, 0.0f, three.get());
    buffer->reactToMover(*mover("Car", 100, 100));
    EXPECT_EQ(buffer->getTree(0).pushSpeed, 0.0f);
    // The speed is one over MoveOutwardTime, here 1 / 3, so the bend is complete after three
    // frames.
    EXPECT_NEAR(buffer->getTree(1).pushSpeed, 1.0f / 3.0f, 1e-6f);
    // Turned a quarter away from the heading: left of it to +y, right of it to -y.
    EXPECT_EQ(buffer->getTree(1).pushDirX, 0.0f);
    EXPECT_EQ(buffer->getTree(1).pushDirY, 1.0f);
    EXPECT_EQ(buffer->getTree(2).pushDirY, -1.0f);
    EXPECT_TRUE(buffer->needsRefresh());

    // Still bent (fraction not 0): another pass leaves it on its way back.
    Y3DTreeBuffer::Tree& bent = buffer->getTree(1);
    // 0.5 and -0.25 describe a tree halfway back to upright. The pass below uses a new car, so it
    // is the bend that prevents the push and not the rule about the same car.
    bent.pushFraction = 0.5f;
    bent.pushSpeed = -0.25f;
    buffer->reactToMover(*mover("Car", 100, 100));
    EXPECT_EQ(bent.pushSpeed, -0.25f);
    // Upright again but pushed by the same car within 3 frames: not pushed again.
    bent.pushFraction = 0.0f;
    bent.pushSpeed = 0.0f;
    Object* car = mover("Car", 100, 100);
    buffer->reactToMover(*car);
    ASSERT_NEAR(bent.pushSpeed, 1.0f / 3.0f, 1e-6f);
    // Speed and fraction are both 0 again and one frame passes, so the memory of this car is all
    // that can hold back a second push. No animation step runs here, so the fraction stays at 0.
    bent.pushSpeed = 0.0f;
    logic.runFrame();
    buffer->reactToMover(*car);
    EXPECT_EQ(bent.pushSpeed, 0.0f);
}

TEST_F(TreeMoverTest, ACrusherTopplesAToppleTreeAwayFromItself)
{
    auto topples = treeData("Tree.CROWN", "Oak.tga", 1, true);
    buffer->addTree(id(1), at(104, 103), 1.0f, 0.0f, 0.0f, topples.get());
    buffer->reactToMover(*mover("Car", 100, 100));
    EXPECT_EQ(buffer->getTree(0).toppleState, Y3DTreeBuffer::TOPPLE_UPRIGHT) << "crusher level 0";
    buffer->reactToMover(*mover("Tank", 100, 100));
    const Y3DTreeBuffer::Tree& tree = buffer->getTree(0);
    EXPECT_EQ(tree.toppleState, Y3DTreeBuffer::TOPPLE_FALLING);
    // The tree stands at (4, 3) from the tank, a distance of 5, so the direction away from it is
    // (4 / 5, 3 / 5).
    EXPECT_NEAR(tree.toppleDirection.x, 0.8f, 1e-6f);
    EXPECT_NEAR(tree.toppleDirection.y, 0.6f, 1e-6f);
    // MinimumToppleSpeed 0.5 x InitialVelocityPercent 0.2; x InitialAccelPercent 0.01.
    EXPECT_NEAR(tree.toppleVelocity, 0.1f, 1e-6f);
    EXPECT_NEAR(tree.toppleAcceleration, 0.005f, 1e-7f);
    EXPECT_EQ(tree.toppleTransform.Get_Translation().X, 104.0f);
    // Out of reach (radius 5 + 7): nothing.
    auto other = treeData("Tree.CROWN", "Elm.tga", 1, true);
    buffer->addTree(id(2), at(113, 100), 1.0f, 0.0f, 0.0f, other.get());
    // The tree is 13 units away and the reach is 12, so it just misses.
    buffer->reactToMover(*mover("Tank", 100, 100));
    EXPECT_EQ(buffer->getTree(1).toppleState, Y3DTreeBuffer::TOPPLE_UPRIGHT);
}

TEST_F(TreeMotionTest, PushedTreesBendOutAndBack)
{
    auto bends = treeData("Tree.CROWN", "Oak.tga", 3);
    buffer->addTree(id(1), at(100, 100), 1.0f, 0.0f, 0.0f, bends.get());
    Y3DTreeBuffer::Tree& tree = buffer->getTree(0);
    // The speed is set directly, so this test covers the stepping alone, without a mover.
    tree.pushSpeed = 1.0f / 3.0f;
    std::vector<float> fractions;
    for (int i = 0; i < 8; ++i) {
        buffer->stepAnimation(1.0f);
        fractions.push_back(tree.pushFraction);
    }
    // Up by a third a frame, then back by 1/MoveInwardTime (4).
    const std::vector<float> expected = {1.0f / 3, 2.0f / 3, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(fractions[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(tree.pushSpeed, 0.0f);
}

TEST_F(TreeMotionTest, BentTreesAreRewrittenInPlaceUntilAtRestAndRefillsShowTheBend)
{
    auto bends = treeData("Tree.CROWN", "Oak.tga", 3);
    buffer->addTree(id(1), at(100, 100), 1.0f, 0.0f, 0.0f, bends.get());
    showAll();
    buffer->fillBuffers();
    const Y3DTreeBuffer::TreeType& type = buffer->getType(0);
    // The vertex highest above the trunk base moves most.
    int32_t top = 0;
    for (int32_t i = 1; i < type.vertexCount; ++i)
        if (type.vertices[i].Z > type.vertices[top].Z)
            top = i;
    // Copied by value, since the refreshes below overwrite the same buffer memory.
    const float restX = vertices(0)[top].x;
    Y3DTreeBuffer::Tree& tree = buffer->getTree(0);
    tree.pushDirX = 1.0f;
    tree.pushDirY = 0.0f;
    tree.pushSpeed = 1.0f / 3.0f;
    buffer->stepAnimation(1.0f);
    // stepAnimation changes just the tree's state; the vertices follow here. The top of the box is
    // at height 4, so a third of a bend moves it 4 / 3 along +x.
    buffer->refreshMovingTrees();
    // Bent by a third of its height (MoveOutwardDistanceFactor 1).
    EXPECT_NEAR(vertices(0)[top].x, restX + type.vertices[top].Z / 3.0f, 1e-4f);
    // A refill (a camera change) shows the bend too.
    buffer->fillBuffers();
    EXPECT_NEAR(vertices(0)[top].x, restX + type.vertices[top].Z / 3.0f, 1e-4f);
    // Out to 1 and back at a quarter a frame: at rest after 2 + 4 more steps, and written at rest.
    for (int i = 0; i < 6; ++i) {
        buffer->stepAnimation(1.0f);
        buffer->refreshMovingTrees();
    }
    EXPECT_EQ(tree.pushSpeed, 0.0f);
    // Compared exactly: the step that brings the tree to rest must still be followed by one write,
    // or the buffer would keep the last small bend.
    EXPECT_EQ(vertices(0)[top].x, restX);
    buffer->fillBuffers();
    EXPECT_EQ(vertices(0)[top].x, restX);
}

TEST_F(TreeMotionTest, AnimationStepsAreCappedAndTheRestCarried)
{
    auto bends = treeData("Tree.CROWN", "Oak.tga", 3);
    // Overrides the 3 before the tree is added. At 0.01 a frame the tree is far from its full bend
    // after all 11 steps, so the fraction counts the steps taken.
    bends->moveOutwardTime = 100;
    buffer->addTree(id(1), at(100, 100), 1.0f, 0.0f, 0.0f, bends.get());
    Y3DTreeBuffer::Tree& tree = buffer->getTree(0);
    tree.pushSpeed = 0.01f;
    // 2.5 frames: two steps, half a frame carried; 0.5 more makes the third.
    buffer->stepAnimation(2.5f);
    EXPECT_NEAR(tree.pushFraction, 0.02f, 1e-6f);
    EXPECT_NEAR(buffer->getCarriedFraction(), 0.5f, 1e-6f);
    buffer->stepAnimation(0.5f);
    EXPECT_NEAR(tree.pushFraction, 0.03f, 1e-6f);
    // At most 8 a call.
    buffer->stepAnimation(20.25f);
    // Eight steps take 0.03 to 0.11. The other 12 whole frames are dropped, and just the 0.25 is
    // carried, so a long stall cannot build up a backlog.
    EXPECT_NEAR(tree.pushFraction, 0.11f, 1e-5f);
    EXPECT_NEAR(buffer->getCarriedFraction(), 0.25f, 1e-6f);
}

TEST_F(TreeMotionTest, ATwoSecondGapCountsAsAQuarterSecond)
{
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    buffer->addTree(id(1), at(100, 100), 1.0f, 0.0f, 0.0f, oak.get());
    // The first call gives the sway clock its starting point at 10,000 ms; the phases are read
    // after it, so the second call alone is measured.
    buffer->stepSway(10000);
    std::array<float, 10> before{};
    for (int32_t c = 0; c < 10; ++c)
        before[static_cast<std::size_t>(c)] = buffer->getChannelPhase(c);
    buffer->stepSway(12000);
    // Period 150 frames: 100 / 150 table points a frame (times the channel's random factor in
    // [0.9, 1.1]); 250 / 33 frames.
    for (int32_t c = 0; c < 10; ++c) {
        const float advanced = buffer->getChannelPhase(c) - before[static_cast<std::size_t>(c)];
        // The 2,000 ms gap is cut to 250 ms, about 7.58 frames, which is 5.05 table points before
        // the random factor. The accepted range is thus about 4.55 to 5.56.
        EXPECT_GE(advanced, 250.0f / 33.0f * 100.0f / 150.0f * 0.9f - 1e-4f) << c;
        EXPECT_LE(advanced, 250.0f / 33.0f * 100.0f / 150.0f * 1.1f + 1e-4f) << c;
    }
    // The sway time follows the clock in seconds and is not shortened by the cap on the phases.
    EXPECT_NEAR(buffer->getSwayTime(), 12.0f, 1e-4f);
}

TEST_F(TreeMotionTest, BreezeReassignsChannelsOneToTen)
{
    auto oak = treeData("Tree.CROWN", "Oak.tga");
    // With 200 random draws from ten channels, the chance that channel 0 never comes up is about
    // 0.9 to the power 200, less than one in a billion. The check has to come before stepSway,
    // which moves the trees to channels 1 to 10.
    for (int i = 0; i < 200; ++i)
        buffer->addTree(id(1), at(100, 100), 1.0f, 0.0f, 0.0f, oak.get());
    bool sawZero = false;
    for (int i = 0; i < 200; ++i)
        sawZero = sawZero || buffer->getTree(i).swayChannel == 0;
    EXPECT_TRUE(sawZero) << "addTree draws channels 0..9";
    buffer->stepSway(1000);
    for (int i = 0; i < 200; ++i) {
        EXPECT_GE(buffer->getTree(i).swayChannel, 1);
        EXPECT_LE(buffer->getTree(i).swayChannel, 10);
    }
    // The sway vectors follow the table: with the default breeze they are not zero.
    EXPECT_GT(buffer->getSwayVector(0).Length(), 0.0f);
}

TEST_F(TreeMotionTest, AToppledTreeFallsBouncesAndStops)
{
    auto topples = treeData("Tree.CROWN", "Oak.tga", 1, true);
    // Switched off so the tree ends in TOPPLE_DOWN and its final pose can be examined.
    topples->killWhenFinishedToppling = false;
    buffer->addTree(id(1), at(100, 100), 1.0f, 0.0f, 0.0f, topples.get());
    Y3DTreeBuffer::Tree& tree = buffer->getTree(0);
    tree.toppleState = Y3DTreeBuffer::TOPPLE_FALLING;
    tree.toppleDirection = {1.0f, 0.0f, 0.0f};
    tree.toppleVelocity = 0.1f;
    tree.toppleAcceleration = 0.05f;
    tree.toppleTransform.Set_Translation(Vector3(100.0f, 100.0f, 0.0f));
    std::vector<float> bounces;
    // The limit of 200 steps ends the loop even if the tree never comes to rest; the state check
    // after it then fails.
    for (int i = 0; i < 200 && tree.toppleState == Y3DTreeBuffer::TOPPLE_FALLING; ++i) {
        const float v = tree.toppleVelocity;
        buffer->stepTopple(tree);
        // A bounce shows as a positive speed turning negative within one step. The ratio uses the
        // speed read before that step, and each bounce must keep 0.3 of it.
        if (v > 0.0f && tree.toppleVelocity < 0.0f)
            bounces.push_back(-tree.toppleVelocity / v);
    }
    EXPECT_EQ(tree.toppleState, Y3DTreeBuffer::TOPPLE_DOWN);
    EXPECT_EQ(tree.toppleVelocity, 0.0f);
    ASSERT_FALSE(bounces.empty());
    for (float ratio : bounces)
        EXPECT_NEAR(ratio, 0.3f, 1e-5f);
    // Fallen away along +x: the crown top (0, 0, 21) lies past the trunk in x.
    const Vector3 top = tree.toppleTransform.Transform_Vector(Vector3(0.0f, 0.0f, 21.0f));
    // Lying flat, a point 21 up the trunk would be at x = 121 and z = 0. A height below 2 means
    // the tree is within about 6 degrees of the ground.
    EXPECT_GT(top.X, 115.0f);
    EXPECT_LT(top.Z, 2.0f);
}

} // namespace
