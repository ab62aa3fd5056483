// Shadow decals on the recording render back end: one frame of 500 unit shadows (20 x 20 decals
// that follow a 200 x 200 height field, batched by texture) against the same 500 decals as flat
// quads (the footprint's four corners, the terrain-conforming step skipped) through the same
// buffer locks and batch. Goal: the unit shadows at most 3 x the flat quads' time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

// Must match the 25 x 20 grid that the constructor lays out with i % 25 and i / 25.
constexpr int SHADOWS = 500;
constexpr int32_t SIDE = 200;
constexpr float DECAL_SIZE = 20.0f;

// A caster that draws nothing: the shadows need only its transform, so no model work enters the
// measurement.
class Unit : public RenderObjClass {
public:
    Unit() { Set_Shown(true); }
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override {}
};

// 500 units in a 25 x 20 grid on rolling ground, each with a decal shadow, under one camera.
struct UnitField {
    RecordingBackend backend;
    GlobalData global;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
    std::unique_ptr<Y3DShadowManager> shadows;
    CameraClass* camera = new CameraClass();
    std::unique_ptr<RenderInfoClass> info;
    // The units are held by value at a fixed count. The shadows keep pointers to the elements, so
    // the vector must not grow or be reassigned while any shadow exists.
    std::vector<Unit> units = std::vector<Unit>(SHADOWS);

    UnitField()
    {
        // The back end comes first because the terrain and the shadow manager made below do their
        // device work through it.
        RenderDevice::Set_Render_Backend(&backend);
        // This is process-wide state, as are the back end and the global data pointer; the
        // destructor sets all three back.
        Device_Caps::Set_Format_Support(YY3D_FORMAT_A8R8G8B8, true);
        TheWritableGlobalData = &global;
        global.useShadowDecals = true;
        map = std::make_unique<WorldHeightMap>(SIDE, SIDE, 4);
        // The product of sine and cosine stays within -1 to 1, so heights lie between 10 and 70
        // and the conversion to a byte neither goes negative nor overflows.
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                map->setRawHeight(
                    x, y, static_cast<uint8_t>(40.0f + 30.0f * std::sin(0.1f * float(x)) * std::cos(0.13f * float(y))));
        map->setDrawSize(SIDE, SIDE);
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
        shadows = std::make_unique<Y3DShadowManager>();
        shadows->init();
        Matrix3D eye;
        // High above the middle of the grid, whose centres run from 3 to 483 in x and from 3 to
        // 383 in y.
        eye.Set_Translation(Vector3(250.0f, 200.0f, 600.0f));
        camera->Set_Transform(eye);
        info = std::make_unique<RenderInfoClass>(*camera);
        // One request serves all units. With the same texture name throughout, the decals can
        // share a batch, which is what the single draw of the flat quads is compared with.
        ShadowTypeInfo request;
        std::strcpy(request.textureName, "shadow");
        request.type = SHADOW_DECAL;
        request.sizeX = request.sizeY = DECAL_SIZE;
        for (int i = 0; i < SHADOWS; ++i) {
            Matrix3D at;
            // Unit 30 stands at (20 * 5 + 3, 20 * 1 + 3) = (103, 23) and is turned by 0.30
            // radians. The growing angle gives every footprint a different position against the
            // height cells.
            at.Set_Translation(Vector3(20.0f * float(i % 25) + 3.0f, 20.0f * float(i / 25) + 3.0f, 0.0f));
            at.Rotate_Z(0.01f * float(i));
            units[size_t(i)].Set_Transform(at);
            manager().addObjectShadow(&units[size_t(i)], &request, nullptr);
        }
    }
    // The order matters: shadows are released while their manager still exists, the render info
    // goes before the camera it was built from, and the back end is detached only after the
    // objects that used it. The map, the units and the back end itself are members and outlive
    // this body.
    ~UnitField()
    {
        // The loop ends because release() takes the shadow off the manager's list, so the next
        // call finds another one or null.
        while (Y3DProjectedShadow* shadow = manager().getFirstShadow())
            shadow->release();
        info.reset();
        camera->Release_Ref();
        shadows.reset();
        terrain->Release_Ref();
        Device_Caps::Set_Format_Support(YY3D_FORMAT_A8R8G8B8, false);
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = nullptr;
    }
    Y3DProjectedShadowManager& manager() { return *shadows->getProjectedShadowManager(); }
};

// Both benchmarks draw the same shadows of this one field, so neither pays for building it inside
// its timed loop.
UnitField& field()
{
    static UnitField shared;
    return shared;
}

void BM_FrameOfUnitShadows(benchmark::State& state)
{
    UnitField& f = field();
    for (auto _ : state) {
        // The recorded calls and locks are dropped within the timed loop, here and in the
        // flat-quad benchmark alike, so the record stays one frame long and both sides carry the
        // clearing.
        f.backend.Clear_Calls();
        f.backend.locks.clear();
        benchmark::DoNotOptimize(f.manager().drawShadows(*f.info));
    }
    // Read after the loop, so it is the figure of the last frame and not a sum over the
    // iterations.
    state.counters["vertices"] = static_cast<double>(f.manager().getFrameCounts().decalVertices);
}
BENCHMARK(BM_FrameOfUnitShadows)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The same decals as flat quads: each footprint's corners written with their coordinates into the
// same buffers (no-overwrite locks after a discard), one batch drawn.
void BM_FrameOfFlatQuads(benchmark::State& state)
{
    UnitField& f = field();
    using Vertex = Y3DProjectedShadowManager::DecalVertex;
    for (auto _ : state) {
        f.backend.Clear_Calls();
        f.backend.locks.clear();
        // These are the manager's own buffers, so both benchmarks write to the same memory through
        // the same kind of lock.
        CoreBuffer* vertices = f.manager().peekDecalVertices()->Get_Core_Buffer();
        CoreBuffer* indices = f.manager().peekDecalIndices()->Get_Core_Buffer();
        // The first quad discards the old contents of both buffers. The flag changes only after
        // that quad's index lock, so each buffer is discarded exactly once a frame; the later
        // locks promise not to touch ranges already written, which holds because each quad has its
        // own offset.
        uint32_t flags = LOCK_DISCARD;
        int32_t quads = 0;
        for (Y3DProjectedShadow* shadow = f.manager().getFirstShadow(); shadow != nullptr; shadow = shadow->getNext()) {
            const Vector3 p = shadow->getCaster()->Get_Position();
            const Matrix3D& m = shadow->getCaster()->Get_Transform();
            // The first column of the transform is the caster's x axis on the ground, (cos a, sin
            // a) for a turn by a. The decal's second axis is the perpendicular (uy, -ux), so the
            // quad turns with its unit.
            const float ux = m[0].X;
            const float uy = m[1].X;
            void* data = nullptr;
            // A failed lock ends the loop before the quad is counted, so the draw below covers
            // only quads with both vertices and indices written.
            if (RenderDevice::Lock_Vertex_Buffer(vertices, uint32_t(quads) * 4 * sizeof(Vertex), 4 * sizeof(Vertex),
                                                 &data, flags) != YY3D_OK)
                break;
            auto* v = static_cast<Vertex*>(data);
            for (int corner = 0; corner < 4; ++corner) {
                // Bit 0 of the corner number picks the side along the first axis and the u
                // coordinate, bit 1 the side along the second axis and v. For an unturned unit at
                // (3, 3) with a size of 20, corner 0 lands at (-7, 13) and corner 3 at (13, -7).
                const float s = ((corner & 1) != 0 ? 0.5f : -0.5f) * shadow->sizeX;
                const float t = ((corner & 2) != 0 ? 0.5f : -0.5f) * shadow->sizeY;
                v[corner] =
                    Vertex{p.X + s * ux + t * uy, p.Y + s * uy - t * ux,           0.1f,
                           shadow->diffuse,       (corner & 1) != 0 ? 1.0f : 0.0f, (corner & 2) != 0 ? 1.0f : 0.0f};
            }
            RenderDevice::Unlock_Vertex_Buffer(vertices);
            // Twelve bytes are the six 16-bit indices of one quad, so quad 2 starts at byte 24.
            if (RenderDevice::Lock_Index_Buffer(indices, uint32_t(quads) * 12, 12, &data, flags) != YY3D_OK)
                break;
            auto* index = static_cast<uint16_t*>(data);
            const uint16_t base = static_cast<uint16_t>(4 * quads);
            // Two triangles share the diagonal from corner 0 to corner 3 and wind the same way,
            // clockwise seen from above. Quad 2 has base 8 and gives 8, 11, 10 and 8, 9, 11.
            const uint16_t quad[6] = {base, uint16_t(base + 3), uint16_t(base + 2),
                                      base, uint16_t(base + 1), uint16_t(base + 3)};
            std::memcpy(index, quad, sizeof(quad));
            RenderDevice::Unlock_Index_Buffer(indices);
            flags = LOCK_NOOVERWRITE;
            ++quads;
        }
        RenderDevice::Set_Index_Buffer(f.manager().peekDecalIndices(), 0);
        RenderDevice::Set_Vertex_Buffer(f.manager().peekDecalVertices());
        // One draw for the whole frame: 500 quads are 1,000 triangles over 2,000 vertices. The
        // 16-bit casts and indices hold up to 16,383 quads.
        RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(2 * quads), 0, static_cast<uint16_t>(4 * quads));
        benchmark::DoNotOptimize(quads);
    }
}
BENCHMARK(BM_FrameOfFlatQuads)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        // The names end in "/repeats:3" because these two benchmarks are registered with
        // Repetitions(3); the three numbers must change together.
        reporter.printTimeRatio("BM_FrameOfUnitShadows/repeats:3", "BM_FrameOfFlatQuads/repeats:3", 3.0);
    });
}
