/*
 * Collects what loaders report while a chunk file is read and settles it once the objects exist.
 * Load_Objects points TheLoadingSystem at its own system, so the free functions at the end, called
 * from inside a factory's Load, reach the right remapper and post-load list without being handed
 * either. A reference may name an object that is read later, which is why slots are only queued
 * during reading and resolved afterwards. An object discarded halfway has to withdraw its requests
 * first, or the later passes would write into freed memory.
 */
#include "BaseLib/Persist.h"

#include <functional>

SaveLoadSystemClass* TheLoadingSystem = nullptr;

namespace {

bool isInside(const void* begin, size_t bytes, const void* address)
{
    // The range is half-open, so an address just past the object does not count. std::less also
    // orders pointers into unrelated objects, which the built-in comparison does not promise.
    return std::less_equal<const void*>()(begin, address) &&
           std::less<const void*>()(address, static_cast<const char*>(begin) + bytes);
}

} // namespace

void PointerRemapClass::Register_Pointer(uint64_t savedIdentity, void* object)
{
    if (savedIdentity != 0)
        Objects[savedIdentity] = object;
}

void PointerRemapClass::Request_Pointer_Remap(void** slot)
{
    if (slot)
        Requests.push_back(slot);
}

int PointerRemapClass::Process()
{
    int unresolved = 0;
    for (void** slot : Requests) {
        // Until now the slot holds the old address as a bit pattern, not a usable pointer. A null
        // slot is already right and does not count as unresolved.
        const uint64_t identity = Saved_Identity_Of(*slot);
        if (identity == 0)
            continue;
        const auto found = Objects.find(identity);
        *slot = found != Objects.end() ? found->second : nullptr;
        unresolved += found == Objects.end();
    }
    Requests.clear();
    return unresolved;
}

void PointerRemapClass::Cancel_Requests(const void* begin, size_t bytes)
{
    std::erase_if(Requests, [&](void** slot) { return isInside(begin, bytes, slot); });
}

void PointerRemapClass::Reset()
{
    Objects.clear();
    Requests.clear();
}

void SaveLoadSystemClass::Register_Factory(const PersistFactoryClass& factory)
{
    Factories[factory.Chunk_ID()] = &factory;
}

const PersistFactoryClass* SaveLoadSystemClass::Find_Factory(uint32_t chunkId) const
{
    const auto found = Factories.find(chunkId);
    return found != Factories.end() ? found->second : nullptr;
}

bool SaveLoadSystemClass::Save_Object(ChunkWriterClass& writer, PersistClass& object) const
{
    const PersistFactoryClass& factory = object.Get_Factory();
    if (!writer.Start_Chunk(factory.Chunk_ID()))
        return false;
    const bool saved = factory.Save(writer, &object);
    // Finish_Chunk runs even when the factory failed, so the chunk that was started is closed
    // either way.
    return writer.Finish_Chunk() && saved;
}

void SaveLoadSystemClass::Register_Post_Load(PostLoadableClass* object)
{
    // The flag keeps an object that asks twice from being listed, and later called, twice.
    if (object && !object->Is_Post_Load_Registered()) {
        object->Set_Post_Load_Registered(true);
        PostLoadList.push_back(object);
    }
}

void SaveLoadSystemClass::Cancel_Requests(const void* begin, size_t bytes)
{
    Remapper.Cancel_Requests(begin, bytes);
    std::erase_if(PostLoadList, [&](PostLoadableClass* object) {
        const bool cancelled = isInside(begin, bytes, object);
        if (cancelled)
            object->Set_Post_Load_Registered(false);
        return cancelled;
    });
}

bool SaveLoadSystemClass::Load_Objects(ChunkReaderClass& reader, std::vector<PersistClass*>& objects)
{
    // This system receives the registrations of the load; the previous one is back afterwards,
    // also when a loader throws.
    struct LoadingScope {
        SaveLoadSystemClass* const Outer = TheLoadingSystem;
        explicit LoadingScope(SaveLoadSystemClass* system) { TheLoadingSystem = system; }
        ~LoadingScope() { TheLoadingSystem = Outer; }
    } scope(this);
    bool complete = true;
    while (reader.Next_Chunk()) {
        if (const PersistFactoryClass* factory = Find_Factory(reader.Chunk_Id())) {
            PersistClass* object = factory->Load(reader);
            if (object)
                objects.push_back(object);
            // A failed object makes the result false, but the chunks after it are still read.
            complete = complete && object;
        }
        // Leave_Chunk stands on the left so that it runs even after a failure; the other way
        // round, && would skip it.
        complete = reader.Leave_Chunk() && complete;
    }
    // Remapping precedes the post-load calls so that On_Post_Load sees final pointers, and
    // precedes Reset, which drops the identities it looks up.
    complete = Remapper.Process() == 0 && complete;
    Remapper.Reset();
    for (PostLoadableClass* object : PostLoadList) {
        // The flag is still set during the call, so an object that asks again for itself here is
        // not appended to the list being walked.
        object->On_Post_Load();
        object->Set_Post_Load_Registered(false);
    }
    PostLoadList.clear();
    return complete;
}

void Register_Remapped_Pointer(uint64_t savedIdentity, void* object)
{
    if (TheLoadingSystem)
        TheLoadingSystem->Pointer_Remapper().Register_Pointer(savedIdentity, object);
}

void Request_Pointer_Remap(void** slot)
{
    if (TheLoadingSystem)
        TheLoadingSystem->Pointer_Remapper().Request_Pointer_Remap(slot);
    else if (slot)
        *slot = nullptr;
}

void Request_Post_Load(PostLoadableClass* object)
{
    if (TheLoadingSystem)
        TheLoadingSystem->Register_Post_Load(object);
}

void Cancel_Load_Requests(const void* object, size_t bytes)
{
    if (TheLoadingSystem)
        TheLoadingSystem->Cancel_Requests(object, bytes);
}
