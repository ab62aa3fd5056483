#pragma once
// The sample cursors (SampleData/Data/Cursors), described in code for the art writer: a still
// pointer and a two-frame busy cursor. Regenerating them gives the committed bytes.

#include "Platform/Os/AniCursor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tests {

// A 32 x 32 frame: a filled triangle from the top left (the pointer) or a ring whose lit quarter
// turns with `phase` (the busy frames); everything else transparent.
inline Os::AniFrame cursorFrame(bool pointer, int phase)
{
    Os::AniFrame frame;
    frame.width = 32;
    frame.height = 32;
    frame.hotX = pointer ? 1 : 16;
    frame.hotY = pointer ? 1 : 16;
    frame.bgra.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* pixel = &frame.bgra[static_cast<std::size_t>(y * 32 + x) * 4];
            bool lit = false;
            uint8_t shade = 0xFF;
            if (pointer) {
                lit = x <= y / 2 + 1 && y < 24;
            } else {
                const int dx = x - 16;
                const int dy = y - 16;
                const int distance = dx * dx + dy * dy;
                lit = distance >= 64 && distance <= 196;
                const int quarter = (dx >= 0 ? 0 : 1) + (dy >= 0 ? 0 : 2);
                shade = quarter == phase ? 0xFF : 0x60;
            }
            if (lit) {
                pixel[0] = shade;
                pixel[1] = shade;
                pixel[2] = pointer ? 0xFF : 0x20;
                pixel[3] = 0xFF;
            }
        }
    return frame;
}

inline Os::AniCursor pointerCursor()
{
    Os::AniCursor cursor;
    cursor.frames.push_back(cursorFrame(true, 0));
    return cursor;
}

inline Os::AniCursor busyCursor()
{
    Os::AniCursor cursor;
    cursor.frames.push_back(cursorFrame(false, 0));
    cursor.frames.push_back(cursorFrame(false, 3));
    cursor.sequence = {0, 1, 0, 1};
    cursor.rates = {6, 6, 6, 12};
    return cursor;
}

struct SampleCursor {
    std::string file;
    Os::AniCursor cursor;
    uint32_t displayRate;
};

inline std::vector<SampleCursor> sampleCursors()
{
    return {{"SamplePointer.ANI", pointerCursor(), 10}, {"SampleBusy.ANI", busyCursor(), 6}};
}

} // namespace Tests
