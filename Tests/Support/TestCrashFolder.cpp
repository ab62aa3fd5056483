// Linked into every test program: crash reports of the program (a fatal error, a hang, a fault)
// go to a folder of its own under the system's temporary folder, never into the working folder
// (the source tree, where the tests run). The folder is made before main and removed at exit
// when nothing was written into it; a report's folder is printed by the report and kept.
//
// The crash handler is referenced weakly: a program that does not link it writes no crash report,
// and this file adds nothing to it.

#include "GameEngine/Common/System/CrashHandler.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

bool setCrashBaseFolder(std::string_view folder) __attribute__((weak));

namespace {

class TestCrashFolder {
public:
    TestCrashFolder()
    {
        if (setCrashBaseFolder == nullptr)
            return;
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        std::string pattern = (temporary / "orvane-test-crashes-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_path = pattern;
        setCrashBaseFolder(m_path);
    }
    ~TestCrashFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove(m_path, ignored); // only while empty
    }
    TestCrashFolder(const TestCrashFolder&) = delete;
    TestCrashFolder& operator=(const TestCrashFolder&) = delete;

private:
    std::string m_path;
};

const TestCrashFolder testCrashFolder;

} // namespace
