/*
 * Saves small counted objects through SaveLoadSystemClass to a memory file, loads them back and
 * checks that pointers between them lead to the new copies. Save writes a pointer as a number;
 * Load puts that number back into the pointer and requests a remap and a post-load call, both done
 * by the time Load_Objects returns. The second test covers a reference without a saved target and
 * a truncated file.
 */
#include "Renderer/BaseLib/Persist.h"
#include "Renderer/BaseLib/RefCount.h"

#include "Tests/Support/MemoryFileClass.h"

#include <gtest/gtest.h>

#include <memory>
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
        // Load must read the same layout: 4 bytes of intensity, then 8 of identity.
        const uint64_t partner = Saved_Identity_Of(Partner);
        return writer.Start_Chunk(1) && writer.Write_Bytes(&Intensity, 4) == 4 &&
               writer.Write_Bytes(&partner, 8) == 8 && writer.Finish_Chunk();
    }
    bool Load(ChunkReaderClass& reader) override
    {
        uint64_t partner = 0;
        const bool read = reader.Next_Chunk() && reader.Read_Bytes(&Intensity, 4) == 4 &&
                          reader.Read_Bytes(&partner, 8) == 8;
        reader.Leave_Chunk();
        // Until the remap this holds a saved identity, not an address, so nothing may follow it.
        Partner = reinterpret_cast<LampClass*>(static_cast<uintptr_t>(partner));
        Request_Pointer_Remap(reinterpret_cast<void**>(&Partner));
        Request_Post_Load(this);
        return read;
    }
    void On_Post_Load() override { ++PostLoads; }

    float Intensity = 1.0f;
    // Takes no reference, so two lamps can point at each other without keeping each other alive.
    LampClass* Partner = nullptr;
    int PostLoads = 0;
};

} // namespace

TEST(PersistTest, SaveLoadRemapsReferencesAndCallsPostLoad)
{
    auto* first = new LampClass;
    auto* second = new LampClass;
    first->Intensity = 0.25f;
    second->Intensity = 0.75f;
    // The pointers form a ring: first is saved before second, so its reference can be resolved
    // only after second is loaded too.
    first->Partner = second;
    second->Partner = first;

    SaveLoadSystemClass system;
    system.Register_Factory(LampFactory);
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    ASSERT_TRUE(system.Save_Object(writer, *first));
    ASSERT_TRUE(system.Save_Object(writer, *second));
    first->Release_Ref();
    second->Release_Ref();

    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    std::vector<PersistClass*> loaded;
    ASSERT_TRUE(system.Load_Objects(reader, loaded));
    ASSERT_EQ(loaded.size(), 2u);
    auto* a = static_cast<LampClass*>(loaded[0]);
    auto* b = static_cast<LampClass*>(loaded[1]);
    EXPECT_EQ(a->Intensity, 0.25f);
    EXPECT_EQ(a->Partner, b);
    EXPECT_EQ(b->Partner, a);
    // PostLoads is not saved and starts at 0, so 1 means exactly one call.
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
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    ASSERT_TRUE(system.Save_Object(writer, *lonely));
    lonely->Release_Ref();

    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    std::vector<PersistClass*> loaded;
    EXPECT_FALSE(system.Load_Objects(reader, loaded)); // one reference stayed unresolved
    ASSERT_EQ(loaded.size(), 1u);
    // The failed load still hands over the object, its unmatched pointer set to null, and the test
    // must release it.
    EXPECT_EQ(static_cast<LampClass*>(loaded[0])->Partner, nullptr);
    static_cast<LampClass*>(loaded[0])->Release_Ref();

    // The object chunk cut short: no object, and the walk ends cleanly.
    Tests::MemoryFileClass cut(file.Data().substr(0, file.Data().size() - 6));
    cut.Open(FileClass::READ);
    ChunkReaderClass cutReader(&cut);
    // Drops the pointer released above, so the empty check concerns this load alone.
    loaded.clear();
    EXPECT_FALSE(system.Load_Objects(cutReader, loaded));
    EXPECT_TRUE(loaded.empty());
}
