/*
 * Keeps the ground texture types in a linked list owned by the collection and fills them from
 * "Terrain" blocks. The block handler looks the name up through TheTerrainTypes, makes a type when
 * there is none, and hands it to the field table. Unlike a road block, a repeated name is no
 * error: the later block overwrites the fields it mentions and leaves the rest.
 */
#include "GameEngine/Common/INI/TerrainType.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"

#include <cstddef>

// The position of a name is its TerrainClass value, so both lists must change together: "DIRT" is
// entry 13, as is TERRAIN_DIRT. The null entry ends name lookups.
const char* const TerrainClassNames[TERRAIN_NUM_CLASSES + 1] = {
    "NONE",
    "DESERT_1",
    "DESERT_2",
    "DESERT_3",
    "EASTERN_EUROPE_1",
    "EASTERN_EUROPE_2",
    "EASTERN_EUROPE_3",
    "SWISS_1",
    "SWISS_2",
    "SWISS_3",
    "SNOW_1",
    "SNOW_2",
    "SNOW_3",
    "DIRT",
    "GRASS",
    "TRANSITION",
    "ROCK",
    "SAND",
    "CLIFF",
    "WOOD",
    "BLEND_EDGE",
    "DESERT_LIVE",
    "DESERT_DRY",
    "SAND_ACCENT",
    "BEACH_TROPICAL",
    "BEACH_PARK",
    "MOUNTAIN_RUGGED",
    "GRASS_COBBLESTONE",
    "GRASS_ACCENT",
    "RESIDENTIAL",
    "SNOW_RUGGED",
    "SNOW_FLAT",
    "FIELD",
    "ASPHALT",
    "CONCRETE",
    "CHINA",
    "ROCK_ACCENT",
    "URBAN",
    nullptr,
};

const FieldParse* TerrainType::fieldTable()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The class name is stored as its index in TerrainClassNames, which getClass casts back to the
    // enum.
    static const FieldParse table[] = {
        {"Texture", INI::parseAsciiString, nullptr, static_cast<int32_t>(offsetof(TerrainType, m_texture))},
        {"BlendEdges", INI::parseBool, nullptr, static_cast<int32_t>(offsetof(TerrainType, m_blendEdgeTexture))},
        {"Class", INI::parseNameIndex, TerrainClassNames, static_cast<int32_t>(offsetof(TerrainType, m_class))},
        {"RestrictConstruction", INI::parseBool, nullptr,
         static_cast<int32_t>(offsetof(TerrainType, m_restrictConstruction))},
        {nullptr, nullptr, nullptr, 0},
    };
#pragma GCC diagnostic pop
    return table;
}

TerrainTypeCollection::TerrainTypeCollection()
{
    if (TheTerrainTypes == nullptr)
        TheTerrainTypes = this;
}

TerrainTypeCollection::~TerrainTypeCollection()
{
    while (m_terrainList != nullptr) {
        // Read before the delete, as the link lives in the node being freed.
        TerrainType* next = m_terrainList->m_next;
        delete m_terrainList;
        m_terrainList = next;
    }
    clearSingleton(TheTerrainTypes, this);
}

TerrainType* TerrainTypeCollection::findTerrain(const AsciiString& name) const
{
    for (TerrainType* type = m_terrainList; type != nullptr; type = type->m_next)
        if (type->m_name == name)
            return type;
    return nullptr;
}

TerrainType* TerrainTypeCollection::newTerrain(const AsciiString& name)
{
    auto* type = new TerrainType;
    // Copied once, at creation: changing DefaultTerrain later does not reach types that already
    // exist. The first DefaultTerrain finds no defaults and keeps the member initializers.
    if (const TerrainType* defaults = findTerrain(DefaultTerrainName)) {
        type->m_texture = defaults->m_texture;
        type->m_blendEdgeTexture = defaults->m_blendEdgeTexture;
        type->m_class = defaults->m_class;
        type->m_restrictConstruction = defaults->m_restrictConstruction;
    }
    type->m_name = name;
    type->m_next = m_terrainList;
    m_terrainList = type;
    return type;
}

void TerrainTypeCollection::parseTerrainDefinition(INI& ini)
{
    const AsciiString name = ini.nextToken();
    if (TheTerrainTypes == nullptr) {
        skipBlock(ini, "Terrain");
        return;
    }
    // Searching first keeps names unique in the list, since newTerrain does not check for
    // duplicates.
    TerrainType* type = TheTerrainTypes->findTerrain(name);
    if (type == nullptr)
        type = TheTerrainTypes->newTerrain(name);
    ini.parseFields(type, TerrainType::fieldTable());
}
