// Transform of 1M points by a 3x4 transform: the library call against a plain scalar loop over
// flat float arrays (the baseline), and the 4x4 homogeneous array transform.

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Matrix4x4.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 2^20 = 1,048,576 points, which at three floats each make 12 MiB per array.
constexpr int POINT_COUNT = 1 << 20;

// The remainders give varied input that is the same on every run, without a random generator.
// Point 1000 is (11.5, 87, 8): 1000 % 977 = 23, halved; 1000 % 613 = 387, less 300; 1000 % 31 = 8.
std::vector<Vector3> makePoints()
{
    std::vector<Vector3> points(POINT_COUNT);
    for (int i = 0; i < POINT_COUNT; ++i) {
        points[i].Set(static_cast<float>(i % 977) * 0.5f, static_cast<float>(i % 613) - 300.0f,
                      static_cast<float>(i % 31));
    }
    return points;
}

// Shared by the three benchmarks, so that they apply the same transform to the same points.
Matrix3D makeTransform()
{
    Matrix3D m;
    m.Set_Z_Rotation(0.7f, {100.0f, -50.0f, 3.0f});
    m.Rotate_X(0.2f);
    return m;
}

void BM_TransformPoints(benchmark::State& state)
{
    // Input, output and matrix are set up before the state loop, so their cost is not timed.
    const std::vector<Vector3> src = makePoints();
    std::vector<Vector3> dst(POINT_COUNT);
    const Matrix3D m = makeTransform();
    for (auto _ : state) {
        Matrix3D::Transform_Points(dst.data(), src.data(), m, POINT_COUNT);
        // Nothing reads dst afterwards; these two calls make the compiler treat the results as
        // used, so it cannot drop the work being timed.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Lets the report show points per second besides the time per pass.
    state.SetItemsProcessed(state.iterations() * POINT_COUNT);
}
BENCHMARK(BM_TransformPoints)->Unit(benchmark::kMillisecond);

// Baseline: the same arithmetic written out over raw floats, no library types.
void BM_TransformPointsScalarBaseline(benchmark::State& state)
{
    const std::vector<Vector3> points = makePoints();
    std::vector<float> src(POINT_COUNT * 3);
    for (int i = 0; i < POINT_COUNT; ++i) {
        // Packs the points as x, y, z triples: point i starts at float 3 * i, so point 2 fills
        // floats 6 to 8.
        src[i * 3] = points[i].X;
        src[i * 3 + 1] = points[i].Y;
        src[i * 3 + 2] = points[i].Z;
    }
    std::vector<float> dst(POINT_COUNT * 3);
    float m[3][4];
    const Matrix3D transform = makeTransform();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Copied into a plain array so that the timed loop does not go through the matrix
            // class.
            m[i][j] = transform[i][j];
        }
    }
    for (auto _ : state) {
        const float* in = src.data();
        float* out = dst.data();
        for (int i = 0; i < POINT_COUNT; ++i, in += 3, out += 3) {
            const float x = in[0], y = in[1], z = in[2];
            // Each output is one matrix row times (x, y, z, 1), so the fourth column is added
            // unscaled as the translation.
            out[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
            out[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
            out[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINT_COUNT);
}
BENCHMARK(BM_TransformPointsScalarBaseline)->Unit(benchmark::kMillisecond);

void BM_Matrix4x4TransformVector3Array(benchmark::State& state)
{
    const std::vector<Vector3> src = makePoints();
    // The results have four components, so a pass writes 16 MiB rather than the 12 MiB of the
    // other two benchmarks; bear this in mind when comparing times.
    std::vector<Vector4> dst(POINT_COUNT);
    const Matrix4x4 m(makeTransform());
    for (auto _ : state) {
        Matrix4x4::Transform_Vector3_Array(dst.data(), src.data(), m, POINT_COUNT);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINT_COUNT);
}
BENCHMARK(BM_Matrix4x4TransformVector3Array)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main, which runs the benchmarks registered above. It has to stand outside the unnamed
// namespace, or the program would have no entry point.
BENCHMARK_MAIN();
