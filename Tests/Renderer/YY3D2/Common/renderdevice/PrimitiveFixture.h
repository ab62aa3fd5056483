#pragma once
// Boxes, rings and spheres read by their loaders from model-writer chunks in memory, and the colour
// a recorded vertex carries.
#include <memory>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

// The loader's prototype of the chunk (null when it refuses), owned by the caller.
template <typename Loader>
PrototypeClass* Load_Prototype(Loader& loader, const ChunkNode& chunk)
{
    ModelFileBuilder file;
    file.Chunk(chunk);
    Tests::MemoryFileClass memory(file.Bytes(), "primitive.y3d");
    memory.Open();
    ChunkReaderClass reader(&memory);
    if (!reader.Next_Chunk())
        return nullptr;
    PrototypeClass* prototype = loader.Load(reader);
    reader.Leave_Chunk();
    return prototype;
}

struct PrototypeDeleter {
    void operator()(PrototypeClass* prototype) const { prototype->Delete_Self(); }
};
using PrototypePtr = std::unique_ptr<PrototypeClass, PrototypeDeleter>;
