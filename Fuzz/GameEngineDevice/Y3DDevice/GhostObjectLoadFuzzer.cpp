// Saved games come from disk: any bytes read as the ghost block ("CHUNK_GhostObject") must load or be
// refused with a transfer status or an engine error code, never crash or allocate by a count from
// the file (ghost, snapshot, sub-object and status counts are checked against the bytes left). A
// block that loads saves again, and that save loads to the same bytes. The world (a logic harness
// with one building, id 1) lives for the whole run; there is no asset manager, so the snapshot
// records are read and their models are not made.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGhostObject.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct GhostWorld {
    GhostWorld()
    {
        h.load("Object Hut\n  KindOf = STRUCTURE IMMOBILE\nEnd\n");
        h.create("Hut");
    }
    Tests::LogicTestHarness h;
};

bool load(Y3DGhostObjectManager& ghosts, const std::vector<uint8_t>& bytes)
{
    try {
        Tests::LoadMemoryXfer in(bytes);
        ghosts.xfer(in);
        return true;
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GhostWorld* world = [] {
        Fuzz::useScratchEngineLog();
        return new GhostWorld();
    }();
    (void)world;
    Y3DGhostObjectManager ghosts;
    GhostObjectManager* const saved = TheGhostObjectManager;
    TheGhostObjectManager = &ghosts;
    if (load(ghosts, std::vector<uint8_t>(data, data + size))) {
        Tests::SaveMemoryXfer save;
        ghosts.xfer(save);
        Y3DGhostObjectManager again;
        TheGhostObjectManager = &again;
        if (!load(again, save.bytes()))
            std::abort(); // a saved block always loads
        Tests::SaveMemoryXfer resaved;
        again.xfer(resaved);
        if (resaved.bytes() != save.bytes())
            std::abort();
        again.reset();
    }
    ghosts.reset();
    TheGhostObjectManager = saved;
    return 0;
}
