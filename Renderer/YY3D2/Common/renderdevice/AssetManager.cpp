#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRenderer.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Crc.h"
#include "BaseLib/File.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/BoxRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Collection.h"
#include "Renderer/YY3D2/Common/renderdevice/Dazzle.h"
#include "Renderer/YY3D2/Common/renderdevice/DistLOD.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HLodDef.h"
#include "Renderer/YY3D2/Common/renderdevice/HModel.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MetalTable.h"
#include "Renderer/YY3D2/Common/renderdevice/Null3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/ShatterSystem.h"
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/StringNameMap.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

YY3DAssetManager* TheAssetManager = nullptr;

namespace {

NullLoaderClass nullLoader;
BoxLoaderClass boxLoader;
DazzleLoaderClass dazzleLoader;
RingLoaderClass ringLoader;
SphereLoaderClass sphereLoader;
MeshLoaderClass meshLoader;
HModelLoaderClass hmodelLoader;
CollectionLoaderClass collectionLoader;
HLodLoaderClass hlodLoader;
DistLODLoaderClass distLodLoader;

// The program's loaders in their fixed order; the first loader of a chunk id wins. A kind that is
// not built yet leaves its slot empty and its chunks are skipped.
PrototypeLoaderClass* const programLoaders[] = {
    &meshLoader,       // mesh (0x0)
    &hmodelLoader,     // hierarchical model (0x300)
    &collectionLoader, // collection (0x420)
    &boxLoader,        // box (0x740)
    &hlodLoader,       // hierarchical LOD (0x700)
    &distLodLoader,    // distance LOD (0x400)
    nullptr,           // aggregate (0x600)
    &nullLoader,       // null object (0x750)
    &dazzleLoader,     // dazzle (0x900)
    &ringLoader,       // ring (0x742)
    &sphereLoader,     // sphere (0x741)
};

// Top-level chunks of the hierarchy and animation stores.
constexpr uint32_t CHUNK_HIERARCHY = 0x100;
constexpr uint32_t CHUNK_RAW_ANIMATION = 0x200;
constexpr uint32_t CHUNK_COMPRESSED_ANIMATION = 0x280;
constexpr uint32_t CHUNK_MORPH_ANIMATION = 0x2C0;

// Per thread: the depth of nested creations, the prototypes on the current creation chain, the
// objects the current top-level creation may still make, and the files being loaded (lower-cased).
thread_local int32_t creationDepth = 0;
thread_local std::vector<const PrototypeClass*> creationChain;
thread_local int32_t creationBudget = 0;
thread_local std::vector<std::string> filesLoading;

std::string Upper_Key(const char* name)
{
    std::string key(name);
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

std::string Lower_Key(const char* name)
{
    std::string key(name);
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

bool Is_Null_Name(const char* name)
{
    return strcasecmp(name, "NULL") == 0;
}

// Whether the file (its name after the last folder separator) is the conventional file of the
// asset name, ignoring case.
bool Is_Conventional_File(const char* fileName, const char* name)
{
    const char* base = fileName;
    for (const char* c = fileName; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/')
            base = c + 1;
    return strcasecmp(base, Model_File_Name_Of(name)) == 0;
}

void Log_Rejected_Chunk(LogLevel level, const char* file, int32_t index, uint32_t id, const char* name,
                        const char* reason)
{
    logFormat(LogCategory::IO, level, "model file \"%s\" chunk %d (id 0x%X) \"%s\" rejected: %s", file, index, id, name,
              reason);
}

void Free_Current_Assets()
{
    if (TheAssetManager != nullptr)
        TheAssetManager->Free_Assets();
}

} // namespace

StringClass Model_File_Name_Of(const char* name)
{
    const char* dot = std::strchr(name, '.');
    const size_t length = dot != nullptr ? size_t(dot - name) : std::strlen(name);
    StringClass file;
    char* buffer = file.Get_Buffer(int(length + 4));
    std::memcpy(buffer, name, length);
    std::memcpy(buffer + length, ".y3d", 5);
    return file;
}

// ---- iterator ----

bool RObjIterator::Is_Done()
{
    return index >= manager.Get_Prototype_Count();
}

const char* RObjIterator::Current_Item_Name()
{
    return Is_Done() ? nullptr : manager.Peek_Prototype(index)->Get_Name();
}

int32_t RObjIterator::Current_Item_Class_Id()
{
    return Is_Done() ? -1 : manager.Peek_Prototype(index)->Get_Class_Id();
}

// ---- construction ----

YY3DAssetManager::YY3DAssetManager() : ownerThread(std::this_thread::get_id())
{
    TheAssetManager = this;
    for (PrototypeLoaderClass* loader : programLoaders)
        if (loader != nullptr)
            Register_Prototype_Loader(loader);
    DeviceLayerHooks hooks = RenderDevice::Get_Device_Layer_Hooks();
    hooks.freeAssets = Free_Current_Assets;
    Install_Texture_Hooks(hooks);
    VertexMaterialClass::Install_Hooks(hooks);
    Install_Mesh_Renderer_Hooks(hooks);
    PointGroupClass::Install_Hooks(hooks);
    hooks.prepareShatterPlanes = Init_Shatter_Planes;
    hooks.releaseShatterPlanes = Release_Shatter_Planes;
    hooks.initBoxRenderObjects = Init_Box_Render_Objects;
    hooks.shutdownBoxRenderObjects = Shutdown_Box_Render_Objects;
    hooks.loadDazzleTypes = Init_Dazzle_Types;
    hooks.freeDazzleTypes = Release_Dazzle_Types;
    RenderDevice::Set_Device_Layer_Hooks(hooks);
}

YY3DAssetManager::~YY3DAssetManager()
{
    delete metalTable;
    metalTable = nullptr;
    Free_Assets();
    if (TheAssetManager == this)
        TheAssetManager = nullptr;
}

bool YY3DAssetManager::Register_Prototype_Loader(PrototypeLoaderClass* loader)
{
    return loaders.Add(loader);
}

PrototypeLoaderClass* YY3DAssetManager::Find_Loader(uint32_t chunkId) const
{
    for (int32_t i = 0; i < loaders.Count(); ++i)
        if (loaders[i]->Chunk_Type() == chunkId)
            return loaders[i];
    return nullptr;
}

void YY3DAssetManager::Check_Owner() const
{
    assert(ownerThread == std::this_thread::get_id());
}

// ---- prototypes ----

uint32_t YY3DAssetManager::Bucket_Of(const char* name)
{
    return Upper_Name_CRC(name) & uint32_t(BUCKET_COUNT - 1);
}

PrototypeClass* YY3DAssetManager::Find_Prototype(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (Is_Null_Name(name))
        return &NullPrototypeClass::Built_In();
    for (PrototypeClass* prototype = buckets[Bucket_Of(name)]; prototype != nullptr;
         prototype = prototype->nextInBucket)
        if (strcasecmp(prototype->Get_Name(), name) == 0)
            return prototype;
    return nullptr;
}

bool YY3DAssetManager::Add_Prototype(PrototypeClass* prototype)
{
    // Appending first keeps a prototype that the list cannot take out of the buckets, where nothing
    // would ever free it.
    if (!prototypes.Add(prototype)) {
        logFormat(LogCategory::IO, LogLevel::Error, "prototype \"%s\" dropped: the prototype list cannot grow",
                  prototype->Get_Name());
        prototype->Delete_Self();
        return false;
    }
    PrototypeClass*& head = buckets[Bucket_Of(prototype->Get_Name())];
    prototype->nextInBucket = head;
    head = prototype;
    return true;
}

bool YY3DAssetManager::Render_Obj_Exists(const char* name)
{
    return Find_Prototype(name) != nullptr;
}

void YY3DAssetManager::Unlink_All()
{
    std::fill(std::begin(buckets), std::end(buckets), nullptr);
    prototypes.Reset_Active();
}

// ---- files ----

bool YY3DAssetManager::Load_3D_Assets(const char* fileName)
{
    Check_Owner();
    if (fileName == nullptr || fileName[0] == '\0')
        return false;
    const std::string key = Lower_Key(fileName);
    if (std::find(filesLoading.begin(), filesLoading.end(), key) != filesLoading.end()) {
        logFormat(LogCategory::IO, LogLevel::Debug, "model file \"%s\" asked for while it loads: not entered again",
                  fileName);
        return false;
    }
    if (filesLoading.size() >= MAX_NESTED_FILES) {
        logFormat(LogCategory::IO, LogLevel::Debug, "model file \"%s\" not loaded: %zu files are loading already",
                  fileName, filesLoading.size());
        return false;
    }
    if (TheFileFactory == nullptr) {
        logFormat(LogCategory::IO, LogLevel::Warn, "model file \"%s\" not loaded: no game file system", fileName);
        return false;
    }
    FileClass* file = TheFileFactory->Get_File(fileName);
    if (file == nullptr)
        return false;
    bool loaded = false;
    if (file->Is_Available()) {
        filesLoading.push_back(key);
        loaded = Load_Asset_File(*file);
        filesLoading.pop_back();
    }
    TheFileFactory->Return_File(file);
    return loaded;
}

bool YY3DAssetManager::Load_Asset_File(FileClass& file)
{
    if (!file.Is_Open() && file.Open(FileClass::READ) == 0)
        return false;
    const std::string fileName = file.File_Name() != nullptr ? file.File_Name() : "";
    ChunkReaderClass reader(&file);
    for (int32_t index = 0; reader.Next_Chunk(); ++index) {
        // Loaders size their records by the chunk: one that claims more than the file holds is
        // damaged, and so is everything after it.
        const int fileLeft = file.Size() - file.Tell();
        if (fileLeft < 0 || reader.Chunk_Size() > uint32_t(fileLeft)) {
            const std::string reason = "claims " + std::to_string(reader.Chunk_Size()) + " bytes, the file has " +
                                       std::to_string(std::max(fileLeft, 0)) +
                                       " after its header; the rest of the file is skipped";
            Log_Rejected_Chunk(LogLevel::Warn, fileName.c_str(), index, reader.Chunk_Id(), "", reason.c_str());
            break;
        }
        reader.Clear_Damage();
        Load_File_Chunk(reader, fileName.c_str(), index);
        if (!reader.Leave_Chunk())
            break;
    }
    file.Close();
    return true;
}

bool YY3DAssetManager::Load_File_Chunk(ChunkReaderClass& reader, const char* fileName, int32_t chunkIndex)
{
    StoreRejection why;
    switch (reader.Chunk_Id()) {
    case CHUNK_HIERARCHY:
        if (treeStore.Load_Tree(reader, &why) == 0)
            return true;
        Report_Store_Rejection(why, fileName, chunkIndex, CHUNK_HIERARCHY);
        return false;
    case CHUNK_RAW_ANIMATION:
    case CHUNK_COMPRESSED_ANIMATION:
    case CHUNK_MORPH_ANIMATION:
        if (animStore.Load_Anim(reader, &why) == 0)
            return true;
        Report_Store_Rejection(why, fileName, chunkIndex, reader.Chunk_Id());
        return false;
    default: return Load_Prototype_Chunk(reader, fileName, chunkIndex);
    }
}

bool YY3DAssetManager::Load_Prototype_Chunk(ChunkReaderClass& reader, const char* fileName, int32_t chunkIndex)
{
    const uint32_t chunkId = reader.Chunk_Id();
    PrototypeLoaderClass* loader = Find_Loader(chunkId);
    if (loader == nullptr) {
        Log_Rejected_Chunk(LogLevel::Info, fileName, chunkIndex, chunkId, "", "no loader for this id");
        return false;
    }
    PrototypeClass* prototype = loader->Load(reader);
    // A sub-chunk that ran past its chunk ended a list early: what was read is not the record.
    if (prototype != nullptr && reader.Is_Damaged()) {
        prototype->Delete_Self();
        prototype = nullptr;
    }
    if (prototype == nullptr) {
        const char* why = loader->Last_Failure();
        std::string reason = why != nullptr ? std::string("damaged record: ") + why : std::string("damaged record");
        if (reader.Is_Damaged() && reason.find(reader.Damage()) == std::string::npos)
            reason += ": " + reader.Damage();
        Log_Rejected_Chunk(LogLevel::Warn, fileName, chunkIndex, chunkId, "", reason.c_str());
        return false;
    }
    return Admit(prototype, fileName, chunkIndex, chunkId);
}

bool YY3DAssetManager::Admit(PrototypeClass* prototype, const char* fileName, int32_t chunkIndex, uint32_t chunkId)
{
    const char* name = prototype->Get_Name();
    if (name == nullptr || name[0] == '\0') {
        Log_Rejected_Chunk(LogLevel::Debug, fileName, chunkIndex, chunkId, "", "no name");
    } else if (Is_Null_Name(name)) {
        Log_Rejected_Chunk(LogLevel::Debug, fileName, chunkIndex, chunkId, name, "the name is reserved");
    } else if (PrototypeClass* held = Find_Prototype(name); held != nullptr) {
        // A data error, reported for mods as for the base game: the first definition stays, unless
        // only the new one comes from the name's conventional file.
        ++duplicateCount;
        const char* heldFile = Peek_Prototype_File(name);
        const std::string firstFile = heldFile != nullptr ? heldFile : "";
        if (Is_Conventional_File(fileName, name) && !Is_Conventional_File(firstFile.c_str(), name)) {
            const std::string reason =
                "the name's own file replaces the definition loaded first from \"" + firstFile + "\"";
            Log_Rejected_Chunk(LogLevel::Warn, fileName, chunkIndex, chunkId, name, reason.c_str());
            Displace(held);
            if (!Add_Prototype(prototype))
                return false;
            prototypeFiles[Upper_Key(name)] = fileName;
            return true;
        }
        const std::string reason = "the name was loaded first from \"" + firstFile + "\"";
        Log_Rejected_Chunk(LogLevel::Warn, fileName, chunkIndex, chunkId, name, reason.c_str());
    } else {
        const std::string key = Upper_Key(name);
        if (!Add_Prototype(prototype))
            return false;
        prototypeFiles[key] = fileName;
        return true;
    }
    prototype->Delete_Self();
    return false;
}

void YY3DAssetManager::Displace(PrototypeClass* prototype)
{
    PrototypeClass** link = &buckets[Bucket_Of(prototype->Get_Name())];
    while (*link != nullptr && *link != prototype)
        link = &(*link)->nextInBucket;
    if (*link == prototype)
        *link = prototype->nextInBucket;
    prototype->nextInBucket = nullptr;
    for (int32_t i = 0; i < prototypes.Count(); ++i) {
        if (prototypes[i] != prototype)
            continue;
        prototypes.Delete(i);
        break;
    }
    displaced.push_back(prototype);
}

const char* YY3DAssetManager::Peek_Prototype_File(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = prototypeFiles.find(Upper_Key(name));
    return found != prototypeFiles.end() ? found->second.c_str() : nullptr;
}

void YY3DAssetManager::Report_Store_Rejection(const StoreRejection& why, const char* fileName, int32_t chunkIndex,
                                              uint32_t chunkId)
{
    switch (why.What) {
    case StoreRejection::DUPLICATE:
        // A data error, as for prototypes: the first definition stays.
        ++duplicateCount;
        Log_Rejected_Chunk(LogLevel::Warn, fileName, chunkIndex, chunkId, why.Name, "the name was loaded before");
        break;
    case StoreRejection::FULL:
        Log_Rejected_Chunk(LogLevel::Warn, fileName, chunkIndex, chunkId, why.Name, "the tree store is full");
        break;
    default: {
        std::string reason = chunkId == CHUNK_HIERARCHY
                                 ? "damaged hierarchy record (its header, pivot count or pivots)"
                                 : "damaged animation record (its header, pivot count or channels)";
        if (!why.Damage.empty())
            reason += ": " + why.Damage;
        Log_Rejected_Chunk(LogLevel::Warn, fileName, chunkIndex, chunkId, why.Name, reason.c_str());
        break;
    }
    }
}

// ---- render objects ----

RenderObjClass* YY3DAssetManager::Create_Render_Obj(const char* name)
{
    Check_Owner();
    return Create_With_Depth_Guard(Find_Prototype_On_Demand(name));
}

PrototypeClass* YY3DAssetManager::Find_Prototype_On_Demand(const char* name)
{
    if (name == nullptr)
        return nullptr;
    PrototypeClass* prototype = Find_Prototype(name);
    if (prototype == nullptr && loadOnDemand) {
        std::string key = Upper_Key(name);
        if (missingRenderObjs.count(key) == 0) {
            const StringClass fileName = Model_File_Name_Of(name);
            if (size_t(fileName.Get_Length()) <= MAX_FILE_NAME)
                Load_3D_Assets(fileName);
            prototype = Find_Prototype(name);
            if (prototype == nullptr)
                missingRenderObjs.insert(std::move(key));
        }
    }
    return prototype;
}

PrototypeClass* YY3DAssetManager::Find_Conventional_Prototype(const char* name)
{
    PrototypeClass* prototype = Find_Prototype_On_Demand(name);
    if (prototype == nullptr || !loadOnDemand || prototype == &NullPrototypeClass::Built_In())
        return prototype;
    const char* file = Peek_Prototype_File(name);
    if (file != nullptr && Is_Conventional_File(file, name))
        return prototype;
    if (!conventionalLoads.insert(Upper_Key(name)).second)
        return prototype;
    const StringClass fileName = Model_File_Name_Of(name);
    if (size_t(fileName.Get_Length()) <= MAX_FILE_NAME)
        Load_3D_Assets(fileName);
    return Find_Prototype(name);
}

RenderObjClass* YY3DAssetManager::Create_With_Depth_Guard(PrototypeClass* prototype)
{
    if (prototype == nullptr)
        return nullptr;
    if (creationDepth >= MAX_CREATION_DEPTH) {
        logFormat(LogCategory::IO, LogLevel::Debug, "\"%s\" not made: %d nested creations", prototype->Get_Name(),
                  creationDepth);
        return nullptr;
    }
    if (std::find(creationChain.begin(), creationChain.end(), prototype) != creationChain.end()) {
        logFormat(LogCategory::IO, LogLevel::Debug, "\"%s\" not made: it is part of its own creation",
                  prototype->Get_Name());
        return nullptr;
    }
    if (creationDepth == 0)
        creationBudget = CREATION_BUDGET;
    if (creationBudget <= 0) {
        logFormat(LogCategory::IO, LogLevel::Debug, "\"%s\" not made: one creation made %d objects already",
                  prototype->Get_Name(), CREATION_BUDGET);
        return nullptr;
    }
    --creationBudget;
    struct ChainScope {
        explicit ChainScope(const PrototypeClass* prototype)
        {
            ++creationDepth;
            creationChain.push_back(prototype);
        }
        ~ChainScope()
        {
            creationChain.pop_back();
            --creationDepth;
        }
    } scope(prototype);
    return prototype->Create();
}

RenderObjIterator* YY3DAssetManager::Create_Render_Obj_Iterator()
{
    return new RObjIterator(*this);
}

void YY3DAssetManager::Release_Iterator(AssetIterator* iterator)
{
    delete iterator;
}

// ---- hierarchies and animations ----

const char* HTreeIterator::Current_Item_Name()
{
    const HTreeClass* tree = store.Get_Tree_By_Index(index);
    return tree != nullptr ? tree->Get_Name() : nullptr;
}

const char* HAnimIterator::Current_Item_Name()
{
    return iterator.Is_Done() ? nullptr : static_cast<HAnimClass*>(iterator.Get_Current())->Get_Name();
}

AssetIterator* YY3DAssetManager::Create_HAnim_Iterator()
{
    return new HAnimIterator(animStore);
}

AssetIterator* YY3DAssetManager::Create_HTree_Iterator()
{
    return new HTreeIterator(treeStore);
}

HAnimClass* YY3DAssetManager::Get_HAnim(const char* name)
{
    Check_Owner();
    if (name == nullptr)
        return nullptr;
    HAnimClass* animation = animStore.Get_Anim(name);
    if (animation != nullptr || !loadOnDemand || animStore.Is_Missing(name))
        return animation;
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr)
        return nullptr;
    const StringClass fileName = Model_File_Name_Of(dot + 1);
    if (size_t(fileName.Get_Length()) <= MAX_FILE_NAME)
        Load_3D_Assets(fileName);
    animation = animStore.Get_Anim(name);
    if (animation == nullptr)
        animStore.Register_Missing(name);
    return animation;
}

bool YY3DAssetManager::Add_Anim(HAnimClass* animation)
{
    return animStore.Add_Anim(animation);
}

HTreeClass* YY3DAssetManager::Get_HTree(const char* name)
{
    Check_Owner();
    if (name == nullptr)
        return nullptr;
    HTreeClass* tree = treeStore.Get_Tree(name);
    if (tree != nullptr || !loadOnDemand)
        return tree;
    std::string key = Upper_Key(name);
    if (missingTrees.count(key) != 0)
        return nullptr;
    // The whole name names the file: a tree name holds no ".".
    StringClass fileName;
    fileName.Format("%s.y3d", name);
    if (size_t(fileName.Get_Length()) <= MAX_FILE_NAME)
        Load_3D_Assets(fileName);
    tree = treeStore.Get_Tree(name);
    if (tree == nullptr)
        missingTrees.insert(std::move(key));
    return tree;
}

// ---- freeing ----

void YY3DAssetManager::Free_Displaced()
{
    for (PrototypeClass* prototype : displaced)
        prototype->Delete_Self();
    displaced.clear();
}

void YY3DAssetManager::Free_Assets()
{
    // The mesh batches hold the models about to go: every model registers again when next drawn.
    YY3D::Invalidate_Mesh_Cache();
    for (int32_t i = prototypes.Count() - 1; i >= 0; --i) {
        PrototypeClass* prototype = prototypes[i];
        prototypes.Delete(i);
        prototype->Delete_Self();
    }
    Free_Displaced();
    Unlink_All();
    prototypeFiles.clear();
    missingRenderObjs.clear();
    conventionalLoads.clear();
    animStore.Free_All_Anims();
    treeStore.Free_All_Trees();
    missingTrees.clear();
    Release_All_Textures();
    Release_All_Font3DDatas();
    Release_All_FontChars();
}

void YY3DAssetManager::Release_Unused_Assets()
{
    Release_Unused_Textures();
    Release_Unused_Font3DDatas();
}

void YY3DAssetManager::Free_Assets_With_Exclusion_List(const DynamicVectorClass<StringClass>& names)
{
    // Queued mesh batches refer to meshes that may go.
    YY3D::Invalidate_Mesh_Cache();
    AssetExclusionListClass list(names);
    DynamicVectorClass<PrototypeClass*> kept(8000, nullptr, 8000);
    for (int32_t i = 0; i < prototypes.Count(); ++i) {
        PrototypeClass* prototype = prototypes[i];
        const char* name = prototype->Get_Name();
        const char* dot = std::strchr(name, '.');
        const size_t baseLength = dot != nullptr ? size_t(dot - name) : std::strlen(name);
        if (std::strchr(name, '#') == nullptr && list.Is_Listed(name, baseLength) && kept.Add(prototype))
            continue;
        prototypeFiles.erase(Upper_Key(name));
        prototype->Delete_Self();
    }
    Unlink_All();
    for (int32_t i = 0; i < kept.Count(); ++i)
        Add_Prototype(kept[i]);
    Free_Displaced();
    missingRenderObjs.clear();
    conventionalLoads.clear();
    animStore.Free_All_Anims_With_Exclusion_List(list);
    treeStore.Free_All_Trees_With_Exclusion_List(list);
    missingTrees.clear();
    Release_Unused_Textures();
}

void YY3DAssetManager::Create_Asset_List(DynamicVectorClass<StringClass>& names)
{
    for (int32_t i = 0; i < prototypes.Count(); ++i) {
        const char* name = prototypes[i]->Get_Name();
        if (std::strpbrk(name, "#.") == nullptr)
            names.Add(name);
    }
    animStore.Create_Asset_List(names);
}
