/*
 * Chooses between the program's own water pictures and the game data's, turns an own DDS file into
 * a device texture, and answers the renderer's questions about the water's look. Loading runs from
 * the stored choice through opening, reading and checking the file to copying its levels, and a
 * refusal at any step falls back to the game texture. The quality test keeps no result, so each
 * call weighs the settings and the water object afresh. The texture choice and the two environment
 * values, by contrast, are kept after their first reading.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "Platform/Os/Processes.h"
#include "Platform/TexConv/DdsContainer.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr uint32_t OWN_MAX_SIZE = 2048;
constexpr uint32_t OWN_MIN_SIZE = 4;
// A full chain from 2048 down to 1 has exactly 12 levels, so this limit fits the largest permitted
// side.
constexpr uint32_t OWN_MAX_MIPS = 12;
constexpr std::size_t OWN_PATH_LIMIT = 260;

// The environment values; -1 until read (INT32_MIN marks the variant unread).
int32_t g_waterRepeatCount = -1;
// The variant may be negative, so -1 could be a real value; waterLeadingInteger never returns
// INT32_MIN, which keeps this mark unambiguous.
int32_t g_waterVariant = INT32_MIN;

// The constant false lets a check store its reason and fail in one return statement. The reason is
// optional.
bool ownWaterRefuse(std::string* reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
    return false;
}

bool ownWaterCheckHeader(const TexConv::DdsContainer& dds, std::string* reason)
{
    if (dds.width < OWN_MIN_SIZE || dds.width > OWN_MAX_SIZE || dds.height < OWN_MIN_SIZE || dds.height > OWN_MAX_SIZE)
        return ownWaterRefuse(reason, "width or height outside 4..2048");
    if (dds.mipLevels > OWN_MAX_MIPS)
        return ownWaterRefuse(reason, "more than 12 mip levels");
    if (dds.hasExtension || dds.cubeMap || dds.volume || (dds.pixelFormat.flags & TexConv::DDPF_FOURCC) != 0)
        return ownWaterRefuse(reason, "not an uncompressed 2D picture");
    const TexConv::DdsPixelFormat& pf = dds.pixelFormat;
    // These masks match A8R8G8B8, the format the texture is created with, so rows can be copied
    // without converting pixels.
    if (pf.rgbBitCount != 32 || pf.redMask != 0x00FF0000u || pf.greenMask != 0x0000FF00u ||
        pf.blueMask != 0x000000FFu || pf.alphaMask != 0xFF000000u)
        return ownWaterRefuse(reason, "not 32-bit BGRA");
    return true;
}

// The file's bytes, or empty (a file of 128 bytes or less, or a short read).
std::vector<uint8_t> ownWaterReadFile(File* file)
{
    std::vector<uint8_t> bytes;
    if (file == nullptr)
        return bytes;
    const unsigned int size = file->size();
    // A DDS file's magic and header take 128 bytes, so a file no longer than that holds no pixels.
    if (size > 128) {
        bytes.resize(size);
        if (file->read(bytes.data(), static_cast<int>(size)) != static_cast<int>(size))
            bytes.clear();
    }
    // Reached after a short read and for a file that is too small as well, so the caller must not
    // use or close the file again.
    file->close();
    return bytes;
}

int32_t waterLeadingInteger(const char* text)
{
    if (text == nullptr)
        return 0;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // No digits at the start gives 0, while trailing text is ignored: "12abc" gives 12.
    if (end == text)
        return 0;
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN + 1L, INT32_MAX));
}

} // namespace

namespace WaterTextureDetail {

int32_t waterTextureSourceFor(bool classicLook, std::string_view setting)
{
    if (classicLook)
        return 0;
    // The length is tested first, so the three indexes stay in range. The casts matter because
    // tolower is undefined for negative char values.
    const bool ngx = setting.size() == 3 && std::tolower(static_cast<unsigned char>(setting[0])) == 'n' &&
                     std::tolower(static_cast<unsigned char>(setting[1])) == 'g' &&
                     std::tolower(static_cast<unsigned char>(setting[2])) == 'x';
    return ngx ? 0 : 1;
}

TextureClass* textureFromOwnDds(const uint8_t* bytes, std::size_t size, std::string* reason)
{
    if (bytes == nullptr || size <= 128) {
        ownWaterRefuse(reason, "128 bytes or less");
        return nullptr;
    }
    TexConv::DdsContainer dds;
    // The header check runs only after a successful parse, since it relies on the fields the
    // parser fills in.
    if (!TexConv::Parse_Dds_Container(bytes, size, dds, reason, true) || !ownWaterCheckHeader(dds, reason))
        return nullptr;
    auto* texture =
        new TextureClass(dds.width, dds.height, YY3D_FORMAT_A8R8G8B8, 0, TextureBaseClass::POOL_MANAGED, false, false);
    // The level count is asked of the device and compared with the header's: if the device makes 9
    // levels, a file declaring 8 is refused.
    CoreTexture* core = texture->Peek_Device_Texture();
    const uint32_t levels = core != nullptr ? RenderDevice::Get_Level_Count(core) : 0;
    if (levels < 1 || levels > dds.mipLevels) {
        ownWaterRefuse(reason, levels < 1 ? "no device texture" : "fewer mip levels than the device's chain");
        // The caller receives null and could not release the texture, so it is given up here.
        texture->Release_Ref();
        return nullptr;
    }
    // Whole levels only: the parser lays out those the file holds completely.
    const std::size_t filled = std::min<std::size_t>(levels, dds.levels.size());
    for (std::size_t i = 0; i < filled; ++i) {
        const TexConv::DdsLevel& level = dds.levels[i];
        YY3DLockedRect locked = {};
        if (RenderDevice::Lock_Texture_Level(core, static_cast<uint32_t>(i), &locked, nullptr, 0) != YY3D_OK ||
            locked.bits == nullptr)
            break;
        // Copied row by row because the device's pitch may be larger than the file's row length,
        // as a locked row can carry padding.
        for (uint32_t row = 0; row < level.height; ++row)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(row) * locked.pitch,
                        bytes + level.offset + row * level.rowPitch, static_cast<std::size_t>(level.rowPitch));
        RenderDevice::Unlock_Texture_Level(core, static_cast<uint32_t>(i));
    }
    return texture;
}

std::string pathInsideFolder(const std::string& folder, std::string_view relative)
{
    if (folder.empty())
        return {};
    std::string name(relative);
    // Must come before the test for a leading '/', so that a name starting with a backslash is
    // refused too.
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    // Normalising resolves ".." before the comparison. With folder "/game", the name "a/../b.dds"
    // becomes "/game/b.dds" and passes, while "../x.dds" becomes "/x.dds", whose path relative to
    // the folder starts with ".." and is refused. The work is on text alone, so the file need not
    // exist.
    const std::filesystem::path joined = (std::filesystem::path(folder) / name).lexically_normal();
    const std::filesystem::path inside = joined.lexically_relative(base);
    if (inside.empty() || name.empty() || name.front() == '/' || *inside.begin() == "..")
        return {};
    return joined.string();
}

int32_t repeatCountFromText(const char* text)
{
    const int32_t value = waterLeadingInteger(text);
    // "350" gives 200, "-3" and "abc" give 1. The result is never below 1, so it can't be mistaken
    // for the unread mark -1.
    return value <= 0 ? 1 : std::min(value, 200);
}

int32_t variantFromText(const char* text)
{
    return waterLeadingInteger(text);
}

void forgetWaterTestValues()
{
    // getWaterTestValue tests only this value, so resetting it is what triggers the reading of
    // both.
    g_waterRepeatCount = -1;
    g_waterVariant = INT32_MIN;
}

} // namespace WaterTextureDetail

WaterClassicLook& waterClassicLook()
{
    // Callers get a reference to the one shared object and may set its flags. Setting them after
    // the texture source is stored no longer changes that choice, but the quality test sees it at
    // once.
    static WaterClassicLook look;
    return look;
}

bool useFreeWaterTextures()
{
    GlobalData* global = TheWritableGlobalData;
    if (global == nullptr)
        return false;
    // A negative source means undecided; a value already 0 or above is kept and the setting isn't
    // consulted. The string view is used within this one expression because it points into
    // getString's result, which may be a temporary.
    if (global->waterTexture < 0)
        global->waterTexture = WaterTextureDetail::waterTextureSourceFor(
            waterClassicLook().on,
            waterClassicLook().on ? std::string_view() : std::string_view(getString("Detail.WaterTexture").str()));
    return global->waterTexture == 1;
}

TextureClass* loadOwnWaterTexture(const char* fileName)
{
    if (TheFileSystem == nullptr || fileName == nullptr || fileName[0] == '\0')
        return nullptr;
    const std::string relative = std::string("ProjectData\\Textures\\Wasser\\") + fileName;
    File* file = TheFileSystem->openFile(relative, File::READ | File::BINARY);
    if (file == nullptr) {
        // The program's own folder, never outside it.
        const std::string exe = Os::executablePath();
        if (exe.empty() || exe.size() >= OWN_PATH_LIMIT)
            return nullptr;
        const std::string path = WaterTextureDetail::pathInsideFolder(Os::programFolder(), relative);
        if (path.empty())
            return nullptr;
        // A null file needs no test here: ownWaterReadFile turns it into empty bytes, which end in
        // a null texture.
        file = TheFileSystem->openFile(path, File::READ | File::BINARY);
    }
    const std::vector<uint8_t> bytes = ownWaterReadFile(file);
    return bytes.empty() ? nullptr : WaterTextureDetail::textureFromOwnDds(bytes.data(), bytes.size());
}

TextureClass* loadWaterTexture(const char* ownName, const char* gameName)
{
    // A missing or refused own file falls through to the game texture, so one bad picture doesn't
    // affect the others.
    if (useFreeWaterTextures())
        if (TextureClass* own = loadOwnWaterTexture(ownName); own != nullptr)
            return own;
    return TheAssetManager != nullptr && gameName != nullptr && gameName[0] != '\0'
               ? TheAssetManager->Get_Texture(gameName)
               : nullptr;
}

bool isQualityWaterAvailable()
{
    const GlobalData* global = TheWritableGlobalData;
    const WaterTransparencySetting* setting =
        TheWaterSettings != nullptr ? TheWaterSettings->getTransparency() : nullptr;
    WaterRenderObjClass* water = TheWaterRenderObject;
    if (setting == nullptr || global == nullptr || water == nullptr)
        return false;
    if (waterClassicLook().on && !waterClassicLook().qualityWaterException)
        return false;
    if (getWaterQuality() <= 0 || !global->showSoftWaterEdge)
        return false;
    // Written as a negated comparison, the turbidity test also rejects NaN, which "<= 0" would let
    // through.
    if (setting->transparentWaterDepth == 0.0f || !(setting->turbidityDepth > 0.0f) || setting->additiveBlend)
        return false;
    if (RenderDevice::Get_Shader_Level() != 2)
        return false;
    return water->hasQualityShading();
}

bool isQualityWaterActive()
{
    // The order matters: the first test has established that the water object exists before it is
    // dereferenced, and textures are loaded only when the quality look is possible.
    return isQualityWaterAvailable() && TheWaterRenderObject->loadQualityTextures();
}

float getWaterMinOpacity()
{
    // Asks the availability test, not the active one, so a query for the opacity never loads
    // textures.
    if (isQualityWaterAvailable())
        return 1.0f;
    const WaterTransparencySetting* setting =
        TheWaterSettings != nullptr ? TheWaterSettings->getTransparency() : nullptr;
    return setting != nullptr ? setting->minWaterOpacity : 1.0f;
}

float getWaterTurbidityRange()
{
    const WaterTransparencySetting* setting =
        TheWaterSettings != nullptr ? TheWaterSettings->getTransparency() : nullptr;
    // A depth of 20 gives 60; 2 gives 6, raised to 16; 100 gives 300, lowered to 160.
    return setting != nullptr ? std::clamp(3.0f * setting->effectiveTurbidityDepth(), 16.0f, 160.0f) : 30.0f;
}

int32_t getWaterTestValue(int32_t selector)
{
    // The repeat count stands for both values: once read it is at least 1, so the environment
    // isn't asked again until forgetWaterTestValues runs.
    if (g_waterRepeatCount < 0) {
        g_waterRepeatCount = WaterTextureDetail::repeatCountFromText(std::getenv("SKV_WASSER_MESSUNG"));
        g_waterVariant = WaterTextureDetail::variantFromText(std::getenv("SKV_WASSER_FASSUNG"));
    }
    return selector != 0 ? g_waterRepeatCount : g_waterVariant;
}
