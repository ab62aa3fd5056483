// Writers of the model chunks built from other render objects: hierarchical LOD models,
// hierarchical models, collections and distance LODs, and the two-bone arm sample.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Tools/ModelWriter/ModelWriter.h"

#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"
#include "Tools/ModelWriter/WriterFields.h"

namespace {

using namespace ModelWriterFields;

// The id gives the array its role: 0x702 for a detail level, 0x705 for aggregates, 0x706 for
// proxies. The body is the same for all three: a 0x703 header, then one 0x704 record per model. A
// set Count replaces only the number in the header, so two models with Count 5 give a header
// saying 5 and still two records.
ChunkNode HLod_Array_Chunk(uint32_t id, const HLodArrayDef& array)
{
    std::string header;
    Put_U32(header, array.Count.value_or(uint32_t(array.Models.size())));
    Put_F32(header, array.MaxScreenSize);
    ChunkNode chunk{id, {}, {{0x703, header, {}}}};
    for (const HLodSubObjectDef& model : array.Models) {
        std::string record;
        Put_U32(record, model.Bone);
        record += Fixed(model.Name, 32);
        chunk.Children.push_back({0x704, record, {}});
    }
    return chunk;
}

} // namespace

// Writes three floats per point and no count, so the number of points follows from the chunk's
// size: 4 points take 48 bytes. Hierarchical models and collections both use it.
ChunkNode Snap_Points_Chunk(const std::vector<Vector3>& points)
{
    std::string bytes;
    for (const Vector3& point : points) {
        Put_F32(bytes, point.X);
        Put_F32(bytes, point.Y);
        Put_F32(bytes, point.Z);
    }
    return {0x440, bytes, {}};
}

// The levels follow the header in the order given, then the aggregates and the proxies. Those two
// are optional: an unset one writes nothing, while one that is set but empty still writes its
// chunk with a count of 0. LodCount, like the other count overrides here, changes the header
// without adding or removing levels.
ChunkNode HLod_Chunk(const HLodDef& hlod)
{
    std::string header;
    Put_U32(header, hlod.Version);
    Put_U32(header, hlod.LodCount.value_or(uint32_t(hlod.Levels.size())));
    header += Fixed(hlod.Name, 16) + Fixed(hlod.Hierarchy, 16);
    ChunkNode chunk{0x700, {}, {{0x701, header, {}}}};
    for (const HLodArrayDef& level : hlod.Levels)
        chunk.Children.push_back(HLod_Array_Chunk(0x702, level));
    if (hlod.Aggregates)
        chunk.Children.push_back(HLod_Array_Chunk(0x705, *hlod.Aggregates));
    if (hlod.Proxies)
        chunk.Children.push_back(HLod_Array_Chunk(0x706, *hlod.Proxies));
    return chunk;
}

// Each node brings its own chunk id, so nodes of different kinds can be mixed and keep the order
// of the list.
ChunkNode HModel_Chunk(const HModelDef& model)
{
    std::string header;
    Put_U32(header, model.Version);
    header += Fixed(model.Name, 16) + Fixed(model.Hierarchy, 16);
    // The count has 16 bits, so it can express at most 65535 nodes.
    Put_U16(header, model.NodeCount.value_or(uint16_t(model.Nodes.size())));
    // Together with the 16-bit count this fills a four-byte unit.
    Put_U16(header, 0);
    ChunkNode chunk{0x300, {}, {{0x301, header, {}}}};
    for (const HModelNodeDef& node : model.Nodes) {
        std::string record = Fixed(node.Name, 16);
        Put_U16(record, node.Pivot);
        // Bytes can only shorten a record, never pad it. A full record is the 16-byte name and the
        // 2-byte pivot; a limit of 16 drops the pivot, and a limit of 18 or more changes nothing.
        record.resize(std::min(record.size(), node.Bytes));
        chunk.Children.push_back({node.Id, record, {}});
    }
    if (!model.SnapPoints.empty())
        chunk.Children.push_back(Snap_Points_Chunk(model.SnapPoints));
    return chunk;
}

// The header's count covers the objects alone. Proxies and snap points are found by their chunk
// ids.
ChunkNode Collection_Chunk(const CollectionDef& collection)
{
    std::string header;
    Put_U32(header, 0);
    header += Fixed(collection.Name, 16);
    Put_U32(header, collection.Count.value_or(uint32_t(collection.Objects.size())));
    header += std::string(8, '\0');
    ChunkNode chunk{0x420, {}, {{0x421, header, {}}}};
    // Object names have their own length and end in a zero byte, unlike the fixed-width names in
    // the headers.
    for (const std::string& object : collection.Objects)
        chunk.Children.push_back({0x422, object + std::string(1, '\0'), {}});
    for (const CollectionProxyDef& proxy : collection.Proxies) {
        std::string record;
        Put_U32(record, 0);
        // Stores the transform column by column although it is held in rows: first the X of rows
        // 0, 1 and 2, then their second components, and so on, twelve floats in all. The indexing
        // relies on a row's four components lying next to each other in memory from X on.
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 3; ++row)
                Put_F32(record, (&proxy.Transform.Row[row].X)[column]);
        // The length includes the terminating zero, so "Arm" is stored as 4.
        Put_U32(record, proxy.NameLength.value_or(uint32_t(proxy.Name.size() + 1)));
        record += proxy.Name + std::string(1, '\0');
        chunk.Children.push_back({0x423, record, {}});
    }
    if (!collection.SnapPoints.empty())
        chunk.Children.push_back(Snap_Points_Chunk(collection.SnapPoints));
    return chunk;
}

// Levels are written in list order with the distances as given; nothing sorts them or checks that
// one range meets the next.
ChunkNode DistLOD_Chunk(const DistLODDef& lod)
{
    std::string header;
    Put_U32(header, 0);
    header += Fixed(lod.Name, 16);
    Put_U32(header, lod.LevelCount.value_or(uint32_t(lod.Levels.size())));
    ChunkNode chunk{0x400, {}, {{0x401, header, {}}}};
    for (const DistLODLevelDef& level : lod.Levels) {
        std::string record = Fixed(level.Model, 32);
        Put_F32(record, level.NearDistance);
        Put_F32(record, level.FarDistance);
        chunk.Children.push_back({0x402, record, {}});
    }
    return chunk;
}

// Writes up to three child chunks in fixed order. The 0x602 chunk is always there, the 0x601
// header can be switched off, and 0x604 appears only when a class id is set, so Flags has no
// effect without one.
ChunkNode Aggregate_Chunk(const AggregateDef& aggregate)
{
    ChunkNode chunk{0x600, {}, {}};
    if (aggregate.Header) {
        std::string header;
        Put_U32(header, aggregate.Version);
        header += Fixed(aggregate.Name, 16);
        chunk.Children.push_back({0x601, header, {}});
    }
    std::string info = Fixed(aggregate.BaseModel, 32);
    Put_U32(info, aggregate.Count.value_or(uint32_t(aggregate.Subobjects.size())));
    // Unlike the level records above, these all go into the one 0x602 chunk, a model name and a
    // bone name at a time, so the count before them tells where they end.
    for (const AggregateSubobjectDef& record : aggregate.Subobjects)
        info += Fixed(record.Model, 32) + Fixed(record.Bone, 32);
    chunk.Children.push_back({0x602, info, {}});
    if (aggregate.ClassId) {
        std::string classInfo;
        Put_U32(classInfo, *aggregate.ClassId);
        Put_U32(classInfo, aggregate.Flags);
        // Twelve zero bytes after the two numbers bring the record to 20 bytes.
        classInfo.append(12, '\0');
        chunk.Children.push_back({0x604, classInfo, {}});
    }
    return chunk;
}

// Parents are given by index into the list, with 0xFFFFFFFF for the root, and offsets are relative
// to the parent. At rest Upper is at (0, 0, 1) and Tip at (2, 0, 1). The rotations are the
// identity quaternion (0, 0, 0, 1).
HierarchyDef Arm_Hierarchy()
{
    HierarchyDef tree{"Arm", 0x40000, {}};
    tree.Pivots.push_back({"Root", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    tree.Pivots.push_back({"Upper", 0, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    tree.Pivots.push_back({"Tip", 1, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    return tree;
}

// Frames run from 0 to 30 at 30 a second, so 31 frames span one second. The pivot numbers in the
// channels are indices into Arm_Hierarchy and must follow it if pivots are added or moved.
RawAnimationDef Arm_Swing_Animation()
{
    constexpr uint16_t FRAMES = 31;
    RawAnimationDef swing{0x40000, "Swing", "Arm", FRAMES, 30, {}, {}};
    // Slot 6: the quaternion (x, y, z, w per frame); slot 0: x translation.
    MotionChannelDef turn{0, FRAMES - 1, 4, 6, 1, {}};
    // This channel moves pivot 2 (Tip) with one value per frame; the one above turns pivot 1
    // (Upper) with four. Tip hangs on Upper, so it swings with it while sliding outward.
    MotionChannelDef reach{0, FRAMES - 1, 1, 0, 2, {}};
    for (uint16_t frame = 0; frame < FRAMES; ++frame) {
        // Dividing by 360 instead of 180 gives half the angle in radians, which is what a
        // quaternion needs. A turn of 90 degrees gives half = 0.785 and so z = w = 0.7071; frame 0
        // gives the identity.
        const double half = double(ARM_DEGREES_PER_FRAME) * frame * std::numbers::pi / 360.0;
        turn.Values.insert(turn.Values.end(), {0.0f, 0.0f, float(std::sin(half)), float(std::cos(half))});
        reach.Values.push_back(ARM_TIP_STEP * float(frame));
    }
    swing.Motion = {turn, reach};
    return swing;
}

// The model list refers to meshes as container, dot, mesh name, so "Arm.Upper" has to match the
// two header fields set here. The number beside each is the pivot the mesh hangs on.
std::string Sample_Arm_File()
{
    MeshDef upper;
    upper.Header.Name = "Upper";
    upper.Header.Container = "Arm";
    // Box_Shape takes a centre and half extents, so this box runs from x 0 to 2, from its own
    // pivot to that of Tip.
    upper.Shape = Box_Shape(Vector3(1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.25f, 0.25f));
    MeshDef tip;
    tip.Header.Name = "Tip";
    tip.Header.Container = "Arm";
    tip.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.25f, 0.25f, 0.25f));
    // The screen size limit is the largest finite float, so no finite size exceeds it and the
    // single level has no practical upper bound.
    HLodDef arm{0x10000, "Arm", "Arm", {}, {HLodArrayDef{3.4028235e38f, {{1, "Arm.Upper"}, {2, "Arm.Tip"}}, {}}},
                {},      {}};
    ModelFileBuilder builder;
    builder.Hierarchy(Arm_Hierarchy()).Raw_Animation(Arm_Swing_Animation()).Mesh(upper).Mesh(tip).HLod(arm);
    return builder.Bytes();
}

// Builds a deck of up to three boxes in a row along x: left from 0 to leftEnd, span from 20 to 50,
// right from 50 to 70. A leftEnd of 20 meets the span. Without the span both its mesh and its
// entry in the level are left out, since an entry would otherwise name a mesh the file lacks.
std::string Bridge_Model_File(const std::string& name, float spanDrop, bool withSpan, float leftEnd)
{
    const auto deck = [&name](const char* part, float x0, float x1, float drop) {
        MeshDef mesh;
        mesh.Header.Name = part;
        mesh.Header.Container = name;
        // Turns the x range into a centre and a half extent: 20 to 50 gives 35 and 15. The deck is
        // 40 wide and 2 thick with its top at z 2 - drop, so a drop of 6 puts the span between z
        // -6 and -4.
        mesh.Shape = Box_Shape(Vector3((x0 + x1) / 2.0f, 0.0f, 1.0f - drop), Vector3((x1 - x0) / 2.0f, 20.0f, 1.0f));
        // Every vertex faces up, so the deck is lit like the ground it spans.
        mesh.Normals = false;
        // Supplies one normal for each vertex of the shape, in place of the set switched off
        // above.
        mesh.Chunks = {
            Mesh_Vector_Chunk(0x03, std::vector<Vector3>(mesh.Shape.Vertices.size(), Vector3(0.0f, 0.0f, 1.0f)))};
        return mesh;
    };
    HierarchyDef tree{name, 0x40000, {}};
    tree.Pivots.push_back({"Root", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    HLodArrayDef level;
    ModelFileBuilder builder;
    builder.Hierarchy(tree).Mesh(deck("BRIDGE_LEFT", 0.0f, leftEnd, 0.0f));
    // All parts hang on pivot 0, the only one there is, so their places come from the box
    // coordinates alone.
    level.Models.push_back({0, name + ".BRIDGE_LEFT"});
    if (withSpan) {
        builder.Mesh(deck("BRIDGE_SPAN", 20.0f, 50.0f, spanDrop));
        level.Models.push_back({0, name + ".BRIDGE_SPAN"});
    }
    builder.Mesh(deck("BRIDGE_RIGHT", 50.0f, 70.0f, 0.0f));
    level.Models.push_back({0, name + ".BRIDGE_RIGHT"});
    builder.HLod(HLodDef{0x10000, name, name, {}, {level}, {}, {}});
    return builder.Bytes();
}

// The number behind each line is the pivot's index. Parents, the bones in Tank_Model_File and the
// turret bone in Shadow_Tank_File all rely on these indices, so a new pivot belongs at the end.
// Offsets add up along the parents: MUZZLE01 is at x 0 + 1 + 2 = 3 and z 2.
HierarchyDef Tank_Hierarchy()
{
    HierarchyDef tree{"Tank", 0x40000, {}};
    const auto add = [&tree](const char* name, uint32_t parent, float x, float y, float z) {
        tree.Pivots.push_back({name, parent, {x, y, z}, {0.0f, 0.0f, 0.0f, 1.0f}});
    };
    add("Root", 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f); // 0
    add("TURRET", 0, 0.0f, 0.0f, 2.0f);         // 1
    add("BARREL01", 1, 1.0f, 0.0f, 0.0f);       // 2
    add("BARREL02", 1, 1.0f, 1.0f, 0.0f);       // 3
    add("BARREL03", 1, 1.0f, -1.0f, 0.0f);      // 4
    add("MUZZLE01", 2, 2.0f, 0.0f, 0.0f);       // 5
    add("MUZZLE02", 3, 2.0f, 0.0f, 0.0f);       // 6
    add("FIREFX01", 2, 2.5f, 0.0f, 0.0f);       // 7
    add("LAUNCH01", 2, 3.0f, 0.0f, 0.0f);       // 8
    add("LAUNCH03", 4, 3.0f, 0.0f, 0.0f);       // 9
    add("PLAIN", 0, 0.0f, 0.0f, 4.0f);          // 10
    add("TURRETPITCH", 1, 0.5f, 0.0f, 0.5f);    // 11
    return tree;
}

std::string Tank_Model_File()
{
    RawAnimationDef rise{0x40000, "Rise", "Tank", 2, 30, {}, {}};
    // Two frames for pivot 1 (TURRET) in slot 0, the x translation: 0 at frame 0 and one step at
    // frame 1.
    rise.Motion = {MotionChannelDef{0, 1, 1, 0, 1, {0.0f, TANK_RISE_STEP}}};
    MeshDef hull;
    hull.Header.Name = "HULL";
    hull.Header.Container = "Tank";
    hull.Shape = Box_Shape(Vector3(0.0f, 0.0f, 1.0f), Vector3(2.0f, 1.0f, 1.0f));
    MeshDef hatch;
    hatch.Header.Name = "HATCH";
    hatch.Header.Container = "Tank";
    // HATCH hangs on TURRET at z 2, the top of the hull, so at rest it spans z 1.75 to 2.25 and is
    // half sunk into it.
    hatch.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.5f, 0.5f, 0.25f));
    HLodDef tank{0x10000, "Tank", "Tank", {}, {HLodArrayDef{3.4028235e38f, {{0, "Tank.HULL"}, {1, "Tank.HATCH"}}, {}}},
                 {},      {}};
    ModelFileBuilder builder;
    builder.Hierarchy(Tank_Hierarchy()).Raw_Animation(rise).Mesh(hull).Mesh(hatch).HLod(tank);
    return builder.Bytes();
}

// Has two detail levels, the coarse one first. The coarse level has a hull of the same size and
// colour under its own mesh name, and no turret.
std::string Shadow_Tank_File()
{
    ModelFileBuilder builder;
    builder.Hierarchy(Tank_Hierarchy());
    builder.Mesh(Glowing_Box_Mesh("HULLLOW", "ShadowTank", SHADOW_TANK_HULL_CENTRE, SHADOW_TANK_HULL_EXTENT,
                                  SHADOW_TANK_HULL_COLOUR));
    builder.Mesh(Glowing_Box_Mesh("HULL", "ShadowTank", SHADOW_TANK_HULL_CENTRE, SHADOW_TANK_HULL_EXTENT,
                                  SHADOW_TANK_HULL_COLOUR));
    builder.Mesh(Glowing_Box_Mesh("TURRET", "ShadowTank", SHADOW_TANK_TURRET_CENTRE, SHADOW_TANK_TURRET_EXTENT,
                                  SHADOW_TANK_TURRET_COLOUR));
    HLodArrayDef low{3.4028235e38f, {{0, "ShadowTank.HULLLOW"}}, {}};
    HLodArrayDef high{3.4028235e38f, {{0, "ShadowTank.HULL"}, {SHADOW_TANK_TURRET_BONE, "ShadowTank.TURRET"}}, {}};
    // The second name must be "Tank", not the model's own, because the hierarchy written above
    // carries that name.
    builder.HLod(HLodDef{0x10000, "ShadowTank", "Tank", {}, {low, high}, {}, {}});
    return builder.Bytes();
}

// A lone mesh with no container, hierarchy or level list. Its box stands on the ground and reaches
// z 8.
std::string Shadow_Tower_File()
{
    ModelFileBuilder builder;
    builder.Mesh(Glowing_Box_Mesh("Tower", "", Vector3(0.0f, 0.0f, 4.0f), Vector3(1.0f, 1.0f, 4.0f), 0xFFC0C0C0u));
    return builder.Bytes();
}

// As with the tank, the numbers are the indices that parents, meshes and the recoil channel use.
// MUZZLE01 rests at (8, 1, 7.5): 2 + 6 along x, and 6 + 1.5 in height.
HierarchyDef Rover_Hierarchy()
{
    HierarchyDef tree{"Rover", 0x40000, {}};
    const auto add = [&tree](const char* name, uint32_t parent, float x, float y, float z) {
        tree.Pivots.push_back({name, parent, {x, y, z}, {0.0f, 0.0f, 0.0f, 1.0f}});
    };
    add("Root", 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f); // 0
    add("TURRET", 0, 0.0f, 0.0f, 6.0f);         // 1
    add("BARREL01", 1, 2.0f, 1.0f, 1.5f);       // 2
    add("BARREL02", 1, 2.0f, -1.0f, 1.5f);      // 3
    add("MUZZLE01", 2, 6.0f, 0.0f, 0.0f);       // 4
    add("MUZZLE02", 3, 6.0f, 0.0f, 0.0f);       // 5
    return tree;
}

std::string Rover_File()
{
    RawAnimationDef recoil{0x40000, "Recoil", "Rover", 2, 30, {}, {}};
    // The channel moves pivot 2 (BARREL01) along x. MUZZLE01 is its child and goes with it, while
    // BARREL02 and its muzzle stay put.
    recoil.Motion = {MotionChannelDef{0, 1, 1, 0, 2, {0.0f, ROVER_RECOIL_STEP}}};
    ModelFileBuilder builder;
    builder.Hierarchy(Rover_Hierarchy()).Raw_Animation(recoil);
    builder.Mesh(Glowing_Box_Mesh("BODY", "Rover", Vector3(0.0f, 0.0f, 3.0f), Vector3(10.0f, 6.0f, 3.0f), 0xFF807040u));
    // Coordinates are relative to the TURRET pivot at z 6, the top of the body, so this box fills
    // z 6 to 9 of the model.
    builder.Mesh(
        Glowing_Box_Mesh("TURRET", "Rover", Vector3(2.0f, 0.0f, 1.5f), Vector3(4.0f, 3.0f, 1.5f), 0xFF506030u));
    HLodArrayDef level{3.4028235e38f, {{0, "Rover.BODY"}, {1, "Rover.TURRET"}}, {}};
    builder.HLod(HLodDef{0x10000, "Rover", "Rover", {}, {level}, {}, {}});
    return builder.Bytes();
}

// A sample object's stand-in model: one self-lit box of the object's footprint (half extents
// `halfX`, `halfY`) and height standing on the ground.
std::string Sample_Block_File(const std::string& name, float halfX, float halfY, float height, uint32_t colour)
{
    ModelFileBuilder builder;
    // Half the height serves as both centre and half extent, which puts the bottom at z 0: a
    // height of 8 gives a centre at 4 and a box from 0 to 8.
    builder.Mesh(
        Glowing_Box_Mesh(name, "", Vector3(0.0f, 0.0f, height / 2.0f), Vector3(halfX, halfY, height / 2.0f), colour));
    return builder.Bytes();
}

// Puts a second box round the foot of the block as the house colour band. Two meshes need a level
// list to join them, and that list needs a hierarchy, hence the single root pivot.
std::string Sample_House_Block_File(const std::string& name, float halfX, float halfY, float height, uint32_t colour)
{
    // The band covers the lowest 30 percent: a block 20 high gets a band 6 high.
    const float band = height * 0.3f;
    ModelFileBuilder builder;
    builder.Hierarchy(
        HierarchyDef{name, 0x40000, {{"Root", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}}});
    builder.Mesh(Glowing_Box_Mesh("BODY", name, Vector3(0.0f, 0.0f, height / 2.0f),
                                  Vector3(halfX, halfY, height / 2.0f), colour));
    // The band is 0.5 larger on each side, so its walls stand outside those of the body. With
    // equal extents the two would lie in the same plane and flicker.
    builder.Mesh(
        House_Color_Box_Mesh(name, Vector3(0.0f, 0.0f, band / 2.0f), Vector3(halfX + 0.5f, halfY + 0.5f, band / 2.0f)));
    // No mesh name is passed for the band, so "HOUSECOLOR" here has to agree with the one
    // House_Color_Box_Mesh gives it.
    HLodArrayDef level{3.4028235e38f, {{0, name + ".BODY"}, {0, name + ".HOUSECOLOR"}}, {}};
    builder.HLod(HLodDef{0x10000, name, name, {}, {level}, {}, {}});
    return builder.Bytes();
}

// Returns pairs of a relative path and the complete bytes of that file; nothing is written to disk
// here, and each call builds every model anew.
std::vector<std::pair<std::string, std::string>> Sample_Art_Models()
{
    AggregateDef cubeArm;
    cubeArm.Name = "CubeArm";
    cubeArm.BaseModel = "Arm";
    // Attaches the model "Cube" to the bone "Tip" of the base model by name, so renaming that
    // pivot in Arm_Hierarchy breaks this aggregate.
    cubeArm.Subobjects = {{"Cube", "Tip"}};
    cubeArm.ClassId = 25;
    ModelFileBuilder aggregate;
    aggregate.Aggregate(cubeArm);
    ModelFileBuilder house;
    house.Mesh(Cube_Mesh("HOUSECOLOR", "HouseCube", "tqca_house.tga"));
    return {
        {"Art/Y3D/Arm.y3d", Sample_Arm_File()},
        {"Art/Y3D/Cube.y3d", Sample_Cube_File()},
        {"Art/Y3D/CubeArm.y3d", aggregate.Bytes()},
        {"Art/Y3D/HouseCube.y3d", house.Bytes()},
        {"Art/Y3D/SampleBridge.y3d", Bridge_Model_File("SampleBridge")},
        {"Art/Y3D/SampleBridgeBroken.y3d", Bridge_Model_File("SampleBridgeBroken", 6.0f)},
        {"Art/Y3D/SampleBridgeDamaged.y3d", Bridge_Model_File("SampleBridgeDamaged")},
        {"Art/Y3D/SampleSparks.y3d", Sample_Emitter_File()},
        {"Art/Y3D/ShadowTank.y3d", Shadow_Tank_File()},
        {"Art/Y3D/ShadowTower.y3d", Shadow_Tower_File()},
        {"Art/Y3D/Rover.y3d", Rover_File()},
        // The stand-ins of the skirmish's structures and units (their footprints and heights), those
        // a player owns with a band of its house colour.
        {"Art/Y3D/BoxWorkshop.y3d", Sample_House_Block_File("BoxWorkshop", 30.0f, 40.0f, 20.0f, 0xFFB08850u)},
        {"Art/Y3D/BoxPowerPlant.y3d", Sample_House_Block_File("BoxPowerPlant", 20.0f, 20.0f, 20.0f, 0xFFC8B040u)},
        {"Art/Y3D/BoxDepot.y3d", Sample_House_Block_File("BoxDepot", 20.0f, 15.0f, 15.0f, 0xFF8C6C48u)},
        {"Art/Y3D/BoxWarehouse.y3d", Sample_Block_File("BoxWarehouse", 20.0f, 20.0f, 8.0f, 0xFFD0C890u)},
        {"Art/Y3D/BoxSupplyCenter.y3d", Sample_House_Block_File("BoxSupplyCenter", 25.0f, 25.0f, 15.0f, 0xFF7890A0u)},
        {"Art/Y3D/BoxBunker.y3d", Sample_House_Block_File("BoxBunker", 15.0f, 10.0f, 8.0f, 0xFF707060u)},
        {"Art/Y3D/BoxTower.y3d", Sample_House_Block_File("BoxTower", 8.0f, 8.0f, 30.0f, 0xFFA0A0B0u)},
        {"Art/Y3D/BoxDerrick.y3d", Sample_House_Block_File("BoxDerrick", 15.0f, 15.0f, 25.0f, 0xFF605040u)},
        {"Art/Y3D/BoxTrooper.y3d", Sample_House_Block_File("BoxTrooper", 2.5f, 2.5f, 12.0f, 0xFF40A040u)},
        {"Art/Y3D/BoxDozer.y3d", Sample_House_Block_File("BoxDozer", 10.0f, 6.0f, 8.0f, 0xFFE0B020u)},
        {"Art/Y3D/BoxSupplyTruck.y3d", Sample_House_Block_File("BoxSupplyTruck", 8.0f, 5.0f, 6.0f, 0xFF30A0C0u)},
        {"Art/Y3D/BoxVehicle.y3d", Sample_House_Block_File("BoxVehicle", 12.0f, 7.0f, 8.0f, 0xFF906050u)},
        {"Art/Y3D/BoxTree.y3d", Sample_Block_File("BoxTree", 4.0f, 4.0f, 30.0f, 0xFF2E6B2Au)},
        {"Art/Y3D/new_skybox.y3d", Sample_Sky_Box_File()}};
}

// The box is centred on the origin and reaches 200 in every direction, so a viewer at its centre
// is enclosed.
std::string Sample_Sky_Box_File()
{
    MeshDef box =
        Glowing_Box_Mesh("new_skybox", "", Vector3(0.0f, 0.0f, 0.0f), Vector3(200.0f, 200.0f, 200.0f), 0xFF6890C8u);
    // Assigns the whole field, so any attributes the mesh had before are replaced.
    box.Header.Attributes = 0x2000; // two-sided: seen from inside
    ModelFileBuilder builder;
    builder.Mesh(box);
    return builder.Bytes();
}

// Fills in an emitter definition and lets the builder turn it into chunks. At a rate of 10, one
// particle per burst and a lifetime of 1, about ten sparks are alive at once.
std::string Sample_Emitter_File()
{
    ParticleEmitterDefClass sparks;
    sparks.Set_Name("SampleSparks");
    sparks.Set_Emission_Rate(10.0f);
    sparks.Set_Burst_Size(1);
    sparks.Set_Lifetime(1.0f);
    sparks.Set_Velocity(Vector3(0.0f, 1.0f, 0.0f));
    sparks.Set_Render_Mode(1);
    sparks.Set_Shader(ShaderClass(0x0008441B));
    // The key lists hold plain pointers to this array and the two value arrays, which are locals
    // here and so last until after the emitter has been written.
    float times[1] = {1.0f};
    Vector3 red[1] = {{1.0f, 0.0f, 0.0f}};
    // Starts orange and has one key, red at time 1, the end of a spark's life. Opacity uses the
    // same time to go from 1 to 0.
    sparks.Set_Color_Keys(ColourKeyList{{1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, times, red});
    float fade[1] = {0.0f};
    sparks.Set_Opacity_Keys(ScalarKeyList{1.0f, 0.0f, 1, times, fade});
    // With no keys the array pointers may be null, and the size stays at 0.2.
    sparks.Set_Size_Keys(ScalarKeyList{0.2f, 0.0f, 0, nullptr, nullptr});
    ModelFileBuilder file;
    file.Emitter(sparks);
    return file.Bytes();
}
