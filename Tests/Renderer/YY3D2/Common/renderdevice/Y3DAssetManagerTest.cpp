// The game's asset manager headless: variants by name, their reuse, the base-name shortcut of
// file loads, the palette-strip texture rule and house-colour meshes.
#include <gtest/gtest.h>

#include <string>

#include "BaseLib/ChunkIO.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/AssetManagerFixture.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// Runs the manager on model files held in memory. A test asks for an object by name, the manager
// fetches the matching file through `files`, and the factory's request count shows whether a file
// was really asked for.
class Y3DAssetManagerTest : public ::testing::Test {
protected:
    Y3DAssetManagerTest()
    {
        // With loading on demand, asking for "Tank" is enough to bring in Tank.y3d, so most tests
        // never load a file themselves.
        manager.Set_Load_On_Demand(true);
        ModelFileBuilder tank;
        tank.Mesh(Cube_Mesh("Tank"));
        files.Add("Tank.y3d", tank.Bytes());
        ModelFileBuilder house;
        // The mesh HOUSECOLOR within Flag is created under the joined name "Flag.HOUSECOLOR", and
        // the part before the dot leads to Flag.y3d.
        house.Mesh(Cube_Mesh("HOUSECOLOR", "Flag", "tqca_flag.tga"));
        files.Add("Flag.y3d", house.Bytes());
    }

    // Declared before the manager, so it is destroyed after it and is there for the manager's
    // whole life.
    asset_fixture::CountingFileFactory files;
    Y3DAssetManager manager;
};

TEST_F(Y3DAssetManagerTest, VariantsAreBuiltOnlyWhenColourScaleOrTextureCounts)
{
    struct Case {
        uint32_t colour;
        float scale;
        const char* oldTexture;
        const char* newTexture;
        const char* variant; // null: the plain object
    };
    // A variant's name is built as #colour!scale!new texture#model. The colour is printed as a
    // signed number, so 0xFFFF0000 becomes -65536, and the model name is in lower case while the
    // texture keeps its spelling. The plain cases must stay in front: the first one loads Tank, so
    // that a later variant adds exactly one prototype and not two.
    const Case cases[] = {
        {0xFF000000u, 1.0f, nullptr, nullptr, nullptr}, // only the top byte: no colour
        {0, 1.005f, nullptr, nullptr, nullptr},         // within 0.01 of 1
        {0, 1.0f, "cube.tga", nullptr, nullptr},        // a swap needs both names
        {0, 1.02f, nullptr, nullptr, "#0!1.02!#tank"},
        {0x00FF0000u, 1.0f, nullptr, nullptr, "#16711680!1!#tank"},
        {0xFFFF0000u, 1.0f, nullptr, nullptr, "#-65536!1!#tank"},
        {0, 1.0f, "cube.tga", "Other.tga", "#0!1!Other.tga#tank"},
        {0x0000FF00u, 2.5f, "cube.tga", "b.tga", "#65280!2.5!b.tga#tank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant != nullptr ? c.variant : "plain");
        const int32_t before = manager.Get_Prototype_Count();
        RenderObjClass* made = manager.Create_Render_Obj_Variant("Tank", c.scale, c.colour, c.oldTexture, c.newTexture);
        ASSERT_NE(made, nullptr);
        if (c.variant == nullptr) {
            // One manager serves the whole table. On the first case the count goes from 0 to 1 as
            // Tank is loaded; the other plain cases add nothing.
            EXPECT_EQ(manager.Get_Prototype_Count(), before + (before == 0 ? 1 : 0)); // only Tank itself
            EXPECT_EQ(made->Get_House_Color(), 0u);
        } else {
            EXPECT_EQ(manager.Get_Prototype_Count(), before + 1);
            EXPECT_NE(manager.Find_Prototype(c.variant), nullptr);
            // The colour is kept with its top byte, although that byte alone does not ask for a
            // variant.
            EXPECT_EQ(made->Get_House_Color(), c.colour);
        }
        made->Release_Ref();
    }
}

TEST_F(Y3DAssetManagerTest, ASecondRequestClonesTheRegisteredVariant)
{
    RenderObjClass* first = manager.Create_Render_Obj_Variant("Tank", 1.5f, 0x123456, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    const int32_t count = manager.Get_Prototype_Count();
    // Another spelling of the model gives the same variant name, here #1193046!1.5!#tank, so the
    // registered prototype is found and cloned.
    RenderObjClass* second = manager.Create_Render_Obj_Variant("TANK", 1.5f, 0x123456, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(manager.Get_Prototype_Count(), count);
    EXPECT_EQ(second->Get_House_Color(), 0x123456u);
    // The rescale happened once, in the variant: both copies share its enlarged model.
    auto* mesh = static_cast<MeshClass*>(second);
    EXPECT_EQ(mesh->Peek_Model(), static_cast<MeshClass*>(first)->Peek_Model());
    RenderObjClass* plain = manager.Create_Render_Obj("Tank");
    // The plain tank keeps a model of its own; scaling a shared one would have enlarged it too.
    EXPECT_NE(static_cast<MeshClass*>(plain)->Peek_Model(), mesh->Peek_Model());
    EXPECT_FLOAT_EQ(second->Get_Bounding_Sphere().Radius, plain->Get_Bounding_Sphere().Radius * 1.5f);
    plain->Release_Ref();
    first->Release_Ref();
    second->Release_Ref();
    // With no base model to build from, the request gives null.
    EXPECT_EQ(manager.Create_Render_Obj_Variant("NoSuchModel", 1.5f, 0x123456, nullptr, nullptr), nullptr);
}

TEST_F(Y3DAssetManagerTest, AFileWhoseModelIsRegisteredIsNotOpened)
{
    ASSERT_TRUE(manager.Load_3D_Assets("Tank.y3d"));
    // Taken after the first load, so any later growth means that a file was asked for again.
    const int requests = files.requests;
    EXPECT_TRUE(manager.Render_Obj_Exists("Tank"));
    EXPECT_TRUE(manager.Load_3D_Assets("Tank.y3d"));
    // The file's base name is looked up among the registered models without regard to case.
    EXPECT_TRUE(manager.Load_3D_Assets("TANK.Y3D"));
    EXPECT_EQ(files.requests, requests);
    EXPECT_FALSE(manager.Load_3D_Assets("Missing.y3d"));
    // An unknown name has no registered model to stand in for it, so the factory is asked once and
    // the load fails.
    EXPECT_EQ(files.requests, requests + 1);
}

TEST_F(Y3DAssetManagerTest, PaletteStripTexturesAreNeverReduced)
{
    const struct {
        const char* name;
        bool reducible;
    } cases[] = {
        {"tqcd_x.tga", false}, {"TQCD_Y.TGA", false}, {"tqca_x.tga", true}, {"tqc.tga", true}, {"plain.tga", true}};
    for (const auto& c : cases) {
        TextureClass* texture = manager.Get_Texture(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->Is_Reducible(), c.reducible) << c.name;
        texture->Release_Ref();
    }
}

TEST_F(Y3DAssetManagerTest, AHouseColourMeshTakesTheColourInPrivateMaterials)
{
    RenderObjClass* plain = manager.Create_Render_Obj("Flag.HOUSECOLOR");
    ASSERT_NE(plain, nullptr);
    RenderObjClass* red = manager.Create_Render_Obj_Variant("Flag.HOUSECOLOR", 1.0f, 0xFF0000, nullptr, nullptr);
    ASSERT_NE(red, nullptr);
    auto* redMesh = static_cast<MeshClass*>(red);
    auto* plainMesh = static_cast<MeshClass*>(plain);
    ASSERT_NE(redMesh->Peek_Model(), plainMesh->Peek_Model());
    // Borrowed from the models, so these pointers are good until the two objects are released
    // below.
    VertexMaterialClass* redMaterial = redMesh->Peek_Model()->Peek_Material_Info()->Peek_Vertex_Material(0);
    VertexMaterialClass* plainMaterial = plainMesh->Peek_Model()->Peek_Material_Info()->Peek_Vertex_Material(0);
    // Different unique ids show that the coloured mesh does not share its material, so the colour
    // cannot reach the plain flag.
    EXPECT_NE(redMaterial->Get_Unique_Id(), plainMaterial->Get_Unique_Id());
    const Vector3 diffuse = redMaterial->Get_Diffuse();
    const Vector3 ambient = redMaterial->Get_Ambient();
    // Exact comparison is fine here: 0xFF / 255 is exactly 1 and 0 stays 0.
    EXPECT_EQ(diffuse.X, 1.0f);
    EXPECT_EQ(diffuse.Y, 0.0f);
    EXPECT_EQ(ambient.X, 1.0f);
    EXPECT_EQ(ambient.Z, 0.0f);
    EXPECT_NE(plainMaterial->Get_Diffuse().Y, 0.0f);
    // Headless the texture has no pixels to colour: the mesh keeps the texture it had.
    EXPECT_EQ(redMesh->Peek_Model()->Peek_Material_Info()->Peek_Texture(0)->Get_Texture_Name(), "tqca_flag.tga");
    plain->Release_Ref();
    red->Release_Ref();
}

TEST_F(Y3DAssetManagerTest, TexturesAreReplacedByName)
{
    RenderObjClass* tank = manager.Create_Render_Obj("Tank");
    ASSERT_NE(tank, nullptr);
    // Gives this tank its own model first, so the swap does not touch the one shared with other
    // copies.
    static_cast<MeshClass*>(tank)->Make_Unique();
    // The result tells whether a texture of that name was found; the next call finds cube.tga
    // despite the capitals.
    EXPECT_FALSE(manager.Replace_Texture_By_Name(tank, "absent.tga", "new.tga"));
    EXPECT_TRUE(manager.Replace_Texture_By_Name(tank, "CUBE.TGA", "new.tga"));
    EXPECT_EQ(static_cast<MeshClass*>(tank)->Peek_Model()->Peek_Material_Info()->Peek_Texture(0)->Get_Texture_Name(),
              "new.tga");
    tank->Release_Ref();
}

TEST_F(Y3DAssetManagerTest, EmitterChunksMakeParticleEmitters)
{
    ParticleEmitterDefClass definition;
    definition.Set_Name("Smoke");
    definition.Set_Emission_Rate(10.0f);
    definition.Set_Lifetime(1.0f);
    // The definition is written to memory and its bytes are then served as Smoke.y3d, the file
    // that a request for "Smoke" leads to.
    Tests::MemoryFileClass saved;
    saved.Open(FileClass::WRITE);
    ChunkWriterClass writer(&saved);
    ASSERT_EQ(definition.Save(writer), ParticleEmitterDefClass::SAVE_OK);
    // The saved emitter chunk is a model file of its own.
    files.Add("Smoke.y3d", saved.Data());
    RenderObjClass* emitter = manager.Create_Render_Obj("Smoke");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->Get_Class_Id(), RenderObjClass::CLASS_ID_PARTICLE_EMITTER);
    EXPECT_STREQ(emitter->Get_Name(), "Smoke");
    emitter->Release_Ref();
}

} // namespace
