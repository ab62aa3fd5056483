/*
 * Pure arithmetic for the scene: colour conversion both ways between HSV and RGB and between float
 * and packed colours, plus a frame threshold and a bucket code. Nothing keeps state, so calls can
 * come in any order.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/SceneRules.h"

#include <algorithm>
#include <cmath>

namespace SceneRules {

Vector3 hsvToRgb(const Vector3& hsv)
{
    const float value = hsv.Z;
    if (hsv.Y == 0.0f)
        return {value, value, value};
    float hue = hsv.X;
    if (hue == 360.0f)
        hue = 0.0f;
    hue /= 60.0f;
    const int sector = static_cast<int>(std::floor(hue));
    const float fraction = hue - static_cast<float>(sector);
    const float p = value * (1.0f - hsv.Y);
    const float q = value * (1.0f - hsv.Y * fraction);
    const float t = value * (1.0f - hsv.Y * (1.0f - fraction));
    // Hue 120 at full saturation and value falls in sector 2 with fraction 0, giving {0, 1, 0}.
    // Without the fold to 0 above, hue 360 would be sector 6 and share the default case.
    switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
    }
}

Vector3 rgbToHsv(const Vector3& rgb)
{
    const float high = std::max({rgb.X, rgb.Y, rgb.Z});
    const float low = std::min({rgb.X, rgb.Y, rgb.Z});
    const float range = high - low;
    const float saturation = high > 0.0f ? range / high : 0.0f;
    // Greys leave here, before the divisions by range; their hue is set to 0.
    if (range == 0.0f)
        return {0.0f, 0.0f, high};
    float hue;
    if (high == rgb.X)
        hue = (rgb.Y - rgb.Z) / range;
    else if (high == rgb.Y)
        hue = 2.0f + (rgb.Z - rgb.X) / range;
    else
        hue = 4.0f + (rgb.X - rgb.Y) / range;
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    return {hue, saturation, high};
}

uint32_t occlusionThreshold(uint32_t logicFrame, uint32_t defaultOcclusionDelay)
{
    // With a delay of 90, frame 50 gives 91 and frame 120 gives 120.
    return logicFrame > defaultOcclusionDelay ? logicFrame : defaultOcclusionDelay + 1;
}

uint32_t bucketCode(uint32_t n)
{
    if (n == 0 || n > MAX_CODED_BUCKETS)
        return 0;
    // Reverses the order of the low four bits: 1 gives 8, 3 gives 12.
    return ((n & 1u) << 3) | ((n & 2u) << 1) | ((n & 4u) >> 1) | ((n & 8u) >> 3);
}

namespace {
uint32_t Channel(float value)
{
    // The cast cuts rather than rounds: 0.5 becomes 127.
    return static_cast<uint32_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}
} // namespace

uint32_t packColor(const Vector3& colour)
{
    return (Channel(colour.X) << 16) | (Channel(colour.Y) << 8) | Channel(colour.Z);
}

Vector3 unpackColor(uint32_t colour)
{
    return {static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>(colour & 0xFF) / 255.0f};
}

} // namespace SceneRules
