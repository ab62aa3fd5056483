#pragma once
// Meshes from the model writer's chunks: loading a mesh chunk into a model or a mesh render object,
// with the asset manager in place for the textures the chunks name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace mesh_fixture {

// Releases a reference-counted object at the end of the scope.
struct Releaser {
    template <typename T>
    void operator()(T* object) const
    {
        object->Release_Ref();
    }
};
template <typename T>
using Held = std::unique_ptr<T, Releaser>;

// Reads the first chunk of the bytes with `load(reader)`.
template <typename Load>
auto Read_First_Chunk(const std::string& bytes, Load&& load)
{
    Tests::MemoryFileClass file(bytes, "mesh.y3d");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    EXPECT_TRUE(reader.Next_Chunk());
    return load(reader);
}

inline std::string Mesh_File(const ChunkNode& chunk)
{
    ModelFileBuilder builder;
    builder.Chunk(chunk);
    return builder.Bytes();
}

// The model of the chunk, or null when its load failed (the reason in `failure`).
inline Held<MeshModelClass> Load_Model(const ChunkNode& chunk, std::string* failure = nullptr)
{
    Held<MeshModelClass> model(new MeshModelClass);
    const int32_t result =
        Read_First_Chunk(Mesh_File(chunk), [&](ChunkReaderClass& reader) { return model->Load_Y3D(reader, failure); });
    if (result != MeshModelClass::LOAD_OK)
        model.reset();
    return model;
}

// The mesh of the chunk, or null when its load failed.
inline Held<MeshClass> Load_Mesh(const ChunkNode& chunk)
{
    Held<MeshClass> mesh(new MeshClass);
    const int32_t result =
        Read_First_Chunk(Mesh_File(chunk), [&](ChunkReaderClass& reader) { return mesh->Load_Y3D(reader); });
    if (result != MeshClass::LOAD_OK)
        mesh.reset();
    return mesh;
}

// The texture table the chunks' textures come from; the prelit mode back to its default after.
class MeshTest : public ::testing::Test {
protected:
    ~MeshTest() override
    {
        YY3D::Set_Prelit_Mode(1);
        manager.Free_Assets();
    }
    YY3DAssetManager manager;
};

} // namespace mesh_fixture
