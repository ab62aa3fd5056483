#pragma once
// The load fuzz targets' test of a load: it either completes or is refused with a save code, a
// transfer status or an engine error code; anything else (a crash, another exception) is a fault.

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"

namespace Fuzz {

// Runs `load`; false when it was refused.
template <typename Load>
bool loadsOrRefuses(Load&& load)
{
    try {
        load();
    } catch (SaveCode) {
        return false;
    } catch (XferStatus) {
        return false;
    } catch (ErrorCode) {
        return false;
    }
    return true;
}

} // namespace Fuzz
