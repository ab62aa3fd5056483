// Seeds of the model-file fuzz target, written with the model writer: null objects, a duplicate
// name, a reserved name, a short record and a chunk without a loader; a hierarchy tree with raw,
// time-coded and adaptive-delta animations; an old tree with a morph animation; damaged trees and
// animations.

#include "Tools/ModelWriter/ModelWriter.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void write(const std::filesystem::path& root, const std::string& name, const std::string& bytes)
{
  const std::filesystem::path folder = root / "Y3DAssetFuzzer";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

} // namespace

void writeModelSeeds(const std::filesystem::path& root)
{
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

  HierarchyDef old{"Old", 0x20000, {{"A", 0xFFFFFFFFu, {0.0f, 1.0f, 0.0f}}, {"B", 0, {1.0f, 0.0f, 0.0f}}}};
  RawAnimationDef pose{0x20000, "Pose", "Old", 6, 15, {}, {}};
  pose.Motion.push_back({0, 5, 1, 1, 0, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}});
  pose.Motion.push_back({2, 3, 4, 6, 1, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.70710677f, 0.0f, 0.70710677f}});
  pose.Visibility.push_back({0, 5, 0, 1, 0, {true, false, true, false, true, false}});
  MorphAnimationDef morph{0x40000, "Morph", "Old", 12, 30.0f, 0, {{"Old.Pose", {{0, 0}, {4, 5}, {4, 2}, {9, 1}}}}, {0, 0, 0}};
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
}
