#pragma once
// Plain value types shared by the engine's layers: object and drawable ids, coordinates, boxes,
// ranges and colours. Saves, replays and peers carry them field by field: every field is 4 bytes,
// in the order declared here.

#include "GameEngine/Common/System/Coord.h"

#include <cstdint>

// Object and drawable identifiers; 0 means none.
enum ObjectID : uint32_t { INVALID_ID = 0 };
enum DrawableID : uint32_t { INVALID_DRAWABLE_ID = 0 };

// A position in the map plane, world units.
struct Coord2D {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Coord2D&) const = default;
};

struct ICoord2D {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ICoord2D&) const = default;
};

struct ICoord3D {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const ICoord3D&) const = default;
};

// Boxes: low corner, then high corner.
struct Region2D {
    Coord2D lo;
    Coord2D hi;
    bool operator==(const Region2D&) const = default;
};

struct Region3D {
    Coord3D lo;
    Coord3D hi;
    bool operator==(const Region3D&) const = default;
};

struct IRegion2D {
    ICoord2D lo;
    ICoord2D hi;
    bool operator==(const IRegion2D&) const = default;
};

struct IRegion3D {
    ICoord3D lo;
    ICoord3D hi;
    bool operator==(const IRegion3D&) const = default;
};

struct RealRange {
    float lo = 0.0f;
    float hi = 0.0f;
    bool operator==(const RealRange&) const = default;
};

// Packed colour: alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7.
using Color = uint32_t;

// Colour channels 0 to 1.
struct RGBColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    bool operator==(const RGBColor&) const = default;
};

struct RGBAColorReal {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    bool operator==(const RGBAColorReal&) const = default;
};

struct RGBAColorInt {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
    bool operator==(const RGBAColorInt&) const = default;
};
