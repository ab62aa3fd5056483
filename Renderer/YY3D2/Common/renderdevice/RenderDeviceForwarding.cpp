// The device layer's thin operations: each forwards to one render-core operation.

#include <strings.h>

#include "Platform/Os/Clock.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

namespace {

// True as soon as one bit of the mask is set: flags 0b0100 tested with 0b0110 gives true. The
// flags are read anew on each call, so callers do not keep a stale setting.
bool Effect_On(uint32_t bit)
{
    return (RenderDevice::Get_Effect_Settings().flags & bit) != 0;
}

// A render core with a device.
RenderBackend* Device_Backend()
{
    // Null stands for two cases, no backend and a backend without a device, so callers need only
    // one test. Get_Device is reached only after the null check on its left.
    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    return backend != nullptr && backend->Get_Device() != nullptr ? backend : nullptr;
}

} // namespace

// While the override is on, Get_Time returns this fixed number. It does not advance by itself, so
// a caller that wants moving time sets it again for each step.
void RenderDevice::Set_Time_Override(uint32_t milliseconds)
{
    // The separate flag makes 0 milliseconds a valid override; testing timeOverride against 0
    // could not tell it from no override.
    timeOverridden = true;
    timeOverride = milliseconds;
}

uint32_t RenderDevice::Get_Time()
{
    // The 32-bit millisecond count wraps after about 49.7 days. Take intervals by unsigned
    // subtraction: from 0xFFFFFFFE to 5 gives 7.
    return timeOverridden ? timeOverride : Os::systemClock().multimediaTimeMs();
}

// A null surface is accepted and ignored. A reference taken here has to be given back through the
// backend's Release_Surface.
void RenderDevice::Add_Ref_Surface(CoreSurface* surface)
{
    if (backend != nullptr && surface != nullptr)
        backend->Add_Ref_Surface(surface);
}

void RenderDevice::Add_Ref_Texture(CoreTexture* texture)
{
    if (backend != nullptr && texture != nullptr)
        backend->Add_Ref_Texture(texture);
}

void RenderDevice::Read_Mesh_Instancing_Switch(const std::vector<std::string>& commandLine)
{
    // Starting from true makes each call independent of the one before. One matching word is
    // enough to switch instancing off, and no word switches it back on. Case is ignored but the
    // whole word must match, so "-nomeshinstancing" counts and "-noMeshInstancing=1" does not.
    meshInstancing = true;
    for (const std::string& word : commandLine)
        if (strcasecmp(word.c_str(), "-noMeshInstancing") == 0)
            meshInstancing = false;
}

void RenderDevice::Read_Gpu_Skinning_Switch(const std::vector<std::string>& commandLine)
{
    // The word has the opposite sense of the field: "-cpuSkinning" clears gpuSkinning. The backend
    // is not touched, so this can run before one exists.
    gpuSkinning = true;
    for (const std::string& word : commandLine)
        if (strcasecmp(word.c_str(), "-cpuSkinning") == 0)
            gpuSkinning = false;
}

void RenderDevice::Begin_Instancing()
{
    // The command-line switch is applied here, so callers can bracket their draws with Begin and
    // End without asking whether instancing is enabled.
    if (backend != nullptr && meshInstancing)
        backend->Begin_Instancing();
}

void RenderDevice::End_Instancing()
{
    // The switch is not tested here, so a bracket that was opened is closed even if meshInstancing
    // changed in between. With the switch off, the backend receives this call without a Begin
    // before it.
    if (backend != nullptr)
        backend->End_Instancing();
}

void RenderDevice::Set_Skin_Bones(const float* matrices, uint32_t count)
{
    // Only the backend is checked; a null pointer or a count of 0 is passed on as it is.
    if (backend != nullptr)
        backend->Set_Skin_Bones(matrices, count);
}

// Returns 0 without a backend, so a caller that splits a skeleton by this number must handle 0
// before dividing by it.
uint32_t RenderDevice::Get_Max_Skin_Bones()
{
    return backend != nullptr ? backend->Get_Max_Skin_Bones() : 0;
}

bool RenderDevice::Can_Instance_Particles()
{
    return backend != nullptr && backend->Can_Instance_Particles();
}

void RenderDevice::Set_Particle_Tables(const ParticleTables* first, const ParticleTables* second)
{
    if (backend != nullptr)
        backend->Set_Particle_Tables(first, second);
}

void RenderDevice::Set_Particle_Tint(const float* tint)
{
    if (backend != nullptr)
        backend->Set_Particle_Tint(tint);
}

void RenderDevice::Set_Point_Lights(const PointLightRecord* lights, uint32_t count)
{
    if (backend != nullptr)
        backend->Set_Point_Lights(lights, count);
}

void RenderDevice::Set_Normal_Map(CoreTexture* texture, CoreTexture* normalMap)
{
    if (backend != nullptr)
        backend->Set_Normal_Map(texture, normalMap);
}

void RenderDevice::Request_Scene_Copies(uint32_t bits)
{
    if (backend != nullptr)
        backend->Request_Scene_Copies(bits);
}

CoreTexture* RenderDevice::Get_Scene_Depth_Texture()
{
    return backend != nullptr ? backend->Get_Scene_Depth_Texture() : nullptr;
}

bool RenderDevice::Copy_Scene_To_Texture(CoreTexture* texture)
{
    // This needs a device, not merely a backend. False covers a missing device, a null texture and
    // a copy the backend refused, and the caller cannot tell them apart.
    RenderBackend* device = Device_Backend();
    return device != nullptr && texture != nullptr && device->Copy_Scene_To_Texture(texture);
}

void RenderDevice::End_View(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (backend != nullptr)
        backend->End_View(x, y, width, height);
}

void RenderDevice::Begin_View(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (backend != nullptr)
        backend->Begin_View(x, y, width, height);
}

void RenderDevice::Finish_Scene_Effects()
{
    if (backend != nullptr)
        backend->Finish_Scene_Effects();
}

// Begin and End share the backend's Mark_Section: false opens the section, true closes it. Pass
// the same section number to both.
void RenderDevice::Begin_Section(uint32_t section)
{
    if (backend != nullptr)
        backend->Mark_Section(section, false);
}

void RenderDevice::End_Section(uint32_t section)
{
    if (backend != nullptr)
        backend->Mark_Section(section, true);
}

void RenderDevice::Enable_Pass_Statistics(bool on)
{
    if (backend != nullptr)
        backend->Enable_Pass_Statistics(on);
}

uint32_t RenderDevice::Set_Statistics_Pass(uint32_t pass)
{
    // Without a backend the result is the named value STATISTICS_OTHER rather than 0 or an error
    // code.
    return backend != nullptr ? backend->Set_Statistics_Pass(pass) : STATISTICS_OTHER;
}

void RenderDevice::Get_Pass_Statistics_Text(char* text, uint32_t capacity)
{
    // The buffer is emptied first, so that without a backend the caller reads an empty string and
    // not what the buffer held before.
    if (text != nullptr && capacity != 0)
        text[0] = '\0';
    if (backend != nullptr)
        backend->Get_Pass_Statistics_Text(text, capacity);
}

bool RenderDevice::Is_Shadow_Map_Active()
{
    return backend != nullptr && backend->Is_Shadow_Map_Active();
}

void RenderDevice::End_Terrain_Shadow_Casters()
{
    // The backend hears of the end of the casters only while the shadow map effect is enabled in
    // the settings.
    if (backend != nullptr && Effect_On(EFFECT_SHADOW_MAP))
        backend->End_Terrain_Shadow_Casters();
}

void RenderDevice::Set_Terrain_Detail_Grid(const TerrainDetailTable* table)
{
    if (backend != nullptr)
        backend->Set_Terrain_Detail_Grid(table);
}

void RenderDevice::Set_Terrain_Pass(bool on)
{
    if (backend != nullptr)
        backend->Set_Terrain_Pass(on);
}

void RenderDevice::Set_Terrain_Height_Field(const uint8_t* heights, uint32_t width, uint32_t height, uint32_t border,
                                            float cellSize, float heightScale)
{
    if (backend != nullptr)
        backend->Set_Terrain_Height_Field(heights, width, height, border, cellSize, heightScale);
}

void RenderDevice::Set_Terrain_Lighting(const TerrainLightSet* lights)
{
    if (backend != nullptr)
        backend->Set_Terrain_Lighting(lights);
}

void RenderDevice::Set_Terrain_Texture(const TerrainTextureRecord* texture, bool set)
{
    if (backend != nullptr)
        backend->Set_Terrain_Texture(texture, set);
}

void RenderDevice::Set_Terrain_Tessellation(bool on)
{
    // The effect flag gates both values: while it is clear, neither a request for on nor one for
    // off reaches the backend.
    if (backend != nullptr && Effect_On(EFFECT_TERRAIN_TESS))
        backend->Set_Terrain_Tessellation(on);
}

float RenderDevice::Get_Terrain_Displacement()
{
    // Zero means no displacement, so callers can add the result to a bound or height without
    // asking whether tessellation is enabled.
    return backend != nullptr && Effect_On(EFFECT_TERRAIN_TESS) ? backend->Get_Terrain_Displacement() : 0.0f;
}

void RenderDevice::Set_Tessellation_Classes(const TessellationClassSet* classes, bool set)
{
    if (backend != nullptr)
        backend->Set_Tessellation_Classes(classes, set);
}

void RenderDevice::Upload_Tessellation_Mask(const uint8_t* mask, uint32_t width, uint32_t height)
{
    if (backend != nullptr)
        backend->Upload_Tessellation_Mask(mask, width, height);
}

bool RenderDevice::Has_Device()
{
    return backend != nullptr && backend->Has_Device();
}

void RenderDevice::Set_Terrain_Lights(const TerrainLightRecord* lights, uint32_t count)
{
    if (backend != nullptr)
        backend->Set_Terrain_Lights(lights, count);
}

void RenderDevice::Enable_Terrain_Lights(bool on)
{
    if (backend != nullptr)
        backend->Enable_Terrain_Lights(on);
}

void RenderDevice::Set_Terrain_Light_Set(const TerrainLightSet* lights)
{
    if (backend != nullptr)
        backend->Set_Terrain_Light_Set(lights);
}

void RenderDevice::Set_Texture_LOD(CoreTexture* texture, uint32_t level)
{
    if (backend != nullptr && texture != nullptr)
        backend->Set_Texture_LOD(texture, level);
}

void RenderDevice::Get_Projection_Transform(Matrix4x4& rowVectorMatrix)
{
    // Without a backend the matrix is left as it was, so the caller should initialise it before
    // the call.
    if (backend != nullptr)
        backend->Get_Projection_Transform(rowVectorMatrix);
}

uint32_t RenderDevice::Get_Shader_Level()
{
    return backend != nullptr ? backend->Get_Shader_Level() : 0;
}

bool RenderDevice::Has_Stencil_Buffer()
{
    return backend != nullptr && backend->Has_Stencil_Buffer();
}

void RenderDevice::Get_Frame_Statistics_Text(char* text, uint32_t capacity)
{
    // Writing the terminator below needs room for at least one character, hence the test for a
    // capacity of 0. With a capacity of 1 only the empty string fits.
    if (text == nullptr || capacity == 0)
        return;
    text[0] = '\0';
    if (backend != nullptr)
        backend->Get_Frame_Statistics_Text(text, capacity);
}

void RenderDevice::Get_Device_Statistics_Text(char* text, uint32_t capacity)
{
    if (text == nullptr || capacity == 0)
        return;
    // Emptied before the backend is asked, so a missing backend yields an empty string.
    text[0] = '\0';
    if (backend != nullptr)
        backend->Get_Device_Statistics_Text(text, capacity);
}

void RenderDevice::Request_Screenshot(const char* path)
{
    if (backend != nullptr)
        backend->Request_Screenshot(path);
}

void RenderDevice::Set_Gamma(float gamma, float brightness, float contrast, bool contrastCurve)
{
    // The backend takes one more value between contrast and contrastCurve. It is not offered to
    // callers and stays at 0.0f; keep its position when changing the argument list.
    if (backend != nullptr)
        backend->Set_Gamma(gamma, brightness, contrast, 0.0f, contrastCurve);
}

bool RenderDevice::Show_Cursor(bool show)
{
    RenderBackend* device = Device_Backend();
    // False means either that there is no device or that the backend itself answered false, so it
    // is not a sure sign that the cursor was hidden before.
    return device != nullptr && device->Show_Cursor(show);
}

YY3DResult RenderDevice::Set_Cursor_Image(uint32_t hotX, uint32_t hotY, CoreSurface* surface)
{
    RenderBackend* device = Device_Backend();
    // A missing device is reported as an invalid call, so callers can handle it like any other
    // failed result.
    return device != nullptr ? device->Set_Cursor_Image(hotX, hotY, surface) : YY3D_ERR_INVALIDCALL;
}

void RenderDevice::Set_Cursor_Position(int32_t x, int32_t y, uint32_t flags)
{
    if (RenderBackend* device = Device_Backend())
        device->Set_Cursor_Position(x, y, flags);
}

uint64_t RenderDevice::Get_Available_Texture_Memory()
{
    // A result of 0 can also mean that there is no backend, not just that memory is used up.
    return backend != nullptr ? backend->Get_Available_Texture_Memory() : 0;
}
