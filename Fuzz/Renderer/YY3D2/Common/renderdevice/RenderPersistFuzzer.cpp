// Render objects and dazzles loaded from arbitrary save files through their persist factories:
// every load gives an object (the null object when the name cannot be made, an inert dazzle of type
// -1 when its type is unknown), and a loaded dazzle saved again loads back with the same transform.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Persist.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Dazzle.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

SaveLoadSystemClass& System()
{
    static SaveLoadSystemClass system;
    static const bool registered = [] {
        system.Register_Factory(RenderObjPersistFactoryClass::Instance());
        system.Register_Factory(DazzlePersistFactoryClass::Instance());
        return true;
    }();
    Fuzz::check(registered);
    return system;
}

std::vector<PersistClass*> Loaded(const std::string& bytes)
{
    Tests::MemoryFileClass file(bytes, "save");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    std::vector<PersistClass*> objects;
    System().Load_Objects(reader, objects);
    return objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static YY3DAssetManager manager;
    for (PersistClass* object : Loaded(std::string(reinterpret_cast<const char*>(data), size))) {
        Fuzz::check(object != nullptr);
        auto* renderObject = static_cast<RenderObjClass*>(object);
        if (renderObject->Get_Class_Id() == RenderObjClass::CLASS_ID_DAZZLE) {
            auto* dazzle = static_cast<DazzleRenderObjClass*>(renderObject);
            Fuzz::check(dazzle->Get_Dazzle_Type() == -1 && dazzle->Get_Radius() == 0.0f);
            Tests::MemoryFileClass saved;
            saved.Open(FileClass::WRITE);
            ChunkWriterClass writer(&saved);
            Fuzz::check(System().Save_Object(writer, *dazzle));
            std::vector<PersistClass*> again = Loaded(saved.Data());
            Fuzz::check(again.size() == 1);
            auto* copy = static_cast<RenderObjClass*>(again[0]);
            Fuzz::check(std::memcmp(&copy->Get_Transform(), &dazzle->Get_Transform(), sizeof(Matrix3D)) == 0);
            copy->Release_Ref();
        }
        renderObject->Release_Ref();
    }
    return 0;
}
