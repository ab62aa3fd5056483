#pragma once
// Caches of immutable GPU state objects (blend, depth-stencil, rasterizer, sampler) by a key of twelve
// state values, searched from the most recently used entry on, and the keys the draws build.

#include <array>
#include <cstdint>
#include <utility>

#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/GpuTypes.h"

using StateObjectKey = std::array<uint32_t, 12>;

// Target modes for a scene without an alpha channel.
inline constexpr uint32_t TARGET_MODE_NORMAL = 0;
inline constexpr uint32_t TARGET_MODE_READS_DESTINATION_ALPHA = 1;
inline constexpr uint32_t TARGET_MODE_WRITES_ALPHA_ONLY = 2;

template <class Object>
class StateObjectCache {
public:
    static constexpr uint32_t CAPACITY = 128;

    StateObjectCache() = default;
    ~StateObjectCache() { Clear(); }
    StateObjectCache(const StateObjectCache&) = delete;
    StateObjectCache& operator=(const StateObjectCache&) = delete;

    // The object of the key, moved to the front; null on a miss (counted).
    Object* Find(const StateObjectKey& key)
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (keys[i] != key)
                continue;
            if (i == 0) {
                ++frontHits;
            } else {
                ++hits;
                std::swap(keys[i], keys[0]);
                std::swap(objects[i], objects[0]);
            }
            return objects[0];
        }
        ++misses;
        return nullptr;
    }

    // Takes the object's reference and puts it first. A full cache is emptied first: the answer is
    // then true, and the caller must forget what it bound of this kind, since a new object may reuse
    // the address of a released one.
    bool Insert(const StateObjectKey& key, Object* object)
    {
        const bool emptied = count == CAPACITY;
        if (emptied)
            Clear();
        keys[count] = key;
        objects[count] = object;
        std::swap(keys[count], keys[0]);
        std::swap(objects[count], objects[0]);
        ++count;
        return emptied;
    }

    void Clear()
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (objects[i] != nullptr)
                objects[i]->Release();
            objects[i] = nullptr;
        }
        count = 0;
    }

    uint32_t Size() const { return count; }

    uint64_t hits = 0, frontHits = 0, misses = 0;

private:
    StateObjectKey keys[CAPACITY] = {};
    Object* objects[CAPACITY] = {};
    uint32_t count = 0;
};

// The four caches of a device.
struct StateObjectCaches {
    StateObjectCache<GpuBlendState> blend;
    StateObjectCache<GpuDepthStencilState> depthStencil;
    StateObjectCache<GpuRasterizerState> rasterizer;
    StateObjectCache<GpuSamplerState> sampler;

    void Clear()
    {
        blend.Clear();
        depthStencil.Clear();
        rasterizer.Clear();
        sampler.Clear();
    }
};

// Keys from the stored render states (256 values) and a stage's sampler states (16 values).
StateObjectKey Blend_Key(const uint32_t renderStates[256], uint32_t targetMode);
StateObjectKey Depth_Stencil_Key(const uint32_t renderStates[256]);
StateObjectKey Rasterizer_Key(const uint32_t renderStates[256], uint32_t sampleCount);
StateObjectKey Sampler_Key(const uint32_t samplerStates[16], float renderScaleBias);

// The blend description changed for the target mode: writing alpha only writes red (the scene-alpha
// target); reading destination alpha reads source alpha instead, as the scene has no alpha.
void Apply_Target_Mode(uint32_t targetMode, GPU_BLEND_DESC* desc);
