#pragma once
// The terrain layers' raw texture files: uncompressed 32-bit DDS files with the channel masks of
// R8G8B8A8 (red 0xFF ... alpha 0xFF000000), 1 to 4096 texels a side, at most 13 levels (a count of 0
// means 1), every level stored after the 128-byte header. They load as one immutable R8G8B8A8 texture
// with all levels. The file sits below the program's folder and is read whole; the read is capped at
// the size of the largest allowed file (4096 × 4096 with its full chain and the header).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"

inline constexpr uint32_t RAW_DDS_HEADER_BYTES = 128;
inline constexpr uint32_t RAW_DDS_MAX_SIDE = 4096;
inline constexpr uint32_t RAW_DDS_MAX_LEVELS = 13;
// 4 × (4096² + 2048² + ... + 1²) + 128.
inline constexpr uint64_t RAW_DDS_MAX_FILE_BYTES = 4ull * ((1ull << 26) - 1) / 3 + RAW_DDS_HEADER_BYTES;

struct RawDdsLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint64_t offsets[RAW_DDS_MAX_LEVELS] = {}; // of each level's first byte in the file
};

// Checks a whole file image; false with a reason (English, for the log and tests) for anything but
// the format above.
bool Check_Raw_Dds(const uint8_t* bytes, size_t size, RawDdsLayout* layout, std::string* reason);

// The disk path of `relative` (Windows separators allowed) below `folder`; false with a reason when it
// is empty, rooted, climbs out with "..", or the joined path does not fit the platform's limit.
bool Raw_Dds_Path(const std::string& folder, const char* relative, std::string* path, std::string* reason);

// Reads and checks the file below `folder` and makes the texture and its view; false with a reason.
bool Load_Raw_Dds_Texture(GpuDevice* device, const std::string& folder, const char* relative,
                          GpuRef<GpuTexture2D>* texture, GpuRef<GpuShaderResourceView>* view, std::string* reason);
