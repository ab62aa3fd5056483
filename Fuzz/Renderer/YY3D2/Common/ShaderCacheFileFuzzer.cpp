// The compiled-shader cache file check: arbitrary file bytes against one key; what it accepts must be
// exactly the code the header describes, and a file the writer makes is always accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Renderer/YY3D2/Common/ShaderCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    constexpr uint64_t KEY = 0x0123456789abcdefull;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string_view code;
    if (Unwrap_Shader_Cache_File(file, KEY, &code) == ShaderCacheFile::Accepted) {
        if (code.size() + SHADER_CACHE_HEADER_BYTES != size || code.empty())
            std::abort();
    } else if (!code.empty()) {
        std::abort();
    }
    if (size > 0 && size <= SHADER_CACHE_MAX_CODE_BYTES) {
        const std::string wrapped = Wrap_Shader_Cache_File(KEY, data, static_cast<uint32_t>(size));
        if (Unwrap_Shader_Cache_File(wrapped, KEY, &code) != ShaderCacheFile::Accepted || code != file)
            std::abort();
        if (Unwrap_Shader_Cache_File(wrapped, KEY + 1, &code) != ShaderCacheFile::Foreign)
            std::abort();
    }
    return 0;
}
