#pragma once
// Back-end descriptors and the back-end registry.
//
// Each GPU back end makes itself known through one constant GpuBackendDesc. The registry holds at
// most 4 descriptors in ascending priority; it fills itself on first use with the Direct3D 11
// descriptor (priority 0) and then the Vulkan descriptor (priority 10).

#include <cstdint>

class GpuOutput;

struct GpuBackendDesc {
    const char* name;        // value of the back-end setting that selects it; compared ignoring case
    const char* displayName; // shown in messages and device descriptions
    const char* minimum;     // what the back end needs, for the start-failure message
    int32_t priority;        // registry sort key, ascending
    // True when the back end can start; on false it may write a reason (zero-terminated, at most size
    // bytes) into text. A null text or a size of 0 is never written.
    bool (*probe)(char* text, uint32_t size);
    GpuOutput* (*getOutput)();  // the back end's output singleton, created on the first call; may be null
    const char* (*errorText)(); // reason of the last failed Create_Device; may be null
};

// A sorted list of at most 4 descriptors. A new descriptor goes after every descriptor of equal or
// lower priority; a fifth registration is ignored.
class GpuBackEndRegistryClass {
public:
    static constexpr uint32_t MAX_BACK_ENDS = 4;

    void Register(const GpuBackendDesc* desc);
    // The descriptor whose name equals name ignoring case; null for no match or a null name.
    const GpuBackendDesc* Find(const char* name) const;
    // The descriptor at index in priority order; null past the end.
    const GpuBackendDesc* Get(uint32_t index) const;
    uint32_t Count() const { return count; }

private:
    const GpuBackendDesc* slots[MAX_BACK_ENDS] = {};
    uint32_t count = 0;
};

// The process-wide registry; each call fills it first (once, thread-safe).
void Register_Back_End(const GpuBackendDesc* desc);
const GpuBackendDesc* Find_Back_End(const char* name);
const GpuBackendDesc* Get_Back_End(uint32_t index);
uint32_t Get_Back_End_Count();

// The Direct3D 11 descriptor. Its probe asks the platform runtime for an adapter, which this
// platform's own runtime does not have, so there it answers false.
extern const GpuBackendDesc D3D11_Back_End_Desc;
