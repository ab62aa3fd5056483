// Walks an arbitrary chunk file the way model loaders do: into every chunk, through micro chunks,
// reading and skipping by the sizes the file claims.
#include "BaseLib/ChunkIO.h"

#include "Tests/Support/MemoryFileClass.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void walk(ChunkReaderClass& reader, int depth)
{
    uint8_t buffer[300];
    while (reader.Next_Chunk()) {
        if (reader.Contains_Chunks() && depth < 300) {
            walk(reader, depth + 1);
        } else if (reader.Chunk_Id() & 1) {
            while (reader.Next_Micro_Chunk()) {
                reader.Read_Bytes(buffer, reader.Micro_Chunk_Size());
                reader.Leave_Micro_Chunk();
            }
        } else {
            reader.Read_Bytes(buffer, static_cast<int>(reader.Chunk_Size() % sizeof(buffer)));
            reader.Skip_Bytes(static_cast<int>(reader.Chunk_Size() & 7));
        }
        reader.Leave_Chunk();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size));
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    walk(reader, 0);
    return 0;
}
