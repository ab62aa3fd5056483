// Prints the top-level chunks of a model file and the names of the prototypes they hold:
// Y3DDump <file.y3d>. One line per chunk: index, id, size, and the prototype's name when a loader
// of the program reads the chunk (or why it does not); hierarchy trees and animations are named as
// such.
// Y3DDump --bones <file.y3d> prints the rest pose of every hierarchy tree of the file instead: one
// line per bone with its index, name, parent and world transform (three rows).
// A damaged file (a chunk that claims more bytes than the file has, or a record a loader refuses)
// is marked where the damage is and answers 1.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Renderer/BaseLib/ChunkIO.h"
#include "Renderer/BaseLib/File.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Tools/ToolArguments.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

// How many bytes the file has after the current chunk's header; the chunk is damaged when it claims more.
long Bytes_Left(FileClass& file) { return std::max(static_cast<long>(file.Size()) - static_cast<long>(file.Tell()), 0L); }

// The first top-level chunk that claims more bytes than the file holds, named on the error output;
// true when there is none. The file is closed afterwards.
bool Chunks_Fit(FileClass& file, const char* path)
{
  ChunkReaderClass reader(&file);
  bool fit = true;
  for (int index = 0; fit && reader.Next_Chunk(); ++index) {
    if (reader.Chunk_Size() > static_cast<unsigned long>(Bytes_Left(file))) {
      std::fprintf(stderr, "%s: chunk %d id 0x%X claims %u bytes, file has %ld\n", path, index, reader.Chunk_Id(),
                   reader.Chunk_Size(), Bytes_Left(file));
      fit = false;
    } else {
      fit = reader.Leave_Chunk();
    }
  }
  file.Close();
  return fit;
}

// The top-level chunk headers (id, then size with the sub-chunk bit 31) must lie end to end and end
// with the file. False for a file that is no chunk file at all (empty, or bytes after the last chunk
// that make no chunk header); a chunk running past the file's end is named on the error output and
// left to the listing, which marks it.
bool Is_Chunk_File(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto word = [&bytes](size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
  };
  size_t at = 0;
  int index = 0;
  for (; at + 8 <= bytes.size(); ++index) {
    const uint64_t end = at + 8 + uint64_t(word(at + 4) & 0x7FFFFFFFu);
    if (end > bytes.size()) {
      std::fprintf(stderr, "%s: chunk %d (id 0x%X) ends at byte %llu, past the file's end at %zu\n", path, index,
                   word(at), static_cast<unsigned long long>(end), bytes.size());
      return true;
    }
    at = size_t(end);
  }
  if (index == 0 || at != bytes.size()) {
    std::fprintf(stderr, "%s: no model file: %s\n", path,
                 index == 0 ? "no whole chunk header" : "bytes after the last chunk that make no chunk header");
    return false;
  }
  return true;
}

// The trees of the file; 1 when the file is damaged (the trees before the damage are printed).
int Print_Bones(YY3DAssetManager& manager, FileClass& file, const char* path)
{
  const bool fit = Chunks_Fit(file, path);
  manager.Load_Asset_File(file);
  HTreeManagerClass& trees = manager.Peek_Tree_Store();
  for (int32_t t = 0; t < trees.Num_Trees(); ++t) {
    const HTreeClass* tree = trees.Get_Tree_By_Index(t);
    std::printf("tree \"%s\" %d bones\n", tree->Get_Name(), tree->Num_Pivots());
    for (int32_t i = 0; i < tree->Num_Pivots(); ++i) {
      Matrix3D world;
      tree->Evaluate_Rest_Pivot(i, Matrix3D(), world);
      std::printf("  %d \"%s\" parent %d", i, tree->Get_Bone_Name(i), i == 0 ? -1 : tree->Get_Parent_Index(i));
      for (const Vector4& row : world.Row) std::printf(" [%g %g %g %g]", row.X, row.Y, row.Z, row.W);
      std::printf("\n");
    }
  }
  std::printf("%d trees\n", trees.Num_Trees());
  return fit ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  const char* usage = "usage: Y3DDump [--bones] <file.y3d>\n";
  if (const std::optional<int> done = Tools::checkToolArguments(argc, argv, {"--bones"}, usage)) return *done;
  const bool bones = argc == 3 && std::strcmp(argv[1], "--bones") == 0;
  if (argc != 2 && !bones) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  const char* path = argv[argc - 1];
  RawFileClass file(path);
  if (file.Open(FileClass::READ) == 0) {
    std::fprintf(stderr, "%s: cannot open\n", path);
    return 1;
  }
  if (!Is_Chunk_File(path)) return 1;
  YY3DAssetManager manager;
  if (bones) return Print_Bones(manager, file, path);
  ChunkReaderClass reader(&file);
  int index = 0;
  bool damaged = false;
  for (; !damaged && reader.Next_Chunk(); ++index) {
    std::printf("chunk %d id 0x%X size %u", index, reader.Chunk_Id(), reader.Chunk_Size());
    const uint32_t id = reader.Chunk_Id();
    if (reader.Chunk_Size() > static_cast<unsigned long>(Bytes_Left(file))) {
      std::printf(": claims %u bytes, file has %ld\n", reader.Chunk_Size(), Bytes_Left(file));
      damaged = true;
      continue;
    }
    if (id == 0x100) {
      std::printf(": hierarchy tree (--bones prints it)\n");
    } else if (id == 0x200 || id == 0x280 || id == 0x2C0) {
      std::printf(": animation\n");
    } else if (PrototypeLoaderClass* loader = manager.Find_Loader(id); loader == nullptr) {
      std::printf(": no loader\n");
    } else if (PrototypeClass* prototype = loader->Load(reader); prototype == nullptr) {
      std::printf(": damaged record\n");
      damaged = true;
    } else {
      std::printf(": prototype \"%s\"\n", prototype->Get_Name());
      prototype->Delete_Self();
    }
    if (!reader.Leave_Chunk()) damaged = true;
  }
  std::printf("%d chunks%s\n", index, damaged ? ", the file is damaged" : "");
  return damaged ? 1 : 0;
}
