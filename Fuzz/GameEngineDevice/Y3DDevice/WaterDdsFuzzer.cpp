// An own water texture (DDS) from arbitrary bytes, made on a recording device: refused, or a texture
// whose whole levels are copied.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Support/RecordingBackend.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // A fresh device per input: the recording device keeps what it made.
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    std::string reason;
    if (TextureClass* texture = WaterTextureDetail::textureFromOwnDds(data, size, &reason); texture != nullptr)
        texture->Release_Ref();
    RenderDevice::Set_Render_Backend(nullptr);
    return 0;
}
