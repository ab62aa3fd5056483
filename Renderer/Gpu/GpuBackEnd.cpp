/*
 * Keeps the list of GPU back ends sorted by priority and looks them up by name or index. The free
 * functions all go through one shared registry, which already holds the built-in descriptors when
 * first reached.
 */
#include "Renderer/Gpu/GpuBackEnd.h"

#include <strings.h>

#include "Renderer/Gpu/D3D11/D3D11Output.h"
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"

void GpuBackEndRegistryClass::Register(const GpuBackendDesc* desc)
{
    if (desc == nullptr || count >= MAX_BACK_ENDS)
        return;
    // Insertion from the end: with priorities 0 and 10 stored, a 5 moves the 10 to slot 2 and
    // takes slot 1. Only the pointer is stored, so the descriptor must outlive the registry.
    uint32_t position = count;
    while (position > 0 && slots[position - 1]->priority > desc->priority) {
        slots[position] = slots[position - 1];
        --position;
    }
    slots[position] = desc;
    ++count;
}

const GpuBackendDesc* GpuBackEndRegistryClass::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // If names repeat, the entry with the lowest priority wins.
    for (uint32_t i = 0; i < count; ++i) {
        if (strcasecmp(slots[i]->name, name) == 0)
            return slots[i];
    }
    return nullptr;
}

const GpuBackendDesc* GpuBackEndRegistryClass::Get(uint32_t index) const
{
    return index < count ? slots[index] : nullptr;
}

namespace {

GpuBackEndRegistryClass& Registry()
{
    static GpuBackEndRegistryClass registry = [] {
        GpuBackEndRegistryClass filled;
        filled.Register(&D3D11_Back_End_Desc);
        filled.Register(&vkdev::Vulkan_Back_End_Desc);
        return filled;
    }();
    return registry;
}

} // namespace

// The last entry is null, so callers must check errorText before calling it.
const GpuBackendDesc D3D11_Back_End_Desc = {
    "d3d11", "Direct3D 11", "a graphics card with Direct3D feature level 11.0 and a current graphics driver",
    0,       D3D11_Probe,   D3D11_Get_Output,
    nullptr,
};

void Register_Back_End(const GpuBackendDesc* desc)
{
    Registry().Register(desc);
}
const GpuBackendDesc* Find_Back_End(const char* name)
{
    return Registry().Find(name);
}
const GpuBackendDesc* Get_Back_End(uint32_t index)
{
    return Registry().Get(index);
}
uint32_t Get_Back_End_Count()
{
    return Registry().Count();
}
