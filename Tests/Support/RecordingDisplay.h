/*
 * Turns each overridden draw call into one entry appended to a public list. The draw overrides
 * pack their arguments and hand them to one private helper, which stamps the entry with the
 * current clip state; the image and video overrides then fill in further fields on that entry. The
 * clip setters add no entry, so a clip change shows up just in the draws that follow it.
 */
#pragma once
// RecordingDisplay: a headless display that records every 2D call, in order, with the clip state at
// the time of the call. Window-system tests assert on `draws`.

#include "GameEngine/GameClient/HeadlessDisplay.h"

#include <string>
#include <vector>

namespace Tests {

struct RecordedDraw {
    std::string operation;       // "drawLine", "drawImage", ...
    // The layout depends on the operation: a clock at (10, 20), 30 by 40, at 75 percent gives {10,
    // 20, 30, 40, 75}, while images and video buffers hold right and bottom edges instead of a
    // size.
    std::vector<int32_t> values; // coordinates, then percent where the call has one
    float lineWidth = 0.0f;
    std::vector<uint32_t> colours;
    // Kept as passed, without ownership: the entry does not keep the image alive.
    const Image* image = nullptr;
    DrawImageMode mode = DRAW_IMAGE_ALPHA;
    const VideoBuffer* buffer = nullptr;
    bool clipping = false;
    // Still holds the last region set when `clipping` is false, so check the flag first.
    IRegion2D clipRegion{};
};

class RecordingDisplay : public HeadlessDisplay {
public:
    std::vector<RecordedDraw> draws;

    void setClipRegion(const IRegion2D& region) override
    {
        m_region = region;
        // Setting a region also switches clipping on; to record unclipped draws, call
        // enableClipping(false) afterwards.
        m_clipping = true;
    }
    bool isClippingEnabled() const override { return m_clipping; }
    void enableClipping(bool on) override { m_clipping = on; }

    void drawLine2Colours(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour1,
                          uint32_t colour2) override
    {
        record("drawLine2Colours", {x1, y1, x2, y2}, width, {colour1, colour2});
    }
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour) override
    {
        record("drawLine", {x1, y1, x2, y2}, width, {colour});
    }
    void drawOpenRect(int32_t x, int32_t y, int32_t width, int32_t height, float lineWidth, uint32_t colour) override
    {
        record("drawOpenRect", {x, y, width, height}, lineWidth, {colour});
    }
    void drawFillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) override
    {
        record("drawFillRect", {x, y, width, height}, 0.0f, {colour});
    }
    void drawPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                          uint32_t colour) override
    {
        record("drawPercentClock", {x, y, width, height, percent}, 0.0f, {colour});
    }
    void drawRemainingPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                                   uint32_t colour) override
    {
        record("drawRemainingPercentClock", {x, y, width, height, percent}, 0.0f, {colour});
    }
    void drawImage(const Image* image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                   DrawImageMode mode) override
    {
        record("drawImage", {left, top, right, bottom}, 0.0f, {colour}).image = image;
        draws.back().mode = mode;
    }
    void drawVideoBuffer(VideoBuffer* buffer, int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        record("drawVideoBuffer", {left, top, right, bottom}, 0.0f, {}).buffer = buffer;
    }

private:
    // The returned reference points into `draws`, and the next append may reallocate the vector,
    // so callers finish the entry at once.
    RecordedDraw& record(const char* operation, std::vector<int32_t> values, float lineWidth,
                         std::vector<uint32_t> colours)
    {
        RecordedDraw& draw = draws.emplace_back();
        draw.operation = operation;
        draw.values = std::move(values);
        draw.lineWidth = lineWidth;
        draw.colours = std::move(colours);
        draw.clipping = m_clipping;
        draw.clipRegion = m_region;
        return draw;
    }

    IRegion2D m_region{};
    bool m_clipping = false;
};

} // namespace Tests
