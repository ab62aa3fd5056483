#pragma once
// The terrain lighting the terrain tests draw under: light 0 straight above with grey ambient and
// diffuse parts, lights 1 and 2 off, one global light.
#include "GameEngine/Common/INI/GlobalData.h"

namespace Tests {

inline void lightTerrainFromAbove(GlobalData& global, float ambient, float diffuse)
{
    global.currentTerrainLighting[0].ambient = {ambient, ambient, ambient};
    global.currentTerrainLighting[0].diffuse = {diffuse, diffuse, diffuse};
    global.currentTerrainLighting[0].lightPos = {0.0f, 0.0f, -1.0f};
    for (int i = 1; i < 3; ++i)
        global.currentTerrainLighting[i] = TerrainLighting{};
    global.numberGlobalLights = 1;
}

} // namespace Tests
