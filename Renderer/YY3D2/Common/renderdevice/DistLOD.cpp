/*
 * Reads a distance LOD definition from chunks and turns it into a render object. The loader parses
 * a definition and wraps it in a prototype; the prototype's Create builds a temporary composite
 * that makes the level models, then hands those models in reverse order to an HLodClass, which is
 * what the caller receives. Model references are counted throughout, so each step releases what it
 * took.
 */
#include "Renderer/YY3D2/Common/renderdevice/DistLOD.h"

#include <cstring>

#include "BaseLib/ChunkIO.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"

namespace {

// One value per thread: Last_Failure must be asked on the thread that ran the load, and the next
// load there clears it.
thread_local const char* lastDistLodFailure = nullptr;

// A level record with its chunk header.
constexpr uint32_t LEVEL_CHUNK_SIZE = DistLODDefClass::LEVEL_SIZE + 8;

} // namespace

bool DistLODDefClass::Load(ChunkReaderClass& reader, const char*& failure)
{
    name.clear();
    levels.clear();
    uint8_t header[HEADER_SIZE];
    if (!Read_Record_Chunk(reader, CHUNK_HEADER, header, sizeof(header))) {
        failure = "no 24-byte header first";
        return false;
    }
    // The name takes 16 bytes from offset 4. Ending it by force keeps the string conversion inside
    // the header even if the data has no terminator.
    header[4 + 15] = '\0';
    uint32_t count = 0;
    std::memcpy(&count, header + 20, sizeof(count));
    // A distance LOD without levels would never make an object.
    if (count == 0) {
        failure = "no levels";
        return false;
    }
    // Checked before the resize, so a corrupt count cannot request a huge allocation.
    if (count > reader.Chunk_Size() / LEVEL_CHUNK_SIZE) {
        failure = "more levels than the chunk holds";
        return false;
    }
    name = reinterpret_cast<const char*>(header + 4);
    levels.resize(count);
    for (LevelStruct& level : levels) {
        uint8_t record[LEVEL_SIZE];
        if (!Read_Record_Chunk(reader, CHUNK_LEVEL, record, sizeof(record))) {
            failure = "fewer level records than the header announces, or a short one";
            // A failed load leaves the definition empty, not half filled.
            name.clear();
            levels.clear();
            return false;
        }
        record[31] = '\0';
        level.ModelName = reinterpret_cast<const char*>(record);
        std::memcpy(&level.NearDistance, record + 32, sizeof(float));
        std::memcpy(&level.FarDistance, record + 36, sizeof(float));
    }
    return true;
}

// ---- the gathering composite ----

DistLODClass::DistLODClass(const DistLODDefClass& definition)
{
    Set_Name(definition.Get_Name());
    for (const DistLODDefClass::LevelStruct& level : definition.Peek_Levels()) {
        RenderObjClass* model =
            TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj(level.ModelName.c_str()) : nullptr;
        if (model == nullptr) {
            logFormat(LogCategory::IO, LogLevel::Warn,
                      "distance LOD \"%s\": level model \"%s\" could not be made and is left out",
                      definition.Get_Name(), level.ModelName.c_str());
            continue;
        }
        // The list keeps the reference that came with the new model; the destructor gives it back.
        model->Set_Container(this);
        levels.push_back({model, level.NearDistance, level.FarDistance});
    }
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
}

DistLODClass::DistLODClass(const DistLODClass& source)
    : CompositeRenderObjClass(source), currentLevel(source.currentLevel)
{
    for (const LevelStruct& level : source.levels) {
        RenderObjClass* copy = level.Model->Clone();
        if (copy == nullptr)
            continue;
        copy->Set_Container(this);
        levels.push_back({copy, level.NearDistance, level.FarDistance});
    }
}

DistLODClass::~DistLODClass()
{
    for (const LevelStruct& level : levels) {
        // A model can outlive this composite through other references, so it must not keep a
        // pointer to a container that is gone.
        level.Model->Set_Container(nullptr);
        level.Model->Release_Ref();
    }
}

void DistLODClass::Render(RenderInfoClass& info)
{
    if (Is_Not_Hidden() && currentLevel < int32_t(levels.size()))
        levels[size_t(currentLevel)].Model->Render(info);
}

RenderObjClass* DistLODClass::Get_Sub_Object(int32_t index) const
{
    if (index < 0 || index >= int32_t(levels.size()))
        return nullptr;
    // The caller gets its own reference and has to release it.
    levels[size_t(index)].Model->Add_Ref();
    return levels[size_t(index)].Model;
}

// ---- prototype and loader ----

int32_t DistLODPrototypeClass::Get_Class_Id() const
{
    return RenderObjClass::CLASS_ID_DISTANCE_LOD;
}

RenderObjClass* DistLODPrototypeClass::Create()
{
    auto* gathered = new DistLODClass(*definition);
    const int32_t count = gathered->Get_Num_Sub_Objects();
    std::vector<RenderObjClass*> reversed(size_t(count), nullptr);
    // With three levels, level 0 lands in slot 2 and level 2 in slot 0.
    for (int32_t i = 0; i < count; ++i)
        reversed[size_t(count - 1 - i)] = gathered->Get_Sub_Object(i);
    // The models survive through the references just taken, and the composite's destructor
    // detaches them before the HLodClass receives them.
    gathered->Release_Ref();
    RenderObjClass* made = nullptr;
    // If no level model could be made, the result is null.
    if (count > 0)
        made = new HLodClass(definition->Get_Name(), reversed.data(), count);
    // Returns the references Get_Sub_Object added.
    for (RenderObjClass* model : reversed)
        model->Release_Ref();
    return made;
}

PrototypeClass* DistLODLoaderClass::Load(ChunkReaderClass& reader)
{
    LoaderDepthGuard guard(reader);
    lastDistLodFailure = nullptr;
    auto* definition = new DistLODDefClass;
    if (!definition->Load(reader, lastDistLodFailure)) {
        delete definition;
        return nullptr;
    }
    return new DistLODPrototypeClass(definition);
}

const char* DistLODLoaderClass::Last_Failure() const
{
    return lastDistLodFailure;
}
