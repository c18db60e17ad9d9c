// PNG decode and encode of a 1024 × 1024 RGBA picture through the engine against bare libpng
// calls on the same bytes, each pair timed in the same iteration ("ratio" = engine / bare, about
// 1 when the wrapper adds nothing); and Texture2D::Apply of a 512 × 512 texture.
#include <png.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/TexturePixelCore.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
// Side of the square picture in both PNG pairs. BareDecode and BareEncode take it as the fixed
// width and height instead of reading a size from their input, so the buffers and streams given to
// them must be 1024 × 1024.
const int kSize = 1024;
typedef std::chrono::steady_clock Clock;

// The function-local static runs the lambda on the first call only, so each benchmark can call
// this first without registering the classes or installing the device twice.
void SetUpEngine()
{
    static bool s_Done = []
    {
        RegisterTextureClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        gGraphicsCaps.maxTextureSize = 4096;
        gGraphicsCaps.npotSupport = kNPOTFull;
        SetGfxDevice(new TestGfxDevice());
        return true;
    }();
    (void)s_Done;
}

Image& Picture()
{
    static Image s_Image(kSize, kSize, kTexFormatRGBA32);
    static bool s_Filled = []
    {
        // Each byte depends only on its position, so every run compresses the same picture. At y =
        // 1, i = 40 the byte is (120 + 5) ^ 1 = 124; the cast keeps the low eight bits of larger
        // results.
        for (int y = 0; y < kSize; ++y)
            for (int i = 0; i < kSize * 4; ++i)
                s_Image.GetRowPtr(y)[i] = uint8_t((i * 3 + y * 5) ^ (i >> 5));
        return true;
    }();
    (void)s_Filled;
    return s_Image;
}

// Read cursor over a byte block it doesn't own; the block must outlive the decode.
struct Reader
{
    const uint8_t* next;
    size_t left;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    Reader* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error jumps back to the setjmp in BareDecode and doesn't return, so the copy below never
    // runs past the block: with 4 bytes left, a request for 8 ends the decode.
    if (count > reader->left)
        png_error(png, "short");
    memcpy(out, reader->next, count);
    reader->next += count;
    reader->left -= count;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// The same transformations the engine asks for an RGBA picture, into a plain buffer.
void BareDecode(const DynamicArray<uint8_t>& bytes, std::vector<uint8_t>& pixels,
                std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the direct call and non-zero when libpng reports an error, so this branch
    // is the shared exit for a failure in the calls that follow.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    Reader reader = {bytes.Data(), bytes.Size()};
    png_set_read_fn(png, &reader, ReadBytes);
    png_read_info(png, info);
    // Alpha moves to the front of each pixel, RGBA to ARGB, matching the ARGB32 texture on the
    // engine side. It must be requested before png_read_update_info, which settles the row layout.
    png_set_swap_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // PNG stores the top row first while the buffer holds the bottom row first, so the row
    // pointers run backwards: row 0 goes to offset 1023 × 4096 = 4190208, the last row to offset
    // 0.
    for (int i = 0; i < kSize; ++i)
        rows[size_t(i)] = pixels.data() + size_t(kSize - 1 - i) * kSize * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

void BareEncode(const Image& image, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return;
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Mirror of the decode's row order: image row 1023 is written first and becomes the top of the
    // PNG.
    for (int row = kSize - 1; row >= 0; --row)
        png_write_row(png, image.GetRowPtr(row));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

// Turns the summed durations into means per iteration: 2 s of engine and 1 s of bare time over 100
// iterations give 20 ms, 10 ms and a ratio of 2. A bare time of zero gives ratio 0 instead of a
// division by zero.
void Report(benchmark::State& state, Clock::duration engine, Clock::duration bare)
{
    const double engineSeconds = std::chrono::duration<double>(engine).count();
    const double bareSeconds = std::chrono::duration<double>(bare).count();
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds * 1e3 / n;
    state.counters["bare_ms"] = bareSeconds * 1e3 / n;
    state.counters["ratio"] = bareSeconds > 0.0 ? engineSeconds / bareSeconds : 0.0;
}

void BM_PNGDecodeRatio(benchmark::State& state)
{
    SetUpEngine();
    DynamicArray<uint8_t> bytes;
    EncodeImageToPNG(Picture(), bytes);
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    texture->InitTexture(kSize, kSize, kTexFormatARGB32, 0, 1, 0);
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    std::vector<png_bytep> rows(kSize);
    Clock::duration engine{}, bare{};
    for (auto _ : state)
    {
        uint8_t* unused = nullptr;
        const Clock::time_point start = Clock::now();
        LoadPNGIntoTexture(*texture, bytes.Data(), bytes.Size(), false, &unused);
        const Clock::time_point middle = Clock::now();
        BareDecode(bytes, pixels, rows);
        engine += middle - start;
        bare += Clock::now() - middle;
    }
    Report(state, engine, bare);
    DeleteObject(texture);
}
BENCHMARK(BM_PNGDecodeRatio)->Unit(benchmark::kMillisecond);

void BM_PNGEncodeRatio(benchmark::State& state)
{
    SetUpEngine();
    Clock::duration engine{}, bare{};
    for (auto _ : state)
    {
        DynamicArray<uint8_t> bytes;
        std::vector<uint8_t> out;
        out.reserve(4096);
        const Clock::time_point start = Clock::now();
        EncodeImageToPNG(Picture(), bytes);
        const Clock::time_point middle = Clock::now();
        BareEncode(Picture(), out);
        engine += middle - start;
        bare += Clock::now() - middle;
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, engine, bare);
}
BENCHMARK(BM_PNGEncodeRatio)->Unit(benchmark::kMillisecond);

// Apply: mip rebuild and the upload hand-off (to a device that keeps nothing).
void BM_Texture2DApply512(benchmark::State& state)
{
    SetUpEngine();
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    // 512 halves nine times down to 1, so a full mip chain has ten levels.
    texture->InitTexture(512, 512, kTexFormatRGBA32, kTextureCreateMipMap, 1, 0);
    for (auto _ : state)
        texture->Apply(true, false);
    DeleteObject(texture);
}
BENCHMARK(BM_Texture2DApply512)->Unit(benchmark::kMillisecond);
} // namespace
