/*
 * Turns plain definitions of skeletons, animations, materials, textures and collision trees into
 * tagged binary chunks, and generates simple shapes and sample files. The record functions return
 * bare payload bytes, and the chunk functions wrap these into ChunkNode trees without writing
 * anything. ModelFileBuilder then walks a tree through its one writer, so chunks land in the file
 * in call order, and its methods return the builder so that calls can be chained. Adaptive-delta
 * motion takes one step more: Encode_Adaptive_Delta must first pack the frames into the definition
 * that the record function lays out.
 */
#include "Tools/ModelWriter/ModelWriter.h"

#include "GameEngine/Common/System/GameMath.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BaseLib/Random.h"
#include "Tools/ModelWriter/WriterFields.h"

namespace {

using namespace ModelWriterFields;

constexpr uint32_t CHUNK_NULL_OBJECT = 0x750;
constexpr size_t NULL_HEADER_BYTES = 16;
constexpr size_t NULL_NAME_BYTES = 32;

// The 8-byte start of a compressed channel record: a count, the pivot and two bytes.
std::string Compressed_Channel_Start(uint32_t count, uint16_t pivot, uint8_t byte6, uint8_t byte7)
{
    std::string start;
    Put_U32(start, count);
    Put_U16(start, pivot);
    // The last two bytes depend on the caller: motion channels pass their length and type, bit
    // channels their type and default.
    Put_U8(start, byte6);
    Put_U8(start, byte7);
    return start;
}

// `length` floats of `values`, zero-padded.
void Put_Floats(std::string& out, const std::vector<float>& values, size_t length)
{
    // Values past `length` are dropped, so the size written depends on `length` alone and matches
    // the length stated in the record.
    for (size_t i = 0; i < length; ++i)
        Put_F32(out, i < values.size() ? values[i] : 0.0f);
}

// The step sizes of the adaptive-delta filter bytes (as the reader computes them).
float Filter_Step(uint8_t filter)
{
    // Filters 0 to 15 are powers of ten: 0 gives 1e-8, 8 gives 1 and 15 gives 1e7.
    if (filter < 16)
        return float(std::pow(10.0, double(int(filter) - 8)));
    // Filters 16 to 255 follow a sine over a quarter turn, falling from 1 towards 0. Filter 136
    // gives a share of 0.5, so 1 - sin(45°), about 0.293. The mix of float and double affects
    // rounding, so keep it in step with the reader.
    const float share = float(filter - 16) / 240.0f;
    return 1.0f - std::sin(float(double(share) * 90.0 * (double(PI) / 180.0)));
}

// An animation header: version, the two names, the frame count.
std::string Animation_Header(uint32_t version, const std::string& name, const std::string& hierarchy, uint32_t frames)
{
    std::string header;
    Put_U32(header, version);
    header += Fixed(name, 16) + Fixed(hierarchy, 16);
    Put_U32(header, frames);
    return header;
}

} // namespace

// The header is 36 bytes, ending in 12 zeros. Pivots are packed back to back in list order, and
// Parent is written unchecked; the sample skeleton uses 0xFFFFFFFF for its root and list positions
// for the others.
ChunkNode Hierarchy_Chunk(const HierarchyDef& tree)
{
    std::string header;
    Put_U32(header, tree.Version);
    header += Fixed(tree.Name, 16);
    Put_U32(header, uint32_t(tree.Pivots.size()));
    header += std::string(12, '\0');
    std::string pivots;
    for (const PivotDef& pivot : tree.Pivots) {
        pivots += Fixed(pivot.Name, 16);
        Put_U32(pivots, pivot.Parent);
        for (float value : pivot.Translation)
            Put_F32(pivots, value);
        pivots += std::string(12, '\0');
        for (float value : pivot.Rotation)
            Put_F32(pivots, value);
    }
    return {0x100, {}, {{0x101, header, {}}, {0x102, pivots, {}}}};
}

// Six 16-bit words, the last one padding, come before the floats. Values are written as given, so
// the caller keeps their number in step with the frame range and Length.
std::string Motion_Channel_Record(const MotionChannelDef& channel)
{
    std::string record;
    for (uint32_t field : {channel.First, channel.Last, channel.Length, channel.Type, channel.Pivot, uint16_t(0)})
        Put_U16(record, field);
    for (float value : channel.Values)
        Put_F32(record, value);
    return record;
}

std::string Bit_Channel_Record(const BitChannelDef& channel)
{
    std::string record;
    for (uint32_t field : {channel.First, channel.Last, channel.Type, channel.Pivot})
        Put_U16(record, field);
    Put_U8(record, channel.Default);
    // Rounds the inclusive frame range up to whole bytes: frames 0 to 3 need (3 - 0 + 8) / 8 = 1
    // byte, frames 0 to 8 need 2. Last must not be below First.
    std::string bits(size_t(channel.Last - channel.First + 8) / 8, '\0');
    // Bits are packed lowest first, so {true, true, false, true} becomes 0x0B. Missing entries
    // stay clear, and entries beyond the last byte are dropped.
    for (size_t i = 0; i < channel.Bits.size() && i / 8 < bits.size(); ++i)
        if (channel.Bits[i])
            bits[i / 8] = char(uint8_t(bits[i / 8]) | 1u << (i % 8));
    return record + bits;
}

ChunkNode Raw_Animation_Chunk(const RawAnimationDef& animation)
{
    std::string header = Animation_Header(animation.Version, animation.Name, animation.Hierarchy, animation.Frames);
    // The rate takes a full 32 bits here, whereas the compressed header splits the same four bytes
    // between rate and flavor, and the morph header stores a float.
    Put_U32(header, animation.Rate);
    ChunkNode chunk{0x200, {}, {{0x201, header, {}}}};
    for (const MotionChannelDef& channel : animation.Motion)
        chunk.Children.push_back({0x202, Motion_Channel_Record(channel), {}});
    for (const BitChannelDef& channel : animation.Visibility)
        chunk.Children.push_back({0x203, Bit_Channel_Record(channel), {}});
    return chunk;
}

std::string Time_Coded_Channel_Record(const TimeCodedChannelDef& channel)
{
    std::string record =
        Compressed_Channel_Start(uint32_t(channel.Keys.size()), channel.Pivot, channel.Length, channel.Type);
    // A key is a 32-bit time code and exactly Length floats, which keeps all keys of a channel the
    // same size.
    for (const TimeCodedKeyDef& key : channel.Keys) {
        Put_U32(record, key.TimeCode);
        Put_Floats(record, key.Values, channel.Length);
    }
    return record;
}

std::string Adaptive_Delta_Channel_Record(const AdaptiveDeltaChannelDef& channel)
{
    std::string record = Compressed_Channel_Start(channel.Frames, channel.Pivot, channel.Length, channel.Type);
    Put_F32(record, channel.Scale);
    Put_Floats(record, channel.Initial, channel.Length);
    // Packets come in units of 9 bytes, so the total is often not a multiple of four. One float
    // with two packets makes 8 + 4 + 4 + 18 = 34 bytes, padded to 36.
    record += channel.Packets;
    // Readers count the record in whole words.
    record.resize((record.size() + 3) / 4 * 4, '\0');
    return record;
}

std::string Time_Coded_Bit_Channel_Record(const TimeCodedBitChannelDef& channel)
{
    std::string record =
        Compressed_Channel_Start(uint32_t(channel.Codes.size()), channel.Pivot, channel.Type, channel.Default);
    for (uint32_t code : channel.Codes)
        Put_U32(record, code);
    return record;
}

// Stores the first frame as floats and each later one as a signed 4-bit number of steps. Every row
// must have as many components as the first, and at most 255 of them, since the length is kept in
// one byte. Empty input becomes a single frame holding one zero.
AdaptiveDeltaChannelDef Encode_Adaptive_Delta(uint16_t pivot, uint8_t type,
                                              const std::vector<std::vector<float>>& values, float scale,
                                              uint8_t filter)
{
    AdaptiveDeltaChannelDef channel;
    channel.Pivot = pivot;
    channel.Type = type;
    channel.Scale = scale;
    channel.Frames = uint32_t(std::max<size_t>(values.size(), 1));
    const size_t length = values.empty() ? 1 : values[0].size();
    channel.Length = uint8_t(length);
    channel.Initial = values.empty() ? std::vector<float>(1, 0.0f) : values[0];
    const float step = scale * Filter_Step(filter);
    // Follows the value a decoder would have reached. Deltas are taken against this rather than
    // against the previous source frame, so rounding errors do not add up.
    std::vector<float> decoded = channel.Initial;
    // The first frame needs no packet, so this is (Frames - 1) / 16 rounded up: 1 frame gives 0
    // blocks, 17 give 1 and 18 give 2.
    const uint32_t blocks = (channel.Frames + 14) / 16;
    for (uint32_t block = 0; block < blocks; ++block) {
        // Each component gets 9 bytes per block: the filter byte, then 16 deltas at two to a byte.
        std::string packets(9 * length, '\0');
        for (size_t c = 0; c < length; ++c)
            packets[9 * c] = char(filter);
        for (uint32_t k = 0; k < 16; ++k) {
            const uint32_t frame = block * 16 + k + 1;
            for (size_t c = 0; c < length; ++c) {
                int delta = 0;
                // Slots past the last frame keep a delta of 0, which fills up the block, and a
                // step of zero must not reach the division below.
                if (frame < values.size() && step != 0.0f) {
                    delta = int(std::lround((values[frame][c] - decoded[c]) / step));
                    // Four signed bits hold only -8 to 7. A jump too large for one delta is spread
                    // over the next frames, because `decoded` advances by the clamped amount.
                    delta = std::clamp(delta, -8, 7);
                }
                decoded[c] += step * float(delta);
                char& pair = packets[9 * c + 1 + k / 2];
                // The even slot goes in the low half of the byte and the odd slot in the high
                // half. Masking keeps the two's complement bits, so -3 is stored as 0xD.
                pair = char(uint8_t(pair) | (uint32_t(delta) & 0xF) << (k % 2 == 0 ? 0 : 4));
            }
        }
        channel.Packets += packets;
    }
    return channel;
}

ChunkNode Compressed_Animation_Chunk(const CompressedAnimationDef& animation)
{
    std::string header = Animation_Header(animation.Version, animation.Name, animation.Hierarchy, animation.Frames);
    Put_U16(header, animation.Rate);
    Put_U16(header, animation.Flavor);
    ChunkNode chunk{0x280, {}, {{0x281, header, {}}}};
    for (const TimeCodedChannelDef& channel : animation.TimeCoded)
        chunk.Children.push_back({0x282, Time_Coded_Channel_Record(channel), {}});
    // Both kinds of motion channel use id 0x282, so the id does not tell them apart. The samples
    // set flavor 0 for time-coded channels and 1 for adaptive-delta ones.
    for (const AdaptiveDeltaChannelDef& channel : animation.AdaptiveDelta)
        chunk.Children.push_back({0x282, Adaptive_Delta_Channel_Record(channel), {}});
    for (const TimeCodedBitChannelDef& channel : animation.Visibility)
        chunk.Children.push_back({0x283, Time_Coded_Bit_Channel_Record(channel), {}});
    return chunk;
}

ChunkNode Morph_Animation_Chunk(const MorphAnimationDef& animation)
{
    std::string header = Animation_Header(animation.Version, animation.Name, animation.Hierarchy, animation.Frames);
    Put_F32(header, animation.Rate);
    // A ChannelCount of 0 means the real number of channels; any other value is written as it
    // stands.
    Put_U32(header, animation.ChannelCount != 0 ? animation.ChannelCount : uint32_t(animation.Channels.size()));
    ChunkNode chunk{0x2C0, {}, {{0x2C1, header, {}}}};
    for (const MorphChannelDef& channel : animation.Channels) {
        std::string keys;
        for (const auto& [frame, pose] : channel.Keys) {
            Put_U32(keys, frame);
            Put_U32(keys, pose);
        }
        chunk.Children.push_back({0x2C2, {}, {{0x2C3, channel.Pose + std::string(1, '\0'), {}}, {0x2C4, keys, {}}}});
    }
    // The pivot map is optional, and an empty one leaves out the whole chunk.
    if (!animation.PivotChannels.empty()) {
        std::string map;
        for (uint32_t channel : animation.PivotChannels)
            Put_U32(map, channel);
        chunk.Children.push_back({0x2C5, map, {}});
    }
    return chunk;
}

ModelFileBuilder::ModelFileBuilder() : file({}, "model.y3d"), writer(&file)
{
    // The writer holds a pointer to this file, so the file is opened before any method can start a
    // chunk.
    file.Open(FileClass::WRITE);
}

ModelFileBuilder& ModelFileBuilder::Emitter(const ParticleEmitterDefClass& definition)
{
    definition.Save(writer);
    return *this;
}

ModelFileBuilder& ModelFileBuilder::Raw_Chunk(uint32_t id, const std::string& bytes)
{
    writer.Start_Chunk(id);
    // Empty bytes skip the write but still produce a chunk, one with no payload. Start_Chunk and
    // Finish_Chunk must stay paired.
    if (!bytes.empty())
        writer.Write_Bytes(bytes.data(), int(bytes.size()));
    writer.Finish_Chunk();
    return *this;
}

ChunkNode Vertex_Material_Chunk(const VertexMaterialDef& material)
{
    ChunkNode chunk{0x2B, {}, {}};
    if (!material.Name.empty())
        chunk.Children.push_back({0x2C, std::string(material.Name.c_str(), material.Name.size() + 1), {}});
    if (material.HasInfo) {
        std::string info;
        Put_U32(info, material.Attributes);
        for (const uint8_t* colour : {material.Ambient, material.Diffuse, material.Specular, material.Emissive}) {
            for (int i = 0; i < 3; ++i)
                Put_U8(info, colour[i]);
            Put_U8(info, 0);
        }
        Put_F32(info, material.Shininess);
        Put_F32(info, material.Opacity);
        Put_F32(info, material.Translucency);
        // The full record is 32 bytes, and InfoBytes can shorten it but not lengthen it. 20 keeps
        // the attributes and the four colours and drops the three floats; a negative value leaves
        // the chunk empty.
        info.resize(size_t(std::clamp(material.InfoBytes, 0, int(info.size()))));
        chunk.Children.push_back({0x2D, info, {}});
    }
    // Tests whether the argument is set, not whether it has text: a set but empty string still
    // writes a chunk with one zero byte.
    if (material.Stage0Arguments)
        chunk.Children.push_back(
            {0x2E, std::string(material.Stage0Arguments->c_str(), material.Stage0Arguments->size() + 1), {}});
    if (material.Stage1Arguments)
        chunk.Children.push_back(
            {0x2F, std::string(material.Stage1Arguments->c_str(), material.Stage1Arguments->size() + 1), {}});
    return chunk;
}

// Writes a node's own bytes first and then its children by recursion. The chunk is finished only
// after the last child, which is what nests the children inside it.
ModelFileBuilder& ModelFileBuilder::Chunk(const ChunkNode& chunk)
{
    writer.Start_Chunk(chunk.Id);
    if (!chunk.Bytes.empty())
        writer.Write_Bytes(chunk.Bytes.data(), int(chunk.Bytes.size()));
    for (const ChunkNode& child : chunk.Children)
        Chunk(child);
    writer.Finish_Chunk();
    return *this;
}

ModelFileBuilder& ModelFileBuilder::Texture(const std::string& name, int32_t attributes, int infoBytes)
{
    constexpr uint32_t CHUNK_TEXTURE = 0x31;
    constexpr uint32_t CHUNK_TEXTURE_NAME = 0x32;
    constexpr uint32_t CHUNK_TEXTURE_INFO = 0x33;
    ChunkNode texture{CHUNK_TEXTURE, {}, {{CHUNK_TEXTURE_NAME, std::string(name.c_str(), name.size() + 1), {}}}};
    // A negative value leaves out the info chunk altogether. Otherwise the low 16 bits are stored
    // low byte first, so 0x0102 becomes 02 01, and infoBytes may cut the 12-byte record short.
    if (attributes >= 0) {
        std::string info(12, '\0');
        info[0] = char(attributes & 0xFF);
        info[1] = char((attributes >> 8) & 0xFF);
        info.resize(size_t(std::clamp(infoBytes, 0, int(info.size()))));
        texture.Children.push_back({CHUNK_TEXTURE_INFO, info, {}});
    }
    return Chunk(texture);
}

ModelFileBuilder& ModelFileBuilder::Null_Object(const std::string& name, const std::string& header)
{
    // The header bytes come first in the payload, although the name is the first argument.
    return Raw_Chunk(CHUNK_NULL_OBJECT, Fixed(header, NULL_HEADER_BYTES) + Fixed(name, NULL_NAME_BYTES));
}

std::string Sample_Model_File()
{
    ModelFileBuilder builder;
    builder.Null_Object("Sample").Null_Object("Sample.Muzzle01").Null_Object("Sample.Exit");
    return builder.Bytes();
}

std::string Sample_Skeleton_File()
{
    HierarchyDef tree{"Skel", 0x40000, {}};
    tree.Pivots.push_back({"Root", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    // The rotation is a quaternion with its scalar part last. These values are the sine and cosine
    // of 22.5°, a turn of 45° about Z.
    tree.Pivots.push_back({"Hip", 0, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.38268343f, 0.92387953f}});
    tree.Pivots.push_back({"Knee", 1, {0.5f, 0.0f, -0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    RawAnimationDef walk{0x40000, "Walk", "Skel", 4, 30, {}, {}};
    walk.Motion.push_back({0, 3, 1, 0, 1, {0.0f, 0.25f, 0.5f, 0.75f}});
    walk.Visibility.push_back({0, 3, 0, 2, 1, {true, true, false, true}});
    CompressedAnimationDef run{0x40000, "Run", "Skel", 10, 30, 0, {}, {}, {}};
    run.TimeCoded.push_back({1, 1, 2, {{0, {0.0f}}, {9, {0.9f}}}});
    run.Visibility.push_back({2, 0, 1, {0x80000000u, 5}});
    std::vector<std::vector<float>> trot;
    for (int frame = 0; frame < 20; ++frame)
        trot.push_back({0.125f * float(frame)});
    // With filter 8 the step equals the scale of 0.125, which is also the rise per frame, so every
    // delta is 1. The 20 frames need two blocks; the second carries frames 17 to 19 and 13 zero
    // deltas.
    CompressedAnimationDef trotting{
        0x40000, "Trot", "Skel", 20, 30, 1, {}, {Encode_Adaptive_Delta(2, 0, trot, 0.125f, 8)}, {}};
    ModelFileBuilder builder;
    builder.Hierarchy(tree).Raw_Animation(walk).Compressed_Animation(run).Compressed_Animation(trotting);
    return builder.Bytes();
}

ChunkNode AABTree_Chunk(const AABTreeDef& tree)
{
    std::string header;
    // NodeCount and PolyCount, when set, replace the list sizes in the header only; the lists
    // themselves are written in full.
    Put_U32(header, tree.NodeCount.value_or(uint32_t(tree.Nodes.size())));
    Put_U32(header, tree.PolyCount.value_or(uint32_t(tree.PolyIndices.size())));
    header.resize(32, '\0');
    std::string indices;
    for (uint32_t index : tree.PolyIndices)
        Put_U32(indices, index);
    std::string nodes;
    for (const AABTreeNodeDef& node : tree.Nodes) {
        for (float value : node.Min)
            Put_F32(nodes, value);
        for (float value : node.Max)
            Put_F32(nodes, value);
        Put_U32(nodes, node.Front);
        Put_U32(nodes, node.Back);
    }
    return {0x90, {}, {{0x91, header, {}}, {0x92, indices, {}}, {0x93, nodes, {}}}};
}

// `extent` is half the size on each axis, so an extent of 1 gives a box 2 units wide.
MeshShapeDef Box_Shape(const Vector3& center, const Vector3& extent)
{
    // Corners 0 to 3 go round the upper face, and 4 to 7 lie under them in the same order. The
    // triangle table relies on this numbering.
    static constexpr float SIGNS[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                                          {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    // Two triangles per face, in the order +Z, -Z, +X, -X, +Y, -Y. With positive extents all are
    // wound counter-clockwise seen from outside.
    static constexpr uint16_t TRIANGLES[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 7, 6}, {4, 6, 5}, {0, 3, 7}, {0, 7, 4},
                                                  {1, 5, 6}, {1, 6, 2}, {4, 5, 1}, {4, 1, 0}, {3, 2, 6}, {3, 6, 7}};
    MeshShapeDef shape;
    for (const auto& sign : SIGNS)
        shape.Vertices.push_back(
            {center.X + sign[0] * extent.X, center.Y + sign[1] * extent.Y, center.Z + sign[2] * extent.Z});
    for (int i = 0; i < 12; ++i) {
        shape.Triangles.push_back({TRIANGLES[i][0], TRIANGLES[i][1], TRIANGLES[i][2]});
        // Types run from 1 to 12, a different one for each triangle, so a triangle can be
        // recognised by its type.
        shape.SurfaceTypes.push_back(uint8_t(i + 1));
    }
    return shape;
}

MeshShapeDef Grid_Shape(int columns, int rows, float cell, float height)
{
    MeshShapeDef shape;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            shape.Vertices.push_back({float(x) * cell, float(y) * cell, height});
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // Vertices are stored row by row with columns + 1 in each. In a grid of 2 by 1 cells,
            // the cell at x = 1 uses vertices 1, 2, 5 and 4. Indices are 16 bits wide, so the grid
            // must not exceed 65536 vertices.
            const auto corner = [&](int dx, int dy) { return uint16_t((y + dy) * (columns + 1) + x + dx); };
            shape.Triangles.push_back({corner(0, 0), corner(1, 0), corner(1, 1)});
            shape.Triangles.push_back({corner(0, 0), corner(1, 1), corner(0, 1)});
        }
    }
    // Types repeat after 256 triangles, since only the low byte of the index is kept.
    for (size_t i = 0; i < shape.Triangles.size(); ++i)
        shape.SurfaceTypes.push_back(uint8_t(i & 0xFF));
    return shape;
}

MeshShapeDef Random_Triangle_Shape(int count, uint32_t seed, float spread, float size)
{
    Random_Generator random(seed);
    MeshShapeDef shape;
    for (int i = 0; i < count; ++i) {
        const Vector3 centre(random.Signed_Unit() * spread, random.Signed_Unit() * spread,
                             random.Signed_Unit() * spread);
        // Triangles share no vertices, so each one adds three. The 16-bit indices limit count to
        // 21845.
        const uint16_t first = uint16_t(shape.Vertices.size());
        for (int corner = 0; corner < 3; ++corner)
            shape.Vertices.push_back(centre +
                                     Vector3(random.Signed_Unit(), random.Signed_Unit(), random.Signed_Unit()) * size);
        shape.Triangles.push_back({first, uint16_t(first + 1), uint16_t(first + 2)});
        shape.SurfaceTypes.push_back(uint8_t(i & 0xFF));
    }
    return shape;
}
