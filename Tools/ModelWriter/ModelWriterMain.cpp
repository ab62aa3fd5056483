// Writes one of the model writer's sample files: ModelWriterTool [--skeleton] <file.y3d>. Without
// the option the sample of null objects, with it the three-bone tree and its animations.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Tools/ModelWriter/ModelWriter.h"
#include "Tools/ToolArguments.h"

int main(int argc, char** argv)
{
  const char* usage = "usage: ModelWriterTool [--skeleton] <file.y3d>\n";
  if (const std::optional<int> done = Tools::checkToolArguments(argc, argv, {"--skeleton"}, usage)) return *done;
  const bool skeleton = argc == 3 && std::strcmp(argv[1], "--skeleton") == 0;
  if (argc != 2 && !skeleton) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  const char* path = argv[argc - 1];
  const std::string bytes = skeleton ? Sample_Skeleton_File() : Sample_Model_File();
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", path);
    return 1;
  }
  return 0;
}
