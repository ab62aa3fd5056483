/*
 * Works out on the CPU what the fullscreen passes need before they draw: pass words, shader
 * defines, visible lights, target sizes, jitter and matrix inverses. The functions keep no state
 * between calls and hand their results back through out pointers or return values, so they can be
 * called in any order. Post_Pass_List builds the words that Post_Variant_Defines translates into
 * defines, with the heat word as the exception. Compute_Render_Scale and Scale_Rect_By both round
 * through Nearest_Pixel, which keeps scaled sizes and rectangles consistent. Flat matrices are
 * indexed as row * 4 + column.
 */
#include "Renderer/YY3D2/Common/EffectPasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"

namespace {

// Indexed by bit number, so the order must follow PostPassBits. The null sits at bit 4, the heat
// bit, which Post_Variant_Defines refuses before it reads the table.
const char* const POST_DEFINE_NAMES[7] = {"DO_FXAA", "DO_CAS",    "DO_GRADE", "DO_HAZE",
                                          nullptr,   "DO_LIGHTS", "DO_DEBAND"};

} // namespace

bool Post_Variant_Defines(uint32_t passWord, const char* names[6], uint32_t* count)
{
    *count = 0;
    // Without the heat bit at most six of the seven bits remain, which is why six name slots
    // suffice. Word 0x21 gives DO_FXAA and DO_LIGHTS with a count of 2; a refused word leaves the
    // count at 0.
    if (passWord == 0 || passWord > 127 || (passWord & POST_HEAT) != 0)
        return false;
    for (uint32_t bit = 0; bit < 7; ++bit) {
        if ((passWord >> bit & 1) != 0)
            names[(*count)++] = POST_DEFINE_NAMES[bit];
    }
    return true;
}

// Heat, FXAA, sharpening and deband together give 0x10, 0x01, 0x42: deband joins the sharpening
// pass. Heat with haze alone gives 0x10, 0x08.
uint32_t Post_Pass_List(const PostChainChoice& choice, uint32_t words[4])
{
    uint32_t count = 0;
    if (choice.heat)
        words[count++] = POST_HEAT;
    // FXAA is left out while temporal anti-aliasing is active, so the image is not smoothed twice.
    if ((choice.flags & EFFECT_FXAA) != 0 && !choice.temporalActive)
        words[count++] = POST_FXAA;
    if ((choice.flags & EFFECT_SHARPEN) != 0)
        words[count++] = POST_CAS;
    const uint32_t extra =
        (choice.haze ? POST_HAZE : 0u) | ((choice.flags & EFFECT_COLOR_GRADE) != 0 ? POST_GRADE : 0u) |
        (choice.lights ? POST_LIGHTS : 0u) | ((choice.flags & EFFECT_DEBAND) != 0 ? POST_DEBAND : 0u);
    if (extra != 0) {
        // Grade, haze, lights and deband share one pass: the last listed one unless that is the heat pass.
        if (count > 0 && words[count - 1] != POST_HEAT) {
            // The heat word has to stay alone, since a word with the heat bit is no post variant;
            // the other branch therefore opens a new pass.
            words[count - 1] |= extra;
        } else {
            words[count++] = extra;
        }
    }
    return count;
}

uint32_t Select_Post_Lights(const PointLightRecord* lights, uint32_t count, const float view[16],
                            const float projection[16], float strength, PostLightConstants* out)
{
    struct Candidate {
        float x, y, z, radius, red, green, blue, score;
    };
    // Has room for every input light, because count is clamped to the same limit below. The
    // insertion can then never run past the end, and the cut to MAX_POST_LIGHTS comes only after
    // sorting.
    Candidate kept[MAX_POINT_LIGHTS];
    uint32_t keptCount = 0;
    const float p00 = projection[0], p11 = projection[5], p20 = projection[8], p21 = projection[9];
    const float p23 = projection[11], p33 = projection[15];
    // Length of a side plane's unnormalised normal for a centred perspective projection with P23
    // of ±1. It brings the radius to the scale of the clip-space distances: with P00 = 1 a light
    // of radius 2 may lie about 2.83 outside.
    const float xLimit = std::sqrt(p00 * p00 + 1.0f);
    const float yLimit = std::sqrt(p11 * p11 + 1.0f);
    count = std::min(count, MAX_POINT_LIGHTS);
    for (uint32_t i = 0; lights != nullptr && i < count; ++i) {
        const PointLightRecord& light = lights[i];
        // Written as a negation so that a NaN radius is skipped along with zero and negative ones.
        if (!(light.radius > 0.0f))
            continue;
        const float z = light.x * view[2] + light.y * view[6] + light.z * view[10] + view[14];
        const float w = p23 * z + p33;
        // The left side is the largest w any point of the light's sphere reaches; if even that is
        // not positive, no part lies in front of the camera.
        if (light.radius * std::fabs(p23) + w <= 0.0f)
            continue; // wholly behind the camera
        const float x = light.x * view[0] + light.y * view[4] + light.z * view[8] + view[12];
        // Taking the absolute value tests the left and right planes at once; the y test below does
        // the same for top and bottom.
        if (std::fabs(p20 * z + p00 * x) - w > light.radius * xLimit)
            continue;
        const float y = light.x * view[1] + light.y * view[5] + light.z * view[9] + view[13];
        if (std::fabs(p21 * z + p11 * y) - w > light.radius * yLimit)
            continue;
        // Size counts quadratically: radius 10 with a brightest channel of 0.5 scores 50, radius 5
        // with 1.0 scores 25.
        const float score = light.radius * light.radius * std::max({light.red, light.green, light.blue});
        // Insertion: an entry moves up only past strictly smaller scores, so ties keep list order.
        uint32_t at = keptCount;
        while (at > 0 && kept[at - 1].score < score) {
            kept[at] = kept[at - 1];
            --at;
        }
        kept[at] = {x, y, z, light.radius, light.red, light.green, light.blue, score};
        ++keptCount;
    }
    const uint32_t selected = std::min(keptCount, MAX_POST_LIGHTS);
    // The block is cleared even when no light is selected, so unused entries and the spare header
    // floats are zero and nothing of an earlier view remains.
    std::memset(out, 0, sizeof(*out));
    out->lightHeader[0] = static_cast<float>(selected);
    out->lightHeader[1] = strength;
    for (uint32_t i = 0; i < selected; ++i) {
        const Candidate& c = kept[i];
        const float position[4] = {c.x, c.y, c.z, c.radius};
        const float colour[4] = {c.red, c.green, c.blue, 0.0f};
        std::memcpy(out->lightPositions[i], position, sizeof(position));
        std::memcpy(out->lightColours[i], colour, sizeof(colour));
    }
    return selected;
}

// Builds the transposed cofactor matrix in a local array and divides it by the determinant. As the
// input is read completely before the output is written, both may be the same matrix. The order of
// the products affects rounding, so regrouping them would change the results.
bool Invert_Matrix4(const float m[4][4], float out[4][4])
{
    const float* a = &m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expansion along the first row: its entries times the first column of the transposed
    // cofactors. A diagonal of four 2s gives 8 for each of the diagonal cofactors and a
    // determinant of 16, hence 0.5 in the inverse.
    const float determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant > -1e-20f && determinant < 1e-20f)
        return false;
    const float scale = 1.0f / determinant;
    for (int i = 0; i < 16; ++i)
        out[i / 4][i % 4] = inv[i] * scale;
    return true;
}

int32_t Nearest_Pixel(double value)
{
    // 2.5 becomes 3; negative values and NaN become 0.
    return value > 0.0 ? static_cast<int32_t>(std::floor(value + 0.5)) : 0;
}

bool Compute_Render_Scale(float factor, uint32_t windowWidth, uint32_t windowHeight, uint32_t sceneWidth,
                          uint32_t sceneHeight, RenderScaleGeometry* geometry)
{
    *geometry = RenderScaleGeometry{};
    // Factors within 0.001 of 1 count as unscaled, and so does NaN, which fails both comparisons.
    // On every false return the geometry holds its defaults.
    if (!(factor < 0.999f || factor > 1.001f) || windowWidth == 0 || windowHeight == 0)
        return false;
    const double s = std::max(0.25, static_cast<double>(factor));
    int64_t width = Nearest_Pixel(windowWidth * s);
    int64_t height = Nearest_Pixel(windowHeight * s);
    const bool supersampling = factor > 1.001f;
    if (supersampling) {
        // Supersampling cannot exceed the scene targets. A 1920 × 1080 window at factor 2 with a
        // 2880 × 1620 scene is capped to a scale of 1.5; if the cap leaves either side no larger
        // than the window, the view is drawn unscaled.
        width = std::min<int64_t>(width, sceneWidth);
        if (windowWidth >= width)
            return false;
        height = std::min<int64_t>(height, sceneHeight);
        if (windowHeight >= height)
            return false;
    }
    // The scale is taken back from the rounded size, not from the factor: 1366 × 0.75 rounds to
    // 1025, giving about 0.7504, so that the full window maps onto whole pixels.
    geometry->scaleX = static_cast<float>(std::max<int64_t>(width, 1)) / static_cast<float>(windowWidth);
    geometry->scaleY = static_cast<float>(std::max<int64_t>(height, 1)) / static_cast<float>(windowHeight);
    // Half size gives a bias of -1, which picks mip levels one step finer to make up for the lower
    // resolution.
    geometry->mipBias = supersampling ? 0.0f : std::log2((geometry->scaleX + geometry->scaleY) / 2.0f);
    geometry->supersampling = supersampling;
    return true;
}

// Scales the edges rather than the size, so neighbouring rectangles still meet. At scale 0.5, x 0
// and x 3, each 3 wide, become 0 to 2 and 2 to 3, without gap or overlap. Edges left of or above
// the window are clamped to 0.
PixelRect Scale_Rect_By(float scaleX, float scaleY, const PixelRect& rect)
{
    const int32_t left = Nearest_Pixel(static_cast<double>(rect.x) * scaleX);
    const int32_t top = Nearest_Pixel(static_cast<double>(rect.y) * scaleY);
    const int32_t right = Nearest_Pixel((static_cast<double>(rect.x) + rect.width) * scaleX);
    const int32_t bottom = Nearest_Pixel((static_cast<double>(rect.y) + rect.height) * scaleY);
    return {left, top, right > left ? right - left : 1, bottom > top ? bottom - top : 1};
}

uint32_t Upscale_Filter_Index(bool reducing, int32_t setting)
{
    if (reducing)
        return 3;
    // Negative settings and those above 2 fall back to filter 1, so the result always stays below
    // UPSCALE_FILTERS.
    return setting >= 0 && setting < 3 ? static_cast<uint32_t>(setting) : 1u;
}

void Bloom_Target_Size(uint32_t index, uint32_t sceneWidth, uint32_t sceneHeight, uint32_t* width, uint32_t* height)
{
    static const uint32_t DIVISORS[6] = {4, 8, 16, 32, 4, 8};
    // An index past the table uses the first divisor, 4. The division rounds up, so a scene 1921
    // wide gets a target 481 wide.
    const uint32_t divisor = DIVISORS[index < 6 ? index : 0];
    *width = std::max(1u, (sceneWidth + divisor - 1) / divisor);
    *height = std::max(1u, (sceneHeight + divisor - 1) / divisor);
}

void Temporal_Jitter(uint32_t step, float* x, float* y)
{
    // Mirrors the digits of n behind the point. Step 3 is 11 in base 2 and 10 in base 3, giving x
    // = 0.75 and y = 1/9; step 0 would give 0 for both.
    const auto radical_inverse = [](uint32_t n, uint32_t base) {
        float value = 0.0f;
        float scale = 1.0f / static_cast<float>(base);
        for (; n > 0; n /= base, scale /= static_cast<float>(base))
            value += static_cast<float>(n % base) * scale;
        return value;
    };
    *x = radical_inverse(step, 2);
    *y = radical_inverse(step, 3);
}

bool Invert_View_Matrix(const float view[16], float out[16])
{
    float cofactor[3][3];
    // Upper_Cofactors fills in the cofactors of the upper 3 × 3 block and returns its determinant.
    const float determinant = Upper_Cofactors(view, cofactor);
    if (determinant >= -1e-12f && determinant <= 1e-12f)
        return false;
    const float reciprocal = 1.0f / determinant;
    float inverse[16] = {};
    // R⁻¹ is the cofactor matrix transposed over the determinant.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            inverse[row * 4 + column] = cofactor[column][row] * reciprocal;
    }
    for (int column = 0; column < 3; ++column) {
        // Uses the inverse rows filled in above, so it must follow that loop. A view that only
        // translates by (5, 0, 0) yields -5 in the last row.
        inverse[12 + column] =
            -(view[12] * inverse[column] + view[13] * inverse[4 + column] + view[14] * inverse[8 + column]);
    }
    inverse[15] = 1.0f;
    // The result is copied out at the end, so out may be the view matrix itself.
    std::copy(inverse, inverse + 16, out);
    return true;
}
