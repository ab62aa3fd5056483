// The asset manager's texture table, metal table, 3D font data and glyph caches.
#include <algorithm>
#include <cctype>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "BaseLib/INIClass.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Font3D.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"
#include "Renderer/YY3D2/Common/renderdevice/MetalTable.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"

namespace {

// Release_Unused_Textures takes at most this many entries out per walk. With 600 unused textures
// it makes three passes of 256, 256 and 88, and the short last pass ends its loop.
constexpr size_t UNUSED_TEXTURE_BATCH = 256;
constexpr const char* METAL_FILE = "metals.ini";

// Has the signature the getTexture hook expects and forwards to the global manager. Without a
// manager the caller gets null, just as for a texture that isn't found under noCreate.
TextureClass* Get_Texture_Of_Manager(const char* name, uint32_t mipLevels, uint32_t format, bool allowCompression,
                                     bool noCreate, bool allowReduction)
{
    if (TheAssetManager == nullptr)
        return nullptr;
    return TheAssetManager->Get_Texture(name, mipLevels, format, allowCompression, noCreate, allowReduction);
}

void Invalidate_Textures_Of_Manager()
{
    if (TheAssetManager != nullptr)
        TheAssetManager->Invalidate_Textures();
}

// Walks the font data list, newest first.
class Font3DDataIteratorClass final : public AssetIterator {
public:
    explicit Font3DDataIteratorClass(const std::forward_list<Font3DDataClass*>& fonts)
        : fonts(fonts), current(fonts.begin())
    {}
    void First() override { current = fonts.begin(); }
    void Next() override
    {
        if (current != fonts.end())
            ++current;
    }
    bool Is_Done() override { return current == fonts.end(); }
    const char* Current_Item_Name() override { return Is_Done() ? nullptr : (*current)->Get_Name(); }

private:
    // Held by reference, so the list must outlive the iterator and fonts pushed to the front later
    // are seen after the next First.
    const std::forward_list<Font3DDataClass*>& fonts;
    // Adding fonts leaves this position valid, but removing the font it stands on does not, so
    // don't release fonts in the middle of a walk.
    std::forward_list<Font3DDataClass*>::const_iterator current;
};

} // namespace

void Install_Texture_Hooks(DeviceLayerHooks& hooks)
{
    hooks.initTextureFilters = TextureClass::Init_Texture_Filter_Tables;
    hooks.rebuildTextureFilters = TextureClass::Init_Texture_Filter_Tables;
    hooks.invalidateTextures = Invalidate_Textures_Of_Manager;
    hooks.getTexture = Get_Texture_Of_Manager;
    TextureLoader::Install(hooks);
}

// ---- textures ----

TextureClass* YY3DAssetManager::Get_Texture(const char* name, uint32_t mipLevels, uint32_t format,
                                            bool allowCompression, bool noCreate, bool allowReduction)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    // The table is searched by lower-case name, so "Wall.TGA" and "wall.tga" share one texture.
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // plain char can hold.
    std::string key(name);
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The extra reference belongs to the caller, who has to release it. The mip, format and
    // compression arguments play no part once a texture is found; the first request decided them.
    if (TextureClass** found = textures.Find(key.c_str()); found != nullptr && *found != nullptr) {
        (*found)->Add_Ref();
        return *found;
    }
    if (noCreate)
        return nullptr;
    // Textures in this format get a single level whatever the caller asked for.
    const int32_t levels = format == YY3D_FORMAT_U8V8 ? 1 : int32_t(mipLevels);
    auto* texture = new TextureClass(key.c_str(), nullptr, levels, format, allowCompression, allowReduction);
    // The reference the new object starts with stays with the table and the added one goes to the
    // caller. A count of 1 therefore means that only the table still holds the texture, which
    // Release_Unused_Textures relies on.
    textures.Insert(texture->Get_Texture_Name().c_str(), texture);
    texture->Add_Ref();
    return texture;
}

// Returns false, and takes no reference, for null, for an empty name and for a name that already
// has a texture. On success the table adds its own reference and the caller keeps the one it had.
bool YY3DAssetManager::Add_Texture(TextureClass* texture)
{
    if (texture == nullptr)
        return false;
    std::string key = texture->Get_Texture_Name();
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (key.empty())
        return false;
    if (TextureClass** found = textures.Find(key.c_str()); found != nullptr && *found != nullptr)
        return false;
    textures.Insert(key.c_str(), texture);
    texture->Add_Ref();
    return true;
}

void YY3DAssetManager::Release_All_Textures()
{
    textures.For_Each([](const StringClass&, TextureClass* texture) {
        if (texture != nullptr)
            texture->Release_Ref();
    });
    // The pointers in the table may dangle once their references are gone, so the entries must go
    // before anything looks a name up again.
    textures.Clear();
}

void YY3DAssetManager::Release_Unused_Textures()
{
    // An entry is removed by the key it was found under and the texture it holds, so a texture
    // renamed since it was entered still leaves the table with its last reference.
    std::vector<std::pair<StringClass, TextureClass*>> batch;
    batch.reserve(UNUSED_TEXTURE_BATCH);
    do {
        batch.clear();
        // Entries are collected first and removed after the walk, so the table isn't changed while
        // For_Each is going through it. A full batch may have left some behind, hence the outer
        // loop.
        textures.For_Each([&batch](const StringClass& key, TextureClass* texture) {
            if (batch.size() < UNUSED_TEXTURE_BATCH && texture != nullptr && texture->Num_Refs() == 1)
                batch.emplace_back(key, texture);
        });
        for (auto& [key, texture] : batch) {
            // Removal comes before the release, because the release gives up the last reference
            // and the pointer must not be used after it.
            textures.Remove(key, texture);
            texture->Release_Ref();
        }
    } while (batch.size() == UNUSED_TEXTURE_BATCH);
}

void YY3DAssetManager::Release_Texture(TextureClass* texture)
{
    // Only a reference the table held is given up.
    if (texture != nullptr && textures.Remove(texture->Get_Texture_Name().c_str(), texture))
        texture->Release_Ref();
}

// Only the device side is dropped. Table entries and references stay, so pointers held elsewhere
// remain valid.
void YY3DAssetManager::Invalidate_Textures()
{
    textures.For_Each([](const StringClass&, TextureClass* texture) {
        if (texture != nullptr)
            texture->Drop_Device_Texture();
    });
}

int32_t YY3DAssetManager::Get_Texture_Count()
{
    int32_t count = 0;
    textures.For_Each([&count](const StringClass&, TextureClass*) { ++count; });
    return count;
}

void YY3DAssetManager::Compute_Texture_Statistics(TextureStatisticsStruct& statistics)
{
    statistics = {};
    textures.For_Each([&statistics](const StringClass&, TextureClass* texture) {
        if (texture == nullptr)
            return;
        // Pending and Count can overlap: a texture that has a device texture but isn't ready is
        // counted in both, one without a device texture only in Pending.
        CoreTexture* device = texture->Device_Texture();
        if (device == nullptr || !texture->Is_Ready())
            ++statistics.Pending;
        YY3DSurfaceDesc desc = {};
        if (device == nullptr || RenderDevice::Get_Level_Desc(device, 0, &desc) != YY3D_OK)
            return;
        const uint32_t bytes = texture->Get_Texture_Memory_Usage();
        ++statistics.Count;
        statistics.Bytes += bytes;
        const uint32_t format = Device_To_Engine_Format(desc.format);
        // A range test, so the engine's format values from DXT1 to BC7 must stay contiguous, with
        // nothing uncompressed between them.
        if (format >= YY3D_FORMAT_DXT1 && format <= YY3D_FORMAT_BC7) {
            ++statistics.CompressedCount;
            statistics.CompressedBytes += bytes;
        }
        // Widened before multiplying, as 65536 by 65536 would wrap to 0 in 32 bits. Only level 0
        // is counted.
        statistics.Texels += uint64_t(desc.width) * desc.height;
        statistics.LargestEdge = std::max({statistics.LargestEdge, desc.width, desc.height});
        if (RenderDevice::Get_Level_Count(device) < 2)
            ++statistics.SingleLevelCount;
    });
}

void YY3DAssetManager::Load_Procedural_Textures()
{
    // The metal file is read on the first call only; later calls reuse the table built then.
    if (metalTable == nullptr) {
        INIClass ini;
        ini.Load(METAL_FILE);
        metalTable = new MetalTableClass(ini);
    }
    for (int32_t i = 0; i < metalTable->Get_Count(); ++i) {
        TextureClass* texture = metalTable->Get_Metal_Texture(i);
        const char* name = texture->Get_Texture_Name().c_str();
        // A later call finds the textures entered already.
        TextureClass** entered = textures.Find(name);
        if (entered != nullptr && *entered == texture) {
            // Get_Metal_Texture hands out a reference. On the first call the table keeps it, which
            // is why Insert below has no Add_Ref; on later calls it is surplus and given back.
            texture->Release_Ref();
            continue;
        }
        textures.Insert(name, texture);
    }
}

// ---- 3D fonts ----

Font3DInstanceClass* YY3DAssetManager::Get_Font3DInstance(const char* name)
{
    return new Font3DInstanceClass(name);
}

AssetIterator* YY3DAssetManager::Create_Font3DData_Iterator()
{
    // Allocated for the caller, who must delete it. It walks the live list, not a copy.
    return new Font3DDataIteratorClass(fonts);
}

void YY3DAssetManager::Add_Font3DData(Font3DDataClass* font)
{
    if (font == nullptr)
        return;
    font->Add_Ref();
    fonts.push_front(font);
}

void YY3DAssetManager::Remove_Font3DData(Font3DDataClass* font)
{
    // A singly linked list can only erase the node after a given one, so "before" trails one step
    // behind "at". After the erase "at" is invalid, and the function returns at once; a font
    // entered twice loses one entry per call.
    for (auto before = fonts.before_begin(), at = fonts.begin(); at != fonts.end(); before = at++) {
        if (*at != font)
            continue;
        fonts.erase_after(before);
        font->Release_Ref();
        return;
    }
}

Font3DDataClass* YY3DAssetManager::Get_Font3DData(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Names match without regard to case. A miss creates the font, so null comes back only for a
    // null name.
    for (Font3DDataClass* font : fonts) {
        if (strcasecmp(font->Get_Name(), name) != 0)
            continue;
        font->Add_Ref();
        return font;
    }
    auto* font = new Font3DDataClass(name);
    // The list takes its own reference here, and the one from construction passes to the caller.
    Add_Font3DData(font);
    return font;
}

void YY3DAssetManager::Release_All_Font3DDatas()
{
    while (!fonts.empty()) {
        Font3DDataClass* font = fonts.front();
        fonts.pop_front();
        font->Release_Ref();
    }
}

void YY3DAssetManager::Release_Unused_Font3DDatas()
{
    // A count of 1 is the list's own reference. Releasing inside the predicate works because
    // returning true drops the node without touching the font again.
    fonts.remove_if([](Font3DDataClass* font) {
        if (font->Num_Refs() != 1)
            return false;
        font->Release_Ref();
        return true;
    });
}

// ---- glyph caches ----

FontCharsClass* YY3DAssetManager::Get_Font_Chars(const char* face, int32_t pointSize, bool bold)
{
    const std::string faceName = face != nullptr ? face : "";
    for (FontCharsClass* chars : glyphCaches) {
        // Face, size and weight must all match, so the bold and regular glyphs of one face live in
        // separate caches. A null face counts as the empty name.
        if (chars->Get_Face_Name() != faceName || chars->Get_Point_Size() != pointSize || chars->Is_Bold() != bold)
            continue;
        chars->Add_Ref();
        return chars;
    }
    auto* chars = new FontCharsClass();
    chars->Initialize_GDI_Font(faceName.c_str(), pointSize, bold);
    // One reference for the cache list, one for the caller.
    chars->Add_Ref();
    glyphCaches.push_back(chars);
    return chars;
}

void YY3DAssetManager::Release_All_FontChars()
{
    // Glyph caches still referenced elsewhere survive this, but the next request for the same font
    // builds a new one.
    for (FontCharsClass* chars : glyphCaches)
        chars->Release_Ref();
    glyphCaches.clear();
    glyphCaches.shrink_to_fit();
}
