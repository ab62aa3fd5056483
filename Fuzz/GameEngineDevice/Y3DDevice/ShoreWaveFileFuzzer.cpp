// A map's ".wak" file is outside input: any bytes read as shore waves make tracks within the pool or
// none, never read past the bytes nor index past the wave types; the tracks then step and draw on a
// recording device, and what is saved back reads again to the same tracks.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/RecordingBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    {
        ShoreWaveManager waves;
        waves.init();
        waves.loadTracks(data, size);
        if (waves.activeCount() + waves.freeCount() != ShoreWaveManager::POOL_SIZE)
            std::abort();
        waves.advance(12345);
        for (WaterTracksObj* t = waves.firstActive(); t != nullptr; t = t->next)
            if (t->type < 0 || t->type >= SHORE_WAVE_TYPE_COUNT)
                std::abort();
        const std::vector<uint8_t> saved = waves.saveTracks();
        ShoreWaveManager again;
        again.init();
        again.loadTracks(saved.data(), saved.size());
        if (again.activeCount() != waves.activeCount())
            std::abort();
    }
    RenderDevice::Set_Render_Backend(nullptr);
    return 0;
}
