/*
 * Builds the device textures of one terrain map and announces the extra ones to the render device.
 * The constructor lays out the atlas, fills the colour and edge textures, and then adds ground
 * detail, relief and tessellation, whose tiles take over the positions of the colour tiles so that
 * one texture coordinate fits all of them. Pixels always go through fillTerrainTexture, which also
 * makes the smaller levels. A failed fill is logged and does not stop the build; a stored height
 * of 0 marks a colour or edge atlas that refill must leave alone. What was announced to the device
 * is withdrawn before its texture is released.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextures.h"

#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of one scale-1 atlas row at 2,048 pixels, with its lower levels (x 4/3, rounded up).
constexpr int64_t ATLAS_ROW_BYTES = 10752;

// Without global data every effect counts as off. For a mask of several bits, one set bit is
// enough.
bool effectOn(uint32_t effect)
{
    return TheWritableGlobalData != nullptr && (TheWritableGlobalData->effectMask & effect) != 0;
}

void unfilled(const std::string& reason)
{
    writeLogLine(("TERRAINATLAS unfilled: " + reason).c_str());
}

int32_t presentTiles(const TileTable& table)
{
    return static_cast<int32_t>(
        std::count_if(table.begin(), table.end(), [](const auto& tile) { return tile != nullptr; }));
}

} // namespace

// Copies `pixels` (width x height, tightly packed) into level 0 and halved copies into the levels
// below. There are three outcomes: true with `reason` untouched means filled; true with a reason
// means another format was tolerated because needFormat is false, and nothing was written; false
// means failure. `reason` is not cleared on success, so a caller that reads it after a true result
// must pass an empty string.
bool fillTerrainTexture(TextureClass& texture, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                        bool needFormat, std::string& reason)
{
    CoreTexture* core = texture.Peek_Device_Texture();
    YY3DSurfaceDesc desc = {};
    if (core == nullptr || RenderDevice::Get_Level_Desc(core, 0, &desc) != YY3D_OK) {
        reason = "no device texture";
        return false;
    }
    // Only the width is a condition. A wider texture is accepted and its extra columns are not
    // written; a difference in height is settled by the row count below.
    if (static_cast<int64_t>(desc.width) < width) {
        reason = "texture " + std::to_string(desc.width) + " wide, " + std::to_string(width) + " needed";
        return false;
    }
    if (desc.format != YY3D_FMT_A8R8G8B8) {
        reason = "texture format " + std::to_string(desc.format) + " is not A8R8G8B8";
        return !needFormat;
    }
    std::vector<uint8_t> level = pixels;
    int32_t levelWidth = width;
    int32_t levelHeight = height;
    const uint32_t levels = RenderDevice::Get_Level_Count(core);
    for (uint32_t l = 0; l < levels; ++l) {
        if (l > 0) {
            // halveImage needs the size of the level it reads, so the sizes are halved only
            // afterwards. Four levels from 4,096 x 1,024 go on to 2,048 x 512, 1,024 x 256 and 512
            // x 128; a side never drops below 1.
            level = halveImage(level, levelWidth, levelHeight);
            levelWidth = std::max(levelWidth / 2, 1);
            levelHeight = std::max(levelHeight / 2, 1);
        }
        YY3DSurfaceDesc levelDesc = {};
        YY3DLockedRect locked = {};
        // A failure here leaves the levels before this one already written.
        if (RenderDevice::Get_Level_Desc(core, l, &levelDesc) != YY3D_OK ||
            RenderDevice::Lock_Texture_Level(core, l, &locked, nullptr, 0) != YY3D_OK || locked.bits == nullptr) {
            reason = "level " + std::to_string(l) + " cannot be locked";
            return false;
        }
        // Rows and columns are cut to the smaller of image and level, so neither buffer is
        // overrun. Rows are copied one at a time because the locked pitch can be larger than a
        // packed row.
        const int32_t rows = std::min(levelHeight, static_cast<int32_t>(levelDesc.height));
        const std::size_t rowBytes =
            static_cast<std::size_t>(std::min(levelWidth, static_cast<int32_t>(levelDesc.width))) *
            TileData::PIXEL_BYTES;
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                        &level[static_cast<std::size_t>(y) * levelWidth * TileData::PIXEL_BYTES], rowBytes);
        RenderDevice::Unlock_Texture_Level(core, l);
    }
    return true;
}

// The order matters: the alpha texture takes its device texture from m_texture, so the colour
// atlas comes first, and relief and tessellation copy tile positions that the source tiles must
// already have. m_texture exists even when its fill failed, so dereferencing it is valid.
TerrainTextureSet::TerrainTextureSet(WorldHeightMap& map, TerrainTiles& tiles, const GroundDetailNames* names)
    : m_map(map), m_tiles(tiles), m_detailGrid(std::make_unique<TerrainDetailTable>()),
      m_classSet(std::make_unique<TessellationClassSet>())
{
    m_atlas = std::make_unique<TerrainAtlas>(map, tiles.source, tiles.edge);
    buildColourAtlas();
    m_alpha = new AlphaTerrainTextureClass(*m_texture);
    buildEdgeAtlas();
    buildGroundDetail(names);
    buildReliefAtlas();
    buildTessellationAtlas();
    m_atlas->computeFlipBits();
}

TerrainTextureSet::~TerrainTextureSet()
{
    // Relief and tessellation go first because the device still has to be told to drop them. The
    // order of the other three is free, as the alpha texture holds its own reference to the shared
    // device texture.
    releaseRelief();
    releaseTessellation();
    for (TextureClass* texture : {static_cast<TextureClass*>(m_alpha), static_cast<TextureClass*>(m_edge),
                                  static_cast<TextureClass*>(m_texture)})
        if (texture != nullptr)
            texture->Release_Ref();
}

void TerrainTextureSet::buildColourAtlas()
{
    const int32_t s = m_atlas->scale();
    const int32_t height = m_atlas->height();
    m_texture = new TerrainTextureClass(height, s);
    std::string reason;
    // At scale 1 another format leaves the atlas unfilled, but it is still used at its height.
    if (!fillTerrainTexture(*m_texture, m_atlas->fillAtlas(), TerrainAtlas::WIDTH * s, height * s, s > 1, reason)) {
        unfilled(reason);
        m_storedHeight = 0;
        return;
    }
    // Reached with a reason only at scale 1 with a tolerated format; the atlas then counts as
    // usable although nothing was written.
    if (!reason.empty())
        unfilled(reason);
    CoreTexture* core = m_texture->Peek_Device_Texture();
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->textureReductionFactor > 0)
        RenderDevice::Set_Texture_LOD(core, static_cast<uint32_t>(TheWritableGlobalData->textureReductionFactor));
    YY3DSurfaceDesc desc = {};
    RenderDevice::Get_Level_Desc(core, 0, &desc);
    // The height the device really allocated, brought back to scale 1: 1,024 rows at scale 2 are
    // stored as 512.
    m_storedHeight = static_cast<int32_t>(desc.height) / s;
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->logTextureStatsInterval > 0) {
        // Calculated, not measured: 8,192 + 2,048 + 512 = 10,752 bytes per row over three levels,
        // so 512 rows give 5,505,024.
        const int64_t bytes = static_cast<int64_t>(height) * ATLAS_ROW_BYTES;
        writeLogLine(("TERRAINATLAS " + std::to_string(TerrainAtlas::WIDTH) + " x " + std::to_string(height) +
                      " used " + std::to_string(m_storedHeight) + " bytes " + std::to_string(bytes))
                         .c_str());
        if (s > 1)
            writeLogLine(("TERRAINATLAS_HD scale " + std::to_string(s) + " " + std::to_string(TerrainAtlas::WIDTH * s) +
                          " x " + std::to_string(height * s) + " bytes " + std::to_string(s * s * bytes))
                             .c_str());
    }
}

// Follows the colour atlas in its scale and in how it treats failures, but no texture reduction is
// applied to it.
void TerrainTextureSet::buildEdgeAtlas()
{
    const int32_t s = m_atlas->scale();
    const int32_t height = m_atlas->edgeHeight();
    m_edge = new AlphaEdgeTextureClass(height, s);
    std::string reason;
    if (!fillTerrainTexture(*m_edge, m_atlas->fillEdgeAtlas(), TerrainAtlas::WIDTH * s, height * s, s > 1, reason)) {
        unfilled("edge atlas: " + reason);
        m_storedEdgeHeight = 0;
        return;
    }
    if (!reason.empty())
        unfilled("edge atlas: " + reason);
    YY3DSurfaceDesc desc = {};
    RenderDevice::Get_Level_Desc(m_edge->Peek_Device_Texture(), 0, &desc);
    m_storedEdgeHeight = static_cast<int32_t>(desc.height) / s;
}

void TerrainTextureSet::buildGroundDetail(const GroundDetailNames* names)
{
    // Sets built without names share one table that lives until the process ends, so later changes
    // to its source are not picked up. A caller's own table bypasses it and does not trigger the
    // load.
    if (names == nullptr) {
        // The ground-detail names are read once per process, at their first use.
        static const GroundDetailNames loaded = [] {
            GroundDetailNames table;
            table.load();
            return table;
        }();
        names = &loaded;
    }
    buildGroundDetailGrid(m_map, *m_atlas, m_tiles.source, *names, *m_detailGrid);
    RenderDevice::Set_Terrain_Detail_Grid(m_detailGrid.get());
}

// Tile n of `table` belongs to source tile n. One without a source tile has no place in the atlas
// and is dropped from the table for good; the others get the source position. Returns how many
// remain, and 0 tells the callers there is nothing of their own to show.
int32_t TerrainTextureSet::placeLikeSourceTiles(TileTable& table)
{
    int32_t kept = 0;
    for (std::size_t n = 0; n < table.size(); ++n) {
        if (table[n] == nullptr)
            continue;
        const TileData* base = m_tiles.source[n].get();
        if (base == nullptr) {
            table[n].reset();
            continue;
        }
        table[n]->atlasX = base->atlasX;
        table[n]->atlasY = base->atlasY;
        ++kept;
    }
    return kept;
}

// Does nothing when no relief exists, so it can be called repeatedly. The record must still name
// the texture while the device is told to drop it; only then are the pointer and the reference
// given up.
void TerrainTextureSet::releaseRelief()
{
    if (m_relief == nullptr)
        return;
    RenderDevice::Set_Terrain_Texture(&m_reliefRecord, false);
    m_reliefRecord.texture = nullptr;
    m_relief->Release_Ref();
    m_relief = nullptr;
}

void TerrainTextureSet::releaseTessellation()
{
    // Tested apart from m_tessellation because the build creates the texture well before it
    // announces the class set. The set points to m_tessellationRecord, so it is withdrawn before
    // that record is cleared.
    if (m_tessellationBound)
        RenderDevice::Set_Tessellation_Classes(m_classSet.get(), false);
    m_tessellationBound = false;
    m_tessellationRecord.texture = nullptr;
    if (m_tessellation != nullptr)
        m_tessellation->Release_Ref();
    m_tessellation = nullptr;
}

void TerrainTextureSet::buildReliefAtlas()
{
    releaseRelief();
    const int32_t kept = placeLikeSourceTiles(m_tiles.relief);
    if (kept == 0)
        return;
    // The relief tiles have a scale of their own, kept for refill. It may differ from the colour
    // scale because only the proportions must agree: x = 64 of 2,048 and x = 128 of 4,096 are both
    // 0.03125.
    const int32_t s = resizeTiles(tilesOf(m_tiles.relief), false, TileData::BASE_SIZE);
    const int32_t height = m_atlas->height();
    m_relief = new TerrainTextureClass(height, s);
    m_reliefScale = s;
    std::string reason;
    // An atlas the device cannot fill is handed over all the same.
    if (!fillTerrainTexture(*m_relief, m_atlas->fillTiles(m_tiles.relief, s, {0, 128, 128, 0}, false),
                            TerrainAtlas::WIDTH * s, height * s, true, reason))
        unfilled("relief atlas: " + reason);
    m_reliefRecord.texture = m_relief->Peek_Device_Texture();
    RenderDevice::Set_Terrain_Texture(&m_reliefRecord, true);
    writeLogLine(("TERRAINRELIEF kacheln " + std::to_string(kept) + " von " +
                  std::to_string(presentTiles(m_tiles.source)) + " stufe " + std::to_string(s) + " atlas " +
                  std::to_string(TerrainAtlas::WIDTH * s) + " x " + std::to_string(height * s))
                     .c_str());
}

void TerrainTextureSet::buildTessellationAtlas()
{
    releaseTessellation();
    const int32_t kept = placeLikeSourceTiles(m_tiles.tessellation);
    // Without any tiles the atlas is still built when all three effects are on; it then holds only
    // the background value, at scale 1.
    if (kept == 0 && !(effectOn(EFFECT_TERRAIN_ROCK) && effectOn(EFFECT_TERRAIN_TESS) && effectOn(EFFECT_ROCK_TESS)))
        return;
    const int32_t height = m_atlas->height();
    // The height is a divisor below, and a map needs two points in each direction to form a cell.
    // The release above has already run, so leaving here means no tessellation is bound.
    if (height <= 0 || m_map.getXExtent() < 2 || m_map.getYExtent() < 2)
        return;
    const int32_t s = kept == 0 ? 1 : resizeTiles(tilesOf(m_tiles.tessellation), false, TileData::BASE_SIZE);
    m_tessellation = new TerrainTextureClass(height, s);
    m_tessellationScale = s;
    std::string reason;
    if (!fillTerrainTexture(*m_tessellation, m_atlas->fillTiles(m_tiles.tessellation, s, {0, 0, 128, 255}, false),
                            TerrainAtlas::WIDTH * s, height * s, true, reason))
        unfilled("tessellation atlas: " + reason);
    m_tessellationRecord.texture = m_tessellation->Peek_Device_Texture();

    TessellationClassSet& set = *m_classSet;
    // Clears entries of an earlier build, so classes skipped below keep no old values.
    set = {};
    set.texture = &m_tessellationRecord;
    set.scaleU = 1.0f / TerrainAtlas::TILE;
    // A share of the atlas height, independent of the tile scale: 32 / 1,024 = 0.03125.
    set.scaleV = 32.0f / static_cast<float>(height);
    const std::vector<WorldHeightMap::TextureClass>& classes = m_map.getTextureClasses();
    // Classes beyond the fixed capacity are left out of the set, though the log line still counts
    // them in its total.
    set.classCount = static_cast<uint32_t>(std::min<std::size_t>(classes.size(), TESSELLATION_CLASSES));
    int32_t withTiles = 0;
    for (uint32_t c = 0; c < set.classCount; ++c) {
        const WorldHeightMap::TextureClass& textureClass = classes[c];
        const TerrainAtlas::Placement& placement = m_atlas->classPlacements()[c];
        // Classes without a place in the atlas or without tiles keep their cleared entry, but
        // their index stays taken, so the numbering still matches the map's class list.
        if (placement.x <= 0 || textureClass.width <= 0 || textureClass.firstTile < 0)
            continue;
        bool hasTile = false;
        // A class owns width x width consecutive tiles: firstTile 10 and width 2 cover 10 to 13.
        // One tile present is enough, and the table size bounds the search.
        for (int32_t t = textureClass.firstTile; t < textureClass.firstTile + textureClass.width * textureClass.width &&
                                                 t < static_cast<int32_t>(m_tiles.tessellation.size());
             ++t)
            hasTile = hasTile || m_tiles.tessellation[static_cast<std::size_t>(t)] != nullptr;
        withTiles += hasTile ? 1 : 0;
        // Left edge as a share of the width: 512 / 2,048 = 0.25. The second value is the far edge
        // in y, not the near one, since the class's full height is added to placement.y.
        set.classes[c][0] = static_cast<float>(placement.x) / TerrainAtlas::WIDTH;
        set.classes[c][1] =
            static_cast<float>(placement.y + TerrainAtlas::TILE * textureClass.width) / static_cast<float>(height);
        set.classes[c][2] = 2.0f * static_cast<float>(textureClass.width);
        // A class without tessellation tiles still gets its placement; this 0 is what sets it
        // apart.
        set.classes[c][3] = hasTile ? 1.0f : 0.0f;
    }
    const VertexClassMap classMap = buildVertexClassMap(m_map, *m_atlas);
    // Points into a local object, so classMap must stay alive until the device call below has
    // returned.
    set.heights = classMap.entries.data();
    set.width = classMap.width;
    set.height = classMap.height;
    RenderDevice::Set_Tessellation_Classes(&set, true);
    m_tessellationBound = true;
    // The render core keeps what it needs before the call returns; the map goes now.
    set.heights = nullptr;
    writeLogLine(("TERRAINTESS kacheln " + std::to_string(kept) + " von " +
                  std::to_string(presentTiles(m_tiles.source)) + " stufe " + std::to_string(s) + " klassen " +
                  std::to_string(withTiles) + " von " + std::to_string(classes.size()) + " gitter " +
                  std::to_string(classMap.width) + " x " + std::to_string(classMap.height) + " abweichend " +
                  std::to_string(classMap.deviatingCells))
                     .c_str());
}

// Writes the pixels again into the existing textures. The device textures stay the same objects,
// so the alpha texture and the announced records remain valid and nothing is announced anew. The
// four parts are independent: a failure is logged and the next one still runs. Sharing `reason`
// works because it is read only after a failure, which has just overwritten it.
void TerrainTextureSet::refill()
{
    const int32_t s = m_atlas->scale();
    const int32_t height = m_atlas->height();
    std::string reason;
    // An atlas whose first fill failed has stored height 0 and is not tried again.
    if (m_texture != nullptr && m_storedHeight > 0) {
        if (!fillTerrainTexture(*m_texture, m_atlas->fillAtlas(), TerrainAtlas::WIDTH * s, height * s, s > 1, reason))
            unfilled(reason);
        else if (TheWritableGlobalData != nullptr && TheWritableGlobalData->textureReductionFactor > 0)
            RenderDevice::Set_Texture_LOD(m_texture->Peek_Device_Texture(),
                                          static_cast<uint32_t>(TheWritableGlobalData->textureReductionFactor));
    }
    if (m_edge != nullptr && m_storedEdgeHeight > 0 &&
        !fillTerrainTexture(*m_edge, m_atlas->fillEdgeAtlas(), TerrainAtlas::WIDTH * s, m_atlas->edgeHeight() * s,
                            s > 1, reason))
        unfilled("edge atlas: " + reason);
    // Scale and background bytes must equal those of buildReliefAtlas, because the texture was
    // sized for that scale; the same holds for tessellation below.
    if (m_relief != nullptr &&
        !fillTerrainTexture(*m_relief, m_atlas->fillTiles(m_tiles.relief, m_reliefScale, {0, 128, 128, 0}, false),
                            TerrainAtlas::WIDTH * m_reliefScale, height * m_reliefScale, true, reason))
        unfilled("relief atlas: " + reason);
    if (m_tessellation != nullptr &&
        !fillTerrainTexture(*m_tessellation,
                            m_atlas->fillTiles(m_tiles.tessellation, m_tessellationScale, {0, 0, 128, 255}, false),
                            TerrainAtlas::WIDTH * m_tessellationScale, height * m_tessellationScale, true, reason))
        unfilled("tessellation atlas: " + reason);
}

// Negative levels count as 0. The alpha texture shares this device texture and follows along,
// while edge, relief and tessellation are unaffected. The level is not remembered: a successful
// refill puts a positive textureReductionFactor back in its place.
void TerrainTextureSet::setTextureLOD(int32_t level)
{
    if (m_texture != nullptr && m_texture->Peek_Device_Texture() != nullptr)
        RenderDevice::Set_Texture_LOD(m_texture->Peek_Device_Texture(), static_cast<uint32_t>(std::max(level, 0)));
}
