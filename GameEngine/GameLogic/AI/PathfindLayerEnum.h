#pragma once
// Path layers: 1 the ground, 2..14 one per bridge (15 when those are taken), 15 wall tops.

#include <cstdint>

enum PathfindLayerEnum : int32_t {
    LAYER_INVALID = 0,
    LAYER_GROUND = 1,
    LAYER_TOP = 2,
    LAYER_LAST = 15,
    LAYER_WALL = 15,
    LAYER_COUNT = 16,
};
