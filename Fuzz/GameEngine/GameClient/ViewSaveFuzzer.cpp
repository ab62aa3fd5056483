// Saved games come from disk: any bytes read as the tactical view's block must load or be refused
// with a transfer status or an engine error code, never crash, and a refusal leaves the view as it
// was and usable. A block that loads is saved again and that save loads.
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct ViewState {
    float angle;
    Coord3D position;
    bool operator==(const ViewState&) const = default;
};

ViewState stateOf(const View& view)
{
    ViewState state{view.getAngle(), {}};
    view.position(&state.position);
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    HeadlessView view;
    view.init();
    view.setAngle(0.5f);
    view.lookAt({500.0f, 400.0f, 0.0f});
    const ViewState before = stateOf(view);
    bool loaded = false;
    try {
        Tests::ReplayXfer load(std::vector<uint8_t>(data, data + size));
        view.xfer(load);
        loaded = true;
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    const ViewState after = stateOf(view);
    if (!loaded && !(after == before))
        std::abort(); // a refused block changed the view
    if (!std::isfinite(after.angle) || !std::isfinite(after.position.x) || !std::isfinite(after.position.y) ||
        !std::isfinite(after.position.z))
        std::abort();
    if (loaded) {
        Tests::RecordingXfer save;
        view.xfer(save);
        HeadlessView again;
        again.init();
        Tests::ReplayXfer reload(save.bytes());
        again.xfer(reload); // a saved view always loads
    }
    // Usable after any outcome: its position is the view's top-left pixel.
    PixelPoint pixel;
    if (view.worldToScreen(&after.position, &pixel) != 0 || !(pixel == PixelPoint{0, 0}))
        std::abort();
    return 0;
}
