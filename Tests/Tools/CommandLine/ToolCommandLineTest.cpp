// The tools' command lines as a user meets them: --help prints the usage and exits 0, a word
// starting with '-' that is no option is refused with exit code 2 and is never taken for a file
// name, and the tools that read or write files report what they cannot do.

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Tool {
    const char* name;
    const char* program;
};

const Tool Tools[] = {
    {"ModelWriterTool", MODELWRITERTOOL_PROGRAM}, {"Y3DDump", Y3DDUMP_PROGRAM},
    {"AudioWriterTool", AUDIOWRITERTOOL_PROGRAM}, {"ArtWriterTool", ARTWRITERTOOL_PROGRAM},
    {"MapWriterTool", MAPWRITERTOOL_PROGRAM},     {"RendezvousServer", RENDEZVOUSSERVER_PROGRAM},
};

// Runs the program with the folder's "work" folder as its working folder; its output goes beside it.
Tests::ChildResult runIn(const Tests::TempFolder& folder, const char* program, std::vector<std::string> arguments)
{
    Tests::ChildRun run;
    run.program = "/bin/sh";
    run.arguments = {"-c", "cd \"$0\" && exec \"$@\"", folder.path("work"), program};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.outputFile = folder.path("output.txt");
    run.errorFile = folder.path("error.txt");
    run.timeoutSeconds = 30;
    return Tests::runChild(run);
}

bool isEmptyFolder(const std::string& path)
{
    return std::filesystem::is_empty(path);
}

TEST(ToolCommandLine, HelpPrintsTheUsageAndAnUnknownOptionIsRefused)
{
    for (const Tool& tool : Tools) {
        Tests::TempFolder folder;
        const std::string work = folder.makeFolder("work");
        const Tests::ChildResult help = runIn(folder, tool.program, {"--help"});
        EXPECT_EQ(help.exitCode, 0) << tool.name << "\n" << help.error;
        EXPECT_NE(help.output.find(std::string("usage: ") + tool.name), std::string::npos) << tool.name << "\n"
                                                                                           << help.output;
        EXPECT_TRUE(isEmptyFolder(work)) << tool.name << " wrote a file for --help";

        const Tests::ChildResult unknown = runIn(folder, tool.program, {"--frobnicate", "out.bin"});
        EXPECT_EQ(unknown.exitCode, 2) << tool.name << "\n" << unknown.output;
        EXPECT_NE(unknown.error.find("usage: "), std::string::npos) << tool.name << "\n" << unknown.error;
        EXPECT_TRUE(isEmptyFolder(work)) << tool.name << " wrote a file for an unknown option";
    }
}

TEST(ToolCommandLine, RendezvousServerHelpNamesItsDefaultPort)
{
    Tests::TempFolder folder;
    folder.makeFolder("work");
    const Tests::ChildResult help = runIn(folder, RENDEZVOUSSERVER_PROGRAM, {"--help"});
    EXPECT_NE(help.output.find("[--port <port>]"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("--port defaults to 8090"), std::string::npos) << help.output;
}

// Y3DDump answers with exit code 1 for a file that is no model file: one without a whole chunk
// header, or whose chunk runs past the file's end; a whole file is dumped with exit code 0.
TEST(ToolCommandLine, Y3DDumpRefusesAFileThatIsNoChunkFile)
{
    Tests::TempFolder folder;
    folder.makeFolder("work");
    ASSERT_EQ(runIn(folder, MODELWRITERTOOL_PROGRAM, {"model.y3d"}).exitCode, 0);
    const std::string model = Tests::readFileText(folder.path("work/model.y3d"));
    ASSERT_GT(model.size(), 40u);
    struct Case {
        const char* name;
        std::string bytes;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"whole.y3d", model, 0, ""},
        {"empty.y3d", "", 1, "no whole chunk header"},
        {"text.y3d", "; a definition file, not a model\n", 1, "past the file's end"},
        {"cut.y3d", model.substr(0, model.size() - 3), 1, "past the file's end"},
        {"tail.y3d", model + "xy", 1, "bytes after the last chunk"},
    };
    for (const Case& c : cases) {
        folder.writeFile(std::string("work/") + c.name, c.bytes);
        const Tests::ChildResult result = runIn(folder, Y3DDUMP_PROGRAM, {c.name});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.output << result.error;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << c.name << "\n" << result.error;
    }
}

// A file where the sound tree's folder belongs is reported, not thrown.
TEST(ToolCommandLine, AudioWriterToolReportsAFolderItCannotMake)
{
    Tests::TempFolder folder;
    folder.makeFolder("work");
    folder.writeFile("work/blocked", "a file where the sample data folder belongs");
    const Tests::ChildResult result = runIn(folder, AUDIOWRITERTOOL_PROGRAM, {"blocked"});
    EXPECT_EQ(result.exitCode, 1) << result.error;
    EXPECT_NE(result.error.find("cannot make the folder blocked/"), std::string::npos) << result.error;
}

} // namespace
