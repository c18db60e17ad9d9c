// 2 000 sprites of one sorting layer drawn per frame through the sprite batch routine against one
// draw per sprite, both in the same iteration on the real device: draw calls of each, frame times
// and their ratio ("ratio" = batched / one by one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/sprites/SpriteRenderer.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/gfx/BenchGLESDevice.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kSprites = 2000;

// The benchmark function is entered more than once, at least for each gles argument, while the
// classes may be registered once per process. The static's initialiser runs on the first call and
// later calls skip it.
void RegisterClasses()
{
    static const bool s_Done = []
    {
        RegisterTextureClasses();
        RegisterMeshClasses();
        RegisterSpriteClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Done;
}

// Builds a quad 0.02 units wide, centred on the origin, from two triangles that share the 0-2
// diagonal. The caller deletes the sprite.
Sprite* MakeQuadSprite()
{
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassIDSprite));
    SpriteRenderData& data = sprite->GetRenderData();
    data.vertices.resize(4);
    const float corners[4][2] = {{-0.01F, -0.01F}, {0.01F, -0.01F}, {0.01F, 0.01F}, {-0.01F, 0.01F}};
    for (int i = 0; i < 4; ++i)
    {
        data.vertices[size_t(i)].pos = Vector3f(corners[i][0], corners[i][1], 0.0F);
        // The texture coordinate follows the sign of the corner: (-0.01, 0.01) becomes (0, 1).
        data.vertices[size_t(i)].uv =
            Vector2f(corners[i][0] > 0.0F ? 1.0F : 0.0F, corners[i][1] > 0.0F ? 1.0F : 0.0F);
    }
    data.indices = {0, 1, 2, 0, 2, 3};
    return sprite;
}

void BM_SpriteBatching(benchmark::State& state)
{
    BenchGLESDevice gles(state, int(state.range(0)), 256, 256);
    GfxDevice* device = gles.Get();
    // Without a device there is nothing to measure, and leaving here comes before any object is
    // made that would need deleting.
    if (device == nullptr)
        return;
    RegisterClasses();
    Sprite* sprite = MakeQuadSprite();
    std::vector<SpriteRenderer*> renderers;
    std::vector<BatchInstanceData> entries(kSprites);
    for (int i = 0; i < kSprites; ++i)
    {
        SpriteRenderer* renderer =
            static_cast<SpriteRenderer*>(Object::CreateByClassID(kClassIDSpriteRenderer));
        // Every renderer shows the same sprite, so the entries differ only in renderer and
        // position.
        renderer->SetSprite(PPtr<Sprite>(sprite));
        renderers.push_back(renderer);
        BatchInstanceData& entry = entries[size_t(i)];
        entry.xform.SetIdentity();
        // Lays the sprites out in 50 columns and 40 rows. Sprite 1999 is in column 49, row 39, at
        // (0.96, 0.95). Steps of 0.04 and 0.05 exceed the quad's 0.02 width, so no two overlap.
        entry.xform.SetTranslate(Vector3f(float(i % 50) * 0.04F - 1.0F, float(i / 50) * 0.05F - 1.0F, 0.0F));
        entry.renderer = renderer;
        entry.subsetIndex = 0;
        entry.xformType = 0;
    }
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);

    Clock::duration batched{}, single{};
    int batchedDraws = 0, singleDraws = 0;
    for (auto _ : state)
    {
        // Clearing the frame's statistics before each half makes the draw count read after it
        // belong to that half alone.
        device->ResetFrameStats();
        const Clock::time_point t0 = Clock::now();
        SpriteRenderer::RenderBatch(entries.data(), kSprites, channels);
        // Finishing inside the timed span, on both sides, charges its cost to the half that
        // submitted the draws instead of letting it run into the other.
        device->FinishRendering();
        const Clock::time_point t1 = Clock::now();
        // Overwritten in each iteration, so the counter reports the draws of the last frame, not a
        // sum.
        batchedDraws = device->GetFrameStats().counters.drawCalls;

        device->ResetFrameStats();
        const Clock::time_point t2 = Clock::now();
        for (const BatchInstanceData& entry : entries)
        {
            // Render is passed only the channels, so the entry's transform has to be given to the
            // device before each draw. RenderBatch receives the transforms within the entries.
            device->SetWorldMatrixAndType(entry.xform.GetPtr(), entry.xformType);
            entry.renderer->Render(0, channels);
        }
        device->FinishRendering();
        const Clock::time_point t3 = Clock::now();
        singleDraws = device->GetFrameStats().counters.drawCalls;
        batched += t1 - t0;
        single += t3 - t2;
    }
    const double n = double(state.iterations());
    const double batchedSeconds = std::chrono::duration<double>(batched).count();
    const double singleSeconds = std::chrono::duration<double>(single).count();
    state.counters["batched_draws"] = batchedDraws;
    state.counters["single_draws"] = singleDraws;
    // Average per frame: 0.05 s over 10 iterations is 5 ms.
    state.counters["batched_ms"] = batchedSeconds * 1e3 / n;
    state.counters["single_ms"] = singleSeconds * 1e3 / n;
    state.counters["ratio"] = singleSeconds > 0.0 ? batchedSeconds / singleSeconds : 0.0;
    // The renderers refer to the sprite, so they go first.
    for (SpriteRenderer* renderer : renderers)
        DeleteObject(renderer);
    DeleteObject(sprite);
}
// The argument is handed to the device wrapper, and each value gives its own row of results.
BENCHMARK(BM_SpriteBatching)->Arg(2)->Arg(3)->ArgName("gles")->Unit(benchmark::kMillisecond);
} // namespace
