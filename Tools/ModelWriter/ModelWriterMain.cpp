// Writes one of the model writer's sample files: ModelWriterTool [--skeleton | --cube | --arm]
// <file.y3d>. Without an option the sample of null objects, with --skeleton the three-bone tree and
// its animations, with --cube the sample cube mesh, with --arm the two-bone arm with its swing and
// its hierarchical LOD model. ModelWriterTool --sample-art <data folder> writes the sample data's
// model files below the folder.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Tools/ModelWriter/ModelWriter.h"
#include "Tools/ToolArguments.h"

int main(int argc, char** argv)
{
    const char* usage = "usage: ModelWriterTool [--skeleton | --cube | --arm] <file.y3d>\n"
                        "       ModelWriterTool --sample-art <data folder>\n";
    if (const std::optional<int> done =
            Tools::checkToolArguments(argc, argv, {"--skeleton", "--cube", "--arm", "--sample-art"}, usage))
        return *done;
    if (argc == 3 && std::strcmp(argv[1], "--sample-art") == 0) {
        for (const auto& [relative, bytes] : Sample_Art_Models()) {
            const std::filesystem::path path = std::filesystem::path(argv[2]) / relative;
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "%s: cannot write\n", path.string().c_str());
                return 1;
            }
        }
        return 0;
    }
    const bool skeleton = argc == 3 && std::strcmp(argv[1], "--skeleton") == 0;
    const bool cube = argc == 3 && std::strcmp(argv[1], "--cube") == 0;
    const bool arm = argc == 3 && std::strcmp(argv[1], "--arm") == 0;
    if (argc != 2 && !skeleton && !cube && !arm) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const char* path = argv[argc - 1];
    const std::string bytes = skeleton ? Sample_Skeleton_File()
                              : cube   ? Sample_Cube_File()
                              : arm    ? Sample_Arm_File()
                                       : Sample_Model_File();
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path);
        return 1;
    }
    return 0;
}
