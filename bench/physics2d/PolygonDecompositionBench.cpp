// Polygon collider paths decomposed into convex pieces: the tessellator's triangles merged into
// pieces of at most eight vertices. A concave outline of 1 000 and 2 000 points (a star with
// alternating radii), and a self-crossing path of 200 points (a star polygon whose edges cross
// one another about 19 000 times). Target: 2 000 points well under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/physics2d/PolygonShapes2D.h"

namespace
{
std::vector<Vector2f> Star(int points)
{
    std::vector<Vector2f> path;
    for (int i = 0; i < points; ++i)
    {
        const double angle = 2.0 * M_PI * double(i) / double(points);
        const double radius = (i % 2 == 0) ? 10.0 : 7.0;
        path.push_back(Vector2f(float(radius * std::cos(angle)), float(radius * std::sin(angle))));
    }
    return path;
}

// Every vertex joined to the one 97 places on: nearly every pair of edges crosses.
std::vector<Vector2f> CrossingStar(int points)
{
    std::vector<Vector2f> path;
    for (int i = 0; i < points; ++i)
    {
        const double angle = 2.0 * M_PI * double((i * 97) % points) / double(points);
        path.push_back(Vector2f(float(10.0 * std::cos(angle)), float(10.0 * std::sin(angle))));
    }
    return path;
}

void Decompose(benchmark::State& state, const std::vector<Vector2f>& path)
{
    const std::vector<std::vector<Vector2f>> contours(1, path);
    std::vector<std::vector<Vector2f>> pieces;
    for (auto _ : state)
    {
        const bool done = DecomposeContours2D(contours, pieces);
        benchmark::DoNotOptimize(done);
    }
    state.counters["pieces"] = double(pieces.size());
}

void BM_DecomposeConcavePath(benchmark::State& state)
{
    Decompose(state, Star(int(state.range(0))));
}
BENCHMARK(BM_DecomposeConcavePath)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DecomposeSelfCrossingPath(benchmark::State& state)
{
    Decompose(state, CrossingStar(int(state.range(0))));
}
BENCHMARK(BM_DecomposeSelfCrossingPath)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace
