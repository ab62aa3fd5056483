// Snap points from arbitrary chunk files: every top-level chunk is read as a snap-point chunk. A
// load that succeeds holds exactly one point per whole 12 bytes the chunk claims; one that fails
// holds no more than that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"
#include "Tests/Support/MemoryFileClass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size));
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    while (reader.Next_Chunk()) {
        SnapPointsClass* points = new SnapPointsClass;
        const int whole = int(reader.Chunk_Size() / 12);
        const int32_t result = points->Load(reader);
        if (result == SnapPointsClass::LOAD_OK && points->Count() != whole)
            std::abort();
        if (result != SnapPointsClass::LOAD_OK && (result != SnapPointsClass::LOAD_ERROR || points->Count() >= whole))
            std::abort();
        points->Release_Ref();
        reader.Leave_Chunk();
    }
    return 0;
}
