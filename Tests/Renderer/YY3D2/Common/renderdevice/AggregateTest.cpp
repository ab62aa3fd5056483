// Aggregates over in-memory model files: refusals of damaged definitions, the class id, objects made
// from a base model with attachments loaded on demand, saving, and definitions built from objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Aggregate.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/AssetManagerFixture.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// TruckBody: a tree (Root, GUNBONE at (0, 0, 2)) and a one-level HLod over the hull; Gun: a mesh.
std::string Truck_Body_File()
{
    // Pivot order fixes the bone numbers: Root is 0 and GUNBONE, whose parent is 0, becomes 1. The
    // tests below rely on that 1, so a pivot added before GUNBONE would break them.
    HierarchyDef tree{"TruckBody", 0x40000, {}};
    tree.Pivots.push_back({"Root", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    tree.Pivots.push_back({"GUNBONE", 0, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    // The hull sits on bone 0, so GUNBONE starts empty and a count of 1 on it can only come from
    // an attachment. The hull's name joins the container and mesh names given to Cube_Mesh.
    HLodDef body{0x10000, "TruckBody", "TruckBody", {}, {HLodArrayDef{3.4028235e38f, {{0, "TruckBody.Hull"}}, {}}},
                 {},      {}};
    ModelFileBuilder file;
    file.Hierarchy(tree).Mesh(Cube_Mesh("Hull", "TruckBody")).HLod(body);
    return file.Bytes();
}

std::string Gun_File()
{
    ModelFileBuilder file;
    file.Mesh(Cube_Mesh("Gun"));
    return file.Bytes();
}

// Returns a fresh value on each call, so a test can spoil one field without touching the others.
// ClassId stays unset here.
AggregateDef Truck()
{
    AggregateDef truck;
    truck.Name = "Truck";
    truck.BaseModel = "TruckBody";
    truck.Subobjects = {{"Gun", "GUNBONE"}};
    return truck;
}

// The definition read from the chunk, or null when Load_Y3D refused it.
std::unique_ptr<AggregateDefClass> Read_Definition(const std::string& bytes)
{
    Tests::MemoryFileClass file(bytes, "Truck.y3d");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    // Load_Y3D works on a chunk that is already open, so the outer chunk has to be entered first.
    if (!reader.Next_Chunk())
        return nullptr;
    auto definition = std::make_unique<AggregateDefClass>();
    if (definition->Load_Y3D(reader) != AggregateDefClass::LOAD_OK)
        return nullptr;
    return definition;
}

std::string Saved(const AggregateDefClass& definition)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a string.
    EXPECT_EQ(definition.Save_Y3D(writer), AggregateDefClass::LOAD_OK);
    return file.Data();
}

class AggregateTest : public ::testing::Test {
protected:
    AggregateTest()
    {
        // The two files are only registered here. With loading on demand, a model is read when a
        // test first asks for it by name.
        manager.Set_Load_On_Demand(true);
        files.Add("TruckBody.y3d", Truck_Body_File());
        files.Add("Gun.y3d", Gun_File());
    }

    // Declared before the manager, so it is built first and destroyed last, and the manager never
    // outlives the files.
    asset_fixture::CountingFileFactory files;
    Y3DAssetManager manager;
};

TEST_F(AggregateTest, DamagedDefinitionsAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    AggregateDef noHeader = Truck();
    noHeader.Header = false;
    AggregateDef shortInfo = Truck();
    shortInfo.Count = 2; // one record in the file
    ChunkNode shortHeader = Aggregate_Chunk(Truck());
    shortHeader.Children[0].Bytes.resize(19);
    AggregateDef classInfo = Truck();
    // Setting ClassId, even to 0, makes the builder write a class info record, which a plain
    // Truck() lacks. It is the last child, so back() reaches it below.
    classInfo.ClassId = 0;
    ChunkNode shortClassInfo = Aggregate_Chunk(classInfo);
    shortClassInfo.Children.back().Bytes.resize(16);
    const auto file = [](const ChunkNode& chunk) {
        ModelFileBuilder builder;
        builder.Chunk(chunk);
        return builder.Bytes();
    };
    const Case cases[] = {
        {"no header", file(Aggregate_Chunk(noHeader))},
        {"count beyond the records", file(Aggregate_Chunk(shortInfo))},
        {"19-byte header", file(shortHeader)},
        {"16-byte class info", file(shortClassInfo)},
    };
    // Each case goes through the bare definition and then through the manager. Loading the file
    // still reports success: a refused aggregate does not fail its file, it only leaves no "Truck"
    // to create.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read_Definition(c.bytes), nullptr);
        files.Add("Truck.y3d", c.bytes);
        EXPECT_TRUE(manager.Load_3D_Assets("Truck.y3d"));
        EXPECT_FALSE(manager.Render_Obj_Exists("Truck"));
    }
}

TEST_F(AggregateTest, TheClassIdIs25UnlessTheClassInfoSaysOtherwise)
{
    ModelFileBuilder plain;
    plain.Aggregate(Truck());
    const auto definition = Read_Definition(plain.Bytes());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Get_Class_Id(), 25);
    AggregateDef meshKind = Truck();
    // 0 is the telling value here: a reader that took zero to mean "absent" would fall back to 25.
    meshKind.ClassId = 0;
    ModelFileBuilder withInfo;
    withInfo.Aggregate(meshKind);
    const auto other = Read_Definition(withInfo.Bytes());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Get_Class_Id(), 0);
}

TEST_F(AggregateTest, TruckIsTheBaseModelNamedTruckWithTheGunOnItsBone)
{
    AggregateDef truck = Truck();
    // The missing model comes first, so the gun is attached only if a failed subobject does not
    // end the loop over the rest.
    truck.Subobjects.insert(truck.Subobjects.begin(), {"NoSuchModel", "GUNBONE"}); // left out
    truck.ClassId = 25;
    truck.Flags = 1;
    ModelFileBuilder file;
    file.Aggregate(truck);
    files.Add("Truck.y3d", file.Bytes());
    RenderObjClass* made = manager.Create_Render_Obj("Truck");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->Get_Name(), "Truck");
    EXPECT_STREQ(made->Get_Base_Model_Name(), "TruckBody");
    // The object keeps the kind of its base model; the 25 stored in the definition does not become
    // the class id of what is made.
    EXPECT_EQ(made->Get_Class_Id(), RenderObjClass::CLASS_ID_HLOD);
    EXPECT_TRUE(made->Do_Attachments_Follow_LOD());
    const int32_t bone = made->Get_Bone_Index("GUNBONE");
    EXPECT_EQ(bone, 1);
    ASSERT_EQ(made->Get_Num_Sub_Objects_On_Bone(bone), 1);
    RenderObjClass* gun = made->Get_Sub_Object_On_Bone(0, bone);
    ASSERT_NE(gun, nullptr);
    EXPECT_STREQ(gun->Get_Name(), "Gun");
    // The subobject was handed out with a reference of its own, which is given back separately
    // from the truck's.
    gun->Release_Ref();
    made->Release_Ref();
    // "NoSuchModel.y3d" was asked for once by the aggregate's own retry.
    EXPECT_FALSE(manager.Render_Obj_Exists("NoSuchModel"));
}

TEST_F(AggregateTest, SavingWritesTheCurrentVersionAndRoundTrips)
{
    AggregateDef old = Truck();
    // An older version than the one saved, so the 0x10003 found below can only come from the
    // writer and not from the loaded header.
    old.Version = 0x10001;
    old.Name = "AVeryLongAggregateName";
    old.ClassId = 7;
    old.Flags = 1;
    ModelFileBuilder file;
    file.Aggregate(old);
    const auto definition = Read_Definition(file.Bytes());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Get_Version(), 0x10001u);
    EXPECT_STREQ(definition->Get_Name(), "AVeryLongAggreg"); // 15 characters
    const std::string first = Saved(*definition);
    // Chunk 0x600 header (8), sub-chunk 0x601 header (8), then the version.
    ASSERT_GE(first.size(), 20u);
    uint32_t version = 0;
    std::memcpy(&version, first.data() + 16, 4);
    EXPECT_EQ(version, 0x10003u);
    const auto reloaded = Read_Definition(first);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Get_Class_Id(), 7);
    EXPECT_EQ(reloaded->Subobject_Count(), 1);
    // Compared with the first save and not with the input, whose version and 22-character name the
    // first pass has already changed.
    EXPECT_EQ(Saved(*reloaded), first);
}

TEST_F(AggregateTest, InitializeFromRecordsWhatTheModifiedObjectAdds)
{
    // Two separate instances of one model: the definition is the difference between them, so both
    // must start out equal.
    RenderObjClass* base = manager.Create_Render_Obj("TruckBody");
    RenderObjClass* modified = manager.Create_Render_Obj("TruckBody");
    RenderObjClass* gun = manager.Create_Render_Obj("Gun");
    ASSERT_TRUE(base != nullptr && modified != nullptr && gun != nullptr);
    modified->Attach_To_Bone_Named(gun, "GUNBONE");
    AggregateDefClass definition;
    definition.Initialize_From(*base, *modified);
    ASSERT_EQ(definition.Subobject_Count(), 1);
    EXPECT_STREQ(definition.Peek_Subobject(0).SubobjectName, "Gun");
    EXPECT_STREQ(definition.Peek_Subobject(0).BoneName, "GUNBONE");
    // Initialize_From also changes its first argument: the base receives the gun while the
    // difference is recorded. That is why the second call finds nothing new, and the list neither
    // grows nor empties.
    EXPECT_EQ(base->Get_Num_Sub_Objects_On_Bone(1), 1);
    // Once the base holds the gun there is nothing more to record.
    definition.Initialize_From(*base, *modified);
    EXPECT_EQ(definition.Subobject_Count(), 1);
    for (RenderObjClass* object : {base, modified, gun})
        object->Release_Ref();
}

} // namespace
