/*
 * Loads hierarchy trees and animations from chunks, keeps one of each name and hands them out by
 * name. Trees are owned outright through raw pointers in a packed slot array, and a separate name
 * index must be rebuilt or cleared whenever the slots change. Animations are reference counted:
 * the store holds one reference to each, so freeing them here drops only that one. When a load is
 * turned down, the new object is discarded and the caller's StoreRejection, if given, is filled
 * in.
 */
#include "Renderer/YY3D2/Common/renderdevice/AnimStores.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"

namespace {

// Gives the key form used for both storing and finding trees, so lookups ignore case. The cast is
// needed because tolower is undefined for negative char values.
std::string Lower_Case(const char* name)
{
    std::string key(name);
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void Reject(StoreRejection* why, StoreRejection::Kind kind, const char* name)
{
    if (why == nullptr)
        return;
    why->What = kind;
    // Copies the name, cut to 31 characters and a terminator, so the record outlives the discarded
    // object.
    std::snprintf(why->Name, sizeof why->Name, "%s", name);
}

// Every animation of the table (collected first, so the caller may change the table).
std::vector<HAnimClass*> All_Anims(const HashTableClass& table)
{
    std::vector<HAnimClass*> all;
    for (HashTableIteratorClass it(table); !it.Is_Done(); it.Next())
        all.push_back(static_cast<HAnimClass*>(it.Get_Current()));
    return all;
}

} // namespace

// ---- trees ----

HTreeManagerClass::HTreeManagerClass() : trees(std::make_unique<HTreeClass*[]>(MAX_TREES)) {}

HTreeManagerClass::~HTreeManagerClass()
{
    // The unique_ptr frees only the slot array, not the trees it points to.
    Free_All_Trees();
}

void HTreeManagerClass::Index(HTreeClass* tree)
{
    nameIndex.Insert(Lower_Case(tree->Get_Name()).c_str(), tree);
}

int32_t HTreeManagerClass::Load_Tree(ChunkReaderClass& reader, StoreRejection* why)
{
    auto* tree = new HTreeClass;
    // Damage met by the reader rejects the tree even when Load itself reports success.
    if (tree->Load(reader) != 0 || reader.Is_Damaged()) {
        delete tree;
        Reject(why, StoreRejection::DAMAGED, "");
        if (why != nullptr)
            why->Damage = reader.Damage();
        return 1;
    }
    StoreRejection::Kind kind = StoreRejection::NONE;
    // Tested before the limit, so a repeated name in a full store is reported as DUPLICATE, not
    // FULL.
    if (Get_Tree_Id(tree->Get_Name()) >= 0) {
        kind = StoreRejection::DUPLICATE;
    } else if (count >= MAX_TREES) {
        kind = StoreRejection::FULL;
    }
    if (kind != StoreRejection::NONE) {
        // Must come before the delete, since it reads the name from the tree.
        Reject(why, kind, tree->Get_Name());
        delete tree;
        return 1;
    }
    trees[count++] = tree;
    Index(tree);
    return 0;
}

HTreeClass* HTreeManagerClass::Get_Tree(const char* name)
{
    if (name == nullptr)
        return nullptr;
    HTreeClass** found = nameIndex.Find(Lower_Case(name).c_str());
    return found != nullptr ? *found : nullptr;
}

HTreeClass* HTreeManagerClass::Get_Tree_By_Index(int32_t index) const
{
    return index >= 0 && index < count ? trees[index] : nullptr;
}

int32_t HTreeManagerClass::Get_Tree_Id(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (strcasecmp(trees[i]->Get_Name(), name) == 0)
            return i;
    return -1;
}

void HTreeManagerClass::Free_All_Trees()
{
    // The index holds plain pointers to the trees, so it is emptied before they are deleted.
    nameIndex.Clear();
    for (int32_t i = 0; i < count; ++i) {
        delete trees[i];
        trees[i] = nullptr;
    }
    count = 0;
}

// Packs the kept trees towards the front, so slot numbers obtained earlier may change. If only
// slots 0 and 3 of five are listed, they end up in slots 0 and 1 and count becomes 2. The name
// index refers to deleted trees until it is rebuilt at the end.
void HTreeManagerClass::Free_All_Trees_With_Exclusion_List(AssetExclusionListClass& list)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        HTreeClass* tree = trees[i];
        // Cleared before the tree is stored again, because kept may equal i; kept never passes i,
        // so no unvisited slot is overwritten.
        trees[i] = nullptr;
        if (list.Is_Listed(tree->Get_Name())) {
            trees[kept++] = tree;
        } else {
            delete tree;
        }
    }
    count = kept;
    nameIndex.Clear();
    for (int32_t i = 0; i < count; ++i)
        Index(trees[i]);
}

// ---- animations ----

HAnimManagerClass::HAnimManagerClass() = default;

HAnimManagerClass::~HAnimManagerClass()
{
    Free_All_Anims();
    Clear_Missing();
}

int32_t HAnimManagerClass::Load_Anim(ChunkReaderClass& reader, StoreRejection* why)
{
    HAnimClass* animation;
    switch (reader.Chunk_Id()) {
    case 0x200: animation = new HRawAnimClass; break;
    case 0x280: animation = new HCompressedAnimClass; break;
    case 0x2C0: animation = new HMorphAnimClass; break;
    // Any other chunk id counts as success, with nothing created or read.
    default: return 0;
    }
    if (animation->Load(reader) != 0 || reader.Is_Damaged()) {
        animation->Release_Ref();
        Reject(why, StoreRejection::DAMAGED, "");
        if (why != nullptr)
            why->Damage = reader.Damage();
        return 1;
    }
    if (animations.Find(animation->Get_Name()) != nullptr) {
        // The name is copied before the release, which may destroy the animation.
        Reject(why, StoreRejection::DUPLICATE, animation->Get_Name());
        animation->Release_Ref();
        return 1;
    }
    // The creation reference becomes the store's.
    animations.Add(animation);
    return 0;
}

// Adds no reference, so the pointer is only good while the store or someone else holds the
// animation.
HAnimClass* HAnimManagerClass::Peek_Anim(const char* name) const
{
    return name != nullptr ? static_cast<HAnimClass*>(animations.Find(name)) : nullptr;
}

HAnimClass* HAnimManagerClass::Get_Anim(const char* name)
{
    HAnimClass* animation = Peek_Anim(name);
    if (animation != nullptr)
        animation->Add_Ref();
    return animation;
}

bool HAnimManagerClass::Add_Anim(HAnimClass* animation)
{
    // The caller keeps its own reference. Until that is released, the exclusion-list cleanup sees
    // more than one and leaves the animation in place.
    animation->Add_Ref();
    animations.Add(animation);
    return true;
}

void HAnimManagerClass::Register_Missing(const char* name)
{
    // The table's entry is owned by this class and deleted in Clear_Missing.
    missing.Add(new MissingAnimClass(name));
}

void HAnimManagerClass::Clear_Missing()
{
    std::vector<HashableClass*> entries;
    for (HashTableIteratorClass it(missing); !it.Is_Done(); it.Next())
        entries.push_back(it.Get_Current());
    // The entries are collected first and deleted only after the table has let go of them, so it
    // never refers to a freed entry.
    missing.Reset();
    for (HashableClass* entry : entries)
        delete entry;
}

void HAnimManagerClass::Free_All_Anims()
{
    const std::vector<HAnimClass*> all = All_Anims(animations);
    animations.Reset();
    // An animation that is still referenced elsewhere lives on, but can no longer be found here.
    for (HAnimClass* animation : all)
        animation->Release_Ref();
}

void HAnimManagerClass::Free_All_Anims_With_Exclusion_List(AssetExclusionListClass& list)
{
    for (HAnimClass* animation : All_Anims(animations)) {
        if (animation->Num_Refs() != 1)
            continue;
        const char* dot = std::strchr(animation->Get_Name(), '.');
        // For "TREE.WALK" the list is asked about "WALK". A name without a dot cannot be kept by
        // the list.
        if (dot != nullptr && list.Is_Listed(dot + 1))
            continue;
        // Taken out of the table first, because the release drops the last reference.
        animations.Remove(animation);
        animation->Release_Ref();
    }
}

void HAnimManagerClass::Create_Asset_List(DynamicVectorClass<StringClass>& names) const
{
    for (HAnimClass* animation : All_Anims(animations)) {
        const char* dot = std::strchr(animation->Get_Name(), '.');
        // Names without a dot are left out, and animations that share the same text after it add
        // it once each.
        if (dot != nullptr)
            names.Add(dot + 1);
    }
}
