// One 40-character sentence built 1,000 times in Liberation Sans 12 pt on the render core over the
// CPU fake back end: with a warm font (every glyph already rasterised) against a fresh font for each
// build (the face opened and every glyph rasterised again) in the same run. The warm builds are
// meant to be at least 3 times faster.

#include <benchmark/benchmark.h>

#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"
#include "Tests/Support/FakeGpuLibraryFront.h"

namespace {

constexpr int BUILDS = 1000;
const char16_t* const SENTENCE = u"The quick brown fox jumps over a lazy do"; // 40 characters

// The library front started on the render core over the fake back end.
struct Device {
    Device()
    {
        front.Bind();
        front.Start(64, 64);
    }
    ~Device() { front.Release(); }
    FakeGpuLibraryFront front;
};

FontCharsClass* New_Font()
{
    auto* font = new FontCharsClass;
    font->Initialize_GDI_Font("Arial", 12, false);
    return font;
}

void BM_WarmFontBuilds(benchmark::State& state)
{
    Device device;
    FontCharsClass* font = New_Font();
    Render2DSentenceClass sentence;
    sentence.Set_Font(font);
    sentence.Build_Sentence(SENTENCE);
    for (auto _ : state)
        for (int build = 0; build < BUILDS; ++build)
            sentence.Build_Sentence(SENTENCE);
    sentence.Set_Font(nullptr);
    font->Release_Ref();
    state.SetItemsProcessed(state.iterations() * BUILDS);
}
BENCHMARK(BM_WarmFontBuilds)->Unit(benchmark::kMillisecond);

void BM_FreshFontBuildsBaseline(benchmark::State& state)
{
    Device device;
    Render2DSentenceClass sentence;
    for (auto _ : state)
        for (int build = 0; build < BUILDS; ++build) {
            FontCharsClass* font = New_Font();
            sentence.Set_Font(font);
            sentence.Build_Sentence(SENTENCE);
            sentence.Set_Font(nullptr);
            font->Release_Ref();
        }
    state.SetItemsProcessed(state.iterations() * BUILDS);
}
BENCHMARK(BM_FreshFontBuildsBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
