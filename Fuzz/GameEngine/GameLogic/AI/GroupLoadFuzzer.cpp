// The AI's save block with its groups, and a stored AI order: any bytes loaded must end in a
// complete block or SaveCode 6 (or a read past the end, or a newer version), never a crash or an
// allocation beyond the bounds; what loads resolves its members and saves again. The first byte
// chooses the reader (even: the AI block, odd: a stored order).
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/StoredAICommand.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static AI* ai = new AI();
    if (size == 0)
        return 0;
    const bool storedOrder = (data[0] & 1) != 0;
    StoredAICommand stored;
    ai->reset();
    try {
        Tests::SnapshotXfer<Tests::ReplayXfer> load(std::vector<uint8_t>(data + 1, data + size));
        if (storedOrder)
            stored.xfer(load);
        else
            ai->xfer(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    } catch (XferStatus) {
        return 0;
    }
    for (AIGroup* group : std::vector<AIGroup*>(ai->getGroups()))
        group->loadPostProcess();
    Tests::SnapshotXfer<Tests::RecordingXfer> save;
    if (storedOrder) {
        stored.xfer(save);
    } else {
        ai->xfer(save);
        Tests::SnapshotXfer<Tests::RecordingXfer> crc;
        ai->crc(crc);
    }
    return 0;
}
