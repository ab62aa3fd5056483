// Writes the model writer's sample file: ModelWriterTool <file.y3d>.
#include <cstdio>
#include <fstream>

#include "Tools/ModelWriter/ModelWriter.h"

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.y3d>\n", argv[0]);
    return 2;
  }
  const std::string bytes = Sample_Model_File();
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}
