#include "Tools/MapWriter/SampleMaps.h"

#include <stdexcept>
#include <utility>

namespace SampleMaps {

namespace {

constexpr int32_t BORDER = 4;
constexpr uint8_t GROUND = 20;

MapWriter levelMap(int32_t playable)
{
    MapWriter map;
    const int32_t side = playable + 2 * BORDER;
    map.setHeights(side, side, BORDER, std::vector<uint8_t>(static_cast<std::size_t>(side * side), GROUND));
    return map;
}

} // namespace

std::vector<std::string> names() { return {"flat64", "ridge-lake", "bridge-river"}; }

MapWriter sampleMap(const std::string& name)
{
    if (name == "flat64")
        return flat64();
    if (name == "ridge-lake")
        return ridgeLake();
    if (name == "bridge-river")
        return bridgeRiver();
    throw std::invalid_argument("no sample map named \"" + name + "\"");
}

MapWriter flat64()
{
    MapWriter map = levelMap(64);
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    return map;
}

MapWriter ridgeLake()
{
    const int32_t playable = 40;
    const int32_t side = playable + 2 * BORDER;
    std::vector<uint8_t> heights(static_cast<std::size_t>(side * side), GROUND);
    const auto at = [&](int32_t x, int32_t y) -> uint8_t& {
        return heights[static_cast<std::size_t>((y + BORDER) * side + x + BORDER)];
    };
    for (int32_t y = -BORDER; y < playable + BORDER; ++y)
        for (int32_t x = 18; x <= 19; ++x)
            if (y < 16 || y > 19)
                at(x, y) = 160;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            at(x, y) = 0;
    MapWriter map;
    map.setHeights(side, side, BORDER, std::move(heights));
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    // Texture classes named after the sample terrain types: meadow, scree on the ridge (it
    // restricts construction) and shingle round the lake.
    map.addTextureClass("SampleMeadow");
    const int32_t scree = map.addTextureClass("SampleScree");
    for (const auto& [y0, y1] : {std::pair{0, 16 + BORDER}, std::pair{20 + BORDER, side}})
        map.setTextureClass(scree, 18 + BORDER, y0, 20 + BORDER, y1);
    map.setTextureClass(map.addTextureClass("SampleShingle"), BORDER, BORDER, 10 + BORDER, 10 + BORDER);

    MapWriter::Trigger lake;
    lake.name = "Lake";
    lake.id = 1;
    lake.water = true;
    lake.points = {{0, 0, 10}, {80, 0, 10}, {80, 80, 10}, {0, 80, 10}};
    map.addTrigger(lake);
    MapWriter::Trigger west;
    west.name = "WestBank";
    west.id = 2;
    west.points = {{0, 0, 0}, {170, 0, 0}, {170, 400, 0}, {0, 400, 0}};
    map.addTrigger(west);

    const int32_t a1 = map.addWaypoint({"Alpha1", 100.0f, 300.0f, {"Alpha"}, false});
    const int32_t a2 = map.addWaypoint({"Alpha2", 185.0f, 175.0f, {"Alpha"}, false});
    const int32_t a3 = map.addWaypoint({"Alpha3", 300.0f, 175.0f, {"Alpha", "Beta"}, false});
    const int32_t b1 = map.addWaypoint({"Beta1", 300.0f, 350.0f, {"Beta"}, true});
    map.addLink(a1, a2);
    map.addLink(a2, a3);
    map.addLink(b1, a3);
    return map;
}

MapWriter bridgeRiver()
{
    const int32_t playable = 40;
    const int32_t side = playable + 2 * BORDER;
    std::vector<uint8_t> heights(static_cast<std::size_t>(side * side), GROUND);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 16 + BORDER; x <= 23 + BORDER; ++x)
            heights[static_cast<std::size_t>(y * side + x)] = 0;
    MapWriter map;
    map.setHeights(side, side, BORDER, std::move(heights));
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    MapWriter::Trigger river;
    river.name = "River";
    river.id = 1;
    river.water = true;
    river.points = {{160, 0, 5}, {240, 0, 5}, {240, 400, 5}, {160, 400, 5}};
    map.addTrigger(river);
    map.addObject({"StoneSpan", {200.0f, 300.0f, 12.5f}, 0.0f, 0, {}});
    map.addRoadBridge("WoodBridge", 140.0f, 100.0f, 260.0f, 100.0f);
    return map;
}

} // namespace SampleMaps
