#include "Tools/ModelWriter/ModelWriter.h"

#include <algorithm>

namespace {

constexpr uint32_t CHUNK_NULL_OBJECT = 0x750;
constexpr size_t NULL_HEADER_BYTES = 16;
constexpr size_t NULL_NAME_BYTES = 32;

// `text` cut or zero-padded to `size` bytes.
std::string Fixed(const std::string& text, size_t size)
{
  std::string field = text.substr(0, std::min(text.size(), size));
  field.resize(size, '\0');
  return field;
}

} // namespace

ModelFileBuilder::ModelFileBuilder() : file({}, "model.y3d"), writer(&file) { file.Open(FileClass::WRITE); }

ModelFileBuilder& ModelFileBuilder::Raw_Chunk(uint32_t id, const std::string& bytes)
{
  writer.Start_Chunk(id);
  if (!bytes.empty()) writer.Write_Bytes(bytes.data(), int(bytes.size()));
  writer.Finish_Chunk();
  return *this;
}

ModelFileBuilder& ModelFileBuilder::Null_Object(const std::string& name, const std::string& header)
{
  return Raw_Chunk(CHUNK_NULL_OBJECT, Fixed(header, NULL_HEADER_BYTES) + Fixed(name, NULL_NAME_BYTES));
}

std::string Sample_Model_File()
{
  ModelFileBuilder builder;
  builder.Null_Object("Sample").Null_Object("Sample.Muzzle01").Null_Object("Sample.Exit");
  return builder.Bytes();
}
