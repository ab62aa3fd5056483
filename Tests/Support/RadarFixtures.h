#pragma once
// The object types of the radar's tests and of its save block's fuzz target: units, a harvester,
// base and plain structures, an object of no kind and one that is not shown on the radar.

namespace Tests {

inline const char* const RadarTypes =
    "Object Tank\n  KindOf = VEHICLE SELECTABLE\n  RadarPriority = UNIT\nEnd\n"
    "Object Harvester\n  KindOf = VEHICLE HARVESTER\n  RadarPriority = UNIT\nEnd\n"
    "Object Base\n  KindOf = STRUCTURE MP_COUNT_FOR_VICTORY\n  RadarPriority = STRUCTURE\nEnd\n"
    "Object Wall\n  KindOf = STRUCTURE\n  RadarPriority = STRUCTURE\nEnd\n"
    "Object Rock\n  RadarPriority = UNIT\nEnd\n"
    "Object Ghost\n  RadarPriority = NOT_ON_RADAR\nEnd\n";

// The seed radar's objects, made first in a fresh harness (ids 1 to 3): two of the local player
// (index 1), one of player 2.
struct RadarSeedObject {
    const char* type;
    float x, y;
    int player;
};
inline constexpr RadarSeedObject RadarSeedObjects[] = {
    {"Tank", 10.0f, 10.0f, 1}, {"Base", 20.0f, 20.0f, 1}, {"Tank", 30.0f, 30.0f, 2}};

} // namespace Tests
