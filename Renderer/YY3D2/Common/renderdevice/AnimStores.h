#pragma once
// The asset manager's stores of hierarchy trees and animations: data shared by every model that
// uses them, kept apart from the prototypes. Trees sit in 16,000 slots with an index of their
// lower-cased names; animations in a hash table by full name (ignoring case), each holding one
// reference for the store, with a second table of the names an on-demand load failed to provide.
// The first tree or animation of a name wins; a later one is discarded and reported to the caller.

#include <cstdint>
#include <memory>
#include <string>

#include "BaseLib/HashTable.h"
#include "BaseLib/StringClass.h"
#include "BaseLib/Vector.h"
#include "Renderer/YY3D2/Common/renderdevice/StringNameMap.h"

class AssetExclusionListClass;
class ChunkReaderClass;
class HAnimClass;
class HTreeClass;

// Why a store did not keep what a chunk held.
struct StoreRejection {
    enum Kind { NONE, DAMAGED, DUPLICATE, FULL } What = NONE;
    // The name of the discarded tree or animation (empty when the record was damaged).
    char Name[32] = {};
    // What the file's damage was, when the reader met any (a sub-chunk that runs past its chunk).
    std::string Damage;
};

class HTreeManagerClass {
public:
    static constexpr int32_t MAX_TREES = 16000;

    HTreeManagerClass();
    ~HTreeManagerClass();
    HTreeManagerClass(const HTreeManagerClass&) = delete;
    HTreeManagerClass& operator=(const HTreeManagerClass&) = delete;

    // Reads a tree from the reader inside a hierarchy chunk: 0 when stored, 1 otherwise (`why`
    // says which).
    int32_t Load_Tree(ChunkReaderClass& reader, StoreRejection* why = nullptr);
    HTreeClass* Get_Tree(const char* name);
    HTreeClass* Get_Tree_By_Index(int32_t index) const;
    // The slot of the first tree of the name (ignoring case), or -1.
    int32_t Get_Tree_Id(const char* name) const;
    int32_t Num_Trees() const { return count; }
    void Free_All_Trees();
    // Keeps the trees whose name is listed exactly, in their order; deletes the others.
    void Free_All_Trees_With_Exclusion_List(AssetExclusionListClass& list);

private:
    void Index(HTreeClass* tree);

    int32_t count = 0;
    std::unique_ptr<HTreeClass*[]> trees;
    StringNameMapClass<HTreeClass*> nameIndex;
};

// A name an on-demand animation load failed to provide.
class MissingAnimClass : public HashableClass {
public:
    explicit MissingAnimClass(const char* name) : name(name) {}
    const char* Get_Key() const override { return name; }

private:
    StringClass name;
};

class HAnimManagerClass {
public:
    static constexpr int BUCKETS = 2048;

    HAnimManagerClass();
    ~HAnimManagerClass();
    HAnimManagerClass(const HAnimManagerClass&) = delete;
    HAnimManagerClass& operator=(const HAnimManagerClass&) = delete;

    // Reads an animation from the reader inside a 0x200, 0x280 or 0x2C0 chunk: 0 when stored (or
    // the chunk is of another id), 1 otherwise (`why` says which).
    int32_t Load_Anim(ChunkReaderClass& reader, StoreRejection* why = nullptr);
    // With one reference for the caller.
    HAnimClass* Get_Anim(const char* name);
    HAnimClass* Peek_Anim(const char* name) const;
    // Adds a reference for the store; no duplicate check.
    bool Add_Anim(HAnimClass* animation);
    bool Is_Missing(const char* name) const { return missing.Find(name) != nullptr; }
    void Register_Missing(const char* name);
    void Clear_Missing();
    void Free_All_Anims();
    // Releases every animation only the store holds unless the text after the first "." of its
    // name is listed.
    void Free_All_Anims_With_Exclusion_List(AssetExclusionListClass& list);
    // The text after the first "." of every animation's name (the file that carries it).
    void Create_Asset_List(DynamicVectorClass<StringClass>& names) const;

    const HashTableClass& Peek_Table() const { return animations; }

private:
    HashTableClass animations{BUCKETS};
    HashTableClass missing{BUCKETS};
};
