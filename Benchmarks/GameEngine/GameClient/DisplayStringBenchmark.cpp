// One 40-character display string in Arial 12 drawn 1,000 times unchanged (it only renders the quads
// it built once) against the same string given a new text before each draw (layout and quads every
// time), on the render core over the CPU fake GPU. Goal: unchanged draws at least 10 times faster.
#include <benchmark/benchmark.h>

#include <memory>

#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayString.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayStringManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameFont.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Tests/Support/FakeGpuLibraryFront.h"

namespace {

constexpr const char16_t* TextA = u"Forty characters of text for the bench!!";
constexpr const char16_t* TextB = u"Forty characters of text for the bench??";

// The device, the fonts and one string for the length of one benchmark.
struct TextBench {
    TextBench()
    {
        front.Bind();
        started = front.Start(800, 600);
        Render2DClass::Set_Screen_Resolution(RectClass(0, 0, 800, 600));
        assets = std::make_unique<YY3DAssetManager>();
        fonts = std::make_unique<Y3DFontLibrary>();
        strings = std::make_unique<Y3DDisplayStringManager>();
        TheFontLibrary = fonts.get();
        TheDisplayStringManager = strings.get();
        string = strings->newDisplayString();
        string->setFont(fonts->findOrLoadFont("Arial", 12, false));
        string->setText(TextA);
    }
    ~TextBench()
    {
        strings.reset();
        TheDisplayStringManager = nullptr;
        fonts.reset();
        TheFontLibrary = nullptr;
        assets.reset();
        front.Release();
    }
    FakeGpuLibraryFront front;
    bool started = false;
    std::unique_ptr<YY3DAssetManager> assets;
    std::unique_ptr<Y3DFontLibrary> fonts;
    std::unique_ptr<Y3DDisplayStringManager> strings;
    DisplayString* string = nullptr;
};

void drawThousand(benchmark::State& state, bool changeText)
{
    TextBench bench;
    if (!bench.started) {
        state.SkipWithError("the fake render device did not start");
        return;
    }
    bench.string->draw(10, 10, 0xFFFFFFFFu, 0xFF000000u); // glyphs rasterised before timing
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            if (changeText)
                bench.string->setText((i & 1) != 0 ? TextA : TextB);
            bench.string->draw(10, 10, 0xFFFFFFFFu, 0xFF000000u);
        }
        FakeGpu::The_Output().Current()->calls.clear(); // the fake's call record would grow without end
    }
}

void BM_UnchangedStringDraws1000(benchmark::State& state)
{
    drawThousand(state, false);
}
BENCHMARK(BM_UnchangedStringDraws1000)->Unit(benchmark::kMicrosecond);

void BM_ChangedStringDraws1000(benchmark::State& state)
{
    drawThousand(state, true);
}
BENCHMARK(BM_ChangedStringDraws1000)->Unit(benchmark::kMicrosecond);

} // namespace
