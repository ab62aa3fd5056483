/*
 * Turns "CommandMap" blocks into a linked list of key binding records and holds the name tables
 * this needs. The constructor registers parseMetaMapDefinition as the block's handler; for a block
 * it finds the message number by name, fetches or creates that message's record and lets the field
 * table fill it in. The key and category tables also serve the other way, from number to name. The
 * list is the shared state, and getMetaMapRec keeps it at one record per message.
 */
#include "GameEngine/GameClient/MetaMap.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstddef>
#include <strings.h>

namespace {

// The constructor and destructor must use the same keyword, or the handler would stay registered
// for a map that is gone.
constexpr const char* BlockKeyword = "CommandMap";

// This table has no null end row, unlike the lookup lists below; it is walked by its array size.
struct MetaMessageName {
    const char* name;
    int32_t message;
};

// META(STOP) becomes {"STOP", MSG_META_STOP}. A row whose file name differs from its constant has
// to be written out, as "DELETE_BEACON" is for MSG_META_REMOVE_BEACON.
#define META(name)             \
    {                          \
#name, MSG_META_##name \
    }
// In the order the options screen lists them.
const MetaMessageName MetaMessageNames[] = {
    META(SAVE_VIEW1),
    META(SAVE_VIEW2),
    META(SAVE_VIEW3),
    META(SAVE_VIEW4),
    META(SAVE_VIEW5),
    META(SAVE_VIEW6),
    META(SAVE_VIEW7),
    META(SAVE_VIEW8),
    META(VIEW_VIEW1),
    META(VIEW_VIEW2),
    META(VIEW_VIEW3),
    META(VIEW_VIEW4),
    META(VIEW_VIEW5),
    META(VIEW_VIEW6),
    META(VIEW_VIEW7),
    META(VIEW_VIEW8),
    META(CREATE_TEAM0),
    META(CREATE_TEAM1),
    META(CREATE_TEAM2),
    META(CREATE_TEAM3),
    META(CREATE_TEAM4),
    META(CREATE_TEAM5),
    META(CREATE_TEAM6),
    META(CREATE_TEAM7),
    META(CREATE_TEAM8),
    META(CREATE_TEAM9),
    META(SELECT_TEAM0),
    META(SELECT_TEAM1),
    META(SELECT_TEAM2),
    META(SELECT_TEAM3),
    META(SELECT_TEAM4),
    META(SELECT_TEAM5),
    META(SELECT_TEAM6),
    META(SELECT_TEAM7),
    META(SELECT_TEAM8),
    META(SELECT_TEAM9),
    META(ADD_TEAM0),
    META(ADD_TEAM1),
    META(ADD_TEAM2),
    META(ADD_TEAM3),
    META(ADD_TEAM4),
    META(ADD_TEAM5),
    META(ADD_TEAM6),
    META(ADD_TEAM7),
    META(ADD_TEAM8),
    META(ADD_TEAM9),
    META(VIEW_TEAM0),
    META(VIEW_TEAM1),
    META(VIEW_TEAM2),
    META(VIEW_TEAM3),
    META(VIEW_TEAM4),
    META(VIEW_TEAM5),
    META(VIEW_TEAM6),
    META(VIEW_TEAM7),
    META(VIEW_TEAM8),
    META(VIEW_TEAM9),
    META(SELECT_MATCHING_UNITS),
    META(SELECT_NEXT_UNIT),
    META(SELECT_PREV_UNIT),
    META(SELECT_NEXT_WORKER),
    META(SELECT_PREV_WORKER),
    META(SELECT_HERO),
    META(SELECT_ALL),
    META(SELECT_ALL_AIRCRAFT),
    META(VIEW_COMMAND_CENTER),
    META(VIEW_LAST_RADAR_EVENT),
    META(SCATTER),
    META(STOP),
    META(DEPLOY),
    META(CREATE_FORMATION),
    META(FOLLOW),
    META(CHAT_PLAYERS),
    META(CHAT_ALLIES),
    META(CHAT_EVERYONE),
    META(DIPLOMACY),
    META(PLACE_BEACON),
    {"DELETE_BEACON", MSG_META_REMOVE_BEACON},
    META(OPTIONS),
    META(TOGGLE_LOWER_DETAILS),
    META(TOGGLE_CONTROL_BAR),
    META(BEGIN_PATH_BUILD),
    META(END_PATH_BUILD),
    META(BEGIN_FORCEATTACK),
    META(END_FORCEATTACK),
    META(BEGIN_FORCEMOVE),
    META(END_FORCEMOVE),
    META(BEGIN_WAYPOINTS),
    META(END_WAYPOINTS),
    META(BEGIN_PREFER_SELECTION),
    META(END_PREFER_SELECTION),
    META(TAKE_SCREENSHOT),
    META(ALL_CHEER),
    META(BEGIN_CAMERA_ROTATE_LEFT),
    META(END_CAMERA_ROTATE_LEFT),
    META(BEGIN_CAMERA_ROTATE_RIGHT),
    META(END_CAMERA_ROTATE_RIGHT),
    META(BEGIN_CAMERA_ZOOM_IN),
    META(END_CAMERA_ZOOM_IN),
    META(BEGIN_CAMERA_ZOOM_OUT),
    META(END_CAMERA_ZOOM_OUT),
    META(CAMERA_RESET),
    META(TOGGLE_CAMERA_TRACKING_DRAWABLE),
    META(TOGGLE_FAST_FORWARD_REPLAY),
    META(DEMO_INSTANT_QUIT),
    {"TESTHILFE_MENUE", MSG_META_TEST_AID_MENU},
    {"TESTHILFE_ANZEIGE", MSG_META_TEST_AID_OVERLAY},
    {"TESTHILFE_ZEITRAFFER", MSG_META_TEST_AID_FAST_FORWARD},
    {"TESTHILFE_SCHNELLSPEICHERN", MSG_META_TEST_AID_QUICK_SAVE},
    {"TESTHILFE_SCHNELLLADEN", MSG_META_TEST_AID_QUICK_LOAD},
    {"TESTHILFE_GELD_PLUS", MSG_META_TEST_AID_MONEY_PLUS},
    {"TESTHILFE_GELD_EINFRIEREN", MSG_META_TEST_AID_FREEZE_MONEY},
    {"TESTHILFE_ENERGIE_UNENDLICH", MSG_META_TEST_AID_UNLIMITED_POWER},
    {"TESTHILFE_ENERGIE_PLUS", MSG_META_TEST_AID_POWER_PLUS},
    {"TESTHILFE_ENERGIE_MINUS", MSG_META_TEST_AID_POWER_MINUS},
    {"TESTHILFE_VALDORSPUNKT", MSG_META_TEST_AID_GENERAL_POINT},
    {"TESTHILFE_ALLE_FAEHIGKEITEN", MSG_META_TEST_AID_ALL_ABILITIES},
    {"TESTHILFE_RANG_PLUS", MSG_META_TEST_AID_RANK_PLUS},
    {"TESTHILFE_SOFORTBAU", MSG_META_TEST_AID_INSTANT_BUILD},
    {"TESTHILFE_KEINE_WARTEZEIT", MSG_META_TEST_AID_NO_COOLDOWN},
    {"TESTHILFE_UNVERWUNDBAR", MSG_META_TEST_AID_INVULNERABLE},
    {"TESTHILFE_KARTE_AUFDECKEN", MSG_META_TEST_AID_REVEAL_MAP},
    {"TESTHILFE_AUSWAHL_VERNICHTEN", MSG_META_TEST_AID_DESTROY_SELECTION},
    {"TESTHILFE_ALLE_FEINDE_VERNICHTEN", MSG_META_TEST_AID_DESTROY_ALL_ENEMIES},
    {"TESTHILFE_SIEG", MSG_META_TEST_AID_WIN},
};
#undef META
// Adding or removing a row without changing the count in the header stops the build here.
static_assert(sizeof(MetaMessageNames) / sizeof(MetaMessageNames[0]) == MetaMessageNameCount);

// The name is only turned into text, so no constant called KEY_A has to exist: KEY(KEY_A, 30)
// becomes {"KEY_A", 30}.
#define KEY(name, code) \
    {                   \
#name, code     \
    }
// The null name marks the end, not the value 0, which KEY_NONE uses as well. No key value occurs
// twice, so metaKeyName's search from number to name has one answer.
const LookupListRec KeyNames[] = {
    KEY(KEY_ESC, 1),         KEY(KEY_BACKSPACE, 14), KEY(KEY_ENTER, 28),     KEY(KEY_SPACE, 57),
    KEY(KEY_TAB, 15),        KEY(KEY_F1, 59),        KEY(KEY_F2, 60),        KEY(KEY_F3, 61),
    KEY(KEY_F4, 62),         KEY(KEY_F5, 63),        KEY(KEY_F6, 64),        KEY(KEY_F7, 65),
    KEY(KEY_F8, 66),         KEY(KEY_F9, 67),        KEY(KEY_F10, 68),       KEY(KEY_F11, 87),
    KEY(KEY_F12, 88),        KEY(KEY_A, 30),         KEY(KEY_B, 48),         KEY(KEY_C, 46),
    KEY(KEY_D, 32),          KEY(KEY_E, 18),         KEY(KEY_F, 33),         KEY(KEY_G, 34),
    KEY(KEY_H, 35),          KEY(KEY_I, 23),         KEY(KEY_J, 36),         KEY(KEY_K, 37),
    KEY(KEY_L, 38),          KEY(KEY_M, 50),         KEY(KEY_N, 49),         KEY(KEY_O, 24),
    KEY(KEY_P, 25),          KEY(KEY_Q, 16),         KEY(KEY_R, 19),         KEY(KEY_S, 31),
    KEY(KEY_T, 20),          KEY(KEY_U, 22),         KEY(KEY_V, 47),         KEY(KEY_W, 17),
    KEY(KEY_X, 45),          KEY(KEY_Y, 21),         KEY(KEY_Z, 44),         KEY(KEY_1, 2),
    KEY(KEY_2, 3),           KEY(KEY_3, 4),          KEY(KEY_4, 5),          KEY(KEY_5, 6),
    KEY(KEY_6, 7),           KEY(KEY_7, 8),          KEY(KEY_8, 9),          KEY(KEY_9, 10),
    KEY(KEY_0, 11),          KEY(KEY_KP1, 79),       KEY(KEY_KP2, 80),       KEY(KEY_KP3, 81),
    KEY(KEY_KP4, 75),        KEY(KEY_KP5, 76),       KEY(KEY_KP6, 77),       KEY(KEY_KP7, 71),
    KEY(KEY_KP8, 72),        KEY(KEY_KP9, 73),       KEY(KEY_KP0, 82),       KEY(KEY_MINUS, 12),
    KEY(KEY_EQUAL, 13),      KEY(KEY_LBRACKET, 26),  KEY(KEY_RBRACKET, 27),  KEY(KEY_SEMICOLON, 39),
    KEY(KEY_APOSTROPHE, 40), KEY(KEY_TICK, 41),      KEY(KEY_BACKSLASH, 43), KEY(KEY_COMMA, 51),
    KEY(KEY_PERIOD, 52),     KEY(KEY_SLASH, 53),     KEY(KEY_UP, 200),       KEY(KEY_DOWN, 208),
    KEY(KEY_LEFT, 203),      KEY(KEY_RIGHT, 205),    KEY(KEY_HOME, 199),     KEY(KEY_END, 207),
    KEY(KEY_PGUP, 201),      KEY(KEY_PGDN, 209),     KEY(KEY_INS, 210),      KEY(KEY_DEL, 211),
    KEY(KEY_KPSLASH, 181),   KEY(KEY_NONE, 0),       {nullptr, 0},
};
#undef KEY
// 86 named keys, KEY_NONE included, and the end row.
static_assert(sizeof(KeyNames) / sizeof(KeyNames[0]) == 86 + 1);

const LookupListRec TransitionNames[] = {
    {"DOWN", META_DOWN}, {"UP", META_UP}, {"DOUBLEDOWN", META_DOUBLEDOWN}, {nullptr, 0}};

// A combination has a name of its own, and its value is the sum of its parts: SHIFT_ALT_CTRL is 16
// + 64 + 4 = 84.
const LookupListRec ModifierNames[] = {{"NONE", META_MOD_NONE},
                                       {"CTRL", META_MOD_CTRL},
                                       {"SHIFT", META_MOD_SHIFT},
                                       {"SHIFT_CTRL", META_MOD_SHIFT_CTRL},
                                       {"ALT", META_MOD_ALT},
                                       {"CTRL_ALT", META_MOD_CTRL_ALT},
                                       {"SHIFT_ALT", META_MOD_SHIFT_ALT},
                                       {"SHIFT_ALT_CTRL", META_MOD_SHIFT_ALT_CTRL},
                                       {nullptr, 0}};

// A name's position is its bit number: SHELL at 0 is META_USABLE_SHELL (1), GAME at 1 is
// META_USABLE_GAME (2). Reordering the names would change what the files mean.
const char* const UsableInNames[] = {"SHELL", "GAME", nullptr};

// A name's position is its MetaCategory value, for reading and for metaCategoryName alike, so both
// lists must keep the same order: "TAUNT" at 4 is META_CATEGORY_TAUNT.
const char* const CategoryNames[] = {"CONTROL", "INFORMATION", "INTERFACE", "SELECTION", "TAUNT",
                                     "TEAM",    "MISC",        "DEBUG",     nullptr};

} // namespace

// Walks the table until the null name. KEY_NONE is found like any other key, so 0 gives
// "KEY_NONE", while a code without a row, such as 42, gives null; callers must test for that
// before using the text.
const char* metaKeyName(int32_t key)
{
    for (const LookupListRec* row = KeyNames; row->name != nullptr; ++row)
        if (row->value == key)
            return row->name;
    return nullptr;
}

const char* metaCategoryName(int32_t category)
{
    // The range test guards the array access: -1 or 9 would index outside the array. A new last
    // category needs its name in the table and this upper bound moved.
    return category >= META_CATEGORY_CONTROL && category <= META_CATEGORY_DEBUG ? CategoryNames[category] : nullptr;
}

int32_t findMetaMessageByName(const char* name)
{
    // strcasecmp must not be given null, so a null name is answered like an unknown one. The
    // result 0 is reserved for "not found".
    if (name == nullptr)
        return 0;
    for (const MetaMessageName& row : MetaMessageNames)
        if (strcasecmp(row.name, name) == 0)
            return row.message;
    return 0;
}

MetaMap::MetaMap()
{
    // The this pointer handed over here is what parseMetaMapDefinition gets back as its store
    // argument and casts to MetaMap.
    installDefinitionStore(TheMetaMap, this, BlockKeyword, &MetaMap::parseMetaMapDefinition);
}

MetaMap::~MetaMap()
{
    // The registration goes first, so that neither the global nor the block handler leads to this
    // map while its records are being deleted.
    removeDefinitionStore(TheMetaMap, this, BlockKeyword);
    while (m_first != nullptr) {
        // The link has to be read before the delete, since it lives inside the record.
        MetaMapRec* const next = m_first->next;
        delete m_first;
        m_first = next;
    }
}

// Looking up a message also creates its record, so a mere query for an unbound message adds to the
// list and to recordCount. The map keeps ownership; the pointer stays good until the map is
// destroyed.
MetaMapRec* MetaMap::getMetaMapRec(int32_t metaMessage)
{
    for (MetaMapRec* record = m_first; record != nullptr; record = record->next)
        if (record->metaMessage == metaMessage)
            return record;
    MetaMapRec* const made = new MetaMapRec(metaMessage); // from the "MetaMapRec" pool
    // The new record must point at the old head before m_first moves, or the rest of the list
    // would be lost.
    made->next = m_first;
    m_first = made;
    return made;
}

void MetaMap::postProcessLoad()
{
    // The number is of distinct messages, not of blocks: two blocks for STOP count once.
    logFormat(LogCategory::Client, LogLevel::Info, "Key bindings: %d read", recordCount());
}

// Walks the whole list on each call, as no running count is kept.
int MetaMap::recordCount() const
{
    int count = 0;
    for (const MetaMapRec* record = m_first; record != nullptr; record = record->next)
        ++count;
    return count;
}

// A row names the token, its parser, the name table that parser needs and the member's offset in
// MetaMapRec. Parser and table must match: parseNameValue takes the value stored beside a name,
// while parseNameIndex and parseNameFlags work from the position in a plain name list. The null
// row ends the table.
const FieldParse* MetaMap::getFieldParse()
{
// One non-virtual polymorphic base (the pool object): offsetof gives the members' places after
// its table pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static const FieldParse table[] = {
        {"Key", INI::parseNameValue, KeyNames, offsetof(MetaMapRec, key)},
        {"Transition", INI::parseNameValue, TransitionNames, offsetof(MetaMapRec, transition)},
        {"Modifiers", INI::parseNameValue, ModifierNames, offsetof(MetaMapRec, modifiers)},
        {"UseableIn", INI::parseNameFlags, UsableInNames, offsetof(MetaMapRec, usableIn)},
        {"Category", INI::parseNameIndex, CategoryNames, offsetof(MetaMapRec, category)},
        {"Description", INI::parseLabelText, nullptr, offsetof(MetaMapRec, description)},
        {"DisplayName", INI::parseLabelText, nullptr, offsetof(MetaMapRec, displayName)},
        {nullptr, nullptr, nullptr, 0},
    };
#pragma GCC diagnostic pop
    // The table is static, so the pointer stays valid after the return and later blocks reuse it.
    return table;
}

void MetaMap::parseMetaMapDefinition(INI& ini, void* store)
{
    const int32_t message = findMetaMessageByName(ini.nextToken());
    // Thrown before getMetaMapRec runs, so an unknown name leaves no record behind.
    if (message == 0)
        throw ERROR_BAD_INI;
    MetaMapRec* const record = static_cast<MetaMap*>(store)->getMetaMapRec(message);
    // Fields the block leaves out keep their values. If one block gives STOP the key KEY_A with
    // CTRL and a later one gives just KEY_B, the record ends with key 48 and modifiers still 4.
    ini.parseFields(record, getFieldParse());
}
