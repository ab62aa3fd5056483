/*
 * Forwards starting and pixel read-back to the EngineFrame each WindowFrame owns.
 */
#include "Tests/Support/GpuWindowFrame.h"

#include "Tests/Support/EngineFrameHarness.h"

namespace GpuTest {

WindowFrame::WindowFrame(int width, int height)
    : width(width), height(height), frame(std::make_unique<EngineFrame>(width, height))
{}

// Defaulted here because unique_ptr can delete EngineFrame only where its type is complete.
WindowFrame::~WindowFrame() = default;

std::string WindowFrame::Start()
{
    return frame->Start();
}

std::vector<uint8_t> WindowFrame::Read() const
{
    // Without a window the result is empty, so check its size before indexing pixels.
    return frame->Window() != nullptr ? Read_Window(*frame->Window(), width, height) : std::vector<uint8_t>{};
}

} // namespace GpuTest
