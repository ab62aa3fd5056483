#pragma once
// The records of the tactical view's scripted camera moves: the path move (straight moves and
// waypoint paths), the rotation, and the zoom and pitch moves. Times are milliseconds; frame counts
// are milliseconds / 33 (integer division). Client state: the logic never reads it (its own camera
// clock answers the scripts).
//
// Main thread.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameClient/CameraEase.h"

#include <array>
#include <cstdint>

struct CameraPathMove {
    // Index 0 and n + 1 are extrapolated; 1 is the start, 2 ... n the course.
    static constexpr int32_t MAX_POINTS = 25;
    static constexpr int32_t SLOTS = MAX_POINTS + 2;
    int32_t count = 0; // n: index of the last real point
    std::array<Coord3D, SLOTS> point{};
    std::array<float, SLOTS> length{}; // length[i]: horizontal distance point[i] to point[i + 1]
    std::array<float, SLOTS> angle{};
    std::array<int32_t, SLOTS> multiplier{};
    std::array<float, SLOTS> ground{};
    int32_t totalTime = 0; // ms; 0 ends the move at the next step
    int32_t elapsedTime = 0;
    float totalDistance = 0.0f;
    float distanceInSegment = 0.0f;
    int32_t shutter = 1; // frames
    int32_t currentSegment = 1;
    int32_t shutterCountdown = 1;
    int32_t rollingAverageFrames = 1;
    CameraEase ease;
    bool moving = false;
};

struct CameraRotateMove {
    int32_t frames = 1;
    int32_t elapsed = 0;
    int32_t startMultiplier = 1;
    int32_t endMultiplier = 1;
    int32_t holdFrames = 0;
    CameraEase ease;
    bool towardObject = false;
    float startAngle = 0.0f;
    float targetAngle = 0.0f;
    ObjectID objectId = INVALID_ID;
    Coord3D objectPosition{};
    bool running = false;
};

// A zoom or an FX-pitch move.
struct CameraValueMove {
    int32_t frames = 1;
    int32_t elapsed = 0;
    float start = 0.0f;
    float target = 0.0f;
    CameraEase ease;
    bool running = false;
};
