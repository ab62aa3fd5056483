// Device layer start-up: choosing the back end, the adapters and their modes, making, resetting and
// releasing the device, window sizing and the start-failure message.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <thread>

#include "GameEngine/Common/System/LogLine.h"
#include "Platform/Os/Display.h"
#include "Platform/Os/Window.h"
#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Probe fills a buffer of this size for each back end, while Set_Reason cuts the stored reason at
// 511 characters, which together with a terminator fills the same 512 bytes.
constexpr size_t REASON_BUFFER_SIZE = 512;
constexpr size_t MAX_BACK_END_NAME = 15;
constexpr size_t MAX_FAILURE_REASON = 511;
constexpr uint32_t DEVICE_FORMAT_X8R8G8B8 = 22;

// The format attribute makes the compiler check the arguments against the pattern. It sits on a
// declaration of its own because GCC does not accept it in this place on a definition.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pattern, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, pattern);
    // vsnprintf writes at most 1023 characters and the terminator, so longer text is cut here and
    // does not overrun the buffer.
    std::vsnprintf(text, sizeof(text), pattern, arguments);
    va_end(arguments);
    return text;
}

// The window services of the system (SDL underneath).
class SystemPlatform final : public DeviceLayerPlatform {
public:
    bool Client_Size(Os::Window* window, int32_t* width, int32_t* height) override
    {
        // The size is read into locals first, so the caller's width and height stay as they were
        // when the query fails.
        int w = 0;
        int h = 0;
        if (!Os::systemDisplayServices().clientSize(window, &w, &h))
            return false;
        *width = w;
        *height = h;
        return true;
    }

    void Set_Client_Size(Os::Window* window, int32_t width, int32_t height) override
    {
        if (window != nullptr)
            SDL_SetWindowSize(window->sdlWindow(), width, height);
    }

    // Fills rect with x, y, width and height, not with right and bottom edges. The display is the
    // one SDL reports for the window, and its origin is in desktop coordinates, so x and y need
    // not be zero on a second monitor.
    bool Monitor_Rect(Os::Window* window, int32_t rect[4]) override
    {
        if (window == nullptr)
            return false;
        const int display = SDL_GetWindowDisplayIndex(window->sdlWindow());
        SDL_Rect bounds;
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
            return false;
        rect[0] = bounds.x;
        rect[1] = bounds.y;
        rect[2] = bounds.w;
        rect[3] = bounds.h;
        return true;
    }

    // Uses the same x, y, width, height layout as Monitor_Rect, which lets Resize_Window compare
    // the two rectangles number by number.
    bool Window_Rect(Os::Window* window, int32_t rect[4]) override
    {
        if (window == nullptr)
            return false;
        SDL_GetWindowPosition(window->sdlWindow(), &rect[0], &rect[1]);
        SDL_GetWindowSize(window->sdlWindow(), &rect[2], &rect[3]);
        return true;
    }

    void Move_Window(Os::Window* window, const int32_t rect[4]) override
    {
        if (window == nullptr)
            return;
        SDL_SetWindowPosition(window->sdlWindow(), rect[0], rect[1]);
        SDL_SetWindowSize(window->sdlWindow(), rect[2], rect[3]);
    }

    // A message box is tried only with a window and a running SDL video system. When either is
    // missing, or SDL reports that the box could not be shown, the text goes to the log and the
    // error stream instead.
    void Show_Start_Failure(Os::Window* window, const char* text, const char* title) override
    {
        if (window != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            SDL_RaiseWindow(window->sdlWindow());
            if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window->sdlWindow()) == 0)
                return;
        }
        Write_Text(text, title);
    }

    // Static so that Report_Start_Failure can write the text in runner mode without a platform
    // object.
    static void Write_Text(const char* text, const char* title)
    {
        const std::string line = Format("%s: %s", title, text);
        writeLogLine(line.c_str());
        std::cerr << line << std::endl;
    }
};

// The default way to obtain a core for a chosen back end. Init_Device_Layer calls it through
// layer.binder.bind and then initializes the returned core itself.
RenderBackend* Bind_System_Render_Core(const GpuBackendDesc* descriptor)
{
    RenderCore* core = Get_Render_Core(descriptor);
    Device_Caps::Install_Capability_Sink(core);
    // The core and its effect passes read the display's settings through the device layer's copy.
    core->Set_Effect_Settings(&RenderDevice::Get_Effect_Settings());
    // The heat phase follows the frame time the display hands to the device layer.
    core->Set_Frame_Time_Source(&RenderDevice::Get_Time);
    return core;
}

// The cast is valid only for a core that Bind_System_Render_Core returned, so the two functions
// have to be replaced as a pair. Success returns the same pointer, which tells Set_Device that it
// need not install another core; null means the candidate could not be taken over.
RenderBackend* Rebind_System_Render_Core(RenderBackend* core, const GpuBackendDesc* descriptor)
{
    return Rebind_Render_Core(static_cast<RenderCore*>(core), descriptor) ? core : nullptr;
}

// All state of the device layer, held in one object. Set_Device copies it whole before changing
// anything, so its members must stay copyable and the pointers in it are plain references without
// ownership.
struct DeviceLayerState {
    Os::Window* window = nullptr;
    uint64_t mainThread = 0;
    // -1 means no adapter has been picked yet; Set_Device and Get_Render_Device_Desc turn it into
    // 0 when the caller names none.
    int32_t deviceIndex = -1;
    int32_t width = 640;
    int32_t height = 480;
    int32_t bitDepth = 32;
    bool windowed = false;
    int32_t swapInterval = 1;
    int32_t sampleCount = 0;
    // The fullscreen limit applies only while both values are above zero.
    int32_t limitWidth = 0;
    int32_t limitHeight = 0;
    // The preferred back end, or empty for no preference. Init_Device_Layer reads it but does not
    // clear it, so it also holds for a later start.
    std::string configuredName;
    // The back end that passed its probe and is in use. It goes back to null when binding or
    // initializing the core fails.
    const GpuBackendDesc* chosen = nullptr;
    std::string failureReason;
    RenderBackend* core = nullptr;
    void* nativeOutput = nullptr;
    GpuDevice* device = nullptr;
    // True from a successful Set_Device until Release_Device. While it is true, core is not null,
    // and the device methods rely on that.
    bool deviceReady = false;
    bool initialized = false;
    uint32_t resetCount = 0;
    // Not cleared by Init_Device_Layer, so repeated start attempts do not show the message again.
    bool startFailureShown = false;
    bool runnerMode = false;
    // The descriptions and the two name lists run in parallel: the same index means the same
    // adapter in all three, so they must be filled and cleared together.
    std::vector<RenderDeviceDescClass> descriptions;
    std::vector<std::string> names;
    std::vector<std::string> shortNames;
    // Null selects the built-in back end list; otherwise the three lookup helpers below ask this
    // registry.
    const GpuBackEndRegistryClass* registry = nullptr;
    RenderCoreBinder binder = {Bind_System_Render_Core, Rebind_System_Render_Core};
    DeviceLayerHooks hooks;
    DeviceLayerPlatform* platform = nullptr;
};

DeviceLayerState layer;

DeviceLayerPlatform& Platform()
{
    // Created on the first call and used as long as no other platform has been set.
    static SystemPlatform system;
    return layer.platform != nullptr ? *layer.platform : system;
}

uint32_t Back_End_Count()
{
    return layer.registry != nullptr ? layer.registry->Count() : Get_Back_End_Count();
}

const GpuBackendDesc* Back_End(uint32_t index)
{
    return layer.registry != nullptr ? layer.registry->Get(index) : Get_Back_End(index);
}

const GpuBackendDesc* Find_Configured(const char* name)
{
    return layer.registry != nullptr ? layer.registry->Find(name) : Find_Back_End(name);
}

// Runs the probe with an emptied reason buffer; the reason is kept when it fails.
bool Probe(const GpuBackendDesc* descriptor, std::string* reason)
{
    char text[REASON_BUFFER_SIZE] = {};
    // A back end without a probe function counts as refused. Its reason then stays empty, and
    // Init_Device_Layer reports that as "unknown reason".
    const bool passed = descriptor->probe != nullptr && descriptor->probe(text, sizeof(text));
    // The last byte is forced to zero so that reading the text as a string stops inside the buffer
    // even if the probe filled all of it.
    text[sizeof(text) - 1] = '\0';
    if (!passed && reason != nullptr)
        *reason = text;
    return passed;
}

void Set_Reason(std::string reason)
{
    if (reason.size() > MAX_FAILURE_REASON)
        reason.resize(MAX_FAILURE_REASON);
    layer.failureReason = std::move(reason);
}

// Runs a hook if it is set, which makes every hook called this way optional. Args is deduced from
// the hook and from the arguments at once, so the argument types must match the hook's parameters
// exactly; no conversion takes place.
template <typename... Args>
void Run(void (*step)(Args...), Args... args)
{
    if (step != nullptr)
        step(args...);
}

// The number is a hash of the thread id, not the system's own id, so it can be compared only with
// a value made in the same way.
uint64_t Current_Thread_Id()
{
    return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

// Returned by reference for an index outside the list, so the object has to outlive the call and
// is static.
const RenderDeviceDescClass& Empty_Description()
{
    static const RenderDeviceDescClass empty;
    return empty;
}

} // namespace

// ---- configuration ----

void RenderDevice::Set_Back_End_Registry(const GpuBackEndRegistryClass* registry)
{
    layer.registry = registry;
}

void RenderDevice::Set_Render_Core_Binder(const RenderCoreBinder& binder)
{
    // A binder without a bind function brings back both defaults, and a rebind function passed
    // along with it is dropped.
    layer.binder =
        binder.bind != nullptr ? binder : RenderCoreBinder{Bind_System_Render_Core, Rebind_System_Render_Core};
}

void RenderDevice::Set_Device_Layer_Hooks(const DeviceLayerHooks& hooks)
{
    layer.hooks = hooks;
}
const DeviceLayerHooks& RenderDevice::Get_Device_Layer_Hooks()
{
    return layer.hooks;
}
void RenderDevice::Set_Platform(DeviceLayerPlatform* platform)
{
    layer.platform = platform;
}
void RenderDevice::Set_Runner_Mode(bool on)
{
    layer.runnerMode = on;
}

void RenderDevice::Set_Back_End_Name(const char* name)
{
    // Keeps the first 15 characters, and null clears the preference. The name is looked up at the
    // next full Init_Device_Layer; the back end already running is not changed.
    layer.configuredName = name != nullptr ? std::string(name).substr(0, MAX_BACK_END_NAME) : std::string();
}

std::string RenderDevice::Get_Back_End_Name()
{
    return layer.chosen != nullptr ? layer.chosen->name : "";
}

bool RenderDevice::Is_Back_End(const char* name)
{
    if (layer.chosen == nullptr || name == nullptr)
        return false;
    const std::string chosen = layer.chosen->name;
    const std::string asked = name;
    // The form of std::equal with both ends also compares the lengths, so a name that is only the
    // beginning of the other does not match. The uint8_t casts are needed because tolower is
    // undefined for negative char values.
    return std::equal(chosen.begin(), chosen.end(), asked.begin(), asked.end(),
                      [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
}

const GpuBackendDesc* RenderDevice::Get_Back_End_Desc()
{
    return layer.chosen;
}
// Can hold text after a successful start too: when the configured back end was refused and another
// one took over, the refusal stays readable here.
const std::string& RenderDevice::Get_Failure_Reason()
{
    return layer.failureReason;
}
bool RenderDevice::Is_Initialized()
{
    return layer.initialized;
}
Os::Window* RenderDevice::Get_Window()
{
    return layer.window;
}
uint64_t RenderDevice::Get_Main_Thread_Id()
{
    return layer.mainThread;
}
GpuDevice* RenderDevice::Get_Gpu_Device()
{
    return layer.device;
}

// ---- start-up and shutdown ----

bool RenderDevice::Init_Device_Layer(Os::Window* window, bool lite)
{
    // The old core is detached before the state is reset, and a new one is attached only after its
    // Init has succeeded.
    Set_Render_Backend(nullptr);
    layer.window = window;
    layer.mainThread = Current_Thread_Id();
    layer.deviceIndex = -1;
    layer.width = 640;
    layer.height = 480;
    layer.bitDepth = 32;
    layer.windowed = false;
    layer.nativeOutput = nullptr;
    layer.device = nullptr;
    layer.deviceReady = false;
    Reset_Counters();
    Invalidate_Cached_State();
    // The lite start stops after resetting the window, size and device state. The core, the chosen
    // back end and the adapter lists stay as they were.
    if (lite)
        return true;

    layer.core = nullptr;
    layer.chosen = nullptr;
    layer.failureReason.clear();

    // Remembers a configured back end that failed its probe, so the loop below does not probe it
    // again and list its refusal twice.
    const GpuBackendDesc* failedConfigured = nullptr;
    if (!layer.configuredName.empty()) {
        const GpuBackendDesc* configured = Find_Configured(layer.configuredName.c_str());
        if (configured == nullptr) {
            // An unknown name does not end the start; the reason is noted and the other back ends
            // are still tried.
            Set_Reason(Format("%s is not built into this program", layer.configuredName.c_str()));
        } else {
            std::string reason;
            if (Probe(configured, &reason)) {
                layer.chosen = configured;
            } else {
                Set_Reason(reason.empty() ? "unknown reason" : reason);
                failedConfigured = configured;
            }
        }
    }
    std::string refusals;
    // The first candidate whose probe passes wins, so the order of the list is the order of
    // preference. The loop does not run at all when the configured back end was accepted.
    for (uint32_t i = 0; layer.chosen == nullptr && i < Back_End_Count(); ++i) {
        const GpuBackendDesc* candidate = Back_End(i);
        if (candidate == failedConfigured)
            continue;
        std::string reason;
        if (Probe(candidate, &reason)) {
            layer.chosen = candidate;
        } else {
            // Collects the refusals as one line, for example "A: no driver; B: unknown reason" for
            // two display names A and B.
            refusals += Format("%s%s: %s", refusals.empty() ? "" : "; ", candidate->displayName,
                               reason.empty() ? "unknown reason" : reason.c_str());
        }
    }
    if (layer.chosen == nullptr) {
        // Without a back end every refusal is the reason (after the configured one's, when there is one).
        if (!refusals.empty())
            Set_Reason(layer.failureReason.empty() ? refusals : layer.failureReason + "; " + refusals);
        Report_Start_Failure();
        return false;
    }

    RenderBackend* core = layer.binder.bind(layer.chosen);
    if (core == nullptr) {
        // The failure is reported before chosen is cleared, because the message names the chosen
        // back end and would otherwise name the first one in the list.
        Report_Start_Failure();
        layer.chosen = nullptr;
        return false;
    }
    core->Set_Window_Handle(window);
    if (!core->Init()) {
        Report_Start_Failure();
        layer.chosen = nullptr;
        return false;
    }
    // The core must be stored before Enumerate_Devices runs, since that method works on layer.core
    // and leaves the lists empty when it is null.
    layer.core = core;
    Set_Render_Backend(core);
    layer.nativeOutput = core->Get_Native_Output();
    layer.initialized = true;
    Enumerate_Devices();
    return true;
}

// Rebuilds the adapter lists from nothing, so it can be called again after a change of back end.
// Adapters without an identifier or a usable mode are skipped, so a list index can differ from the
// core's adapter number: if adapter 0 is skipped, adapter 1 becomes entry 0.
void RenderDevice::Enumerate_Devices()
{
    layer.descriptions.clear();
    layer.names.clear();
    layer.shortNames.clear();
    RenderBackend* core = layer.core;
    if (core == nullptr)
        return;
    const uint32_t adapters = core->Get_Adapter_Count();
    for (uint32_t adapter = 0; adapter < adapters; ++adapter) {
        RenderDeviceDescClass desc;
        if (!core->Get_Adapter_Identifier(adapter, &desc.identifier))
            continue;
        // Both texts are turned into strings just below, so the last byte is set to zero to end
        // them inside their arrays.
        desc.identifier.description[sizeof(desc.identifier.description) - 1] = '\0';
        desc.identifier.driver[sizeof(desc.identifier.driver) - 1] = '\0';
        const uint64_t version = desc.identifier.driverVersion;
        desc.texts[RenderDeviceDescClass::DEVICE_NAME] = desc.identifier.description;
        desc.texts[RenderDeviceDescClass::DRIVER_NAME] = desc.identifier.driver;
        desc.texts[RenderDeviceDescClass::DRIVER_VERSION] =
            Format("%u.%u.%u.%u", unsigned((version >> 48) & 0xFFFF), unsigned((version >> 32) & 0xFFFF),
                   unsigned((version >> 16) & 0xFFFF), unsigned(version & 0xFFFF));
        const uint32_t modes = core->Get_Mode_Count(adapter, DEVICE_FORMAT_X8R8G8B8);
        for (uint32_t mode = 0; mode < modes; ++mode) {
            uint32_t width = 0;
            uint32_t height = 0;
            uint32_t format = 0;
            if (!core->Enum_Mode(adapter, DEVICE_FORMAT_X8R8G8B8, mode, &width, &height, &format))
                continue;
            ResolutionDescClass resolution;
            // Only format values 20 to 24 are listed, the first three as 32 bits and the last two
            // as 16; a mode with another value is passed over.
            if (format >= 20 && format <= 22) {
                resolution.BitDepth = 32;
            } else if (format == 23 || format == 24) {
                resolution.BitDepth = 16;
            } else {
                continue;
            }
            resolution.Width = int32_t(width);
            resolution.Height = int32_t(height);
            // A resolution equal to one already listed is added once, and the order of the core is
            // kept.
            if (std::find(desc.resolutions.begin(), desc.resolutions.end(), resolution) == desc.resolutions.end())
                desc.resolutions.push_back(resolution);
        }
        if (desc.resolutions.empty())
            continue;
        // The names are read before the description is moved into its list, because the move may
        // leave desc without its texts.
        layer.names.push_back(desc.Get_Device_Name());
        layer.shortNames.push_back(desc.Get_Device_Name());
        layer.descriptions.push_back(std::move(desc));
    }
}

uint32_t RenderDevice::Get_Render_Device_Count()
{
    return uint32_t(layer.descriptions.size());
}
const std::vector<std::string>& RenderDevice::Get_Render_Device_Names()
{
    return layer.names;
}
const std::vector<std::string>& RenderDevice::Get_Render_Device_Short_Names()
{
    return layer.shortNames;
}

// An index of -1 asks for the current adapter. If none was picked yet, the call also sets
// deviceIndex to 0, so this getter can change the state. An index outside the list gives the empty
// description.
const RenderDeviceDescClass& RenderDevice::Get_Render_Device_Desc(int32_t index)
{
    if (index == -1) {
        if (layer.deviceIndex == -1)
            layer.deviceIndex = 0;
        index = layer.deviceIndex;
    }
    if (index < 0 || size_t(index) >= layer.descriptions.size())
        return Empty_Description();
    return layer.descriptions[size_t(index)];
}

void RenderDevice::Shutdown_Device_Layer()
{
    // The render target and the device go first, while layer.core is still set, because
    // Release_Device needs the core to unbind and free its resources. The chosen back end is kept,
    // so its name can still be asked for after shutdown.
    if (layer.deviceReady) {
        Set_Render_Target(nullptr, false);
        Release_Device();
    }
    if (layer.core != nullptr)
        layer.core->Shutdown();
    layer.nativeOutput = nullptr;
    Set_Render_Backend(nullptr);
    layer.core = nullptr;
    layer.descriptions.clear();
    layer.names.clear();
    layer.shortNames.clear();
    layer.initialized = false;
}

void RenderDevice::Report_Start_Failure()
{
    // At most one message is given. The flag is set only once there is a back end to name, so a
    // call with an empty list does not use up the message.
    if (layer.startFailureShown)
        return;
    const GpuBackendDesc* descriptor = layer.chosen != nullptr ? layer.chosen : Back_End(0);
    if (descriptor == nullptr)
        return;
    layer.startFailureShown = true;
    std::string text =
        Format("%s could not be started.\n\nThe minimum is %s.", descriptor->displayName, descriptor->minimum);
    std::string title = Format("%s not available", descriptor->displayName);
    if (text.size() > 511)
        text.resize(511);
    if (title.size() > 63)
        title.resize(63);
    // Runner mode writes the text directly and passes by the platform object, even one installed
    // with Set_Platform, so no dialog waits for a click.
    if (layer.runnerMode) {
        SystemPlatform::Write_Text(text.c_str(), title.c_str());
    } else {
        Platform().Show_Start_Failure(layer.window, text.c_str(), title.c_str());
    }
}

// ---- device ----

bool RenderDevice::Set_Device(int32_t index, int32_t width, int32_t height, int32_t bits, int32_t windowed,
                              bool resizeWindow, bool reset, bool reload)
{
    RenderBackend* core = layer.core;
    if (core == nullptr)
        return false;
    // Kept so that a failure can put back the adapter, size, depth and windowed flag. In the
    // parameters, -1 means keep the present value.
    const DeviceLayerState kept = layer;
    if (layer.deviceIndex == -1) {
        layer.deviceIndex = index == -1 ? 0 : index;
    } else if (index != -1) {
        layer.deviceIndex = index;
    }
    if (width != -1)
        layer.width = width;
    if (height != -1)
        layer.height = height;
    if (bits != -1)
        layer.bitDepth = bits;
    if (windowed != -1)
        layer.windowed = windowed != 0;
    if (resizeWindow)
        Resize_Window(layer.windowed);

    YY3DPresentParameters parameters = {layer.window,
                                        layer.width,
                                        layer.height,
                                        uint32_t(layer.bitDepth),
                                        layer.windowed,
                                        uint32_t(layer.sampleCount),
                                        uint32_t(layer.swapInterval)};
    auto restore = [&kept] {
        layer.deviceIndex = kept.deviceIndex;
        layer.width = kept.width;
        layer.height = kept.height;
        layer.bitDepth = kept.bitDepth;
        layer.windowed = kept.windowed;
    };
    if (!core->Set_Presentation_Parameters(&parameters)) {
        restore();
        return false;
    }
    // The parameters are passed by pointer, so the core may have changed the colour depth; the
    // value it left there is the one remembered.
    layer.bitDepth = int32_t(parameters.colourDepth);
    // An existing device takes the reset path only after the core has received the new parameters.
    if (reset)
        return Reset_Device(reload);

    if (!core->Create_Device()) {
        bool created = false;
        // When the device cannot be created, each other back end that passes its probe is tried in
        // list order until one makes a device. Chosen moves along with the attempts, so the one
        // that failed last is skipped.
        for (uint32_t i = 0; !created && i < Back_End_Count(); ++i) {
            const GpuBackendDesc* candidate = Back_End(i);
            const GpuBackendDesc* failed = layer.chosen;
            if (candidate == failed || !Probe(candidate, nullptr))
                continue;
            // The error text is fetched before the core is rebound to the candidate; a missing or
            // empty text becomes "unknown reason".
            const char* error = failed != nullptr && failed->errorText != nullptr ? failed->errorText() : nullptr;
            Set_Reason(Format("%s device could not be created: %s", failed != nullptr ? failed->displayName : "",
                              error != nullptr && error[0] != '\0' ? error : "unknown reason"));
            layer.chosen = candidate;
            RenderBackend* rebound = layer.binder.rebind(core, candidate);
            if (rebound == nullptr)
                continue;
            // A binder may reuse the core or return another one. Only another one has to be
            // installed as the render backend, and the local pointer must follow it because the
            // rest of the method uses it.
            if (rebound != core) {
                Set_Render_Backend(rebound);
                core = layer.core = rebound;
            }
            layer.nativeOutput = core->Get_Native_Output();
            created = core->Create_Device();
        }
        if (!created) {
            Report_Start_Failure();
            restore();
            return false;
        }
        // The adapters and modes are those of the back end now running.
        Enumerate_Devices();
        // The new list can be shorter: index 2 with a single entry left becomes 0.
        if (size_t(layer.deviceIndex) >= layer.descriptions.size())
            layer.deviceIndex = 0;
    }

    layer.device = core->Get_Device();
    layer.deviceReady = true;
    core->Fill_Caps();
    const DeviceLayerHooks& hooks = layer.hooks;
    // The shared resources are built on the new device, and Release_Device takes them down again.
    // A resource added here needs its counterpart there.
    Create_Missing_Texture();
    Run(hooks.initTextureFilters, YY3D::Get_Texture_Filter());
    Run(hooks.createSkinContainers);
    Run(hooks.createDefaultMaterial);
    Run(hooks.createPresetMaterials);
    Run(hooks.buildPointGroups);
    Run(hooks.prepareShatterPlanes);
    Run(hooks.initBoxRenderObjects);
    Run(hooks.startTextureLoader);
    Set_Default_Render_States();
    return true;
}

bool RenderDevice::Reset_Device(bool reload)
{
    // Everything that hangs on the device is let go before the core resets it. A false result
    // after that point leaves those resources released, but deviceReady stays true, so a later
    // call can run the whole sequence again.
    RenderBackend* core = layer.core;
    if (!layer.initialized || core == nullptr || !layer.deviceReady)
        return false;
    const DeviceLayerHooks& hooks = layer.hooks;
    YY3D::Invalidate_Textures();
    Release_Buffers_For_Reset();
    Run(hooks.resetListenerRelease);
    DynamicVBAccessClass::Deinit();
    DynamicIBAccessClass::Deinit();
    Release_Tracked_Textures();
    core->Evict_Resources();
    if (core->Test_Device() == YY3D_ERR_DEVICELOST)
        return false;
    if (core->Reset_Device() != YY3D_OK)
        return false;
    // Counts successful resets only, so a caller can notice one by comparing Get_Reset_Count with
    // an earlier value.
    ++layer.resetCount;
    layer.device = core->Get_Device();
    // A reset may have made a new device (possibly at the old one's address), which would leave the
    // missing texture on the dead one: it is made again after every reset.
    Create_Missing_Texture();
    // Without reload, the tracked textures and the listener's resources are not brought back here.
    if (reload) {
        Recreate_Tracked_Textures();
        Run(hooks.resetListenerReacquire);
    }
    // The cached state describes the device before the reset, so it is dropped before the default
    // states are set.
    Invalidate_Cached_State();
    Set_Default_Render_States();
    return true;
}

uint32_t RenderDevice::Get_Reset_Count()
{
    return layer.resetCount;
}

void RenderDevice::Release_Device()
{
    RenderBackend* core = layer.core;
    // Done before the check, so the declarations are released even when there is no device.
    Release_Declarations();
    if (core == nullptr || !layer.deviceReady)
        return;
    // Textures and buffers are unbound first, so the device no longer refers to them when they are
    // released below.
    for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
        core->Set_Texture(stage, nullptr);
    core->Set_Vertex_Buffer(0, nullptr, 0, 0);
    core->Set_Index_Buffer(nullptr);
    Release_Buffers_For_Reset();
    core->Evict_Resources();
    Release_Record_Resources();

    const DeviceLayerHooks& hooks = layer.hooks;
    // The loader is stopped before the shared materials and the missing texture are released.
    if (hooks.stopTextureLoader != nullptr)
        hooks.stopTextureLoader();
    Run(hooks.shutdownSortingRenderer);
    DynamicVBAccessClass::Deinit();
    DynamicIBAccessClass::Deinit();
    Run(hooks.releaseShatterPlanes);
    Run(hooks.shutdownBoxRenderObjects);
    Run(hooks.releasePointGroups);
    Run(hooks.releasePresetMaterials);
    Run(hooks.releaseDefaultMaterial);
    Run(hooks.shutdownMeshRenderer);
    Release_Missing_Texture();
    // The device goes last, after the resources made on it; only then are the pointer and the
    // ready flag cleared.
    core->Release_Device();
    layer.device = nullptr;
    layer.deviceReady = false;
}

// The two unnamed parameters are ignored, so depth and windowed mode stay as they are. The
// textures are reloaded with the reset.
bool RenderDevice::Set_Resolution(int32_t width, int32_t height, int32_t, int32_t, bool resizeWindow)
{
    if (layer.core == nullptr || !layer.deviceReady)
        return false;
    if (width != -1)
        layer.width = width;
    if (height != -1)
        layer.height = height;
    if (resizeWindow)
        Resize_Window(layer.windowed);
    layer.core->Set_Resolution(layer.width, layer.height);
    return Reset_Device(true);
}

void RenderDevice::Set_Swap_Interval(int32_t interval)
{
    // Stored even without a core, so the next Set_Device passes it on; with a device running, the
    // change causes a full reset.
    layer.swapInterval = interval;
    if (layer.core != nullptr)
        layer.core->Set_Swap_Interval(uint32_t(interval));
    if (layer.deviceReady)
        Reset_Device(true);
}

int32_t RenderDevice::Get_Swap_Interval()
{
    return layer.swapInterval;
}
void RenderDevice::Set_Sample_Count(int32_t count)
{
    // Clamped to 0 to 16, so 32 becomes 16 and -4 becomes 0. It reaches the core only when
    // Set_Device builds its parameters, not at once.
    layer.sampleCount = std::clamp(count, 0, 16);
}
int32_t RenderDevice::Get_Sample_Count()
{
    return layer.sampleCount;
}

void RenderDevice::Set_Fullscreen_Size_Limit(int32_t width, int32_t height)
{
    // Negative values become 0, which switches the limit off.
    layer.limitWidth = std::max(width, 0);
    layer.limitHeight = std::max(height, 0);
}

bool RenderDevice::Test_Device()
{
    // The ready flag is checked first, which also guards against a null core.
    return layer.deviceReady && layer.core->Test_Device() == YY3D_OK;
}

YY3DResult RenderDevice::Test_Device_State()
{
    return !layer.deviceReady ? YY3D_ERR_INVALIDCALL : layer.core->Test_Device();
}

bool RenderDevice::Is_Device_Ready()
{
    return layer.deviceReady;
}
int32_t RenderDevice::Get_Device_Index()
{
    return layer.deviceIndex;
}

void RenderDevice::Get_Device_Resolution(int32_t& width, int32_t& height, int32_t& bits, bool& windowed)
{
    width = layer.width;
    height = layer.height;
    bits = layer.bitDepth;
    windowed = layer.windowed;
}

// In windowed mode the client area is set to the stored size, and only if it differs or is
// unknown. In fullscreen the stored size is not used: the window covers its monitor, or the
// limited area in the middle of it.
void RenderDevice::Resize_Window(bool windowed)
{
    DeviceLayerPlatform& platform = Platform();
    Os::Window* window = layer.window;
    if (window == nullptr)
        return;
    if (windowed) {
        int32_t width = 0;
        int32_t height = 0;
        const bool known = platform.Client_Size(window, &width, &height);
        if (!known || width != layer.width || height != layer.height)
            platform.Set_Client_Size(window, layer.width, layer.height);
        return;
    }
    int32_t target[4];
    if (!platform.Monitor_Rect(window, target))
        return;
    // The limit holds only if the monitor is at least as large in both directions. On a 3840 by
    // 2160 monitor at 0, 0 a limit of 1920 by 1080 gives a window at 960, 540; a monitor 1000 high
    // would be covered in full.
    if (layer.limitWidth > 0 && layer.limitHeight > 0 && target[2] >= layer.limitWidth &&
        target[3] >= layer.limitHeight) {
        target[0] += (target[2] - layer.limitWidth) / 2;
        target[1] += (target[3] - layer.limitHeight) / 2;
        target[2] = layer.limitWidth;
        target[3] = layer.limitHeight;
    }
    int32_t current[4];
    // The window is moved only if its rectangle differs from the target or cannot be read.
    if (!platform.Window_Rect(window, current) || !std::equal(current, current + 4, target))
        platform.Move_Window(window, target);
}

void RenderDevice::Map_Client_To_Buffer(int32_t& x, int32_t& y)
{
    if (layer.window == nullptr || layer.core == nullptr)
        return;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    if (!Platform().Client_Size(layer.window, &clientWidth, &clientHeight))
        return;
    YY3DDisplayModeDesc mode = {};
    layer.core->Get_Display_Mode_Desc(&mode);
    // 64-bit values keep the products below from overflowing.
    const int64_t cw = clientWidth;
    const int64_t ch = clientHeight;
    const int64_t mw = mode.requestedWidth;
    const int64_t mh = mode.requestedHeight;
    const int64_t bw = mode.backBufferWidth;
    const int64_t bh = mode.backBufferHeight;
    // Rules out a division by zero and an upper clamp bound below zero.
    if (cw < 1 || ch < 1 || mw < 1 || mh < 1)
        return;
    // With equal sizes and no offset the coordinates are returned untouched, so a point outside
    // the client area is not clamped here.
    if (cw == bw && ch == bh && mode.offsetX == 0 && mode.offsetY == 0)
        return;
    // Scales the centre of the client pixel, hence 2x + 1 over twice the width, then subtracts the
    // picture's offset in the back buffer. With a client width of 800, a back buffer of 1600, an
    // offset of 100 and a requested width of 1400, x = 400 gives 801 - 100 = 701. x = 0 gives -99
    // and is clamped to 0; x = 799 gives 1499 and is clamped to 1399.
    const int64_t mappedX = bw * (2 * int64_t(x) + 1) / (2 * cw) - int64_t(mode.offsetX);
    const int64_t mappedY = bh * (2 * int64_t(y) + 1) / (2 * ch) - int64_t(mode.offsetY);
    x = int32_t(std::clamp<int64_t>(mappedX, 0, mw - 1));
    y = int32_t(std::clamp<int64_t>(mappedY, 0, mh - 1));
}
