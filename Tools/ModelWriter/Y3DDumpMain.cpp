// Prints the top-level chunks of a model file and the names of the prototypes they hold:
// Y3DDump <file.y3d>. One line per chunk: index, id, size, and the prototype's name when a loader
// of the program reads the chunk (or why it does not).
#include <cstdio>

#include "Renderer/BaseLib/ChunkIO.h"
#include "Renderer/BaseLib/File.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.y3d>\n", argv[0]);
    return 2;
  }
  RawFileClass file(argv[1]);
  if (file.Open(FileClass::READ) == 0) {
    std::fprintf(stderr, "%s: cannot open\n", argv[1]);
    return 1;
  }
  YY3DAssetManager manager;
  ChunkReaderClass reader(&file);
  int index = 0;
  for (; reader.Next_Chunk(); ++index) {
    std::printf("chunk %d id 0x%X size %u", index, reader.Chunk_Id(), reader.Chunk_Size());
    if (PrototypeLoaderClass* loader = manager.Find_Loader(reader.Chunk_Id()); loader == nullptr) {
      std::printf(": no loader\n");
    } else if (PrototypeClass* prototype = loader->Load(reader); prototype == nullptr) {
      std::printf(": damaged record\n");
    } else {
      std::printf(": prototype \"%s\"\n", prototype->Get_Name());
      prototype->Delete_Self();
    }
    if (!reader.Leave_Chunk()) break;
  }
  std::printf("%d chunks\n", index);
  return 0;
}
