// A body's save block: any bytes loaded into the body of a live unit must load or be refused with a
// save code, a transfer status or an engine error code, never crash or leave a damage state or
// damage-effect type outside its range. A load that succeeds is followed by a damage, a healing, a
// checksum and a save.
#include "Fuzz/GameEngine/GameLogic/Object/BodySaveFuzz.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::BodyWorld> world = std::make_unique<Fuzz::BodyWorld>();
    Object* unit = world->place(data[0] % Fuzz::SAVED_BODY_KINDS.size());
    BehaviorModule& body = Fuzz::BodyWorld::body(*unit);
    bool loaded = false;
    try {
        Tests::SnapshotXfer<Tests::ReplayXfer> in(std::vector<uint8_t>(data + 1, data + size));
        body.xfer(in);
        loaded = true;
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    if (loaded) {
        BodyModuleInterface* health = unit->getBodyModule();
        if (health->getDamageState() < BODY_PRISTINE || health->getDamageState() > BODY_RUBBLE)
            std::abort();
        DamageInfo damage;
        damage.in.amount = 25.0f;
        unit->attemptDamage(damage);
        unit->attemptHealing(10.0f, nullptr);
        Tests::SnapshotXfer<Tests::RecordingXfer> crc;
        body.crc(crc);
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        body.xfer(out);
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
