/*
 * Keeps the map's trees in a fixed table and draws them in batches from a few vertex and index
 * buffer pairs, textured from one shared atlas or from a type's own texture. addTree places a tree
 * of a type (a model and texture pair, built on first use) and reserves room for its vertices in a
 * CPU cache. drawTrees is the frame's path: it rebuilds a stale atlas, culls, draws shadow decals,
 * steps the animation, then refills the buffers or refreshes moving trees. Other methods talk to
 * it through flags such as m_texturesDirty and m_rebuild, and through m_cacheGeneration, which
 * outdates cached vertices. A load matches saved trees against types already present.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTreeBuffer.h"

#include "BaseLib/Collision.h"
#include "BaseLib/Frustum.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameLogic/Partition/PartitionGeometry.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTreeDrawModuleData.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TileData.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <numeric>
#include <string>

namespace {

constexpr int32_t TILE = TileData::BASE_SIZE;
// Side and row stride of the atlas occupancy map, in tiles. It must not be smaller than the
// largest atlas buildTextureAtlas can choose, which is 32 tiles a side.
constexpr int32_t OCCUPANCY = 32;
// Bytes one saved tree takes at least: two empty names (a length byte each), location, scale,
// sine and cosine (6 reals), the drawable id, velocity and acceleration, the topple direction (12),
// the topple state, the fall angle, the options, the matrix (48) and the sink frames.
constexpr int64_t MIN_SAVED_TREE_BYTES = 2 + 6 * 4 + 4 + 2 * 4 + 12 + 4 + 4 + 4 + 48 + 4;

// Takes the pointer by reference and clears it, so releasing the same member twice does nothing
// the second time.
template <typename T>
void releaseRef(T*& object)
{
    if (object != nullptr) {
        object->Release_Ref();
        object = nullptr;
    }
}

bool finite(const Coord3D& c)
{
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z);
}

// Tiles and side of a texture of `tiles` tiles.
std::pair<int32_t, int32_t> tileBlock(int32_t tiles)
{
    // The largest square block that the tile count can fill; tiles beyond it are dropped. 20 tiles
    // are above 15 but not above 24, so they give side 4 and 16 tiles; 100 or more give side 10.
    static constexpr std::array<std::pair<int32_t, int32_t>, 10> steps{
        {{99, 10}, {80, 9}, {63, 8}, {48, 7}, {35, 6}, {24, 5}, {15, 4}, {8, 3}, {3, 2}, {0, 1}}};
    for (const auto& [above, side] : steps)
        if (tiles > above)
            return {side * side, side};
    // Reached for a count of 0 or less; buildTextureAtlas takes a zero count as no usable texture.
    return {0, 0};
}

// out[k] = corners[k] + base for k < count, sixteen at a time.
void addToCorners(const uint16_t* corners, std::size_t count, uint16_t base, uint16_t* out)
{
    std::size_t k = 0;
    // The sum wraps at 16 bits in both loops, so base plus the largest corner has to stay below
    // 65536 for the indices to be right.
    const __m256i add = _mm256_set1_epi16(static_cast<short>(base));
    for (; k + 16 <= count; k += 16) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(corners + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_add_epi16(in, add));
    }
    // The remainder below sixteen: 35 corners take two vector steps for 32 and leave 3 for this
    // loop. Neither loop reads or writes past count, which matters at the end of a locked buffer.
    for (; k < count; ++k)
        out[k] = static_cast<uint16_t>(corners[k] + base);
}

// `opened` tells a missing file from an empty one, since both return an empty string. The caller
// needs this to decide whether to try the next folder.
std::string readWhole(const std::string& path, bool& opened)
{
    opened = false;
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(path) : nullptr;
    if (file == nullptr)
        return {};
    opened = true;
    std::size_t bytes = 0;
    std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    return data != nullptr ? std::string(data.get(), bytes) : std::string();
}

} // namespace

Y3DTreeBuffer::Y3DTreeBuffer()
{
    // The table gets its full size once and m_treeCount says how much is in use, so adding trees
    // never moves the others.
    m_trees.resize(MAX_TREES);
    clearGrid();
    createDeviceResources();
}

Y3DTreeBuffer::~Y3DTreeBuffer()
{
    releaseDeviceResources();
    releaseTypes();
    releaseRef(m_atlas);
}

void Y3DTreeBuffer::releaseTypes()
{
    // Each type owns one reference to its mesh and one to its own texture. Trees refer to types by
    // index, so a caller that clears the types has to drop the trees as well, as clearAllTrees
    // does.
    for (TreeType& type : m_types) {
        releaseRef(type.mesh);
        releaseRef(type.ownTexture);
    }
    m_types.clear();
    for (TextureClass*& texture : m_textures)
        releaseRef(texture);
    // Slot 0 stands for the atlas and holds no pointer here, so an empty slot table still counts
    // one.
    m_textureCount = 1;
}

void Y3DTreeBuffer::clearGrid()
{
    // -1 ends a cell's chain, so this makes each cell empty. The nextInCell links in the trees are
    // left alone and become meaningless until the trees are inserted again.
    m_grid.fill(-1);
}

// Stores the area that gridCell divides into cells. Trees already in the grid are not moved to new
// cells.
void Y3DTreeBuffer::setBounds(float minX, float minY, float maxX, float maxY)
{
    m_boundsMinX = minX;
    m_boundsMinY = minY;
    m_boundsMaxX = maxX;
    m_boundsMaxY = maxY;
}

void Y3DTreeBuffer::clearAllTrees()
{
    // The count goes to zero before the types are released, because the remaining table entries
    // still carry indices into m_types.
    m_treeCount = 0;
    m_cache.clear();
    ++m_cacheGeneration;
    releaseTypes();
    // The batches carry texture pointers whose references releaseTypes has just given up.
    m_batches.clear();
    // With no atlas, drawTrees returns early until a new type sets m_texturesDirty and the atlas
    // is built again.
    releaseRef(m_atlas);
    m_atlasSize = 0;
    clearGrid();
    setBounds(0.0f, 0.0f, 1.0f, 1.0f);
    m_rebuild = true;
}

// ---- device resources ----

void Y3DTreeBuffer::releaseDeviceResources()
{
    for (int32_t i = 0; i < MAX_BUFFERS; ++i) {
        releaseRef(m_vertexBuffer[static_cast<std::size_t>(i)]);
        releaseRef(m_indexBuffer[static_cast<std::size_t>(i)]);
    }
    // The shader goes back through the render backend, which may already be gone at shutdown; the
    // handle is forgotten either way.
    if (m_vertexShader != nullptr && RenderDevice::Get_Render_Backend() != nullptr)
        RenderDevice::Get_Render_Backend()->Release_Vertex_Shader(static_cast<CoreVertexShader*>(m_vertexShader));
    m_vertexShader = nullptr;
}

void Y3DTreeBuffer::createDeviceResources()
{
    // Releasing first lets this be called again on live resources without leaking the old buffers.
    releaseDeviceResources();
    for (int32_t i = 0; i < MAX_BUFFERS; ++i) {
        const auto p = static_cast<std::size_t>(i);
        m_vertexBuffer[p] = new DeviceVertexBufferClass(VERTEX_FORMAT, MAX_VERTEX + 4, 0, sizeof(Vertex));
        m_indexBuffer[p] = new DeviceIndexBufferClass(MAX_INDEX + 4, 0);
        m_vertexCount[p] = 0;
        m_indexCount[p] = 0;
    }
    void* handle = nullptr;
    // A return of 0 means the shader loaded. On failure m_vertexShader stays null, as
    // releaseDeviceResources left it.
    if (Y3DShaderManager::loadShaderFile(SHADER_FILE, true, &handle) == 0)
        m_vertexShader = handle;
    // The buffers are empty again: the next draw refills them.
    m_rebuild = true;
}

// ---- trees and types ----

int32_t Y3DTreeBuffer::gridCell(float x, float y, float minX, float minY, float maxX, float maxY)
{
    // An empty or inverted area (or a non-finite one) puts every tree in cell 0.
    const float w = maxX - minX;
    const float h = maxY - minY;
    // Written as a negated comparison so that a NaN extent also ends up in cell 0.
    if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w) || !std::isfinite(h))
        return 0;
    // The factor GRID - 0.1 keeps the far edge inside: with lo 0 and v equal to hi, the floor
    // gives GRID - 1 and not GRID. The inner clamp brings the float into a small range before the
    // cast, since casting an out-of-range float to an integer is undefined.
    const auto index = [](float v, float lo, float hi, float extent) {
        const float c = std::floor(std::clamp(v, lo, hi) / extent * (static_cast<float>(GRID) - 0.1f));
        return std::clamp(static_cast<int32_t>(std::clamp(c, -1.0f, static_cast<float>(GRID))), 0, GRID - 1);
    };
    // Cells are stored row by row, with y choosing the row.
    return index(y, minY, maxY, h) * GRID + index(x, minX, maxX, w);
}

void Y3DTreeBuffer::insertInGrid(int32_t index)
{
    Tree& tree = getTree(index);
    const int32_t cell =
        gridCell(tree.location.x, tree.location.y, m_boundsMinX, m_boundsMinY, m_boundsMaxX, m_boundsMaxY);
    // Pushes the tree at the head of its cell's chain. The heads are 16 bits wide, so a tree index
    // has to fit in a signed 16-bit value. Inserting a tree twice would make its chain loop or cut
    // it off.
    tree.nextInCell = m_grid[static_cast<std::size_t>(cell)];
    m_grid[static_cast<std::size_t>(cell)] = static_cast<int16_t>(index);
}

// A type is the pair of model and texture, compared without regard to case; the same model with
// another texture is a separate type. Returns -1 when there is none.
int32_t Y3DTreeBuffer::findType(const AsciiString& model, const AsciiString& texture) const
{
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        const Y3DTreeDrawModuleData* data = m_types[i].data;
        if (data != nullptr && data->modelName.compareNoCase(model.str()) == 0 &&
            data->textureName.compareNoCase(texture.str()) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void Y3DTreeBuffer::addTree(DrawableID id, const Coord3D& location, float scale, float angle, float randomScaleAmount,
                            const Y3DTreeDrawModuleData* data)
{
    // A refused tree is dropped silently and leaves m_treeCount as it was; xfer relies on that to
    // notice the refusal. Non-finite values are kept out here because the bounds, the grid cell
    // and the vertices are all computed from them.
    if (m_treeCount >= MAX_TREES || data == nullptr || !finite(location) || !std::isfinite(scale) ||
        !std::isfinite(angle))
        return;
    int32_t type = findType(data->modelName, data->textureName);
    if (type < 0)
        type = addTreeType(data);
    if (type < 0)
        return;
    const int32_t index = m_treeCount;
    Tree& tree = getTree(index);
    // The slot may still hold a tree from before a clear or a load, so it is reset in full first.
    tree = Tree{};
    tree.location = location;
    tree.type = type;
    tree.nextInCell = -1;
    // Only trees that can be pushed aside or toppled join the grid; the others keep nextInCell at
    // -1.
    if (data->moveOutwardTime > 2 || data->doTopple)
        insertInGrid(index);
    // Varies the size around the given scale: scale 2 with an amount of 0.25 gives 1.5 to 2.5.
    // With an amount of 0 the scale is taken exactly, which is how xfer restores a saved size.
    tree.scale = randomScaleAmount > 0.0f ? scale * getClientRandomReal(1.0f - randomScaleAmount,
                                                                        1.0f + randomScaleAmount, __FILE__, __LINE__)
                                          : scale;
    tree.sin = std::sin(angle);
    tree.cos = std::cos(angle);
    const TreeType& t = getType(type);
    // World-space sphere that cull tests against the frustum, computed once here from the type's
    // sphere.
    tree.boundsCentre = Vector3(t.boundsCentre.X * tree.scale + location.x, t.boundsCentre.Y * tree.scale + location.y,
                                t.boundsCentre.Z * tree.scale + location.z);
    tree.boundsRadius = t.boundsRadius * tree.scale;
    tree.drawableId = id;
    tree.swayChannel = getClientRandomInt(0, SWAY_CHANNELS - 1, __FILE__, __LINE__);
    // The tree keeps an offset and not a pointer, because growing the cache can move it in memory.
    // A tree that no longer fits under CACHE_VERTICES gets no room, and fillBuffers then computes
    // its vertices straight into the vertex buffer.
    if (static_cast<int64_t>(m_cache.size()) + t.vertexCount <= CACHE_VERTICES) {
        tree.cacheOffset = static_cast<int32_t>(m_cache.size());
        m_cache.resize(m_cache.size() + static_cast<std::size_t>(t.vertexCount));
    }
    ++m_treeCount;
    // A new tree is drawn from the next rebuild on.
    m_rebuild = true;
}

// Builds a type from the model named in the data and returns its index, or -1 when the type table
// is full or the model gives no usable mesh. The data pointer is kept, not copied, so the module
// data has to outlive the type.
int32_t Y3DTreeBuffer::addTreeType(const Y3DTreeDrawModuleData* data)
{
    if (static_cast<int32_t>(m_types.size()) >= MAX_TYPES || TheAssetManager == nullptr)
        return -1;
    m_texturesDirty = true;
    RenderObjClass* model = TheAssetManager->Create_Render_Obj(data->modelName.str());
    if (model == nullptr)
        return -1;
    Vector3 offset(0.0f, 0.0f, 0.0f);
    // A hierarchical model is reduced to its first sub-object. The offset of that object's bone is
    // read before the parent is released; from then on `model` holds the sub-object's reference,
    // or null if there was none.
    if (model->Get_Class_Id() == RenderObjClass::CLASS_ID_HLOD) {
        RenderObjClass* sub = model->Get_Sub_Object(0);
        if (sub != nullptr)
            offset = sub->Get_Bone_Transform(0).Get_Translation();
        model->Release_Ref();
        model = sub;
    }
    // Covers a missing sub-object too, since releaseRef accepts null.
    if (model == nullptr || model->Get_Class_Id() != RenderObjClass::CLASS_ID_MESH) {
        releaseRef(model);
        return -1;
    }
    auto* mesh = static_cast<MeshClass*>(model);
    MeshModelClass* geometry = mesh->Peek_Model();
    if (geometry == nullptr || geometry->Get_Vertex_Count() <= 0) {
        releaseRef(model);
        return -1;
    }
    TreeType type;
    // The type takes over the reference held by `model`. It also keeps the geometry alive: the
    // vertex, polygon, normal, UV and colour pointers below point into the mesh and are not
    // copies.
    type.mesh = mesh;
    type.data = data;
    type.offset = offset;
    type.vertices = geometry->Get_Vertex_Array();
    type.vertexCount = geometry->Get_Vertex_Count();
    type.polygons = geometry->Get_Polygon_Array();
    type.polygonCount = geometry->Get_Polygon_Count();
    // Polygon corners are flattened into one run of 16-bit indices, three per polygon, so
    // fillBuffers can offset a whole tree with a single addToCorners call.
    type.corners.reserve(static_cast<std::size_t>(type.polygonCount) * 3);
    for (int32_t t = 0; t < type.polygonCount; ++t) {
        const Vector3i16& polygon = type.polygons[t];
        type.corners.insert(type.corners.end(), {polygon.I, polygon.J, polygon.K});
    }
    // Normals, UVs and colours may each be null; writeTreeVertices has a fallback for each of
    // them.
    type.normals = geometry->Get_Vertex_Normal_Array();
    if (MeshMatDescClass* desc = geometry->Peek_Default_Description(); desc != nullptr) {
        type.uvs = desc->Get_UV_Array(0, 0);
        type.colours = desc->Get_Color_Array(0, false);
        if (VertexMaterialClass* material = desc->Peek_Material(0, 0); material != nullptr)
            type.emissive = material->Get_Emissive();
    }
    const SphereClass sphere = boundingSphereOfPoints(type.vertices, type.vertexCount);
    // The mesh's own points lack the bone offset, so it is added to the centre here just as
    // writeTreeVertices adds it to the vertices.
    type.boundsCentre = sphere.Center + offset;
    type.boundsRadius = sphere.Radius;
    Vector3 centre;
    Vector3 extent;
    geometry->Get_Bounding_Box(centre, extent);
    // One size for a square decal: extents of 5 in X and 7 in Y give 12.
    type.shadowSize = extent.X + extent.Y;
    type.doShadow = data->doShadow;
    m_types.push_back(type);
    m_rebuild = true;
    return static_cast<int32_t>(m_types.size()) - 1;
}

// Drops each tree whose trunk touches the structure placed at this position and angle.
void Y3DTreeBuffer::removeTreesUnderFootprint(const Coord3D& position, const GeometryInfo& footprint, float angle)
{
    const PlacedGeometry structure{position, footprint, angle};
    for (int32_t i = 0; i < m_treeCount; ++i) {
        Tree& tree = getTree(i);
        if (tree.type < 0)
            continue;
        // The trunk is the same fixed cylinder for each tree, whatever its model or scale.
        const PlacedGeometry trunk{tree.location, GeometryInfo(GEOMETRY_CYLINDER, false, 35.0f, 14.0f, 14.0f), 0.0f};
        if (placedGeometriesCollide(structure, trunk, nullptr)) {
            // The entry stays in the table and is only marked, so the indices of other trees and
            // the grid chains that run through it remain valid. Drawing skips types below 0, and a
            // save writes such a tree with empty names, which a load then drops.
            tree.type = TYPE_REMOVED;
            m_rebuild = true;
        }
    }
}

void Y3DTreeBuffer::setTextureReduction(int32_t level)
{
    // The atlas is built at the size its tiles were read at (the texture pack's reduction per
    // file); a later change rebuilds it at the next draw.
    (void)level;
    // Without an atlas there is nothing to rebuild; addTreeType sets the flag itself when the
    // first type arrives.
    if (m_atlas != nullptr)
        m_texturesDirty = true;
}

// ---- atlas ----

void Y3DTreeBuffer::buildTextureAtlas()
{
    m_texturesDirty = false;
    // Cached vertices hold UVs that depend on where a texture sits in the atlas, so a new layout
    // makes them all stale.
    ++m_cacheGeneration;
    releaseRef(m_atlas);
    m_atlasSize = 0;
    std::array<bool, OCCUPANCY * OCCUPANCY> used{};
    TileTable tiles;
    int32_t tileCount = 0;
    for (TextureClass*& texture : m_textures)
        releaseRef(texture);
    m_textureCount = 1;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        TreeType& type = m_types[i];
        releaseRef(type.ownTexture);
        type.tileCount = 0;
        type.tilesPerSide = 0;
        type.halfTile = false;
        type.atlasX = type.atlasY = 0;
        const std::string name = type.data->textureName.str();
        const std::size_t dot = name.rfind('.');
        // A texture file of the type's own takes precedence over the atlas: "Oak.tga" looks for
        // "Oak_tree.dds". Such a type brings no tiles into the atlas.
        const std::string own = (dot == std::string::npos ? name : name.substr(0, dot)) + "_tree.dds";
        if (TheFileSystem != nullptr && TheFileSystem->doesFileExist("Art/Textures/" + own) &&
            TheAssetManager != nullptr) {
            type.ownTexture = TheAssetManager->Get_Texture(own.c_str());
            if (type.ownTexture != nullptr) {
                type.ownTexture->Get_Filter().UAddressMode = 1;
                type.ownTexture->Get_Filter().VAddressMode = 1;
            }
            continue;
        }
        // The terrain folder is tried first and the texture folder second; a type found in neither
        // keeps zero tiles.
        bool opened = false;
        std::string path = "Art/Terrain/" + name;
        std::string bytes = readWhole(path, opened);
        if (!opened) {
            path = "Art/Textures/" + name;
            bytes = readWhole(path, opened);
        }
        if (!opened)
            continue;
        const TileFile file = TileFile::forFile(path, bytes);
        bool half = false;
        // The file is cut down to a square block: 10 tiles give side 3 and 9 tiles read.
        const auto [count, side] = tileBlock(file.countTiles(bytes, &half));
        if (count == 0)
            continue;
        bool shared = false;
        // Types with different models may name the same texture. Only the first one reads the
        // tiles; a later one keeps its side but a tile count of 0, and the layout pass below
        // copies the first one's position.
        for (std::size_t j = 0; j < i; ++j)
            shared = shared || m_types[j].data->textureName.compareNoCase(type.data->textureName.str()) == 0;
        type.tilesPerSide = side;
        if (shared)
            continue;
        std::string reason;
        // Tiles of all textures share one table, with each texture in a run starting at firstTile.
        // A texture that would pass MAX_TILES or fails to read gets side 0, which the layout pass
        // never matches.
        if (tileCount + count <= MAX_TILES && file.readTiles(bytes, tiles, tileCount, side, count, reason)) {
            type.firstTile = tileCount;
            type.tileCount = count;
            type.halfTile = half;
            tileCount += count;
        } else {
            type.tilesPerSide = 0;
        }
    }
    // Texture slots: 0 is the atlas, each distinct own texture the next.
    for (TreeType& type : m_types) {
        type.textureSlot = 0;
        if (type.ownTexture == nullptr)
            continue;
        int32_t slot = 1;
        // Looks for the texture among the slots already given out, so types with the same own
        // texture share a slot and can share a batch.
        while (slot < m_textureCount && m_textures[static_cast<std::size_t>(slot)] != type.ownTexture)
            ++slot;
        if (slot == m_textureCount && m_textureCount < MAX_TEXTURES) {
            // The slot holds its own reference besides the type's, because the two are released
            // separately.
            type.ownTexture->Add_Ref();
            m_textures[static_cast<std::size_t>(m_textureCount++)] = type.ownTexture;
        }
        type.textureSlot = slot < m_textureCount ? slot : 0;
    }
    m_rebuild = true;

    std::vector<TileData*> list = tilesOf(tiles);
    // The result is at least one base tile. The copy below needs each tile in the table to have
    // this same edge.
    const int32_t tileSize = std::max(resizeTiles(list, false, TILE), 1) * TILE;
    m_tileScale = tileSize / TILE;
    // The atlas side in tiles, the smallest of three that can hold the count: 65 tiles need 16 a
    // side. A single block always fits in width, as a block of side 10 brings 100 tiles and so
    // gets an atlas of 16.
    const int32_t atlasTiles = tileCount <= 64 ? 8 : tileCount <= 256 ? 16 : 32;
    // m_atlasSize, atlasX and atlasY are in base-size pixels; only `edge` and the copy use the
    // real tile size. The UVs therefore do not change when tiles come in at a larger scale.
    m_atlasSize = atlasTiles * TILE;
    const int32_t edge = m_atlasSize * m_tileScale;
    // Zeroed, so atlas cells that no texture covers are transparent black.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(edge) * edge * TileData::PIXEL_BYTES, 0);

    // Largest blocks go first, while wide gaps are still free; small ones fill what is left.
    for (int32_t side = atlasTiles; side >= 1; --side)
        for (std::size_t i = 0; i < m_types.size(); ++i) {
            TreeType& type = m_types[i];
            if (type.tilesPerSide != side)
                continue;
            bool placedShared = false;
            // A type sharing a texture has the same side as the earlier type, so that one was
            // already placed in this same pass.
            for (std::size_t j = 0; j < i && !placedShared; ++j)
                if (m_types[j].data->textureName.compareNoCase(type.data->textureName.str()) == 0 &&
                    m_types[j].tilesPerSide > 0) {
                    type.atlasX = m_types[j].atlasX;
                    type.atlasY = m_types[j].atlasY;
                    placedShared = true;
                }
            if (placedShared || type.tileCount == 0)
                continue;
            // Tries one spot per row: the first free column. In an atlas of 8, two blocks of side
            // 4 take columns 0 and 4 of row 0; a block of side 2 then finds rows 0 to 3 full and
            // lands at column 0 of row 4.
            for (int32_t k = 0; k + side <= atlasTiles; ++k) {
                int32_t l = 0;
                while (l < atlasTiles && used[static_cast<std::size_t>(k * OCCUPANCY + l)])
                    ++l;
                if (l + side > atlasTiles)
                    continue;
                bool free = true;
                for (int32_t r = k; r < k + side && free; ++r)
                    for (int32_t c = l; c < l + side && free; ++c)
                        free = !used[static_cast<std::size_t>(r * OCCUPANCY + c)];
                if (!free)
                    continue;
                for (int32_t r = k; r < k + side; ++r)
                    for (int32_t c = l; c < l + side; ++c)
                        used[static_cast<std::size_t>(r * OCCUPANCY + c)] = true;
                type.atlasX = l * TILE;
                type.atlasY = k * TILE;
                // Tile (row e, column m) of the texture goes to column l + m, row k + side - 1 - e;
                // each tile's rows are copied flipped.
                for (int32_t e = 0; e < side; ++e)
                    for (int32_t m = 0; m < side; ++m) {
                        const TileData* tile = tiles[static_cast<std::size_t>(type.firstTile + e * side + m)].get();
                        if (tile == nullptr)
                            continue;
                        const int32_t px = (l + m) * tileSize;
                        const int32_t py = (k + side - 1 - e) * tileSize;
                        // Both flips are needed: reversing only the tile order would leave each
                        // tile upside down against its neighbours. With side 2, tile 0 ends up in
                        // the lower row of the block.
                        for (int32_t row = 0; row < tileSize; ++row)
                            std::memcpy(
                                &pixels[(static_cast<std::size_t>(py + row) * edge + px) * TileData::PIXEL_BYTES],
                                tile->pixels() +
                                    static_cast<std::size_t>(tileSize - 1 - row) * tileSize * TileData::PIXEL_BYTES,
                                static_cast<std::size_t>(tileSize) * TileData::PIXEL_BYTES);
                    }
                break;
            }
        }

    m_atlas = new TextureClass(static_cast<uint32_t>(edge), static_cast<uint32_t>(edge), YY3D_FORMAT_A8R8G8B8, 0,
                               TextureBaseClass::POOL_MANAGED, false, true);
    m_atlas->Get_Filter().UAddressMode = 1;
    m_atlas->Get_Filter().VAddressMode = 1;
    std::string reason;
    fillTerrainTexture(*m_atlas, pixels, edge, edge, false, reason);
    // Height in base-size pixels, the divisor for v as m_atlasSize is for u.
    m_usableHeight = edge / m_tileScale;
}

// ---- lighting ----

Y3DTreeBuffer::ObjectLights Y3DTreeBuffer::objectLights()
{
    ObjectLights out;
    // Before the global data exists, the default-built lights are returned.
    if (TheWritableGlobalData == nullptr)
        return out;
    // The clamp keeps an unexpected time of day from indexing outside the lighting table.
    const int32_t day = std::clamp(TheWritableGlobalData->timeOfDay, 0, TIME_OF_DAY_COUNT - 1);
    const TerrainLighting* lights = TheWritableGlobalData->terrainObjectsLighting[day];
    out.ambient = Vector3(lights[0].ambient.red, lights[0].ambient.green, lights[0].ambient.blue);
    for (int32_t i = 0; i < MAX_GLOBAL_LIGHTS; ++i) {
        Vector3 dir(lights[i].lightPos.x, lights[i].lightPos.y, lights[i].lightPos.z);
        const float length = dir.Length();
        // A zero direction is used as it is.
        if (length > 0.0f)
            dir /= length;
        // The stored position is treated as a direction pointing away from the light, hence the
        // sign change. A zero direction stays zero and adds no diffuse light in shade.
        out.towardLight[static_cast<std::size_t>(i)] = -dir;
        out.diffuse[static_cast<std::size_t>(i)] =
            Vector3(lights[i].diffuse.red, lights[i].diffuse.green, lights[i].diffuse.blue);
    }
    return out;
}

uint32_t Y3DTreeBuffer::shade(const ObjectLights& lights, const Vector3& normal, const uint32_t* vertexColour,
                              const Vector3& emissive)
{
    // Lighting is worked out here on the CPU and stored as the vertex colour: ambient and
    // emissive, plus each light's diffuse weighted by the angle, with surfaces facing away getting
    // none.
    Vector3 rgb = lights.ambient + emissive;
    for (std::size_t i = 0; i < lights.diffuse.size(); ++i) {
        const Vector3& l = lights.towardLight[i];
        const float d = std::clamp(l.X * normal.X + l.Y * normal.Y + l.Z * normal.Z, 0.0f, 1.0f);
        rgb += lights.diffuse[i] * d;
    }
    uint32_t out = 0xFF000000u;
    const float channels[3] = {rgb.X, rgb.Y, rgb.Z};
    for (int32_t c = 0; c < 3; ++c) {
        // The light is clamped before the vertex colour scales it, so strong light cannot wash out
        // a dark vertex colour.
        float v = std::clamp(channels[c], 0.0f, 1.0f);
        if (vertexColour != nullptr)
            v *= static_cast<float>((*vertexColour >> (16 - 8 * c)) & 0xFFu) / 255.0f;
        // Channels 0, 1 and 2 land at bits 16, 8 and 0, under a full alpha byte. The conversion
        // truncates: 0.5 becomes 127.
        out |= static_cast<uint32_t>(v * 255.0f) << (16 - 8 * c);
    }
    return out;
}

// ---- vertices ----

void Y3DTreeBuffer::writeTreeVertices(const Tree& tree, Vertex* out, bool moveOnly, const ObjectLights& lights) const
{
    // With moveOnly just the position and the darkening are written, so the target has to hold a
    // full set of vertices from an earlier call.
    const TreeType& type = getType(tree.type);
    const Y3DTreeDrawModuleData& data = *type.data;
    const float s = tree.scale;
    const float f = tree.pushFraction;
    const float pushX = f * tree.pushDirX * data.moveOutwardDistanceFactor;
    const float pushY = f * tree.pushDirY * data.moveOutwardDistanceFactor;
    const bool toppled = tree.toppleState != TOPPLE_UPRIGHT;
    const float darkening = 1.0f - data.darkeningFactor * f;
    const float atlas = static_cast<float>(m_atlasSize);
    const float usable = static_cast<float>(std::max(m_usableHeight, 1));
    // Span of the type's block in the atlas. Side 2 in an atlas of 8 tiles gives 0.25; with the
    // block starting at tile 4, a model u of 0.5 becomes 0.5 + 0.5 * 0.25 = 0.625.
    float uScale = m_atlasSize > 0 ? static_cast<float>(type.tilesPerSide * TILE) / atlas : 0.0f;
    float vScale = static_cast<float>(type.tilesPerSide * TILE) / usable;
    const float uBase = m_atlasSize > 0 ? static_cast<float>(type.atlasX) / atlas : 0.0f;
    float vBase = static_cast<float>(type.atlasY) / usable;
    // The image covers half of its block each way, so the span is halved and v starts further
    // down.
    if (type.halfTile) {
        uScale *= 0.5f;
        vScale *= 0.5f;
        vBase += 32.0f / usable;
    }
    uint32_t treeColour = 0;
    // Without normals the whole tree gets one colour, lit as if it faced straight up.
    if (!moveOnly && type.normals == nullptr)
        treeColour = shade(lights, Vector3(0.0f, 0.0f, 1.0f), nullptr, type.emissive);
    for (int32_t v = 0; v < type.vertexCount; ++v) {
        const Vector3& p = type.vertices[v];
        const float X = (p.X + type.offset.X) * s;
        const float Y = (p.Y + type.offset.Y) * s;
        float x = X * tree.cos - Y * tree.sin;
        float y = Y * tree.cos + X * tree.sin;
        const float z = p.Z * s + type.offset.Z;
        Vertex& o = out[v];
        if (toppled) {
            // A tree that is no longer upright is placed by toppleTransform alone. The location is
            // not added, so the matrix has to contain it.
            const Vector3 q = tree.toppleTransform.Transform_Vector(Vector3(x, y, z));
            o.x = q.X;
            o.y = q.Y;
            o.z = q.Z;
        } else {
            // The push grows with the vertex's height in the model, which leaves the foot in place
            // and bends the crown: a pushX of 0.2 moves a vertex at height 10 by 2.
            if (f > 0.0f) {
                x += pushX * p.Z;
                y += pushY * p.Z;
            }
            o.x = x + tree.location.x;
            o.y = y + tree.location.y;
            o.z = z + tree.location.z;
        }
        // The normal's fields carry data for the tree, as the light is already in the diffuse
        // colour: nx the sway channel, ny the darkening, nz the height of the tree's foot. A
        // darkeningFactor of 0.4 at half push gives 0.8 here.
        o.ny = darkening;
        if (moveOnly)
            continue;
        o.nx = static_cast<float>(tree.swayChannel);
        o.nz = tree.location.z;
        if (type.normals != nullptr) {
            const Vector3& n = type.normals[v];
            // Normals get the tree's turn about the vertical axis, but neither its scale nor its
            // offset.
            const Vector3 world(n.X * tree.cos - n.Y * tree.sin, n.Y * tree.cos + n.X * tree.sin, n.Z);
            o.diffuse = shade(lights, world, type.colours != nullptr ? &type.colours[v] : nullptr, type.emissive);
        } else {
            o.diffuse = treeColour;
        }
        // UVs outside 0 to 1 would reach into a neighbouring texture in the atlas, so they are
        // held to the block's edge.
        float u = type.uvs != nullptr ? std::clamp(type.uvs[v].X, 0.0f, 1.0f) : 0.0f;
        float w = type.uvs != nullptr ? std::clamp(type.uvs[v].Y, 0.0f, 1.0f) : 0.0f;
        // A texture of the type's own uses the model's UVs directly, without the atlas placement.
        if (type.ownTexture == nullptr) {
            u = uBase + u * uScale;
            w = vBase + w * vScale;
        }
        o.u = u;
        o.v = w;
    }
}

// Rebuilds all buffer pairs and batches from the visible trees: it assigns trees to pairs, then
// writes each pair grouped by texture slot so that one slot becomes one batch.
void Y3DTreeBuffer::fillBuffers()
{
    // Made on the first fill that finds a shadow manager, and then kept. The size given here is
    // replaced for each tree in drawShadows.
    if (m_shadowDecal == nullptr && TheShadowManager != nullptr) {
        ShadowTypeInfo info;
        info.type = SHADOW_DECAL;
        info.sizeX = 20.0f;
        info.sizeY = 20.0f;
        m_shadowDecal.reset(TheShadowManager->getProjectedShadowManager()->createDetachedDecal(&info));
    }
    m_batches.clear();
    // The trees to draw and the pair each goes to (-1: none).
    struct Candidate {
        int32_t tree;
        int32_t pair;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<std::size_t>(m_treeCount));
    for (int32_t i = 0; i < m_treeCount; ++i) {
        Tree& tree = getTree(i);
        // Cleared for each tree, so one that is hidden or finds no room does not keep the pair of
        // an earlier fill.
        tree.buffer = -1;
        if (tree.type >= 0 && tree.visible && getType(tree.type).mesh != nullptr)
            candidates.push_back({i, -1});
    }
    std::array<int32_t, MAX_BUFFERS> vertices{};
    std::array<int32_t, MAX_BUFFERS> indices{};
    // First fit: each tree goes to the first pair with room for both its vertices and its indices.
    // A tree that fits nowhere gets -1, but the walk goes on, since a smaller one may still fit.
    // The totals restart at zero, which allows a second run.
    const auto assign = [&]() {
        vertices.fill(0);
        indices.fill(0);
        bool all = true;
        for (Candidate& candidate : candidates) {
            const TreeType& type = getType(getTree(candidate.tree).type);
            int32_t j = 0;
            while (j < MAX_BUFFERS && !(vertices[static_cast<std::size_t>(j)] + type.vertexCount + 2 < MAX_VERTEX &&
                                        indices[static_cast<std::size_t>(j)] + 6 + 3 * type.polygonCount < MAX_INDEX))
                ++j;
            candidate.pair = j < MAX_BUFFERS ? j : -1;
            if (j == MAX_BUFFERS) {
                all = false;
                continue;
            }
            vertices[static_cast<std::size_t>(j)] += type.vertexCount;
            indices[static_cast<std::size_t>(j)] += 3 * type.polygonCount;
        }
        return all;
    };
    // When not everything fits, the trees are assigned again from nearest to farthest along the
    // view direction, so those left out tend to be the distant ones.
    if (!assign()) {
        std::stable_sort(candidates.begin(), candidates.end(), [this](const Candidate& a, const Candidate& b) {
            return getTree(a.tree).depthKey < getTree(b.tree).depthKey;
        });
        assign();
        // The drawing below walks the trees in tree order again.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.tree < b.tree; });
    }
    const ObjectLights lights = objectLights();
    // Cached vertices have the light baked in, so changed lights outdate them. The comparison is
    // byte by byte, so ObjectLights must remain plain values without padding.
    if (std::memcmp(&lights, &m_cacheLights, sizeof lights) != 0) {
        m_cacheLights = lights;
        ++m_cacheGeneration;
    }
    int32_t used = 0;
    // Pairs above the last one with trees are not locked and keep a count of 0.
    for (int32_t j = 0; j < MAX_BUFFERS; ++j)
        if (vertices[static_cast<std::size_t>(j)] > 0)
            used = j + 1;
    m_vertexCount.fill(0);
    m_indexCount.fill(0);
    for (int32_t j = 0; j < used; ++j) {
        const auto p = static_cast<std::size_t>(j);
        if (m_vertexBuffer[p] == nullptr || m_indexBuffer[p] == nullptr)
            continue;
        VertexBufferLockClass vertexLock(m_vertexBuffer[p], 0);
        IndexBufferLockClass indexLock(m_indexBuffer[p], 0);
        auto* out = static_cast<Vertex*>(vertexLock.Get_Data());
        uint16_t* outIndex = indexLock.Get_Index_Array();
        bool full = false;
        for (int32_t slot = 0; slot < m_textureCount && !full; ++slot) {
            const int32_t startIndex = m_indexCount[p];
            const int32_t firstVertex = m_vertexCount[p];
            for (const Candidate& candidate : candidates) {
                if (candidate.pair != j)
                    continue;
                Tree& tree = getTree(candidate.tree);
                const TreeType& type = getType(tree.type);
                if (type.textureSlot != slot)
                    continue;
                // Repeats the limit at the point of writing, so nothing can run past the end of a
                // locked buffer.
                if (m_vertexCount[p] + type.vertexCount > MAX_VERTEX ||
                    m_indexCount[p] + 3 * type.polygonCount > MAX_INDEX) {
                    full = true;
                    break;
                }
                tree.firstVertex = m_vertexCount[p];
                tree.buffer = j;
                if (out != nullptr) {
                    Vertex* target = out + tree.firstVertex;
                    if (tree.cacheOffset < 0) {
                        writeTreeVertices(tree, target, false, lights);
                    } else {
                        Vertex* cached = &m_cache[static_cast<std::size_t>(tree.cacheOffset)];
                        // Vertices are computed only if the tree's cached copy is from an older
                        // generation. A refill caused just by trees entering or leaving the view
                        // is therefore mostly copying.
                        if (tree.cacheGeneration != m_cacheGeneration) {
                            writeTreeVertices(tree, cached, false, lights);
                            tree.cacheGeneration = m_cacheGeneration;
                        }
                        std::memcpy(target, cached, static_cast<std::size_t>(type.vertexCount) * sizeof(Vertex));
                    }
                }
                if (outIndex != nullptr) {
                    // Model corners count from 0, so the tree's first vertex in this pair is
                    // added: corner 2 of a tree starting at vertex 100 becomes index 102.
                    addToCorners(type.corners.data(), type.corners.size(), static_cast<uint16_t>(tree.firstVertex),
                                 outIndex + m_indexCount[p]);
                }
                m_vertexCount[p] += type.vertexCount;
                m_indexCount[p] += 3 * type.polygonCount;
            }
            // A slot without triangles in this pair makes no batch. A null texture in the batch
            // stands for the atlas.
            if (m_indexCount[p] > startIndex && static_cast<int32_t>(m_batches.size()) < MAX_BATCHES)
                m_batches.push_back(Batch{slot == 0 ? nullptr : m_textures[static_cast<std::size_t>(slot)],
                                          static_cast<uint16_t>(startIndex), m_indexCount[p] - startIndex,
                                          static_cast<uint16_t>(firstVertex),
                                          static_cast<uint16_t>(m_vertexCount[p] - firstVertex), j});
        }
    }
}

// ---- culling and drawing ----

void Y3DTreeBuffer::cull(CameraClass& camera)
{
    // Visibility and depth depend on the camera, so with an unchanged camera the previous results
    // are kept.
    if (!m_cameraChanged)
        return;
    camera.Update_Frustum();
    const FrustumClass& frustum = camera.Get_Frustum();
    // The camera looks along its negative Z axis, so larger depth keys are farther away. The
    // camera's position is left out because it would shift all keys equally and not change their
    // order.
    const Vector3 view = -camera.Get_Transform().Get_Z_Vector();
    for (int32_t i = 0; i < m_treeCount; ++i) {
        Tree& tree = getTree(i);
        const bool visible = testSphereAgainstFrustum(frustum, tree.boundsCentre, tree.boundsRadius) != 1;
        // Only a change in visibility asks for a refill; a camera move that leaves the same trees
        // in view keeps the buffers.
        if (visible != tree.visible)
            m_rebuild = true;
        tree.visible = visible;
        if (visible)
            tree.depthKey = view.X * tree.location.x + view.Y * tree.location.y + view.Z * tree.location.z;
    }
    m_cameraChanged = false;
}

void Y3DTreeBuffer::drawShadows()
{
    Y3DProjectedShadowManager* manager =
        TheShadowManager != nullptr ? TheShadowManager->getProjectedShadowManager() : nullptr;
    // Decals are skipped while a shadow map is active or when the option is off.
    if (m_shadowDecal == nullptr || manager == nullptr || TheWritableGlobalData == nullptr ||
        !TheWritableGlobalData->useShadowDecals || RenderDevice::Is_Shadow_Map_Active())
        return;
    Y3DProjectedShadow& decal = *m_shadowDecal;
    manager->beginDecals();
    for (int32_t i = 0; i < m_treeCount; ++i) {
        const Tree& tree = getTree(i);
        // Trees that are falling or down cast no decal; upright and fogged ones still do.
        if (tree.type < 0 || !tree.visible || !getType(tree.type).doShadow || tree.toppleState == TOPPLE_FALLING ||
            tree.toppleState == TOPPLE_DOWN)
            continue;
        const float size = getType(tree.type).shadowSize;
        // One decal object serves all the trees, so its size and position are set again before
        // each is queued.
        decal.setSize(size, -size);
        decal.position = Vector3(tree.location.x, tree.location.y, tree.location.z);
        manager->queueDecal(decal);
    }
    manager->flushDecals(decal);
}

void Y3DTreeBuffer::drawTrees(CameraClass* camera, LightEnvironmentClass* lights)
{
    (void)lights;
    // Draws at most once per request; the flag is cleared below, and further calls do nothing
    // until it is set again.
    if (!m_drawRequested)
        return;
    stepSway(currentTimeMs());
    m_drawRequested = false;
    // Has to come before the atlas test, because the first atlas is created here.
    if (m_texturesDirty) {
        m_texturesDirty = false;
        buildTextureAtlas();
    }
    if (m_atlas == nullptr || camera == nullptr)
        return;
    // Culling runs before the buffer step: it sets the visibility that fillBuffers reads and may
    // itself raise m_rebuild.
    cull(*camera);
    drawShadows();
    stepAnimation(getFrameTimeScale());
    // A refill and a refresh do not happen in the same draw. A refill leaves m_refresh as it is,
    // for the next draw without one.
    if (m_rebuild) {
        fillBuffers();
        m_rebuild = false;
    } else if (m_refresh) {
        m_refresh = false;
        refreshMovingTrees();
    }
    // First fit starts at pair 0, so an empty pair 0 means that no tree was placed at all.
    if (m_indexCount[0] == 0)
        return;
    drawBatches(*camera);
}

// ---- save ----

void Y3DTreeBuffer::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    int32_t count = m_treeCount;
    xfer.xferInt(count);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    if (loading) {
        const int64_t left = xfer.bytesLeftToRead();
        // Checked before anything is cleared, so a bad count leaves the present trees alone. One
        // tree takes at least 114 bytes: a count of 10 needs 1140 left. A negative `left` turns
        // the size check off.
        if (count < 0 || (left >= 0 && static_cast<int64_t>(count) * MIN_SAVED_TREE_BYTES > left))
            throw XFER_STATUS_BAD_VALUE;
        // The types stay: the save has only their names, and findType needs them to match the
        // trees.
        m_treeCount = 0;
        m_cache.clear();
        clearGrid();
    }
    for (int32_t i = 0; i < count; ++i) {
        // Works on a copy, so saving does not touch the live tree. The order of the calls below is
        // the save format and must stay the same for both directions.
        Tree saved = loading ? Tree{} : getTree(i);
        AsciiString model;
        AsciiString texture;
        if (!loading && saved.type >= 0) {
            model = getType(saved.type).data->modelName;
            texture = getType(saved.type).data->textureName;
        }
        xfer.xferAsciiString(model);
        xfer.xferAsciiString(texture);
        xfer.xferReal(saved.location.x);
        xfer.xferReal(saved.location.y);
        xfer.xferReal(saved.location.z);
        xfer.xferReal(saved.scale);
        xfer.xferReal(saved.sin);
        xfer.xferReal(saved.cos);
        xfer.xferDrawableID(saved.drawableId);
        xfer.xferReal(saved.toppleVelocity);
        xfer.xferReal(saved.toppleAcceleration);
        xfer.xferCoord3D(saved.toppleDirection);
        xfer.xferUser(&saved.toppleState, 4);
        xfer.xferReal(saved.fallAngle);
        xfer.xferUnsignedInt(saved.toppleOptions);
        xfer.xferMatrix3D(saved.toppleTransform);
        xfer.xferUnsignedInt(saved.sinkFrames);
        if (!loading)
            continue;
        // Skipped only after all its fields are read, so the stream stands at the next tree. This
        // drops trees whose type is not present, and removed ones, which have empty names.
        const int32_t type = findType(model, texture);
        if (type < 0 || model.isEmpty())
            continue;
        // The state is read as four raw bytes, so a value outside the known states is refused
        // before it reaches a tree.
        if (saved.toppleState != TOPPLE_UPRIGHT && saved.toppleState != TOPPLE_FALLING &&
            saved.toppleState != TOPPLE_FOGGED && saved.toppleState != TOPPLE_DOWN)
            throw XFER_STATUS_BAD_VALUE;
        const int32_t before = m_treeCount;
        // Angle 0 and no random scale, because the saved sine, cosine and scale are used as they
        // are. addTree still works out the bounds, grid cell and cache room, and draws a new sway
        // channel.
        addTree(saved.drawableId, saved.location, saved.scale, 0.0f, 0.0f, getType(type).data);
        // addTree refused the tree, for example for a non-finite location, so there is no new
        // entry to fill in.
        if (m_treeCount == before)
            continue;
        Tree& tree = getTree(before);
        tree.sin = saved.sin;
        tree.cos = saved.cos;
        tree.toppleVelocity = saved.toppleVelocity;
        tree.toppleAcceleration = saved.toppleAcceleration;
        tree.toppleDirection = saved.toppleDirection;
        tree.toppleState = saved.toppleState;
        tree.fallAngle = saved.fallAngle;
        tree.toppleOptions = saved.toppleOptions;
        tree.toppleTransform = saved.toppleTransform;
        tree.sinkFrames = saved.sinkFrames;
    }
}
