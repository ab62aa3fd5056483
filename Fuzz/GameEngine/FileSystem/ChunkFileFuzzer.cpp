// A chunk file (maybe zlib-tagged) from arbitrary bytes, parsed by parsers that descend into every
// chunk and read each kind of value until the chunk ends.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// One callback is registered for the names with ids 0 to 7, and the chunk's version, itself input,
// picks which reader it runs before parsing on into nested chunks. An ErrorCode thrown on the way
// is a normal end; other exceptions reach the fuzzer.
bool readEverything(ChunkFileReader& file, DataChunkInfo* info, void*)
{
    switch (info->version % 6) {
    case 0: return file.parse();
    case 1: file.readDictionary(); break;
    case 2:
        file.readAsciiString();
        file.readUnicodeString();
        break;
    case 3: file.readNameKey(); break;
    case 4:
        while (!file.atEndOfChunk())
            file.readReal();
        break;
    default: {
        char buffer[64];
        // With 100 bytes left, 64 are read and readByte takes one more; with 10 left, all 10 go
        // and readByte asks for one past the chunk's end.
        const int left = file.getChunkDataSizeLeft();
        file.readArrayOfBytes(buffer, left < 64 ? left : 64);
        file.readByte();
    }
    }
    return file.parse();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    try {
        CachedFileInputStream stream;
        if (!stream.openBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
            return 0;
        ChunkFileReader reader(stream);
        if (!reader.isChunkFile())
            return 0;
        // Pairing each name with each as parent adds 64 registrations to the first 8, so chunks
        // can nest in any order, even inside their own kind.
        for (uint32_t id = 0; id < 8; ++id) {
            const AsciiString name = reader.getName(id);
            reader.registerParser(name, "", readEverything);
            for (uint32_t parent = 0; parent < 8; ++parent)
                reader.registerParser(name, reader.getName(parent), readEverything);
        }
        reader.parse();
    } catch (ErrorCode) {
    }
    return 0;
}
