#pragma once
// ModelFileBuilder: writes model files (".y3d") chunk by chunk for tests, fuzz seeds and sample
// data. The same calls always give the same bytes.
//
// Each call appends one top-level chunk. Writers of further chunk kinds join as their readers are
// built.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3i.h"
#include "Tests/Support/MemoryFileClass.h"

class ParticleEmitterDefClass;
struct BoxRecord;
struct RingRecord;
struct SphereRecord;

// A chunk with its content bytes, then its sub-chunks (a chunk holds one or the other in model
// files; damaged fixtures may hold both).
struct ChunkNode {
    uint32_t Id = 0;
    std::string Bytes;
    std::vector<ChunkNode> Children;
};

// ---- hierarchy trees (chunk 0x100) ----
struct PivotDef {
    std::string Name;
    // 0xFFFFFFFF for the root.
    uint32_t Parent = 0xFFFFFFFFu;
    float Translation[3] = {};
    // x, y, z, w.
    float Rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
struct HierarchyDef {
    std::string Name;
    // Below 0x30000 the file stores no root and the reader makes one up.
    uint32_t Version = 0x40000;
    std::vector<PivotDef> Pivots;
};
ChunkNode Hierarchy_Chunk(const HierarchyDef& tree);

// ---- raw animations (chunk 0x200) ----
struct MotionChannelDef {
    uint16_t First = 0;
    uint16_t Last = 0;
    uint16_t Length = 1;
    uint16_t Type = 0;
    uint16_t Pivot = 0;
    // Length values per frame, frame by frame.
    std::vector<float> Values;
};
struct BitChannelDef {
    uint16_t First = 0;
    uint16_t Last = 0;
    uint16_t Type = 0;
    uint16_t Pivot = 0;
    uint8_t Default = 1;
    std::vector<bool> Bits;
};
struct RawAnimationDef {
    uint32_t Version = 0x40000;
    std::string Name;
    std::string Hierarchy;
    uint32_t Frames = 1;
    uint32_t Rate = 30;
    std::vector<MotionChannelDef> Motion;
    std::vector<BitChannelDef> Visibility;
};
ChunkNode Raw_Animation_Chunk(const RawAnimationDef& animation);
// The records of single channels (also for the channel tests).
std::string Motion_Channel_Record(const MotionChannelDef& channel);
std::string Bit_Channel_Record(const BitChannelDef& channel);

// ---- compressed animations (chunk 0x280) ----
struct TimeCodedKeyDef {
    // The frame; bit 31 marks a step key.
    uint32_t TimeCode = 0;
    std::vector<float> Values;
};
struct TimeCodedChannelDef {
    uint16_t Pivot = 0;
    uint8_t Length = 1;
    uint8_t Type = 0;
    std::vector<TimeCodedKeyDef> Keys;
};
struct AdaptiveDeltaChannelDef {
    uint16_t Pivot = 0;
    uint8_t Length = 1;
    uint8_t Type = 0;
    uint32_t Frames = 1;
    float Scale = 1.0f;
    std::vector<float> Initial;
    // 9-byte packets: per block of 16 frames, one per component.
    std::string Packets;
};
struct TimeCodedBitChannelDef {
    uint16_t Pivot = 0;
    uint8_t Type = 0;
    uint8_t Default = 1;
    // Bits 0-30 the frame, bit 31 the bit from that frame on.
    std::vector<uint32_t> Codes;
};
struct CompressedAnimationDef {
    uint32_t Version = 0x40000;
    std::string Name;
    std::string Hierarchy;
    uint32_t Frames = 1;
    uint16_t Rate = 30;
    // 0 time-coded, 1 adaptive delta.
    uint16_t Flavor = 0;
    std::vector<TimeCodedChannelDef> TimeCoded;
    std::vector<AdaptiveDeltaChannelDef> AdaptiveDelta;
    std::vector<TimeCodedBitChannelDef> Visibility;
};
ChunkNode Compressed_Animation_Chunk(const CompressedAnimationDef& animation);
std::string Time_Coded_Channel_Record(const TimeCodedChannelDef& channel);
// Zero-padded to whole words.
std::string Adaptive_Delta_Channel_Record(const AdaptiveDeltaChannelDef& channel);
std::string Time_Coded_Bit_Channel_Record(const TimeCodedBitChannelDef& channel);
// Encodes per-frame values (`values[frame][component]`, every frame the same length) with one
// filter for every packet: each delta is the rounded step towards the frame's value from the value
// decoded so far, clamped to -8..7.
AdaptiveDeltaChannelDef Encode_Adaptive_Delta(uint16_t pivot, uint8_t type,
                                              const std::vector<std::vector<float>>& values, float scale,
                                              uint8_t filter);

// ---- morph animations (chunk 0x2C0) ----
struct MorphChannelDef {
    // The full name of the pose animation.
    std::string Pose;
    // {frame, pose frame}.
    std::vector<std::pair<uint32_t, uint32_t>> Keys;
};
struct MorphAnimationDef {
    uint32_t Version = 0x40000;
    std::string Name;
    std::string Hierarchy;
    uint32_t Frames = 1;
    float Rate = 30.0f;
    // 0: the number of channels given.
    uint32_t ChannelCount = 0;
    std::vector<MorphChannelDef> Channels;
    // The channel of each pivot; empty writes no map.
    std::vector<uint32_t> PivotChannels;
};
ChunkNode Morph_Animation_Chunk(const MorphAnimationDef& animation);

// ---- vertex materials (chunk 0x2B, a sub-chunk of a mesh's 0x2A) ----
struct VertexMaterialDef {
    // Empty: no name sub-chunk (0x2C).
    std::string Name;
    // The 32-byte record (0x2D), cut to InfoBytes; none when HasInfo is clear.
    bool HasInfo = true;
    int InfoBytes = 32;
    // Bits 0x1 and 0x4 flags; 8-15 the stage-1 mapper kind, 16-23 the stage-0 kind.
    uint32_t Attributes = 0;
    uint8_t Ambient[3] = {255, 255, 255};
    uint8_t Diffuse[3] = {255, 255, 255};
    uint8_t Specular[3] = {};
    uint8_t Emissive[3] = {};
    float Shininess = 0.0f;
    float Opacity = 1.0f;
    float Translucency = 0.0f;
    // The mapper argument texts of stages 0 (0x2E) and 1 (0x2F), each written with a terminator.
    std::optional<std::string> Stage0Arguments;
    std::optional<std::string> Stage1Arguments;
};
ChunkNode Vertex_Material_Chunk(const VertexMaterialDef& material);

// ---- box trees (chunk 0x90, a sub-chunk of a mesh chunk) ----
struct AABTreeNodeDef {
    float Min[3] = {};
    float Max[3] = {};
    // Internal node: first and second child. Leaf: 0x80000000 | first index, and the index count.
    uint32_t Front = 0x80000000u;
    uint32_t Back = 0;
};
struct AABTreeDef {
    std::vector<AABTreeNodeDef> Nodes;
    std::vector<uint32_t> PolyIndices;
    // The header's counts; unset: the sizes of the lists.
    std::optional<uint32_t> NodeCount;
    std::optional<uint32_t> PolyCount;
};
// Header (0x91: counts and 24 zero bytes), polygon indices (0x92), nodes (0x93).
ChunkNode AABTree_Chunk(const AABTreeDef& tree);

// ---- mesh shapes for tests and benchmarks ----
struct MeshShapeDef {
    std::vector<Vector3> Vertices;
    std::vector<Vector3i16> Triangles;
    // One per triangle.
    std::vector<uint8_t> SurfaceTypes;
};
// A box of 8 corners and 12 outward-facing triangles (counter-clockwise seen from outside); surface
// type i + 1 for triangle i.
MeshShapeDef Box_Shape(const Vector3& center, const Vector3& extent);
// A flat grid in the plane z = `height`: columns x rows cells of `cell` units from (0, 0), two
// triangles per cell facing +z; surface type = triangle index & 0xFF.
MeshShapeDef Grid_Shape(int columns, int rows, float cell, float height = 0.0f);
// `count` separate triangles (three vertices each) with corners within `size` of a centre drawn
// inside a cube of half size `spread`; surface type = triangle index & 0xFF. The same seed gives the
// same shape.
MeshShapeDef Random_Triangle_Shape(int count, uint32_t seed, float spread, float size);

// ---- meshes (chunk 0x0) ----
// The header (0x1F, 116 bytes). Unset counts and bounds come from the mesh's shape.
struct MeshHeaderDef {
    uint32_t Version = 0x40002;
    uint32_t Attributes = 0;
    std::string Name;
    std::string Container;
    std::optional<uint32_t> PolygonCount;
    std::optional<uint32_t> VertexCount;
    uint32_t LegacyMaterialCount = 0;
    uint8_t SortLevel = 0;
    std::optional<Vector3> BoxMin;
    std::optional<Vector3> BoxMax;
    std::optional<Vector3> SphereCenter;
    std::optional<float> SphereRadius;
};
struct MeshDef {
    MeshHeaderDef Header;
    MeshShapeDef Shape;
    // Normals (0x03) of each vertex pointing away from the shape's centre when set.
    bool Normals = true;
    // Sub-chunks after header, vertices, normals and triangles, in file order.
    std::vector<ChunkNode> Chunks;
};
ChunkNode Mesh_Chunk(const MeshDef& mesh);
ChunkNode Mesh_Header_Chunk(const MeshHeaderDef& header, const MeshShapeDef& shape);
// Three floats per vector (0x02 positions, 0x03 normals).
ChunkNode Mesh_Vector_Chunk(uint32_t id, const std::vector<Vector3>& vectors);
// Triangle records (0x20): indices, the surface type, a zero plane.
ChunkNode Mesh_Triangles_Chunk(const MeshShapeDef& shape);
// One uint32 per entry (0x22 shade indices, 0x39 material ids, 0x3A shader ids, 0x49 texture ids).
ChunkNode Mesh_Words_Chunk(uint32_t id, const std::vector<uint32_t>& words);
// One uint16 per entry (0x21 legacy material ids).
ChunkNode Mesh_Halves_Chunk(uint32_t id, const std::vector<uint16_t>& halves);
// Four bytes per vertex, written 0xRRGGBBAA as R, G, B, A (0x0D, 0x3B, 0x3C).
ChunkNode Mesh_Colors_Chunk(uint32_t id, const std::vector<uint32_t>& rgba);
// u, v per vertex (0x05, 0x4A).
ChunkNode Mesh_UV_Chunk(uint32_t id, const std::vector<std::pair<float, float>>& coordinates);
// Per vertex the pivot index and six zero bytes (0x0E).
ChunkNode Mesh_Influences_Chunk(const std::vector<uint16_t>& pivots);
// Pass count, vertex material count, shader count, texture count (0x28).
ChunkNode Material_Info_Chunk(uint32_t passes, uint32_t materials, uint32_t shaders, uint32_t textures);
// 16-byte shader records (0x29): bytes 0 depth compare, 1 depth mask, 2 colour mask (1), 3 destination
// blend, 5 primary gradient, 6 secondary gradient, 7 source blend, 8 texturing, 12 alpha test; the
// others 0.
struct ShaderRecordDef {
    uint8_t DepthCompare = 3;
    uint8_t DepthMask = 1;
    uint8_t DestBlend = 0;
    uint8_t PriGradient = 1;
    uint8_t SecGradient = 0;
    uint8_t SrcBlend = 1;
    uint8_t Texturing = 0;
    uint8_t AlphaTest = 0;
};
ChunkNode Shaders_Chunk(const std::vector<ShaderRecordDef>& shaders);
// A pass (0x38) or texture stage (0x48) of the given sub-chunks.
ChunkNode Container_Chunk(uint32_t id, std::vector<ChunkNode> children);
// A legacy material (0x16): name (0x17, with terminator), the 44-byte record (0x18) with the
// attribute word and diffuse colour (R, G, B), then optional texture maps 0x19 and 0x1E (name and an
// 8-byte info each).
struct LegacyMaterialDef {
    std::string Name = "Legacy";
    uint32_t Attributes = 0;
    uint8_t Diffuse[3] = {255, 255, 255};
    std::string Map;
    std::string SecondMap;
};
ChunkNode Legacy_Material_Chunk(const LegacyMaterialDef& material);
// A cube of 8 corners with vertex colours, one pass with one vertex material, one shader and one
// texture ("cube.tga") with coordinates: the writer's sample mesh.
MeshDef Cube_Mesh(const std::string& name, const std::string& container = {}, const std::string& texture = "cube.tga");
// A box (centre, half extents) with one untextured pass whose material glows in `colour` (0xAARRGGBB),
// so it shows that colour with or without lights.
MeshDef Glowing_Box_Mesh(const std::string& name, const std::string& container, const Vector3& centre,
                         const Vector3& extent, uint32_t colour);
// The box "HOUSECOLOR" of `container`, lit, of a white material: the asset manager paints such a
// mesh in the colour of the owner's house.
MeshDef House_Color_Box_Mesh(const std::string& container, const Vector3& centre, const Vector3& extent);

// ---- snap points (chunk 0x440, inside model chunks) ----
ChunkNode Snap_Points_Chunk(const std::vector<Vector3>& points);

// ---- hierarchical LOD models (chunk 0x700) ----
struct HLodSubObjectDef {
    uint32_t Bone = 0;
    // Written in 32 bytes: zero-padded, or the first 32 bytes with no terminator.
    std::string Name;
};
struct HLodArrayDef {
    float MaxScreenSize = 3.4028235e38f;
    std::vector<HLodSubObjectDef> Models;
    // The array header's count; unset: the number of models.
    std::optional<uint32_t> Count;
};
struct HLodDef {
    uint32_t Version = 0x10000;
    std::string Name;
    std::string Hierarchy;
    // The header's level count; unset: the number of levels.
    std::optional<uint32_t> LodCount;
    // Least detailed first.
    std::vector<HLodArrayDef> Levels;
    // Additional models (0x705) and proxies (0x706), written after the levels when set.
    std::optional<HLodArrayDef> Aggregates;
    std::optional<HLodArrayDef> Proxies;
};
ChunkNode HLod_Chunk(const HLodDef& hlod);

// ---- hierarchical models (chunk 0x300) ----
struct HModelNodeDef {
    // 0x302, 0x303 or 0x304.
    uint32_t Id = 0x302;
    std::string Name;
    uint16_t Pivot = 0;
    // The record cut to this many bytes (18 whole).
    size_t Bytes = 18;
};
struct HModelDef {
    uint32_t Version = 0x30000;
    std::string Name;
    std::string Hierarchy;
    // The header's node count; unset: the number of nodes.
    std::optional<uint16_t> NodeCount;
    std::vector<HModelNodeDef> Nodes;
    std::vector<Vector3> SnapPoints;
};
ChunkNode HModel_Chunk(const HModelDef& model);

// ---- collections (chunk 0x420) ----
struct CollectionProxyDef {
    std::string Name;
    Matrix3D Transform;
    // The record's name length; unset: the name's length with its terminator.
    std::optional<uint32_t> NameLength;
};
struct CollectionDef {
    std::string Name;
    // The header's member count; unset: the number of members.
    std::optional<uint32_t> Count;
    std::vector<std::string> Objects;
    std::vector<CollectionProxyDef> Proxies;
    std::vector<Vector3> SnapPoints;
};
ChunkNode Collection_Chunk(const CollectionDef& collection);

// ---- distance LOD (chunk 0x400) ----
struct DistLODLevelDef {
    // Written in 32 bytes: zero-padded, or the first 32 bytes with no terminator.
    std::string Model;
    float NearDistance = 0.0f;
    float FarDistance = 0.0f;
};
struct DistLODDef {
    std::string Name;
    std::optional<uint32_t> LevelCount;
    // Most detailed first.
    std::vector<DistLODLevelDef> Levels;
};
ChunkNode DistLOD_Chunk(const DistLODDef& lod);

// ---- aggregates (chunk 0x600) ----
struct AggregateSubobjectDef {
    // Each written in 32 bytes: zero-padded, or the first 32 bytes with no terminator.
    std::string Model;
    std::string Bone;
};
struct AggregateDef {
    uint32_t Version = 0x10003;
    // Written in 16 bytes (header 0x601).
    std::string Name;
    std::string BaseModel;
    std::vector<AggregateSubobjectDef> Subobjects;
    // The info's count; unset: the number of records.
    std::optional<uint32_t> Count;
    // The class info (0x604) is written when a class id is set.
    std::optional<uint32_t> ClassId;
    uint32_t Flags = 0;
    // Without it the chunk has no header.
    bool Header = true;
};
ChunkNode Aggregate_Chunk(const AggregateDef& aggregate);

// ---- the two-bone arm ----
// Tree "Arm": "Root", "Upper" (parent Root, at (0, 0, 1)) and "Tip" (parent Upper, at (2, 0, 0)).
// Animation "Arm.Swing", 31 frames at 30 per second: at frame f, Upper turns about z by 3f degrees
// and Tip moves 0.1f along its x axis. HLod "Arm" of one level: the boxes "Arm.Upper" on bone 1
// and "Arm.Tip" on bone 2.
constexpr float ARM_DEGREES_PER_FRAME = 3.0f;
constexpr float ARM_TIP_STEP = 0.1f;
HierarchyDef Arm_Hierarchy();
RawAnimationDef Arm_Swing_Animation();
std::string Sample_Arm_File();

// ---- bridges ----
// A bridge model `name` of three decks 40 wide (y -20..20, z 0..2) facing up: the HLod `name` of
// one level over the tree `name` (one root pivot) with the meshes "<name>.BRIDGE_LEFT" (x 0..20),
// "<name>.BRIDGE_SPAN" (x 20..50, its z lowered by `spanDrop`) and "<name>.BRIDGE_RIGHT" (x 50..70).
// `withSpan` false leaves the span out (a model that is stretched whole); `leftEnd` moves the left
// part's far end (overlapping the span beyond 20).
std::string Bridge_Model_File(const std::string& name, float spanDrop = 0.0f, bool withSpan = true,
                              float leftEnd = 20.0f);

// ---- the tank ----
// Tree "Tank": "Root"; "TURRET" at (0, 0, 2); under it "BARREL01" to "BARREL03" at (1, y, 0) for
// y = 0, 1, -1, the first two with "MUZZLE01" and "MUZZLE02" at (2, 0, 0); "FIREFX01" under
// BARREL01; the launch bones "LAUNCH01" and "LAUNCH03" (no 02) under BARREL01 and BARREL03 at
// (3, 0, 0); "PLAIN" at (0, 0, 4); "TURRETPITCH" under the turret at (0.5, 0, 0.5). Animation
// "Tank.Rise", 2 frames: the turret moves TANK_RISE_STEP along x at frame 1.
// HLod "Tank": the box "Tank.HULL" on the root and the box "Tank.HATCH" on the turret.
constexpr float TANK_RISE_STEP = 0.5f;
HierarchyDef Tank_Hierarchy();
std::string Tank_Model_File();
// The shadow-casting samples. "ShadowTank" over the tank tree (TURRET pivot at (0, 0, 2)): HLod of
// two levels, level 0 the box HULLLOW alone, level 1 the box HULL (x -12..12, y -6..6, z 0..8) on the
// root and the box TURRET (x -4..16, y -2.5..2.5, z 6.5..9.5 over its pivot) on the turret bone.
// "Tower": a box 2 x 2 x 8 standing on its base.
inline constexpr uint32_t SHADOW_TANK_HULL_COLOUR = 0xFF3060A0u;
inline constexpr uint32_t SHADOW_TANK_TURRET_COLOUR = 0xFF60A030u;
inline constexpr int SHADOW_TANK_TURRET_BONE = 1;
inline constexpr float SHADOW_TANK_TURRET_PIVOT_Z = 2.0f;
inline const Vector3 SHADOW_TANK_HULL_CENTRE(0.0f, 0.0f, 4.0f);
inline const Vector3 SHADOW_TANK_HULL_EXTENT(12.0f, 6.0f, 4.0f);
// In the turret bone's space.
inline const Vector3 SHADOW_TANK_TURRET_CENTRE(6.0f, 0.0f, 8.0f);
inline const Vector3 SHADOW_TANK_TURRET_EXTENT(10.0f, 2.5f, 1.5f);
std::string Shadow_Tank_File();
std::string Shadow_Tower_File();
// The sample rover "Rover": tree "Rover" of "Root"; "TURRET" at (0, 0, 6); under it "BARREL01" and
// "BARREL02" at (2, 1, 1.5) and (2, -1, 1.5), each with its muzzle ("MUZZLE01", "MUZZLE02") at
// (6, 0, 0). Animation "Rover.Recoil", 2 frames: BARREL01 moves ROVER_RECOIL_STEP along x at frame 1.
// HLod "Rover" of one level: the box BODY (x -10..10, y -6..6, z 0..6) on the root and the box
// TURRET (x -2..6, y -3..3, z 0..3 over its pivot) on the turret bone.
inline constexpr float ROVER_RECOIL_STEP = -0.5f;
HierarchyDef Rover_Hierarchy();
std::string Rover_File();

class ModelFileBuilder {
public:
    ModelFileBuilder();
    ModelFileBuilder(const ModelFileBuilder&) = delete;
    ModelFileBuilder& operator=(const ModelFileBuilder&) = delete;

    // A null-object chunk (0x750): 16 header bytes (`header`, zero-padded or cut), then the name in
    // 32 bytes: zero-padded, or the first 32 bytes of a longer name with no terminator.
    ModelFileBuilder& Null_Object(const std::string& name, const std::string& header = {});
    // A particle emitter chunk (0x500) as the definition saves itself.
    ModelFileBuilder& Emitter(const ParticleEmitterDefClass& definition);
    // A mesh's texture definition chunk (0x31): the name sub-chunk (0x32: the name and a terminator)
    // and, for attributes of 0 or more, the info sub-chunk (0x33: the attribute word, then zeros),
    // cut to `infoBytes`.
    ModelFileBuilder& Texture(const std::string& name, int32_t attributes = -1, int infoBytes = 12);
    // A chunk of the id holding `bytes` as they stand (also for damaged records).
    ModelFileBuilder& Raw_Chunk(uint32_t id, const std::string& bytes);
    // A chunk with its bytes and sub-chunks as given.
    ModelFileBuilder& Chunk(const ChunkNode& chunk);
    ModelFileBuilder& Hierarchy(const HierarchyDef& tree) { return Chunk(Hierarchy_Chunk(tree)); }
    ModelFileBuilder& Raw_Animation(const RawAnimationDef& animation) { return Chunk(Raw_Animation_Chunk(animation)); }
    ModelFileBuilder& Compressed_Animation(const CompressedAnimationDef& animation)
    {
        return Chunk(Compressed_Animation_Chunk(animation));
    }
    ModelFileBuilder& Morph_Animation(const MorphAnimationDef& animation)
    {
        return Chunk(Morph_Animation_Chunk(animation));
    }
    ModelFileBuilder& Vertex_Material(const VertexMaterialDef& material)
    {
        return Chunk(Vertex_Material_Chunk(material));
    }
    ModelFileBuilder& Mesh(const MeshDef& mesh) { return Chunk(Mesh_Chunk(mesh)); }
    ModelFileBuilder& HLod(const HLodDef& hlod) { return Chunk(HLod_Chunk(hlod)); }
    ModelFileBuilder& HModel(const HModelDef& model) { return Chunk(HModel_Chunk(model)); }
    ModelFileBuilder& Collection(const CollectionDef& collection) { return Chunk(Collection_Chunk(collection)); }
    ModelFileBuilder& DistLOD(const DistLODDef& lod) { return Chunk(DistLOD_Chunk(lod)); }
    ModelFileBuilder& Aggregate(const AggregateDef& aggregate) { return Chunk(Aggregate_Chunk(aggregate)); }

    // The file so far.
    const std::string& Bytes() const { return file.Data(); }

private:
    Tests::MemoryFileClass file;
    ChunkWriterClass writer;
};

// The model files of the sample data, by path below the data folder ("Art/Y3D/..."): the cube
// "Cube", the arm "Arm" with its swing, the aggregate "CubeArm" (the arm with a cube on its tip) and
// the house-colour cube "HouseCube.HOUSECOLOR" textured with "tqca_house.tga", the shadow samples
// "ShadowTank" and "Tower", the rover "Rover", the bridges "SampleBridge", "SampleBridgeDamaged" and
// "SampleBridgeBroken" (its span dropped 6 units), and the self-lit box stand-ins of the skirmish's
// structures and units ("Box...", each one mesh of that name) and the water's sky box
// "new_skybox". Files of the art writer's sample set go beside them.
std::vector<std::pair<std::string, std::string>> Sample_Art_Models();
// One self-lit box mesh `name` (at most 15 characters, as every mesh name) of half extents `halfX`, `halfY` and `height`, on the ground.
std::string Sample_Block_File(const std::string& name, float halfX, float halfY, float height, uint32_t colour);
// The same box as the sub-object "BODY" of the model `name` (one pivot), with a band of the owner's
// house colour round its lowest three tenths ("HOUSECOLOR", half a unit wider on every side).
std::string Sample_House_Block_File(const std::string& name, float halfX, float halfY, float height, uint32_t colour);
// The water's sky box stand-in ("new_skybox"): a two-sided self-lit sky-blue box of half extent
// 200 round its origin, untextured (no sky-box texture to replace), drawn at the eye.
std::string Sample_Sky_Box_File();
// The sample emitter "SampleSparks": rate 10, burst 1, lifetime 1 s, velocity (0, 1, 0) per second,
// point quads of size 0.2 turning from orange to red as they fade out.
std::string Sample_Emitter_File();

// ---- boxes, rings and spheres (chunks 0x740, 0x742 and 0x741) ----
ChunkNode Box_Chunk(const BoxRecord& record);
// A channel sub-chunk (id 2..5): one key chunk whose micro chunks hold the keys, each the floats of
// its value followed by its time.
ChunkNode Primitive_Channel_Chunk(uint32_t id, const std::vector<std::vector<float>>& keys);
// The header record (sub-chunk 1), then the channel sub-chunks as given.
ChunkNode Ring_Chunk(const RingRecord& record, const std::vector<ChunkNode>& channels = {});
ChunkNode Sphere_Chunk(const SphereRecord& record, const std::vector<ChunkNode>& channels = {});

// A model file of the sample cube mesh "Cube".
std::string Sample_Cube_File();
// A small model file of null objects (the writer's own sample).
std::string Sample_Model_File();
// A three-bone tree "Skel" with raw, time-coded and adaptive-delta animations "Skel.Walk",
// "Skel.Run" and "Skel.Trot" (the sample of the hierarchy and animation chunks).
std::string Sample_Skeleton_File();
