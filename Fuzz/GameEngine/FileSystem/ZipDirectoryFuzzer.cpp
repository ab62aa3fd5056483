// A .zip archive from arbitrary bytes: mount, then read (inflate and check) every entry.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/FileSystem/ZipSource.h"

#include <cstddef>
#include <cstdint>

// Wraps the input bytes as an in-memory archive and opens its listed entries one at a time, so
// only a crash or sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    const auto source = Engine::Vfs::ZipSource::mount(
        "fuzz.zip",
        std::make_shared<Engine::Vfs::MemoryByteSource>(std::string_view(reinterpret_cast<const char*>(data), size)));
    // Bytes that do not mount are an ordinary outcome, so the run ends normally.
    if (!source)
        return 0;
    for (const Engine::Vfs::ArchiveEntry& entry : source->entries()) {
        if (File* file = source->openEntry(entry, File::READ | File::TEXT)) {
            file->size();
            file->close();
            // The caller owns the opened file; closing it does not free it.
            delete file;
        }
    }
    return 0;
}
