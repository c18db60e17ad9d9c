// Canvas batching: 1000 elements of 4 materials (a grid of quads, neighbours alternating
// materials) built into batch meshes per rebuild, in microseconds; and a canvas frame with no
// change (no rebuild) timed against one with every element dirty in the same iteration
// ("ratio" = unchanged / all dirty).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/gui/GUIBenchSupport.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "Runtime/gui/canvas/RectTransform.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"

namespace
{
// Lays out 8 by 8 quads in cells of 10, 40 to a row, and measures batching at two levels. The
// first benchmark hands plain element records straight to BuildCanvasBatches; the second builds a
// canvas object with a child renderer per quad and times Canvas::UpdateBatches with and without
// changes. Both start the GUI classes before they make anything.
const int kElementCount = 1000;
const int kMaterialCount = 4;

// The corners go round the quad from (x, y): for x = 10, y = 20 they are (10, 20), (10, 28), (18,
// 28), (18, 20).
std::vector<UIVertex> Quad(float x, float y)
{
    std::vector<UIVertex> quad(4);
    const Vector3f corners[4] = {Vector3f(x, y, 0), Vector3f(x, y + 8, 0), Vector3f(x + 8, y + 8, 0),
                                 Vector3f(x + 8, y, 0)};
    for (int i = 0; i < 4; ++i)
    {
        quad[size_t(i)] = UIVertex();
        quad[size_t(i)].position = corners[i];
        quad[size_t(i)].color = ColorRGBAByte(255, 255, 255, 255);
    }
    return quad;
}

void BM_BuildBatchesOf1000Elements(benchmark::State& state)
{
    EnsureGUIBenchClasses();
    // The elements point into these vectors, so they must outlive the building loop. When the
    // outer vector grows it moves the inner ones, whose buffers stay where they are, so pointers
    // taken earlier remain valid.
    std::vector<std::vector<UIVertex>> vertices;
    std::vector<CanvasElement> elements;
    for (int i = 0; i < kElementCount; ++i)
    {
        // Element 85 is in column 5 of row 2, at (50, 20).
        const float x = float(i % 40) * 10.0F, y = float(i / 40) * 10.0F;
        vertices.push_back(Quad(x, y));
        CanvasElement e = CanvasElement::MakeReset();
        // Materials run 1, 2, 3, 4 along a row; as 40 is a multiple of 4, each column keeps one
        // material.
        e.material = 1 + i % kMaterialCount;
        e.rect = Rectf(x, y, 8.0F, 8.0F);
        e.vertices = vertices.back().data();
        e.vertexCount = 4;
        elements.push_back(e);
    }
    CanvasBatchMeshes meshes;
    for (auto _ : state)
    {
        BuildCanvasBatches(elements.data(), int(elements.size()), 1.0F, meshes);
        benchmark::DoNotOptimize(meshes[0].GetBatchCount());
    }
    ReleaseBatchMeshes(meshes);
}
BENCHMARK(BM_BuildBatchesOf1000Elements)->Unit(benchmark::kMicrosecond);

void BM_UnchangedFrameAgainstAllDirty(benchmark::State& state)
{
    EnsureGUIBenchClasses();
    Velto::GameObject* root = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
    Canvas* canvas = static_cast<Canvas*>(root->FindComponentOfExactClass(kClassIDCanvas));
    canvas->SetRenderMode(kCanvasScreenSpaceOverlay);
    std::vector<CanvasRenderer*> renderers;
    for (int i = 0; i < kElementCount; ++i)
    {
        Velto::GameObject* element =
            CreateGameObjectWithComponents("Element", "RectTransform", "CanvasRenderer", nullptr);
        element->GetTransform()->SetParent(root->GetTransform(), kSetParentKeepLocalValues);
        CanvasRenderer* renderer =
            static_cast<CanvasRenderer*>(element->FindComponentOfExactClass(kClassIDCanvasRenderer));
        const std::vector<UIVertex> quad = Quad(float(i % 40) * 10.0F, float(i / 40) * 10.0F);
        renderer->SetVertices(quad.data(), 4);
        renderer->SetMaterial(1 + i % kMaterialCount, 0);
        renderers.push_back(renderer);
    }
    // The first build happens here, untimed, so that the first timed call finds nothing changed.
    canvas->UpdateBatches();
    double unchanged = 0.0, dirty = 0.0;
    float alpha = 1.0F;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(canvas->UpdateBatches());
        const auto t1 = std::chrono::steady_clock::now();
        // Switching between 1 and 0.5 gives the renderers a new value in each iteration. The 1000
        // SetAlpha calls count in the dirty time, and the update after them leaves the canvas up
        // to date for the next unchanged call.
        alpha = alpha == 1.0F ? 0.5F : 1.0F;
        for (CanvasRenderer* renderer : renderers)
            renderer->SetAlpha(alpha);
        benchmark::DoNotOptimize(canvas->UpdateBatches());
        const auto t2 = std::chrono::steady_clock::now();
        unchanged += std::chrono::duration<double>(t1 - t0).count();
        dirty += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = dirty > 0.0 ? unchanged / dirty : 0.0;
    DestroyObjectChecked(root);
}
BENCHMARK(BM_UnchangedFrameAgainstAllDirty)->Unit(benchmark::kMicrosecond);
} // namespace
