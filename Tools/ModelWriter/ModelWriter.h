#pragma once
// ModelFileBuilder: writes model files (".y3d") chunk by chunk for tests, fuzz seeds and sample
// data. The same calls always give the same bytes.
//
// Each call appends one top-level chunk. Writers of further chunk kinds join as their readers are
// built.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Tests/Support/MemoryFileClass.h"
#include "Renderer/BaseLib/ChunkIO.h"
#include "Renderer/BaseLib/Vector3.h"
#include "Renderer/BaseLib/Vector3i.h"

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

class ModelFileBuilder {
public:
  ModelFileBuilder();
  ModelFileBuilder(const ModelFileBuilder&) = delete;
  ModelFileBuilder& operator=(const ModelFileBuilder&) = delete;

  // A null-object chunk (0x750): 16 header bytes (`header`, zero-padded or cut), then the name in
  // 32 bytes: zero-padded, or the first 32 bytes of a longer name with no terminator.
  ModelFileBuilder& Null_Object(const std::string& name, const std::string& header = {});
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
  ModelFileBuilder& Morph_Animation(const MorphAnimationDef& animation) { return Chunk(Morph_Animation_Chunk(animation)); }
  ModelFileBuilder& Vertex_Material(const VertexMaterialDef& material) { return Chunk(Vertex_Material_Chunk(material)); }

  // The file so far.
  const std::string& Bytes() const { return file.Data(); }

private:
  Tests::MemoryFileClass file;
  ChunkWriterClass writer;
};

// A small model file of null objects (the writer's own sample).
std::string Sample_Model_File();
// A three-bone tree "Skel" with raw, time-coded and adaptive-delta animations "Skel.Walk",
// "Skel.Run" and "Skel.Trot" (the sample of the hierarchy and animation chunks).
std::string Sample_Skeleton_File();
