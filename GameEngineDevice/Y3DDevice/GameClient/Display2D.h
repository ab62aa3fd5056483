#pragma once
// Display2D: the display's 2D drawing over one 2D renderer. Every operation resets the renderer,
// fills it in screen pixels and renders it at once, so it draws into the frame being rendered.
// The renderer belongs to whoever started the device; without one (or without a screen size)
// nothing is drawn. The device display builds the rest of the display on this class.
//
// Render thread (the main thread).

#include "GameEngine/GameClient/Display.h"

class Render2DClass;
class Vector2;

class Display2D : public Display {
public:
    // The renderer the operations fill; not owned. Null stops all 2D drawing.
    void setRenderer2D(Render2DClass* renderer) { m_renderer = renderer; }
    Render2DClass* renderer2D() const { return m_renderer; }

    void setClipRegion(const IRegion2D& region) override;
    bool isClippingEnabled() const override { return m_clipping; }
    void enableClipping(bool on) override { m_clipping = on; }
    const IRegion2D& clipRegion() const { return m_clipRegion; }

    void drawLine2Colours(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour1,
                          uint32_t colour2) override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour) override;
    // Under clipping each edge is cut to the clip region and drawn as a line.
    void drawOpenRect(int32_t x, int32_t y, int32_t width, int32_t height, float lineWidth, uint32_t colour) override;
    void drawFillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) override;
    void drawPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                          uint32_t colour) override;
    void drawRemainingPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                                   uint32_t colour) override;
    // Under clipping the image is cut to the clip region and its texture coordinates in proportion.
    // An image rectangle of zero width or height, and under clipping an inverted one or an empty or
    // inverted clip region, draw nothing.
    void drawImage(const Image* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   uint32_t colour = 0xFFFFFFFFu, DrawImageMode mode = DRAW_IMAGE_ALPHA) override;
    // Draws the picture with clamped addressing, half a texel inside its edges; a missing or invalid
    // buffer draws nothing.
    void drawVideoBuffer(VideoBuffer* buffer, int32_t left, int32_t top, int32_t right, int32_t bottom) override;

private:
    // Resets the renderer for screen pixels with texturing on or off; false when nothing can be
    // drawn.
    bool begin(bool texturing);
    // A clock's quadrant q (0 top right, then clockwise) as a rectangle.
    void addQuadrant(int q, const Vector2 corners[9], uint32_t colour);

    Render2DClass* m_renderer = nullptr;
    IRegion2D m_clipRegion{};
    bool m_clipping = false;
};
