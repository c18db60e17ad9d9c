/*
 * Draws a terrain's grass and small objects around a camera, with one cached mesh per patch and
 * render mode. Render works out which patches are near enough, has GetOrCreatePatch build or fetch
 * their meshes through DetailDatabase, tests the bounds against distance and frustum, and hands
 * visible meshes to the camera as intermediate renderers. Cache entries are stamped with the frame
 * of their last use; ClearMode removes them by dirty patch, by age or altogether. Render sets the
 * terrain size and frame count before it visits a patch, because building and stamping rely on
 * them.
 */
#include "Runtime/terrain/DetailRenderer.h"

#include <cmath>
#include <mutex>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/MemoryPool.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/terrain/SplatMaterials.h"
#include "Runtime/terrain/TerrainMeshRenderer.h"
#include "Runtime/terrain/TerrainData.h"

namespace
{
const int kNodePoolChunkBytes = 32768;
MemoryPool* s_NodePool = nullptr;
std::once_flag s_NodePoolOnce;

// Takes almost 1 off a negative value before truncating, so -0.5 gives -1; plain truncation would
// give 0.
int RoundToPatch(float v)
{
    return v >= 0.0F ? int(v) : int(v - 0.99999994F);
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// A camera facing straight up or down leaves no usable up vector in Render; zero comes back then
// instead of a division by nearly zero.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
}

void DestroyMesh(DetailPatchRender& entry)
{
    if (entry.mesh != nullptr)
        DestroyObjectChecked(entry.mesh);
    entry.mesh = nullptr;
}
} // namespace

namespace detail_renderer
{
void* AllocateNode(size_t bytes)
{
    // The first request fixes the pool's block size; other sizes go to the general allocator. If
    // the pool's storage can't be had, the once flag is still spent, s_NodePool stays null and
    // each request takes the general path.
    std::call_once(s_NodePoolOnce,
                   [bytes]
                   {
                       void* storage = MallocWithLabel(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc,
                                                       0, __FILE__, __LINE__);
                       if (storage == nullptr)
                           return;
                       s_NodePool = new (storage)
                           MemoryPool(true, "mempoolalloc", int(bytes), kNodePoolChunkBytes, kMemPoolAlloc);
                       RegisterMemoryPool(s_NodePool);
                   });
    if (s_NodePool != nullptr && int(bytes) == s_NodePool->GetBlockSize())
        return s_NodePool->Allocate(bytes);
    return MallocWithLabel(bytes, 16, kMemPoolAlloc, 0, __FILE__, __LINE__);
}

// bytes has to be the size passed to AllocateNode, since it decides which allocator gets the node
// back.
void FreeNode(void* node, size_t bytes)
{
    if (s_NodePool != nullptr && int(bytes) == s_NodePool->GetBlockSize())
        s_NodePool->Deallocate(node);
    else
        FreeWithLabel(node, kMemPoolAlloc);
}
} // namespace detail_renderer

// Works in patch units, with c relative to the terrain, and leaves the range unclamped. With n =
// 16, sizeX = 200, c.x = 50 and distance = 80, centerX is int(4.5) = 4 and radiusX is ceil(6.4) +
// 1 = 8; Render clamps the resulting -4 to 12 to 0 to 12.
DetailPatchRange ComputeDetailPatchRange(const Vector3f& c, float distance, float sizeX, float sizeZ, int n)
{
    DetailPatchRange range;
    range.centerX = RoundToPatch(float(n) * c.x / sizeX + 0.5F);
    range.centerZ = RoundToPatch(float(n) * c.z / sizeZ + 0.5F);
    range.radiusX = int(std::ceil(float(n) * distance / sizeX) + 1.0F);
    range.radiusZ = int(std::ceil(float(n) * distance / sizeZ) + 1.0F);
    return range;
}

DetailRenderer::DetailRenderer(TerrainData& data, const Vector3f& position, int lightmapIndex)
    : m_TerrainSize(0.0F, 0.0F, 0.0F), m_LightmapIndex(lightmapIndex),
      m_Position(position), m_LastBlocks{nullptr, nullptr, nullptr}
{
    // Holds the terrain data by instance ID rather than by pointer, which is why the callers of
    // GetTerrainData test for null.
    m_TerrainData.SetInstanceID(data.GetInstanceID());
    CreateDetailMaterials(m_Materials);
}

DetailRenderer::~DetailRenderer()
{
    Cleanup();
    for (MaterialPropertyBlock*& block : m_LastBlocks)
        if (block != nullptr)
        {
            block->Release();
            block = nullptr;
        }
}

TerrainData* DetailRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

// Builds on the first request and returns the cached entry after that. An empty result is cached
// too, so a patch without this mode isn't tried again each frame. density counts at build time: a
// new value reaches an entry once it has been cleared and built again.
DetailPatchRender& DetailRenderer::GetOrCreatePatch(int px, int py, int lightmapIndex, int mode,
                                                    float density)
{
    (void)lightmapIndex;
    TerrainData* data = GetTerrainData();
    const int n = data != nullptr ? data->GetDetailDatabase().patchCount : 0;
    DetailPatchRender& entry = m_Patches[mode][px + py * n];
    if (!entry.built)
    {
        entry.mesh = data != nullptr ? data->GetDetailDatabase().BuildMesh(data->GetHeightmap(), px, py,
                                                                           m_TerrainSize, mode, density)
                                     : nullptr;
        entry.empty = entry.mesh == nullptr;
        entry.x = px;
        entry.y = py;
        entry.built = true;
    }
    entry.lastUsed = m_FrameCount;
    return entry;
}

void DetailRenderer::Render(Camera* camera, float distance, int layer, float density, bool collect)
{
    static const ShaderLab::FastPropertyName kMainTex("_MainTex");
    static const ShaderLab::FastPropertyName kMaxDistanceSqr("_maxDistanceSqr");
    static const ShaderLab::FastPropertyName kCameraPosition("_CameraPosition");
    static const ShaderLab::FastPropertyName kWaveAndDistance("_WaveAndDistance");
    static const ShaderLab::FastPropertyName kWavingTint("_WavingTint");
    static const ShaderLab::FastPropertyName kCameraRight("_CameraRight");
    static const ShaderLab::FastPropertyName kCameraUp("_CameraUp");

    // NaN counts as 0.
    density = density >= 0.0F ? (density < 1.0F ? density : 1.0F) : 0.0F;
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    // Summing the phase lets a changed strength alter the speed without a jump in the waving.
    if (IsApplicationPlaying())
        m_WavePhase += GetRenderDeltaTime() * details.wavingGrassStrength * 0.05F;
    ++m_FrameCount;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int n = details.patchCount;
    if (n == 0 || camera == nullptr)
        return;

    // Has to precede GetAtlas and the mesh building below, so that both see the refreshed
    // prototypes.
    details.RefreshPrototypesIfDirty();
    for (Velto::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(kMainTex))
            material->SetTexture(kMainTex, details.GetAtlas());

    Transform* cameraTransform =
        camera->GetGameObject() != nullptr ? camera->GetGameObject()->GetTransform() : nullptr;
    const Vector3f cameraPosition =
        cameraTransform != nullptr ? cameraTransform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    const Vector3f c = cameraPosition - m_Position;

    const DetailPatchRange range = ComputeDetailPatchRange(c, distance, m_TerrainSize.x, m_TerrainSize.z, n);
    // A camera far outside the terrain leaves both ends on the same edge patch; the distance test
    // in visit then rejects it.
    const int x0 = Clamp(range.centerX - range.radiusX, 0, n - 1);
    const int x1 = Clamp(range.centerX + range.radiusX, 0, n - 1);
    const int z0 = Clamp(range.centerZ - range.radiusZ, 0, n - 1);
    const int z1 = Clamp(range.centerZ + range.radiusZ, 0, n - 1);

    Plane planes[6];
    ExtractFrustumPlanes(camera->GetWorldToClipMatrix(), planes);

    Shader* billboardShader = m_Materials[0] != nullptr ? m_Materials[0]->GetShader() : nullptr;
    const int firstMode = billboardShader != nullptr && billboardShader->IsSupported() ? 0 : 1;
    const float distanceSqr = distance * distance;

    auto visit = [&](int px, int py)
    {
        if (details.IsPatchEmpty(px, py))
            return;
        const bool inRange = px >= x0 && px <= x1 && py >= z0 && py <= z1;
        for (int mode = firstMode; mode < kModeCount; ++mode)
        {
            DetailPatchRender& entry = GetOrCreatePatch(px, py, m_LightmapIndex, mode, density);
            bool visible = inRange && !entry.empty;
            if (visible)
            {
                const AABB bounds = entry.mesh->GetLocalAABB();
                // Distance is measured relative to the terrain, where c and the bounds lie. The
                // planes are in world space, so the box is moved by m_Position for that test.
                visible =
                    SqrDistancePointAABB(c, bounds) <= distanceSqr &&
                    IntersectAABBFrustumFull(AABB(bounds.m_Center + m_Position, bounds.m_Extent), planes);
            }
            entry.visible = visible;
        }
    };
    // With collect, just the patches in range are visited and the cache is trimmed after drawing.
    // Without it, meshes are built for the whole grid and kept, while inRange holds far patches
    // back from drawing.
    if (collect)
    {
        for (int py = z0; py <= z1; ++py)
            for (int px = x0; px <= x1; ++px)
                visit(px, py);
    }
    else
    {
        for (int py = 0; py < n; ++py)
            for (int px = 0; px < n; ++px)
                visit(px, py);
    }

    Vector3f up(0.0F, 0.0F, 0.0F);
    Vector3f right(0.0F, 0.0F, 0.0F);
    if (cameraTransform != nullptr)
    {
        // Drops the part of world up that lies along the view axis, leaving a vector in the
        // camera's plane. An unrotated camera gets up (0, 1, 0) and right (1, 0, 0).
        Vector3f local = cameraTransform->InverseTransformDirection(Vector3f(0.0F, 1.0F, 0.0F));
        local.z = 0.0F;
        up = NormalizeOrZero(cameraTransform->TransformDirection(local));
        const Vector3f back = cameraTransform->TransformDirection(Vector3f(0.0F, 0.0F, -1.0F));
        right = NormalizeOrZero(Cross(back, up));
    }

    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        MaterialPropertyBlock* block = new MaterialPropertyBlock();
        block->AddFloat(kMaxDistanceSqr, distanceSqr);
        block->AddVector(kCameraPosition, Vector4f(c.x, c.y, c.z, 1.0F / distanceSqr));
        const float amount = mode == kDetailMeshLit ? 0.0F : details.wavingGrassAmount * 6.0F;
        block->AddVector(kWaveAndDistance,
                         Vector4f(m_WavePhase, details.wavingGrassSpeed * 0.4F, amount, distanceSqr));
        block->AddColor(kWavingTint, details.wavingGrassTint);
        block->AddVector(kCameraRight, Vector4f(right.x, right.y, right.z, 0.0F));
        block->AddVector(kCameraUp, Vector4f(up.x, up.y, up.z, 0.0F));
        const int material = m_Materials[mode] != nullptr ? m_Materials[mode]->GetInstanceID() : 0;
        for (auto& pair : m_Patches[mode])
        {
            DetailPatchRender& entry = pair.second;
            if (!entry.visible || entry.mesh == nullptr)
                continue;
            TerrainMeshRenderer* renderer = new TerrainMeshRenderer(entry.mesh->GetInstanceID(), 0);
            renderer->Initialize(matrix, nullptr, entry.mesh->GetLocalAABB(), material, layer, false, true,
                                 0);
            renderer->SetLayer(layer);
            renderer->SetCastShadows(false);
            renderer->SetReceiveShadows(true);
            renderer->SetBlock(block);
            renderer->SetLightmapIndex(m_LightmapIndex & 0xFF);
            camera->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
        }
        // Gives up the creation reference to the previous call's block; the new one is held until
        // the next Render that gets this far, or the destructor.
        if (m_LastBlocks[mode] != nullptr)
            m_LastBlocks[mode]->Release();
        m_LastBlocks[mode] = block; // keeps the creation reference
    }

    // Has to follow the loop above, which reads the cached meshes. Patches visited in this call
    // carry the current frame number and stay.
    if (collect)
        for (int mode = 0; mode < kModeCount; ++mode)
            ClearMode(mode, false, true);
}

// With both flags false each entry goes; onlyDirty wins if both are set. A removed patch is built
// afresh when Render next visits it.
void DetailRenderer::ClearMode(int mode, bool onlyDirty, bool onlyUnused)
{
    TerrainData* data = GetTerrainData();
    PatchCache& cache = m_Patches[mode];
    for (auto it = cache.begin(); it != cache.end();)
    {
        DetailPatchRender& entry = it->second;
        bool remove = true;
        if (onlyDirty)
            remove = data != nullptr && data->GetDetailDatabase().IsPatchDirty(entry.x, entry.y);
        else if (onlyUnused)
            remove = entry.lastUsed < m_FrameCount;
        if (!remove)
        {
            ++it;
            continue;
        }
        DestroyMesh(entry);
        it = cache.erase(it);
    }
}

// Reads the dirty flags without clearing them, so it has to run while they are still set.
void DetailRenderer::ReloadDirtyDetails()
{
    for (int mode = 0; mode < kModeCount; ++mode)
        ClearMode(mode, true, false);
}

void DetailRenderer::ClearCache()
{
    for (int mode = 0; mode < kModeCount; ++mode)
        ClearMode(mode, false, false);
}

void DetailRenderer::Cleanup()
{
    for (Velto::Material*& material : m_Materials)
    {
        DeleteObject(material);
        material = nullptr;
    }
    for (PatchCache& cache : m_Patches)
        for (auto& pair : cache)
        {
            DestroyMesh(pair.second);
            // The entry stays in the map; clearing built makes GetOrCreatePatch build it again
            // rather than return the null mesh.
            pair.second.built = false;
        }
}
