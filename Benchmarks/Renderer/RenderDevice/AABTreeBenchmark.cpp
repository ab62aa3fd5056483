// Ray casts and box sweeps against a mesh of 20,000 triangles through its box tree and by testing
// every triangle. Each iteration runs the 10,000 rays and 10,000 sweeps and keeps the answers;
// the program's own main checks that both paths gave the same answers and prints the time ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BaseLib/Random.h"
#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshGeometry.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

constexpr int TRIANGLES = 20000;
constexpr int CASTS = 10000;

struct Answer {
    bool Hit = false;
    bool StartBad = false;
    float Fraction = 1.0f;
    Vector3 Normal;
    int SurfaceType = 0;
};

std::vector<Answer> treeAnswers;
std::vector<Answer> bruteAnswers;

MeshGeometryClass* Make_Mesh(bool withTree)
{
    const MeshShapeDef shape = Random_Triangle_Shape(TRIANGLES, 77, 100.0f, 2.0f);
    auto* geometry = new MeshGeometryClass();
    geometry->Reset_Geometry(TRIANGLES, int32_t(shape.Vertices.size()));
    for (size_t i = 0; i < shape.Vertices.size(); ++i)
        geometry->Get_Vertex_Array()[i] = shape.Vertices[i];
    for (size_t i = 0; i < shape.Triangles.size(); ++i) {
        geometry->Get_Polygon_Array()[i] = shape.Triangles[i];
        geometry->Get_Surface_Type_Array()[i] = shape.SurfaceTypes[i];
    }
    geometry->Compute_Bounds(nullptr);
    if (withTree)
        geometry->Generate_Culling_Tree();
    return geometry;
}

// The same rays (long segments through the mesh) and sweeps (small boxes moving a few units) for
// both paths.
struct Casts {
    std::vector<LineSegmentClass> Rays;
    std::vector<AxisBoxClass> Boxes;
    std::vector<Vector3> Moves;
};

const Casts& Make_Casts()
{
    static const Casts casts = [] {
        Casts made;
        Random_Generator random(31);
        const auto point = [&](float range) {
            return Vector3(random.Signed_Unit() * range, random.Signed_Unit() * range, random.Signed_Unit() * range);
        };
        for (int i = 0; i < CASTS; ++i) {
            made.Rays.emplace_back(point(110.0f), point(110.0f));
            made.Boxes.emplace_back(point(100.0f), Vector3(0.5f, 0.5f, 0.5f));
            made.Moves.push_back(point(8.0f));
        }
        return made;
    }();
    return casts;
}

void Run_Casts(MeshGeometryClass& mesh, std::vector<Answer>& answers)
{
    const Casts& casts = Make_Casts();
    answers.clear();
    for (int i = 0; i < CASTS; ++i) {
        CollisionResult result;
        RayCollisionQuery ray(casts.Rays[size_t(i)], &result);
        const bool hit = mesh.Cast_Ray(ray);
        answers.push_back({hit, result.StartBad, result.Fraction, result.Normal, result.SurfaceType});
    }
    for (int i = 0; i < CASTS; ++i) {
        CollisionResult result;
        AABoxCollisionTestClass sweep(casts.Boxes[size_t(i)], casts.Moves[size_t(i)], &result);
        const bool hit = mesh.Cast_AABox(sweep);
        answers.push_back({hit, result.StartBad, result.Fraction, result.Normal, result.SurfaceType});
    }
}

void BM_TreeCasts(benchmark::State& state)
{
    MeshGeometryClass* mesh = Make_Mesh(true);
    for (auto _ : state)
        Run_Casts(*mesh, treeAnswers);
    state.SetItemsProcessed(state.iterations() * 2 * CASTS);
    mesh->Release_Ref();
}
BENCHMARK(BM_TreeCasts)->Unit(benchmark::kMillisecond);

void BM_BruteForceCasts(benchmark::State& state)
{
    MeshGeometryClass* mesh = Make_Mesh(false);
    for (auto _ : state)
        Run_Casts(*mesh, bruteAnswers);
    state.SetItemsProcessed(state.iterations() * 2 * CASTS);
    mesh->Release_Ref();
}
BENCHMARK(BM_BruteForceCasts)->Unit(benchmark::kMillisecond);

// Equal answers: the same hits, start-inside flags and surface types, fractions and normals within
// a few units in the last place (the brute-force planes are normalised in double, the tree's
// normals in float).
void Print_Comparison()
{
    if (treeAnswers.size() != bruteAnswers.size() || treeAnswers.empty()) {
        std::printf("answers: not compared (a benchmark did not run)\n");
        return;
    }
    int differing = 0, hits = 0;
    for (size_t i = 0; i < treeAnswers.size(); ++i) {
        const Answer& a = treeAnswers[i];
        const Answer& b = bruteAnswers[i];
        hits += a.Hit;
        bool same = a.Hit == b.Hit && a.StartBad == b.StartBad;
        if (same && a.Hit && !a.StartBad)
            same = a.SurfaceType == b.SurfaceType && std::fabs(a.Fraction - b.Fraction) <= 1e-5f &&
                   (a.Normal - b.Normal).Length() <= 1e-5f;
        differing += !same;
    }
    std::printf("answers: %zu casts, %d hits, %d differing: %s\n", treeAnswers.size(), hits, differing,
                differing == 0 ? "equal" : "NOT EQUAL");
}

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        Print_Comparison();
        reporter.printTimeRatio("BM_TreeCasts", "BM_BruteForceCasts", 0.1);
    });
}
