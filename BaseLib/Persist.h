#pragma once
// Persistence of renderer objects through chunk files.
//
// A persistent object (PersistClass) names its factory; the factory (PersistFactoryClass) has a
// chunk id and saves and loads objects of its class. SimplePersistFactoryClass<T, ID> is the
// factory of a class whose objects save themselves: it writes
//   chunk 0x00100100: the object's saved identity (its address, 8 bytes)
//   chunk 0x00100101: the object's own Save
// and on loading creates a T, reads both chunks and registers (saved identity, new object) with the
// pointer remapper, which later redirects saved references to the new objects.
//
// SaveLoadSystemClass is the small driver: it keeps the factories by chunk id, writes objects each
// in a chunk of its factory's id, and loads such a file in three passes: objects, pointer
// remapping, then the post-load calls of the objects that asked for one.

#include "BaseLib/ChunkIO.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class PersistFactoryClass;

// An object that may want one call after a whole file has loaded.
class PostLoadableClass {
public:
    virtual ~PostLoadableClass() = default;
    virtual void On_Post_Load() {}
    bool Is_Post_Load_Registered() const { return IsPostLoadRegistered; }
    void Set_Post_Load_Registered(bool registered) { IsPostLoadRegistered = registered; }

private:
    bool IsPostLoadRegistered = false;
};

class PersistClass : public PostLoadableClass {
public:
    virtual const PersistFactoryClass& Get_Factory() const = 0;
    // Writes / reads the object's own chunks; true on success.
    virtual bool Save(ChunkWriterClass& writer) = 0;
    virtual bool Load(ChunkReaderClass& reader) = 0;
};

class PersistFactoryClass {
public:
    virtual ~PersistFactoryClass() = default;
    virtual uint32_t Chunk_ID() const = 0;
    // A new object read from the reader (positioned inside the factory's chunk); null on failure.
    // The caller owns it.
    virtual PersistClass* Load(ChunkReaderClass& reader) const = 0;
    virtual bool Save(ChunkWriterClass& writer, PersistClass* object) const = 0;
};

// Saved identity -> new object pairs of one load; requested pointer slots are redirected by
// Process. A saved identity of 0 (null) always maps to null.
class PointerRemapClass {
public:
    void Register_Pointer(uint64_t savedIdentity, void* object);
    // Asks that the slot, which holds a saved identity, be redirected to the new object.
    void Request_Pointer_Remap(void** slot);
    // Redirects every requested slot; one whose identity was never registered becomes null.
    // Returns the number of such unresolved slots.
    int Process();
    void Reset();
    // Drops the requests for slots inside [begin, begin + bytes) (an object discarded mid-load).
    void Cancel_Requests(const void* begin, size_t bytes);

private:
    std::unordered_map<uint64_t, void*> Objects;
    std::vector<void**> Requests;
};

// Identity under which an object is saved: its address.
inline uint64_t Saved_Identity_Of(const void* object)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
}

class SaveLoadSystemClass {
public:
    // Factories are not owned and must outlive the system. A second factory of the same id
    // replaces the first.
    void Register_Factory(const PersistFactoryClass& factory);
    const PersistFactoryClass* Find_Factory(uint32_t chunkId) const;

    // Writes the object inside a chunk of its factory's id.
    bool Save_Object(ChunkWriterClass& writer, PersistClass& object) const;

    // Loads every top-level chunk of a known factory (others are skipped), then remaps the
    // requested pointers, then calls On_Post_Load of the registered objects. The new objects are
    // appended to `objects`, owned by the caller. During the call this system is the one that
    // Register_Remapped_Pointer and friends report to.
    bool Load_Objects(ChunkReaderClass& reader, std::vector<PersistClass*>& objects);

    PointerRemapClass& Pointer_Remapper() { return Remapper; }
    void Register_Post_Load(PostLoadableClass* object);
    // Forgets every request of an object that is discarded before the load ends.
    void Cancel_Requests(const void* begin, size_t bytes);

private:
    std::unordered_map<uint32_t, const PersistFactoryClass*> Factories;
    PointerRemapClass Remapper;
    std::vector<PostLoadableClass*> PostLoadList;
};

// The system of the load in progress; null outside SaveLoadSystemClass::Load_Objects.
extern SaveLoadSystemClass* TheLoadingSystem;

// Records (saved identity, new object) with the load in progress; nothing outside a load.
void Register_Remapped_Pointer(uint64_t savedIdentity, void* object);
inline void Register_Pointer(uint64_t savedIdentity, void* object)
{
    Register_Remapped_Pointer(savedIdentity, object);
}
// Asks the load in progress to redirect the slot; a slot outside a load is set to null.
void Request_Pointer_Remap(void** slot);
// Asks the load in progress for one On_Post_Load call of the object.
void Request_Post_Load(PostLoadableClass* object);
// Withdraws the remap and post-load requests of an object about to be discarded mid-load.
void Cancel_Load_Requests(const void* object, size_t bytes);

template <typename T, uint32_t CHUNK_ID>
class SimplePersistFactoryClass : public PersistFactoryClass {
public:
    enum : uint32_t { IDENTITY_CHUNK = 0x00100100, OBJECT_CHUNK = 0x00100101 };

    uint32_t Chunk_ID() const override { return CHUNK_ID; }

    PersistClass* Load(ChunkReaderClass& reader) const override
    {
        uint64_t identity = 0;
        if (!reader.Next_Chunk())
            return nullptr;
        bool loaded =
            reader.Chunk_Id() == IDENTITY_CHUNK && reader.Read_Bytes(&identity, sizeof(identity)) == sizeof(identity);
        loaded = reader.Leave_Chunk() && loaded;
        if (!loaded || !reader.Next_Chunk())
            return nullptr;
        T* object = nullptr;
        if (reader.Chunk_Id() == OBJECT_CHUNK) {
            object = new T;
            if (!object->Load(reader)) {
                Cancel_Load_Requests(object, sizeof(T));
                Dispose(object);
                object = nullptr;
            }
        }
        reader.Leave_Chunk();
        if (object)
            Register_Remapped_Pointer(identity, object);
        return object;
    }

    bool Save(ChunkWriterClass& writer, PersistClass* persist) const override
    {
        T* object = static_cast<T*>(persist);
        const uint64_t identity = Saved_Identity_Of(object);
        if (!writer.Start_Chunk(IDENTITY_CHUNK))
            return false;
        bool saved = writer.Write_Bytes(&identity, sizeof(identity)) == sizeof(identity);
        if (!writer.Finish_Chunk() || !saved || !writer.Start_Chunk(OBJECT_CHUNK))
            return false;
        saved = object->Save(writer);
        return writer.Finish_Chunk() && saved;
    }

private:
    // Reference-counted classes are released, others deleted.
    static void Dispose(T* object)
    {
        if constexpr (requires { object->Release_Ref(); })
            object->Release_Ref();
        else
            delete object;
    }
};
