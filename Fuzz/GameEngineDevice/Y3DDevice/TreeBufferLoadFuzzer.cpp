// Saved games come from disk: any bytes read as the tree buffer's block must load or be refused
// with a transfer status, never crash or allocate by a count from the file. There is no asset
// manager, so no tree type exists and every saved tree is read and skipped; a block that loads is
// saved again and that save loads.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTreeBuffer.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    Y3DTreeBuffer buffer;
    bool loaded = false;
    try {
        Tests::LoadMemoryXfer load(std::vector<uint8_t>(data, data + size));
        buffer.xfer(load);
        loaded = true;
    } catch (XferStatus) {
    } catch (SaveCode) {
    } catch (ErrorCode) {
    }
    if (!loaded)
        return 0;
    if (buffer.getTreeCount() != 0)
        std::abort(); // no type exists, so no saved tree can be added
    Tests::SaveMemoryXfer save;
    buffer.xfer(save);
    Y3DTreeBuffer again;
    Tests::LoadMemoryXfer reload(save.bytes());
    again.xfer(reload);
    return 0;
}
