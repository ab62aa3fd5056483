#pragma once
// The GPU harness's shown window (EngineFrame: the library front started on it) and its read-back,
// behind a header free of the X11 names, whose `Display` would clash with the game's display. Its
// source is compiled on its own (outside unity batches) for the same reason.
#include <memory>
#include <string>
#include <vector>

namespace GpuTest {

class EngineFrame;

class WindowFrame {
public:
    WindowFrame(int width, int height);
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // The library front on the window; an empty text on success.
    std::string Start();
    // What the window shows: B, G, R, A bytes, top row first.
    std::vector<uint8_t> Read() const;

private:
    int width;
    int height;
    std::unique_ptr<EngineFrame> frame;
};

} // namespace GpuTest
