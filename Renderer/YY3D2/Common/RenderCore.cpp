/*
 * Keeps one render core and the record it works on, and takes a GPU back end from binding through
 * device creation, frames, loss and release. Binding picks the descriptor whose output object
 * makes the device, context and swap chain buffers; Create_Device then builds the back buffer view
 * and the frame targets. Callers draw into a scene target, and Present finishes it, copies it into
 * the back buffer and shows it. State setters mostly write to the record's fixed-function state
 * instead of calling the GPU. Teardown runs the other way: whatever came from the device goes
 * first, then the device, then the output.
 */
#include "Renderer/YY3D2/Common/RenderCore.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "Platform/Os/Display.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"

namespace {

// Set by Bind and Rebind_Render_Core. Init reads it later to find the output, and
// Get_Adapter_Identifier takes the display name from it. Null means that no back end is bound.
const GpuBackendDesc* boundDescriptor = nullptr;
// Mirrors state->device for the static getter, from the moment the output has made a device until
// Release_Device_Objects. It holds no reference of its own.
GpuDevice* currentDevice = nullptr;
// Raised only in Call(), so methods that use the device or the context directly do not add to it.
uint64_t apiCallCount = 0;

RenderCoreState& Record()
{
    // The RenderCore constructor is what first reaches this static, so the record is complete
    // before the core is and is destroyed after it. The core's destructor depends on that when it
    // reads state.
    static RenderCoreState record;
    return record;
}

const EffectSettings& Default_Effect_Settings()
{
    static const EffectSettings defaults;
    return defaults;
}

} // namespace

// ---- binding ----

RenderCore* Get_Render_Core(const GpuBackendDesc* descriptor)
{
    // Every output object is made before the render core, so each outlives it at process exit.
    for (uint32_t i = 0; i < Get_Back_End_Count(); ++i) {
        const GpuBackendDesc* registered = Get_Back_End(i);
        if (registered->getOutput != nullptr)
            registered->getOutput();
    }
    // The descriptor may not be among the registered ones, so its output is asked for separately.
    if (descriptor != nullptr && descriptor->getOutput != nullptr)
        descriptor->getOutput();
    // The core is built on the first call only, but Bind runs on each call. A repeated call
    // therefore returns the same pointer with its device released and its record back to defaults.
    static RenderCore core;
    core.Bind(descriptor);
    return &core;
}

// Switches the back end while keeping the rest of the record, such as the window and the requested
// size, which Bind would wipe. It makes no device: after a true result Create_Device still has to
// be called.
bool Rebind_Render_Core(RenderCore* core, const GpuBackendDesc* descriptor)
{
    if (core == nullptr)
        return false;
    RenderCoreState& state = *core->state;
    GpuOutput* output = descriptor != nullptr && descriptor->getOutput != nullptr ? descriptor->getOutput() : nullptr;
    // The device goes while state.output still points to the output that made it, because the
    // release runs through that output. Changing the descriptor or the output earlier would send
    // the old device to the new output.
    core->Release_Device();
    state.device = nullptr;
    state.context = nullptr;
    // An output that serves both bindings keeps running; only one that is being replaced is shut
    // down.
    if (state.output != nullptr && state.output != output)
        state.output->Shutdown();
    boundDescriptor = descriptor;
    state.output = output;
    core->Apply_Default_State();
    return core->Init();
}

RenderCore::RenderCore() : state(&Record()) {}

RenderCore::~RenderCore()
{
    // Runs at process exit, when the record and the outputs still exist because they were made
    // before the core. The device is released ahead of the output that made it.
    Destroy_Cursor();
    if (state->device != nullptr)
        Release_Device();
    if (state->output != nullptr)
        state->output->Shutdown();
}

void RenderCore::Bind(const GpuBackendDesc* descriptor)
{
    // A device of an earlier binding is released rather than dropped with its GPU objects still held.
    if (state->device != nullptr)
        Release_Device();
    // The cursor is destroyed before the record is overwritten, since nothing held in the record
    // can be reached through it afterwards.
    Destroy_Cursor();
    *state = RenderCoreState();
    boundDescriptor = descriptor;
    Apply_Default_State();
}

void RenderCore::Assert_Render_Thread() const
{
    // Checked only in builds with assertions; with NDEBUG defined the call does nothing.
    assert(std::this_thread::get_id() == state->renderThread && "the render core is used only by the render thread");
}

Os::DisplayServices& RenderCore::Display() const
{
    return displayServices != nullptr ? *displayServices : Os::systemDisplayServices();
}

const EffectSettings& RenderCore::Effects() const
{
    return effectSettings != nullptr ? *effectSettings : Default_Effect_Settings();
}

GpuContext& RenderCore::Call() const
{
    // The context is dereferenced without a test, so callers make sure beforehand that a device
    // exists. Each use counts as one API call, which is why the result is not kept and used again.
    ++apiCallCount;
    return *state->context;
}

// The fixed-function defaults (render, stage and sampler states, transforms) come with the
// fixed-function emulation.
void RenderCore::Apply_Default_State()
{
    state->fixedState.Reset();
}

uint64_t RenderCore::Get_Api_Call_Count()
{
    return apiCallCount;
}
GpuDevice* RenderCore::Get_Current_Device()
{
    return currentDevice;
}
const GpuBackendDesc* RenderCore::Get_Bound_Descriptor()
{
    return boundDescriptor;
}

GpuContext* RenderCore::Get_Context() const
{
    return state->context;
}
uint32_t RenderCore::Get_Scene_Width() const
{
    return state->sceneWidth;
}
uint32_t RenderCore::Get_Scene_Height() const
{
    return state->sceneHeight;
}
uint32_t RenderCore::Get_Scene_Format() const
{
    return state->sceneFormat;
}
uint32_t RenderCore::Get_Sample_Count() const
{
    return state->sampleCount;
}
bool RenderCore::Is_Device_Lost() const
{
    return state->deviceLost;
}
bool RenderCore::Is_Gamma_Pass_Enabled() const
{
    return state->gammaPass;
}
uint32_t RenderCore::Get_Device_Generation() const
{
    return state->deviceGeneration;
}

void RenderCore::Get_Gamma_Values(float values[4]) const
{
    // The parameter is really a pointer, so the size is taken from the record's array. The order
    // is the one Set_Gamma writes: inverse gamma, brightness, contrast, curve term.
    std::memcpy(values, state->gamma, sizeof(state->gamma));
}

// ---- 1 to 10 ----

bool RenderCore::Init()
{
    // Bind replaces the whole record without choosing an output, so it is looked up here when
    // first needed. Rebind_Render_Core has already set it.
    if (state->output == nullptr && boundDescriptor != nullptr && boundDescriptor->getOutput != nullptr) {
        state->output = boundDescriptor->getOutput();
    }
    // The output's Init is reached more than once: from Rebind_Render_Core, from each
    // Create_Device, and again after Shutdown when a lost device is rebuilt. It has to accept
    // repeated calls.
    return state->output != nullptr && state->output->Init();
}

// Stops the output only. Device objects have to be gone by then, as in Reset_Device, which
// releases them first.
void RenderCore::Shutdown()
{
    if (state->output != nullptr)
        state->output->Shutdown();
}

void RenderCore::Set_Window_Handle(Os::Window* window)
{
    state->window = window;
}

void* RenderCore::Get_Native_Output()
{
    return state->output != nullptr ? state->output->Get_Native() : nullptr;
}

GpuDevice* RenderCore::Get_Device()
{
    return state->device;
}

bool RenderCore::Has_Device()
{
    return state->device != nullptr;
}

uint32_t RenderCore::Get_Adapter_Count()
{
    // Without an output the count is 0, which also makes Get_Mode_Count return 0 and Enum_Mode
    // fail.
    return state->output != nullptr ? state->output->Get_Adapter_Count() : 0;
}

bool RenderCore::Get_Adapter_Identifier(uint32_t adapter, YY3DAdapterIdentifier* identifier)
{
    // The structure is zeroed before the adapter is queried, so a failed query leaves zeros and
    // not the caller's old contents.
    if (identifier == nullptr)
        return false;
    *identifier = {};
    GPU_ADAPTER_DESC desc = {};
    if (state->output == nullptr || !state->output->Get_Adapter_Desc(adapter, &desc))
        return false;
    const char* driver =
        boundDescriptor != nullptr && boundDescriptor->displayName != nullptr ? boundDescriptor->displayName : "";
    std::snprintf(identifier->driver, sizeof(identifier->driver), "%s", driver);
    // The precision limits the read to the size of desc.Name, so a name that fills its array with
    // no terminator is not read past its end. snprintf cuts the text to fit and terminates it.
    std::snprintf(identifier->description, sizeof(identifier->description), "%.*s", int(sizeof(desc.Name)), desc.Name);
    identifier->driverVersion = 0;
    identifier->vendorId = desc.VendorId;
    identifier->deviceId = desc.DeviceId;
    identifier->subSysId = desc.SubSysId;
    identifier->revision = desc.Revision;
    identifier->whqlLevel = 1;
    return true;
}

uint32_t RenderCore::Get_Mode_Count(uint32_t adapter, uint32_t format)
{
    // Modes are offered for adapter 0 only, and for the two 32-bit formats tested below.
    if (adapter != 0 || Get_Adapter_Count() == 0)
        return 0;
    if (format != YY3D_FMT_A8R8G8B8 && format != YY3D_FMT_X8R8G8B8)
        return 0;
    return state->displayModes.Enumerate(Display());
}

bool RenderCore::Enum_Mode(uint32_t adapter, uint32_t format, uint32_t index, uint32_t* width, uint32_t* height,
                           uint32_t* formatOut)
{
    if (adapter != 0 || Get_Adapter_Count() == 0 || formatOut == nullptr)
        return false;
    // Reads from the same displayModes object that Get_Mode_Count enumerates into; no enumeration
    // is started here. The format is not checked but handed back as it came.
    if (!state->displayModes.Get_Display_Mode_Size(index, width, height))
        return false;
    *formatOut = format;
    return true;
}

bool RenderCore::Get_Display_Mode(uint32_t adapter, uint32_t* width, uint32_t* height, uint32_t* format)
{
    if (adapter != 0 || format == nullptr || !Get_Monitor_Size(Display(), width, height))
        return false;
    *format = YY3D_FMT_X8R8G8B8;
    return true;
}

// ---- 11 to 15: presentation parameters and the device ----

bool RenderCore::Set_Presentation_Parameters(YY3DPresentParameters* parameters)
{
    // Only records the wishes; the GPU is not touched. Create_Device and Reset_Device act on them
    // later.
    if (parameters == nullptr)
        return false;
    state->window = parameters->window;
    // Width and height fall back separately: 0 by 1080 becomes 640 by 1080. Sample counts 0 and 1
    // both become 1.
    state->requestedWidth = parameters->width < 1 ? 640u : static_cast<uint32_t>(parameters->width);
    state->requestedHeight = parameters->height < 1 ? 480u : static_cast<uint32_t>(parameters->height);
    state->windowed = parameters->windowed;
    state->requestedSamples = parameters->sampleCount < 2 ? 1u : parameters->sampleCount;
    state->swapInterval = parameters->swapInterval;
    parameters->colourDepth = 32;
    return true;
}

// Works out a back buffer with the window's shape that holds the requested image unscaled, with
// bars at the sides or above and below. It must run before the buffers are made or resized, since
// both take their size from s.geometry.
void RenderCore::Compute_Back_Buffer_Geometry()
{
    RenderCoreState& s = *state;
    int width = 0;
    int height = 0;
    // A minimised window can report an empty client area; the last known size is then kept.
    if (Display().clientSize(s.window, &width, &height) && width > 0 && height > 0) {
        s.clientWidth = width;
        s.clientHeight = height;
    }
    // No size has ever been measured, so the window is taken to match the request, which gives no
    // bars.
    if (s.clientWidth <= 0 || s.clientHeight <= 0) {
        s.clientWidth = static_cast<int32_t>(s.requestedWidth);
        s.clientHeight = static_cast<int32_t>(s.requestedHeight);
    }
    // 64-bit values keep the products below from overflowing.
    const uint64_t w = s.requestedWidth;
    const uint64_t h = s.requestedHeight;
    const uint64_t cw = static_cast<uint64_t>(s.clientWidth);
    const uint64_t ch = static_cast<uint64_t>(s.clientHeight);
    // Starting point without bars: the back buffer equals the image and both offsets are 0. The
    // branches below change one axis at most.
    s.geometry = {s.requestedWidth, s.requestedHeight, s.requestedWidth, s.requestedHeight, 0, 0};
    if (w == 0 || h == 0)
        return;
    // Compares w/h with cw/ch by cross-multiplying, so no rounding can tip the choice. For 640x480
    // in a 1920x1080 window, 691200 is less than 921600, so the window is wider. The width is h *
    // cw / ch rounded to nearest, 853, and offsetX is (853 - 640) / 2 = 106; the odd pixel falls
    // on the right.
    if (w * ch < h * cw) {
        // The window is wider: widen the back buffer, the image centred horizontally.
        const uint64_t wider = (2 * h * cw + ch) / (2 * ch);
        // If rounding adds no pixel, or the result would exceed the largest target size, the
        // starting geometry stays and there are no bars.
        if (wider > w && wider <= MAX_TARGET_SIZE) {
            s.geometry.backBufferWidth = static_cast<uint32_t>(wider);
            s.geometry.offsetX = static_cast<uint32_t>((wider - w) / 2);
        }
    } else if (h * cw < w * ch) {
        // The same rounding for height: 1280x720 in a 1280x1024 window gives 1024 rows and an
        // offsetY of 152.
        const uint64_t taller = (2 * w * ch + cw) / (2 * cw);
        if (taller > h && taller <= MAX_TARGET_SIZE) {
            s.geometry.backBufferHeight = static_cast<uint32_t>(taller);
            s.geometry.offsetY = static_cast<uint32_t>((taller - h) / 2);
        }
    }
}

bool RenderCore::Create_Back_Buffer_View()
{
    RenderCoreState& s = *state;
    s.backBuffer = GpuRef<GpuTexture2D>::Adopt(s.output->Get_Back_Buffer());
    if (!s.backBuffer)
        return false;
    // A success code with no view counts as failure too. The buffer is dropped with it, so
    // Present, which tests s.backBuffer, does not copy into it.
    if (FAILED(s.device->CreateRenderTargetView(s.backBuffer.Get(), nullptr, s.backBufferView.Put())) ||
        !s.backBufferView) {
        s.backBuffer.Reset();
        return false;
    }
    s.deviceGeneration = s.backBuffer->Get_Device_Generation();
    return true;
}

bool RenderCore::Create_Device()
{
    Assert_Render_Thread();
    RenderCoreState& s = *state;
    // Init comes first because it finds and starts the output that everything below goes through.
    if (!Init())
        return false;
    Compute_Back_Buffer_Geometry();
    if (!s.output->Create_Device(s.window, s.geometry.backBufferWidth, s.geometry.backBufferHeight, &s.device,
                                 &s.context) ||
        s.device == nullptr || s.context == nullptr) {
        // Both pointers are cleared together, so a half-filled pair is not taken for a device by
        // the null tests elsewhere.
        s.device = nullptr;
        s.context = nullptr;
        return false;
    }
    s.tearing = s.output->Supports_Tearing();
    currentDevice = s.device;
    // A device whose back buffer or frame targets cannot be made is not kept half made.
    if (!Create_Back_Buffer_View() || !Create_Frame_Targets(s.requestedWidth, s.requestedHeight)) {
        Release_Device();
        return false;
    }
    // Cleared only once everything exists; a failed attempt leaves the flag as it was.
    s.deviceLost = false;
    return true;
}

// The device resources of the effect passes are released here as those passes come.
void RenderCore::Release_Device_Resources()
{
    // All of this was made from the device, so it has to run while the device still exists. The
    // last two are emptied through their pointers, which stay in the record for the next device.
    Release_Effect_Resources();
    Release_Terrain_Device_Objects();
    Release_Particles_And_Instancing();
    Release_Timing_Queries();
    Release_Frame_Resources();
    state->fixedFunction->Clear();
    state->stateObjects->Clear();
}

// Shared by the full release and the rebuild after a loss. Views and textures go before the output
// destroys the device they came from.
void RenderCore::Release_Device_Objects()
{
    RenderCoreState& s = *state;
    Release_Device_Resources();
    Release_Frame_Targets();
    s.backBufferView.Reset();
    s.backBuffer.Reset();
    currentDevice = nullptr;
    s.deviceGeneration = 0;
    s.output->Destroy_Device(&s.device, &s.context);
    // Nulled here whatever the output did with the pointers, since Has_Device and the null tests
    // rely on them.
    s.device = nullptr;
    s.context = nullptr;
}

void RenderCore::Release_Device()
{
    Assert_Render_Thread();
    RenderCoreState& s = *state;
    // Done even without a device, ahead of the early return.
    Destroy_Cursor();
    if (s.device == nullptr)
        return;
    // The record lets go of both surfaces before they are released, so nothing called during the
    // release can find them there.
    CoreSurface* target = std::exchange(s.defaultTarget, nullptr);
    CoreSurface* depth = std::exchange(s.defaultDepth, nullptr);
    // Release_Device_Objects releases the frame targets once more, so Release_Frame_Targets must
    // tolerate having nothing left.
    Release_Frame_Targets();
    Release_Surface(target);
    Release_Surface(depth);
    Release_Device_Objects();
}

YY3DResult RenderCore::Reset_Device()
{
    Assert_Render_Thread();
    RenderCoreState& s = *state;
    if (s.device == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // After a loss nothing made from the old device can be used, so the objects and the output are
    // torn down and built afresh; Create_Device restarts the output through Init. Unlike
    // Release_Device, this path leaves the cursor and the default surfaces in place.
    if (s.deviceLost) {
        Release_Device_Objects();
        Shutdown();
        Apply_Default_State();
        return Create_Device() ? YY3D_OK : YY3D_ERR_INVALIDCALL;
    }
    if (s.requestedWidth == 0 || s.requestedHeight == 0)
        return YY3D_OK;
    // With a working device only the size-dependent parts are remade: frame targets out, buffers
    // resized, frame targets back in at the requested size.
    Release_Frame_Targets();
    const YY3DResult resized = Resize();
    if (resized != YY3D_OK)
        return resized;
    return Create_Frame_Targets(s.requestedWidth, s.requestedHeight) ? YY3D_OK : YY3D_ERR_INVALIDCALL;
}

YY3DResult RenderCore::Resize()
{
    RenderCoreState& s = *state;
    // DXGI refuses to resize a swap chain while references to its buffers are held, so the view
    // and the buffer are let go first. If resizing fails they stay empty.
    s.backBufferView.Reset();
    s.backBuffer.Reset();
    Compute_Back_Buffer_Geometry();
    const HRESULT result = s.output->Resize_Buffers(s.geometry.backBufferWidth, s.geometry.backBufferHeight);
    if (FAILED(result)) {
        // Marking the loss here makes Test_Device report it and sends the next Reset_Device down
        // the full rebuild.
        if (s.output->Is_Device_Lost_Code(result))
            s.deviceLost = true;
        return result;
    }
    return Create_Back_Buffer_View() ? YY3D_OK : YY3D_ERR_INVALIDCALL;
}

YY3DResult RenderCore::Test_Device()
{
    RenderCoreState& s = *state;
    if (s.device == nullptr)
        return YY3D_OK;
    // The loss stays recorded until Create_Device succeeds, so repeated tests give the same answer
    // without asking the output.
    if (s.deviceLost)
        return YY3D_ERR_DEVICENOTRESET;
    if (s.output->Is_Device_Removed()) {
        s.deviceLost = true;
        return YY3D_ERR_DEVICENOTRESET;
    }
    return YY3D_OK;
}

// ---- 19 to 30: frames ----

YY3DResult RenderCore::Present()
{
    // Order matters throughout: open passes finish, gamma is applied, the scene is converted, the
    // result is copied into the back buffer, and only then is it shown. Per-frame flags are reset
    // after that.
    Assert_Render_Thread();
    RenderCoreState& s = *state;
    if (s.device == nullptr || s.context == nullptr)
        return YY3D_ERR_INVALIDCALL;
    Write_Timestamp(21);
    Finish_Terrain_Frame();
    // A render-scaled view still open ends here; the window size is reported again.
    s.effects.scaleActive = false;
    Select_Reported_Size(false);
    if (s.gammaPass)
        Apply_Gamma();
    GpuTexture2D* frame = Convert_Scene_To_Display_Format(false);

    int clientWidth = 0;
    int clientHeight = 0;
    // A changed window size is handled before the copy, so the offsets used below belong to the
    // new buffer. An empty client area is ignored. If Resize fails, s.backBuffer is empty and the
    // copy is skipped.
    if (Display().clientSize(s.window, &clientWidth, &clientHeight) && clientWidth > 0 && clientHeight > 0 &&
        (clientWidth != s.clientWidth || clientHeight != s.clientHeight)) {
        Resize();
    }

    if (s.backBuffer && frame != nullptr) {
        const uint32_t width = s.requestedWidth;
        const uint32_t height = s.requestedHeight;
        const bool otherThanScene = width != s.sceneWidth || height != s.sceneHeight;
        const bool otherThanBackBuffer = width != s.geometry.backBufferWidth || height != s.geometry.backBufferHeight;
        if (otherThanScene || otherThanBackBuffer) {
            // Clears only when there are bars. For a 640x480 image in an 853x480 buffer, the copy
            // covers columns 106 to 745 and the black stays visible on both sides.
            if (otherThanBackBuffer && s.backBufferView) {
                const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                Call().ClearRenderTargetView(s.backBufferView.Get(), black);
            }
            // The box limits the copy to the requested size when the scene has another one;
            // otherwise a null box copies the whole frame.
            const GPU_BOX region = {0, 0, 0, width, height, 1};
            Call().CopySubresourceRegion(s.backBuffer.Get(), 0, s.geometry.offsetX, s.geometry.offsetY, 0, frame, 0,
                                         otherThanScene ? &region : nullptr);
        } else {
            // CopyResource needs source and destination of equal size, which holds only in this
            // branch.
            Call().CopyResource(s.backBuffer.Get(), frame);
        }
    }

    if (s.screenshotPath[0] != '\0') {
        // The request is copied and cleared before saving, so one request gives one screenshot.
        char path[sizeof(s.screenshotPath)];
        std::memcpy(path, s.screenshotPath, sizeof(path));
        s.screenshotPath[0] = '\0';
        Save_Screenshot(path);
    }
    Restore_Scene_Target();
    // The result is kept and judged only at the end, so the timings, flags and targets below are
    // dealt with even when the device was lost.
    const HRESULT result = s.output->Present(s.swapInterval);
    Collect_Gpu_Timings();
    // End of the frame: what the effect passes made for this frame is no longer current. Later passes
    // add their own resets here.
    s.effects.depthReady = false;
    s.effects.colourCopyReady = false;
    s.effects.particleSectionOpen = false;

    if (s.sceneTexture) {
        uint32_t wantedWidth = 0;
        uint32_t wantedHeight = 0;
        Wanted_Scene_Size(s.requestedWidth, s.requestedHeight, &wantedWidth, &wantedHeight);
        // Changes to the render size or to HDR take effect here, between two frames, so the
        // targets are not swapped while a frame is being drawn. Without a scene texture there is
        // nothing to replace.
        if (wantedWidth != s.sceneWidth || wantedHeight != s.sceneHeight || Wants_Hdr_Targets() != s.hdrTargets) {
            Create_Frame_Targets(s.requestedWidth, s.requestedHeight);
        }
    }
    s.output->Release_Shared_State();
    if (s.output->Is_Device_Lost_Code(result)) {
        s.deviceLost = true;
        return YY3D_ERR_DEVICELOST;
    }
    return result;
}

void RenderCore::Clear(bool clearColour, bool clearDepth, uint32_t colour, float depth, uint32_t stencil)
{
    RenderCoreState& s = *state;
    if (s.context == nullptr)
        return;
    // An override, when set, takes the place of the scene's own view; colour and depth are chosen
    // independently.
    GpuRenderTargetView* target = s.targetViewOverride ? s.targetViewOverride.Get() : s.sceneTargetView.Get();
    GpuDepthStencilView* depthView = s.depthViewOverride ? s.depthViewOverride.Get() : s.depthView.Get();
    const uint32_t targetWidth = s.targetOverride != nullptr ? s.targetOverride->width : s.requestedWidth;
    const uint32_t targetHeight = s.targetOverride != nullptr ? s.targetOverride->height : s.requestedHeight;
    const YY3DViewport& v = s.viewport;
    // A viewport of 0 by 0 counts as the whole target, as does one that starts at the origin and
    // covers it.
    const bool full =
        (v.width == 0 && v.height == 0) || (v.x == 0 && v.y == 0 && v.width >= targetWidth && v.height >= targetHeight);

    if (clearColour && target != nullptr) {
        const bool sceneTarget = target == s.sceneTargetView.Get() && s.targetOverride == nullptr;
        const EffectSettings& effects = Effects();
        if (sceneTarget && (effects.flags & EFFECT_TERRAIN_TESS) != 0 && effects.terrainTessProbe != 0) {
            colour = 0xFFFF0000; // the tessellation probe shows uncovered pixels in red
        }
        float rgba[4];
        Unpack_Colour(colour, rgba);
        // The scene's alpha has a target of its own, cleared with the colour's alpha in all four
        // channels. It is left alone when the clear goes elsewhere or the scene is already
        // converted.
        const float alpha[4] = {rgba[3], rgba[3], rgba[3], rgba[3]};
        GpuRenderTargetView* sceneAlpha = sceneTarget && !s.sceneConverted ? s.sceneAlphaTargetView.Get() : nullptr;
        // ClearRenderTargetView has no rectangle, so on a context without ClearView a partial
        // clear covers the whole target.
        if (full || !s.context->Supports_Clear_View()) {
            Call().ClearRenderTargetView(target, rgba);
            if (sceneAlpha != nullptr)
                Call().ClearRenderTargetView(sceneAlpha, alpha);
        } else {
            // The rectangle wants edges, not sizes: x 10, y 20, width 100, height 50 becomes 10,
            // 20, 110, 70.
            const GPU_RECT rect = {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y),
                                   static_cast<int32_t>(v.x + v.width), static_cast<int32_t>(v.y + v.height)};
            Call().ClearView(target, rgba, &rect, 1);
            if (sceneAlpha != nullptr)
                Call().ClearView(sceneAlpha, alpha, &rect, 1);
        }
    }
    if (clearDepth && depthView != nullptr) {
        // Depth and stencil are cleared together over the whole view, whatever the viewport. Only
        // the low eight bits of the stencil value count, so 0x1FF clears to 0xFF.
        Call().ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, depth,
                                     static_cast<uint8_t>(stencil & 0xFF));
    }
}

void RenderCore::Set_Viewport(const YY3DViewport* viewport)
{
    RenderCoreState& s = *state;
    if (s.context == nullptr || viewport == nullptr)
        return;
    // The caller's rectangle is kept unscaled beside the one in use, so the original is not lost
    // when a render scale is active.
    s.callerViewport = *viewport;
    YY3DViewport scaled = *viewport;
    // Scaling applies to the scene target only; an override target has its own size and takes the
    // viewport as given.
    if (s.effects.scaleActive && s.targetOverride == nullptr) {
        const PixelRect rect =
            Scale_Rect({static_cast<int32_t>(viewport->x), static_cast<int32_t>(viewport->y),
                        static_cast<int32_t>(viewport->width), static_cast<int32_t>(viewport->height)});
        scaled.x = static_cast<uint32_t>(rect.x);
        scaled.y = static_cast<uint32_t>(rect.y);
        scaled.width = static_cast<uint32_t>(rect.width);
        scaled.height = static_cast<uint32_t>(rect.height);
    }
    // The comparison must come before s.viewport is overwritten. Only a real change marks the
    // per-view data for renewal, while the GPU viewport is set each time.
    if (std::memcmp(&scaled, &s.viewport, sizeof(scaled)) != 0)
        s.fixedState.dirty.perView = true;
    s.viewport = scaled;
    const GPU_VIEWPORT gpu = {static_cast<float>(scaled.x),
                              static_cast<float>(scaled.y),
                              static_cast<float>(scaled.width),
                              static_cast<float>(scaled.height),
                              scaled.minZ,
                              scaled.maxZ};
    Call().RSSetViewports(1, &gpu);
}

void RenderCore::Get_Viewport(YY3DViewport* viewport)
{
    // Gives the viewport in use, which under an active render scale is the scaled one.
    if (viewport != nullptr)
        *viewport = state->viewport;
}

void RenderCore::Set_Gamma(float gamma, float brightness, float contrast, float ignored, bool contrastCurve)
{
    RenderCoreState& s = *state;
    gamma = std::clamp(gamma, 0.6f, 6.0f);
    brightness = std::clamp(brightness, -0.5f, 0.5f);
    contrast = std::clamp(contrast, 0.5f, 2.0f);
    // Stored as an exponent: gamma 2.0 gives 0.5, and 0.1 is first raised to 0.6, giving about
    // 1.67.
    s.gamma[0] = 1.0f / gamma;
    s.gamma[1] = brightness;
    s.gamma[2] = contrast;
    // With the curve on, contrast 1.5 gives 0.5 * 0.5 * 1.5 = 0.375, and contrast 1.0 gives 0.
    s.gamma[3] = contrastCurve ? (contrast - 1.0f) * 0.5f * contrast : 0.0f;
    // Tested on the clamped values. At neutral settings Present skips the gamma pass altogether.
    s.gammaPass = !(gamma == 1.0f && brightness == 0.0f && contrast == 1.0f);
}

void RenderCore::Set_Swap_Interval(uint32_t interval)
{
    state->swapInterval = interval;
}
uint32_t RenderCore::Get_Swap_Interval()
{
    return state->swapInterval;
}

void RenderCore::Set_Resolution(int32_t width, int32_t height)
{
    // Zero or a negative value leaves that dimension unchanged, so one can be set without the
    // other. Present checks the frame targets against the new size at the end of the frame.
    if (width > 0)
        state->requestedWidth = static_cast<uint32_t>(width);
    if (height > 0)
        state->requestedHeight = static_cast<uint32_t>(height);
}

void RenderCore::Get_Display_Mode_Desc(YY3DDisplayModeDesc* desc)
{
    if (desc != nullptr)
        *desc = state->geometry;
}

YY3DResult RenderCore::Create_Additional_Swap_Chain(YY3DPresentParameters* parameters, void** swapChain)
{
    return YY3D_OK; // not supported: nothing is made
}

void RenderCore::Set_Render_State(uint32_t number, uint32_t value)
{
    // This setter and those after it, down to the shader constants, pass their values to
    // fixedState and make no call through Call(), so they do not raise the API call count. The
    // scene format goes along with each render state.
    state->fixedState.Set_Render_State(number, value, state->sceneFormat);
}

void RenderCore::Get_Render_State(uint32_t number, uint32_t* value)
{
    if (value != nullptr)
        *value = state->fixedState.Get_Render_State(number);
}

void RenderCore::Set_Texture_Stage_State(uint32_t stage, uint32_t number, uint32_t value)
{
    state->fixedState.Set_Texture_Stage_State(stage, number, value);
}

void RenderCore::Set_Sampler_State(uint32_t stage, uint32_t number, uint32_t value)
{
    state->fixedState.Set_Sampler_State(stage, number, value);
}

void RenderCore::Set_Texture(uint32_t stage, CoreTexture* texture)
{
    state->fixedState.Set_Texture(stage, texture);
}
void RenderCore::Set_Material(const YY3DMaterial* material)
{
    state->fixedState.Set_Material(material);
}
void RenderCore::Set_Light(uint32_t index, const YY3DLight* light)
{
    state->fixedState.Set_Light(index, light);
}

void RenderCore::Set_Transform(uint32_t index, const Matrix4x4& matrix)
{
    state->fixedState.Set_Transform(index, matrix);
}

void RenderCore::Get_Transform(uint32_t index, Matrix4x4& matrix)
{
    state->fixedState.Get_Transform(index, matrix);
}

void RenderCore::Set_Vertex_Shader_Constant(uint32_t first, const float* data, uint32_t count)
{
    state->fixedState.Set_Vertex_Registers(first, data, count);
}

void RenderCore::Set_Pixel_Shader_Constant(uint32_t first, const float* data, uint32_t count)
{
    state->fixedState.Set_Pixel_Registers(first, data, count);
}

YY3DResult RenderCore::Create_Vertex_Shader(const char* source, uint32_t length, const char* name,
                                            CoreVertexShader** shader)
{
    // Shaders are made from the current device, so creation belongs after Create_Device.
    return Create_Vertex_Shader_Record(state->device, source, length, name, shader);
}

YY3DResult RenderCore::Create_Pixel_Shader(const char* source, uint32_t length, const char* name,
                                           CorePixelShader** shader)
{
    return Create_Pixel_Shader_Record(state->device, source, length, name, shader);
}

YY3DResult RenderCore::Create_Vertex_Declaration(const YY3DVertexElement* elements, CoreVertexDeclaration** declaration)
{
    // Takes no device, unlike the two shader creators above.
    return Create_Vertex_Declaration_Record(elements, declaration);
}

void RenderCore::Set_Vertex_Declaration(CoreVertexDeclaration* declaration)
{
    // The texture stages' component counts follow the declaration.
    if (declaration != state->vertexDeclaration)
        state->fixedState.dirty.fixedFunction = true;
    // The pointer itself is stored, and the test above compares addresses, so setting the same
    // declaration again marks nothing for renewal.
    state->vertexDeclaration = declaration;
}

void RenderCore::Release_Vertex_Declaration(CoreVertexDeclaration* declaration)
{
    Release_Vertex_Declaration_Record(declaration);
}

void RenderCore::Release_Pixel_Shader(CorePixelShader* shader)
{
    Release_Pixel_Shader_Record(shader);
}
void RenderCore::Release_Vertex_Shader(CoreVertexShader* shader)
{
    Release_Vertex_Shader_Record(shader);
}
