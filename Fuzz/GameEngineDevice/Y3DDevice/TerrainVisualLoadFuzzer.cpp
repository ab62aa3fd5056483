// Saved games come from disk: any bytes read as the terrain visual's block must load or be refused
// with a transfer status, a save code or an engine error code, never crash or allocate by a count
// from the file. A block that loads is saved again and that save loads.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTerrainVisual.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    Y3DTerrainVisual visual;
    visual.init();
    bool loaded = false;
    try {
        Tests::LoadMemoryXfer load(std::vector<uint8_t>(data, data + size));
        visual.xfer(load);
        loaded = true;
    } catch (XferStatus) {
    } catch (SaveCode) {
    } catch (ErrorCode) {
    }
    if (loaded) {
        Tests::SaveMemoryXfer save;
        visual.xfer(save);
        Y3DTerrainVisual again;
        again.init();
        Tests::LoadMemoryXfer reload(save.bytes());
        again.xfer(reload); // a saved visual always loads
    }
    return 0;
}
