// Rasterizing and caching the 95 printable ASCII glyphs at size 16 from a cold cache and laying out
// a 1000-character TextMesh, in milliseconds; warm glyph lookups per second against a plain
// std::unordered_map lookup timed in the same iteration ("ratio" = font lookup / map lookup).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "Host/gl/GLContext.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/text/TextClasses.h"
#include "Runtime/text/TextMesh.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/support/BenchClassTable.h"

namespace
{
// Every benchmark here calls this first. The work sits in a static's initialiser, so one context,
// device and class table serve the whole process.
void EnsureSetUp()
{
    // Static so that the GL context stays alive after set-up, for as long as the device created on
    // it is in use.
    static std::unique_ptr<GLContext> s_Context;
    static const bool s_Done = []
    {
        GLContextSettings settings;
        settings.apiLevel = 3;
        settings.width = settings.height = 16;
        // The context comes first because the GLES device is created on it, and the classes are
        // registered before the class table is started.
        s_Context.reset(GLContext::Create(settings));
        InstallGLESPlatformDeviceFactory();
        InitializeGfxDevice();
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterMeshClasses();
        RegisterCameraClasses();
        RegisterTextClasses();
        StartBenchClassTable();
        return true;
    }();
    (void)s_Done;
}

// Returns a dynamic font at size 16 with an empty texture of its own to fill. A new font per
// benchmark keeps glyphs cached by one from warming another.
Font* NewFont()
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
    font->Reset();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(16);
    // Opened as binary so that the bytes arrive unchanged. If the file cannot be opened, the
    // iterators meet at once and the font data is empty.
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font->GetFontData().assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    texture->Reset();
    font->SetTexture(texture);
    // Called last, when the size, the font file's bytes and the texture are all in place.
    font->OnLoaded(1);
    return font;
}

// Codes 32 to 126, from space to tilde: 127 - 32 = 95 characters. The excluded 127 is the delete
// control code.
std::vector<uint16_t> PrintableAscii()
{
    std::vector<uint16_t> text;
    for (uint16_t c = 32; c < 127; ++c)
        text.push_back(c);
    return text;
}

void BM_CacheAsciiColdAtSize16(benchmark::State& state)
{
    EnsureSetUp();
    Font* font = NewFont();
    const std::vector<uint16_t> text = PrintableAscii();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Empties the cache before each pass while the clock is stopped, so every iteration starts
        // cold and the rebuild itself is not counted.
        font->RebuildDynamicFontTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(font->CacheCharactersForText(text.data(), int(text.size()), 16, 0, {}));
    }
}
BENCHMARK(BM_CacheAsciiColdAtSize16)->Unit(benchmark::kMillisecond);

void BM_TextMeshLayout1000Characters(benchmark::State& state)
{
    EnsureSetUp();
    Font* font = NewFont();
    // The trailing nullptr ends the variable-length list of component names.
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Text", "Transform", "TextMesh", nullptr);
    TextMesh* text =
        static_cast<TextMesh*>(gameObject->FindComponentOfExactClass(TextMesh::GetClassIDStatic()));
    text->SetFont(font);
    core::string a, b;
    for (int i = 0; i < 1000; ++i)
    {
        // Both strings run through the alphabet again every 26 characters, so i = 27 adds 'b' to
        // one and 'B' to the other. They have equal length but share no character.
        a += char('a' + i % 26);
        b += char('A' + i % 26);
    }
    bool flip = false;
    for (auto _ : state)
    {
        // Alternating the two strings means that no call sets the text already in place, so each
        // iteration brings a real change.
        text->SetText(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_TextMeshLayout1000Characters)->Unit(benchmark::kMillisecond);

void BM_WarmGlyphLookupAgainstHashMap(benchmark::State& state)
{
    EnsureSetUp();
    Font* font = NewFont();
    const std::vector<uint16_t> text = PrintableAscii();
    // Caches the glyphs at size 20 before timing begins. The lookups below must ask for the same
    // size and style, or they would measure misses instead of hits.
    font->CacheCharactersForText(text.data(), int(text.size()), 20, 0, {});
    std::unordered_map<uint32_t, CharacterInfo> map;
    // Keyed by character code alone, so the map does a simpler job than the font, whose lookup
    // also takes size and style.
    for (const CharacterInfo& info : font->GetCharacterRects())
        map[info.index] = info;
    double fontSeconds = 0.0, mapSeconds = 0.0;
    int64_t lookups = 0;
    for (auto _ : state)
    {
        // Three clock readings bound the two loops, with t1 ending one and starting the other.
        // Each reading is shared by 95 lookups, which keeps the clock's own cost small beside
        // them.
        auto t0 = std::chrono::steady_clock::now();
        for (uint16_t c : text)
            benchmark::DoNotOptimize(font->HasCharacterInfo(c, 20, 0));
        auto t1 = std::chrono::steady_clock::now();
        for (uint16_t c : text)
            benchmark::DoNotOptimize(map.find(uint32_t(c)) != map.end());
        auto t2 = std::chrono::steady_clock::now();
        fontSeconds += std::chrono::duration<double>(t1 - t0).count();
        mapSeconds += std::chrono::duration<double>(t2 - t1).count();
        lookups += int64_t(text.size());
    }
    state.SetItemsProcessed(lookups);
    state.counters["ratio"] = mapSeconds > 0.0 ? fontSeconds / mapSeconds : 0.0;
}
BENCHMARK(BM_WarmGlyphLookupAgainstHashMap);
} // namespace
