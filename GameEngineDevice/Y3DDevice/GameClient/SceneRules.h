#pragma once
// The numeric rules of the game scene, kept apart from the drawing so each can be checked alone:
// colour conversion, the shroud grace of a fogged object, the occlusion start threshold and the
// stencil codes of the player buckets of hidden units.
//
// Display-side only: nothing here may feed the simulation.

#include <cstdint>

#include "BaseLib/Vector3.h"

namespace SceneRules {

// Hue in degrees (360 taken as 0, sector = floor(hue / 60)), saturation and value in 0..1 → RGB
// in 0..1; saturation 0 gives grey = value.
Vector3 hsvToRgb(const Vector3& hsv);
// The inverse, hue in degrees 0..360 (0 for grey).
Vector3 rgbToHsv(const Vector3& rgb);

// Shroud states as the scene draws them.
enum ShroudState : int32_t { SHROUD_CLEAR = 1, SHROUD_PARTIAL = 2, SHROUD_FOGGED = 3, SHROUD_SHROUDED = 4 };
// Frames a fogged object stays drawn as partly clear after it was last seen clear: 60, or 150
// while the object status bit that lengthens it is set.
constexpr uint32_t SHROUD_GRACE_FRAMES = 60;
constexpr uint32_t SHROUD_GRACE_FRAMES_LONG = 150;

// The state drawn for an object with state `cached` (1..4) at logic frame `frame`, last seen clear
// at `lastSeenClear` (0: never). A clear state records the frame in `lastSeenClear`.
inline int32_t shroudStateForDraw(int32_t cached, uint32_t frame, uint32_t& lastSeenClear, bool longGrace)
{
    if (cached == SHROUD_CLEAR)
        lastSeenClear = frame;
    const uint32_t grace = longGrace ? SHROUD_GRACE_FRAMES_LONG : SHROUD_GRACE_FRAMES;
    if (cached >= SHROUD_FOGGED && lastSeenClear != 0 && frame < lastSeenClear + grace)
        return SHROUD_PARTIAL;
    return cached;
}

// The frame an object's occlusion start must not pass to be drawn as a hidden unit: the logic
// frame when it exceeds the default delay, else the delay + 1.
uint32_t occlusionThreshold(uint32_t logicFrame, uint32_t defaultOcclusionDelay);

// Player buckets of hidden units: the n-th bucket met (n from 1) gets n's low four bits reversed.
// Only 15 buckets are coded: a sixteenth would get code 0 and its fill would match every pixel of
// every occluder. Its units are drawn as ordinary objects instead.
constexpr uint32_t MAX_CODED_BUCKETS = 15;
// The code of bucket n (1..15); 0 outside.
uint32_t bucketCode(uint32_t n);

// 0x00RRGGBB of a 0..1 colour, each channel x 255 truncated and held to a byte.
uint32_t packColor(const Vector3& colour);
// A 0x00RRGGBB colour as 0..1 channels.
Vector3 unpackColor(uint32_t colour);

} // namespace SceneRules
