// Reads an arbitrary file as a DDS container and decodes what it lays out: every level of a format
// the conversion library knows is decompressed or converted (small levels are compressed again into
// BC7), and the whole input is fed to each block decoder as a run of blocks. Property: a level the
// parser accepts lies inside the file.
#include "Fuzz/Support/FuzzCheck.h"
#include "Platform/TexConv/DdsContainer.h"
#include "Platform/TexConv/TexConv.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Pixels decoded per input at most, so a valid file of huge 1 × 1-byte levels stays quick.
constexpr uint64_t PIXEL_BUDGET = uint64_t(1) << 20;

void Decode_Level(const uint8_t* data, const TexConv::DdsContainer& dds, const TexConv::DdsLevel& level)
{
    if (!TexConv::IsSupported(dds.dxgiFormat))
        return;
    TexConv::Image image;
    image.width = level.width;
    image.height = level.height;
    image.format = dds.dxgiFormat;
    image.rowPitch = size_t(level.rowPitch);
    image.slicePitch = size_t(level.rowPitch) * level.rows;
    image.pixels = const_cast<uint8_t*>(data + level.offset);
    TexConv::ScratchImage decoded;
    const HRESULT result =
        TexConv::IsCompressed(image.format)
            ? TexConv::Decompress(image, TexConv::FORMAT_B8G8R8A8_UNORM, decoded)
            : TexConv::Convert(image, TexConv::FORMAT_B8G8R8A8_UNORM, TexConv::FILTER_FORCE_NON_WIC, 0.5f, decoded);
    Fuzz::check(SUCCEEDED(result));
    if (level.width <= 64 && level.height <= 64) {
        TexConv::ScratchImage compressed;
        Fuzz::check(
            SUCCEEDED(TexConv::Compress(*decoded.GetImage(0, 0, 0), TexConv::FORMAT_BC7_UNORM, 0, 0.5f, compressed)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TexConv::DdsContainer dds;
    std::string reason;
    if (TexConv::Parse_Dds_Container(data, size, dds, &reason)) {
        uint64_t pixels = 0;
        for (const TexConv::DdsLevel& level : dds.levels) {
            Fuzz::check(level.offset >= dds.dataOffset && level.offset <= size && level.size <= size - level.offset);
            pixels += uint64_t(level.width) * level.height;
            if (pixels > PIXEL_BUDGET)
                break;
            Decode_Level(data, dds, level);
        }
    }
    uint8_t rgba[64];
    for (size_t offset = 0; offset + 16 <= size; offset += 16) {
        for (uint32_t format : {TexConv::FORMAT_BC1_UNORM, TexConv::FORMAT_BC2_UNORM, TexConv::FORMAT_BC3_UNORM,
                                TexConv::FORMAT_BC7_UNORM}) {
            Fuzz::check(TexConv::Decode_Block(format, data + offset, rgba));
        }
    }
    return 0;
}
