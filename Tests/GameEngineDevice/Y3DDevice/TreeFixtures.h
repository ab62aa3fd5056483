#pragma once
// The tree buffer's test models and world, shared by its CPU suites, the load fuzzer's seeds and the
// benchmark. File "tree.y3d" (container "Tree"):
//   mesh "Tree.CROWN": a box 2 x 2 x 4 standing on z = 0 (8 vertices, 12 triangles);
//   mesh "Tree.BIG": 6,667 separate triangles (20,001 vertices);
//   mesh "Tree.PINE": 16 separate triangles (48 vertices), the size of a plain game tree;
//   HLod "TreeLod": CROWN on the tank tree's TURRET bone (a level-of-detail wrapper).

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTreeDrawModuleData.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTreeBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <memory>
#include <string>

namespace Tests {

inline std::string treeModelFile()
{
    ModelFileBuilder builder;
    builder.Hierarchy(Tank_Hierarchy());
    MeshDef crown;
    crown.Header.Name = "CROWN";
    crown.Header.Container = "Tree";
    crown.Shape = Box_Shape(Vector3(0.0f, 0.0f, 2.0f), Vector3(1.0f, 1.0f, 2.0f));
    builder.Mesh(crown);
    MeshDef big;
    big.Header.Name = "BIG";
    big.Header.Container = "Tree";
    big.Shape = Random_Triangle_Shape(6667, 7u, 5.0f, 1.0f);
    builder.Mesh(big);
    MeshDef pine;
    pine.Header.Name = "PINE";
    pine.Header.Container = "Tree";
    pine.Shape = Random_Triangle_Shape(16, 11u, 4.0f, 2.0f);
    builder.Mesh(pine);
    HLodArrayDef level{3.4028235e38f, {{1, "Tree.CROWN"}}, {}};
    builder.HLod(HLodDef{0x10000, "TreeLod", "Tank", {}, {level}, {}, {}});
    return builder.Bytes();
}

// A tree type's draw data.
inline std::unique_ptr<Y3DTreeDrawModuleData> treeData(const char* model, const char* texture, int32_t outward = 1,
                                                       bool topple = false)
{
    auto data = std::make_unique<Y3DTreeDrawModuleData>();
    data->modelName = model;
    data->textureName = texture;
    data->moveOutwardTime = outward;
    data->moveInwardTime = 4;
    data->doTopple = topple;
    return data;
}

// A recording back end, white object lighting, the asset manager over "tree.y3d", one buffer over
// the area (0, 0)-(1000, 1000).
class TreeWorld {
public:
    TreeWorld() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        for (auto& day : global.terrainObjectsLighting)
            for (TerrainLighting& light : day) {
                light.ambient = {0.0f, 0.0f, 0.0f};
                light.diffuse = {0.0f, 0.0f, 0.0f};
            }
        RenderDevice::Set_Render_Backend(&backend);
        assets.Set_Load_On_Demand(true);
        files.Add("Tree.y3d", treeModelFile());
        files.Add("TreeLod.y3d", treeModelFile());
        buffer = std::make_unique<Y3DTreeBuffer>();
        buffer->setBounds(0.0f, 0.0f, 1000.0f, 1000.0f);
    }
    ~TreeWorld()
    {
        buffer.reset();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    TreeWorld(const TreeWorld&) = delete;
    TreeWorld& operator=(const TreeWorld&) = delete;

    // Every tree visible (as after a camera change that sees them all).
    void showAll()
    {
        for (int32_t i = 0; i < buffer->getTreeCount(); ++i)
            buffer->getTree(i).visible = true;
    }
    const Y3DTreeBuffer::Vertex* vertices(int32_t pair)
    {
        return reinterpret_cast<const Y3DTreeBuffer::Vertex*>(
            backend.Buffer_Bytes(buffer->peekVertexBuffer(pair)->Get_Core_Buffer()).data());
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
    MemoryFileFactoryClass files;
    Y3DAssetManager assets;
    std::unique_ptr<Y3DTreeBuffer> buffer;
};

} // namespace Tests
