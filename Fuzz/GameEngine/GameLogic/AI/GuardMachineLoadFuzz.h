#pragma once
// The shared body of the guard and dock machine fuzz targets: any bytes loaded into a fresh machine
// must end in a machine that runs, or in SaveCode 6 (or a read past the end, or a version above the
// current one), never a crash; a loaded machine is run for a few frames and saved again. With
// `postLoad` its current state first takes the post-load step a game load gives it.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/FakeStateMachineLogic.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Machine, bool postLoad = false>
int fuzzMachineLoad(const uint8_t* data, std::size_t size)
{
    Tests::FakeStateMachineLogic logic;
    Machine machine(nullptr);
    try {
        Tests::LoadMemoryXfer load(std::vector<uint8_t>(data, data + size));
        machine.xfer(load);
    } catch (SaveCode) {
        return 0;
    } catch (ErrorCode) {
        return 0;
    } catch (XferStatus) {
        return 0;
    }
    if (State* current = machine.getCurrentState(); postLoad && current != nullptr)
        current->loadPostProcess();
    machine.unlock();
    for (uint32_t frame = 0; frame < 4; ++frame) {
        logic.frame = frame * 1000;
        machine.update();
    }
    Tests::SaveMemoryXfer save;
    machine.xfer(save);
    return 0;
}
