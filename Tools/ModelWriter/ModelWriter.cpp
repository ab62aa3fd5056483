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

ModelFileBuilder& ModelFileBuilder::Texture(const std::string& name, int32_t attributes, int infoBytes)
{
  constexpr uint32_t CHUNK_TEXTURE = 0x31;
  constexpr uint32_t CHUNK_TEXTURE_NAME = 0x32;
  constexpr uint32_t CHUNK_TEXTURE_INFO = 0x33;
  writer.Start_Chunk(CHUNK_TEXTURE);
  writer.Start_Chunk(CHUNK_TEXTURE_NAME);
  writer.Write_Bytes(name.c_str(), int(name.size() + 1));
  writer.Finish_Chunk();
  if (attributes >= 0) {
    char info[12] = {char(attributes & 0xFF), char((attributes >> 8) & 0xFF)};
    writer.Start_Chunk(CHUNK_TEXTURE_INFO);
    writer.Write_Bytes(info, std::clamp(infoBytes, 0, int(sizeof(info))));
    writer.Finish_Chunk();
  }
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
