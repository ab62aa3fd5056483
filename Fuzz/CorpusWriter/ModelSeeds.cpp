// Seeds of the model-file fuzz target, written with the model writer: null objects, a duplicate
// name, a reserved name, a short record and a chunk without a loader; mesh texture definitions.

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
  ModelFileBuilder textures;
  textures.Texture("Wall.TGA")
      .Texture("rock+moss.dds", 0xC0 | 0x8)
      .Texture("bump.tga", 0x1000 | 0x4 | 0x10)
      .Texture("short.tga", 0x40, 5)
      .Texture(std::string(300, 'N'), 0x80)
      .Texture("", 0);
  write(root, "textures.y3d", textures.Bytes());
}
