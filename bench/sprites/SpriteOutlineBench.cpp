// The tight outline of a 256 x 256 sprite whose disc has a noisy alpha edge: tracing, reduction and
// triangulation in milliseconds, and "ratio_to_pixel_pass" = that time / one pass that counts the
// opaque pixels, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/sprites/Sprite.h"
#include "Runtime/sprites/SpriteOutline.h"

namespace
{
const int kSize = 256;

// The fixed seed yields the same disc in every run, so timings compare like with like. The
// unsigned arithmetic wraps by definition.
std::vector<ColorRGBAByte> MakeNoisyDisc()
{
    std::vector<ColorRGBAByte> pixels(size_t(kSize) * kSize);
    uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top byte, 0 to 255, is scaled to the range -6 to +6.
            const float noise = float(seed >> 24) / 255.0F * 12.0F - 6.0F; // +-6 pixels at the edge
            const float distance = std::sqrt(float((x - 128) * (x - 128) + (y - 128) * (y - 128)));
            // Pixels nearer than 94 to the centre are always opaque and those at 106 or beyond
            // always clear. Between them the noise decides: at distance 97, only noise below 3
            // gives an opaque pixel.
            pixels[size_t(y) * kSize + x] = ColorRGBAByte(255, 255, 255, distance + noise < 100.0F ? 255 : 0);
        }
    return pixels;
}

double ElapsedNanoseconds(std::chrono::steady_clock::time_point start)
{
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

void BM_TightOutlineOf256NoisyDisc(benchmark::State& state)
{
    const std::vector<ColorRGBAByte> pixels = MakeNoisyDisc();
    const Rectf rect(0, 0, kSize, kSize);
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf bounds;
    Vector4f uvTransform;
    // Holds pointers to the locals above, which must outlive the loop. The same containers serve
    // every iteration.
    SpriteOutlineOutputs outputs;
    outputs.vertices = &vertices;
    outputs.indices = &indices;
    outputs.rect = &bounds;
    outputs.uvTransform = &uvTransform;

    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        GenerateSpriteOutlineFromPixels(pixels.data(), kSize, kSize, 0, 0, 100.0F, rect, Vector2f(), -1.0F, 0,
                                        true, 0, outputs);
        // Makes the compiler treat the written results as observed, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    const double outlineNanoseconds = ElapsedNanoseconds(start) / double(state.iterations());

    // One pass is short beside the clock's overhead, so 100 are timed for each outline iteration:
    // 10 iterations give 1,000 passes. They run after the state loop and stay out of the library's
    // own timing.
    const int64_t passes = state.iterations() * 100;
    int64_t opaque = 0;
    const std::chrono::steady_clock::time_point passStart = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < passes; ++i)
    {
        for (const ColorRGBAByte& pixel : pixels)
            opaque += pixel.a > 0 ? 1 : 0;
        benchmark::DoNotOptimize(opaque);
        // Memory counts as changed after each pass, so the pixels are read again instead of one
        // count being reused.
        benchmark::ClobberMemory();
    }
    const double passNanoseconds = ElapsedNanoseconds(passStart) / double(passes);

    state.counters["outline_ms"] = outlineNanoseconds / 1e6;
    state.counters["pixel_pass_ms"] = passNanoseconds / 1e6;
    // An outline of 3,000,000 ns beside a pass of 60,000 ns gives 50.
    state.counters["ratio_to_pixel_pass"] =
        passNanoseconds > 0.0 ? outlineNanoseconds / passNanoseconds : 0.0;
    // Three indices make a triangle; the count comes from what the outline loop left in the
    // vector.
    state.counters["triangles"] = double(indices.size() / 3);
}
BENCHMARK(BM_TightOutlineOf256NoisyDisc)->Unit(benchmark::kMillisecond);
} // namespace
