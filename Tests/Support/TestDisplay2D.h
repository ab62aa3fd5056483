#pragma once
// TestDisplay2D: the display's 2D drawing with the device operations it does not have (movies,
// preloading, screenshots, frame counts) doing nothing, for tests of the 2D drawing.

#include "GameEngineDevice/Y3DDevice/GameClient/Display2D.h"

#include <functional>
#include <memory>

namespace Tests {

class TestDisplay2D final : public Display2D {
public:
    TestDisplay2D(uint32_t width, uint32_t height)
    {
        setWidth(width);
        setHeight(height);
    }
    void preloadModelList(const AsciiString&) override {}
    // Made by `makeVideoBuffer` when a test sets it, else none.
    std::unique_ptr<VideoBuffer> createVideoBuffer() override { return makeVideoBuffer ? makeVideoBuffer() : nullptr; }
    void preloadModel(const AsciiString&) override {}
    void preloadTexture(const AsciiString&) override {}
    void takeScreenShot() override {}
    float averageFps() const override { return 0.0f; }
    int32_t frameDrawCount() const override { return 0; }

    std::function<std::unique_ptr<VideoBuffer>()> makeVideoBuffer;
};

} // namespace Tests
