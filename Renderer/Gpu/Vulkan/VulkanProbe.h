#pragma once
// The Vulkan back-end descriptor and its availability probe. The probe walks the whole chain (loader,
// runtime version, surface extensions, instance, a usable physical device, the shader compiler)
// before the game commits to Vulkan; its failure text is what the user is finally shown.

#include <cstddef>
#include <cstdint>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/Gpu/Vulkan/VulkanAdapter.h"

namespace vkdev {

// At most this many physical devices are described by a probe, in the loader's order.
inline constexpr uint32_t PROBE_MAX_DEVICES = 8;

// Working state of one probe run.
struct VulkanProbeState {
    bool loaderFound;
    uint32_t instanceVersion;
    bool instanceCreated;
    uint32_t describedCount;
    VulkanAdapterInfo adapters[PROBE_MAX_DEVICES];
    int chosen;       // index into adapters, -1 for none
    char reason[256]; // why the checks failed
};

// The checks of the probe without the shader compiler, in order; the first failing one ends the run
// with its reason in state->reason. The probe's instance is destroyed before this returns.
bool Run_Vulkan_Checks(VulkanProbeState* state);

// Chooses among the first PROBE_MAX_DEVICES of count described devices. On failure writes "no Vulkan
// device" (none described) or "no usable Vulkan device; '<first device>' lacks <requirements>".
bool Choose_Probe_Device(const VulkanAdapterInfo* adapters, uint32_t count, int* chosen, char* reason,
                         size_t reasonSize);

// The descriptor's probe: the checks, then the shader compiler (which stays loaded on success). On
// false the reason goes into text (when text is non-null and size non-zero); on true text is untouched.
bool Probe_Vulkan(char* text, uint32_t size);

extern const GpuBackendDesc Vulkan_Back_End_Desc;

} // namespace vkdev
