#pragma once
// Prototypes: named templates from which the asset manager makes render objects, and the loaders
// that read them from the top-level chunks of model files.
//
// - A prototype lives in the asset manager from its load until the manager frees it; Delete_Self is
//   the only way it goes.
// - Create hands the caller a new render object with one reference, or null.
// - A loader is a static object of the program, registered once and never deleted. It reads only
//   inside the open chunk, answers null on any short read or bad record (freeing what it made) and
//   never registers the prototype itself.

#include <cstdint>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class RenderObjClass;

class PrototypeClass {
public:
    PrototypeClass() = default;
    PrototypeClass(const PrototypeClass&) = delete;
    PrototypeClass& operator=(const PrototypeClass&) = delete;

    // The name under which render objects are asked for.
    virtual const char* Get_Name() const = 0;
    // The class id of the render objects it makes.
    virtual int32_t Get_Class_Id() const = 0;
    virtual RenderObjClass* Create() = 0;
    // The hierarchy tree of the objects it makes ("" for a default tree), or null for kinds whose
    // objects carry none or take theirs from their parts; read without making an object.
    virtual const char* Get_HTree_Name() const { return nullptr; }
    virtual void Delete_Self() { delete this; }
    virtual ~PrototypeClass() = default;

private:
    friend class YY3DAssetManager;
    // The next prototype of the same bucket of the asset manager's name table.
    PrototypeClass* nextInBucket = nullptr;
};

class PrototypeLoaderClass {
public:
    // The top-level chunk id it reads.
    virtual uint32_t Chunk_Type() const = 0;
    // A new prototype from the chunk the reader is inside, or null.
    virtual PrototypeClass* Load(ChunkReaderClass& reader) = 0;
    // Why the calling thread's last Load answered null, for the asset manager's log line; null when
    // the loader gives no reason.
    virtual const char* Last_Failure() const { return nullptr; }

protected:
    ~PrototypeLoaderClass() = default;
};

// Leaves every chunk a loader opened inside its top-level chunk when the load ends, however it
// ends, so the file walk goes on at the next top-level chunk.
class LoaderDepthGuard {
public:
    explicit LoaderDepthGuard(ChunkReaderClass& reader) : reader(reader), depth(reader.Depth()) {}
    ~LoaderDepthGuard()
    {
        while (reader.Depth() > depth && reader.Leave_Chunk()) {
        }
    }
    LoaderDepthGuard(const LoaderDepthGuard&) = delete;
    LoaderDepthGuard& operator=(const LoaderDepthGuard&) = delete;

private:
    ChunkReaderClass& reader;
    int depth;
};

// Enters the next chunk inside the open one, which must have the id and hold at least `size` bytes,
// reads them and leaves it; false otherwise (the reader back in the enclosing chunk when it could
// be left).
bool Read_Record_Chunk(ChunkReaderClass& reader, uint32_t id, void* record, uint32_t size);

// The prototype of every kind fully described by one render object: Create clones it.
class PrimitivePrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(PrimitivePrototypeClass)
public:
    // Holds one reference of the object.
    explicit PrimitivePrototypeClass(RenderObjClass* object);
    ~PrimitivePrototypeClass() override;

    const char* Get_Name() const override;
    int32_t Get_Class_Id() const override;
    RenderObjClass* Create() override;

private:
    RenderObjClass* object;
};
