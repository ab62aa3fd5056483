#pragma once
// What the shell's map lists give a map preview window (as its user data) for the device's map
// preview drawing: the map's extent and the preview points of its technology buildings and supply
// sources, relative to the window's position.

#include "GameEngine/Common/System/GameType.h"

#include <vector>

struct MapPreviewEntry {
    float extentWidth = 0.0f; // world units
    float extentHeight = 0.0f;
    std::vector<ICoord2D> techPositions;
    std::vector<ICoord2D> supplyPositions;
};
