/*
 * Tests whether Vulkan is usable on this machine and offers that test, the output and the error
 * text through one back-end descriptor. Probe_Vulkan runs Run_Vulkan_Checks and loads the shader
 * compiler only after those pass. A failing check leaves its sentence in the probe state, from
 * which Probe_Vulkan copies it to the caller. The loader must come first, because the later steps
 * call Vulkan through entry points it provides.
 */
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Os/DynamicLibrary.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanLoader.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"

namespace vkdev {
namespace {

// The first of the instance extensions the loader does not list, or null when all are there.
const char* Missing_Instance_Extension()
{
    uint32_t count = 0;
    std::vector<VkExtensionProperties> listed;
    // VK_INCOMPLETE is positive and errors are negative, so comparing with VK_SUCCESS accepts a
    // partial list and rejects failures. After a failure the list is empty and the first wanted
    // extension is reported as missing.
    if (vkEnumerateInstanceExtensionProperties != nullptr &&
        vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr) >= VK_SUCCESS && count != 0) {
        listed.resize(count);
        if (vkEnumerateInstanceExtensionProperties(nullptr, &count, listed.data()) < VK_SUCCESS)
            count = 0;
        listed.resize(count);
    }
    const char* const* wanted = Vulkan_Instance_Extensions();
    for (uint32_t i = 0; i < VULKAN_INSTANCE_EXTENSION_COUNT; ++i) {
        bool found = std::any_of(listed.begin(), listed.end(), [&](const VkExtensionProperties& extension) {
            return std::strcmp(extension.extensionName, wanted[i]) == 0;
        });
        if (!found)
            return wanted[i];
    }
    return nullptr;
}

const char* Vulkan_Error_Text()
{
    const char* text = Vulkan_Last_Error();
    return text[0] != '\0' ? text : "unknown reason";
}

GpuOutput* Vulkan_Output()
{
    return &VulkanOutput::Instance();
}

} // namespace

bool Choose_Probe_Device(const VulkanAdapterInfo* adapters, uint32_t count, int* chosen, char* reason,
                         size_t reasonSize)
{
    // Devices beyond the limit are ignored: with a count of 12 only the first 8 can be chosen.
    const uint32_t described = std::min(count, PROBE_MAX_DEVICES);
    *chosen = Choose_Device(adapters, described);
    if (*chosen >= 0)
        return true;
    if (described == 0) {
        std::snprintf(reason, reasonSize, "%s", "no Vulkan device");
    } else {
        char missing[200];
        // Only the first device is explained, even when several were turned down, which keeps the
        // message to one sentence.
        Format_Missing_Requirements(Requirement_Mask(adapters[0]), missing, sizeof(missing));
        std::snprintf(reason, reasonSize, "no usable Vulkan device; '%s' lacks %s", adapters[0].name, missing);
    }
    return false;
}

bool Run_Vulkan_Checks(VulkanProbeState* state)
{
    *state = {};
    // The reset above leaves 0, which would be a valid adapter index, so "none" has to be set
    // explicitly.
    state->chosen = -1;
    char* reason = state->reason;
    const size_t reasonSize = sizeof(state->reason);

    state->loaderFound = Load_Vulkan_Loader();
    if (!state->loaderFound) {
        std::snprintf(reason, reasonSize, "Vulkan loader (%s) not found", Os::VulkanLoaderLibraryName);
        return false;
    }
    state->instanceVersion = Vulkan_Instance_Version();
    char version[32];
    Format_Vulkan_Version(state->instanceVersion, version, sizeof(version));
    // Packed versions order by major, then minor, then patch, so 1.2.280 is refused while 1.3.0
    // and 1.4.0 pass.
    if (state->instanceVersion < VK_API_VERSION_1_3) {
        std::snprintf(reason, reasonSize, "Vulkan runtime %s, at least 1.3 is needed", version);
        return false;
    }
    if (const char* missing = Missing_Instance_Extension()) {
        std::snprintf(reason, reasonSize, "Vulkan runtime %s without %s", version, missing);
        return false;
    }

    // The probe's own instance replaces the loaded instance-level entry points for a moment; they are
    // put back for the instance the output holds, if any.
    auto previous = static_cast<VkInstance>(VulkanOutput::Instance().Get_Native());
    VkInstance instance = VK_NULL_HANDLE;
    VkResult created = Create_Vulkan_Instance(&instance);
    if (created != VK_SUCCESS) {
        std::snprintf(reason, reasonSize, "vkCreateInstance failed (%d)", static_cast<int>(created));
        return false;
    }
    state->instanceCreated = true;

    const std::vector<VkPhysicalDevice> devices = Enumerate_Physical_Devices(instance);
    state->describedCount = std::min<uint32_t>(static_cast<uint32_t>(devices.size()), PROBE_MAX_DEVICES);
    // Physical device handles die with their instance, so what the choice needs is copied into the
    // state before the instance is destroyed.
    for (uint32_t i = 0; i < state->describedCount; ++i)
        Describe_Physical_Device(instance, devices[i], &state->adapters[i]);
    Destroy_Vulkan_Instance(instance);
    // Skipped when the output holds no instance, as there are no entry points to put back.
    if (previous != VK_NULL_HANDLE && previous != instance)
        volkLoadInstanceOnly(previous);

    return Choose_Probe_Device(state->adapters, state->describedCount, &state->chosen, reason, reasonSize);
}

bool Probe_Vulkan(char* text, uint32_t size)
{
    // Left uninitialised because Run_Vulkan_Checks resets it first. The reason pointer refers to
    // its buffer, so the text must be copied out before this returns.
    VulkanProbeState state;
    const char* reason = state.reason;
    char compilerText[256] = {};
    if (Run_Vulkan_Checks(&state)) {
        if (Load_Shader_Compiler(compilerText, sizeof(compilerText)))
            return true;
        reason = compilerText;
    }
    // Text longer than the caller's buffer is cut off, still with a terminating zero.
    if (text != nullptr && size != 0)
        std::snprintf(text, size, "%s", reason);
    return false;
}

// Initialised by position, so the values must follow the member order of GpuBackendDesc.
const GpuBackendDesc Vulkan_Back_End_Desc = {
    "vulkan",      "Vulkan",          "a graphics card with Vulkan 1.3 and a current graphics driver", 10, Probe_Vulkan,
    Vulkan_Output, Vulkan_Error_Text,
};

} // namespace vkdev
