// Seeds of the model-file fuzz target, written with the model writer: null objects, a duplicate
// name, a reserved name, a short record and a chunk without a loader; a hierarchy tree with raw,
// time-coded and adaptive-delta animations; an old tree with a morph animation; damaged trees and
// animations; mesh texture definitions; vertex materials with every mapper kind, damaged records and
// argument texts; meshes with every sub-chunk kind (geometry, passes and stages, prelit variants,
// legacy materials, skins, box trees) and damaged meshes (short chunks, oversized counts, chunks out
// of order, no positions or triangles, a 32-bit index, a sub-chunk running past its mesh); the
// two-bone arm; hierarchical LOD models with levels, additional models, proxies and a
// bounding box, hierarchical models, collections and distance LODs, each with damaged variants
// (counts past their chunk, short records, records out of order, models that name themselves);
// aggregates (attachments on bones, a missing model, an aggregate over itself, refused records); the
// sample particle emitter, saved by its definition; an emitter with every list and record, and
// damaged copies of it (a user text and key counts past their chunks, short records, records out
// of order or missing, a legacy version with an unterminated texture name); boxes of both kinds,
// rings and spheres with every channel, and damaged ones (short records, names that fill their
// fields, equal and decreasing key times, short keys, a missing header); dazzles naming a type, a
// type that does not exist, names without an end and longer than their bound, and no name.
// The model check's scan (ModelScanFuzzer) gets the sample art's files, one cut short.

#include "Renderer/YY3D2/Common/renderdevice/BoxRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

void write(const std::filesystem::path& root, const std::string& name, const std::string& bytes,
           const char* target = "Y3DAssetFuzzer")
{
    const std::filesystem::path folder = root / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

MeshDef Seed_Box(const std::string& name)
{
    MeshDef mesh;
    mesh.Header.Name = name;
    mesh.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    return mesh;
}

std::vector<uint32_t> Repeated(uint32_t value, size_t count)
{
    return std::vector<uint32_t>(count, value);
}

void writeMeshSeeds(const std::filesystem::path& root)
{
    ModelFileBuilder cube;
    cube.Mesh(Cube_Mesh("Cube", "Tank"));
    write(root, "mesh-cube.y3d", cube.Bytes());

    // Per-vertex materials, per-triangle shaders and textures, two stages, modulated colours, face
    // coordinate indices, shade indices, user text, a box tree and collision types.
    MeshDef arrays = Seed_Box("Arrays");
    arrays.Header.Attributes = 0x10 | 0x2000;
    std::vector<std::pair<float, float>> uv(8, {0.5f, 0.25f});
    AABTreeDef tree;
    AABTreeNodeDef leaf{{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 0x80000000u, 12};
    tree.Nodes = {leaf};
    for (uint32_t i = 0; i < 12; ++i)
        tree.PolyIndices.push_back(i);
    VertexMaterialDef second;
    second.Name = "Second";
    arrays.Chunks = {
        Mesh_Words_Chunk(0x22, {0, 1, 2, 3, 0, 1, 2, 3}),
        {0x0C, "user text", {}},
        Material_Info_Chunk(2, 2, 2, 2),
        Container_Chunk(0x2A, {Vertex_Material_Chunk({}), Vertex_Material_Chunk(second)}),
        Shaders_Chunk({ShaderRecordDef{}, ShaderRecordDef{.DestBlend = 5, .SrcBlend = 2}}),
        {0x30,
         {},
         {{0x31, {}, {{0x32, std::string("a.tga", 6), {}}}}, {0x31, {}, {{0x32, std::string("b.tga", 6), {}}}}}},
        Container_Chunk(0x38,
                        {Mesh_Words_Chunk(0x39, {0, 1, 0, 1, 0, 1, 0, 1}), Mesh_Words_Chunk(0x3A, Repeated(1, 12)),
                         Mesh_Colors_Chunk(0x3C, Repeated(0x80808080, 8)),
                         Container_Chunk(0x48, {Mesh_Words_Chunk(0x49, {0, 1, 0xFFFFFFFF, 7, 0, 1, 0, 1, 0, 1, 0, 1}),
                                                Mesh_UV_Chunk(0x4A, uv),
                                                {0x4B, std::string(12 * 12, '\0'), {}}}),
                         Container_Chunk(0x48, {Mesh_Words_Chunk(0x49, {1}), Mesh_UV_Chunk(0x05, uv)})}),
        Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {1}), Mesh_Colors_Chunk(0x3B, Repeated(0x204060FF, 8)),
                               Mesh_Colors_Chunk(0x3C, Repeated(0x10101000, 8))}),
        AABTree_Chunk(tree)};
    ModelFileBuilder arraysFile;
    arraysFile.Mesh(arrays);
    write(root, "mesh-arrays.y3d", arraysFile.Bytes());

    // Prelit variants, each with its own pass.
    MeshDef prelit = Seed_Box("Prelit");
    prelit.Header.Attributes = 0x0F000000;
    for (uint32_t id = 0x23; id <= 0x26; ++id)
        prelit.Chunks.push_back(
            Container_Chunk(id, {Material_Info_Chunk(1, 1, 0, 0), Container_Chunk(0x2A, {Vertex_Material_Chunk({})}),
                                 Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {0}),
                                                        Mesh_Colors_Chunk(0x3B, Repeated(id << 24 | 0xFF, 8))})}));
    // A skin of a new version (geometry type 2) on a two-bone tree, and one of an old version.
    MeshDef skin = Seed_Box("Skin");
    skin.Header.Version = 0x40002;
    skin.Header.Attributes = 0x00020000;
    skin.Chunks = {Mesh_Influences_Chunk({0, 0, 0, 0, 1, 1, 1, 1})};
    MeshDef oldSkin = Seed_Box("OldSkin");
    oldSkin.Header.Version = 0x20000;
    oldSkin.Chunks = {Mesh_Influences_Chunk({0, 0, 0, 0, 1, 1, 1, 1})};
    ModelFileBuilder variants;
    variants.Hierarchy({"Skin", 0x40000, {{"Root"}, {"Arm", 0, {1.0f, 0.0f, 0.0f}}}})
        .Mesh(prelit)
        .Mesh(skin)
        .Mesh(oldSkin);
    write(root, "mesh-variants.y3d", variants.Bytes());

    // Legacy materials: a textured one, a blended one with a second map, and per-triangle ids.
    MeshDef legacy = Seed_Box("Legacy");
    legacy.Header.LegacyMaterialCount = 2;
    LegacyMaterialDef textured;
    textured.Map = "legacy.tga";
    LegacyMaterialDef blended;
    blended.Name = std::string(300, 'L');
    blended.Attributes = 1;
    blended.Diffuse[0] = blended.Diffuse[1] = blended.Diffuse[2] = 0;
    blended.Map = "first.tga";
    blended.SecondMap = "second.tga";
    legacy.Chunks = {Container_Chunk(0x15, {Legacy_Material_Chunk(textured), Legacy_Material_Chunk(blended)}),
                     Mesh_Halves_Chunk(0x21, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 5, 1})};
    ModelFileBuilder legacyFile;
    legacyFile.Mesh(legacy);
    write(root, "mesh-legacy.y3d", legacyFile.Bytes());

    // Damaged: short triangles, a header claiming more than the chunk holds, the header not first,
    // a triangle naming a missing vertex, shaders before their counts, a fifth pass.
    ChunkNode shortTriangles = Mesh_Chunk(Seed_Box("Short"));
    shortTriangles.Children[3].Bytes.resize(100);
    MeshDef claimed = Seed_Box("Claimed");
    claimed.Header.VertexCount = 0x10000;
    claimed.Header.PolygonCount = 21845;
    ChunkNode headerLast = Mesh_Chunk(Seed_Box("HeaderLast"));
    std::swap(headerLast.Children[0], headerLast.Children[2]);
    MeshDef missingVertex = Seed_Box("Missing");
    missingVertex.Shape.Triangles[3] = Vector3i16{0, 9, 1};
    MeshDef order = Seed_Box("Order");
    order.Chunks = {Shaders_Chunk({ShaderRecordDef{}}), Material_Info_Chunk(1, 0, 1, 0),
                    Container_Chunk(0x38, {Mesh_Words_Chunk(0x3A, {0})})};
    MeshDef passes = Seed_Box("Passes");
    for (int i = 0; i < 5; ++i)
        passes.Chunks.push_back(Container_Chunk(0x38, {}));
    ModelFileBuilder damaged;
    damaged.Chunk(shortTriangles).Mesh(claimed).Chunk(headerLast).Mesh(missingVertex).Mesh(order).Mesh(passes);
    write(root, "mesh-damaged.y3d", damaged.Bytes());

    // Damaged too: no positions, no triangles, an index past 16 bits (0x10002), a distance LOD
    // without levels, and a positions chunk whose header claims 5,000 bytes inside its mesh.
    ChunkNode noPositions = Mesh_Chunk(Seed_Box("NoPositions"));
    noPositions.Children.erase(noPositions.Children.begin() + 1);
    MeshDef oneTriangle = Seed_Box("NoTriangles");
    oneTriangle.Shape.Triangles.resize(1);
    ChunkNode noTriangles = Mesh_Chunk(oneTriangle);
    noTriangles.Children.erase(noTriangles.Children.begin() + 3);
    ChunkNode wideIndex = Mesh_Chunk(Seed_Box("WideIndex"));
    const char wide[4] = {'\x02', '\x00', '\x01', '\x00'};
    wideIndex.Children[3].Bytes.replace(2 * 32 + 8, 4, wide, 4);
    ModelFileBuilder refused;
    refused.Chunk(noPositions).Chunk(noTriangles).Chunk(wideIndex).Chunk(DistLOD_Chunk({"NoLevels", {}, {}}));
    write(root, "mesh-refused.y3d", refused.Bytes());
    const ChunkNode overrun = Mesh_Chunk(Seed_Box("Overrun"));
    ModelFileBuilder overrunFile;
    overrunFile.Chunk(overrun).Mesh(Seed_Box("AfterOverrun"));
    std::string bytes = overrunFile.Bytes();
    const size_t positions = 8 + 8 + overrun.Children[0].Bytes.size();
    const char claimedSize[4] = {'\x88', '\x13', '\x00', '\x00'};
    bytes.replace(positions + 4, 4, claimedSize, 4);
    write(root, "mesh-overrun.y3d", bytes);
}

// The sub-chunks of one saved emitter chunk (the file holds nothing else).
std::vector<ChunkNode> Emitter_Parts(const std::string& file)
{
    std::vector<ChunkNode> parts;
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t id = 0;
        uint32_t size = 0;
        std::memcpy(&id, file.data() + at, 4);
        std::memcpy(&size, file.data() + at + 4, 4);
        size &= 0x7FFFFFFFu;
        parts.push_back({id, file.substr(at + 8, size), {}});
        at += 8 + size;
    }
    return parts;
}

ChunkNode* Part(std::vector<ChunkNode>& parts, uint32_t id)
{
    for (ChunkNode& part : parts)
        if (part.Id == id)
            return &part;
    return nullptr;
}

void Put_Word(std::string& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

void writeEmitterSeeds(const std::filesystem::path& root)
{
    write(root, "emitter.y3d", Sample_Emitter_File());

    // Every list and record: keys in all six lists, randomness, line properties, a texture.
    ParticleEmitterDefClass full;
    full.Set_Name("Full");
    full.Set_User_String("user text");
    full.Set_Texture_Filename("spark.tga");
    full.Set_Emission_Rate(50.0f);
    full.Set_Burst_Size(3);
    full.Set_Lifetime(2.0f);
    full.Set_Max_Particles(200.0f);
    full.Set_Velocity(Vector3(0.0f, 0.0f, 2.0f));
    full.Set_Acceleration(Vector3(0.0f, 0.0f, -1.0f));
    full.Set_Render_Mode(2);
    full.Set_Frame_Mode(1);
    float times[3] = {0.25f, 0.25f, 1.5f};
    Vector3 colours[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    float values[3] = {0.5f, 2.0f, -1.0f};
    full.Set_Color_Keys(ColourKeyList{{1.0f, 1.0f, 1.0f}, {0.2f, 0.2f, 0.2f}, 3, times, colours});
    full.Set_Opacity_Keys(ScalarKeyList{1.0f, 0.1f, 3, times, values});
    full.Set_Size_Keys(ScalarKeyList{0.3f, 0.05f, 3, times, values});
    full.Set_Rotation_Keys(ScalarKeyList{0.5f, 0.1f, 3, times, values}, 0.25f);
    full.Set_Frame_Keys(ScalarKeyList{0.0f, 1.0f, 3, times, values});
    full.Set_Blur_Time_Keys(ScalarKeyList{0.1f, 0.0f, 3, times, values});
    full.Set_Line_Subdivision_Level(3);
    full.Set_Line_Noise_Amplitude(0.5f);
    full.Set_Line_Merge(true);
    ModelFileBuilder fullFile;
    fullFile.Emitter(full);
    const std::string fullBytes = fullFile.Bytes();
    write(root, "emitter-full.y3d", fullBytes);

    // Damaged copies, each its own emitter chunk in one file.
    const std::vector<ChunkNode> parts = Emitter_Parts(fullBytes);
    ModelFileBuilder damaged;
    auto add = [&](const std::string& name, const std::function<void(std::vector<ChunkNode>&)>& change) {
        std::vector<ChunkNode> copy = parts;
        if (ChunkNode* header = Part(copy, ParticleEmitterDefClass::CHUNK_HEADER)) {
            header->Bytes.replace(4, name.size(), name);
            header->Bytes[4 + name.size()] = '\0';
        }
        change(copy);
        damaged.Chunk({ParticleEmitterDefClass::CHUNK_EMITTER, {}, copy});
    };
    add("LongText", [](std::vector<ChunkNode>& p) { Put_Word(Part(p, 0x502)->Bytes, 4, 0xFFFFFFFFu); });
    add("ManyKeys", [](std::vector<ChunkNode>& p) { Put_Word(Part(p, 0x505)->Bytes, 4, 1000000000u); });
    add("NoStartKey", [](std::vector<ChunkNode>& p) { Put_Word(Part(p, 0x505)->Bytes, 8, 0u); });
    add("ShortKeys", [](std::vector<ChunkNode>& p) { Part(p, 0x505)->Bytes.resize(10); });
    add("ShortInfo", [](std::vector<ChunkNode>& p) { Part(p, 0x503)->Bytes.resize(100); });
    add("ShortProperties", [](std::vector<ChunkNode>& p) { Part(p, 0x504)->Bytes.resize(20); });
    add("ManyRotations", [](std::vector<ChunkNode>& p) { Put_Word(Part(p, 0x50A)->Bytes, 0, 0xFFFFFFFFu); });
    add("ShortBlur", [](std::vector<ChunkNode>& p) { Part(p, 0x50C)->Bytes.resize(6); });
    add("ShortLine", [](std::vector<ChunkNode>& p) { Part(p, 0x509)->Bytes.resize(12); });
    add("ShortExtra", [](std::vector<ChunkNode>& p) { Part(p, 0x50D)->Bytes.resize(3); });
    add("Swapped", [](std::vector<ChunkNode>& p) { std::swap(p[1], p[2]); });
    add("NoKeys", [](std::vector<ChunkNode>& p) { p.erase(p.begin() + 4); });
    add("Legacy", [](std::vector<ChunkNode>& p) {
        Put_Word(Part(p, 0x501)->Bytes, 0, 0x10000u);
        // The texture name fills its field without an end.
        std::string& info = Part(p, 0x503)->Bytes;
        for (size_t i = 0; i < 260 && i < info.size(); ++i)
            info[i] = 'T';
    });
    damaged.Chunk({ParticleEmitterDefClass::CHUNK_EMITTER, {}, {}});
    write(root, "emitter-damaged.y3d", damaged.Bytes());
}

void writePrimitiveSeeds(const std::filesystem::path& root)
{
    BoxRecord axis = {0, 0x30, "Crate", {255, 128, 0, 0}, {0.0f, 0.0f, 1.0f}, {1.0f, 2.0f, 0.5f}};
    BoxRecord oriented = {0, 0x7F1, "Wall", {0, 0, 255, 0}, {0.0f, 0.0f, 0.0f}, {3.0f, 4.0f, 0.0f}};
    BoxRecord longName = axis;
    std::memset(longName.Name, 'B', sizeof longName.Name);
    ChunkNode shortBox = Box_Chunk(axis);
    shortBox.Bytes.resize(40);
    ModelFileBuilder boxes;
    boxes.Chunk(Box_Chunk(axis)).Chunk(Box_Chunk(oriented)).Chunk(Box_Chunk(longName)).Chunk(shortBox);
    write(root, "boxes.y3d", boxes.Bytes());

    RingRecord ring = {};
    std::memcpy(ring.Name, "Shock", 6);
    ring.Attributes = 0x3;
    ring.Duration = 2.0f;
    ring.Colour[0] = ring.Colour[1] = ring.Colour[2] = 1.0f;
    ring.Alpha = 0.5f;
    ring.InnerScale[0] = ring.InnerScale[1] = ring.OuterScale[0] = ring.OuterScale[1] = 1.0f;
    ring.InnerRadius[0] = ring.InnerRadius[1] = 0.5f;
    ring.OuterRadius[0] = 2.0f;
    ring.OuterRadius[1] = 3.0f;
    std::memcpy(ring.TextureName, "ring.tga", 9);
    ring.Tiling = 4;
    const std::vector<ChunkNode> ringChannels = {
        Primitive_Channel_Chunk(2, {{1, 0, 0, 0}, {0, 1, 0, 0.5f}, {0, 0, 1, 0.5f}, {1, 1, 1, 1}}),
        Primitive_Channel_Chunk(3, {{1, 0}, {0, 1}}), Primitive_Channel_Chunk(4, {{1, 1, 0}, {2, 2, 1}}),
        Primitive_Channel_Chunk(5, {{1, 1, 0}, {3, 3, 0.25f}, {4, 4, 0.25f}})};
    RingRecord filled = ring;
    std::memset(filled.Name, 'R', sizeof filled.Name);
    std::memset(filled.TextureName, 'T', sizeof filled.TextureName);
    ChunkNode shortKey = Primitive_Channel_Chunk(3, {{1, 0}});
    shortKey.Children[0].Bytes.resize(6);
    std::memcpy(ring.Name, "Shock", 6);
    RingRecord decreasing = ring;
    std::memcpy(decreasing.Name, "Backwards", 10);
    RingRecord shortKeyed = ring;
    std::memcpy(shortKeyed.Name, "ShortKey", 9);
    ChunkNode shortHeader = Ring_Chunk(ring);
    shortHeader.Children[0].Bytes.resize(60);
    std::memcpy(shortHeader.Children[0].Bytes.data() + 8, "Cut", 4);
    ModelFileBuilder rings;
    rings.Chunk(Ring_Chunk(ring, ringChannels))
        .Chunk(Ring_Chunk(filled))
        .Chunk(Ring_Chunk(decreasing, {Primitive_Channel_Chunk(3, {{1, 0.5f}, {0, 0.25f}})}))
        .Chunk(Ring_Chunk(shortKeyed, {shortKey}))
        .Chunk(shortHeader)
        .Chunk({RingRecord::CHUNK_ID, {}, {ringChannels[1]}});
    write(root, "rings.y3d", rings.Bytes());

    SphereRecord sphere = {};
    std::memcpy(sphere.Name, "Dome", 5);
    sphere.Attributes = 0xF;
    sphere.Duration = 1.0f;
    sphere.Extent[0] = sphere.Extent[1] = sphere.Extent[2] = 2.0f;
    sphere.Colour[0] = 1.0f;
    sphere.Alpha = 0.75f;
    sphere.Scale[0] = 3.0f;
    sphere.Scale[1] = sphere.Scale[2] = 1.0f;
    sphere.AlphaVector[3] = 1.0f;
    sphere.AlphaVector[4] = 1.0f;
    std::memcpy(sphere.TextureName, "dome.tga", 9);
    const std::vector<ChunkNode> sphereChannels = {
        Primitive_Channel_Chunk(2, {{1, 0, 0, 0}, {0, 0, 1, 1}}),
        Primitive_Channel_Chunk(3, {{1, 0}, {0, 0}, {0.5f, 1}}),
        Primitive_Channel_Chunk(4, {{1, 1, 1, 0}, {2, 2, 2, 1}}),
        Primitive_Channel_Chunk(5, {{0, 0, 0, 1, 1, 0}, {0, 0, 0.70710677f, 0.70710677f, 2, 1}})};
    SphereRecord decreasingSphere = sphere;
    std::memcpy(decreasingSphere.Name, "Backwards", 10);
    ModelFileBuilder spheres;
    spheres.Chunk(Sphere_Chunk(sphere, sphereChannels))
        .Chunk(Sphere_Chunk(decreasingSphere, {Primitive_Channel_Chunk(4, {{1, 1, 1, 1}, {2, 2, 2, 0}})}))
        .Chunk({SphereRecord::CHUNK_ID, {}, {sphereChannels[0]}});
    write(root, "spheres.y3d", spheres.Bytes());
}

void writeDazzleModelSeeds(const std::filesystem::path& root)
{
    auto dazzle = [](const std::string& name, const std::string& type) {
        return ChunkNode{0x900, {}, {ChunkNode{0x901, name, {}}, ChunkNode{0x902, type, {}}}};
    };
    ModelFileBuilder dazzles;
    dazzles.Chunk(dazzle(std::string("Lamp01") + '\0', std::string("DEFAULT") + '\0'))
        .Chunk(dazzle(std::string("Beacon") + '\0', std::string("MISSING") + '\0'))
        .Chunk(dazzle("Unended", "BEACON"))
        .Chunk(dazzle(std::string(300, 'D'), std::string(300, 'T')))
        .Chunk(ChunkNode{0x900, {}, {ChunkNode{0x902, std::string("DEFAULT") + '\0', {}}}});
    write(root, "dazzles.y3d", dazzles.Bytes());
}

} // namespace

void writeCompositeSeeds(const std::filesystem::path& root)
{
    write(root, "arm.y3d", Sample_Arm_File());

    // Two levels and a bounding box, an additional model, proxies; a level whose count passes its
    // chunk; a proxy list cut short; an HLod of 64 levels; one that names itself.
    ModelFileBuilder hlods;
    hlods.Hierarchy(Arm_Hierarchy())
        .Mesh(Cube_Mesh("Lo", "Tank"))
        .Mesh(Cube_Mesh("Hi", "Tank"))
        .Null_Object("Tank.BoundingBox")
        .HLod({0x10000,
               "Tank",
               "Arm",
               {},
               {HLodArrayDef{0.2f, {{1, "Tank.Lo"}}, {}},
                HLodArrayDef{3.4028235e38f, {{1, "Tank.Hi"}, {2, "Tank.BoundingBox"}, {9, "Tank.Lo"}}, {}}},
               HLodArrayDef{0.0f, {{2, "Tank.Lo"}, {-1u, "Tank.Hi"}}, {}},
               HLodArrayDef{0.0f, {{2, "Door"}, {77, "Far"}}, {}}})
        .HLod({0x10000, "Claimed", "Arm", {}, {HLodArrayDef{1.0f, {{0, "Tank.Lo"}}, 9u}}, {}, {}})
        .HLod({0x10000, "Self", "", {}, {HLodArrayDef{1.0f, {{0, "Self"}, {0, "Tank"}}, {}}}, {}, {}})
        .HLod({0x10000,
               "Wide",
               "Arm",
               {},
               std::vector<HLodArrayDef>(64, HLodArrayDef{1.0f, {{1, "Tank.Lo"}}, {}}),
               {},
               {}});
    ChunkNode cut =
        HLod_Chunk({0x10000, "Cut", "Arm", {}, {HLodArrayDef{}}, {}, HLodArrayDef{0.0f, {{2, "Door"}}, 2u}});
    cut.Children.back().Children.push_back({0x704, std::string(10, '\0'), {}});
    cut.Children.back().Children.push_back({0x7FF, std::string(30, '\0'), {}});
    hlods.Chunk(cut);
    write(root, "hlods.y3d", hlods.Bytes());

    // Hierarchical models of both versions with snap points; a short node; more nodes than counted.
    ModelFileBuilder models;
    models.Hierarchy(Arm_Hierarchy())
        .Mesh(Cube_Mesh("Turret", "Tank2"))
        .HModel({0x30000,
                 "Tank2",
                 "Arm",
                 {},
                 {{0x302, "Turret", 1}, {0x303, "Missing", 0xFFFF}, {0x304, "Turret", 2}},
                 {{1.0f, 2.0f, 3.0f}}})
        .HModel({0x20000, "Old", "Arm", {}, {{0x302, "Turret", 0xFFFF}, {0x302, "Turret", 1}}, {}})
        .HModel({0x30000, "Short", "Arm", {}, {{0x302, "Gun", 1, 17}}, {}})
        .HModel({0x30000, "Extra", "Arm", uint16_t(1), {{0x302, "A", 1}, {0x302, "B", 2}, {0x302, "C", 3}}, {}});
    write(root, "hmodels.y3d", models.Bytes());

    // Collections: members, proxies (one whose name runs past its chunk), snap points of 30 bytes;
    // a member that is the collection itself; distance LODs of three levels, one announcing more
    // levels than it has, one with none, one with a 32-byte name.
    Matrix3D door;
    door.Set_Translation(Vector3(1.0f, 2.0f, 3.0f));
    ChunkNode base = Collection_Chunk(
        {"Base", 5000u, {"Tank.Lo", "Missing", "Base"}, {{"Door", door, {}}, {"Window", door, 900u}}, {}});
    base.Children.push_back({0x440, std::string(30, '\0'), {}});
    ModelFileBuilder groups;
    groups.Mesh(Cube_Mesh("Lo", "Tank"))
        .Chunk(base)
        .DistLOD(
            {"Rock", {}, {{"Tank.Lo", 0.0f, 50.0f}, {"Missing", 50.0f, 100.0f}, {std::string(32, 'L'), 100.0f, 1e6f}}})
        .DistLOD({"Few", 3u, {{"Tank.Lo", 0.0f, 1.0f}}})
        .DistLOD({"Nothing", {}, {}})
        .DistLOD({"Loop", {}, {{"Loop", 0.0f, 1.0f}, {"Base", 1.0f, 2.0f}}});
    write(root, "collections.y3d", groups.Bytes());
}

void writeAggregateSeeds(const std::filesystem::path& root)
{
    // Over an HLod with a tree: a cube on its tip, a model that does not exist, the aggregate on
    // itself; one over a mesh with class info; one without a header; one whose count passes its
    // records; one with a short class info.
    AggregateDef armed{0x10003, "Armed", "Arm", {{"Gun", "Tip"}, {"Missing", "Upper"}, {"Armed", "Tip"}},
                       {},      25u,     1,     true};
    AggregateDef plain{0x10001, "Plain", "Gun", {{"Gun", "Nowhere"}}, {}, 0u, 0, true};
    AggregateDef headless{0x10003, "Headless", "Gun", {}, {}, {}, 0, false};
    AggregateDef counted{0x10003, "Counted", "Gun", {{"Gun", "Tip"}}, 3u, {}, 0, true};
    ChunkNode shortInfo = Aggregate_Chunk({0x10003, "ShortInfo", "Gun", {}, {}, 25u, 0, true});
    shortInfo.Children.back().Bytes.resize(12);
    std::string arm = Sample_Arm_File();
    ModelFileBuilder aggregates;
    aggregates.Mesh(Cube_Mesh("Gun"))
        .Aggregate(armed)
        .Aggregate(plain)
        .Aggregate(headless)
        .Aggregate(counted)
        .Chunk(shortInfo);
    write(root, "aggregates.y3d", arm + aggregates.Bytes());

    for (const auto& [relative, bytes] : Sample_Art_Models()) {
        const std::string name = std::filesystem::path(relative).filename().string();
        write(root, name, bytes, "ModelScanFuzzer");
    }
    write(root, "cut.y3d", Sample_Arm_File().substr(0, 700), "ModelScanFuzzer");
}

void writeModelSeeds(const std::filesystem::path& root)
{
    writeCompositeSeeds(root);
    writeAggregateSeeds(root);
    write(root, "sample.y3d", Sample_Model_File());
    ModelFileBuilder rejected;
    rejected.Null_Object("Tank")
        .Null_Object("TANK")
        .Null_Object("null")
        .Null_Object(std::string(32, 'L'), "header bytes kept")
        .Raw_Chunk(0x750, std::string(40, '\0'))
        .Raw_Chunk(0x12345, "no loader");
    write(root, "rejected.y3d", rejected.Bytes());
    write(root, "skeleton.y3d", Sample_Skeleton_File());
    writeEmitterSeeds(root);
    writePrimitiveSeeds(root);
    writeDazzleModelSeeds(root);

    HierarchyDef old{"Old", 0x20000, {{"A", 0xFFFFFFFFu, {0.0f, 1.0f, 0.0f}}, {"B", 0, {1.0f, 0.0f, 0.0f}}}};
    RawAnimationDef pose{0x20000, "Pose", "Old", 6, 15, {}, {}};
    pose.Motion.push_back({0, 5, 1, 1, 0, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}});
    pose.Motion.push_back({2, 3, 4, 6, 1, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.70710677f, 0.0f, 0.70710677f}});
    pose.Visibility.push_back({0, 5, 0, 1, 0, {true, false, true, false, true, false}});
    MorphAnimationDef morph{0x40000,  "Morph", "Old", 12, 30.0f, 0, {{"Old.Pose", {{0, 0}, {4, 5}, {4, 2}, {9, 1}}}},
                            {0, 0, 0}};
    ModelFileBuilder morphs;
    morphs.Hierarchy(old).Raw_Animation(pose).Morph_Animation(morph);
    write(root, "morph.y3d", morphs.Bytes());

    // A second root, a header too short, an adaptive-delta channel one packet short, a morph naming
    // itself and a compressed flavor out of range.
    HierarchyDef twoRoots{"Twin", 0x40000, {{"A"}, {"B"}}};
    ChunkNode shortHeader = Hierarchy_Chunk(old);
    shortHeader.Children[0].Bytes.resize(20);
    std::vector<std::vector<float>> values(40, std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f});
    AdaptiveDeltaChannelDef cut = Encode_Adaptive_Delta(1, 6, values, 0.01f, 200);
    cut.Packets.resize(cut.Packets.size() - 9);
    MorphAnimationDef self{0x40000, "Self", "Old", 4, 30.0f, 0, {{"Old.Self", {{0, 0}}}}, {}};
    ModelFileBuilder damaged;
    damaged.Hierarchy(old)
        .Hierarchy(twoRoots)
        .Chunk(shortHeader)
        .Compressed_Animation({0x40000, "Cut", "Old", 40, 30, 1, {}, {cut}, {}})
        .Compressed_Animation({0x40000, "Flavor", "Old", 4, 30, 2, {}, {}, {}})
        .Morph_Animation(self);
    write(root, "damaged-animations.y3d", damaged.Bytes());
    ModelFileBuilder textures;
    textures.Texture("Wall.TGA")
        .Texture("rock+moss.dds", 0xC0 | 0x8)
        .Texture("bump.tga", 0x1000 | 0x4 | 0x10)
        .Texture("short.tga", 0x40, 5)
        .Texture(std::string(300, 'N'), 0x80)
        .Texture("", 0);
    write(root, "textures.y3d", textures.Bytes());

    ModelFileBuilder materials;
    const char* arguments[] = {"UPerSec=0.5\nVPerSec=-1\nClampFix=1",
                               "FPS=-4\nLog2Width=2\nLast=6\nOffset=3",
                               "Speed=0.3\nUCenter=0.5\nVCenter=0.5",
                               "UAmp=2\nUFreq=3\nVPhase=0.5",
                               "UStep=0.25\nSPS=8",
                               "Period=-2\nUPerSec=1",
                               "Axis=y",
                               "FPS=12\nUPerSec=0.1",
                               "VPerSec=2\nVStart=0.5\nUseReflect=1",
                               "BumpRotation=0.5\nBumpScale=2"};
    for (uint32_t kind = 0; kind <= 21; ++kind) {
        VertexMaterialDef material;
        material.Name = "Kind" + std::to_string(kind);
        material.Attributes = kind << 16 | ((21 - kind) << 8) | 0x5;
        material.Stage0Arguments = arguments[kind % 10];
        material.Stage1Arguments = arguments[(kind + 3) % 10];
        materials.Vertex_Material(material);
    }
    VertexMaterialDef noRecord;
    noRecord.HasInfo = false;
    noRecord.Name = std::string(300, 'M');
    VertexMaterialDef shortRecord;
    shortRecord.InfoBytes = 20;
    shortRecord.Attributes = 0x00070000;
    shortRecord.Stage0Arguments = "FPS=5000\nLog2Width=40";
    materials.Vertex_Material(noRecord).Vertex_Material(shortRecord);
    write(root, "materials.y3d", materials.Bytes());
    writeMeshSeeds(root);
}
