#pragma once
// ModelFileBuilder: writes model files (".y3d") chunk by chunk for tests, fuzz seeds and sample
// data. The same calls always give the same bytes.
//
// Each call appends one top-level chunk. Writers of further chunk kinds join as their readers are
// built.

#include <cstdint>
#include <string>

#include "Tests/Support/MemoryFileClass.h"
#include "Renderer/BaseLib/ChunkIO.h"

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

  // The file so far.
  const std::string& Bytes() const { return file.Data(); }

private:
  Tests::MemoryFileClass file;
  ChunkWriterClass writer;
};

// A small model file of null objects (the writer's own sample).
std::string Sample_Model_File();
