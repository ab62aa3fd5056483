#pragma once
// The asset manager over in-memory model files: a file factory that counts the files asked for
// (every request would be a disk access), and model files built with the model writer.
#include <gtest/gtest.h>

#include <string>

#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace asset_fixture {

class CountingFileFactory : public Tests::MemoryFileFactoryClass {
public:
    FileClass* Get_File(const char* name) override
    {
        ++requests;
        return MemoryFileFactoryClass::Get_File(name);
    }
    int requests = 0;
};

class AssetManagerFixture : public ::testing::Test {
protected:
    AssetManagerFixture() { manager.Set_Load_On_Demand(true); }

    // Loads the bytes as the named file; answers whether the load ran.
    bool Load(const std::string& name, const std::string& bytes)
    {
        files.Add(name, bytes);
        return manager.Load_3D_Assets(name.c_str());
    }

    // The name of a new object of the name, or "" when none was made; the object is released.
    std::string Created(const char* name)
    {
        RenderObjClass* object = manager.Create_Render_Obj(name);
        if (object == nullptr)
            return "";
        std::string made = object->Get_Name();
        object->Release_Ref();
        return made;
    }

    CountingFileFactory files;
    YY3DAssetManager manager;
};

} // namespace asset_fixture

using asset_fixture::AssetManagerFixture;
