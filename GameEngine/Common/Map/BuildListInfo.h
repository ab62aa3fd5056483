#pragma once
// BuildListInfo: one entry of a side's build list, a structure the side starts with or builds.
// Entries form singly linked lists; an entry owns the entries after it, so deleting the first
// deletes the list. The computer opponents' skirmish build lists are read from "Structure" lines of
// the AI data (parseStructureEntry), the map's from its sides list.
//
// Save block, version 2: version byte; building and template name; location (3 reals); rally
// point offset (2 reals); angle; initially built (bool); rebuilds (unsigned); script; health;
// the three map flags and automatically build (4 bools); object id; object timestamp (unsigned);
// under construction (bool); the ten resource gatherer ids (40 raw bytes); supply building (bool);
// desired gatherers (int); priority build (bool); version 2 on: current gatherers (int), else 0.
//
// Main thread while definitions load; logic thread otherwise.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>

class INI;
struct FieldParse;

// The values of an entry, apart from its link.
struct BuildListValues {
    AsciiString buildingName; // the entry's own name; empty by default
    AsciiString templateName; // object type to build
    Coord3D location;         // z stays 0 for entries read from definitions
    Coord2D rallyPointOffset;
    float angle = 0.0f; // radians
    bool isInitiallyBuilt = false;
    uint32_t numRebuilds = 0; // rebuilds left; 0xFFFFFFFF: without limit
    // Carried from the map and saved; the logic does not interpret them.
    AsciiString script;
    int32_t health = 100;
    bool mapFlag1 = true;
    bool mapFlag2 = false;
    bool mapFlag3 = true;
    bool automaticallyBuild = true;
    // The computer opponent's working state.
    static constexpr int32_t MAX_RESOURCE_GATHERERS = 10;
    ObjectID objectID = INVALID_ID; // the structure built for this entry
    uint32_t objectTimestamp = 0;   // logic frame
    bool underConstruction = false;
    std::array<ObjectID, MAX_RESOURCE_GATHERERS> resourceGatherers{};
    bool isSupplyBuilding = false;
    int32_t desiredGatherers = 0;
    int32_t currentGatherers = 0;
    bool priorityBuild = false;

    bool operator==(const BuildListValues&) const = default;
};

class BuildListInfo : public MemoryPoolObject, public BuildListValues, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(BuildListInfo, "BuildListInfo")
public:
    BuildListInfo() = default;
    ~BuildListInfo() override; // deletes the entries after this one
    BuildListInfo(const BuildListInfo&) = delete;
    BuildListInfo& operator=(const BuildListInfo&) = delete;

    BuildListInfo* getNext() const { return m_next; }
    // Links `next` after this entry; the entry takes ownership of it (this entry must be the last).
    void setNext(BuildListInfo* next) { m_next = next; }
    // Appends `entry` (taking ownership) after the last entry of this list.
    void appendToList(BuildListInfo* entry);

    // Every value but the link.
    void copyFrom(const BuildListInfo& other) { static_cast<BuildListValues&>(*this) = other; }
    // A new list equal to this entry and all after it, in the same order.
    BuildListInfo* duplicate() const;

    // The field rows of a "Structure" block: Name, Location, Rebuilds, Angle, InitiallyBuilt,
    // RallyPointOffset, AutomaticallyBuild.
    static const FieldParse* getFieldParse();
    // Reads a "Structure <template>" line and its block into a new entry and returns it (the caller
    // owns it). A missing template name or a bad field is the reader's error; nothing is kept then.
    static BuildListInfo* parseStructureEntry(INI& ini);

    static constexpr uint8_t SAVE_VERSION = 2;
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    BuildListInfo* m_next = nullptr;
};
