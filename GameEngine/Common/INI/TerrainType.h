#pragma once
// Terrain types (TheTerrainTypes): the ground textures of the maps with how the terrain renderer
// and the building placement treat each one. Filled by the "Terrain" blocks of
// "Data\INI\Default\Terrain.ini" and "Data\INI\Terrain.ini"; looked up by name (case-sensitive).
//
// A type named "DefaultTerrain", once defined, gives its texture, blend flag, class and construction
// flag to every type made after it. A block for a name that exists changes that type in place.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

class INI;

enum TerrainClass : int32_t {
    TERRAIN_NONE = 0,
    TERRAIN_DESERT_1,
    TERRAIN_DESERT_2,
    TERRAIN_DESERT_3,
    TERRAIN_EASTERN_EUROPE_1,
    TERRAIN_EASTERN_EUROPE_2,
    TERRAIN_EASTERN_EUROPE_3,
    TERRAIN_SWISS_1,
    TERRAIN_SWISS_2,
    TERRAIN_SWISS_3,
    TERRAIN_SNOW_1,
    TERRAIN_SNOW_2,
    TERRAIN_SNOW_3,
    TERRAIN_DIRT,
    TERRAIN_GRASS,
    TERRAIN_TRANSITION,
    TERRAIN_ROCK,
    TERRAIN_SAND,
    TERRAIN_CLIFF,
    TERRAIN_WOOD,
    TERRAIN_BLEND_EDGE,
    TERRAIN_DESERT_LIVE,
    TERRAIN_DESERT_DRY,
    TERRAIN_SAND_ACCENT,
    TERRAIN_BEACH_TROPICAL,
    TERRAIN_BEACH_PARK,
    TERRAIN_MOUNTAIN_RUGGED,
    TERRAIN_GRASS_COBBLESTONE,
    TERRAIN_GRASS_ACCENT,
    TERRAIN_RESIDENTIAL,
    TERRAIN_SNOW_RUGGED,
    TERRAIN_SNOW_FLAT,
    TERRAIN_FIELD,
    TERRAIN_ASPHALT,
    TERRAIN_CONCRETE,
    TERRAIN_CHINA,
    TERRAIN_ROCK_ACCENT,
    TERRAIN_URBAN,
    TERRAIN_NUM_CLASSES
};
extern const char* const TerrainClassNames[TERRAIN_NUM_CLASSES + 1];

class TerrainType : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(TerrainType, "TerrainType")

public:
    TerrainType() = default;

    const AsciiString& getName() const { return m_name; }
    const AsciiString& getTexture() const { return m_texture; }
    bool isBlendEdge() const { return m_blendEdgeTexture; }
    TerrainClass getClass() const { return static_cast<TerrainClass>(m_class); }
    bool getRestrictConstruction() const { return m_restrictConstruction; }
    TerrainType* friend_getNext() const { return m_next; }

    // The four fields of a "Terrain" block.
    static const FieldParse* fieldTable();

private:
    friend class TerrainTypeCollection;

    AsciiString m_name;
    AsciiString m_texture;
    bool m_blendEdgeTexture = false;
    int32_t m_class = TERRAIN_NONE;
    bool m_restrictConstruction = false;
    TerrainType* m_next = nullptr;
};

class TerrainTypeCollection : public SubsystemInterface {
public:
    static constexpr const char* DefaultTerrainName = "DefaultTerrain";

    // Installs itself as TheTerrainTypes while the slot is empty.
    TerrainTypeCollection();
    // Deletes every type; clears the slot when it points here.
    ~TerrainTypeCollection() override;

    // The first type of that name (case-sensitive); null when none.
    TerrainType* findTerrain(const AsciiString& name) const;
    // A new type at the front of the list, with the DefaultTerrain type's values when it exists.
    TerrainType* newTerrain(const AsciiString& name);

    // The newest type; follow friend_getNext for the others.
    TerrainType* firstTerrain() const { return m_terrainList; }

    // The "Terrain" block handler: the header word names the type (found, else made), the block's
    // fields go into it. Without TheTerrainTypes the block is skipped.
    static void parseTerrainDefinition(INI& ini);

private:
    TerrainType* m_terrainList = nullptr;
};
