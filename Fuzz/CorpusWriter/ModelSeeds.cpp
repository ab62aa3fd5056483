// Seeds of the model-file fuzz target, written with the model writer: null objects, a duplicate
// name, a reserved name, a short record and a chunk without a loader; a hierarchy tree with raw,
// time-coded and adaptive-delta animations; an old tree with a morph animation; damaged trees and
// animations; mesh texture definitions; vertex materials with every mapper kind, damaged records and
// argument texts.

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
  ModelFileBuilder textures;
  textures.Texture("Wall.TGA")
      .Texture("rock+moss.dds", 0xC0 | 0x8)
      .Texture("bump.tga", 0x1000 | 0x4 | 0x10)
      .Texture("short.tga", 0x40, 5)
      .Texture(std::string(300, 'N'), 0x80)
      .Texture("", 0);
  write(root, "textures.y3d", textures.Bytes());

  ModelFileBuilder materials;
  const char* arguments[] = {"UPerSec=0.5\nVPerSec=-1\nClampFix=1", "FPS=-4\nLog2Width=2\nLast=6\nOffset=3",
                             "Speed=0.3\nUCenter=0.5\nVCenter=0.5", "UAmp=2\nUFreq=3\nVPhase=0.5",
                             "UStep=0.25\nSPS=8", "Period=-2\nUPerSec=1", "Axis=y", "FPS=12\nUPerSec=0.1",
                             "VPerSec=2\nVStart=0.5\nUseReflect=1", "BumpRotation=0.5\nBumpScale=2"};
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
}
