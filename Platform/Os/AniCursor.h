#pragma once
// Animated cursor files (.ANI): a RIFF "ACON" file with an "anih" header, optional "rate" (the
// display time of each step in jiffies, 1/60 s) and "seq " (the frame of each step) chunks, and a
// LIST "fram" of "icon" chunks, each an icon or cursor file whose image is a DIB of 1, 4, 8, 24 or
// 32 bits per pixel with its AND mask. Frames stored as PNG are refused.
//
// The reader bounds everything it reads: chunk sizes against the file, at most MaxFrames frames
// and MaxSteps steps, frames at most MaxFrameSide pixels square, DIB sizes against their chunk.
// Frames come out as B, G, R, A rows, top row first, with the hot spot of their cursor entry.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Os {

struct AniFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint8_t> bgra; // width * height * 4
};

struct AniCursor {
    std::vector<AniFrame> frames;
    // One entry per step: the frame shown and its time in jiffies (1/60 s).
    std::vector<uint32_t> sequence;
    std::vector<uint32_t> rates;
};

inline constexpr uint32_t MaxAniFrames = 256;
inline constexpr uint32_t MaxAniSteps = 1024;
inline constexpr uint32_t MaxAniFrameSide = 256;

// The cursor of a file's bytes; none with the reason in `error` when the file is not a cursor
// this reader takes.
std::optional<AniCursor> readAniCursor(const uint8_t* data, std::size_t size, std::string* error = nullptr);

// Scales a frame to size x size pixels (nearest pixel); the hot spot moves with it.
AniFrame scaleAniFrame(const AniFrame& frame, uint32_t size);

} // namespace Os
