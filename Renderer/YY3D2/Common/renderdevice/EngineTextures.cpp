/*
 * Ties an engine texture to the render-core texture it stands for. After construction the held
 * pointer changes in Set_Device_Texture alone, which exchanges the references; Take_Device_Texture
 * and Drop_Device_Texture go through it and add the ready flag and the size. Binding, peeking and
 * setting stamp the last use with the renderer's sync time.
 */
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"

#include <algorithm>
#include <atomic>

#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Every texture made takes the next number.
std::atomic<int32_t> nextTextureSerial{0};

} // namespace

// Relaxed ordering is enough for the serial number, since it has to be unique but orders no other
// memory.
TextureBaseClass::TextureBaseClass(uint32_t width, uint32_t height, int32_t levelsWanted, uint32_t poolKind,
                                   bool reducible)
    : levelsWanted(levelsWanted), reducible(reducible), width(width), height(height),
      serialNumber(nextTextureSerial.fetch_add(1, std::memory_order_relaxed)), poolKind(poolKind)
{}

void TextureBaseClass::Stamp()
{
    lastUseTime = YY3D::Get_Sync_Time();
}

CoreTexture* TextureBaseClass::Peek_Device_Texture()
{
    Stamp();
    return deviceTexture;
}

void TextureBaseClass::Apply(uint32_t stage)
{
    Stamp();
    FrameStatistics::Record_Set_Texture(this);
    RenderDevice::Set_Texture(stage, deviceTexture);
}

void TextureBaseClass::Apply_Null(uint32_t stage)
{
    RenderDevice::Set_Texture(stage, nullptr);
}

void TextureBaseClass::Set_Device_Texture(CoreTexture* texture)
{
    Stamp();
    // Setting the held texture again must not change its count, so this case ends here with just
    // the stamp.
    if (texture == deviceTexture)
        return;
    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    if (backend != nullptr) {
        if (texture != nullptr)
            backend->Add_Ref_Texture(texture);
        if (deviceTexture != nullptr)
            backend->Release_Texture(deviceTexture);
    }
    deviceTexture = texture;
}

void TextureBaseClass::Take_Device_Texture(CoreTexture* texture, bool markReady, bool)
{
    Set_Device_Texture(texture);
    if (!markReady)
        return;
    // Ready is set before the size is read: a null texture or a failed query leaves it true and
    // keeps the former width and height.
    ready = true;
    YY3DSurfaceDesc desc = {};
    if (texture == nullptr)
        return;
    const YY3DResult result = RenderDevice::Get_Level_Desc(texture, 0, &desc);
    if (result != YY3D_OK) {
        RenderDevice::Report_Error(result);
        return;
    }
    width = desc.width;
    height = desc.height;
}

void TextureBaseClass::Drop_Device_Texture()
{
    if (pendingTask != nullptr || pinned)
        return;
    Set_Device_Texture(nullptr);
    ready = false;
}

int32_t TextureBaseClass::Get_Level_Skip() const
{
    constexpr uint32_t NEVER_REDUCED_SIDE = 32;
    if (levelsWanted == 1 || width <= NEVER_REDUCED_SIDE || height <= NEVER_REDUCED_SIDE)
        return 0;
    const int32_t reduction = YY3D::Get_Texture_Reduction();
    // Zero levels wanted means no limit is known. With a reduction of 5, a 256 x 256 texture
    // wanting 3 levels answers 3, and one wanting 0 answers 5.
    return levelsWanted != 0 ? std::min(reduction, levelsWanted) : reduction;
}

TextureBaseClass::~TextureBaseClass()
{
    RenderBackend* backend = RenderDevice::Get_Render_Backend();
    if (backend != nullptr && deviceTexture != nullptr)
        backend->Release_Texture(deviceTexture);
    if (hasTracker)
        RenderDevice::Remove_Texture_Tracker(this);
}
