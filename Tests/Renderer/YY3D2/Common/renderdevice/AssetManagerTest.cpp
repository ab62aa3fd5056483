// The asset manager: names and on-demand loading, rejected chunks, creation guards, exclusion
// frees and the name map under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/Null3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/StringNameMap.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/AssetManagerFixture.h"

namespace {

// Checks the asset manager through the names it hands back, the file requests it makes, the
// prototypes it keeps and the lines it logs. Model files are built in memory and either loaded
// directly or left for on-demand loading to find. Scripted prototypes and a loader that asks for
// its own name re-enter the manager in the middle of a creation or a load, so that its guards can
// be seen from inside. The nested requests go through the global TheAssetManager, which therefore
// has to be the fixture's manager. The creation counter is static and must be set to 0 before a
// test reads it.
bool Log_Has_Line_With(const std::vector<std::string>& parts)
{
    for (const std::string& line : theEngineLog().recentLines()) {
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const std::string& part) { return line.find(part) != std::string::npos; }))
            return true;
    }
    return false;
}

// A prototype whose Create runs a step (which may create other objects by name) and makes a null
// object of its name.
class ScriptedPrototype final : public PrototypeClass {
public:
    // The step runs at each Create, long after the constructor has returned, so whatever it
    // captures by reference must still be alive then.
    ScriptedPrototype(std::string name, std::function<void()> step) : name(std::move(name)), step(std::move(step)) {}
    const char* Get_Name() const override { return name.c_str(); }
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_NULL; }
    RenderObjClass* Create() override
    {
        // Counted before the step runs, so a creation that is still waiting for its nested ones is
        // already in the total.
        ++creations;
        step();
        return new Null3DObjClass(name.c_str());
    }
    // One total over all scripted prototypes, whatever their names; it carries over from one test
    // to the next unless reset.
    static inline int creations = 0;

private:
    std::string name;
    std::function<void()> step;
};

// Creates the named object `count` times, releasing each one; answers how many were made.
int Create_Times(const std::string& name, int count)
{
    int made = 0;
    for (int i = 0; i < count; ++i) {
        // A refused creation gives null and does not end the loop, so repeated misses really do
        // ask the manager `count` times.
        if (RenderObjClass* object = TheAssetManager->Create_Render_Obj(name.c_str()); object != nullptr) {
            ++made;
            object->Release_Ref();
        }
    }
    return made;
}

// Reads chunk 0x7000 by asking the manager for a name while the file loads.
class RequestingLoader final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return 0x7000; }
    PrototypeClass* Load(ChunkReaderClass&) override
    {
        // At this moment the prototype for "Self.Part" does not exist yet, since it is made on the
        // next line. The manager can only refuse the name or try to load the file again.
        inner = Create_Times("Self.Part", 1);
        return new ScriptedPrototype("Self.Part", [] {});
    }
    // Starts at -1 so that 0 means "the load ran and the nested request was refused", not "Load
    // was never called".
    int inner = -1;
};

} // namespace

class AssetManagerTest : public AssetManagerFixture {};

TEST_F(AssetManagerTest, NullNamesNeverTouchTheFilesAndNullInAFileIsDiscarded)
{
    // The spelling asked for does not matter, but the object made is named "NULL" in capitals each
    // time.
    for (const char* name : {"null", "Null", "NULL"}) {
        EXPECT_EQ(Created(name), "NULL") << name;
        EXPECT_TRUE(manager.Render_Obj_Exists(name)) << name;
    }
    // Load-on-demand is on in this fixture, so a name that was looked up as a missing model would
    // have raised the count.
    EXPECT_EQ(files.requests, 0);
    ModelFileBuilder file;
    file.Null_Object("nUlL").Null_Object("Kept");
    ASSERT_TRUE(Load("Nulls.y3d", file.Bytes()));
    // "nUlL" is dropped from the file whatever its case, which leaves "Kept" alone at index 0.
    ASSERT_EQ(manager.Get_Prototype_Count(), 1);
    EXPECT_STREQ(manager.Peek_Prototype(0)->Get_Name(), "Kept");
}

TEST_F(AssetManagerTest, OnDemandLoadsTheConventionalFileOnceAndRemembersMisses)
{
    ModelFileBuilder tank;
    tank.Null_Object("Tank").Null_Object("Tank.Turret");
    files.Add("Tank.y3d", tank.Bytes());
    // The part of the name before the dot picks the file: "Tank.Turret" leads to Tank.y3d, and
    // that one load brings in both prototypes.
    EXPECT_EQ(Created("Tank.Turret"), "Tank.Turret");
    EXPECT_EQ(files.requests, 1);
    // Found without regard to case and without a second request; the object bears the name as the
    // file spells it, not as it was asked for.
    EXPECT_EQ(Created("tank"), "Tank");
    EXPECT_EQ(files.requests, 1);

    // Ten failing creations cost one request, taking the count from 1 to 2, because the first miss
    // is remembered.
    EXPECT_EQ(Create_Times("Jeep.Wheel", 10), 0);
    EXPECT_EQ(files.requests, 2);
    // Freeing the assets forgets the remembered misses too, so the next request for the same name
    // goes to the files again.
    manager.Free_Assets();
    EXPECT_EQ(Create_Times("Jeep.Wheel", 1), 0);
    EXPECT_EQ(files.requests, 3);

    // Without load-on-demand nothing is asked for.
    manager.Set_Load_On_Demand(false);
    // Tank's prototype went with Free_Assets, and although Tank.y3d is still in the factory the
    // creation now fails instead of loading it.
    EXPECT_EQ(Created("Tank"), "");
    EXPECT_EQ(files.requests, 3);
}

TEST_F(AssetManagerTest, RejectedChunksLeaveNoPrototypeAndTheLoadGoesOn)
{
    // Both the global and the IO level are lowered before the loads, as the lines checked below
    // must be recorded while the files are read. Setting them back afterwards does not remove
    // lines already kept.
    theEngineLog().setGlobalLevel(LogLevel::Debug);
    theEngineLog().setCategoryLevel(LogCategory::IO, LogLevel::Debug);
    ModelFileBuilder first;
    first.Null_Object("Tank");
    ASSERT_TRUE(Load("First.y3d", first.Bytes()));
    ModelFileBuilder second;
    // The order fixes the chunk numbers in the log, which count from 0: the unknown id is 0, the
    // short record 1 and "TANK" 2. A null object's record is 48 bytes long, so the 40 bytes under
    // id 0x750 are 8 too few.
    second.Raw_Chunk(0x12345, "unknown")
        .Raw_Chunk(0x750, std::string(40, 'x'))
        .Null_Object("TANK")
        .Null_Object(std::string(32, 'L'))
        .Null_Object("After");
    ASSERT_TRUE(Load("Second.y3d", second.Bytes()));
    theEngineLog().setCategoryLevel(LogCategory::IO, LogLevel::Info);
    theEngineLog().setGlobalLevel(LogLevel::Info);

    std::vector<std::string> names;
    for (int32_t i = 0; i < manager.Get_Prototype_Count(); ++i)
        names.push_back(manager.Peek_Prototype(i)->Get_Name());
    // "Tank" keeps its first spelling and its first place, the 32-letter name is cut to 31, and
    // "After" shows that three rejected chunks did not stop the load.
    EXPECT_EQ(names, (std::vector<std::string>{"Tank", std::string(31, 'L'), "After"}));
    // Only "TANK" counts as a duplicate, being equal to "Tank" apart from case; the unknown and
    // the damaged chunk are not counted here.
    EXPECT_EQ(manager.Get_Duplicate_Count(), 1);
    // The line for a duplicate names both files: the one being read and the one the kept prototype
    // came from.
    EXPECT_TRUE(Log_Has_Line_With({"\"Second.y3d\" chunk 2", "\"TANK\"", "\"First.y3d\""}));
    EXPECT_TRUE(Log_Has_Line_With({"\"Second.y3d\" chunk 0 (id 0x12345)", "no loader"}));
    EXPECT_TRUE(Log_Has_Line_With({"\"Second.y3d\" chunk 1 (id 0x750)", "damaged record"}));
}

TEST_F(AssetManagerTest, AFileCutInsideItsFirstChunkGivesOneWarning)
{
    // At the log's default levels: a modder's broken model is reported, not skipped in silence.
    ModelFileBuilder whole;
    whole.Null_Object("Cut");
    ASSERT_GT(whole.Bytes().size(), 16u);
    // The first 16 bytes are the 8-byte chunk header and 8 of the 48 bytes it promises. The load
    // still answers true, though it yields no prototype.
    EXPECT_TRUE(Load("Cut.y3d", whole.Bytes().substr(0, 16)));
    EXPECT_EQ(manager.Get_Prototype_Count(), 0);
    std::vector<std::string> naming;
    for (const std::string& line : theEngineLog().recentLines()) {
        if (line.find("\"Cut.y3d\"") != std::string::npos)
            naming.push_back(line);
    }
    // Exactly one line may name the file: none would hide the damage, and two would report it
    // twice.
    ASSERT_EQ(naming.size(), 1u);
    EXPECT_NE(naming[0].find("WARN"), std::string::npos) << naming[0];
    EXPECT_NE(naming[0].find("chunk 0 (id 0x"), std::string::npos) << naming[0];
    // The 8 is what is left after the chunk header: 16 - 8.
    EXPECT_NE(naming[0].find("the file has 8"), std::string::npos) << naming[0];
}

TEST_F(AssetManagerTest, DeepAndWideCreationChainsAreBounded)
{
    // <prefix>0 creates `copies` of <prefix>1, each of which creates `copies` of <prefix>2, and so on:
    // all distinct prototypes, so only the depth limit stops the deep chain and only the creation
    // budget stops the wide one (about 350,000 objects unbounded).
    struct Case {
        const char* prefix;
        int levels;
        int copies;
        // The deep chain has 40 levels and stops after 32 creations, P0 to P31. The wide one would
        // make 1 + 4 + 16 + ... + 4^9 = 349,525 objects, so it meets the budget long before its
        // end.
        int creations;
    } const cases[] = {{"P", 40, 1, 32}, {"L", 10, 4, YY3DAssetManager::CREATION_BUDGET}};
    for (const Case& test : cases) {
        for (int i = 0; i < test.levels; ++i) {
            // The last level asks for a name that was not added, such as "P40" or "L10", so a
            // chain also has a natural end.
            const std::string next = test.prefix + std::to_string(i + 1);
            const int copies = test.copies;
            // The name and the number of copies are captured by value because the step runs after
            // this loop's variables are gone.
            manager.Add_Prototype(
                new ScriptedPrototype(test.prefix + std::to_string(i), [next, copies] { Create_Times(next, copies); }));
        }
        ScriptedPrototype::creations = 0;
        // Refusing a nested creation does not undo the outer ones: the object at the top of the
        // chain is still made and returned.
        EXPECT_EQ(Created((test.prefix + std::string("0")).c_str()), test.prefix + std::string("0"));
        EXPECT_EQ(ScriptedPrototype::creations, test.creations) << test.prefix;
    }
    // The next top-level creation has a budget of its own.
    EXPECT_EQ(Created("L9"), "L9");
}

TEST_F(AssetManagerTest, APrototypeOnItsOwnCreationChainIsRefused)
{
    int inner = -1;
    // The step writes to the test's local through a reference, which holds because the creation
    // happens before the test returns.
    manager.Add_Prototype(new ScriptedPrototype("Loop", [&] { inner = Create_Times("Loop", 1); }));
    ScriptedPrototype::creations = 0;
    EXPECT_EQ(Created("Loop"), "Loop");
    // 0 rather than -1: the step did run, and its request for the name being created was turned
    // down.
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(ScriptedPrototype::creations, 1);
}

TEST_F(AssetManagerTest, AFileWhoseLoadAsksForItselfIsNotEnteredAgain)
{
    RequestingLoader loader;
    manager.Register_Prototype_Loader(&loader);
    ModelFileBuilder file;
    // The chunk needs no payload, as the loader ignores its reader and is chosen by the id alone.
    file.Raw_Chunk(0x7000, {});
    files.Add("Self.y3d", file.Bytes());
    // The outer request opens Self.y3d, the loader asks for the same name and is refused, then the
    // prototype is returned and the outer creation succeeds with it.
    EXPECT_EQ(Created("Self.Part"), "Self.Part");
    EXPECT_EQ(loader.inner, 0);
    // One request in total: the nested one is refused without asking the factory for the file
    // again.
    EXPECT_EQ(files.requests, 1);
}

TEST_F(AssetManagerTest, ExclusionFreeKeepsListedModelsAndTheirParts)
{
    ModelFileBuilder file;
    file.Null_Object("Tank").Null_Object("Tank.Turret").Null_Object("x#1").Null_Object("Jeep");
    ASSERT_TRUE(Load("Mixed.y3d", file.Bytes()));

    DynamicVectorClass<StringClass> assets;
    manager.Create_Asset_List(assets);
    // Four prototypes give two assets: "Tank.Turret" with its dot and "x#1" with its '#' are left
    // out of the list.
    ASSERT_EQ(assets.Count(), 2);
    EXPECT_STREQ(assets[0], "Tank");
    EXPECT_STREQ(assets[1], "Jeep");

    DynamicVectorClass<StringClass> keep;
    keep.Add("Tank");
    // Naming "x#1" in the keep list does not save it, as the checks below show, whereas "Tank"
    // also keeps "Tank.Turret", which is not listed.
    keep.Add("x#1");
    manager.Free_Assets_With_Exclusion_List(keep);
    ASSERT_EQ(manager.Get_Prototype_Count(), 2);
    EXPECT_STREQ(manager.Peek_Prototype(0)->Get_Name(), "Tank");
    EXPECT_STREQ(manager.Peek_Prototype(1)->Get_Name(), "Tank.Turret");
    // Looked up after the removal, so the name map must still match the shortened prototype list.
    EXPECT_TRUE(manager.Render_Obj_Exists("TANK.TURRET"));
    EXPECT_FALSE(manager.Render_Obj_Exists("x#1"));

    RenderObjIterator* iterator = manager.Create_Render_Obj_Iterator();
    std::vector<std::string> walked;
    for (iterator->First(); !iterator->Is_Done(); iterator->Next())
        walked.push_back(iterator->Current_Item_Name());
    EXPECT_EQ(walked, (std::vector<std::string>{"Tank", "Tank.Turret"}));
    // Past the end the iterator answers null and -1, so a caller has to test Is_Done before using
    // the name.
    EXPECT_EQ(iterator->Current_Item_Name(), nullptr);
    EXPECT_EQ(iterator->Current_Item_Class_Id(), -1);
    // The iterator is handed back to the manager that made it instead of being deleted here.
    manager.Release_Iterator(iterator);
}

TEST_F(AssetManagerTest, FilesComeOnlyFromTheFileFactoryAndFreeingRunsThroughTheHook)
{
    ModelFileBuilder file;
    file.Null_Object("Tank");
    files.Add("Tank.y3d", file.Bytes());
    FileFactoryClass* const installed = TheFileFactory;
    // With no factory installed the load fails, even though the fixture holds the file. The
    // pointer is global and must be put back before the next load.
    TheFileFactory = nullptr;
    EXPECT_FALSE(manager.Load_3D_Assets("Tank.y3d"));
    TheFileFactory = installed;
    EXPECT_TRUE(manager.Load_3D_Assets("Tank.y3d"));
    EXPECT_FALSE(manager.Load_3D_Assets("Missing.y3d"));
    // Called through the hook rather than on the manager, to show that the device layer reaches
    // this manager's assets.
    RenderDevice::Get_Device_Layer_Hooks().freeAssets();
    EXPECT_EQ(manager.Get_Prototype_Count(), 0);
    EXPECT_FALSE(manager.Render_Obj_Exists("Tank"));
}

TEST_F(AssetManagerTest, ModelWriterOutputIsStable)
{
    ModelFileBuilder a;
    ModelFileBuilder b;
    a.Null_Object("Tank", "header");
    b.Null_Object("Tank", "header");
    // Two builders given the same input must agree byte for byte, so nothing left unset may reach
    // the output.
    EXPECT_EQ(a.Bytes(), b.Bytes());
    // An 8-byte chunk header holds the id 0x750 and the size 0x30 = 48, low byte first. The
    // payload is a 16-byte field (6 letters and 10 zeros) and a 32-byte name (4 letters and 28
    // zeros).
    const std::string expected =
        std::string("\x50\x07\0\0\x30\0\0\0header", 14) + std::string(10, '\0') + "Tank" + std::string(28, '\0');
    EXPECT_EQ(a.Bytes(), expected);
}

TEST(StringNameMapTest, HashGrowthAndFreeEntries)
{
    // Short keys fold every byte; longer ones mix one word near their end.
    EXPECT_EQ(StringNameMapClass<int>::Hash("texture", 7), 0x3E564785u);
    EXPECT_EQ(StringNameMapClass<int>::Hash("bricks.tg", 9), 0x6ED9644Du);

    StringNameMapClass<int> map;
    EXPECT_EQ(map.Get_Capacity(), 0);
    EXPECT_EQ(map.Find("a"), nullptr);
    const char* keys[] = {"a", "b", "c", "d", "e"};
    struct Step {
        int inserted;
        // The first insert takes the capacity from 0 to 4, the fourth still fits, and the fifth
        // doubles it to 8.
        int capacity;
    } const steps[] = {{1, 4}, {4, 4}, {5, 8}};
    int inserted = 0;
    for (const Step& step : steps) {
        for (; inserted < step.inserted; ++inserted)
            map.Insert(keys[inserted], inserted);
        EXPECT_EQ(map.Get_Capacity(), step.capacity) << step.inserted;
        // Every key inserted so far is looked up again after each step, since growing must not
        // lose or mix up earlier entries.
        for (int i = 0; i < inserted; ++i) {
            ASSERT_NE(map.Find(keys[i]), nullptr) << keys[i];
            EXPECT_EQ(*map.Find(keys[i]), i);
        }
    }
    // The map itself tells upper from lower case.
    EXPECT_EQ(map.Find("A"), nullptr);

    // The removed entry is the next one taken: three more inserts fit without growing.
    const int freeBefore = map.Peek_Free_Head();
    ASSERT_TRUE(map.Remove("c"));
    EXPECT_FALSE(map.Remove("c"));
    EXPECT_EQ(map.Find("c"), nullptr);
    map.Insert("f", 5);
    // Removing "c" puts its entry at the head of the free list and inserting "f" takes it off
    // again, so the head is back where it was.
    EXPECT_EQ(map.Peek_Free_Head(), freeBefore);
    map.Insert("g", 6);
    map.Insert("h", 7);
    map.Insert("i", 8);
    // Five entries less one, plus four, make 8, which fills the map exactly without growing it.
    EXPECT_EQ(map.Get_Capacity(), 8);
    EXPECT_EQ(*map.Find("f"), 5);

    map.Clear();
    EXPECT_EQ(map.Find("a"), nullptr);
    // Clearing drops the entries but keeps the room for them.
    EXPECT_EQ(map.Get_Capacity(), 8);
}
