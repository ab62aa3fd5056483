#pragma once
// Window-system glue of the Vulkan back end: the names of the libraries and the surface extension
// for messages, presentation support of a queue family, and surface creation for a Window.
// Vulkan entry points come from the caller's vkGetInstanceProcAddr, so this layer does not load the
// Vulkan loader itself. Windows here are X11 windows (SDL's X11 video driver, also under XWayland).

#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan_core.h>

namespace Os {

class Window;

// The loader library's name for messages is VulkanLoaderLibraryName (DynamicLibrary.h).
// The instance extension that window surfaces need beside VK_KHR_surface.
inline constexpr const char kVulkanSurfaceExtension[] = "VK_KHR_xlib_surface";
// The run-time HLSL compiler library, next to the programs.
inline constexpr const char kShaderCompilerLibrary[] = "liborvane_hlsl.so";

// Whether the queue family of the physical device can present to windows of this system's display.
// False when no display can be reached or the instance lacks the surface extension. The display
// connection used for the question is opened on first use and kept for the process. Thread-safe.
bool vulkanPresentationSupport(PFN_vkGetInstanceProcAddr getInstanceProcAddr, VkInstance instance,
                               VkPhysicalDevice physicalDevice, uint32_t queueFamily);

// Creates a surface for the window. VK_ERROR_EXTENSION_NOT_PRESENT when the instance lacks the surface
// extension, VK_ERROR_INITIALIZATION_FAILED when the window is not an X11 window.
VkResult createVulkanSurface(PFN_vkGetInstanceProcAddr getInstanceProcAddr, VkInstance instance, const Window& window,
                             VkSurfaceKHR* surface);

} // namespace Os
