// A .big archive from arbitrary bytes: mount, then open every entry.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/FileSystem/BigSource.h"

#include <cstddef>
#include <cstdint>

// Mounts the input from memory as an archive and, unless the mount is refused, reads up to 16
// bytes from each entry that opens, so the directory's contents are used and not merely parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    const auto source = Engine::Vfs::BigSource::mount(
        "fuzz.big",
        std::make_shared<Engine::Vfs::MemoryByteSource>(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!source)
        return 0;
    for (const Engine::Vfs::ArchiveEntry& entry : source->entries()) {
        if (File* file = source->openEntry(entry, File::READ)) {
            char buffer[16];
            file->read(buffer, sizeof(buffer));
            // The opened file belongs to this loop, which must delete it.
            file->close();
            delete file;
        }
    }
    return 0;
}
