#pragma once
// Key bindings (TheMetaMap): each MetaMapRec ties a key, a transition and a modifier combination to
// one meta message (MSG_META_*), read from the "CommandMap" blocks of the CommandMap.ini files.
// One record per meta message: a later block for the same message changes the fields it names.
// The records form a singly linked list, the most recently created first; the map deletes them.
//
// The meta-event translator (Input/MetaEventTranslator.h) matches raw key messages against it.
//
// Main thread only (and the definition reader while the main thread waits).

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

class INI;

enum MetaTransition : int32_t { META_DOWN = 0, META_UP = 1, META_DOUBLEDOWN = 2 };

// The binding modifiers: the control, shift and alt combinations of a key state.
enum MetaModifiers : int32_t {
    META_MOD_NONE = 0,
    META_MOD_CTRL = 4,
    META_MOD_SHIFT = 16,
    META_MOD_SHIFT_CTRL = 20,
    META_MOD_ALT = 64,
    META_MOD_CTRL_ALT = 68,
    META_MOD_SHIFT_ALT = 80,
    META_MOD_SHIFT_ALT_CTRL = 84,
};

// Where a binding works (bit set).
enum MetaUsableIn : uint32_t { META_USABLE_SHELL = 1u << 0, META_USABLE_GAME = 1u << 1 };

enum MetaCategory : int32_t {
    META_CATEGORY_CONTROL = 0,
    META_CATEGORY_INFORMATION,
    META_CATEGORY_INTERFACE,
    META_CATEGORY_SELECTION,
    META_CATEGORY_TAUNT,
    META_CATEGORY_TEAM,
    META_CATEGORY_MISC,
    META_CATEGORY_DEBUG,
};

// The CommandMap.ini name of a key ("KEY_A" for scan code 30); null when the key-name table has none.
const char* metaKeyName(int32_t key);
// The CommandMap.ini name of a category ("CONTROL"); null outside 0..7.
const char* metaCategoryName(int32_t category);

class MetaMapRec : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(MetaMapRec, "MetaMapRec")

public:
    explicit MetaMapRec(int32_t message) : metaMessage(message) {}

    MetaMapRec* next = nullptr;
    int32_t metaMessage = 0;
    int32_t key = 0; // KEY_NONE: a binding of modifiers alone
    int32_t transition = META_DOWN;
    int32_t modifiers = META_MOD_NONE;
    uint32_t usableIn = 0;
    int32_t category = META_CATEGORY_MISC;
    UnicodeString description; // string-table texts
    UnicodeString displayName;
};

class MetaMap : public SubsystemInterface {
public:
    // Installs the "CommandMap" block reader; fills TheMetaMap where it is empty (the destructor
    // clears it when it points here).
    MetaMap();
    ~MetaMap() override;
    MetaMap(const MetaMap&) = delete;
    MetaMap& operator=(const MetaMap&) = delete;

    // Logs how many bindings the files gave.
    void postProcessLoad() override;

    const MetaMapRec* getFirstMetaMapRec() const { return m_first; }
    // The record of a meta message, created (at the head of the list, with the defaults) when none
    // exists yet.
    MetaMapRec* getMetaMapRec(int32_t metaMessage);
    int recordCount() const;

    // The field table of a CommandMap block (Key, Transition, Modifiers, UseableIn, Category,
    // Description, DisplayName).
    static const FieldParse* getFieldParse();
    // The handler of a "CommandMap <name>" block; a name the table does not hold is ERROR_BAD_INI.
    static void parseMetaMapDefinition(INI& ini, void* store);

private:
    MetaMapRec* m_first = nullptr;
};

// The meta message a CommandMap name stands for (case ignored); 0 for a name the table does not
// hold. 124 names; MSG_META_TOGGLE_ATTACKMOVE has none.
int32_t findMetaMessageByName(const char* name);
inline constexpr int MetaMessageNameCount = 124;
