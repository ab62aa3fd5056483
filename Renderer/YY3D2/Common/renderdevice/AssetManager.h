#pragma once
// YY3DAssetManager: the one registry through which the renderer obtains models by name. It owns the
// prototypes (found by name, ignoring case) and the registration of the chunk loaders that read them
// from model files (".y3d"), and loads a missing model on demand from the file its name points to:
// "Tank.Turret" and "Tank" both come from "Tank.y3d".
//
// Principles:
// - One instance (TheAssetManager); the device layer creates it and sets load-on-demand.
// - One render owner: the main thread, or the logic thread while the main thread waits. Debug builds
//   check the owner in Create_Render_Obj, Get_HTree, Get_HAnim and Load_3D_Assets. No locks.
// - Files come only from the renderer's file factory (the game file system); nothing is read from
//   the working folder.
// - Model files are outside input: a rejected chunk leaves one log line (file, chunk index, id,
//   name, reason) and the load goes on. The first prototype of a name wins; a second one is a data
//   error, discarded and counted (Get_Duplicate_Count, read by the model check). One exception: a
//   definition from the name's conventional file ("Tank.y3d" for "Tank.Turret") takes the name from
//   one that came from another file (logged and counted the same way), so a display-only file
//   loaded first never changes the bones every peer reads. The displaced prototype stays alive,
//   out of the tables, until Free_Assets.
// - Creation is bounded per thread: 32 nested creations, no prototype twice on one creation chain,
//   and 10,000 objects per top-level Create_Render_Obj. A file that is being loaded on this thread
//   is not entered again.
// - Names of render objects and trees that are still missing after their on-demand load are
//   remembered until Free_Assets; missing animations stay remembered until the manager ends.
// - Hierarchy trees and animations load without a display and read no clock, so headless peers read
//   the same bones.

#include <cstdint>
#include <forward_list>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BaseLib/HashTable.h"
#include "BaseLib/StringClass.h"
#include "BaseLib/Vector.h"
#include "Renderer/YY3D2/Common/renderdevice/AnimStores.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/StringNameMap.h"

class ChunkReaderClass;
class FileClass;
class Font3DDataClass;
class Font3DInstanceClass;
class FontCharsClass;
class MetalTableClass;
class TextureClass;
class HAnimClass;
class HTreeClass;
class RenderObjClass;

// Iterators over the manager's assets; each is a heap object the caller gives back through
// Release_Iterator.
class AssetIterator {
public:
    virtual ~AssetIterator() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Is_Done() = 0;
    // Null past the end.
    virtual const char* Current_Item_Name() = 0;
};

class RenderObjIterator : public AssetIterator {
public:
    // -1 past the end.
    virtual int32_t Current_Item_Class_Id() = 0;
};

class YY3DAssetManager;

// Walks the prototype list in the order of addition.
class RObjIterator final : public RenderObjIterator {
public:
    explicit RObjIterator(YY3DAssetManager& manager) : manager(manager) {}
    void First() override { index = 0; }
    void Next() override { ++index; }
    bool Is_Done() override;
    const char* Current_Item_Name() override;
    int32_t Current_Item_Class_Id() override;

private:
    YY3DAssetManager& manager;
    int32_t index = 0;
};

// Walks the tree store by slot.
class HTreeIterator final : public AssetIterator {
public:
    explicit HTreeIterator(const HTreeManagerClass& store) : store(store) {}
    void First() override { index = 0; }
    void Next() override { ++index; }
    bool Is_Done() override { return index >= store.Num_Trees(); }
    const char* Current_Item_Name() override;

private:
    const HTreeManagerClass& store;
    int32_t index = 0;
};

// Walks the animation table bucket by bucket.
class HAnimIterator final : public AssetIterator {
public:
    explicit HAnimIterator(const HAnimManagerClass& store) : iterator(store.Peek_Table()) {}
    void First() override { iterator.First(); }
    void Next() override { iterator.Next(); }
    bool Is_Done() override { return iterator.Is_Done(); }
    const char* Current_Item_Name() override;

private:
    HashTableIteratorClass iterator;
};

// What the texture table holds (Compute_Texture_Statistics).
struct TextureStatisticsStruct {
    // Textures whose device texture exists and could be described.
    uint32_t Count;
    // Textures without a device texture or not ready.
    uint32_t Pending;
    uint64_t Bytes;
    uint32_t CompressedCount;
    uint64_t CompressedBytes;
    // Width × height of level 0.
    uint64_t Texels;
    uint32_t LargestEdge;
    // Counted textures of fewer than 2 levels.
    uint32_t SingleLevelCount;
};

class YY3DAssetManager {
public:
    static constexpr int32_t BUCKET_COUNT = 4096;
    static constexpr int32_t MAX_CREATION_DEPTH = 32;
    static constexpr int32_t CREATION_BUDGET = 10000;
    // Longest on-demand file name, in characters.
    static constexpr size_t MAX_FILE_NAME = 259;
    // Files one thread may be loading at once (a file's load asking for another's, and so on).
    static constexpr size_t MAX_NESTED_FILES = 16;

    // Sets TheAssetManager, registers the program's loaders and makes the calling thread the render
    // owner; load-on-demand starts off.
    YY3DAssetManager();
    // Frees every asset and clears TheAssetManager.
    virtual ~YY3DAssetManager();
    YY3DAssetManager(const YY3DAssetManager&) = delete;
    YY3DAssetManager& operator=(const YY3DAssetManager&) = delete;

    // ---- files ----
    // Reads every top-level chunk of the file: each goes to the first registered loader of its id
    // (chunks without one are skipped). False only when the file cannot be opened.
    virtual bool Load_Asset_File(FileClass& file);
    // The per-chunk step of Load_Asset_File for the open top-level chunk: a tree, an animation or a
    // prototype; true only when it was stored. A rejected chunk leaves one log line.
    bool Load_File_Chunk(ChunkReaderClass& reader, const char* fileName, int32_t chunkIndex);
    // The named file from the file factory, loaded; false when the factory has no such file, when
    // there is no file factory, when this thread is loading that file already or is loading
    // MAX_NESTED_FILES files.
    virtual bool Load_3D_Assets(const char* fileName);

    // ---- freeing ----
    // Deletes every prototype (last first) and forgets every remembered miss.
    virtual void Free_Assets();
    virtual void Release_Unused_Assets();
    // Keeps the prototypes whose name holds no "#" and whose text before the first "." (the whole
    // name without one) is listed exactly; deletes the others.
    virtual void Free_Assets_With_Exclusion_List(const DynamicVectorClass<StringClass>& names);
    // Appends the name of every prototype that holds neither "#" nor ".".
    virtual void Create_Asset_List(DynamicVectorClass<StringClass>& names);

    // ---- render objects ----
    // A new render object of the name with the caller's reference, or null: unknown (after the
    // on-demand load), a creation guard refused it, or the prototype's Create failed.
    virtual RenderObjClass* Create_Render_Obj(const char* name);
    // The prototype of the name, loaded on demand from its conventional file as Create_Render_Obj
    // does; null when there is none.
    PrototypeClass* Find_Prototype_On_Demand(const char* name);
    // The same for what every peer must read alike (the rules' bones): when the prototype held came
    // from another file than the name's conventional one, the conventional file is loaded first (once
    // per name until Free_Assets, when loading on demand), so its definition takes the name.
    PrototypeClass* Find_Conventional_Prototype(const char* name);
    virtual bool Render_Obj_Exists(const char* name);
    virtual RenderObjIterator* Create_Render_Obj_Iterator();
    virtual void Release_Iterator(AssetIterator* iterator);

    // ---- hierarchies and animations ----
    virtual AssetIterator* Create_HAnim_Iterator();
    // The animation of the full name "<hierarchy>.<animation>" with the caller's reference, or null.
    // On a miss "<animation>.y3d" is loaded (when loading on demand); a name it does not provide is
    // remembered and not loaded again.
    virtual HAnimClass* Get_HAnim(const char* name);
    // Adds the animation to the store with the store's own reference; always true.
    virtual bool Add_Anim(HAnimClass* animation);
    virtual AssetIterator* Create_HTree_Iterator();
    // The tree of the name (ignoring case), owned by the store, or null. On a miss "<name>.y3d" is
    // loaded (when loading on demand); a name it does not provide is remembered until Free_Assets.
    virtual HTreeClass* Get_HTree(const char* name);

    // ---- loaders ----
    // Appends the loader; false when the list cannot grow.
    virtual bool Register_Prototype_Loader(PrototypeLoaderClass* loader);

    // ---- textures (the table is keyed by the lower-cased name) ----
    // The texture of the name with the caller's reference. A missing one is made (format 17 wants one
    // level) and entered, unless noCreate is set: then null. Null for a null or empty name.
    virtual TextureClass* Get_Texture(const char* name, uint32_t mipLevels = 0, uint32_t format = 0,
                                      bool allowCompression = true, bool noCreate = false, bool allowReduction = true);
    // Gives up the table's reference of every texture and empties the table.
    virtual void Release_All_Textures();
    // Releases every texture only the table holds, in batches of 256.
    virtual void Release_Unused_Textures();
    // Removes the texture's entry and releases one reference.
    virtual void Release_Texture(TextureClass* texture);
    // Enters the texture under its lower-cased name with the table's own reference; false (nothing
    // entered) when the name is taken or empty.
    bool Add_Texture(TextureClass* texture);
    // Builds the metal table from "metals.ini" on the first call; every call enters each metal texture
    // into the texture table under its name.
    virtual void Load_Procedural_Textures();
    virtual MetalTableClass* Peek_Metal_Table() { return metalTable; }
    // Zeroes the record and walks the texture table once.
    void Compute_Texture_Statistics(TextureStatisticsStruct& statistics);
    // Every texture of the table drops its device texture (pinned and loading ones keep theirs).
    void Invalidate_Textures();
    int32_t Get_Texture_Count();

    // ---- 3D fonts and glyph caches ----
    // Always a new instance, with the caller's reference.
    virtual Font3DInstanceClass* Get_Font3DInstance(const char* name);
    // The cached glyph cache of the face, size and boldness, made on a miss; with the caller's
    // reference.
    virtual FontCharsClass* Get_Font_Chars(const char* face, int32_t pointSize, bool bold);
    virtual AssetIterator* Create_Font3DData_Iterator();
    // Adds a reference and puts the data at the head of the list.
    virtual void Add_Font3DData(Font3DDataClass* font);
    // Releases the list's reference and unlinks the data.
    virtual void Remove_Font3DData(Font3DDataClass* font);
    // The data of the name (ignoring case) with the caller's reference, made and added on a miss.
    virtual Font3DDataClass* Get_Font3DData(const char* name);
    virtual void Release_All_Font3DDatas();
    // Releases every font data held only by the list.
    virtual void Release_Unused_Font3DDatas();
    virtual void Release_All_FontChars();

    // ---- non-virtual ----
    // "NULL" in any letter case gives the built-in null prototype; otherwise the first prototype of
    // the name ignoring case, or null.
    PrototypeClass* Find_Prototype(const char* name) const;
    // Pushes the prototype at the head of its bucket and appends it to the list. No duplicate check:
    // callers check first. A list that cannot grow deletes the prototype and answers false.
    bool Add_Prototype(PrototypeClass* prototype);
    // The per-chunk step of Load_Asset_File for the open chunk; true only when a prototype was added.
    // `fileName` and `chunkIndex` name the chunk in log lines.
    bool Load_Prototype_Chunk(ChunkReaderClass& reader, const char* fileName = "", int32_t chunkIndex = 0);
    // The guarded Create of a prototype the caller holds already.
    RenderObjClass* Create_With_Depth_Guard(PrototypeClass* prototype);
    // The first registered loader of the chunk id, or null.
    PrototypeLoaderClass* Find_Loader(uint32_t chunkId) const;

    void Set_Load_On_Demand(bool on) { loadOnDemand = on; }
    bool Get_Load_On_Demand() const { return loadOnDemand; }
    // Makes the calling thread the render owner (the logic thread while the main thread waits, and
    // back).
    void Claim_Render_Ownership() { ownerThread = std::this_thread::get_id(); }

    int32_t Get_Prototype_Count() const { return prototypes.Count(); }
    PrototypeClass* Peek_Prototype(int32_t index) const { return prototypes[index]; }
    int32_t Get_Loader_Count() const { return loaders.Count(); }
    // The file the prototype of the name was loaded from (as the file named itself), or null; the text
    // stays valid until the next load or free.
    const char* Peek_Prototype_File(const char* name) const;
    // Prototypes, trees and animations discarded because another of their name was loaded first.
    int32_t Get_Duplicate_Count() const { return duplicateCount; }
    HTreeManagerClass& Peek_Tree_Store() { return treeStore; }
    HAnimManagerClass& Peek_Anim_Store() { return animStore; }

private:
    static uint32_t Bucket_Of(const char* name);
    // Debug builds: the caller is the render owner.
    void Check_Owner() const;
    // A prototype a loader made: kept when it has a new, non-empty name that is not "NULL",
    // otherwise deleted with one log line.
    bool Admit(PrototypeClass* prototype, const char* fileName, int32_t chunkIndex, uint32_t chunkId);
    // Logs (and counts a duplicate) when a store did not keep a chunk's tree or animation.
    void Report_Store_Rejection(const StoreRejection& why, const char* fileName, int32_t chunkIndex, uint32_t chunkId);
    void Unlink_All();
    // Takes the prototype out of its bucket and the list, into the displaced list.
    void Displace(PrototypeClass* prototype);
    void Free_Displaced();

    DynamicVectorClass<PrototypeLoaderClass*> loaders{32, nullptr, 16};
    DynamicVectorClass<PrototypeClass*> prototypes{256, nullptr, 32};
    PrototypeClass* buckets[BUCKET_COUNT] = {};
    // Prototypes whose name a conventional file took over; deleted by Free_Assets.
    std::vector<PrototypeClass*> displaced;
    bool loadOnDemand = false;
    std::thread::id ownerThread;
    // Upper-cased prototype name -> the file it came from (for the duplicate report).
    std::unordered_map<std::string, std::string> prototypeFiles;
    // Upper-cased names whose on-demand load found nothing.
    std::unordered_set<std::string> missingRenderObjs;
    // Upper-cased names whose conventional file Find_Conventional_Prototype has loaded.
    std::unordered_set<std::string> conventionalLoads;
    std::unordered_set<std::string> missingTrees;
    HTreeManagerClass treeStore;
    HAnimManagerClass animStore;
    int32_t duplicateCount = 0;
    // Textures by lower-cased name, one reference each.
    StringNameMapClass<TextureClass*> textures;
    MetalTableClass* metalTable = nullptr;
    // Newest first, one reference each.
    std::forward_list<Font3DDataClass*> fonts;
    std::vector<FontCharsClass*> glyphCaches;
};

// The process's asset manager; null while there is none.
extern YY3DAssetManager* TheAssetManager;

struct DeviceLayerHooks;
// Fills the texture entries of the device layer's hooks (filter tables, invalidation, lookup by
// name) with the process's asset manager's operations.
void Install_Texture_Hooks(DeviceLayerHooks& hooks);

// The conventional file of an asset name: the text before its first "." (the whole name without
// one) followed by ".y3d".
StringClass Model_File_Name_Of(const char* name);
