// Resizing with point, box, linear and triangle filters, and mip chains made level by level.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/TexConv/TexConv.h"
#include "Platform/TexConv/TexConvPixels.h"

namespace TexConv {

namespace {

// Resizes in two passes over float pixels, first along rows and then along columns. For each new
// coordinate Taps lists the source pixels and weights, and Filter_Pass applies that one list to
// every line across it. Resize wraps this for a single image, while GenerateMipMaps runs it once
// per level on the stored pixels of the level above, so levels must be made in order.
// Block-compressed input is refused, since the filters need single pixels.
struct Tap {
    size_t index;
    double weight;
};

// The source pixels (with weights summing to 1) that make new pixel i of a row of `to` pixels out
// of one of `from` pixels.
std::vector<Tap> Taps(uint32_t mode, size_t i, size_t from, size_t to)
{
    const double scale = double(from) / double(to);
    const double centre = (double(i) + 0.5) * scale; // in source pixels, 0 at the left edge
    std::vector<Tap> taps;
    switch (mode) {
    // Takes the pixel under the centre: from 4 to 2 pixels the centres are 1.0 and 3.0, which
    // picks pixels 1 and 3. The min keeps the index inside the row.
    case FILTER_POINT: taps.push_back({std::min(from - 1, size_t(centre)), 1.0}); break;
    // Weights are the lengths that the new pixel's span shares with each source pixel. From 3 to
    // 2, pixel 0 spans 0 to 1.5 and gets overlaps 1 and 0.5, which normalise to 2/3 and 1/3.
    case FILTER_BOX: {
        const double left = double(i) * scale;
        const double right = double(i + 1) * scale;
        for (size_t s = size_t(left); s < from && double(s) < right; ++s) {
            const double overlap = std::min(right, double(s + 1)) - std::max(left, double(s));
            if (overlap > 0.0)
                taps.push_back({s, overlap});
        }
        break;
    }
    case FILTER_TRIANGLE: {
        // The radius grows with the reduction so that no source pixel is skipped, and stays at 1
        // when enlarging. From 4 to 2, pixel 0 has centre 1 and radius 2, with weights 0.75, 0.75
        // and 0.25 before normalising.
        const double radius = std::max(1.0, scale);
        const double first = std::max(0.0, std::floor(centre - radius - 0.5));
        for (size_t s = size_t(first); s < from && double(s) + 0.5 < centre + radius; ++s) {
            const double weight = 1.0 - std::fabs(double(s) + 0.5 - centre) / radius;
            if (weight > 0.0)
                taps.push_back({s, weight});
        }
        break;
    }
    default: { // linear
        // Pixel centres lie at half positions, hence the 0.5. From 2 to 4, pixel 1 has centre 0.75
        // and position 0.25, so weights 0.75 and 0.25. The clamp makes the outer pixels repeat the
        // edge.
        const double position = std::clamp(centre - 0.5, 0.0, double(from - 1));
        const size_t low = size_t(position);
        const double t = position - double(low);
        taps.push_back({low, 1.0 - t});
        if (t > 0.0 && low + 1 < from)
            taps.push_back({low + 1, t});
        break;
    }
    }
    // Box weights add up to the scale, and triangle weights lose their share beyond the edges, so
    // dividing by the total keeps flat areas at their brightness.
    double total = 0.0;
    for (const Tap& tap : taps)
        total += tap.weight;
    for (Tap& tap : taps)
        tap.weight /= total;
    return taps;
}

uint32_t Filter_Mode(uint32_t filter)
{
    switch (filter & FILTER_MODE_MASK) {
    case FILTER_POINT: return FILTER_POINT;
    case FILTER_BOX: return FILTER_BOX;
    case FILTER_TRIANGLE:
    // Cubic requests run as triangle, and modes not listed here fall back to linear.
    case FILTER_CUBIC: return FILTER_TRIANGLE;
    default: return FILTER_LINEAR;
    }
}

// Weighted sums along rows (horizontal) or columns.
FloatImage Filter_Pass(const FloatImage& source, size_t width, size_t height, uint32_t mode, bool horizontal)
{
    FloatImage result;
    result.width = width;
    result.height = height;
    result.texels.resize(width * height);
    const size_t count = horizontal ? width : height;
    // Taps depend on the coordinate along the filtered axis alone, so they are worked out once per
    // column or row. The other dimension must equal the source's, because lines index both images
    // alike.
    for (size_t i = 0; i < count; ++i) {
        const std::vector<Tap> taps = Taps(mode, i, horizontal ? source.width : source.height, count);
        const size_t lines = horizontal ? height : width;
        for (size_t line = 0; line < lines; ++line) {
            // Sums in double and narrows once at the end, which keeps rounding from building up
            // over many taps.
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (const Tap& tap : taps) {
                const Colour& c = horizontal ? source.At(tap.index, line) : source.At(line, tap.index);
                sum[0] += c.r * tap.weight;
                sum[1] += c.g * tap.weight;
                sum[2] += c.b * tap.weight;
                sum[3] += c.a * tap.weight;
            }
            Colour& out = horizontal ? result.At(i, line) : result.At(line, i);
            out = Colour{float(sum[0]), float(sum[1]), float(sum[2]), float(sum[3])};
        }
    }
    return result;
}

} // namespace

bool Resize_Float_Image(const FloatImage& source, size_t width, size_t height, uint32_t filter, FloatImage& result)
{
    const uint32_t mode = Filter_Mode(filter);
    if (source.width == 0 || source.height == 0 || width == 0 || height == 0)
        return false;
    // The inner pass yields new width by old height, and the outer one then changes the height.
    // Both finish before result is assigned.
    result = Filter_Pass(Filter_Pass(source, width, source.height, mode, true), width, height, mode, false);
    return true;
}

HRESULT Resize(const Image& image, size_t width, size_t height, uint32_t filter, ScratchImage& result)
{
    size_t rowPitch = 0;
    size_t slicePitch = 0;
    if (!Is_Valid_Image(image) || IsCompressed(image.format))
        return E_INVALIDARG;
    // Checks the requested size against the format and the size limit before any float pixels are
    // allocated.
    if (!Compute_Pitch(image.format, width, height, rowPitch, slicePitch))
        return E_INVALIDARG;
    FloatImage resized;
    if (!Resize_Float_Image(Load_Float_Image(image), width, height, filter, resized))
        return E_FAIL;
    return Store_New_Image(resized, image.format, THRESHOLD_DEFAULT, result);
}

// A level count of 0 asks for the full chain down to 1 × 1, and one beyond it is refused by
// Initialize2D. The result is replaced only when all levels succeed.
HRESULT GenerateMipMaps(const Image& image, uint32_t filter, size_t levels, ScratchImage& result)
{
    if (!Is_Valid_Image(image) || IsCompressed(image.format))
        return E_INVALIDARG;
    ScratchImage chain;
    HRESULT code = chain.Initialize2D(image.format, image.width, image.height, levels);
    if (FAILED(code))
        return code;
    const bool box = Filter_Mode(filter) == FILTER_BOX;
    const Image* first = chain.GetImage(0, 0, 0);
    // Copies row by row because the source rows may be padded, while the chain's rows are tight.
    for (size_t row = 0; row < first->slicePitch / first->rowPitch; ++row) {
        std::copy_n(image.pixels + row * image.rowPitch, first->rowPitch, first->pixels + row * first->rowPitch);
    }
    for (size_t level = 1; level < chain.GetImageCount(); ++level) {
        const Image& above = *chain.GetImage(level - 1, 0, 0);
        const Image& target = *chain.GetImage(level, 0, 0);
        // The box filter is the exact mean of 2 × 2 pixels: an odd size has none.
        if (box && ((above.width > 1 && above.width % 2 != 0) || (above.height > 1 && above.height % 2 != 0))) {
            return E_FAIL;
        }
        FloatImage made;
        if (!Resize_Float_Image(Load_Float_Image(above), target.width, target.height, filter, made))
            return E_FAIL;
        Store_Float_Image(made, target, THRESHOLD_DEFAULT);
    }
    result = std::move(chain);
    return S_OK;
}

} // namespace TexConv
