#pragma once
// Every camera's render loop: the visible renderers of its cull turned into render object records
// (one per renderer and material slot), split at queue 2500 into an opaque and a transparent list
// and drawn through the rendering path's loop, with the skybox between the two lists and the
// custom renderables of the render manager at their queues.
#include <cstdint>

#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector3.h"

class Camera;
class Shader;
class RenderTexture;
class LightmapSettings;
struct ActiveLights;

enum RenderingPathValue
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

enum
{
    kQueueOpaqueLast = 2500,
    kQueueEnd = 5000,
    kRenderLoopMaxTempBuffers = 8,
};

// One visible renderer's material slot.
struct RenderObjectData
{
    Velto::Material* material;
    int16_t queue;
    uint16_t subsetIndex;
    int16_t subShaderIndex; // of the replacement shader; -1: the material's shader chooses
    uint16_t materialIndex;
    uint16_t lightmapIndex;
    uint16_t secondarySortId;
    int32_t staticBatchIndex;
    float distance;
    float viewDepth;
    const VisibleNode* node;
    Shader* shader;
    int32_t sortingValue; // low half the layer order, high half the sorting order (signed halves)
};

struct RenderLoop
{
    // Null once the camera was destroyed by a callback of its own render: the render then stops
    // and deletes the loop itself.
    Camera* camera = nullptr;
    bool rendering = false;
    const CullResults* cullResults = nullptr;
    Matrix4x4f worldToCamera;
    Rectf renderRect;
    Vector3f cameraPosition{0.0F, 0.0F, 0.0F};
    bool sortByViewDepth = false;
    bool hasReplacementShader = false;
    int customQueueStart = 0;
    int customQueueEnd = 0;
    DynamicArray<RenderObjectData> objects[2];
    RenderTexture* tempBuffers[kRenderLoopMaxTempBuffers] = {};
    int tempBufferCount = 0;
    ImageFilters imageFilters;

    RenderLoop();
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
// The camera's destructor: a loop that is rendering is left for its render to delete.
void ReleaseRenderLoopFromCamera(RenderLoop* loop);
// Drops the loop's objects whose renderers a callback destroyed (after the opaque filters).
void DropDestroyedRenderObjects(RenderLoop& loop, int list);
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results);
void CleanUpAfterRenderLoop(RenderLoop& loop);
void AddRenderLoopTempBuffer(RenderLoop& loop, RenderTexture* texture);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);
// Runs the camera's image filters of one list (after the opaque geometry, or at the end).
void RenderLoopImageFilters(RenderLoop& loop, RenderTexture* targetTexture, bool afterOpaque);

// The prepare and collect steps alone (the loop's two lists filled from the results).
void CollectRenderObjects(RenderLoop& loop, const CullResults& results);

// The forward loop over one list. The active lights are the cull's (none until lights exist).
void ForwardRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, bool isOpaque,
                       bool prePassRemainder, RenderTexture* prePassShadowTexture,
                       const ActiveLights* activeLights, bool linear, bool isFirstList);

// Draws the render manager's custom renderables with queue in [from, to] and inside the loop's
// current range; from is exclusive unless inclusiveFrom.
void RenderCustomRenderables(RenderLoop& loop, int from, int to, bool inclusiveFrom);
// The cull results of the loop drawing custom renderables right now; null outside those draws.
const CullResults* GetCustomRenderCullResults();

// The pass record the forward loop sorts: object index and packed word (pass index bits 0-7,
// light mode bits 8-15, bit 24 first usable pass, bit 25 two or more usable passes).
struct RenderPassRecord
{
    int32_t objectIndex;
    uint32_t packed;
};

// The introsort of the loops: depth limit 2 floor(log2 n), insertion sort for 16 or fewer.
typedef bool (*RenderPassLess)(const RenderPassRecord& a, const RenderPassRecord& b, const void* context);
void IntroSortPasses(RenderPassRecord* records, int count, RenderPassLess less, const void* context);
bool OpaquePassLess(const RenderPassRecord& a, const RenderPassRecord& b, const void* objects);
bool TransparentPassLess(const RenderPassRecord& a, const RenderPassRecord& b, const void* objects);
// The order IntroSortPasses gives; with the forward comparisons above it sorts on keys taken once
// per pass, so that most pairs are decided without reading the objects again.
void SortPasses(RenderPassRecord* records, int count, RenderPassLess less, const RenderObjectData* objects);

// Orders two sorting values by the layer order (low half), then the sorting order (high half),
// each a signed 16-bit number: negative puts a first, positive b, zero ties.
int CompareSortingValues(int32_t a, int32_t b);
// How a loop orders its passes of one sorting value and queue: where the pass word keeps its
// first-usable-pass bit, whether static batches run descending and whether the shader is a key.
struct RenderPassStateOrder
{
    uint32_t firstPassBit;
    bool staticBatchDescending;
    bool byShader;
};
// Opaque passes by state, then near to far; transparent ones far to near, then by state; the
// object index last.
bool RenderPassLessInOrder(const RenderPassRecord& a, const RenderPassRecord& b,
                           const RenderObjectData* objects, bool isOpaque, const RenderPassStateOrder& order);

// How a loop packs its pass records: the vertex-lit loop keeps no light mode and marks the first
// and many-pass bits elsewhere than the forward loop.
struct RenderPassRecordLayout
{
    const char* loopName;
    uint32_t firstPassBit;
    uint32_t manyPassBit;
    bool hasLightMode; // bits 8-15
};

// Sees every sorted pass list of the forward and vertex-lit loops (the player's --trace passes);
// null: none.
typedef void (*RenderPassTraceFunction)(const Camera& camera, bool isOpaque,
                                        const RenderPassRecordLayout& layout, const RenderObjectData* objects,
                                        const RenderPassRecord* passes, int count);
void SetRenderPassTraceFunction(RenderPassTraceFunction function);
RenderPassTraceFunction GetRenderPassTraceFunction();
// Sees every object pass the forward and vertex-lit loops hand to drawing, in drawing order (the
// player's --trace draws); null: none.
typedef void (*RenderDrawTraceFunction)(const Camera& camera, const RenderObjectData& object);
void SetRenderDrawTraceFunction(RenderDrawTraceFunction function);
RenderDrawTraceFunction GetRenderDrawTraceFunction();
// False for an object pass that would leave every pixel as it was (a sprite of tint alpha 0
// through the default sprite shader's pass): the loops neither trace nor draw it.
bool DrawsObjectPass(const RenderObjectData& object);
inline void TraceDraw(const Camera& camera, const RenderObjectData& object)
{
    if (RenderDrawTraceFunction trace = GetRenderDrawTraceFunction())
        trace(camera, object);
}

// The vertex-lit loop over one list (rendering path 0): per-vertex lights only.
void VertexLitRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, bool isOpaque,
                         const ActiveLights* activeLights, bool linear, bool isFirstList);
// Its pass rule: options available, light mode at most 3, "VERTEX" unlightmapped only,
// "VERTEXLM" and "VERTEXLMRGBM" lightmapped only, chosen by the RGBM flag.
bool VertexLitPassUsable(int availableOptions, int requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps);
// A lightmap index inside the settings' list whose entry has its first lightmap.
bool VertexLitObjectIsLightmapped(const LightmapSettings* lightmaps, int lightmapIndex);
// Its sort: the static batch index ascending (the forward loop's is descending), no shader key.
RenderPassLess GetVertexLitPassLess(bool isOpaque);
