// The pixel core against plain per-pixel loops written the obvious way, measured in the same run:
// each conversion and rescale reports "ratio_to_plain_loop" = engine time / plain loop time, so
// above 1 the pixel core is the slower one. As measured here it is: the general blitter takes
// about 1.4 to 2 times the plain loop's time for these conversions and the 2x downscale.
// ETC2 decoding reports megapixels per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/ImageDecompression.h"

namespace
{
// Side of the square test images. It must be even, because the downscale halves it and reads whole
// 2 x 2 blocks.
const int kSize = 1024;

// A linear congruential generator with a fixed seed, so every run works on the same bytes. The
// unsigned arithmetic wraps at 2^32 by definition.
std::vector<uint8_t> MakePixels(size_t bytes)
{
    std::vector<uint8_t> pixels(bytes);
    uint32_t seed = 12345;
    for (uint8_t& p : pixels)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods. The first seed becomes 87628868, which gives the byte 5.
        p = uint8_t(seed >> 24);
    }
    return pixels;
}

double ElapsedNanoseconds(std::chrono::steady_clock::time_point start)
{
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// Times the engine call inside the benchmark loop and the plain loop as often afterwards.
template <class Engine, class Plain>
void RunAgainstPlainLoop(benchmark::State& state, Engine engine, Plain plain)
{
    // A clock of its own surrounds the loop because the plain loop runs outside the benchmark's
    // timing and needs to be measured the same way.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        engine();
        // Makes the compiler assume that memory is read here, so the pixels written by each pass
        // cannot be optimised away.
        benchmark::ClobberMemory();
    }
    const double engineTotal = ElapsedNanoseconds(start);
    // At least 1, since both totals are divided by it. The plain loop then runs just as often as
    // the engine did.
    const int64_t iterations = state.iterations() > 0 ? state.iterations() : 1;
    const std::chrono::steady_clock::time_point plainStart = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i)
    {
        plain();
        benchmark::ClobberMemory();
    }
    const double plainNanoseconds = ElapsedNanoseconds(plainStart) / double(iterations);
    const double engineNanoseconds = engineTotal / double(iterations);
    state.counters["engine_ns"] = engineNanoseconds;
    state.counters["plain_loop_ns"] = plainNanoseconds;
    state.counters["ratio_to_plain_loop"] =
        plainNanoseconds > 0.0 ? engineNanoseconds / plainNanoseconds : 0.0;
    // Counts pixels of the 1024 x 1024 image, also for the downscale, where that is the source.
    // Widening to 64 bits first keeps the product from overflowing int. The plain loop runs after
    // the benchmark loop has ended, so it does not affect this rate.
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

void BM_ConvertRGBA32ToRGB565(benchmark::State& state)
{
    std::vector<uint8_t> source = MakePixels(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> destination(size_t(kSize) * kSize * 2);
    // An ImageRef is given width, height, bytes per row, format and a pointer into the vector, so
    // the vectors must not be resized while the refs are in use.
    const ImageRef from(kSize, kSize, kSize * 4, kTexFormatRGBA32, source.data());
    const ImageRef to(kSize, kSize, kSize * 2, kTexFormatRGB565, destination.data());
    RunAgainstPlainLoop(
        state, [&] { to.BlitImage(from); },
        [&]
        {
            const uint8_t* in = source.data();
            uint8_t* out = destination.data();
            for (int i = 0; i < kSize * kSize; ++i, in += 4, out += 2)
            {
                // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: (255, 128,
                // 8) becomes 31, 32 and 1, packed as 0xFC01.
                const uint16_t v = uint16_t(((in[0] >> 3) << 11) | ((in[1] >> 2) << 5) | (in[2] >> 3));
                // Copying the two bytes avoids writing through a uint8_t pointer cast to another
                // type.
                std::memcpy(out, &v, 2);
            }
        });
}
BENCHMARK(BM_ConvertRGBA32ToRGB565);

void BM_ConvertARGB32ToRGBA32(benchmark::State& state)
{
    std::vector<uint8_t> source = MakePixels(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> destination(size_t(kSize) * kSize * 4);
    const ImageRef from(kSize, kSize, kSize * 4, kTexFormatARGB32, source.data());
    const ImageRef to(kSize, kSize, kSize * 4, kTexFormatRGBA32, destination.data());
    RunAgainstPlainLoop(
        state, [&] { to.BlitImage(from); },
        [&]
        {
            const uint8_t* in = source.data();
            uint8_t* out = destination.data();
            for (int i = 0; i < kSize * kSize; ++i, in += 4, out += 4)
            {
                // Alpha moves from first to last place: (255, 10, 20, 30) becomes (10, 20, 30,
                // 255).
                out[0] = in[1];
                out[1] = in[2];
                out[2] = in[3];
                out[3] = in[0];
            }
        });
}
BENCHMARK(BM_ConvertARGB32ToRGBA32);

// 1024 -> 512 bilinear; the plain loop samples the same positions per pixel in floating point.
void BM_BilinearDownscale2x(benchmark::State& state)
{
    std::vector<uint8_t> source = MakePixels(size_t(kSize) * kSize * 4);
    const int half = kSize / 2;
    std::vector<uint8_t> destination(size_t(half) * half * 4);
    const ImageRef from(kSize, kSize, kSize * 4, kTexFormatRGBA32, source.data());
    const ImageRef to(half, half, half * 4, kTexFormatRGBA32, destination.data());
    RunAgainstPlainLoop(
        state, [&] { to.BlitImage(from, kBlitScaleBilinear); },
        [&]
        {
            for (int y = 0; y < half; ++y)
            {
                // Maps the centre of a target row to source rows. Row 0 gives 0.5 and row 511
                // gives 1022.5, so y0 + 1 reaches at most 1023 and needs no clamping. The fraction
                // is 0.5 for every row and column, which makes each result the mean of a 2 x 2
                // block.
                const float sy = (float(y) + 0.5F) * 2.0F - 0.5F;
                const int y0 = int(sy);
                const float ty = sy - float(y0);
                for (int x = 0; x < half; ++x)
                {
                    const float sx = (float(x) + 0.5F) * 2.0F - 0.5F;
                    const int x0 = int(sx);
                    const float tx = sx - float(x0);
                    // The four neighbours: p01 is one pixel to the right, p10 one row down, and
                    // p11 both.
                    const uint8_t* p00 = &source[(size_t(y0) * kSize + x0) * 4];
                    const uint8_t* p01 = p00 + 4;
                    const uint8_t* p10 = p00 + kSize * 4;
                    const uint8_t* p11 = p10 + 4;
                    uint8_t* out = &destination[(size_t(y) * half + x) * 4];
                    for (int c = 0; c < 4; ++c)
                    {
                        // Blends horizontally in both rows, then vertically. Values 10, 20 over
                        // 30, 41 give 15 and 35.5, then 25.25, which the cast cuts to 25.
                        const float top = float(p00[c]) * (1.0F - tx) + float(p01[c]) * tx;
                        const float bottom = float(p10[c]) * (1.0F - tx) + float(p11[c]) * tx;
                        out[c] = uint8_t(top * (1.0F - ty) + bottom * ty);
                    }
                }
            }
        });
}
BENCHMARK(BM_BilinearDownscale2x);

void BM_DecodeETC2(benchmark::State& state)
{
    const int format = int(state.range(0));
    // The byte count depends on the format under test, while the decoded output takes 4 bytes a
    // pixel for each. The input is pseudo-random bytes, not an encoded picture.
    std::vector<uint8_t> level = MakePixels(size_t(ComputeImageByteSize(kSize, kSize, format)));
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        DecompressCompressedImage(format, kSize, kSize, level.data(), kSize, kSize, pixels.data());
        benchmark::ClobberMemory();
    }
    const double seconds = ElapsedNanoseconds(start) * 1e-9;
    // 100 iterations in half a second give 100 * 1048576 / 0.5 / 1e6, about 209.7. Starting from a
    // double keeps the product from overflowing.
    state.counters["megapixels_per_second"] =
        seconds > 0.0 ? double(state.iterations()) * kSize * kSize / seconds / 1e6 : 0.0;
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}
// Each Arg makes a separate run, whose format the function reads back through state.range(0).
BENCHMARK(BM_DecodeETC2)->Arg(kTexFormatETC2_RGB8)->Arg(kTexFormatETC2_RGB8_A1)->Arg(kTexFormatETC2_RGBA8);
} // namespace
