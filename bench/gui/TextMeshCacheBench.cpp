// A 2000-character rich-text paragraph wrapped at 300 pixels on a bitmap font: its mesh generated
// cold and fetched from the cache, in microseconds; and the cached look-up timed against a plain
// std::unordered_map look-up of the same text in the same iteration ("ratio" = cache / map).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>

#include "bench/gui/GUIBenchSupport.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/gui/GUIClasses.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/TextClasses.h"
#include "Runtime/text/TextMeshGenerator.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
// Builds one font for the whole process and asks for the mesh of one fixed paragraph through
// Fetch, whose constant arguments make repeated requests identical. The cold benchmark empties the
// cache before each request, while the other two fill it once before timing and then only look the
// entry up. Each benchmark flushes the cache at its end, so none inherits entries from the one
// before.
Font* EnsureFont()
{
    static Font* s_Font = []
    {
        // The classes must be started before an object can be created by its class ID.
        EnsureGUIBenchClasses();
        Font* font = static_cast<Font*>(Object::CreateByClassID(Font::GetClassIDStatic()));
        font->Reset();
        font->SetRawLineSpacing(12.0F);
        // Codes 32 to 126 are the printable ASCII characters, which cover all that Paragraph
        // produces, tags included.
        for (uint32_t c = 32; c < 127; ++c)
        {
            CharacterInfo info;
            info.index = c;
            info.width = 6.0F;
            info.vert = Rectf(0.0F, 0.0F, 6.0F, -10.0F);
            info.uv = Rectf(0.0F, 0.0F, 0.1F, 0.1F);
            font->GetCharacterRects().push_back(info);
        }
        // The glyphs went straight into the font's list, so the look-up is rebuilt once the list
        // is complete.
        font->RebuildCharacterLookup();
        return font;
    }();
    return s_Font;
}

std::string Paragraph()
{
    std::string text;
    const char* words[] = {"the ", "<b>quick</b> ", "<color=#f80>brown</color> ", "fox ", "<i>jumps</i> "};
    // The five words make 60 characters with their tags, so 33 rounds give 1980. Three more words
    // reach 2023, and the cut to 2000 leaves the text ending in "<co".
    for (int k = 0; text.size() < 2000; ++k)
        text += words[k % 5];
    return text.substr(0, 2000);
}

TextMeshCacheEntry* Fetch(const UTF16String& text, Font* font)
{
    return GetTextMesh(text, font, 0, 0, 300.0F, 4.0F, 1.0F, true, true, ColorRGBAByte(255, 255, 255, 255));
}

void BM_GenerateParagraphCold(benchmark::State& state)
{
    Font* font = EnsureFont();
    const UTF16String text(Paragraph().c_str());
    for (auto _ : state)
    {
        // The flush is inside the timed loop, so from the second iteration on the cold time also
        // includes dropping the previous entry.
        FlushTextMeshCacheEntries();
        benchmark::DoNotOptimize(Fetch(text, font));
    }
    FlushTextMeshCacheEntries();
}
BENCHMARK(BM_GenerateParagraphCold)->Unit(benchmark::kMicrosecond);

void BM_GenerateParagraphCached(benchmark::State& state)
{
    Font* font = EnsureFont();
    const UTF16String text(Paragraph().c_str());
    Fetch(text, font);
    for (auto _ : state)
        benchmark::DoNotOptimize(Fetch(text, font));
    FlushTextMeshCacheEntries();
}
BENCHMARK(BM_GenerateParagraphCached)->Unit(benchmark::kMicrosecond);

void BM_CachedLookupAgainstHashMap(benchmark::State& state)
{
    Font* font = EnsureFont();
    const std::string paragraph = Paragraph();
    const UTF16String text(paragraph.c_str());
    Fetch(text, font);
    // The key is made from the same UTF-16 units before timing starts, so the map's time holds the
    // look-up and no conversion.
    std::u16string key(text.text, text.text + text.length);
    std::unordered_map<std::u16string, int> map;
    map[key] = 1;
    double cacheSeconds = 0.0, mapSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Fetch(text, font));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(map.find(key));
        const auto t2 = std::chrono::steady_clock::now();
        cacheSeconds += std::chrono::duration<double>(t1 - t0).count();
        mapSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = mapSeconds > 0.0 ? cacheSeconds / mapSeconds : 0.0;
    FlushTextMeshCacheEntries();
}
BENCHMARK(BM_CachedLookupAgainstHashMap)->Unit(benchmark::kMicrosecond);
} // namespace
