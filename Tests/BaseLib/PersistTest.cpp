/*
 * Saves small reference-counted objects that point at one another into an in-memory chunk file,
 * loads them again and checks what comes back. A lamp writes its partner as a 64-bit identity; on
 * load that number sits in the pointer field until the load system replaces it with the address of
 * the matching new object, or with null if there is none. saveAndLoad runs the whole trip and
 * hands back the loaded objects, which the tests must release, together with the file bytes, so
 * that a test can damage them and load again.
 */
#include "BaseLib/Persist.h"
#include "BaseLib/RefCount.h"

#include "Tests/Support/MemoryFileClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class LampClass;
using LampFactoryClass = SimplePersistFactoryClass<LampClass, 0x10001>;
const LampFactoryClass LampFactory;

// A persistent, counted object that refers to another one of its kind.
class LampClass : public RefCountClass, public PersistClass {
public:
    const PersistFactoryClass& Get_Factory() const override { return LampFactory; }
    bool Save(ChunkWriterClass& writer) override
    {
        // The identity takes the place of the pointer in the file; loading matches it with the
        // object saved under the same number.
        const uint64_t partner = Saved_Identity_Of(Partner);
        return writer.Start_Chunk(1) && writer.Write_Bytes(&Intensity, 4) == 4 &&
               writer.Write_Bytes(&partner, 8) == 8 && writer.Finish_Chunk();
    }
    bool Load(ChunkReaderClass& reader) override
    {
        uint64_t partner = 0;
        const bool read =
            reader.Next_Chunk() && reader.Read_Bytes(&Intensity, 4) == 4 && reader.Read_Bytes(&partner, 8) == 8;
        // Left even after a short read, so that the reader does not stay inside this chunk.
        reader.Leave_Chunk();
        // Until the remap this holds a saved identity and not an address, so nothing may
        // dereference it.
        Partner = reinterpret_cast<LampClass*>(static_cast<uintptr_t>(partner));
        // The request names the field itself, which is overwritten later, so the object must stay
        // where it is until then.
        Request_Pointer_Remap(reinterpret_cast<void**>(&Partner));
        Request_Post_Load(this);
        return read;
    }
    void On_Post_Load() override { ++PostLoads; }

    float Intensity = 1.0f;
    LampClass* Partner = nullptr;
    int PostLoads = 0;
};

// Saves the lamps (dropping the caller's references) and loads the file again.
struct RoundTrip {
    bool Saved = true;
    bool Loaded = false;
    std::string File;
    std::vector<PersistClass*> Objects;
};

RoundTrip saveAndLoad(SaveLoadSystemClass& system, std::initializer_list<LampClass*> lamps)
{
    RoundTrip trip;
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // The call stands left of &&, so one failed lamp does not keep the later ones from being
    // written.
    for (LampClass* lamp : lamps)
        trip.Saved = system.Save_Object(writer, *lamp) && trip.Saved;
    // Released only after all are written, since lamps in the list may point at each other.
    for (LampClass* lamp : lamps)
        lamp->Release_Ref();
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    trip.Loaded = system.Load_Objects(reader, trip.Objects);
    trip.File = file.Data();
    return trip;
}

} // namespace

TEST(PersistTest, SaveLoadRemapsReferencesAndCallsPostLoad)
{
    auto* first = new LampClass;
    auto* second = new LampClass;
    first->Intensity = 0.25f;
    second->Intensity = 0.75f;
    first->Partner = second;
    second->Partner = first;

    SaveLoadSystemClass system;
    system.Register_Factory(LampFactory);
    const RoundTrip trip = saveAndLoad(system, {first, second});
    EXPECT_TRUE(trip.Saved);
    ASSERT_TRUE(trip.Loaded);
    ASSERT_EQ(trip.Objects.size(), 2u);
    // Objects arrive in the order they were saved, so index 0 is the lamp with intensity 0.25.
    auto* a = static_cast<LampClass*>(trip.Objects[0]);
    auto* b = static_cast<LampClass*>(trip.Objects[1]);
    EXPECT_EQ(a->Intensity, 0.25f);
    EXPECT_EQ(a->Partner, b);
    EXPECT_EQ(b->Partner, a);
    EXPECT_EQ(a->PostLoads, 1);
    EXPECT_EQ(TheLoadingSystem, nullptr);
    a->Release_Ref();
    b->Release_Ref();
}

TEST(PersistTest, UnknownReferencesAndDamagedObjectsAreReported)
{
    auto* lonely = new LampClass;
    lonely->Partner = reinterpret_cast<LampClass*>(uintptr_t{0x1234}); // not saved in this file
    SaveLoadSystemClass system;
    system.Register_Factory(LampFactory);
    const RoundTrip trip = saveAndLoad(system, {lonely});
    EXPECT_TRUE(trip.Saved);
    EXPECT_FALSE(trip.Loaded); // one reference stayed unresolved
    ASSERT_EQ(trip.Objects.size(), 1u);
    // An unmatched identity becomes null instead of staying as 0x1234, and the object is still
    // delivered.
    EXPECT_EQ(static_cast<LampClass*>(trip.Objects[0])->Partner, nullptr);
    static_cast<LampClass*>(trip.Objects[0])->Release_Ref();

    // The object chunk cut short: no object (its remap request is withdrawn), the walk ends cleanly.
    Tests::MemoryFileClass cut(trip.File.substr(0, trip.File.size() - 6));
    cut.Open(FileClass::READ);
    ChunkReaderClass cutReader(&cut);
    std::vector<PersistClass*> loaded;
    EXPECT_FALSE(system.Load_Objects(cutReader, loaded));
    EXPECT_TRUE(loaded.empty());
}
