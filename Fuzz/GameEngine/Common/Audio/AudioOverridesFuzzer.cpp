// The saved overrides of a per-object audio description come from save files: any bytes must load
// into a description with a priority among the five names, or end in a reported error (a SaveCode or
// the transfer's error when the bytes run out), never a crash.
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DynamicAudioEventInfo info;
    Tests::ReplayXfer load(std::vector<uint8_t>(data, data + size));
    try {
        info.xferOverrides(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    } catch (XferStatus) {
        return 0;
    }
    if (info.m_priority < AP_LOWEST || info.m_priority > AP_CRITICAL)
        std::abort();
    // What loaded saves, loads back and saves again to the same bytes.
    Tests::RecordingXfer save;
    info.xferOverrides(save);
    DynamicAudioEventInfo reloaded;
    Tests::ReplayXfer again(save.bytes());
    reloaded.xferOverrides(again);
    Tests::RecordingXfer resave;
    reloaded.xferOverrides(resave);
    if (resave.bytes() != save.bytes())
        std::abort();
    return 0;
}
