#pragma once
// The engine log of a fuzz run goes to a scratch file from the first input on. Lines held in memory
// until a log file opens would grow with every input that logs, and the fuzzer's leak check would
// then scan the whole heap after each of them.

#include "GameEngine/Common/System/EngineLog.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace Fuzz {

inline void useScratchEngineLog()
{
    struct ScratchLog {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("orvane-fuzz-log-" + std::to_string(getpid()));
        ScratchLog() { theEngineLog().openFile(folder.string()); }
        ~ScratchLog()
        {
            theEngineLog().closeFile();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static const ScratchLog log;
}

} // namespace Fuzz
