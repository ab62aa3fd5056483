// Looking up 10,000 distinct pipelines: the back end's 120-byte key of object ids (FNV-1a over its
// bytes, one byte compare) against the baseline of a standard map keyed by the full state
// descriptions (shaders, input elements, blend, depth-stencil and rasterizer descriptions, topology
// and attachment formats), hashed and compared member by member. The key lookup is meant to be at
// least twice as fast.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanPipeline.h"
#include "Renderer/Gpu/Vulkan/VulkanState.h"

namespace {

using namespace vkdev;

// Number of entries in each map and of lookups in one iteration. The index i, from 0 to KEY_COUNT
// - 1, stands for the same material in both benchmarks, because Full_State(i) and Key(i) derive
// their varying parts from i by the same formulas.
constexpr int KEY_COUNT = 10000;

// Key type of the baseline map, holding whole descriptions by value where PipelineKey holds ids. A
// member that operator== tests may also go into FullStateHash, but one that operator== ignores
// must stay out of the hash, or two equal states could land in different buckets and a lookup
// would miss.
struct FullState {
    uint64_t shaders[4];
    std::vector<InputElement> elements;
    GPU_BLEND_DESC blend;
    GPU_DEPTH_STENCIL_DESC depthStencil;
    GPU_RASTERIZER_DESC rasterizer;
    uint32_t topologyClass;
    uint32_t colourFormats[8];
    uint32_t depthFormat;
    uint32_t samples;

    bool operator==(const FullState& other) const
    {
        // The element counts are compared before the loop below, which indexes both vectors with
        // one i and would run past the end of a shorter one.
        if (std::memcmp(shaders, other.shaders, sizeof shaders) != 0 || elements.size() != other.elements.size())
            return false;
        for (size_t i = 0; i < elements.size(); ++i) {
            const InputElement& a = elements[i];
            const InputElement& b = other.elements[i];
            // The names are compared as strings, so characters behind the terminator cannot make
            // two equal layouts differ.
            if (std::strcmp(a.semanticName, b.semanticName) != 0 || a.semanticIndex != b.semanticIndex ||
                a.format != b.format || a.slot != b.slot || a.offset != b.offset || a.perInstance != b.perInstance) {
                return false;
            }
        }
        for (int i = 0; i < 8; ++i) {
            const GPU_RENDER_TARGET_BLEND_DESC& a = blend.RenderTarget[i];
            const GPU_RENDER_TARGET_BLEND_DESC& b = other.blend.RenderTarget[i];
            if (a.BlendEnable != b.BlendEnable || a.SrcBlend != b.SrcBlend || a.DestBlend != b.DestBlend ||
                a.BlendOp != b.BlendOp || a.SrcBlendAlpha != b.SrcBlendAlpha || a.DestBlendAlpha != b.DestBlendAlpha ||
                a.BlendOpAlpha != b.BlendOpAlpha || a.RenderTargetWriteMask != b.RenderTargetWriteMask) {
                return false;
            }
        }
        const GPU_DEPTH_STENCIL_DESC& d = depthStencil;
        const GPU_DEPTH_STENCIL_DESC& e = other.depthStencil;
        const GPU_RASTERIZER_DESC& r = rasterizer;
        const GPU_RASTERIZER_DESC& s = other.rasterizer;
        return blend.AlphaToCoverageEnable == other.blend.AlphaToCoverageEnable &&
               blend.IndependentBlendEnable == other.blend.IndependentBlendEnable && d.DepthEnable == e.DepthEnable &&
               d.DepthWriteMask == e.DepthWriteMask && d.DepthFunc == e.DepthFunc &&
               d.StencilEnable == e.StencilEnable && d.StencilReadMask == e.StencilReadMask &&
               d.StencilWriteMask == e.StencilWriteMask &&
               std::memcmp(&d.FrontFace, &e.FrontFace, sizeof d.FrontFace) == 0 &&
               std::memcmp(&d.BackFace, &e.BackFace, sizeof d.BackFace) == 0 && r.FillMode == s.FillMode &&
               r.CullMode == s.CullMode && r.FrontCounterClockwise == s.FrontCounterClockwise &&
               r.DepthBias == s.DepthBias && r.DepthBiasClamp == s.DepthBiasClamp &&
               r.SlopeScaledDepthBias == s.SlopeScaledDepthBias && r.DepthClipEnable == s.DepthClipEnable &&
               topologyClass == other.topologyClass &&
               std::memcmp(colourFormats, other.colourFormats, sizeof colourFormats) == 0 &&
               depthFormat == other.depthFormat && samples == other.samples;
    }
};

// Mixes one value into the running seed. The shifted old seed makes the result depend on the order
// of the calls, and the added constant lets even a zero value change a zero seed, so runs of zero
// members still count. Overflow just wraps, as size_t is unsigned.
void Combine(size_t& seed, size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

struct FullStateHash {
    size_t operator()(const FullState& state) const
    {
        size_t seed = 0;
        std::hash<uint64_t> h;
        for (uint64_t id : state.shaders)
            Combine(seed, h(id));
        for (const InputElement& element : state.elements) {
            // Hashes the characters up to the terminator, the same part of the array that strcmp
            // looks at in operator==.
            for (const char* c = element.semanticName; *c != '\0'; ++c)
                Combine(seed, h(static_cast<uint64_t>(*c)));
            Combine(seed, h(element.semanticIndex));
            Combine(seed, h(element.format));
            Combine(seed, h(element.slot));
            Combine(seed, h(element.offset));
            Combine(seed, h(element.perInstance));
        }
        Combine(seed, h(static_cast<uint64_t>(state.blend.AlphaToCoverageEnable)));
        Combine(seed, h(static_cast<uint64_t>(state.blend.IndependentBlendEnable)));
        for (const GPU_RENDER_TARGET_BLEND_DESC& target : state.blend.RenderTarget) {
            // The braced list needs a single element type, hence the casts of the members that are
            // not uint32_t.
            for (uint32_t value : {static_cast<uint32_t>(target.BlendEnable), target.SrcBlend, target.DestBlend,
                                   target.BlendOp, target.SrcBlendAlpha, target.DestBlendAlpha, target.BlendOpAlpha,
                                   static_cast<uint32_t>(target.RenderTargetWriteMask)}) {
                Combine(seed, h(value));
            }
        }
        const GPU_DEPTH_STENCIL_DESC& d = state.depthStencil;
        for (uint32_t value :
             {static_cast<uint32_t>(d.DepthEnable), d.DepthWriteMask, d.DepthFunc,
              static_cast<uint32_t>(d.StencilEnable), static_cast<uint32_t>(d.StencilReadMask),
              static_cast<uint32_t>(d.StencilWriteMask), d.FrontFace.StencilFailOp, d.FrontFace.StencilDepthFailOp,
              d.FrontFace.StencilPassOp, d.FrontFace.StencilFunc, d.BackFace.StencilFailOp,
              d.BackFace.StencilDepthFailOp, d.BackFace.StencilPassOp, d.BackFace.StencilFunc}) {
            Combine(seed, h(value));
        }
        const GPU_RASTERIZER_DESC& r = state.rasterizer;
        for (uint32_t value : {r.FillMode, r.CullMode, static_cast<uint32_t>(r.FrontCounterClockwise),
                               static_cast<uint32_t>(r.DepthBias), static_cast<uint32_t>(r.DepthClipEnable)}) {
            Combine(seed, h(value));
        }
        // The two floats go through std::hash<float>, since a cast to an integer would drop the
        // fraction and give 0.25 and 0.75 the same hash. It also hashes 0.0 and -0.0 alike, which
        // operator== requires because it treats them as equal.
        Combine(seed, std::hash<float>()(r.DepthBiasClamp));
        Combine(seed, std::hash<float>()(r.SlopeScaledDepthBias));
        Combine(seed, h(state.topologyClass));
        for (uint32_t format : state.colourFormats)
            Combine(seed, h(format));
        Combine(seed, h(state.depthFormat));
        Combine(seed, h(state.samples));
        return seed;
    }
};

// Materials of a scene: a few shaders, layouts and states combined into KEY_COUNT distinct keys.
FullState Full_State(int i)
{
    FullState state = {};
    // The shader pair repeats every 200 indices (the least common multiple of 50 and 40), so it
    // adds variety but does not make the states distinct.
    state.shaders[0] = 1 + i % 50;
    state.shaders[1] = 100 + i % 40;
    const char* names[] = {"POSITION", "NORMAL", "TEXCOORD", "COLOR"};
    for (uint32_t e = 0; e < 4; ++e) {
        InputElement element = {};
        std::strcpy(element.semanticName, names[e]);
        element.format = VK_FORMAT_R32G32B32_SFLOAT;
        // Three 32-bit floats take 12 bytes, so the elements start at 0, 12, 24 and 36; the first
        // offset is replaced further down.
        element.offset = e * 12;
        state.elements.push_back(element);
    }
    state.blend.RenderTarget[0] = {i % 2, 5, 6, 1, 2, 1, 1, 0xF};
    // The other seven targets are the same in every state, yet the hash and the comparison still
    // go through all eight.
    for (int t = 1; t < 8; ++t)
        state.blend.RenderTarget[t] = {0, 2, 1, 1, 2, 1, 1, 0xF};
    state.depthStencil = {1, static_cast<uint32_t>(i / 2 % 2), 4, 0, 0xFF, 0xFF, {1, 1, 1, 8}, {1, 1, 1, 8}};
    state.rasterizer = {3, static_cast<uint32_t>(1 + i / 4 % 3), 0, 0, 0, 0, 1, 0, 0, 0};
    state.topologyClass = 3;
    state.colourFormats[0] = VK_FORMAT_B8G8R8A8_UNORM;
    state.depthFormat = VK_FORMAT_D24_UNORM_S8_UINT;
    state.samples = 1;
    // Distinct combinations: the shaders and states above repeat, the (id-numbered) layout does not.
    state.elements[0].offset = static_cast<uint32_t>(i / 12);
    // Twelve neighbouring indices share an offset, and blend (2 values), depth-stencil (2) and
    // rasterizer (3) tell those twelve apart. For i = 29 the offset is 2, the blend flag 1, the
    // depth write mask 0 and the cull mode 1 + 1, and 2 * 12 + 1 * 4 + 0 * 2 + 1 leads back to 29.
    // Changing one of these divisors can create duplicates.
    return state;
}

// Counterpart of Full_State for the same i, with an id in place of each description. The divisors
// must match those above, so that both maps hold equally varied keys.
PipelineKey Key(int i)
{
    // Zeroes the members that are not set below; the key is hashed and compared as bytes, so they
    // must not hold leftover values.
    PipelineKey key = {};
    key.ids[KEY_VERTEX_SHADER] = 1 + i % 50;
    key.ids[KEY_PIXEL_SHADER] = 100 + i % 40;
    key.ids[KEY_INPUT_LAYOUT] = 1000 + i / 12;
    key.ids[KEY_BLEND_STATE] = 20000 + i % 2;
    key.ids[KEY_DEPTH_STENCIL_STATE] = 20010 + i / 2 % 2;
    key.ids[KEY_RASTERIZER_STATE] = 20020 + i / 4 % 3;
    key.topologyClass = 3;
    key.colourFormats[0] = VK_FORMAT_B8G8R8A8_UNORM;
    key.colourCount = 1;
    key.depthFormat = VK_FORMAT_D24_UNORM_S8_UINT;
    key.samples = 1;
    return key;
}

VkPipeline Handle(int i)
{
    return reinterpret_cast<VkPipeline>(static_cast<uintptr_t>(i + 1));
}

// Fills a map with KEY_COUNT distinct keys, then looks every one of them up per iteration.
template <class Map, class MakeKey>
void Look_Up_All(benchmark::State& state, MakeKey makeKey)
{
    // Building the keys and filling the map happen before the timed loop, so only the lookups are
    // measured.
    Map map;
    std::vector<typename Map::key_type> keys;
    for (int i = 0; i < KEY_COUNT; ++i) {
        keys.push_back(makeKey(i));
        map.emplace(keys.back(), Handle(i));
    }
    // emplace leaves the map unchanged for a key it already has, so a duplicate shows up as a
    // smaller size. After SkipWithError the loop below runs no iterations.
    if (map.size() != KEY_COUNT)
        state.SkipWithError("keys are not distinct");
    for (auto _ : state) {
        uintptr_t sum = 0;
        // The result of find is used without a check against end(), which holds because every key
        // in the vector was also put into the map. The sum, 50,005,000 for the handles 1 to
        // 10,000, gives the lookups a result that DoNotOptimize keeps alive.
        for (const auto& key : keys)
            sum += reinterpret_cast<uintptr_t>(map.find(key)->second);
        benchmark::DoNotOptimize(sum);
    }
    // Makes the library report lookups per second, a figure that can be compared directly between
    // the two benchmarks.
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void Pipeline_Key_Lookup(benchmark::State& state)
{
    // PipelineMap brings its own hash and comparison, so this measures the map type the back end
    // declares.
    Look_Up_All<PipelineMap>(state, Key);
}
BENCHMARK(Pipeline_Key_Lookup);

void Full_Description_Lookup_Baseline(benchmark::State& state)
{
    // Same loop and handles as above, so the difference in time comes from the map and its key
    // type. Each FullState keeps its elements in a vector, so hashing and comparing also read
    // separate heap memory.
    Look_Up_All<std::unordered_map<FullState, VkPipeline, FullStateHash>>(state, Full_State);
}
BENCHMARK(Full_Description_Lookup_Baseline);

} // namespace
