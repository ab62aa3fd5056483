// One 40-character sentence built 1,000 times in Liberation Sans 12 pt on the render core over the
// CPU fake back end: with a warm font (every glyph already rasterised) against a fresh font for each
// build (the face opened and every glyph rasterised again) in the same run. The warm builds are
// meant to be at least 3 times faster.

#include <benchmark/benchmark.h>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGpu.h"

namespace {

constexpr int BUILDS = 1000;
const char16_t* const SENTENCE = u"The quick brown fox jumps over a lazy do"; // 40 characters

// The library front started on the render core over the fake back end.
struct Device {
  Device()
  {
    FakeGpu::The_Output().Reset();
    RenderCore* core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
    core->Set_Display_Services(&display);
    core->Set_Effect_Settings(&effects);
    registry.Register(&FakeGpu::Fake_Back_End_Desc);
    RenderDevice::Set_Back_End_Registry(&registry);
    YY3D::Init(nullptr);
    YY3D::Set_Device(0, 64, 64, 32, 1, false, false, true);
  }
  ~Device()
  {
    YY3D::Shutdown();
    RenderDevice::Set_Back_End_Registry(nullptr);
    RenderCore* core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
    core->Release_Device();
    core->Set_Display_Services(nullptr);
    core->Set_Effect_Settings(nullptr);
    FakeGpu::The_Output().Reset();
  }
  FakeDisplayServices display;
  EffectSettings effects;
  GpuBackEndRegistryClass registry;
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
    for (int build = 0; build < BUILDS; ++build) sentence.Build_Sentence(SENTENCE);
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
