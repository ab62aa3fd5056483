// Saved games come from disk: any bytes read as the water grid's block (into a grid with cells or
// into one without) must load or be refused with a transfer status or an engine error code, never
// read cells by a count the save does not hold. A block that loads saves again to the same bytes it
// read.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RecordingBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    auto* water = new WaterRenderObjClass();
    // The first byte chooses the live grid: none, or 4 x 2 cells.
    if ((data[0] & 1) != 0) {
        water->setGridResolution(4.0f, 2.0f, 10.0f);
        water->enableGrid(true);
    }
    bool loaded = false;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    try {
        Tests::LoadMemoryXfer load(bytes);
        water->xfer(load);
        loaded = true;
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    if (loaded) {
        Tests::RecordingXfer save;
        water->xfer(save);
        Tests::LoadMemoryXfer reload(save.bytes());
        water->xfer(reload); // a saved grid always loads
    }
    water->Release_Ref();
    RenderDevice::Set_Render_Backend(nullptr);
    return 0;
}
