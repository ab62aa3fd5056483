#pragma once
// The ground kinds of terrain textures ("ProjectData\INI\BodenDetail.ini"): lines "key = kind",
// ';' starting a comment, the kind one of "keins", "gras", "trockengras", "erde", "kies", "sand",
// "fels", "schnee", "asphalt" (numbers 0 to 8, any case). At most 512 entries with keys under 48
// characters; other lines are ignored. The render core's detail and rock layers read the kind of
// each texture class.
//
// Main thread only.

#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GroundDetailNames {
public:
    static constexpr std::size_t MAX_ENTRIES = 512;
    static constexpr std::size_t MAX_KEY = 47;
    static constexpr std::size_t MAX_LINE = 255;
    static constexpr const char* FILE_NAME = "ProjectData\\INI\\BodenDetail.ini";

    struct Entry {
        std::string key;
        int32_t kind = 0;
    };

    // Replaces the table with the entries of `text`.
    void parse(std::string_view text);
    // Reads FILE_NAME through the file system; the table stays empty without one or without the file.
    void load();
    // The kind of a texture file name (case-insensitive, first match); 0 when none.
    int32_t kindOf(std::string_view textureFile) const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// The ground-detail grid of the render core's detail and rock layers: per 72-pixel grid cell of the
// atlas, the kind of the class placed there with its atlas position modulo 64, and the mean colour
// of the class's tiles. Logs one "BODENDETAIL" line; answers the classes with a kind above 0.
int32_t buildGroundDetailGrid(const WorldHeightMap& map, const TerrainAtlas& atlas, const TileTable& tiles,
                              const GroundDetailNames& names, TerrainDetailTable& grid);
