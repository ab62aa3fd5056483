/*
 * Loads bridge models by type and damage state, stretches their parts between two map points and
 * draws the result. Each listed bridge takes a record whose position is its render index;
 * updateBridges then builds the records into shared vertex and index arrays held in main memory,
 * and drawBridges copies these to dynamic device buffers. Because the records' ranges lie one
 * after another in those arrays, a change to one bridge rebuilds them all. Before drawing, the
 * records are matched against the logic's bridges, which can swap a model and trigger such a
 * rebuild. Deck geometry for the logic is measured from the same loaded models.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBridgeBuffer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <strings.h>

namespace {

// Shader manager set-ups the draw uses.
constexpr int32_t BRIDGE_CLOUD_SHADER = 11;
constexpr int32_t BRIDGE_SHROUD_SHADER = 5;
// The texture's mip-level argument.
constexpr uint32_t BRIDGE_TEXTURE_MIPS = 3;

template <typename T>
void dropBridgeRef(T*& object)
{
    if (object != nullptr)
        object->Release_Ref();
    object = nullptr;
}

// The part as a mesh (one reference), or null (nothing held).
MeshClass* createBridgePart(const std::string& name)
{
    RenderObjClass* object = TheAssetManager->Create_Render_Obj(name.c_str());
    // An object of another class is released and becomes null here, so the cast below sees either
    // a mesh or null.
    if (object != nullptr && object->Get_Class_Id() != RenderObjClass::CLASS_ID_MESH)
        dropBridgeRef(object);
    return static_cast<MeshClass*>(object);
}

// The x and y extents of the mesh's vertices under `transform`.
struct PartExtents {
    // The limits start reversed, so the first vertex replaces all four.
    float minX = std::numeric_limits<float>::max(), maxX = -std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max(), maxY = -std::numeric_limits<float>::max();
};
PartExtents measurePart(const MeshClass& mesh, const Matrix3D& transform)
{
    PartExtents e;
    const MeshModelClass* model = mesh.Peek_Model();
    const int32_t count = model != nullptr ? model->Get_Vertex_Count() : 0;
    // A part without vertices gets zero extents; the reversed limits would otherwise flow into the
    // model's length.
    if (count <= 0)
        return PartExtents{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector3* vertices = model->Get_Vertex_Array();
    for (int32_t i = 0; i < count; ++i) {
        const Vector3 p = transform * vertices[i];
        e.minX = std::min(e.minX, p.X);
        e.maxX = std::max(e.maxX, p.X);
        e.minY = std::min(e.minY, p.Y);
        e.maxY = std::max(e.maxY, p.Y);
    }
    return e;
}

// The game's file lookup finds loose files by their path from the data root only: a bridge model
// kept in the art folder ("Art/Y3D/<model>.y3d") is loaded from there before it is asked for.
void loadFromArtFolder(const std::string& modelName)
{
    const std::string path = "Art/Y3D/" + modelName + ".y3d";
    // TheAssetManager is used without a null test because load, the caller, has already returned
    // if there is none.
    if (!modelName.empty() && !TheAssetManager->Render_Obj_Exists(modelName.c_str()) && TheFileSystem != nullptr &&
        TheFileSystem->doesFileExist(path))
        TheAssetManager->Load_3D_Assets(path.c_str());
}

Vector3 unitOrElse(const Vector3& v, const Vector3& otherwise)
{
    // A zero vector has no direction, so the fallback is returned instead of dividing by zero.
    const float length = v.Length();
    return length > 0.0f ? v / length : otherwise;
}

} // namespace

// ---- models ----

void BridgeModel::release()
{
    dropBridgeRef(texture);
    dropBridgeRef(left);
    dropBridgeRef(span);
    dropBridgeRef(right);
}

bool BridgeModel::load(const AsciiString& typeName, int32_t state, bool withTexture)
{
    // Releasing first means every false return leaves the model empty. It also means a failed load
    // loses the former model, which followLogic answers by loading the previous state again.
    release();
    const TerrainRoadType* type = TheTerrainRoads != nullptr ? TheTerrainRoads->findBridge(typeName) : nullptr;
    if (type == nullptr || state < 0 || state >= STATE_COUNT || TheAssetManager == nullptr)
        return false;
    scale = type->bridgeScale;
    const AsciiString* const models[STATE_COUNT] = {&type->bridgeModelName, &type->bridgeModelNameDamaged,
                                                    &type->bridgeModelNameReallyDamaged, &type->bridgeModelNameBroken};
    const AsciiString* const textures[STATE_COUNT] = {&type->texture, &type->textureDamaged,
                                                      &type->textureReallyDamaged, &type->textureBroken};
    const std::string modelName = models[state]->str();
    std::string parts[3] = {modelName + ".BRIDGE_LEFT", modelName + ".BRIDGE_SPAN", modelName + ".BRIDGE_RIGHT"};
    for (std::string& part : parts)
        if (part.size() > MAX_PART_NAME)
            part.resize(MAX_PART_NAME);
    if (withTexture && !textures[state]->isEmpty())
        texture = TheAssetManager->Get_Texture(textures[state]->str(), BRIDGE_TEXTURE_MIPS);
    Matrix3D* const transforms[3] = {&leftTransform, &spanTransform, &rightTransform};
    // A part that matches no sub-object keeps identity, and a reload does not inherit transforms
    // from the earlier model.
    for (Matrix3D* transform : transforms)
        transform->Make_Identity();

    loadFromArtFolder(modelName);
    // The model's sub-objects complete the part names (compared over the part name's length,
    // ignoring case) and give the parts their transforms.
    if (RenderObjClass* model = TheAssetManager->Create_Render_Obj(modelName.c_str()); model != nullptr) {
        model->Set_Transform(Matrix3D());
        for (int32_t i = 0; i < model->Get_Num_Sub_Objects(); ++i) {
            RenderObjClass* sub = model->Get_Sub_Object(i);
            if (sub == nullptr)
                continue;
            const char* subName = sub->Get_Name();
            for (int32_t p = 0; p < 3; ++p)
                if (strncasecmp(subName, parts[p].c_str(), parts[p].size()) == 0) {
                    *transforms[p] = sub->Get_Transform();
                    // The full sub-object name replaces the wanted one and is what
                    // createBridgePart asks for. For a model "Foo", a sub-object
                    // "FOO.BRIDGE_LEFT01" matches "Foo.BRIDGE_LEFT" and becomes the left part;
                    // "FOO.BRIDGE_LEFT02" after it no longer matches, as the comparison now covers
                    // the longer name.
                    parts[p] = std::string(subName).substr(0, MAX_PART_NAME);
                }
            sub->Release_Ref();
        }
        model->Release_Ref();
    }
    left = createBridgePart(parts[0]);
    span = createBridgePart(parts[1]);
    right = createBridgePart(parts[2]);
    // The left part is the one piece no bridge can do without. The release also drops a span,
    // right part or texture that did load.
    if (left == nullptr) {
        release();
        return false;
    }
    sectional = span != nullptr && right != nullptr;
    const PartExtents l = measurePart(*left, leftTransform);
    leftMinX = l.minX;
    leftMaxX = l.maxX;
    leftMinY = l.minY;
    leftMaxY = l.maxY;
    if (sectional) {
        const PartExtents s = measurePart(*span, spanTransform);
        const PartExtents r = measurePart(*right, rightTransform);
        spanMinX = s.minX;
        spanMaxX = s.maxX;
        rightMinX = r.minX;
        rightMaxX = r.maxX;
        // The floor of 1 keeps buildBridge from dividing by zero or by a tiny length.
        modelLength = std::max(1.0f, rightMaxX - leftMinX);
        // With a model length of 100 the slack is 5. If the span starts at x = 30, a left part
        // ending at 34 is still sectional, while one ending at 36 is not; that model keeps its
        // parts but gets exactly one span.
        const float slack = SECTION_OVERLAP * modelLength;
        if (leftMaxX > spanMinX + slack || rightMinX < spanMaxX - slack)
            sectional = false;
    } else {
        // Without both other parts the remaining edges collapse onto the left part's far edge,
        // which makes the gap between the ends 0, and the length is the left part's alone.
        spanMinX = spanMaxX = rightMinX = rightMaxX = leftMaxX;
        modelLength = std::max(1.0f, leftMaxX - leftMinX);
    }
    return true;
}

BridgeInfo bridgeGeometry(const BridgeModel& model, const Coord3D& start, const Coord3D& end, int32_t renderIndex)
{
    BridgeInfo info = roadBridgeDeck(start, end, model.leftMinY, model.leftMaxY, model.scale);
    // Set after the deck is computed, because the assignment above fills the whole structure.
    info.bridgeIndex = renderIndex;
    return info;
}

bool Y3DBridgeDecks::bridgeGeometry(const AsciiString& typeName, const Coord3D& start, const Coord3D& end,
                                    BridgeInfo& info) const
{
    BridgeModel model;
    // The deck is measured on the state 0 model, without its texture. The local model gives its
    // parts back on return, and a failed load leaves the caller's info as it was.
    if (!model.load(typeName, 0, false))
        return false;
    // The caller's index is read as an argument before info is overwritten, so it survives the
    // call. The leading :: selects the free function instead of this method.
    info = ::bridgeGeometry(model, start, end, info.bridgeIndex);
    return true;
}

// ---- buffer ----

Y3DBridgeBuffer::Y3DBridgeBuffer() : m_records(MAX_BRIDGES), m_vertices(MAX_VERTICES), m_indices(MAX_INDICES)
{
    // The arrays already have their full size from the initialiser list; later code writes by
    // position and tracks how much is used in the counts.
    clearAllBridges();
    createDeviceResources();
    m_initialized = true;
}

Y3DBridgeBuffer::~Y3DBridgeBuffer()
{
    releaseDeviceResources();
    clearAllBridges();
}

void Y3DBridgeBuffer::createDeviceResources()
{
    dropBridgeRef(m_material);
    m_material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    // With no vertices counted, drawBridges draws nothing until the arrays are rebuilt. The index
    // count is left alone, so a caller that wants updateBridges to do this calls requestRebuild
    // first.
    m_vertexCount = 0;
}

void Y3DBridgeBuffer::releaseDeviceResources()
{
    dropBridgeRef(m_material);
}

void Y3DBridgeBuffer::clearAllBridges()
{
    // Goes through all records and not just the first m_count, so no model reference outlives the
    // list. The index count of 0 makes the next updateBridges build again.
    for (Record& record : m_records) {
        record.model.release();
        record.built = false;
        record.loaded = false;
        record.visible = false;
    }
    m_count = 0;
    m_indexCount = 0;
}

void Y3DBridgeBuffer::loadBridges(const std::vector<RoadBridgePoints>& pairs, const TerrainLogic* terrainLogic)
{
    (void)terrainLogic;
    clearAllBridges();
    for (const RoadBridgePoints& pair : pairs)
        addBridge(pair.start, pair.end, pair.typeName);
}

bool Y3DBridgeBuffer::addBridge(const Coord3D& start, const Coord3D& end, const AsciiString& name)
{
    if (m_count >= MAX_BRIDGES || !m_initialized)
        return false;
    // Tested before a record is taken, so an unlisted type uses up no index. For pairs of listed,
    // unlisted and listed types, the two listed ones get indices 0 and 1.
    if (TheTerrainRoads == nullptr || TheTerrainRoads->findBridge(name) == nullptr)
        return false;
    // The count goes up before the model is loaded. A bridge whose model fails keeps its empty
    // record, and those after it keep the indices the logic expects.
    Record& record = m_records[static_cast<std::size_t>(m_count++)];
    record.start = start;
    record.end = end;
    record.name = name;
    record.visible = true;
    record.built = false;
    record.damageState = 0;
    record.indexCount = record.vertexCount = 0;
    record.loaded = record.model.load(name, 0);
    return record.loaded;
}

void Y3DBridgeBuffer::updateBridges()
{
    // A pending request or one unbuilt record is enough to rebuild everything. The built flag says
    // only that a build has included the record, even if it produced no vertices.
    m_dirty = m_rebuildRequested;
    for (int32_t i = 0; i < m_count; ++i) {
        Record& record = m_records[static_cast<std::size_t>(i)];
        if (!record.built) {
            record.built = true;
            m_dirty = true;
        }
    }
    if (m_dirty || m_indexCount == 0)
        buildBuffers();
    m_rebuildRequested = false;
}

void Y3DBridgeBuffer::buildBuffers()
{
    m_vertexCount = 0;
    m_indexCount = 0;
    for (int32_t i = 0; i < m_count; ++i)
        buildBridge(m_records[static_cast<std::size_t>(i)]);
    m_dirty = false;
}

void Y3DBridgeBuffer::buildBridge(Record& record)
{
    // The range is reset before any early return, so a bridge that cannot be built ends with zero
    // counts and is skipped when drawing.
    record.firstIndex = m_indexCount;
    record.firstVertex = m_vertexCount;
    record.indexCount = 0;
    record.vertexCount = 0;
    record.spans = 0;
    const BridgeModel& model = record.model;
    if (!record.loaded || model.left == nullptr)
        return;
    Vector3 d(record.end.x - record.start.x, record.end.y - record.start.y, record.end.z - record.start.z);
    float length = d.Length();
    if (length <= 0.0f)
        return; // two equal points: no direction to build along
    // Points closer than 1 unit are treated as 1 unit apart in the same direction: at a distance
    // of 0.5, d doubles and the bridge reaches past its end point.
    if (length < 1.0f) {
        d /= length;
        length = 1.0f;
    }
    // Horizontal and at right angles to the line: d = (30, 40, 0) gives (-0.8, 0.6, 0) before
    // scaling. A vertical line has no such direction and falls back to the y axis. Width and
    // height take the type's scale, while the length comes from stretching.
    const Vector3 across = unitOrElse(Vector3(-d.Y, d.X, 0.0f), Vector3(0.0f, 1.0f, 0.0f)) * model.scale;
    // The sine of the slope. The clamp keeps rounding from pushing it past 1, which would put a
    // negative number under the square root. A rise of 30 over a length of 50 gives 0.6 and an up
    // vector of (-0.6, 0, 0.8) before scaling.
    const float s = std::clamp(d.Z / length, -1.0f, 1.0f);
    const Vector3 up = Vector3(-s, 0.0f, std::sqrt(1.0f - s * s)) * model.scale;

    Vector3 lights[MAX_GLOBAL_LIGHTS];
    BaseHeightMapRenderObjClass::globalLightDirections(lights);
    for (Vector3& light : lights)
        light = unitOrElse(light, light);

    const auto place = [&](const MeshClass& mesh, const Matrix3D& transform, float offset, const Vector3& along) {
        return placePart(record, mesh, transform, offset, along, across, up, lights);
    };
    if (model.span == nullptr) {
        // The offset moves the model's left edge to 0 and the division makes its full length equal
        // d. With x from -10 to 40, the vertex at -10 lands on the start point and the one at 40
        // becomes 50 / 50, the end point.
        place(*model.left, model.leftTransform, -model.leftMinX, d / model.modelLength);
        return;
    }
    // The gap between the two end parts, which is also the step from one span to the next.
    const float w = model.rightMinX - model.leftMaxX;
    int32_t spans = 1;
    if (model.sectional && w > 0.0f) {
        // Takes the length of the two ends off and rounds the rest to the nearest number of spans.
        // For a model length of 100, a gap of 40 and a bridge of 250, that is floor((250 - 60 +
        // 20) / 40) = 5.
        const double fit = std::floor((static_cast<double>(length) - (model.modelLength - w) + w / 2.0) / w);
        // The spans must fit the shared buffer's room; a model that cannot is stretched whole.
        const int32_t spanVertices =
            model.span->Peek_Model() != nullptr ? model.span->Peek_Model()->Get_Vertex_Count() : 0;
        // Worked out in double and compared before the conversion, so a huge count never reaches
        // the int32_t cast; the 1e9 keeps that true for a span without vertices. A span of 500
        // vertices gives 23.996, so 23 pass and 24 do not.
        const double room = spanVertices > 0 ? static_cast<double>(VERTEX_ROOM) / spanVertices : 1e9;
        if (fit > room) {
            logText(LogCategory::Client, LogLevel::Warn,
                    std::string("Bridge ") + record.name.str() + ": " + std::to_string(static_cast<long long>(fit)) +
                        " spans do not fit the bridge buffer; the model is stretched whole");
            spans = 1;
        } else {
            // A short bridge can have no span at all: a length of 30 in the example above gives
            // floor(-0.25) = -1, raised to 0.
            spans = static_cast<int32_t>(std::max(0.0, fit));
        }
    }
    // Stretches or squeezes the assembled model to end exactly on the end point. Five spans with a
    // gap of 40 make 4 * 40 + 100 = 260 model units, squeezed onto 250. With 0 spans it is 100 -
    // 40 = 60, just the two ends.
    const Vector3 along = d / (static_cast<float>(spans - 1) * w + model.modelLength);
    if (!place(*model.left, model.leftTransform, -model.leftMinX, along))
        return;
    for (int32_t i = 0; i < spans; ++i) {
        // Each span sits one gap further along. When one does not fit, the pieces already placed
        // stay and the rest of the bridge is left off.
        if (!place(*model.span, model.spanTransform, static_cast<float>(i) * w - model.leftMinX, along))
            return;
        ++record.spans;
    }
    // The model already has room for one span, so the right end moves by one step fewer than the
    // spans: 160 for five spans, and -40 for none, which closes the gap.
    if (model.right != nullptr)
        place(*model.right, model.rightTransform, static_cast<float>(spans - 1) * w - model.leftMinX, along);
}

// False means only that the shared arrays are full, which makes buildBridge stop. A part that is
// skipped for its own data returns true, so the bridge's other parts are still placed.
bool Y3DBridgeBuffer::placePart(Record& record, const MeshClass& mesh, const Matrix3D& transform, float offsetX,
                                const Vector3& along, const Vector3& across, const Vector3& up,
                                const Vector3* lightDirections)
{
    MeshModelClass* model = mesh.Peek_Model();
    if (model == nullptr)
        return true;
    const int32_t vertexCount = model->Get_Vertex_Count();
    const int32_t triangleCount = model->Get_Polygon_Count();
    // Tested for the whole part before anything is written, so the arrays never hold half a part.
    if (m_vertexCount + vertexCount >= VERTEX_ROOM || m_indexCount + 3 * triangleCount >= INDEX_ROOM)
        return false;
    const Vector3i16* triangles = model->Get_Polygon_Array();
    // A triangle naming a vertex the part does not have would reach past the part: the part is left out.
    for (int32_t t = 0; t < triangleCount; ++t)
        for (const int32_t corner : {int32_t(triangles[t].I), int32_t(triangles[t].J), int32_t(triangles[t].K)})
            if (corner < 0 || corner >= vertexCount)
                return true;
    const Vector3* points = model->Get_Vertex_Array();
    const Vector3* normals = model->Get_Vertex_Normal_Array();
    const MeshMatDescClass* desc = model->Peek_Default_Description();
    const Vector2* uvs = desc != nullptr ? desc->Get_UV_Array(0, 0) : nullptr;
    const Vector3 start(record.start.x, record.start.y, record.start.z);
    const int32_t base = m_vertexCount;
    for (int32_t i = 0; i < vertexCount; ++i) {
        // The offset is added in model units after the part's own transform and before the
        // stretch, so all parts share one x axis from the bridge's start. Only then do the three
        // axis vectors carry the point into the world.
        Vector3 p = transform * points[i];
        p.X += offsetX;
        const Vector3 position = start + along * p.X + across * p.Y + up * p.Z;
        Vector3 normal(0.0f, 0.0f, 1.0f);
        if (normals != nullptr) {
            // Normals are rotated but not moved, then sent through the same axes as the positions.
            // Those axes are not unit length, hence the normalising; a zero result falls back to
            // straight up.
            const Vector3 n = transform.Rotate_Vector(normals[i]);
            normal = unitOrElse(along * n.X + across * n.Y + up * n.Z, normal);
        }
        Vertex& out = m_vertices[static_cast<std::size_t>(base + i)];
        out.x = position.X;
        out.y = position.Y;
        out.z = position.Z;
        // Light is baked into the vertex colour at build time, so new light directions show only
        // after a rebuild.
        out.diffuse = BaseHeightMapRenderObjClass::shadeVertex(position, lightDirections, normal, nullptr, 0xFF);
        out.u = uvs != nullptr ? uvs[i].X : 0.0f;
        out.v = uvs != nullptr ? uvs[i].Y : 0.0f;
    }
    for (int32_t t = 0; t < triangleCount; ++t) {
        uint16_t* out = &m_indices[static_cast<std::size_t>(m_indexCount + 3 * t)];
        // Indices are made absolute in the shared array: a triangle 0, 1, 2 of a part starting at
        // vertex 120 becomes 120, 121, 122.
        out[0] = static_cast<uint16_t>(base + triangles[t].I);
        out[1] = static_cast<uint16_t>(base + triangles[t].J);
        out[2] = static_cast<uint16_t>(base + triangles[t].K);
    }
    m_vertexCount += vertexCount;
    m_indexCount += 3 * triangleCount;
    // A record's parts are placed back to back, so its first position and these sums describe one
    // unbroken range that a single draw can cover.
    record.vertexCount += vertexCount;
    record.indexCount += 3 * triangleCount;
    return true;
}

bool Y3DBridgeBuffer::followLogic(const TerrainLogic* terrainLogic)
{
    // With no logic to follow, every record is shown and keeps its present model.
    if (terrainLogic == nullptr) {
        for (int32_t i = 0; i < m_count; ++i)
            m_records[static_cast<std::size_t>(i)].visible = true;
        return false;
    }
    // Everything is hidden first, so a record that no bridge of the logic claims below is not
    // drawn.
    for (Record& record : m_records)
        record.visible = false;
    bool changed = false;
    for (const Bridge* bridge = terrainLogic->getFirstBridge(); bridge != nullptr; bridge = bridge->getNext()) {
        const BridgeInfo& info = bridge->getInfo();
        // Landmark bridges carry no render index of their own: they are told apart by their name.
        if (info.bridgeIndex < 0 || info.bridgeIndex >= m_count)
            continue;
        Record& record = m_records[static_cast<std::size_t>(info.bridgeIndex)];
        if (!(record.name == bridge->getTemplateName()))
            continue;
        record.visible = true;
        if (info.curDamageState == record.damageState)
            continue;
        const int32_t previous = record.damageState;
        record.damageState = info.curDamageState;
        // When the new state's model does not load, the previous one is loaded again. damageState
        // keeps the new value either way, so a missing model is not tried again on each draw. If
        // both fail, the record stays but builds no geometry.
        record.loaded = record.model.load(record.name, record.damageState) || record.model.load(record.name, previous);
        changed = true;
    }
    // Done once after the loop: another model has other vertex and index counts, which shifts the
    // ranges of all records behind it.
    if (changed)
        buildBuffers();
    return changed;
}

int32_t Y3DBridgeBuffer::drawBridges(const TerrainLogic* terrainLogic, TextureClass* cloud, TextureClass* shroud)
{
    // Must come before the counts are read, since a damage change rebuilds the arrays.
    followLogic(terrainLogic);
    if (m_indexCount == 0 || m_vertexCount == 0)
        return 0;
    DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE,
                                     static_cast<uint32_t>(m_vertexCount));
    DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, static_cast<uint32_t>(m_indexCount));
    if (!vertexRange.Is_Valid() || !indexRange.Is_Valid())
        return 0;
    {
        // The inner block ends both locks before anything is drawn from the buffers.
        DynamicVBLockClass vertexLock(&vertexRange);
        DynamicIBLockClass indexLock(&indexRange);
        auto* out = reinterpret_cast<ThreeWayBlendVertex*>(vertexLock.Get_Formatted_Vertex_Array());
        uint16_t* indices = indexLock.Get_Index_Array();
        if (out == nullptr || indices == nullptr)
            return 0;
        for (int32_t i = 0; i < m_vertexCount; ++i) {
            const Vertex& v = m_vertices[static_cast<std::size_t>(i)];
            out[i] = ThreeWayBlendVertex{v.x, v.y, v.z, 0.0f, 0.0f, 1.0f, v.diffuse, v.u, v.v, 0.0f, 0.0f};
        }
        std::copy(m_indices.begin(), m_indices.begin() + m_indexCount, indices);
    }
    const auto bindBuffers = [&](uint32_t shaderWord) {
        RenderDevice::Set_Shader(ShaderClass(shaderWord));
        RenderDevice::Set_Material(m_material);
        RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
        RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    };
    const auto drawRange = [](const Record& record) {
        RenderDevice::Draw_Triangles(
            static_cast<uint16_t>(record.firstIndex), static_cast<uint16_t>(record.indexCount / 3),
            static_cast<uint16_t>(record.firstVertex), static_cast<uint16_t>(record.vertexCount));
    };
    // Used by both passes, so the shroud covers exactly the bridges drawn with their textures.
    const auto drawable = [](const Record& record) {
        return record.visible && record.built && record.vertexCount > 0 && record.indexCount > 0;
    };
    bindBuffers(SHADER_BRIDGE);
    bool cloudShader = false;
    // The cloud goes on stage 1 beside each bridge's own texture on stage 0, so it needs no extra
    // draw. Its shader is set once for the whole loop and reset after it.
    if (cloud != nullptr) {
        Y3DShaderManager::setTexture(1, cloud);
        Y3DShaderManager::setShader(BRIDGE_CLOUD_SHADER, 1);
        cloudShader = true;
    }
    int32_t drawn = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const Record& record = m_records[static_cast<std::size_t>(i)];
        if (!drawable(record))
            continue;
        RenderDevice::Set_Engine_Texture(0, record.model.texture);
        drawRange(record);
        ++drawn;
    }
    if (cloudShader)
        Y3DShaderManager::resetShader(BRIDGE_CLOUD_SHADER);
    if (shroud != nullptr) {
        // The cached state is dropped after the textured pass, and the shader, material and
        // buffers are then bound again for the shroud.
        RenderDevice::Invalidate_Cached_State();
        bindBuffers(SHADER_SHROUD);
        Y3DShaderManager::setTexture(0, shroud);
        Y3DShaderManager::setShader(BRIDGE_SHROUD_SHADER, 0);
        // Draws the same ranges a second time with the shroud texture in place of the bridges'
        // own. These draws are not counted in the result.
        for (int32_t i = 0; i < m_count; ++i)
            if (const Record& record = m_records[static_cast<std::size_t>(i)]; drawable(record))
                drawRange(record);
        Y3DShaderManager::resetShader(BRIDGE_SHROUD_SHADER);
    }
    return drawn;
}
