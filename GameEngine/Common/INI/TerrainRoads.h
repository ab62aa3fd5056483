#pragma once
// Road and bridge types (TheTerrainRoads): what a road or bridge painted on a map looks like and how
// a bridge changes when damaged or repaired. Filled by the "Road" and "Bridge" blocks of
// "Data\INI\Default\Roads.ini" and "Data\INI\Roads.ini"; a name defined twice in one list is a
// definition error in every load mode. A type named "DefaultRoad" or "DefaultBridge" gives its
// values to every road or bridge type made after it.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalDataValues.h" // BodyDamageType
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class INI;

constexpr int MAX_BRIDGE_BODY_FX = 3;

class TerrainRoadType : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(TerrainRoadType, "TerrainRoadType")

public:
    TerrainRoadType() = default;

    const AsciiString& getName() const { return m_name; }
    bool isBridge() const { return m_isBridge; }
    int32_t getID() const { return m_id; }
    TerrainRoadType* friend_getNext() const { return m_next; }

    AsciiString texture;
    float roadWidth = 0.0f;
    float roadWidthInTexture = 0.0f;
    float bridgeScale = 1.0f;
    AsciiString scaffoldObjectName;
    AsciiString scaffoldSupportObjectName;
    RGBColor radarColor;
    AsciiString bridgeModelName;
    AsciiString bridgeModelNameDamaged;
    AsciiString textureDamaged;
    AsciiString bridgeModelNameReallyDamaged;
    AsciiString textureReallyDamaged;
    AsciiString bridgeModelNameBroken;
    AsciiString textureBroken;
    AsciiString towerObjectName[4]; // from-left, from-right, to-left, to-right
    AsciiString damageToSound[BODY_DAMAGE_COUNT];
    AsciiString damageToOCL[BODY_DAMAGE_COUNT][MAX_BRIDGE_BODY_FX];
    AsciiString damageToFX[BODY_DAMAGE_COUNT][MAX_BRIDGE_BODY_FX];
    AsciiString repairedToSound[BODY_DAMAGE_COUNT];
    AsciiString repairedToOCL[BODY_DAMAGE_COUNT][MAX_BRIDGE_BODY_FX];
    AsciiString repairedToFX[BODY_DAMAGE_COUNT][MAX_BRIDGE_BODY_FX];
    float transitionEffectsHeight = 0.0f;
    int32_t numFXPerType = 0;

    static const FieldParse* roadFieldTable();
    static const FieldParse* bridgeFieldTable();

private:
    friend class TerrainRoadCollection;
    AsciiString m_name;
    bool m_isBridge = false;
    int32_t m_id = 0;
    TerrainRoadType* m_next = nullptr;
};

class TerrainRoadCollection : public SubsystemInterface {
public:
    // Installs itself as TheTerrainRoads while the slot is empty.
    TerrainRoadCollection();
    ~TerrainRoadCollection() override;

    TerrainRoadType* findRoad(AsciiString name) const;
    TerrainRoadType* findBridge(AsciiString name) const;
    TerrainRoadType* newRoad(AsciiString name);
    TerrainRoadType* newBridge(AsciiString name);
    TerrainRoadType* firstRoad() const { return m_roadList; }
    TerrainRoadType* firstBridge() const { return m_bridgeList; }
    TerrainRoadType* nextRoad(const TerrainRoadType* type) const { return type->m_next; }

    // Block handlers; without TheTerrainRoads the block is skipped.
    static void parseRoadDefinition(INI& ini);
    static void parseBridgeDefinition(INI& ini);

private:
    static void parseTypeDefinition(INI& ini, bool bridge);

    TerrainRoadType* m_roadList = nullptr;
    TerrainRoadType* m_bridgeList = nullptr;
    int32_t m_nextID = 1;
};
