// A state machine from a save file: any bytes loaded into a machine of three ready-made states must
// end in a machine that runs, or in SaveCode 6 (or a read past the end, or a version above the
// current one), never a crash; a loaded machine is run for a few frames and saved again.
#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/FakeStateMachineLogic.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzMachine : public StateMachine {
public:
    FuzzMachine() : StateMachine(nullptr, "FuzzMachine")
    {
        defineState(3, new ContinueState(this), 5, 7);
        defineState(5, new SuccessState(this), 7, EXIT_MACHINE_WITH_FAILURE);
        defineState(7, new FailureState(this), EXIT_MACHINE_WITH_SUCCESS, 3);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tests::FakeStateMachineLogic logic;
    FuzzMachine machine;
    try {
        Tests::SnapshotXfer<Tests::ReplayXfer> load(std::vector<uint8_t>(data, data + size));
        machine.xfer(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    } catch (XferStatus) {
        return 0;
    }
    machine.unlock();
    for (uint32_t frame = 0; frame < 4; ++frame) {
        logic.frame = frame;
        machine.update();
    }
    machine.setState(INVALID_STATE_ID);
    Tests::SnapshotXfer<Tests::RecordingXfer> save;
    machine.xfer(save);
    return 0;
}
