/*
 * Answers whether a queue family can present to X11 windows, and creates the surface for one such
 * window. Both functions look up their Xlib entry point through the caller's
 * vkGetInstanceProcAddr. They use different connections: the support question goes over one
 * connection shared by all callers, the surface over the connection SDL made the window on.
 */
#include "Platform/Os/VulkanGlue.h"

#include <mutex>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

#include "Platform/Os/DynamicLibrary.h"
#include "Platform/Os/Window.h"

namespace Os {
namespace {

// The display connection for presentation questions: libX11 is loaded at run time (as SDL does), the
// connection is opened once and kept until the process ends.
struct PresentationDisplay {
    Display* display = nullptr;
    VisualID visual = 0;
};

// Callers that arrive during the first call wait in call_once, so they see the finished result. A
// failed attempt is final too: display stays null and later calls do not try again.
const PresentationDisplay& Presentation_Display()
{
    static PresentationDisplay connection;
    static std::once_flag opened;
    std::call_once(opened, [] {
        // Static, so the library object outlives the lambda; the connection is still used
        // afterwards.
        static DynamicLibrary x11 = DynamicLibrary::open("libX11.so.6");
        if (!x11.isLoaded())
            return;
        auto openDisplay = x11.function<Display* (*)(const char*)>("XOpenDisplay");
        auto defaultScreen = x11.function<int (*)(Display*)>("XDefaultScreen");
        auto defaultVisual = x11.function<Visual* (*)(Display*, int)>("XDefaultVisual");
        auto visualId = x11.function<VisualID (*)(Visual*)>("XVisualIDFromVisual");
        // Tested before the connection is opened, so none is opened that could not be given a
        // visual.
        if (!openDisplay || !defaultScreen || !defaultVisual || !visualId)
            return;
        // A null name selects the display named by the DISPLAY environment variable.
        Display* display = openDisplay(nullptr);
        if (display == nullptr)
            return;
        connection.display = display;
        connection.visual = visualId(defaultVisual(display, defaultScreen(display)));
    });
    return connection;
}

} // namespace

bool vulkanPresentationSupport(PFN_vkGetInstanceProcAddr getInstanceProcAddr, VkInstance instance,
                               VkPhysicalDevice physicalDevice, uint32_t queueFamily)
{
    if (getInstanceProcAddr == nullptr || instance == VK_NULL_HANDLE)
        return false;
    auto query = reinterpret_cast<PFN_vkGetPhysicalDeviceXlibPresentationSupportKHR>(
        getInstanceProcAddr(instance, "vkGetPhysicalDeviceXlibPresentationSupportKHR"));
    if (query == nullptr)
        return false;
    const PresentationDisplay& connection = Presentation_Display();
    if (connection.display == nullptr)
        return false;
    return query(physicalDevice, queueFamily, connection.display, connection.visual) == VK_TRUE;
}

VkResult createVulkanSurface(PFN_vkGetInstanceProcAddr getInstanceProcAddr, VkInstance instance, const Window& window,
                             VkSurfaceKHR* surface)
{
    if (surface == nullptr)
        return VK_ERROR_INITIALIZATION_FAILED;
    *surface = VK_NULL_HANDLE;
    // From here on an early return leaves VK_NULL_HANDLE in *surface.
    if (getInstanceProcAddr == nullptr || instance == VK_NULL_HANDLE)
        return VK_ERROR_INITIALIZATION_FAILED;
    auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(getInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
    if (create == nullptr)
        return VK_ERROR_EXTENSION_NOT_PRESENT;

    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout the caller expects, so it must be set before the
    // query.
    SDL_VERSION(&info.version);
    // The subsystem decides which member of the info union is valid; x11 may be read only after
    // this test.
    if (!SDL_GetWindowWMInfo(window.sdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    VkXlibSurfaceCreateInfoKHR createInfo = {};
    createInfo.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    createInfo.dpy = info.info.x11.display;
    createInfo.window = info.info.x11.window;
    return create(instance, &createInfo, nullptr, surface);
}

} // namespace Os
