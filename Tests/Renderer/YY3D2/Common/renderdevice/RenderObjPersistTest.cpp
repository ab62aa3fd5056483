// Render objects saved by name and transform and loaded through the asset manager; null objects;
// the LOD optimizer list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/LODOptimizer.h"
#include "Renderer/YY3D2/Common/renderdevice/Null3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/AssetManagerFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/RenderObjHolder.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

// Turns as well as moves, so comparing against it fails if either the rotation or the translation
// is lost.
Matrix3D Placed_At(float x, float y, float z)
{
    Matrix3D transform;
    transform.Set_Z_Rotation(0.5f, Vector3(x, y, z));
    return transform;
}

// A render object of any name length.
class NamedObject final : public RenderObjClass {
public:
    explicit NamedObject(std::string name) : name(std::move(name)) {}
    // Builds the copy from the name alone, so the transform and flags start at their defaults.
    RenderObjClass* Clone() const override { return new NamedObject(name); }
    const char* Get_Name() const override { return name.c_str(); }
    void Render(RenderInfoClass&) override {}

private:
    std::string name;
};

using HolderClass = Tests::RenderObjHolderClass;
using Tests::holderFactory;

} // namespace

class RenderObjPersistTest : public AssetManagerFixture {
protected:
    // Both factories must be registered before anything is loaded, since the load system picks a
    // factory for each chunk. The "Tank" model and the 63-letter prototype are the names the tests
    // expect the asset manager to find.
    RenderObjPersistTest()
    {
        system.Register_Factory(RenderObjPersistFactoryClass::Instance());
        system.Register_Factory(holderFactory);
        ModelFileBuilder tank;
        tank.Null_Object("Tank");
        files.Add("Tank.y3d", tank.Bytes());
        manager.Load_3D_Assets("Tank.y3d");
        NamedObject* longName = new NamedObject(std::string(63, 'A'));
        manager.Add_Prototype(new PrimitivePrototypeClass(longName));
        // Drops only the creating reference; the prototype keeps the object alive for later
        // lookups by name.
        longName->Release_Ref();
    }

    // Writes each object in a chunk of its factory, then loads the file; the loaded objects are kept
    // in `loaded` (render objects released at the end).
    void Round_Trip(const std::vector<PersistClass*>& objects)
    {
        // A failed assertion leaves only this helper and not the calling test, so callers check
        // the size of loaded before they index it.
        Tests::MemoryFileClass file;
        file.Open(FileClass::WRITE);
        ChunkWriterClass writer(&file);
        for (PersistClass* object : objects)
            ASSERT_TRUE(system.Save_Object(writer, *object));
        Load_File(file.Data());
    }

    void Load_File(const std::string& bytes)
    {
        Tests::MemoryFileClass file(bytes);
        file.Open(FileClass::READ);
        ChunkReaderClass reader(&file);
        system.Load_Objects(reader, loaded);
    }

    // The cast is unchecked, so index must name a render object and not a holder; at() throws when
    // the index is past the end.
    RenderObjClass* Loaded_Object(size_t index) { return static_cast<RenderObjClass*>(loaded.at(index)); }

    // Render objects are reference counted and must not be deleted directly, while other
    // persistent objects, such as the holder, have no count and are deleted. The dynamic_cast
    // tells them apart.
    ~RenderObjPersistTest() override
    {
        for (PersistClass* object : loaded) {
            if (auto* renderObject = dynamic_cast<RenderObjClass*>(object))
                renderObject->Release_Ref();
            else
                delete object;
        }
    }

    SaveLoadSystemClass system;
    std::vector<PersistClass*> loaded;
};

// Adds nothing to the frame fixture; it only gives these tests a suite name of their own.
class LodOptimizerTest : public YY3DFrame {};

TEST_F(RenderObjPersistTest, NameAndTransformSurviveAndUnknownNamesBecomeNull)
{
    struct Case {
        const char* name;
        // "Tank" resolves to the model loaded by the fixture. "Vanished" matches no asset, so a
        // null object named "NULL" stands in for it.
        const char* loadedAs;
    } const cases[] = {{"Tank", "Tank"}, {"", "NULL"}, {"Vanished", "NULL"}, {"NULL", "NULL"}};
    for (const Case& test : cases) {
        Null3DObjClass saved(test.name);
        saved.Set_Transform(Placed_At(1.0f, 2.0f, 3.0f));
        Round_Trip({&saved});
        ASSERT_EQ(loaded.size(), 1u) << test.name;
        EXPECT_STREQ(Loaded_Object(0)->Get_Name(), test.loadedAs) << test.name;
        // The transform must come back even when the name could not be resolved and a null object
        // took the place.
        EXPECT_TRUE(Loaded_Object(0)->Get_Transform() == Placed_At(1.0f, 2.0f, 3.0f)) << test.name;
        // The object is released and the list emptied before the next case; otherwise the
        // fixture's destructor would release it a second time.
        Loaded_Object(0)->Release_Ref();
        loaded.clear();
    }
    // Compares addresses: the object has to report the one shared factory instance, the same one
    // the fixture registered.
    EXPECT_EQ(&Null3DObjClass().Get_Factory(), &RenderObjPersistFactoryClass::Instance());
}

TEST_F(RenderObjPersistTest, ALongNameIsCutTo63Characters)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // The chunks are written by hand here, so the name can be longer than a load keeps: 199
    // letters plus the terminator make the 200 bytes written below.
    const std::string name = std::string(199, 'A');
    writer.Start_Chunk(RenderObjPersistFactoryClass::CHUNK_ID);
    writer.Start_Chunk(RenderObjPersistFactoryClass::OBJECT_CHUNK);
    writer.Start_Micro_Chunk(RenderObjPersistFactoryClass::MICRO_NAME);
    writer.Write_Bytes(name.c_str(), 200);
    // Chunks close in the reverse of the order they were opened: the micro chunk, then the object
    // chunk, then the factory's chunk.
    writer.Finish_Micro_Chunk();
    writer.Finish_Chunk();
    writer.Finish_Chunk();
    Load_File(file.Data());
    ASSERT_EQ(loaded.size(), 1u);
    // Only the model of the first 63 characters exists.
    EXPECT_STREQ(Loaded_Object(0)->Get_Name(), std::string(63, 'A').c_str());
}

TEST_F(RenderObjPersistTest, ASavedReferenceIsRedirectedToTheLoadedObject)
{
    Null3DObjClass saved("Tank");
    HolderClass holder;
    holder.target = &saved;
    // Both objects go into one file, because the holder's saved identity can only be redirected if
    // the object it refers to is loaded too. Their order fixes the indices used below: 0 is the
    // render object, 1 the holder.
    Round_Trip({&saved, &holder});
    ASSERT_EQ(loaded.size(), 2u);
    auto* loadedHolder = dynamic_cast<HolderClass*>(loaded[1]);
    ASSERT_NE(loadedHolder, nullptr);
    EXPECT_EQ(loadedHolder->target, Loaded_Object(0));
    // The saved object is still alive here, so the loaded one cannot have been given its address
    // and the inequality is meaningful.
    EXPECT_NE(loadedHolder->target, &saved);
}

TEST(NullRenderObjTest, BoundsAndCost)
{
    Null3DObjClass object("Marker");
    object.Set_Object_Scale(3.0f);
    object.Set_Transform(Placed_At(5.0f, -2.0f, 7.0f));
    const SphereClass& sphere = object.Get_Bounding_Sphere();
    EXPECT_FLOAT_EQ(sphere.Center.X, 5.0f);
    EXPECT_FLOAT_EQ(sphere.Center.Y, -2.0f);
    EXPECT_FLOAT_EQ(sphere.Center.Z, 7.0f);
    // The radius follows the object scale: 0.1 at scale 1, times 3. The centre is the translation
    // alone, unaffected by the rotation.
    EXPECT_FLOAT_EQ(sphere.Radius, 0.3f);
    EXPECT_EQ(object.Get_LOD_Cost(), 0.000001f);

    RenderObjClass* copy = object.Clone();
    EXPECT_STREQ(copy->Get_Name(), "Marker");
    EXPECT_EQ(copy->Get_Class_Id(), RenderObjClass::CLASS_ID_NULL);
    // A clone keeps the name and the class but starts with the identity transform, although the
    // original was placed elsewhere.
    EXPECT_TRUE(copy->Get_Transform() == Matrix3D());
    copy->Release_Ref();
}

TEST_F(LodOptimizerTest, GrowthKeepsOrderAndEveryAddHoldsAReference)
{
    std::vector<Null3DObjClass*> objects;
    // One object more than the first capacity of 100, so that the last add has to grow the list.
    for (int i = 0; i < 101; ++i)
        objects.push_back(new Null3DObjClass);
    // The list is static and shared by all users, so it is emptied before counting on its
    // contents.
    LODOptimizer::Clear();
    for (int i = 0; i < 100; ++i)
        LODOptimizer::Add_Object(objects[size_t(i)]);
    EXPECT_EQ(LODOptimizer::Get_Capacity(), 100);
    const float total = LODOptimizer::Add_Object(objects[100]);
    EXPECT_EQ(LODOptimizer::Get_Capacity(), 200);
    // Add_Object returns the running cost total. Each null object costs 0.000001, so 101 of them
    // give 0.000101.
    EXPECT_FLOAT_EQ(total, 101 * 0.000001f);
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(LODOptimizer::Peek_Object(i), objects[size_t(i)]) << i;

    LODOptimizer::Add_Object(objects[0]);
    // The same object may be listed twice, and each entry holds its own reference: one from the
    // test plus two from the list.
    EXPECT_EQ(objects[0]->Num_Refs(), 3);
    LODOptimizer::Clear();
    EXPECT_EQ(objects[0]->Num_Refs(), 1);
    EXPECT_EQ(LODOptimizer::Get_Count(), 0);
    EXPECT_EQ(RenderObjClass::Get_LOD_Cost_Total(), 0.0f);
    // Clear drops the entries and their references; Free also gives up the storage, which takes
    // the capacity to 0.
    LODOptimizer::Free();
    EXPECT_EQ(LODOptimizer::Get_Capacity(), 0);
    for (Null3DObjClass* object : objects)
        object->Release_Ref();
}

TEST_F(LodOptimizerTest, ListIsEmptiedAfterTheFrame)
{
    Null3DObjClass* object = new Null3DObjClass;
    ASSERT_EQ(YY3D::Begin_Render(true, true, blue), 0);
    LODOptimizer::Add_Object(object);
    LODOptimizer::Add_Object(object);
    // One reference from the test and one for each of the two entries.
    EXPECT_EQ(object->Num_Refs(), 3);
    // Ending the frame empties the list and releases its references, so nothing carries over into
    // the next frame.
    ASSERT_EQ(YY3D::End_Render(), 0);
    EXPECT_EQ(LODOptimizer::Get_Count(), 0);
    EXPECT_EQ(object->Num_Refs(), 1);
    object->Release_Ref();
}
