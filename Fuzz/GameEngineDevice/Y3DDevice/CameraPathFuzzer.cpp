// The camera path file: any text is read or refused whole. A read path has 1 ... 256 key points with
// rising frames and finite values; a refused one keeps none; the log line is at most 355 characters.
// The segments between the keys always blend by a fraction in 0 ... 1.

#include "GameEngineDevice/Y3DDevice/GameClient/CameraPath.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool finiteValue(const CameraPathValue& value)
{
    return std::isfinite(value.value) && std::isfinite(value.heightFactor) && value.heightFactor >= 0.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CameraPath path;
    std::string message;
    const bool loaded = path.parse(text, "fuzz.cam", message);
    if (message.size() > CameraPath::MAX_MESSAGE)
        std::abort();
    const auto& keys = path.keys();
    if (!loaded) {
        if (!keys.empty() || path.state() != CameraPath::LoadState::Failed)
            std::abort();
        return 0;
    }
    if (keys.empty() || keys.size() > CameraPath::MAX_KEYS)
        std::abort();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CameraPathKey& key = keys[i];
        if ((i > 0 && key.frame <= keys[i - 1].frame) || !std::isfinite(key.x) || !std::isfinite(key.y) ||
            !finiteValue(key.zoom) || !finiteValue(key.angle) || !finiteValue(key.pitch))
            std::abort();
    }
    for (const uint32_t frame : {0u, keys.front().frame + 1, keys.back().frame / 2, keys.back().frame + 7}) {
        const CameraPath::Segment segment = path.segmentAt(frame);
        if (segment.from == nullptr || segment.to == nullptr || !(segment.fraction >= 0.0f && segment.fraction <= 1.0f))
            std::abort();
    }
    return 0;
}
