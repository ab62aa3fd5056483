// Saved games come from disk: any bytes read as the radar's block ("CHUNK_Radar") must load or be
// refused with a transfer status, never crash; a refused block leaves the event ring as it was. A
// block that loads holds only entries of live objects and events the drawing can use (cells on
// the grid, a fade frame before the end frame); it saves again, and that save loads to the same
// bytes. The world (a logic harness with the seed's three objects) lives for the whole run.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RadarFixtures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct RadarWorld {
    RadarWorld()
    {
        h.load(Tests::RadarTypes);
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {1280.0f, 1280.0f, 0.0f}};
        for (const Tests::RadarSeedObject& seed : Tests::RadarSeedObjects) {
            Object* object = h.create(seed.type, h.players.player(seed.player).getDefaultTeam());
            object->setPosition(Coord3D{seed.x, seed.y, 0.0f});
        }
        h.logic.setFrame(100);
    }
    Tests::LogicTestHarness h;
};

void checkUsable(const Radar& radar)
{
    for (int32_t slot = 0; slot < Radar::MAX_EVENTS; ++slot) {
        const RadarEvent& event = radar.event(slot);
        if (event.cell.x < 0 || event.cell.x >= Radar::CELLS || event.cell.y < 0 || event.cell.y >= Radar::CELLS)
            std::abort();
        if (event.active && event.fadeFrame >= event.dieFrame)
            std::abort();
    }
    for (const RadarObject* list : {radar.localObjects(), radar.otherObjects()})
        for (const RadarObject* entry = list; entry != nullptr; entry = entry->next())
            if (entry->object() == nullptr || !radar.isTracked(entry->objectId()))
                std::abort();
    Coord3D last;
    if (radar.lastEventPosition(&last) != (radar.lastEventSlot() >= 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RadarWorld* world = [] {
        Fuzz::useScratchEngineLog();
        return new RadarWorld();
    }();
    Radar radar;
    radar.newMap(&world->h.terrain);
    const Coord3D marker{640.0f, 640.0f, 0.0f};
    radar.addEvent(RADAR_EVENT_NOTICE, &marker, 4.0f);
    const RadarEvent before = radar.event(0);
    bool loaded = false;
    try {
        Tests::LoadMemoryXfer in(std::vector<uint8_t>(data, data + size));
        radar.xfer(in);
        loaded = true;
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    if (!loaded && (radar.event(0).worldPosition.x != before.worldPosition.x || radar.nextEventSlot() != 1))
        std::abort(); // a refused block changed the ring
    checkUsable(radar);
    radar.update();
    if (loaded) {
        Tests::SaveMemoryXfer save;
        radar.xfer(save);
        Radar again;
        Tests::LoadMemoryXfer reload(save.bytes());
        again.xfer(reload); // a saved radar always loads
        Tests::SaveMemoryXfer resaved;
        again.xfer(resaved);
        if (resaved.bytes() != save.bytes())
            std::abort();
    }
    return 0;
}
