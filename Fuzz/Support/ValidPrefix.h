#pragma once
// Inputs of the save-block fuzz targets: the first byte chooses. Even, the next two bytes give how
// much of a valid block comes before the rest of the input, so the fuzzer reaches the inner fields
// at once; odd, the remaining bytes are the whole block. An empty input gives an empty block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline std::vector<uint8_t> withValidPrefix(const uint8_t* data, std::size_t size, const std::vector<uint8_t>& valid)
{
    std::vector<uint8_t> bytes;
    if (size == 0)
        return bytes;
    if ((data[0] & 1) == 0 && size >= 3) {
        const std::size_t prefix =
            std::min<std::size_t>(valid.size(), static_cast<std::size_t>(data[1] | (data[2] << 8)));
        bytes.assign(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(prefix));
        bytes.insert(bytes.end(), data + 3, data + size);
    } else {
        bytes.assign(data + 1, data + size);
    }
    return bytes;
}

} // namespace Fuzz
