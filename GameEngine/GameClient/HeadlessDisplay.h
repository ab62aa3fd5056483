#pragma once
// HeadlessDisplay: the display of a run without a window (servers, replays, automation, tests). It
// has the size of the global data's resolution (800 × 600 without global data) and draws nothing;
// it makes no video buffers, loads nothing and saves no screenshots.
//
// Main thread.

#include "GameEngine/GameClient/Display.h"

class HeadlessDisplay : public Display {
public:
    // Takes the size from the global data.
    void init() override;
    // Draws nothing, but steps the particle systems as a device display's draw does.
    void draw() override;

    void preloadModelList(const AsciiString& listFile) override { (void)listFile; }
    std::unique_ptr<VideoBuffer> createVideoBuffer() override { return nullptr; }
    void setClipRegion(const IRegion2D& region) override { (void)region; }
    bool isClippingEnabled() const override { return false; }
    void enableClipping(bool on) override { (void)on; }
    void drawLine2Colours(int32_t, int32_t, int32_t, int32_t, float, uint32_t, uint32_t) override {}
    void drawLine(int32_t, int32_t, int32_t, int32_t, float, uint32_t) override {}
    void drawOpenRect(int32_t, int32_t, int32_t, int32_t, float, uint32_t) override {}
    void drawFillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void drawPercentClock(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void drawRemainingPercentClock(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void drawImage(const Image*, int32_t, int32_t, int32_t, int32_t, uint32_t, DrawImageMode) override {}
    void drawVideoBuffer(VideoBuffer*, int32_t, int32_t, int32_t, int32_t) override {}
    void preloadModel(const AsciiString& name) override { (void)name; }
    void preloadTexture(const AsciiString& name) override { (void)name; }
    void takeScreenShot() override {}
    // No frames are measured: the rate the frame metrics assume without a display.
    float averageFps() const override { return 30.0f; }
    int32_t frameDrawCount() const override { return 0; }
};
