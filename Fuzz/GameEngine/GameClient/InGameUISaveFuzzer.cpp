// Saved games come from disk: any bytes read as the in-game interface's block ("CHUNK_InGameUI":
// named timers and superweapon timers) must load or be refused with a transfer status or an engine
// error code, never crash. A block that loads is saved, and that save loads back to the same bytes.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The special powers the seed's superweapon records name.
struct PowerWorld {
    PowerWorld()
    {
        harness.load("SpecialPower UplinkPower\n  Enum = SPECIAL_PARTICLE_UPLINK_CANNON\nEnd\n"
                     "SpecialPower SharedPower\n  SharedSyncedTimer = Yes\nEnd\n");
    }
    SpecialPowerStore powers;
    Tests::LogicTestHarness harness;
};

std::vector<uint8_t> saved(ClientInGameUI& ui)
{
    Tests::SaveWideStringsXfer out;
    ui.xfer(out);
    return out.bytes();
}

bool load(ClientInGameUI& ui, const std::vector<uint8_t>& bytes)
{
    try {
        Tests::LoadWideStringsXfer in(bytes);
        ui.xfer(in);
        return true;
    } catch (XferStatus) {
    } catch (SaveCode) {
    } catch (ErrorCode) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static PowerWorld world;
    ClientInGameUI ui;
    ui.setFrameClock([] { return 0u; });
    if (!load(ui, std::vector<uint8_t>(data, data + size)))
        return 0;
    const std::vector<uint8_t> first = saved(ui);
    ClientInGameUI again;
    again.setFrameClock([] { return 0u; });
    if (!load(again, first) || saved(again) != first)
        std::abort(); // what the interface saves must load back unchanged
    return 0;
}
