// Saved games come from disk: the blocks of the client update modules (laser, beacon, sway, bone
// particle systems) read from any bytes must load or be refused with a transfer status or an engine
// error code, never crash or read past their block; a block that loads saves again and the module
// then updates. The first byte picks the module kind; the world lives for the whole run.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/ClientModuleWorld.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Tests::ClientModuleWorld* world = [] {
        Fuzz::useScratchEngineLog();
        return new Tests::ClientModuleWorld();
    }();
    if (size == 0)
        return 0;
    static const char* const types[] = {"TestLaser", "TestBeacon", "TestTree", "TestBoned"};
    Drawable* drawable = world->make(types[data[0] % 4]);
    ClientUpdateModule* module = drawable->clientUpdateModules()[0];
    try {
        Tests::LoadMemoryXfer in(std::vector<uint8_t>(data + 1, data + size));
        module->xfer(in);
        Tests::SaveMemoryXfer out;
        module->xfer(out);
        module->clientUpdate();
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    world->client.discardDrawable(drawable);
    return 0;
}
