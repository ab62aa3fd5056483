/*
 * Draws lasers, tracers, projectile streams and ropes as line objects in the shared draw scene.
 * Lasers and streams fetch their points on each draw from an update module found by name key,
 * while tracers and ropes are configured through their interfaces and advance themselves frame by
 * frame. Each module holds one reference to each of its lines and gives it up through the same
 * release helper. Points are tested for finiteness before they reach a laser, stream or rope line.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DLineDraws.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Line3D.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>

namespace {

// The additive preset of the laser lines and the alpha preset of the stream lines.
constexpr uint32_t LASER_SHADER = 0x94433;
constexpr uint32_t STREAM_SHADER = 0x94033;

bool finite(const Vector3& point)
{
    return std::isfinite(point.X) && std::isfinite(point.Y) && std::isfinite(point.Z);
}

Vector3 vectorOf(const Coord3D& point)
{
    return Vector3(point.x, point.y, point.z);
}

// Tracer and rope hold back their per-frame steps while this is true, so their speeds do not
// depend on how many extra frames are rendered. Without a game client each frame counts as a full
// one.
bool renderOnlyFrame()
{
    return TheGameClient != nullptr && TheGameClient->isRenderOnlyFrame();
}

void addToScene(RenderObjClass& object)
{
    if (TheDrawModuleScene != nullptr)
        TheDrawModuleScene->Add_Render_Object(&object);
}

// Clears the caller's pointer as well, so releasing the same slot twice does nothing the second
// time.
template <class T>
void releaseLine(T*& line)
{
    if (line == nullptr)
        return;
    line->Remove_From_Scene();
    line->Release_Ref();
    line = nullptr;
}

// The texture comes with a reference that the draw module must release in its destructor. The load
// is requested here, ahead of the first draw.
TextureClass* loadTexture(const AsciiString& name)
{
    if (name.isEmpty() || TheAssetManager == nullptr)
        return nullptr;
    TextureClass* texture = TheAssetManager->Get_Texture(name.str());
    if (texture != nullptr)
        texture->Request_Load();
    return texture;
}

// Reads an unsigned count and keeps it within 1..maximum (userData).
void parseBoundedCount(INI& ini, void* instance, void* store, const void* userData)
{
    INI::parseUnsignedInt(ini, instance, store, nullptr);
    uint32_t& value = *static_cast<uint32_t*>(store);
    // userData carries the maximum itself, cast to a pointer, and not an address. With a maximum
    // of 16, a count of 0 becomes 1 and 40 becomes 16.
    value = std::clamp<uint32_t>(value, 1u, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData)));
}

// Splits a packed colour with alpha in the top byte, then red, green and blue. 0x80FF0000 gives
// alpha 128/255, about 0.5, and the colour (1, 0, 0).
Vector3 colourFraction(Color colour, float& alpha)
{
    alpha = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
    return Vector3(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f);
}

} // namespace

// ---- Y3DLaserDraw.

void Y3DLaserDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    using D = Y3DLaserDrawModuleData;
    // The row of nulls ends the table and must stay last. The two counts pass their upper bound as
    // user data, and both lifetimes are written in milliseconds but stored as frames.
    static const FieldParse table[] = {
        {"NumBeams", parseBoundedCount, reinterpret_cast<const void*>(uintptr_t{MAX_BEAMS}),
         MODULE_DATA_OFFSET(D, numBeams)},
        {"InnerBeamWidth", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, innerBeamWidth)},
        {"OuterBeamWidth", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, outerBeamWidth)},
        {"InnerColor", INI::parseColorInt, nullptr, MODULE_DATA_OFFSET(D, innerColor)},
        {"OuterColor", INI::parseColorInt, nullptr, MODULE_DATA_OFFSET(D, outerColor)},
        {"MaxIntensityLifetime", INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, maxIntensityFrames)},
        {"FadeLifetime", INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, fadeFrames)},
        {"Texture", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, textureName)},
        {"ScrollRate", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scrollRate)},
        {"Tile", INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, tile)},
        {"Segments", parseBoundedCount, reinterpret_cast<const void*>(uintptr_t{MAX_SEGMENTS}),
         MODULE_DATA_OFFSET(D, segments)},
        {"ArcHeight", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, arcHeight)},
        {"SegmentOverlapRatio", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, segmentOverlapRatio)},
        {"TilingScalar", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, tilingScalar)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Makes all lines at once, hidden, for the whole life of the module. Later draws change only their
// colour, texture offset, tiling, width and points.
Y3DLaserDraw::Y3DLaserDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData)
{
    const Y3DLaserDrawModuleData& data = getData();
    m_texture = loadTexture(data.textureName);
    if (m_texture != nullptr) {
        SurfaceClass::SurfaceDescription level;
        m_texture->Get_Level_Description(level, 0);
        // A level without width or height leaves the aspect at 1, which also avoids a division by
        // zero.
        if (level.Width > 0 && level.Height > 0)
            m_textureAspect = static_cast<float>(level.Width) / static_cast<float>(level.Height);
    }
    float innerAlpha = 0.0f;
    float outerAlpha = 0.0f;
    const Vector3 inner = colourFraction(data.innerColor, innerAlpha);
    const Vector3 outer = colourFraction(data.outerColor, outerAlpha);
    const uint32_t beams = std::max(1u, data.numBeams);
    const uint32_t segments = std::max(1u, data.segments);
    // Both vectors share one index, beam + segment * beams, so they must keep the same size and
    // order.
    m_lines.assign(static_cast<std::size_t>(beams) * segments, nullptr);
    m_baseColours.assign(m_lines.size(), Vector3(0.0f, 0.0f, 0.0f));
    // Within a segment the beams are made from the outermost down to index 0, so the innermost one
    // joins the scene last.
    for (uint32_t s = 0; s < segments; ++s)
        for (uint32_t b = beams; b-- > 0;) {
            Vector3 colour = inner * innerAlpha;
            // A single beam takes the inner colour times its alpha. Several beams start at the
            // plain inner colour and move towards the outer one by t times the inner alpha: with
            // three beams and an alpha of 0.5 they go 0, 0.25 and 0.5 of the way.
            if (beams > 1) {
                const float t = static_cast<float>(b) / static_cast<float>(beams - 1);
                colour = inner + (outer - inner) * (t * innerAlpha);
            }
            const std::size_t index = b + static_cast<std::size_t>(s) * beams;
            auto* line = new SegmentedLineClass;
            line->Set_Texture(m_texture);
            line->Set_Shader(ShaderClass(LASER_SHADER));
            line->Set_Width(beamWidth(b));
            line->Set_Color(colour);
            // The line must not scroll by itself, because doDrawModule sets the offset from the
            // clock.
            line->Set_UV_Offset_Rate(0.0f, 0.0f);
            if (m_texture != nullptr)
                line->Set_Texture_Mapping_Mode(LineStripRendererClass::LINE_MAP_BOTH);
            m_baseColours[index] = colour;
            m_lines[index] = line;
            addToScene(*line);
            // The line has no points yet; the first draw with finite end points shows it.
            line->Set_Shown(false);
        }
}

Y3DLaserDraw::~Y3DLaserDraw()
{
    for (SegmentedLineClass*& line : m_lines)
        releaseLine(line);
    if (m_texture != nullptr)
        m_texture->Release_Ref();
}

// Widths run evenly from inner to outer: three beams from 1 to 5 are 1, 3 and 5 wide. The early
// return for one beam also keeps the division below from being by zero.
float Y3DLaserDraw::beamWidth(uint32_t beam) const
{
    const Y3DLaserDrawModuleData& data = getData();
    if (data.numBeams <= 1)
        return data.innerBeamWidth;
    const float t = static_cast<float>(beam) / static_cast<float>(data.numBeams - 1);
    return data.innerBeamWidth + t * (data.outerBeamWidth - data.innerBeamWidth);
}

SegmentedLineClass* Y3DLaserDraw::line(uint32_t beam, uint32_t segment) const
{
    // With three beams, beam 1 of segment 2 is at index 1 + 2 * 3 = 7. An index past the end gives
    // null.
    const std::size_t index = beam + static_cast<std::size_t>(segment) * std::max(1u, getData().numBeams);
    return index < m_lines.size() ? m_lines[index] : nullptr;
}

float Y3DLaserDraw::getLaserTemplateWidth() const
{
    return getData().outerBeamWidth;
}

float Y3DLaserDraw::clampedScrollRate(float rate)
{
    const float magnitude = std::fabs(rate);
    // Both bounds are exclusive: 20 becomes 5 and -20 becomes -5, while 5, 100 and 150 pass
    // unchanged.
    if (magnitude > 5.0f && magnitude < 100.0f)
        return rate < 0.0f ? -5.0f : 5.0f;
    return rate;
}

void Y3DLaserDraw::segmentPoints(const Y3DLaserDrawModuleData& data, const Vector3& start, const Vector3& end,
                                 uint32_t segment, Vector3& p0, Vector3& p1)
{
    const uint32_t segments = std::max(1u, data.segments);
    // Without an arc, or with a single segment, the points are the beam's own ends, and neither
    // the overlap nor the ground height is applied.
    if (data.arcHeight <= 0.0f || segments <= 1) {
        p0 = start;
        p1 = end;
        return;
    }
    const Vector3 span = end - start;
    const Vector3 middle = (start + end) * 0.5f;
    const float half = span.Length() * 0.5f;
    float t0 = static_cast<float>(segment) / static_cast<float>(segments);
    float t1 = static_cast<float>(segment + 1) / static_cast<float>(segments);
    // The overlap is a share of the whole beam, not of one segment. With four segments and a ratio
    // of 0.1, segment 1 runs from 0.15 to 0.6 instead of 0.25 to 0.5. The outer ends of the first
    // and last segment are not extended, so the beam keeps its length.
    if (segment > 0)
        t0 -= data.segmentOverlapRatio;
    if (segment < segments - 1)
        t1 += data.segmentOverlapRatio;
    p0 = start + span * t0;
    p1 = start + span * t1;
    for (Vector3* point : {&p0, &p1}) {
        // The lift is a cosine of the distance to the middle: full arc height there, none at the
        // ends. On a level beam 100 long with an arc height of 10, a point at 25 lies 25 from the
        // middle, so it rises by cos(45 degrees) * 10, about 7.1. A beam of no length has no lift,
        // as half would be a zero divisor.
        if (half > 0.0f)
            point->Z += std::cos((middle - *point).Length() / half * PI * 0.5f) * data.arcHeight;
        if (TheTerrainLogic != nullptr) {
            const float floor = TheTerrainLogic->getGroundHeight(point->X, point->Y) + 2.0f;
            // Keeps the point at least 2 above the ground. The negated test is also true for a Z
            // that is not a number, which is then replaced by the floor.
            if (!(point->Z > floor))
                point->Z = floor;
        }
    }
}

// Colour and texture offset are refreshed on each draw, but widths and points only when the update
// is dirty or a rebuild is pending. A drawable without a LaserUpdate leaves the lines as they are.
void Y3DLaserDraw::doDrawModule(const Matrix3D*)
{
    static const LazyNameKey laserKey("LaserUpdate");
    const Drawable* owner = getDrawable();
    auto* update =
        owner != nullptr ? static_cast<LaserUpdate*>(owner->clientUpdateModuleByKey(laserKey.key())) : nullptr;
    if (update == nullptr)
        return;
    const Y3DLaserDrawModuleData& data = getData();

    const bool superseded = update->isDuplicateBeam();
    // Widths are set only in the rebuild below, so a change in either direction has to force one.
    if (superseded != m_superseded) {
        m_superseded = superseded;
        m_rebuild = true;
    }
    if (!m_superseded) {
        const float intensity = update->beamShare();
        // Changes of up to 0.001 are ignored to spare recolouring all lines. The new colour is
        // always taken from the base colour, so repeated changes do not build up.
        if (std::isfinite(intensity) && std::fabs(intensity - m_lastIntensity) > 0.001f) {
            m_lastIntensity = intensity;
            for (std::size_t i = 0; i < m_lines.size(); ++i)
                m_lines[i]->Set_Color(m_baseColours[i] * intensity);
        }
    }
    const float rate = clampedScrollRate(data.scrollRate);
    if (!m_superseded && rate != 0.0f) {
        // The time is in milliseconds and keeps growing, so the whole part is dropped in double
        // precision before narrowing to float. At 12500 ms a rate of 0.5 gives 6.25 and the offset
        // 0.25; a rate of -0.5 gives -6.25 and 0.75, as floor rounds down.
        const double x = static_cast<double>(YY3D::Get_Sync_Time()) * 0.001 * static_cast<double>(rate);
        const float v = static_cast<float>(x - std::floor(x));
        for (SegmentedLineClass* line : m_lines)
            line->Set_Current_UV_Offset(0.0f, v);
    }
    if (!update->isDirty() && !m_rebuild)
        return;
    const Vector3 start = vectorOf(update->startPosition());
    const Vector3 end = vectorOf(update->endPosition());
    if (!finite(start) || !finite(end))
        return; // the lines keep their points; the flags stay for a later frame
    update->clearDirty();
    m_rebuild = false;
    // The update's alpha narrows the beam; it does not change its opacity or colour.
    const float widthFactor = update->alpha();
    const uint32_t beams = std::max(1u, data.numBeams);
    for (uint32_t s = 0; s < std::max(1u, data.segments); ++s) {
        Vector3 points[2];
        segmentPoints(data, start, end, s, points[0], points[1]);
        // Only this segment is skipped; its lines keep their earlier points while the others are
        // updated.
        if (!finite(points[0]) || !finite(points[1]))
            continue;
        for (uint32_t b = beams; b-- > 0;) {
            SegmentedLineClass* line = this->line(b, s);
            const float width = beamWidth(b) * widthFactor;
            // Repeats the texture in proportion to length over width, so it is not stretched on
            // long beams: length 100, width 5, aspect 2 and scalar 1 give 40. The width test
            // guards the division.
            if (m_texture != nullptr && data.tile && width > 0.0f)
                line->Set_Texture_Tile_Factor((points[1] - points[0]).Length() / width * m_textureAspect *
                                              data.tilingScalar);
            // A superseded laser stays shown but with no width, so the next rebuild can bring it
            // back by setting the width alone.
            line->Set_Width(m_superseded ? 0.0f : width);
            line->Set_Points(2, points);
            line->Set_Shown(true);
        }
    }
}

void Y3DLaserDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawModule>(this, xfer);
}

// ---- Y3DTracerDraw.

Y3DTracerDraw::Y3DTracerDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData) {}

Y3DTracerDraw::~Y3DTracerDraw()
{
    releaseLine(m_line);
}

// May be called before or after the first draw. The values are kept for the line that doDrawModule
// makes, and a line that exists is changed at once. The line runs from the origin along its own x
// axis, and its transform puts it into the world.
void Y3DTracerDraw::setTracerParms(float speed, float length, float width, const RGBColor& colour, float opacity)
{
    m_speed = speed;
    m_length = length;
    m_width = width;
    m_colour = colour;
    m_opacity = opacity;
    if (m_line == nullptr)
        return;
    m_line->Reset(Vector3(0.0f, 0.0f, 0.0f), Vector3(length, 0.0f, 0.0f), width);
    m_line->Set_Color(colour.red, colour.green, colour.blue);
    m_line->Set_Opacity(opacity);
    if (getDrawable() != nullptr)
        m_line->Set_Transform(*getDrawable()->getTransformMatrix());
}

void Y3DTracerDraw::reactToTransformChange(const Matrix3D*, const Coord3D*, float)
{
    // This replaces the line's transform, so the distance flown since the last change is given up
    // and the flight goes on from the drawable's new place.
    if (m_line != nullptr && getDrawable() != nullptr)
        m_line->Set_Transform(*getDrawable()->getTransformMatrix());
}

void Y3DTracerDraw::doDrawModule(const Matrix3D* transform)
{
    const Drawable* owner = getDrawable();
    // The line is made on the first draw, by which time the parameters have usually been set. The
    // transform passed in goes before the drawable's own.
    if (m_line == nullptr) {
        m_line = new Line3DClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(m_length, 0.0f, 0.0f), m_width, m_colour.red,
                                 m_colour.green, m_colour.blue, m_opacity);
        addToScene(*m_line);
        if (transform != nullptr)
            m_line->Set_Transform(*transform);
        else if (owner != nullptr)
            m_line->Set_Transform(*owner->getTransformMatrix());
    }
    const bool interpolated = renderOnlyFrame();
    if (owner != nullptr && owner->expirationFrame() != 0) {
        if (!interpolated) {
            const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
            const uint32_t expiry = owner->expirationFrame();
            const float framesLeft = expiry > now ? static_cast<float>(expiry - now) : 1.0f;
            // Taking away opacity / framesLeft makes the fade linear: from 1 with four frames left
            // it goes 0.75, 0.5, 0.25, 0. At or past the expiry frame framesLeft is 1, so the
            // opacity drops to 0 and the division stays valid.
            m_opacity -= m_opacity / framesLeft;
        }
        m_line->Set_Opacity(m_opacity);
    }
    if (m_speed != 0.0f && !interpolated) {
        // Moves on from the line's own transform, not the drawable's, so the flight adds up from
        // frame to frame.
        Matrix3D moved = m_line->Get_Transform();
        moved.Set_Translation(moved.Get_Translation() + moved.Get_X_Vector() * m_speed);
        m_line->Set_Transform(moved);
    }
}

void Y3DTracerDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawModule>(this, xfer);
}

// ---- Y3DProjectileStreamDraw.

void Y3DProjectileStreamDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    using D = Y3DProjectileStreamDrawModuleData;
    // MaxSegments is not bounded here; zero or a negative value means no limit in streamRuns.
    static const FieldParse table[] = {
        {"Texture", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, textureName)},
        {"Width", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, width)},
        {"TileFactor", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, tileFactor)},
        {"ScrollRate", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scrollRate)},
        {"MaxSegments", INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, maxSegments)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

Y3DProjectileStreamDraw::Y3DProjectileStreamDraw(Thing* thing, const ModuleData* moduleData)
    : DrawModule(thing, moduleData), m_texture(loadTexture(getData().textureName))
{}

Y3DProjectileStreamDraw::~Y3DProjectileStreamDraw()
{
    for (SegmentedLineClass*& line : m_lines)
        releaseLine(line);
    if (m_texture != nullptr)
        m_texture->Release_Ref();
}

std::vector<std::vector<Vector3>> Y3DProjectileStreamDraw::streamRuns(const std::vector<Coord3D>& points,
                                                                      int32_t maxSegments)
{
    const std::size_t count = std::min<std::size_t>(points.size(), ProjectileStreamUpdate::STREAM_SIZE);
    std::size_t first = 0;
    // Keeps the newest end of the list. The limit counts points: with ten points and a maximum of
    // 4, first is 6 and points 6 to 9 remain.
    if (maxSegments > 0 && count >= static_cast<std::size_t>(maxSegments))
        first = count - static_cast<std::size_t>(maxSegments);
    std::vector<std::vector<Vector3>> runs;
    std::vector<Vector3> run;
    const auto endRun = [&runs, &run]() {
        // A line needs two points, so a lone point between gaps is dropped. The list A, B, zero,
        // C, zero, D, E gives the runs A-B and D-E.
        if (run.size() >= 2)
            runs.push_back(run);
        run.clear();
    };
    for (std::size_t i = first; i < count; ++i) {
        const Coord3D& point = points[i];
        if (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f)
            endRun();
        else
            run.push_back(vectorOf(point));
    }
    // The last run has no zero point after it, so it must be closed here.
    endRun();
    return runs;
}

// Lines are matched to runs by position only, so a line may show a different run on the next
// frame. That works because all lines share the same texture, width and scroll rate.
void Y3DProjectileStreamDraw::showRuns(const std::vector<std::vector<Vector3>>& runs)
{
    const Y3DProjectileStreamDrawModuleData& data = getData();
    std::size_t used = 0;
    for (const std::vector<Vector3>& run : runs) {
        // Runs beyond MAX_LINES are not drawn.
        if (used >= static_cast<std::size_t>(MAX_LINES))
            break;
        const int32_t count = static_cast<int32_t>(run.size());
        if (used < m_lines.size()) {
            m_lines[used]->Set_Points(count, run.data());
        } else {
            auto* line = new SegmentedLineClass;
            line->Set_Points(count, run.data());
            line->Set_Texture(m_texture);
            line->Set_Shader(ShaderClass(STREAM_SHADER));
            line->Set_Width(data.width);
            line->Set_Texture_Mapping_Mode(LineStripRendererClass::LINE_MAP_BOTH);
            line->Set_Texture_Tile_Factor(data.tileFactor);
            line->Set_UV_Offset_Rate(0.0f, data.scrollRate);
            addToScene(*line);
            m_lines.push_back(line);
        }
        ++used;
    }
    // Surplus lines go from the back, so the lines just given points keep their places. With no
    // runs, all lines are dropped.
    while (m_lines.size() > used) {
        releaseLine(m_lines.back());
        m_lines.pop_back();
    }
}

// Goes from the drawable to its object and on to that object's stream update, whose points are cut
// into runs and shown. If a link is missing, the lines stay as they are.
void Y3DProjectileStreamDraw::doDrawModule(const Matrix3D*)
{
    static const LazyNameKey streamKey("ProjectileStreamUpdate");
    const Drawable* owner = getDrawable();
    const Object* object = owner != nullptr ? owner->getObject() : nullptr;
    const auto* stream = object != nullptr
                             ? static_cast<const ProjectileStreamUpdate*>(object->findModuleByNameKey(streamKey.key()))
                             : nullptr;
    if (stream == nullptr)
        return;
    std::vector<Coord3D> points;
    stream->getAllPoints(points);
    for (const Coord3D& point : points)
        if (!finite(vectorOf(point)))
            return; // the lines keep the previous points
    showRuns(streamRuns(points, getData().maxSegments));
}

// Obscured lines leave the scene but stay owned, so they can return unchanged. The scene test
// keeps repeated calls from adding or removing a line twice.
void Y3DProjectileStreamDraw::setFullyObscuredByShroud(bool obscured)
{
    for (SegmentedLineClass* line : m_lines) {
        if (obscured && line->Is_In_Scene())
            line->Remove_From_Scene();
        else if (!obscured && !line->Is_In_Scene())
            addToScene(*line);
    }
}

void Y3DProjectileStreamDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawModule>(this, xfer);
}

// ---- Y3DRopeDraw.

Y3DRopeDraw::Y3DRopeDraw(Thing* thing, const ModuleData* moduleData) : DrawModule(thing, moduleData) {}

Y3DRopeDraw::~Y3DRopeDraw()
{
    destroySegments();
}

void Y3DRopeDraw::initRopeParms(float length, float width, const RGBColor& colour, float wobbleLength,
                                float wobbleAmplitude, float wobbleRate)
{
    // A length that is not finite, or is below 1, becomes 1. The wobble length is then held
    // between MIN_WOBBLE_LENGTH and the rope length, so the rope length must be set first: for a
    // rope of 50, a wobble length of 200 becomes 50.
    m_ropeLength = std::isfinite(length) ? std::max(1.0f, length) : 1.0f;
    m_width = width;
    m_colour = colour;
    m_curLength = 0.0f;
    m_wobbleLength =
        std::max(MIN_WOBBLE_LENGTH, std::min(m_ropeLength, std::isfinite(wobbleLength) ? wobbleLength : m_ropeLength));
    m_wobbleAmplitude = wobbleAmplitude;
    m_wobbleRate = wobbleRate;
    m_drop = 0.0f;
    // buildSegments appends, so the old segments have to go first.
    destroySegments();
    buildSegments();
}

void Y3DRopeDraw::setRopeSpeed(float speed, float maxSpeed, float acceleration)
{
    m_dropSpeed = speed;
    m_maxDropSpeed = maxSpeed;
    m_dropAcceleration = acceleration;
}

// One segment per started wobble length: 50 / 20 gives 3. The negated test sends a count that is
// not a number to 1, and the limit is applied before the cast, so a huge count cannot overflow the
// integer.
int32_t Y3DRopeDraw::segmentCount() const
{
    const float wobble = std::max(MIN_WOBBLE_LENGTH, m_wobbleLength);
    const float count = std::ceil(m_ropeLength / wobble);
    if (!(count >= 1.0f))
        return 1;
    return count > static_cast<float>(MAX_SEGMENTS) ? MAX_SEGMENTS : static_cast<int32_t>(count);
}

void Y3DRopeDraw::destroySegments()
{
    for (Segment& segment : m_segments) {
        releaseLine(segment.inner);
        releaseLine(segment.outer);
    }
    // An empty list is the sign for doDrawModule to build the segments again.
    m_segments.clear();
}

void Y3DRopeDraw::buildSegments()
{
    const int32_t count = segmentCount();
    const float length = m_ropeLength / static_cast<float>(count);
    const Drawable* owner = getDrawable();
    const Coord3D position = owner != nullptr ? *owner->getPosition() : Coord3D{};
    Vector3 start(position.x, position.y, position.z);
    m_segments.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Each segment gets its own random sideways direction, kept as cosine and sine so that
        // drawing needs no further trigonometry per segment.
        const float angle = getClientRandomReal(0.0f, TWO_PI);
        const Vector3 end(start.X, start.Y, start.Z + length);
        Segment segment;
        segment.wobbleCos = std::cos(angle);
        segment.wobbleSin = std::sin(angle);
        // Two lines make up a piece: an opaque core of half the width inside a half transparent
        // line of full width. The points given here are provisional, as doDrawModule resets them.
        segment.inner = new Line3DClass(start, end, m_width * 0.5f, m_colour.red, m_colour.green, m_colour.blue, 1.0f);
        segment.outer = new Line3DClass(start, end, m_width, m_colour.red, m_colour.green, m_colour.blue, 0.5f);
        addToScene(*segment.inner);
        addToScene(*segment.outer);
        m_segments.push_back(segment);
        start = end;
    }
}

void Y3DRopeDraw::doDrawModule(const Matrix3D*)
{
    // Happens after a load, or when the rope is drawn before initRopeParms. At least one segment
    // is made, so the division by the count below is valid.
    if (m_segments.empty())
        buildSegments();
    const Drawable* owner = getDrawable();
    const Coord3D position = owner != nullptr ? *owner->getPosition() : Coord3D{};
    const float wobble = m_wobbleAmplitude * std::sin(m_wobbleAngle);
    // The length let out so far is shared evenly: 30 over three segments gives steps of 10.
    const float step = m_curLength / static_cast<float>(m_segments.size());
    Vector3 start(position.x, position.y, position.z + m_drop);
    bool pointsFinite = finite(start) && std::isfinite(step) && std::isfinite(wobble);
    for (const Segment& segment : m_segments) {
        if (!pointsFinite)
            break;
        // The sideways offset is taken from the drawable's position and not from the previous
        // joint, so the sway does not add up along the rope. Each end becomes the next start,
        // which keeps the pieces joined.
        const Vector3 end(position.x + wobble * segment.wobbleCos, position.y + wobble * segment.wobbleSin,
                          start.Z - step);
        segment.inner->Reset(start, end);
        segment.outer->Reset(start, end);
        start = end;
    }
    // Only the drawing above runs on such a frame; wobble and drop must not advance.
    if (renderOnlyFrame())
        return;
    // A step that would leave the finite range keeps the value it had (the rope stays drawable and
    // its save loadable).
    const auto keepFinite = [](float& value, float next) {
        if (std::isfinite(next))
            value = next;
    };
    keepFinite(m_wobbleAngle, m_wobbleAngle + m_wobbleRate);
    if (m_wobbleAngle > TWO_PI)
        m_wobbleAngle -= TWO_PI;
    // The drop moves by the old speed before the speed changes. From rest with an acceleration of
    // -1 and a maximum of 3, the drop goes 0, -1, -3, -6, -9.
    keepFinite(m_drop, m_drop + m_dropSpeed);
    keepFinite(m_dropSpeed, m_dropSpeed + m_dropAcceleration);
    // The absolute values keep the lower bound at or below the upper one, as std::clamp requires,
    // even for a negative maximum.
    m_dropSpeed = std::clamp(m_dropSpeed, -std::fabs(m_maxDropSpeed), std::fabs(m_maxDropSpeed));
}

void Y3DRopeDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawModule>(this, xfer);
    // The order of this list is the order in the save, so moving an entry would make existing
    // saves load wrongly.
    float* const values[] = {&m_curLength,        &m_ropeLength,   &m_width,           &m_colour.red,
                             &m_colour.green,     &m_colour.blue,  &m_dropSpeed,       &m_maxDropSpeed,
                             &m_dropAcceleration, &m_wobbleLength, &m_wobbleAmplitude, &m_wobbleRate,
                             &m_wobbleAngle,      &m_drop};
    for (float* value : values)
        xfer.xferReal(*value);
    if (xfer.mode() != XFER_MODE_LOAD)
        return;
    // Runs on load only. A bad value is refused before it can reach the segment count or the
    // lines.
    for (const float* value : values)
        if (!std::isfinite(*value))
            throw XFER_STATUS_BAD_VALUE;
    // The segment count comes from these two (at most MAX_SEGMENTS pieces of at least
    // MIN_WOBBLE_LENGTH); a rope shorter than 1 is no rope initRopeParms makes.
    if (m_ropeLength < 1.0f || m_wobbleLength < MIN_WOBBLE_LENGTH)
        throw XFER_STATUS_BAD_VALUE;
    // The old pieces were cut for the parameters held before the load.
    destroySegments();
}
