// The raw DDS loader of the terrain layers.
#include "Renderer/YY3D2/Common/RawDds.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "Platform/Os/PathText.h"
#include "Platform/TexConv/DdsContainer.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Copies the bytes instead of casting the pointer, so the address need not be aligned. The value
// takes the host's byte order, which matches the little-endian DDS fields on a little-endian
// machine.
uint32_t Read32(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

// The constant false lets a check store its reason and leave in one return statement. A caller
// that does not want the text passes null.
bool Refuse(std::string* reason, const std::string& text)
{
    if (reason != nullptr)
        *reason = text;
    return false;
}

} // namespace

// The layout is written only after both this function's checks and the parser's have passed, so a
// refusal leaves the caller's record as it was.
bool Check_Raw_Dds(const uint8_t* bytes, size_t size, RawDdsLayout* layout, std::string* reason)
{
    if (bytes == nullptr || size <= RAW_DDS_HEADER_BYTES)
        return Refuse(reason, "no data after the 128-byte header");
    if (size > RAW_DDS_MAX_FILE_BYTES)
        return Refuse(reason, "larger than a 4096 x 4096 file with 13 levels");
    // This loader's own refusals come first, from the header's fields; the shared parser then checks
    // the container as a whole. The mip count is read whether or not its header flag is set.
    const uint8_t* header = bytes + 4;
    RawDdsLayout out;
    // With a wrong magic or header size the field checks are skipped and the refusal is left to
    // the parser below.
    if (Read32(bytes) == TexConv::DDS_MAGIC && Read32(header) == TexConv::DDS_HEADER_SIZE) {
        const uint32_t formatFlags = Read32(header + 76);
        if ((formatFlags & TexConv::DDPF_FOURCC) != 0)
            return Refuse(reason, "a four-character-code format, not 32-bit RGBA");
        if (Read32(header + 84) != 32 || Read32(header + 88) != 0xFFu || Read32(header + 92) != 0xFF00u ||
            Read32(header + 96) != 0xFF0000u || Read32(header + 100) != 0xFF000000u) {
            return Refuse(reason, "channel masks are not R8G8B8A8");
        }
        const uint32_t height = Read32(header + 8);
        const uint32_t width = Read32(header + 12);
        if (width < 1 || width > RAW_DDS_MAX_SIDE || height < 1 || height > RAW_DDS_MAX_SIDE) {
            return Refuse(reason, "width or height outside 1..4096");
        }
        const uint32_t mipCount = Read32(header + 24);
        if (mipCount > RAW_DDS_MAX_LEVELS)
            return Refuse(reason, "more than 13 levels");
        out.width = width;
        out.height = height;
        out.levels = mipCount == 0 ? 1 : mipCount;
        uint64_t offset = RAW_DDS_HEADER_BYTES;
        for (uint32_t level = 0; level < out.levels; ++level) {
            out.offsets[level] = offset;
            // Levels lie back to back, each side halved but never below 1. An 8 x 2 file with 4
            // levels has them at 128, 192, 208 and 216 and ends at 220; without the lower bound
            // the 2 x 1 and 1 x 1 levels would count as empty.
            offset += uint64_t{std::max(1u, width >> level)} * std::max(1u, height >> level) * 4;
            if (offset > size)
                return Refuse(reason, "level " + std::to_string(level) + " is cut short");
        }
    }
    TexConv::DdsContainer container;
    std::string parserReason;
    if (!TexConv::Parse_Dds_Container(bytes, size, container, &parserReason)) {
        return Refuse(reason, "not a DDS file: " + parserReason);
    }
    if (container.hasExtension || container.cubeMap || container.volume || container.arraySize != 1) {
        return Refuse(reason, "not a plain 2D texture");
    }
    if (layout != nullptr)
        *layout = out;
    return true;
}

bool Raw_Dds_Path(const std::string& folder, const char* relative, std::string* path, std::string* reason)
{
    if (relative == nullptr || *relative == '\0')
        return Refuse(reason, "empty path");
    if (folder.empty())
        return Refuse(reason, "no program folder");
    const std::string_view text = relative;
    if (Os::isRootedPath(text) || Os::hasDriveLetter(text))
        return Refuse(reason, "the path is not relative");
    size_t start = 0;
    // The bound includes text.size() so that a trailing separator yields one last empty part: "a/"
    // is refused, while "a" ends the loop with start at 2. Doubled separators are refused the same
    // way.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !Os::isPathSeparator(text[end]))
            ++end;
        const std::string_view part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return Refuse(reason, "the path leaves the program folder");
        start = end + 1;
    }
    std::string joined = folder;
    if (!Os::isPathSeparator(joined.back()))
        joined += '/';
    joined += Os::withForwardSlashes(text);
    // PATH_MAX counts the terminating zero, so a joined path of exactly that length is already too
    // long.
    if (joined.size() >= PATH_MAX)
        return Refuse(reason, "the joined path is too long");
    *path = std::move(joined);
    return true;
}

bool Load_Raw_Dds_Texture(GpuDevice* device, const std::string& folder, const char* relative,
                          GpuRef<GpuTexture2D>* texture, GpuRef<GpuShaderResourceView>* view, std::string* reason)
{
    // Both outputs are emptied before the first check, so after a refusal the caller never holds
    // an earlier texture. Neither pointer may be null.
    texture->Reset();
    view->Reset();
    if (device == nullptr)
        return Refuse(reason, "no device");
    std::string path;
    if (!Raw_Dds_Path(folder, relative, &path, reason))
        return false;
    // Opening at the end makes tellg return the file's length; the seek back to 0 must come before
    // the read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return Refuse(reason, "cannot open " + path);
    const std::streamoff length = file.tellg();
    if (length < 0)
        return Refuse(reason, "cannot size " + path);
    // One byte past the cap is enough to refuse an oversized file without reading it all.
    const uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(length), RAW_DDS_MAX_FILE_BYTES + 1);
    std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return Refuse(reason, "cannot read " + path);
    }
    RawDdsLayout layout;
    // An oversized file arrives here as one byte more than the cap, and the size check refuses it.
    if (!Check_Raw_Dds(bytes.data(), bytes.size(), &layout, reason))
        return false;
    GPU_TEXTURE2D_DESC desc = Texture_Desc(layout.width, layout.height, GPU_FORMAT_R8G8B8A8_UNORM, 1,
                                           D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE);
    desc.MipLevels = layout.levels;
    // An immutable texture cannot be filled later, so every level needs its data at creation. The
    // pointers lead into bytes, which must stay alive and unchanged until the create call returns.
    GPU_SUBRESOURCE_DATA initial[RAW_DDS_MAX_LEVELS] = {};
    for (uint32_t level = 0; level < layout.levels; ++level) {
        initial[level].pSysMem = bytes.data() + layout.offsets[level];
        initial[level].SysMemPitch = std::max(1u, layout.width >> level) * 4;
        initial[level].SysMemSlicePitch = 0;
    }
    if (FAILED(device->CreateTexture2D(&desc, initial, texture->Put())) || !*texture) {
        texture->Reset();
        return Refuse(reason, "the texture could not be made");
    }
    // The null description asks for a view of the whole texture in its own format. If it fails the
    // texture is dropped too, so the caller gets both objects or neither.
    if (FAILED(device->CreateShaderResourceView(texture->Get(), nullptr, view->Put())) || !*view) {
        view->Reset();
        texture->Reset();
        return Refuse(reason, "the texture's view could not be made");
    }
    return true;
}
