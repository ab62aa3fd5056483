// Mesh chunks into mesh models: the header's limits, names, prelit variants, colour chunks, skins of
// old versions, box trees, chunk order, legacy materials and the log line of a rejected chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

#include "Renderer/YY3D2/Common/renderdevice/AABTree.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Support/EngineLogLines.h"

namespace {

using mesh_fixture::Held;
using mesh_fixture::Load_Model;
// The base fixture matters here: the prelit test ends with the mode at 0, and the base destructor
// puts it back to 1 for whichever test runs next.
class MeshLoadTest : public mesh_fixture::MeshTest {};

// A mesh of `vertices` points and `triangles` copies of the triangle (0, 1, 2), without normals.
MeshDef Counted_Mesh(uint32_t vertices, uint32_t triangles)
{
    // Needs at least 3 vertices, because points 1 and 2 are written without a check. Moving those
    // two off the origin gives the triangle an area, however many other points stay there.
    MeshDef mesh;
    mesh.Header.Name = "Counted";
    // Without normals the chunk's children are header, positions and triangles, so the triangles
    // come last. The damaged-chunk test relies on that when it drops the last child.
    mesh.Normals = false;
    mesh.Shape.Vertices.assign(vertices, Vector3(0.0f, 0.0f, 0.0f));
    mesh.Shape.Vertices[1] = Vector3(1.0f, 0.0f, 0.0f);
    mesh.Shape.Vertices[2] = Vector3(0.0f, 1.0f, 0.0f);
    mesh.Shape.Triangles.assign(triangles, Vector3i16{0, 1, 2});
    return mesh;
}

// The box has 8 vertices and 12 triangles. The byte counts, indices and colour arrays in the tests
// below are written for those numbers.
MeshDef Box_Mesh(const std::string& name = "Box")
{
    MeshDef mesh;
    mesh.Header.Name = name;
    mesh.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    return mesh;
}

// One entry for each box vertex, with red in the top byte. Models hold alpha on top instead, so
// 0x102030FF here is read back as 0xFF102030.
std::vector<uint32_t> Eight(uint32_t rgba)
{
    return std::vector<uint32_t>(8, rgba);
}

TEST_F(MeshLoadTest, HeaderAndIndexLimits)
{
    struct Case {
        uint32_t vertices;
        uint32_t triangles;
        uint32_t passes;
        bool loads;
        const char* reason;
    };
    // Vertices may number 65536, as the highest index is then still 65535. Indices are counted
    // over all passes: 5461 x 3 x 4 = 65532 fits, while 5462 x 3 x 4 = 65544 does not, although
    // one pass of it would.
    const Case cases[] = {
        {0x10000, 1, 1, true, ""}, {0x10001, 1, 1, false, "outside the limits"},
        {3, 21845, 1, true, ""},   {3, 21846, 1, false, "outside the limits"},
        {3, 5461, 4, true, ""},    {3, 5462, 4, false, "more than 65535 indices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertices) + " vertices, " + std::to_string(c.triangles) + " triangles");
        MeshDef mesh = Counted_Mesh(c.vertices, c.triangles);
        // Only the count is claimed and no pass chunks follow, so the limit is judged from the
        // announced number of passes.
        mesh.Chunks.push_back(Material_Info_Chunk(c.passes, 0, 0, 0));
        std::string failure;
        auto model = Load_Model(Mesh_Chunk(mesh), &failure);
        EXPECT_EQ(model != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(model->Get_Vertex_Count(), int32_t(c.vertices));
            EXPECT_EQ(model->Get_Polygon_Count(), int32_t(c.triangles));
        } else {
            EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        }
    }
}

TEST_F(MeshLoadTest, DamagedChunksFailWithTheirReason)
{
    struct Case {
        const char* what;
        ChunkNode chunk;
        const char* reason;
    };
    ChunkNode shortTriangles = Mesh_Chunk(Box_Mesh());
    // A triangle record is 32 bytes, so this leaves 11 of the 12 that the header announces. Child
    // 3 is the triangles only while the mesh is written with normals.
    shortTriangles.Children[3].Bytes.resize(11 * 32);
    ChunkNode headerLast = Mesh_Chunk(Box_Mesh());
    std::swap(headerLast.Children[0], headerLast.Children[1]);
    ChunkNode shortHeader = Mesh_Chunk(Box_Mesh());
    shortHeader.Children[0].Bytes.resize(100);
    // A header that claims a million vertices in a chunk of a few hundred bytes.
    MeshDef claimed = Box_Mesh();
    claimed.Header.VertexCount = 1000000;
    MeshDef badIndex = Box_Mesh();
    // The box's vertices are 0 to 7, so 8 is the first index out of range.
    badIndex.Shape.Triangles[5] = Vector3i16{0, 1, 8};
    MeshDef notFinite = Box_Mesh();
    notFinite.Shape.Vertices[3].Y = std::numeric_limits<float>::infinity();
    MeshDef fivePasses = Box_Mesh();
    for (int i = 0; i < 5; ++i)
        fivePasses.Chunks.push_back(Container_Chunk(0x38, {}));
    MeshDef threeStages = Box_Mesh();
    threeStages.Chunks.push_back(
        Container_Chunk(0x38, {Container_Chunk(0x48, {}), Container_Chunk(0x48, {}), Container_Chunk(0x48, {})}));
    MeshDef shortShaders = Box_Mesh();
    // The material info announces two shaders, but a single record follows.
    shortShaders.Chunks = {Material_Info_Chunk(1, 0, 2, 0), Shaders_Chunk({ShaderRecordDef{}})};
    // Children: 0 header, 1 positions, 2 normals, 3 triangles.
    ChunkNode noPositions = Mesh_Chunk(Box_Mesh());
    noPositions.Children.erase(noPositions.Children.begin() + 1);
    // Of one triangle, so its header's counts fit the chunk without the triangle records.
    ChunkNode noTriangles = Mesh_Chunk(Counted_Mesh(3, 1));
    noTriangles.Children.pop_back();
    // Triangle 2's third index 0x10002: vertex 2 once cut to 16 bits.
    ChunkNode wideIndex = Mesh_Chunk(Box_Mesh());
    // Little-endian bytes of 0x00010002 = 65538. An index narrowed to 16 bits before the range
    // check would become 2 and pass.
    const char wide[4] = {'\x02', '\x00', '\x01', '\x00'};
    // Skips two 32-byte records and the first two 4-byte indices of the third. The replacement has
    // the same length, so nothing after it moves.
    wideIndex.Children[3].Bytes.replace(2 * 32 + 8, 4, wide, 4);
    const Case cases[] = {
        {"short triangles", shortTriangles, "the triangles are short"},
        {"header not first", headerLast, "not the header"},
        {"short header", shortHeader, "shorter than 116 bytes"},
        {"oversized count", Mesh_Chunk(claimed), "outside the limits"},
        {"vertex index", Mesh_Chunk(badIndex), "triangle 5 names vertex 8 of 8"},
        {"16-bit index", wideIndex, "triangle 2 names vertex 65538 of 8"},
        {"no positions", noPositions, "no vertex positions"},
        {"no triangles", noTriangles, "no triangles"},
        {"infinite vertex", Mesh_Chunk(notFinite), "vertex 3 is not finite"},
        {"five passes", Mesh_Chunk(fivePasses), "a fifth material pass"},
        {"three stages", Mesh_Chunk(threeStages), "a third texture stage"},
        {"short shaders", Mesh_Chunk(shortShaders), "the shader records are short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string failure;
        EXPECT_EQ(Load_Model(c.chunk, &failure), nullptr);
        // Matches part of the text only, so the wording around the reason may change, but the
        // triangle and vertex numbers quoted in it may not.
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
}

// A sub-chunk whose header claims more than the mesh holds is damage, not the end of the mesh: the
// load fails naming it.
TEST_F(MeshLoadTest, ASubChunkRunningPastTheMeshIsRefused)
{
    const ChunkNode mesh = Mesh_Chunk(Box_Mesh());
    std::string bytes = mesh_fixture::Mesh_File(mesh);
    // The positions' header follows the mesh's header and the header sub-chunk.
    const size_t positions = 8 + 8 + mesh.Children[0].Bytes.size();
    ASSERT_EQ(uint8_t(bytes[positions]), 0x02);
    const char claimed[4] = {'\x88', '\x13', '\x00', '\x00'}; // 5,000 bytes
    // A chunk header holds the id in its first four bytes and the size in the next four, hence +
    // 4. The bytes 88 13 read as 0x1388 = 5000.
    bytes.replace(positions + 4, 4, claimed, 4);
    Held<MeshModelClass> model(new MeshModelClass);
    std::string failure;
    // Reads the altered bytes directly, because Load_Model would write the file anew from the
    // chunk nodes, with correct sizes.
    const int32_t result = mesh_fixture::Read_First_Chunk(
        bytes, [&](ChunkReaderClass& reader) { return model->Load_Y3D(reader, &failure); });
    EXPECT_EQ(result, 2);
    EXPECT_NE(failure.find("sub-chunk 0x2 claims 5000 bytes"), std::string::npos) << failure;
}

TEST_F(MeshLoadTest, CountsAreJudgedByTheBytesTheFileHolds)
{
    // The mesh chunk claims 2 GB; the file holds a few hundred bytes, too few for the header's counts.
    MeshDef mesh = Counted_Mesh(3, 1);
    // These are the largest counts that the limits allow (65536 vertices, 21845 triangles), so
    // only the comparison with the bytes really present can refuse them.
    mesh.Header.VertexCount = 0x10000;
    mesh.Header.PolygonCount = 21845;
    std::string bytes = mesh_fixture::Mesh_File(Mesh_Chunk(mesh));
    const char claimed[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
    // Offset 4 is the size field of the outermost chunk, the mesh itself. Its claim alone would
    // leave room for the counts above.
    bytes.replace(4, 4, claimed, 4);
    Held<MeshModelClass> model(new MeshModelClass);
    std::string failure;
    const int32_t result = mesh_fixture::Read_First_Chunk(
        bytes, [&](ChunkReaderClass& reader) { return model->Load_Y3D(reader, &failure); });
    EXPECT_EQ(result, 2);
    EXPECT_NE(failure.find("outside the limits or the chunk's"), std::string::npos) << failure;
    // The refused counts have not reached the model, which still reports itself as empty.
    EXPECT_EQ(model->Get_Vertex_Count(), 0);
}

TEST_F(MeshLoadTest, NameJoinsContainerAndMesh)
{
    // The dot appears only when there is a container name; an empty one leaves the mesh name
    // alone.
    const std::pair<const char*, const char*> cases[] = {{"", "Box"}, {"Tank", "Tank.Box"}};
    for (const auto& [container, expected] : cases) {
        MeshDef mesh = Box_Mesh();
        mesh.Header.Container = container;
        auto model = Load_Model(Mesh_Chunk(mesh));
        ASSERT_NE(model, nullptr);
        EXPECT_STREQ(model->Get_Name(), expected);
    }
}

// A prelit variant chunk of one pass with a vertex material and the colours.
ChunkNode Prelit_Chunk(uint32_t id, uint32_t rgba)
{
    // A small but complete material set: one material and one pass that names it and carries the
    // colours. Since each variant gets the same material, differences seen after loading come from
    // how the loader treats the variant.
    return Container_Chunk(
        id, {Material_Info_Chunk(1, 1, 0, 0), Container_Chunk(0x2A, {Vertex_Material_Chunk({})}),
             Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {0}), Mesh_Colors_Chunk(0x3B, Eight(rgba))})});
}

TEST_F(MeshLoadTest, PrelitModeChoosesTheVariant)
{
    struct Case {
        int32_t mode;
        uint32_t attributes;
        uint32_t colour;
        uint32_t flags;
        bool lighting;
    };
    // The variants are red (0x23), green (0x24) and blue (0x25). In mode 1, blue wins when its
    // attribute bit is set, then green, and red is left when neither is. Mode 0 takes red even
    // though blue's bit is set.
    const Case cases[] = {
        {1, 0x01000000 | 0x02000000, 0xFF00FF00u, 0x2000, false},
        {1, 0x01000000, 0xFFFF0000u, 0, true},
        {1, 0x01000000 | 0x02000000 | 0x04000000, 0xFF0000FFu, 0x4000, true},
        {0, 0x01000000 | 0x04000000, 0xFFFF0000u, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is consulted while the chunk loads, so it has to be set before Load_Model;
        // changing it later would not alter this model.
        YY3D::Set_Prelit_Mode(c.mode);
        MeshDef mesh = Box_Mesh();
        mesh.Header.Attributes = c.attributes;
        // All three variants are present each time, so the choice can come only from the mode and
        // the header's attributes.
        mesh.Chunks = {Prelit_Chunk(0x23, 0xFF0000FF), Prelit_Chunk(0x24, 0x00FF00FF), Prelit_Chunk(0x25, 0x0000FFFF)};
        auto model = Load_Model(Mesh_Chunk(mesh));
        ASSERT_NE(model, nullptr);
        MeshMatDescClass& description = *model->Peek_Default_Description();
        EXPECT_EQ(description.Get_Color_Array(0, false)[0], c.colour);
        EXPECT_EQ(model->Get_Flags() & 0xE000u, c.flags);
        // The material chunks are identical, so the lighting that is off for the green variant was
        // switched off by the load.
        EXPECT_EQ(description.Peek_Single_Material(0)->Get_Lighting(), c.lighting);
    }
}

TEST_F(MeshLoadTest, DamagedChunkInThePrelitVariantEndsTheVariantNotTheLoad)
{
    MeshDef mesh = Box_Mesh();
    mesh.Header.Attributes = 0x01000000 | 0x02000000;
    ChunkNode variant = Prelit_Chunk(0x24, 0x00FF00FF);
    // A per-vertex material chunk of 3 vertices for 8: the pass fails, and the chunks after it are
    // not read.
    variant.Children.insert(variant.Children.begin() + 2, Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {0, 0, 0})}));
    // A colour chunk of the mesh itself, after the variant. Finding its colour in the model shows
    // both that the green was not applied and that loading went on past the damage.
    mesh.Chunks = {variant, Mesh_Colors_Chunk(0x0D, Eight(0x102030FF))};
    auto model = Load_Model(Mesh_Chunk(mesh));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Peek_Default_Description()->Get_Color_Array(0, false)[0], 0xFF102030u);
    // A later failure of the mesh is the one reported.
    mesh.Chunks.push_back(Mesh_Words_Chunk(0x22, {0}));
    std::string failure;
    EXPECT_EQ(Load_Model(Mesh_Chunk(mesh), &failure), nullptr);
    EXPECT_NE(failure.find("the shade indices are short"), std::string::npos) << failure;
}

TEST_F(MeshLoadTest, FirstModulatingColoursGoToTheModelLaterOnesToTheAlternate)
{
    MeshDef mesh = Box_Mesh();
    // Read as red, green, blue and alpha, the base colour is 200, 200, 100, 255. The first pass
    // then multiplies it by 100, 50, 255.
    mesh.Chunks = {Material_Info_Chunk(2, 0, 0, 0), Mesh_Colors_Chunk(0x0D, Eight(0xC8C864FF)),
                   Container_Chunk(0x38, {Mesh_Colors_Chunk(0x3C, Eight(0x6432FF00))}),
                   Container_Chunk(0x38, {Mesh_Colors_Chunk(0x3C, Eight(0x10203000))})};
    auto model = Load_Model(Mesh_Chunk(mesh));
    ASSERT_NE(model, nullptr);
    // trunc(100/255 * 200/255 * 255) = 78, trunc(50/255 * 200/255 * 255) = 39, 255 * 100 / 255 = 100.
    EXPECT_EQ(model->Peek_Default_Description()->Get_Color_Array(0, false)[7], 0xFF4E2764u);
    ASSERT_NE(model->Peek_Alternate_Description(), nullptr);
    // The second pass's colours arrive as written, without the base colour multiplied in, because
    // the model's own array was already taken by the first pass.
    EXPECT_EQ(model->Peek_Alternate_Description()->Get_Color_Array(0, false)[7], 0xFF102030u);
}

TEST_F(MeshLoadTest, OldSkinsCountBonesFromOne)
{
    // The version just below 0x30000 moves each link up by one: influence 2 becomes 3 and 0
    // becomes 1. From 0x30000 on they are kept as stored.
    const std::pair<uint32_t, uint16_t> cases[] = {{0x2FFFF, 3}, {0x30000, 2}};
    for (const auto& [version, expected] : cases) {
        MeshDef mesh = Box_Mesh();
        mesh.Header.Version = version;
        mesh.Chunks = {Mesh_Influences_Chunk({0, 0, 0, 0, 2, 2, 2, 2})};
        auto model = Load_Model(Mesh_Chunk(mesh));
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->Get_Flag(MeshGeometryClass::SKIN));
        // The first four vertices use influence 0, two below the last four, so the expected link
        // is two lower as well. This also shows that zero is shifted along with the rest.
        EXPECT_EQ(model->Get_Bone_Links()[0], expected - 2);
        EXPECT_EQ(model->Get_Bone_Links()[7], expected);
    }
}

TEST_F(MeshLoadTest, BoxTreeNamingMissingTrianglesIsRebuilt)
{
    AABTreeDef tree;
    AABTreeNodeDef leaf;
    for (int i = 0; i < 3; ++i) {
        leaf.Min[i] = -1.0f;
        leaf.Max[i] = 1.0f;
    }
    leaf.Front = 0x80000000u;
    // A single leaf claims all 12 entries of the index list. The list has the right length; only
    // its last entry, 40, names a triangle that the 12-triangle box lacks.
    leaf.Back = 12;
    tree.Nodes = {leaf};
    tree.PolyIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 40};
    // Without attribute 0x10 the model has no tree at all, although the file supplies one.
    const std::pair<uint32_t, bool> cases[] = {{0x10, true}, {0x0, false}};
    for (const auto& [collision, hasTree] : cases) {
        MeshDef mesh = Box_Mesh();
        mesh.Header.Attributes = collision;
        mesh.Chunks = {AABTree_Chunk(tree)};
        auto model = Load_Model(Mesh_Chunk(mesh));
        // A bad tree is not a reason to reject the mesh, since it can be built again from the
        // triangles.
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->Peek_Culling_Tree() != nullptr, hasTree);
        if (hasTree) {
            EXPECT_TRUE(model->Peek_Culling_Tree()->Validate_Polygon_Indices(12));
        }
    }
}

TEST_F(MeshLoadTest, ShadersBeforeTheMaterialInfoAreNotRead)
{
    // DestBlend is set so that a shader that was read can be told from the default: the two words
    // below differ by 0x20.
    const ChunkNode shaders = Shaders_Chunk({ShaderRecordDef{.DestBlend = 1}});
    const ChunkNode info = Material_Info_Chunk(1, 0, 1, 0);
    const ChunkNode pass = Container_Chunk(0x38, {Mesh_Words_Chunk(0x3A, {0})});
    // Both orders load. When the shaders come first, no count has been announced for them yet, so
    // they are passed over and the pass ends up with the default word. A writer of these files has
    // to put the material info first.
    const std::pair<std::vector<ChunkNode>, uint32_t> cases[] = {{{info, shaders, pass}, 0x8443Bu},
                                                                 {{shaders, info, pass}, 0x8441Bu}};
    for (const auto& [chunks, word] : cases) {
        MeshDef mesh = Box_Mesh();
        mesh.Chunks = chunks;
        auto model = Load_Model(Mesh_Chunk(mesh));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->Peek_Default_Description()->Get_Single_Shader(0).Get_Bits(), word);
    }
}

TEST_F(MeshLoadTest, LegacyMaterials)
{
    struct Case {
        uint8_t diffuse;
        const char* texture;
        uint32_t shader;
    };
    // Black diffuse: the second map replaces the first, additive with texturing.
    const Case cases[] = {{255, "first.tga", 0x9441Bu}, {0, "second.tga", 0x9403Bu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        LegacyMaterialDef legacy;
        legacy.Name = std::string(300, 'N');
        // All channels get the same value, so diffuse is either fully white or fully black; the
        // black case is the one that switches maps.
        for (uint8_t& channel : legacy.Diffuse)
            channel = c.diffuse;
        legacy.Map = "first.tga";
        legacy.SecondMap = "second.tga";
        MeshDef mesh = Box_Mesh();
        // The header has to announce the legacy material as well as the chunk being present.
        mesh.Header.LegacyMaterialCount = 1;
        mesh.Chunks = {Container_Chunk(0x15, {Legacy_Material_Chunk(legacy)})};
        auto model = Load_Model(Mesh_Chunk(mesh));
        ASSERT_NE(model, nullptr);
        const MeshMatDescClass& description = *model->Peek_Default_Description();
        ASSERT_NE(description.Peek_Single_Texture(0, 0), nullptr);
        // Compared without regard to case, so the test does not depend on how the texture's name
        // is stored.
        EXPECT_EQ(strcasecmp(description.Peek_Single_Texture(0, 0)->Get_Texture_Name().c_str(), c.texture), 0);
        EXPECT_EQ(description.Get_Single_Shader(0).Get_Bits(), c.shader);
        const MaterialInfoClass& info = *model->Peek_Material_Info();
        // Checked with an assertion because the next lines index the first material directly.
        ASSERT_EQ(info.Vertex_Material_Count(), 1);
        // The 300-character name is cut to the 255 its buffer holds.
        EXPECT_EQ(std::string(info.Peek_Vertex_Material(0)->Get_Name()), std::string(255, 'N'));
    }
}

TEST_F(MeshLoadTest, RejectedMeshWritesOneLineWithFileChunkAndReason)
{
    MeshDef broken = Box_Mesh("Broken");
    broken.Chunks = {Mesh_Words_Chunk(0x22, {0})};
    ModelFileBuilder builder;
    // The good mesh is chunk 0 and the broken one chunk 1, which is the number the log line must
    // name.
    builder.Mesh(Box_Mesh("Good")).Mesh(broken);
    Tests::MemoryFileClass file(builder.Bytes(), "meshes.y3d");
    // The file as a whole still loads: one rejected chunk costs only its own prototype, and the
    // good mesh is registered as usual.
    ASSERT_TRUE(manager.Load_Asset_File(file));
    EXPECT_NE(manager.Find_Prototype("Good"), nullptr);
    EXPECT_EQ(manager.Find_Prototype("Broken"), nullptr);
    // The short prefix is counted first, so a second line about the same chunk with other wording
    // would be noticed. The next check then requires that one line to carry the full reason.
    EXPECT_EQ(Log_Lines_Containing("model file \"meshes.y3d\" chunk 1 (id 0x0)"), 1u);
    // Sub-chunks are counted from 0: header, positions, normals and triangles take 0 to 3, so the
    // short shade indices are number 4.
    EXPECT_EQ(Log_Lines_Containing(
                  "model file \"meshes.y3d\" chunk 1 (id 0x0) \"\" rejected: damaged record: mesh \"Broken\": "
                  "sub-chunk 4 (id 0x22, in chunk 0x22): the shade indices are short"),
              1u);
}

} // namespace
