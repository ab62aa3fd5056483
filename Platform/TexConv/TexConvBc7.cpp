// BC7 blocks: the decoder of all eight modes and the mode-6 encoder. A block is 128 bits read from
// the lowest bit of its first byte upwards: the mode as a run of zero bits ended by a one, then the
// partition, rotation and index-selection fields of the mode, the endpoints channel by channel, the
// p-bits and the indices (the first index of every subset, its anchor, one bit shorter).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Platform/TexConv/TexConv.h"

namespace TexConv {

namespace {

struct Bc7Mode {
    uint8_t subsets;
    uint8_t partitionBits;
    uint8_t rotationBits;
    uint8_t selectionBits;
    uint8_t colourBits;
    uint8_t alphaBits;
    uint8_t endpointPBits; // one p-bit per endpoint
    uint8_t sharedPBits;   // one p-bit per subset
    uint8_t indexBits;
    uint8_t secondIndexBits;
};

constexpr Bc7Mode BC7_MODES[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Two subsets: bit i set puts texel i in subset 1.
constexpr uint16_t PARTITIONS_2[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8,
    0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE, 0x088C, 0x3110,
    0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696,
    0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720,
    0xC936, 0x936C, 0x39C6, 0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22,
};

// Three subsets: the subset of each texel, row by row.
constexpr const char* PARTITIONS_3[64] = {
    "0011001102212222", "0001001122112221", "0000200122112211", "0222002200110111", "0000000011221122",
    "0011001100220022", "0022002211111111", "0011001122112211", "0000000011112222", "0000111111112222",
    "0000111122222222", "0012001200120012", "0112011201120112", "0122012201220122", "0011011211221222",
    "0011200122002220", "0001001101121122", "0111001120012200", "0000112211221122", "0022002200221111",
    "0111011102220222", "0001000122212221", "0000001101220122", "0000110022102210", "0122012200110000",
    "0012001211222222", "0110122112210110", "0000011012211221", "0022110211020022", "0110011020022222",
    "0011012201220011", "0000200022112221", "0000000211221222", "0222002200120011", "0011001200220222",
    "0120012001200120", "0000111122220000", "0120120120120120", "0120201212010120", "0011220011220011",
    "0011112222000011", "0101010122222222", "0000000021212121", "0022112200221122", "0022001100220011",
    "0220122102201221", "0101222222220101", "0000212121212121", "0101010101012222", "0222011102220111",
    "0002111200021112", "0000211221122112", "0222011101110222", "0002111211120002", "0110011001102222",
    "0000000021122112", "0110011022222222", "0022001100110022", "0022112211220022", "0000000000002112",
    "0002000100020001", "0222122202221222", "0101222222222222", "0111201122012220",
};

// The anchor texel of subset 1 with two subsets, and of subsets 1 and 2 with three.
constexpr uint8_t ANCHORS_2_OF_2[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2,  8, 2,  2, 8,
    8,  15, 2,  8,  2,  2,  8,  8,  2,  2,  15, 15, 6,  8,  2,  8,  15, 15, 2, 8,  2, 2,
    2,  15, 15, 6,  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2, 15,
};
constexpr uint8_t ANCHORS_2_OF_3[64] = {
    3, 3,  15, 15, 8, 3,  15, 15, 8,  8, 6,  6, 6,  5,  3,  3,  3, 3,  8, 15, 3, 3, 6, 10, 5, 8,  8, 6,  8,  5,  15, 15,
    8, 15, 3,  5,  6, 10, 8,  15, 15, 3, 15, 5, 15, 15, 15, 15, 3, 15, 5, 5,  5, 8, 5, 10, 5, 10, 8, 13, 15, 12, 3,  3,
};
constexpr uint8_t ANCHORS_3_OF_3[64] = {
    15, 8, 8, 3,  15, 15, 3,  8,  15, 15, 15, 15, 15, 15, 15, 8,  15, 8,  15, 3,  15, 8,
    15, 8, 3, 15, 6,  10, 15, 15, 10, 8,  15, 3,  15, 10, 10, 8,  9,  10, 6,  15, 8,  15,
    3,  6, 6, 8,  15, 3,  15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3,  15, 15, 8,
};

constexpr uint8_t WEIGHTS_2[4] = {0, 21, 43, 64};
constexpr uint8_t WEIGHTS_3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr uint8_t WEIGHTS_4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const uint8_t* Weights(uint32_t bits)
{
    return bits == 2 ? WEIGHTS_2 : bits == 3 ? WEIGHTS_3 : WEIGHTS_4;
}

uint8_t Interpolate(uint32_t e0, uint32_t e1, uint32_t weight)
{
    return uint8_t((e0 * (64 - weight) + e1 * weight + 32) >> 6);
}

// An n-bit endpoint value widened to 8 bits by repeating its top bits.
uint32_t Widen(uint32_t value, uint32_t bits)
{
    return bits >= 8 ? value : (value << (8 - bits)) | (value >> (2 * bits - 8));
}

// The block as two 64-bit words (the first byte lowest: little-endian processors only); fields of
// at most 32 bits are read from the lowest bit upwards, past the end as zeros.
static_assert(std::endian::native == std::endian::little);
class BitReader {
public:
    explicit BitReader(const uint8_t* block)
    {
        std::memcpy(&low, block, 8);
        std::memcpy(&high, block + 8, 8);
    }
    uint32_t Read(uint32_t count)
    {
        uint64_t value = 0;
        if (position == 0) {
            value = low;
        } else if (position < 64) {
            value = low >> position | high << (64 - position);
        } else if (position < 128) {
            value = high >> (position - 64);
        }
        position += count;
        return count >= 32 ? uint32_t(value) : uint32_t(value & ((uint64_t(1) << count) - 1));
    }

private:
    uint64_t low = 0;
    uint64_t high = 0;
    uint32_t position = 0;
};

class BitWriter {
public:
    explicit BitWriter(uint8_t* block) : bytes(block) { std::memset(bytes, 0, 16); }
    void Write(uint32_t value, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i, ++position)
            bytes[position >> 3] |= uint8_t((value >> i & 1) << (position & 7));
    }

private:
    uint8_t* bytes;
    uint32_t position = 0;
};

uint32_t Subset_Of(const Bc7Mode& mode, uint32_t partition, uint32_t texel)
{
    if (mode.subsets == 2)
        return PARTITIONS_2[partition] >> texel & 1;
    if (mode.subsets == 3)
        return uint32_t(PARTITIONS_3[partition][texel] - '0');
    return 0;
}

bool Is_Anchor(const Bc7Mode& mode, uint32_t partition, uint32_t texel)
{
    if (texel == 0)
        return true;
    if (mode.subsets == 2)
        return texel == ANCHORS_2_OF_2[partition];
    if (mode.subsets == 3)
        return texel == ANCHORS_2_OF_3[partition] || texel == ANCHORS_3_OF_3[partition];
    return false;
}

// A texel's four bytes as one 32-bit texel in memory order R, G, B, A (or B, G, R, A).
uint32_t Pack(const uint8_t* colour, bool swapRedBlue)
{
    const uint32_t red = colour[swapRedBlue ? 2 : 0];
    const uint32_t blue = colour[swapRedBlue ? 0 : 2];
    return red | uint32_t(colour[1]) << 8 | blue << 16 | uint32_t(colour[3]) << 24;
}

bool Is_Mode6(const uint8_t block[16])
{
    return (block[0] & 0x7F) == 0x40;
}

// Mode 6 (one subset, 7-bit endpoints of all four channels with a p-bit each, 4-bit indices), the
// mode encoders choose most: its fields stand at fixed places of the two words, so the sixteen
// colours are made once and each texel takes its own.
void Mode6_Texels(const uint8_t block[16], bool swapRedBlue, uint32_t texels[16])
{
    uint64_t low = 0;
    uint64_t high = 0;
    std::memcpy(&low, block, 8);
    std::memcpy(&high, block + 8, 8);
    const uint32_t pBits[2] = {uint32_t(low >> 63), uint32_t(high & 1)};
    // Each endpoint's channels as four 16-bit lanes of one word, in the texels' byte order: a lane
    // holds at most 255 * 64 + 32 while the colours are interpolated, so the lanes never carry.
    uint64_t ends[2] = {};
    for (uint32_t channel = 0; channel < 4; ++channel) {
        const uint32_t lane = swapRedBlue && channel != 1 && channel != 3 ? 2 - channel : channel;
        for (uint32_t e = 0; e < 2; ++e) {
            ends[e] |= uint64_t((uint32_t(low >> (7 + 14 * channel + 7 * e)) & 0x7F) << 1 | pBits[e]) << (16 * lane);
        }
    }
    uint32_t palette[16];
    for (uint32_t index = 0; index < 16; ++index) {
        const uint64_t weight = WEIGHTS_4[index];
        const uint64_t lanes =
            (ends[0] * (64 - weight) + ends[1] * weight + 0x0020002000200020) >> 6 & 0x00FF00FF00FF00FF;
        const uint64_t pairs = lanes | lanes >> 8;
        palette[index] = uint32_t((pairs & 0xFFFF) | (pairs >> 16 & 0xFFFF0000));
    }
    // The anchor's index has three bits (bits 1-3 of the second word), every other one four.
    texels[0] = palette[high >> 1 & 7];
    for (uint32_t texel = 1; texel < 16; ++texel)
        texels[texel] = palette[high >> (4 * texel) & 15];
}

} // namespace

void Decode_Bc7_Block(const uint8_t block[16], uint8_t rgba[64])
{
    if (Is_Mode6(block)) {
        uint32_t texels[16];
        Mode6_Texels(block, false, texels);
        std::memcpy(rgba, texels, 64);
        return;
    }
    uint32_t modeNumber = 0;
    while (modeNumber < 8 && (block[0] >> modeNumber & 1) == 0)
        ++modeNumber;
    if (modeNumber == 8) {
        std::memset(rgba, 0, 64);
        return;
    }
    const Bc7Mode& mode = BC7_MODES[modeNumber];
    BitReader bits(block);
    bits.Read(modeNumber + 1);
    const uint32_t partition = bits.Read(mode.partitionBits);
    const uint32_t rotation = bits.Read(mode.rotationBits);
    const uint32_t selection = bits.Read(mode.selectionBits);

    const uint32_t endpointCount = mode.subsets * 2u;
    uint32_t endpoints[6][4] = {};
    for (uint32_t channel = 0; channel < 3; ++channel) {
        for (uint32_t e = 0; e < endpointCount; ++e)
            endpoints[e][channel] = bits.Read(mode.colourBits);
    }
    for (uint32_t e = 0; e < endpointCount && mode.alphaBits != 0; ++e)
        endpoints[e][3] = bits.Read(mode.alphaBits);
    uint32_t pBits[6] = {};
    const bool hasPBits = mode.endpointPBits != 0 || mode.sharedPBits != 0;
    if (mode.endpointPBits != 0) {
        for (uint32_t e = 0; e < endpointCount; ++e)
            pBits[e] = bits.Read(1);
    } else if (mode.sharedPBits != 0) {
        for (uint32_t s = 0; s < mode.subsets; ++s)
            pBits[2 * s] = pBits[2 * s + 1] = bits.Read(1);
    }
    for (uint32_t e = 0; e < endpointCount; ++e) {
        for (uint32_t channel = 0; channel < 4; ++channel) {
            const uint32_t width = channel < 3 ? mode.colourBits : mode.alphaBits;
            if (width == 0) {
                endpoints[e][channel] = 255;
                continue;
            }
            uint32_t value = endpoints[e][channel];
            uint32_t valueBits = width;
            if (hasPBits) {
                value = value << 1 | pBits[e];
                ++valueBits;
            }
            endpoints[e][channel] = Widen(value, valueBits);
        }
    }

    uint32_t indices[16] = {};
    uint32_t secondIndices[16] = {};
    for (uint32_t texel = 0; texel < 16; ++texel) {
        indices[texel] = bits.Read(mode.indexBits - (Is_Anchor(mode, partition, texel) ? 1u : 0u));
    }
    if (mode.secondIndexBits != 0) {
        for (uint32_t texel = 0; texel < 16; ++texel)
            secondIndices[texel] = bits.Read(mode.secondIndexBits - (texel == 0 ? 1u : 0u));
    }

    const uint8_t* const weights = Weights(mode.indexBits);
    const uint8_t* const secondWeights = Weights(mode.secondIndexBits);
    for (uint32_t texel = 0; texel < 16; ++texel) {
        const uint32_t subset = Subset_Of(mode, partition, texel);
        const uint32_t* e0 = endpoints[2 * subset];
        const uint32_t* e1 = endpoints[2 * subset + 1];
        uint32_t colourWeight = weights[indices[texel]];
        uint32_t alphaWeight = colourWeight;
        if (mode.secondIndexBits != 0) {
            const uint32_t second = secondWeights[secondIndices[texel]];
            if (selection == 0) {
                alphaWeight = second;
            } else {
                alphaWeight = colourWeight;
                colourWeight = second;
            }
        }
        uint8_t* out = rgba + texel * 4;
        for (uint32_t channel = 0; channel < 3; ++channel)
            out[channel] = Interpolate(e0[channel], e1[channel], colourWeight);
        out[3] = Interpolate(e0[3], e1[3], alphaWeight);
        if (rotation != 0)
            std::swap(out[3], out[rotation - 1]);
    }
}

void Decode_Bc7_Texels(const uint8_t block[16], bool swapRedBlue, uint32_t texels[16])
{
    if (Is_Mode6(block)) {
        Mode6_Texels(block, swapRedBlue, texels);
        return;
    }
    uint8_t rgba[64];
    Decode_Bc7_Block(block, rgba);
    for (uint32_t texel = 0; texel < 16; ++texel)
        texels[texel] = Pack(rgba + texel * 4, swapRedBlue);
}

namespace {

// A mode-6 block before it is written: 7-bit endpoints, their p-bits, the indices and the squared error.
struct Mode6Fit {
    uint32_t error = UINT32_MAX;
    uint32_t quantised[2][4] = {};
    uint32_t pBits[2] = {};
    uint32_t indices[16] = {};
};

// The best block for two 8-bit endpoints: every pair of p-bits is tried and the indices chosen
// texel by texel for the least squared error.
Mode6Fit Fit_Mode6(const uint8_t rgba[64], const double ends[2][4])
{
    Mode6Fit best;
    for (uint32_t pBitPair = 0; pBitPair < 4; ++pBitPair) {
        Mode6Fit fit;
        fit.pBits[0] = pBitPair & 1;
        fit.pBits[1] = pBitPair >> 1;
        uint32_t widened[2][4];
        for (uint32_t channel = 0; channel < 4; ++channel) {
            for (uint32_t e = 0; e < 2; ++e) {
                const int q = std::clamp(int(std::lround((ends[e][channel] - int(fit.pBits[e])) / 2.0)), 0, 127);
                fit.quantised[e][channel] = uint32_t(q);
                widened[e][channel] = uint32_t(q) << 1 | fit.pBits[e];
            }
        }
        fit.error = 0;
        for (uint32_t texel = 0; texel < 16; ++texel) {
            uint32_t texelBest = UINT32_MAX;
            for (uint32_t index = 0; index < 16; ++index) {
                uint32_t sum = 0;
                for (uint32_t channel = 0; channel < 4; ++channel) {
                    const int d = int(Interpolate(widened[0][channel], widened[1][channel], WEIGHTS_4[index])) -
                                  int(rgba[texel * 4 + channel]);
                    sum += uint32_t(d * d);
                }
                if (sum < texelBest) {
                    texelBest = sum;
                    fit.indices[texel] = index;
                }
            }
            fit.error += texelBest;
        }
        if (fit.error < best.error)
            best = fit;
    }
    return best;
}

// The endpoints that fit the texels best in the least-squares sense for the given indices (each
// texel (1 - w) a + w b with w its index's weight); false when the indices do not tell the two apart.
bool Least_Squares_Ends(const uint8_t rgba[64], const uint32_t indices[16], double ends[2][4])
{
    double aa = 0.0, ab = 0.0, bb = 0.0;
    double ax[4] = {}, bx[4] = {};
    for (uint32_t texel = 0; texel < 16; ++texel) {
        const double w = WEIGHTS_4[indices[texel]] / 64.0;
        aa += (1.0 - w) * (1.0 - w);
        ab += (1.0 - w) * w;
        bb += w * w;
        for (uint32_t channel = 0; channel < 4; ++channel) {
            ax[channel] += (1.0 - w) * rgba[texel * 4 + channel];
            bx[channel] += w * rgba[texel * 4 + channel];
        }
    }
    const double determinant = aa * bb - ab * ab;
    if (std::fabs(determinant) < 1e-9)
        return false;
    for (uint32_t channel = 0; channel < 4; ++channel) {
        ends[0][channel] = std::clamp((bb * ax[channel] - ab * bx[channel]) / determinant, 0.0, 255.0);
        ends[1][channel] = std::clamp((aa * bx[channel] - ab * ax[channel]) / determinant, 0.0, 255.0);
    }
    return true;
}

// The two ends of the texels' spread along the principal axis of their colours (found by power
// iteration on the covariance, from the mean); false for a block of one colour.
bool Principal_Axis_Ends(const uint8_t rgba[64], const double mean[4], double ends[2][4])
{
    double covariance[4][4] = {};
    for (uint32_t texel = 0; texel < 16; ++texel) {
        for (uint32_t i = 0; i < 4; ++i) {
            for (uint32_t j = 0; j < 4; ++j) {
                covariance[i][j] += (rgba[texel * 4 + i] - mean[i]) * (rgba[texel * 4 + j] - mean[j]);
            }
        }
    }
    double axis[4] = {1.0, 1.0, 1.0, 1.0};
    for (int step = 0; step < 8; ++step) {
        double next[4] = {};
        double length = 0.0;
        for (uint32_t i = 0; i < 4; ++i) {
            for (uint32_t j = 0; j < 4; ++j)
                next[i] += covariance[i][j] * axis[j];
            length += next[i] * next[i];
        }
        length = std::sqrt(length);
        if (length < 1e-9)
            return false;
        for (uint32_t i = 0; i < 4; ++i)
            axis[i] = next[i] / length;
    }
    double lowest = 0.0, highest = 0.0;
    for (uint32_t texel = 0; texel < 16; ++texel) {
        double along = 0.0;
        for (uint32_t i = 0; i < 4; ++i)
            along += (rgba[texel * 4 + i] - mean[i]) * axis[i];
        lowest = std::min(lowest, along);
        highest = std::max(highest, along);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        ends[0][i] = std::clamp(mean[i] + lowest * axis[i], 0.0, 255.0);
        ends[1][i] = std::clamp(mean[i] + highest * axis[i], 0.0, 255.0);
    }
    return true;
}

} // namespace

// Mode 6: the endpoints start at the corners of the block's colours along the direction of the
// channel with the widest range (channels that fall as it rises run the other way); then, up to
// three rounds, they are fitted by least squares to the chosen indices and the indices chosen
// again, as long as the block improves.
void Encode_Bc7_Mode6_Block(const uint8_t rgba[64], uint8_t block[16])
{
    int low[4] = {255, 255, 255, 255};
    int high[4] = {0, 0, 0, 0};
    for (uint32_t texel = 0; texel < 16; ++texel) {
        for (uint32_t channel = 0; channel < 4; ++channel) {
            low[channel] = std::min<int>(low[channel], rgba[texel * 4 + channel]);
            high[channel] = std::max<int>(high[channel], rgba[texel * 4 + channel]);
        }
    }
    uint32_t lead = 0;
    for (uint32_t channel = 1; channel < 4; ++channel) {
        if (high[channel] - low[channel] > high[lead] - low[lead])
            lead = channel;
    }
    double mean[4] = {};
    for (uint32_t texel = 0; texel < 16; ++texel) {
        for (uint32_t channel = 0; channel < 4; ++channel)
            mean[channel] += rgba[texel * 4 + channel] / 16.0;
    }
    double ends[2][4];
    for (uint32_t channel = 0; channel < 4; ++channel) {
        double covariance = 0.0;
        for (uint32_t texel = 0; texel < 16; ++texel) {
            covariance += (rgba[texel * 4 + channel] - mean[channel]) * (rgba[texel * 4 + lead] - mean[lead]);
        }
        ends[0][channel] = covariance < 0.0 ? high[channel] : low[channel];
        ends[1][channel] = covariance < 0.0 ? low[channel] : high[channel];
    }

    Mode6Fit best = Fit_Mode6(rgba, ends);
    // The other start: the ends of the texels' spread along their principal axis.
    double axisEnds[2][4];
    if (Principal_Axis_Ends(rgba, mean, axisEnds)) {
        const Mode6Fit alongAxis = Fit_Mode6(rgba, axisEnds);
        if (alongAxis.error < best.error)
            best = alongAxis;
    }
    for (int round = 0; round < 3 && best.error > 0; ++round) {
        if (!Least_Squares_Ends(rgba, best.indices, ends))
            break;
        const Mode6Fit refined = Fit_Mode6(rgba, ends);
        if (refined.error >= best.error)
            break;
        best = refined;
    }
    // The anchor (texel 0) has a three-bit index: with its top bit set, the endpoints trade places.
    if (best.indices[0] >= 8) {
        for (uint32_t channel = 0; channel < 4; ++channel)
            std::swap(best.quantised[0][channel], best.quantised[1][channel]);
        std::swap(best.pBits[0], best.pBits[1]);
        for (uint32_t& index : best.indices)
            index = 15 - index;
    }
    BitWriter bits(block);
    bits.Write(1u << 6, 7);
    for (uint32_t channel = 0; channel < 4; ++channel) {
        bits.Write(best.quantised[0][channel], 7);
        bits.Write(best.quantised[1][channel], 7);
    }
    bits.Write(best.pBits[0], 1);
    bits.Write(best.pBits[1], 1);
    for (uint32_t texel = 0; texel < 16; ++texel)
        bits.Write(best.indices[texel], texel == 0 ? 3 : 4);
}

} // namespace TexConv
