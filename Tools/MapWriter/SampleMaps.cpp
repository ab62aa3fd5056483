#include "Tools/MapWriter/SampleMaps.h"

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/System/GameMath.h"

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

// Afternoon, with the lights of the default game data ("Data\INI\Default\GameData.ini"): only
// light 1 of the afternoon is set there; the others are dark.
void setAfternoonLights(MapWriter& map)
{
    MapWriter::Lights terrain{};
    MapWriter::Lights objects{};
    terrain[TIME_OF_DAY_AFTERNOON][0] = {
        {90 / 255.0f, 90 / 255.0f, 100 / 255.0f}, {200 / 255.0f, 195 / 255.0f, 180 / 255.0f}, {-0.8f, 0.4f, -0.45f}};
    objects[TIME_OF_DAY_AFTERNOON][0] = {
        {100 / 255.0f, 100 / 255.0f, 110 / 255.0f}, {210 / 255.0f, 205 / 255.0f, 190 / 255.0f}, {-0.8f, 0.4f, -0.45f}};
    map.setLights(terrain, objects);
    map.setGlobalLighting(3, TIME_OF_DAY_AFTERNOON);
}

// A level skirmish map as a person sees it: meadow everywhere under the afternoon light.
MapWriter skirmishLevelMap(int32_t playable)
{
    MapWriter map = levelMap(playable);
    map.addTextureClass("SampleMeadow");
    setAfternoonLights(map);
    return map;
}

} // namespace

namespace {

// Script parameters by type number.
ScriptParameterSpec parameter(int32_t type, int32_t value = 0, std::string text = {}, float real = 0.0f)
{
    return {type, value, real, std::move(text), {}};
}

constexpr int32_t P_INT = 0, P_REAL = 1, P_TEAM = 3, P_COUNTER = 4, P_FLAG = 5, P_COMPARISON = 6, P_WAYPOINT = 7,
                  P_BOOLEAN = 8, P_AREA = 9, P_TEXT = 10, P_PLAYER = 11, P_SUBROUTINE = 13, P_UNIT = 14,
                  P_OBJECT_TYPE = 15, P_SURFACES = 36, P_KIND = 27, P_ANGLE = 17, P_BUILDABLE = 35;

SidesListSpec twoSidesList()
{
    SidesListSpec sides;
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrHighland", "SampleBlue", true, "", "PlyrLowland"), {}},
                   {sideProperties("PlyrLowland", "SampleRed", false, "", "PlyrHighland"), {}}};
    sides.teams = {teamProperties("teamHighlandRaid", "PlyrHighland"),
                   teamProperties("teamLowlandGuard", "PlyrLowland")};
    return sides;
}

ScriptListSpec highlandScripts()
{
    ScriptSpec opening;
    opening.name = "Opening";
    opening.comment = "Sets up the raid";
    opening.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    opening.trueActions = {{1, "SET_FLAG", {parameter(P_FLAG, 0, "raidReady"), parameter(P_BOOLEAN, 1)}},
                           {2, "SET_COUNTER", {parameter(P_COUNTER, 0, "waves"), parameter(P_INT, 3)}}};
    ScriptSpec raid;
    raid.name = "Raid";
    raid.oneShot = false;
    raid.intervalSeconds = 5;
    raid.orConditions = {
        {{2, "FLAG", {parameter(P_FLAG, 0, "raidReady"), parameter(P_BOOLEAN, 1)}},
         {1, "COUNTER", {parameter(P_COUNTER, 0, "waves"), parameter(P_COMPARISON, 4), parameter(P_INT, 0)}}},
        {{7,
          "TEAM_INSIDE_AREA_PARTIALLY",
          {parameter(P_TEAM, 0, "teamLowlandGuard"), parameter(P_AREA, 0, "Ford"), parameter(P_SURFACES, 3)}}}};
    raid.trueActions = {{10, "CALL_SUBROUTINE", {parameter(P_SUBROUTINE, 0, "Regroup")}}};
    raid.falseActions = {{5, "NO_OP", {}}};
    ScriptSpec regroup;
    regroup.name = "Regroup";
    regroup.subroutine = true;
    regroup.active = false;
    regroup.trueActions = {{101, "DEBUG_STRING", {parameter(P_TEXT, 0, "regrouping")}}};
    // A wave every 1.5 seconds while waves are left: a millisecond timer, a counter counted down and
    // a subroutine that counts the waves sent; the screen dims to half for the battle.
    ScriptSpec arm;
    arm.name = "ArmWaves";
    arm.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    arm.trueActions = {
        {20, "SET_MILLISECOND_TIMER", {parameter(P_COUNTER, 0, "waveTimer"), parameter(P_REAL, 0, {}, 1.5f)}},
        {124,
         "CAMERA_FADE_MULTIPLY",
         {parameter(P_REAL, 0, {}, 1.0f), parameter(P_REAL, 0, {}, 0.5f), parameter(P_INT, 30), parameter(P_INT, 400),
          parameter(P_INT, 30)}}};
    ScriptSpec wave;
    wave.name = "Wave";
    wave.oneShot = false;
    wave.orConditions = {
        {{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "waveTimer")}},
         {1, "COUNTER", {parameter(P_COUNTER, 0, "waves"), parameter(P_COMPARISON, 4), parameter(P_INT, 0)}}}};
    wave.trueActions = {{16, "DECREMENT_COUNTER", {parameter(P_INT, 1), parameter(P_COUNTER, 0, "waves")}},
                        {6, "SET_TIMER", {parameter(P_COUNTER, 0, "waveTimer"), parameter(P_INT, 45)}},
                        {10, "CALL_SUBROUTINE", {parameter(P_SUBROUTINE, 0, "CountWave")}}};
    ScriptSpec countWave;
    countWave.name = "CountWave";
    countWave.subroutine = true;
    countWave.oneShot = false;
    countWave.trueActions = {{15, "INCREMENT_COUNTER", {parameter(P_INT, 1), parameter(P_COUNTER, 0, "wavesSent")}}};
    countWave.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    // Evaluated for every instance of the guard team, once a second.
    ScriptSpec guardWatch;
    guardWatch.name = "GuardWatch";
    guardWatch.oneShot = false;
    guardWatch.intervalSeconds = 1;
    guardWatch.orConditions = {
        {{7,
          "TEAM_INSIDE_AREA_PARTIALLY",
          {parameter(P_TEAM, 0, "teamLowlandGuard"), parameter(P_AREA, 0, "Ford"), parameter(P_SURFACES, 3)}}}};
    guardWatch.falseActions = {
        {15, "INCREMENT_COUNTER", {parameter(P_INT, 1), parameter(P_COUNTER, 0, "guardChecks")}}};
    // A scout lands at its post, which is revealed; the pond rises over five seconds, rovers can no
    // longer be built, and seven seconds later the side wins.
    ScriptSpec landing;
    landing.name = "Landing";
    landing.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    landing.trueActions = {{40,
                            "CREATE_NAMED_ON_TEAM_AT_WAYPOINT",
                            {parameter(P_UNIT, 0, "Scout1"), parameter(P_OBJECT_TYPE, 0, "SampleRover"),
                             parameter(P_TEAM, 0, "teamPlyrHighland"), parameter(P_WAYPOINT, 0, "ScoutPost")}},
                           {90,
                            "MAP_REVEAL_AT_WAYPOINT",
                            {parameter(P_WAYPOINT, 0, "ScoutPost"), parameter(P_REAL, 0, {}, 100.0f),
                             parameter(P_PLAYER, 0, "PlyrHighland")}},
                           {200,
                            "WATER_CHANGE_HEIGHT_OVER_TIME",
                            {parameter(P_AREA, 0, "Pond"), parameter(P_REAL, 0, {}, 30.0f),
                             parameter(P_REAL, 0, {}, 5.0f), parameter(P_REAL, 0, {}, 0.0f)}},
                           {211,
                            "TECHTREE_MODIFY_BUILDABILITY_OBJECT",
                            {parameter(P_OBJECT_TYPE, 0, "SampleRover"), parameter(P_BUILDABLE, 2)}},
                           {6, "SET_TIMER", {parameter(P_COUNTER, 0, "victoryTimer"), parameter(P_INT, 210)}}};
    ScriptSpec triumph;
    triumph.name = "Triumph";
    triumph.orConditions = {{{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "victoryTimer")}}}};
    triumph.trueActions = {{3, "VICTORY", {}}};
    return {{opening, raid, arm, wave, guardWatch, landing, triumph},
            {ScriptGroupSpec{"Tactics", true, true, {regroup, countWave}}}};
}

ScriptListSpec lowlandScripts()
{
    ScriptSpec watch;
    watch.name = "Watch";
    watch.easy = false;
    watch.orConditions = {
        {{26,
          "PLAYER_HAS_CREDITS",
          {parameter(P_INT, 500), parameter(P_COMPARISON, 3), parameter(P_PLAYER, 0, "PlyrLowland")}}}};
    watch.trueActions = {{100,
                          "SET_TREE_SWAY",
                          {parameter(P_ANGLE, 0, {}, 1.5707964f), parameter(P_ANGLE), parameter(P_ANGLE),
                           parameter(P_INT, 30), parameter(P_REAL, 0, {}, 0.25f)}}};
    return {{watch}, {}};
}

BuildEntrySpec structure(const std::string& name, float x, float y, float angle, bool built, int32_t rebuilds)
{
    BuildEntrySpec entry;
    entry.buildingName = name;
    entry.templateName = name;
    entry.location = {x, y, 0.0f};
    entry.angle = angle;
    entry.initiallyBuilt = built;
    entry.rebuilds = rebuilds;
    return entry;
}

// A skirmish list: build a structure of the side's build list first, keep an attack team in
// production and send each of its instances that has units hunting every ten seconds while the side
// has an enemy (asking for it makes the opponent choose one; the team condition makes the script run
// once for every instance, where a plain order would reach the first instance only).
ScriptListSpec skirmishList(const std::string& side, const std::string& structure)
{
    ScriptSpec build;
    build.name = "Build";
    build.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    build.trueActions = {{244, "SKIRMISH_BUILD_BUILDING", {parameter(P_OBJECT_TYPE, 0, structure)}}};
    ScriptSpec army;
    army.name = side + "Army";
    army.comment = "The attack team's production condition";
    army.oneShot = false;
    army.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    army.trueActions = {{5, "NO_OP", {}}};
    ScriptSpec attack;
    attack.name = "Attack";
    attack.oneShot = false;
    attack.intervalSeconds = 10;
    attack.orConditions = {
        {{26,
          "PLAYER_HAS_CREDITS",
          {parameter(P_INT, 0), parameter(P_COMPARISON, 1), parameter(P_PLAYER, 0, "<This Player's Enemy>")}},
         {10, "TEAM_HAS_UNITS", {parameter(P_TEAM, 0, "team" + side + "Attack")}}}};
    attack.trueActions = {{60, "TEAM_HUNT", {parameter(P_TEAM, 0, "team" + side + "Attack")}}};
    return {{build, army, attack}, {}};
}

// A side's attack team: rovers and troopers from the workshop, up to five teams at a time (a team
// held up on its way does not stop the next).
std::vector<ChunkDictionaryEntry> attackTeam(const std::string& side)
{
    std::vector<ChunkDictionaryEntry> team = teamProperties("team" + side + "Attack", side);
    team.insert(team.end(), {ChunkDictionaryEntry::string("teamUnitType1", "SampleRover"),
                             ChunkDictionaryEntry::integer("teamUnitMinCount1", 2),
                             ChunkDictionaryEntry::integer("teamUnitMaxCount1", 2),
                             ChunkDictionaryEntry::string("teamUnitType2", "SampleTrooper"),
                             ChunkDictionaryEntry::integer("teamUnitMinCount2", 3),
                             ChunkDictionaryEntry::integer("teamUnitMaxCount2", 3),
                             ChunkDictionaryEntry::integer("teamProductionPriority", 10),
                             ChunkDictionaryEntry::string("teamProductionCondition", side + "Army"),
                             ChunkDictionaryEntry::integer("teamMaxInstances", 5)});
    return team;
}

} // namespace

std::vector<std::string> names()
{
    return {"flat64", "ridge-lake", "bridge-river", "dam-break",  "two-sides", "script-demo",
            "duel",   "quad",       "roads",        "training01", "training02"};
}

MapWriter sampleMap(const std::string& name)
{
    if (name == "flat64")
        return flat64();
    if (name == "ridge-lake")
        return ridgeLake();
    if (name == "bridge-river")
        return bridgeRiver();
    if (name == "dam-break")
        return damBreak();
    if (name == "two-sides")
        return twoSides();
    if (name == "script-demo")
        return scriptDemo();
    if (name == "duel")
        return duel();
    if (name == "quad")
        return quad();
    if (name == "roads")
        return roads();
    if (name == "training01")
        return training01();
    if (name == "training02")
        return training02();
    throw std::invalid_argument("no sample map named \"" + name + "\"");
}

MapWriter flat64()
{
    MapWriter map = levelMap(64);
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    return map;
}

namespace {

// A skirmish map's start spot n (1-based) with its approach paths "Center<n>", "Flank<n>" and
// "Backdoor<n>": waypoints of those labels toward `toward`, the flank and backdoor to either side.
void addStart(MapWriter& map, int32_t n, float x, float y, float towardX, float towardY)
{
    const std::string number = std::to_string(n);
    map.addWaypoint({"Player_" + number + "_Start", x, y, {}, false});
    const float dx = (towardX - x) / 3.0f;
    const float dy = (towardY - y) / 3.0f;
    map.addWaypoint({"Center" + number, x + dx, y + dy, {"Center" + number}, false});
    map.addWaypoint({"Flank" + number, x + dx - dy, y + dy + dx, {"Flank" + number}, false});
    map.addWaypoint({"Backdoor" + number, x + dx + dy, y + dy - dx, {"Backdoor" + number}, false});
}

// The sides a skirmish map brings: the civilians and one computer side for each sample faction, whose
// skirmish scripts and build lists the computer players take.
SidesListSpec skirmishSidesList()
{
    SidesListSpec sides;
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrHighland", "SampleBlue", false, "", "PlyrLowland"), {}},
                   {sideProperties("PlyrLowland", "SampleRed", false, "", "PlyrHighland"), {}}};
    return sides;
}

// A supply yard: the skirmish maps' supply source.
void addWarehouse(MapWriter& map, float x, float y)
{
    map.addObject({"SampleSupplyYard", {x, y, GROUND * 0.625f}, 0.0f, 0, {}});
}

} // namespace

MapWriter duel()
{
    constexpr int32_t playable = 64;
    constexpr int32_t side = playable + 2 * BORDER;
    // Meadow with two ponds between the bases, north and south of the middle: cells x 28..36 and
    // y 10..16 (and their mirror image, y 48..54) sink to a shingle bed under water at height 10.
    constexpr int32_t pondRows[] = {10, 48};
    std::vector<uint8_t> heights(static_cast<std::size_t>(side * side), GROUND);
    for (const int32_t y0 : pondRows)
        for (int32_t y = y0; y <= y0 + 6; ++y)
            for (int32_t x = 28; x <= 36; ++x)
                heights[static_cast<std::size_t>((y + BORDER) * side + x + BORDER)] = 0;
    MapWriter map;
    map.setHeights(side, side, BORDER, std::move(heights));
    map.addTextureClass("SampleMeadow");
    const int32_t shingle = map.addTextureClass("SampleShingle");
    for (const int32_t y0 : pondRows) {
        map.setTextureClass(shingle, 27 + BORDER, y0 - 1 + BORDER, 38 + BORDER, y0 + 8 + BORDER);
        MapWriter::Trigger pond;
        pond.name = y0 < playable / 2 ? "NorthPond" : "SouthPond";
        pond.id = y0 < playable / 2 ? 1 : 2;
        pond.water = true;
        const int32_t low = y0 * 10 - 5;
        const int32_t high = (y0 + 6) * 10 + 5;
        pond.points = {{275, low, 10}, {365, low, 10}, {365, high, 10}, {275, high, 10}};
        map.addTrigger(pond);
    }
    setAfternoonLights(map);
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    map.setSidesList(skirmishSidesList());
    addStart(map, 1, 160.0f, 320.0f, 480.0f, 320.0f);
    addStart(map, 2, 480.0f, 320.0f, 160.0f, 320.0f);
    addWarehouse(map, 250.0f, 220.0f);
    addWarehouse(map, 390.0f, 420.0f);
    addWarehouse(map, 320.0f, 320.0f);
    // Groves in the corners, by the ponds and on the west and east edges, each tree mirrored
    // through the middle of the map so that neither side's ground is favoured.
    const std::pair<float, float> trees[] = {{90.0f, 90.0f},   {112.0f, 100.0f}, {96.0f, 122.0f},  {130.0f, 84.0f},
                                             {540.0f, 96.0f},  {562.0f, 128.0f}, {250.0f, 118.0f}, {256.0f, 146.0f},
                                             {392.0f, 150.0f}, {40.0f, 200.0f}};
    for (const auto& [x, y] : trees) {
        map.addObject({"SampleTree", {x, y, GROUND * 0.625f}, 0.0f, 0, {}});
        map.addObject({"SampleTree", {640.0f - x, 640.0f - y, GROUND * 0.625f}, 0.0f, 0, {}});
    }
    return map;
}

MapWriter quad()
{
    MapWriter map = skirmishLevelMap(64);
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    map.setSidesList(skirmishSidesList());
    addStart(map, 1, 150.0f, 150.0f, 320.0f, 320.0f);
    addStart(map, 2, 490.0f, 490.0f, 320.0f, 320.0f);
    addStart(map, 3, 490.0f, 150.0f, 320.0f, 320.0f);
    addStart(map, 4, 150.0f, 490.0f, 320.0f, 320.0f);
    addWarehouse(map, 320.0f, 320.0f);
    addWarehouse(map, 320.0f, 150.0f);
    addWarehouse(map, 320.0f, 490.0f);
    addWarehouse(map, 150.0f, 320.0f);
    addWarehouse(map, 490.0f, 320.0f);
    // A neutral derrick on each diagonal between a start and the middle, for the first to take it over.
    for (const auto& [x, y] :
         {std::pair{235.0f, 235.0f}, std::pair{405.0f, 405.0f}, std::pair{405.0f, 235.0f}, std::pair{235.0f, 405.0f}})
        map.addObject({"SampleDerrick", {x, y, GROUND * 0.625f}, 0.0f, 0, {}});
    return map;
}

MapWriter big512()
{
    constexpr int32_t side = 512;
    std::vector<uint8_t> heights(static_cast<std::size_t>(side * side));
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            heights[static_cast<std::size_t>(y * side + x)] = static_cast<uint8_t>((7 * x + 3 * y) % 256);
    MapWriter map;
    map.setHeights(side, side, BORDER, std::move(heights));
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
    map.setSidesList(skirmishSidesList());
    // Texture classes named after the sample terrain types: meadow, scree on the ridge (it
    // restricts construction) and shingle round the lake.
    map.addTextureClass("SampleMeadow");
    const int32_t scree = map.addTextureClass("SampleScree");
    for (const auto& [y0, y1] : {std::pair{0, 16 + BORDER}, std::pair{20 + BORDER, side}})
        map.setTextureClass(scree, 18 + BORDER, y0, 20 + BORDER, y1);
    map.setTextureClass(map.addTextureClass("SampleShingle"), BORDER, BORDER, 10 + BORDER, 10 + BORDER);
    // The shingle blends into the meadow along its east and north edges (shingle tile 8, so blend
    // index 32; its opaque corners are those on the shingle's side).
    WorldHeightMap::BlendedTile east;
    east.blendIndex = 32;
    east.horiz = 1;
    east.inverted = WorldHeightMap::INVERTED_MASK;
    WorldHeightMap::BlendedTile north = east;
    north.horiz = 0;
    north.vert = 1;
    const int32_t eastBlend = map.addBlendedTile(east);
    const int32_t northBlend = map.addBlendedTile(north);
    for (int32_t i = BORDER; i < 10 + BORDER; ++i) {
        map.setBlend(10 + BORDER, i, eastBlend);
        map.setBlend(i, 10 + BORDER, northBlend);
    }
    // Two three-way cells on the meadow east of the ridge: the scree blends in from the west and
    // the shingle, as their third layer, from the south (scree tile 4, blend index 16).
    WorldHeightMap::BlendedTile screeEast = east;
    screeEast.blendIndex = 16;
    const int32_t screeBlend = map.addBlendedTile(screeEast);
    for (int32_t y = 8 + BORDER; y < 10 + BORDER; ++y) {
        map.setBlend(20 + BORDER, y, screeBlend);
        map.setExtraBlend(20 + BORDER, y, northBlend);
    }
    setAfternoonLights(map);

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
    // A skirmish's two start spots, one on each bank of the ridge.
    map.addWaypoint({"Player_1_Start", 90.0f, 230.0f, {}, false});
    map.addWaypoint({"Player_2_Start", 300.0f, 230.0f, {}, false});
    // A lane through the gap in the ridge and two lamps either side of it (set above the ground:
    // their height below zero).
    map.addObject({"SampleLane", {100.0f, 180.0f, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT1, {}});
    map.addObject({"SampleLane", {300.0f, 180.0f, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT2, {}});
    const auto lamp = [&map](float x, float y, int32_t diffuse) {
        map.addObject({"Light",
                       {x, y, -1.0f},
                       0.0f,
                       0,
                       {ChunkDictionaryEntry::real("lightHeightAboveTerrain", 15.0f),
                        ChunkDictionaryEntry::integer("lightAmbientColor", 0x000000),
                        ChunkDictionaryEntry::integer("lightDiffuseColor", diffuse),
                        ChunkDictionaryEntry::real("lightInnerRadius", 20.0f),
                        ChunkDictionaryEntry::real("lightOuterRadius", 60.0f)}});
    };
    lamp(150.0f, 150.0f, 0xFFC080);
    lamp(250.0f, 210.0f, 0x80A0FF);
    // A foot bridge across the lake's north-east corner.
    map.addRoadBridge("SampleFootBridge", 10.0f, 100.0f, 100.0f, 10.0f);
    return map;
}

namespace {

// 40 x 40 cells of ground with a river bed across x cells 16..23 under the water area "River".
MapWriter riverGround()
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
    // A river: its banks run from the south edge (points 1 and 0) to the north (2 and 3).
    river.river = true;
    river.riverStart = 0;
    river.points = {{160, 0, 5}, {240, 0, 5}, {240, 400, 5}, {160, 400, 5}};
    map.addTrigger(river);
    return map;
}

} // namespace

MapWriter bridgeRiver()
{
    MapWriter map = riverGround();
    map.addObject({"StoneSpan", {200.0f, 300.0f, 12.5f}, 0.0f, 0, {}});
    map.addRoadBridge("WoodBridge", 140.0f, 100.0f, 260.0f, 100.0f);
    return map;
}

MapWriter damBreak(DamPath path)
{
    MapWriter map = riverGround();
    map.addObject({"DamWave", {200.0f, 360.0f, 0.0f}, 0.0f, 0, {}});
    const int32_t first = map.addWaypoint({"WaveGuide1", 200.0f, 360.0f});
    const int32_t second = map.addWaypoint({"WaveGuide2", 200.0f, 200.0f});
    const int32_t third = map.addWaypoint({"WaveGuide3", 200.0f, 40.0f});
    map.addLink(first, second);
    map.addLink(second, third);
    if (path == DamPath::CYCLIC)
        map.addLink(third, first);
    if (path == DamPath::BRANCHING)
        map.addLink(second, map.addWaypoint({"WaveGuideSpill", 320.0f, 200.0f}));
    map.addRoadBridge("WoodBridge", 140.0f, 260.0f, 260.0f, 260.0f);
    return map;
}

MapWriter roads()
{
    // 40 x 40 cells of flat ground; every joint below lies on whole units.
    MapWriter map = levelMap(40);
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    const auto road = [&map](const char* type, float x1, float y1, float x2, float y2, int32_t flags2 = 0) {
        map.addObject({type, {x1, y1, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT1, {}});
        map.addObject({type, {x2, y2, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT2 | flags2, {}});
    };
    // A tee: a straight lane along y = 60 with a branch north at x = 100.
    road("SampleLane", 40.0f, 60.0f, 100.0f, 60.0f);
    road("SampleLane", 100.0f, 60.0f, 160.0f, 60.0f);
    road("SampleLane", 100.0f, 60.0f, 100.0f, 120.0f);
    // A Y: three arms 120 degrees apart round (300, 80).
    road("SampleLane", 300.0f, 80.0f, 300.0f, 140.0f);
    road("SampleLane", 300.0f, 80.0f, 248.0f, 50.0f);
    road("SampleLane", 300.0f, 80.0f, 352.0f, 50.0f);
    // A right-angle curve at (100, 300).
    road("SampleLane", 40.0f, 300.0f, 100.0f, 300.0f);
    road("SampleLane", 100.0f, 300.0f, 100.0f, 360.0f);
    // A four-way crossing at (300, 300).
    road("SampleLane", 240.0f, 300.0f, 300.0f, 300.0f);
    road("SampleLane", 300.0f, 300.0f, 360.0f, 300.0f);
    road("SampleLane", 300.0f, 240.0f, 300.0f, 300.0f);
    road("SampleLane", 300.0f, 300.0f, 300.0f, 360.0f);
    // A track of another type joining the tee's lane from the south (its end flagged to join).
    road("SampleTrack", 130.0f, 10.0f, 130.0f, 60.0f, 0x80);
    return map;
}

namespace {

MapWriter twoSidesGround(MapWriter map)
{
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    map.setSidesList(twoSidesList());
    return map;
}

// An object that stands on the level ground (raw 20) and belongs to the team.
void addOwned(MapWriter& map, const char* type, const char* team, float x, float y, float angle)
{
    map.addObject({type, {x, y, GROUND * 0.625f}, angle, 0, {ChunkDictionaryEntry::string("originalOwner", team)}});
}

} // namespace

MapWriter twoSides()
{
    MapWriter map = twoSidesGround(skirmishLevelMap(40));
    // Both sides' forces face each other across the middle of the map between two groves: each
    // side's workshop with rovers and troopers in front of it.
    addOwned(map, "SampleWorkshop", "teamPlyrHighland", 110.0f, 200.0f, 0.0f);
    addOwned(map, "SampleRover", "teamPlyrHighland", 170.0f, 175.0f, 0.0f);
    addOwned(map, "SampleRover", "teamPlyrHighland", 170.0f, 225.0f, 0.0f);
    addOwned(map, "SampleTrooper", "teamPlyrHighland", 190.0f, 195.0f, 0.0f);
    addOwned(map, "SampleTrooper", "teamPlyrHighland", 190.0f, 210.0f, 0.0f);
    addOwned(map, "SampleWorkshop", "teamPlyrLowland", 290.0f, 200.0f, PI);
    addOwned(map, "SampleRover", "teamPlyrLowland", 230.0f, 175.0f, PI);
    addOwned(map, "SampleRover", "teamPlyrLowland", 230.0f, 225.0f, PI);
    addOwned(map, "SampleTrooper", "teamPlyrLowland", 210.0f, 195.0f, PI);
    addOwned(map, "SampleTrooper", "teamPlyrLowland", 210.0f, 210.0f, PI);
    for (const auto& [x, y] : {std::pair{185.0f, 130.0f}, std::pair{200.0f, 120.0f}, std::pair{215.0f, 135.0f},
                               std::pair{185.0f, 270.0f}, std::pair{200.0f, 280.0f}, std::pair{215.0f, 265.0f}})
        map.addObject({"SampleTree", {x, y, 0.0f}, 0.0f, 0, {}});
    return map;
}

MapWriter scriptDemo()
{
    MapWriter map = twoSidesGround(levelMap(40));
    SidesListSpec sides = twoSidesList();
    BuildEntrySpec mill = structure("HighlandMill", 160.0f, 140.0f, 1.5707964f, false, -1);
    mill.script = "OnMillBuilt";
    mill.health = 80;
    mill.mapFlag2 = true;
    mill.mapFlag3 = false;
    sides.sides[1].buildList = {structure("HighlandHall", 120.0f, 140.0f, 0.0f, true, 1), mill};
    sides.sides[2].buildList = {structure("LowlandKeep", 280.0f, 260.0f, PI, true, 0)};
    // A reinforcement team: a cargo plane flies two troopers in from the west edge and drops them
    // near the highland hall, called in by the highland side's first frame.
    sides.teams.push_back(teamProperties("teamHighlandCargo", "PlyrHighland"));
    sides.teams.back().insert(sides.teams.back().end(),
                              {ChunkDictionaryEntry::string("teamUnitType1", "SampleTrooper"),
                               ChunkDictionaryEntry::integer("teamUnitMinCount1", 1),
                               ChunkDictionaryEntry::integer("teamUnitMaxCount1", 2),
                               ChunkDictionaryEntry::string("teamTransport", "SampleCargoPlane"),
                               ChunkDictionaryEntry::string("teamReinforcementOrigin", "CargoEntry")});
    ScriptListSpec highland = highlandScripts();
    ScriptSpec cargo;
    cargo.name = "CallCargo";
    cargo.comment = "A cargo plane brings two troopers";
    cargo.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    cargo.trueActions = {{34,
                          "CREATE_REINFORCEMENT_TEAM",
                          {parameter(P_TEAM, 0, "teamHighlandCargo"), parameter(P_WAYPOINT, 0, "CargoDrop")}}};
    highland.scripts.push_back(cargo);
    sides.scriptLists = {ScriptListSpec{}, highland, lowlandScripts()};
    map.setSidesList(std::move(sides));
    MapWriter::Trigger ford;
    ford.name = "Ford";
    ford.id = 1;
    ford.points = {{180, 180, 0}, {220, 180, 0}, {220, 220, 0}, {180, 220, 0}};
    map.addTrigger(ford);
    MapWriter::Trigger pond;
    pond.name = "Pond";
    pond.id = 2;
    pond.water = true;
    pond.points = {{40, 300, 5}, {120, 300, 5}, {120, 380, 5}, {40, 380, 5}};
    map.addTrigger(pond);
    map.addWaypoint({"ScoutPost", 140.0f, 200.0f});
    map.addWaypoint({"CargoEntry", 10.0f, 100.0f});
    map.addWaypoint({"CargoDrop", 220.0f, 100.0f});
    return map;
}

namespace {

// A training mission: the person's side wins once one of its units stands in the objective area;
// the opponent's side guards its waypoint from the first frame and, with `huntAfterFrames` above 0,
// hunts that many frames later.
void setTrainingScripts(MapWriter& map, const char* objective, const char* guardPost, int32_t huntAfterFrames)
{
    SidesListSpec sides = twoSidesList();
    ScriptSpec goal;
    goal.name = "Objective";
    goal.comment = "A unit reaches the objective";
    goal.orConditions = {
        {{7,
          "TEAM_INSIDE_AREA_PARTIALLY",
          {parameter(P_TEAM, 0, "teamPlyrHighland"), parameter(P_AREA, 0, objective), parameter(P_SURFACES, 3)}}}};
    goal.trueActions = {{3, "VICTORY", {}}};
    ScriptSpec guard;
    guard.name = "Guard";
    guard.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    guard.trueActions = {
        {202, "TEAM_GUARD_POSITION", {parameter(P_TEAM, 0, "teamPlyrLowland"), parameter(P_WAYPOINT, 0, guardPost)}}};
    ScriptListSpec opponent{{guard}, {}};
    if (huntAfterFrames > 0) {
        opponent.scripts[0].trueActions.push_back(
            {6, "SET_TIMER", {parameter(P_COUNTER, 0, "huntTimer"), parameter(P_INT, huntAfterFrames)}});
        ScriptSpec hunt;
        hunt.name = "Hunt";
        hunt.orConditions = {{{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "huntTimer")}}}};
        hunt.trueActions = {{60, "TEAM_HUNT", {parameter(P_TEAM, 0, "teamPlyrLowland")}}};
        opponent.scripts.push_back(hunt);
    }
    sides.scriptLists = {ScriptListSpec{}, ScriptListSpec{{goal}, {}}, opponent};
    map.setSidesList(std::move(sides));
}

void addArea(MapWriter& map, const char* name, int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    MapWriter::Trigger area;
    area.name = name;
    area.id = id;
    area.points = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    map.addTrigger(area);
}

} // namespace

MapWriter training01()
{
    MapWriter map = twoSidesGround(skirmishLevelMap(40));
    setTrainingScripts(map, "Outpost", "KeepGate", 0);
    addOwned(map, "SampleRover", "teamPlyrHighland", 60.0f, 180.0f, 0.0f);
    addOwned(map, "SampleRover", "teamPlyrHighland", 60.0f, 220.0f, 0.0f);
    addOwned(map, "SampleTrooper", "teamPlyrHighland", 80.0f, 190.0f, 0.0f);
    addOwned(map, "SampleTrooper", "teamPlyrHighland", 80.0f, 210.0f, 0.0f);
    addOwned(map, "SampleWorkshop", "teamPlyrLowland", 340.0f, 340.0f, PI);
    addOwned(map, "SampleTrooper", "teamPlyrLowland", 300.0f, 310.0f, PI);
    addOwned(map, "SampleTrooper", "teamPlyrLowland", 300.0f, 330.0f, PI);
    addArea(map, "Outpost", 1, 180, 40, 240, 100);
    map.addWaypoint({"KeepGate", 300.0f, 320.0f});
    // The camera starts between the player's units and the objective.
    map.addWaypoint({"InitialCameraPosition", 145.0f, 135.0f});
    for (const auto& [x, y] : {std::pair{150.0f, 260.0f}, std::pair{165.0f, 275.0f}, std::pair{140.0f, 285.0f}})
        map.addObject({"SampleTree", {x, y, 0.0f}, 0.0f, 0, {}});
    return map;
}

MapWriter training02()
{
    MapWriter map = twoSidesGround(skirmishLevelMap(40));
    setTrainingScripts(map, "Crossing", "FordGuard", 3600);
    addOwned(map, "SampleRover", "teamPlyrHighland", 60.0f, 60.0f, 1.5707964f);
    addOwned(map, "SampleRover", "teamPlyrHighland", 90.0f, 60.0f, 1.5707964f);
    addOwned(map, "SampleTrooper", "teamPlyrHighland", 70.0f, 85.0f, 1.5707964f);
    addOwned(map, "SampleTrooper", "teamPlyrHighland", 85.0f, 85.0f, 1.5707964f);
    addOwned(map, "SampleWorkshop", "teamPlyrLowland", 350.0f, 200.0f, PI);
    addOwned(map, "SampleRover", "teamPlyrLowland", 300.0f, 180.0f, PI);
    addOwned(map, "SampleRover", "teamPlyrLowland", 300.0f, 220.0f, PI);
    addArea(map, "Crossing", 1, 60, 300, 120, 360);
    map.addWaypoint({"FordGuard", 300.0f, 200.0f});
    map.addWaypoint({"InitialCameraPosition", 80.0f, 200.0f});
    for (const auto& [x, y] : {std::pair{200.0f, 120.0f}, std::pair{215.0f, 135.0f}, std::pair{190.0f, 280.0f}})
        map.addObject({"SampleTree", {x, y, 0.0f}, 0.0f, 0, {}});
    return map;
}

MapWriter railTracks()
{
    MapWriter map = levelMap(64);
    map.setWorldInfo({ChunkDictionaryEntry::integer("weather", 0)});
    const auto chain = [&map](const std::vector<MapWriter::Waypoint>& points, bool loop) {
        std::vector<int32_t> ids;
        for (const MapWriter::Waypoint& point : points)
            ids.push_back(map.addWaypoint(point));
        for (std::size_t i = 0; i + 1 < ids.size(); ++i)
            map.addLink(ids[i], ids[i + 1]);
        if (loop)
            map.addLink(ids.back(), ids.front());
    };
    chain({{"Loop1", 100.0f, 100.0f},
           {"Loop2", 500.0f, 100.0f},
           {"Loop3Station", 500.0f, 300.0f},
           {"Loop4Tunnel", 100.0f, 300.0f}},
          true);
    chain({{"Line1", 60.0f, 500.0f},
           {"Line2Disembark", 200.0f, 500.0f},
           {"Line3PingPong", 400.0f, 500.0f},
           {"Line4", 580.0f, 500.0f}},
          false);
    chain({{"TrainStart01", 560.0f, 80.0f}, {"TrainEnd01", 560.0f, 400.0f}}, false);
    chain({{"TrainStart02", 600.0f, 400.0f}, {"TrainEnd02", 600.0f, 80.0f}}, false);
    map.addWaypoint({"TrainStart03", 620.0f, 60.0f});
    chain({{"TrainStart04", 580.0f, 420.0f}, {"TrainEnd04", 580.0f, 60.0f}}, false);
    return map;
}

std::string skirmishScripts()
{
    SkirmishScriptsSpec file;
    file.scriptLists = {skirmishList("PlyrHighland", "SampleSupplyCenter"),
                        skirmishList("PlyrLowland", "SampleSupplyCenter")};
    file.playerNames = {"PlyrHighland", "PlyrLowland"};
    // Each side's own default team comes first, so that a computer player taking the side gets one.
    file.teams = {teamProperties("teamPlyrHighland", "PlyrHighland"), teamProperties("teamPlyrLowland", "PlyrLowland"),
                  attackTeam("PlyrHighland"), attackTeam("PlyrLowland")};
    return writeSkirmishScripts(file);
}

// The end of a match for the local player: his alliance won, his alliance lost, or he alone is out
// while his allies play on.
std::string multiplayerScripts()
{
    const auto ending = [](const char* name, const char* comment, ScriptElementSpec condition,
                           ScriptElementSpec action) {
        ScriptSpec script;
        script.name = name;
        script.comment = comment;
        script.orConditions = {{std::move(condition)}};
        script.trueActions = {std::move(action)};
        return script;
    };
    const ScriptSpec victory = ending("MultiplayerVictory", "The local player's alliance has won",
                                      {43, "MULTIPLAYER_ALLIED_VICTORY", {}}, {3, "VICTORY", {}});
    const ScriptSpec defeat = ending("MultiplayerDefeat", "The local player's alliance is defeated",
                                     {44, "MULTIPLAYER_ALLIED_DEFEAT", {}}, {4, "DEFEAT", {}});
    const ScriptSpec localDefeat = ending("MultiplayerLocalDefeat", "The local player is out; his allies play on",
                                          {45, "MULTIPLAYER_PLAYER_DEFEAT", {}}, {295, "LOCALDEFEAT", {}});
    ChunkFileWriter out;
    writePlayerScriptsList(out, {ScriptListSpec{{victory, defeat, localDefeat}, {}}});
    return out.finish();
}

} // namespace SampleMaps
