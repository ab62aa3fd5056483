// Seeds of the model-file fuzz target, written with the model writer: null objects, a duplicate
// name, a reserved name, a short record and a chunk without a loader.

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
}
