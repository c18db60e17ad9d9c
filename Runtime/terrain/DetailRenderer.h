#pragma once
// One terrain's grass and detail objects for one camera: a mesh per detail patch and render
// mode, built on first use and cached across frames, culled by the draw distance and the view,
// and queued each frame with the waving-grass values in one property block per mode.
#include <cstddef>
#include <map>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/PPtr.h"

class Camera;
class Mesh;
class TerrainData;
namespace Velto
{
class Material;
}

struct DetailPatchRender
{
    Mesh* mesh = nullptr;
    bool visible = false;
    bool empty = false;
    bool built = false;
    int lastUsed = 0;
    int x = 0;
    int y = 0;
};

namespace detail_renderer
{
// Cache nodes come from one fixed-size block pool shared by every detail renderer.
void* AllocateNode(size_t bytes);
void FreeNode(void* node, size_t bytes);

template <class T> struct NodeAllocator
{
    typedef T value_type;
    NodeAllocator() = default;
    template <class U> NodeAllocator(const NodeAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateNode(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeNode(p, n * sizeof(T)); }
    template <class U> bool operator==(const NodeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const NodeAllocator<U>&) const { return false; }
};
} // namespace detail_renderer

class DetailRenderer
{
public:
    enum
    {
        kModeCount = 3,
    };
    typedef std::map<int, DetailPatchRender, std::less<int>,
                     detail_renderer::NodeAllocator<std::pair<const int, DetailPatchRender>>>
        PatchCache;

    DetailRenderer(TerrainData& data, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Queues the visible patch meshes for the camera (its own list, or the scene's without one).
    void Render(Camera* camera, float distance, int layer, float density, bool collect);
    DetailPatchRender& GetOrCreatePatch(int px, int py, int lightmapIndex, int mode, float density);
    void ReloadDirtyDetails();
    void ClearCache();
    void Cleanup();

    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    TerrainData* GetTerrainData() const;
    Velto::Material* GetMaterial(int mode) const
    {
        return mode >= 0 && mode < kModeCount ? m_Materials[mode] : nullptr;
    }
    const PatchCache& GetCache(int mode) const { return m_Patches[mode]; }
    int GetFrameCount() const { return m_FrameCount; }
    float GetWavePhase() const { return m_WavePhase; }
    const Vector3f& GetTerrainSize() const { return m_TerrainSize; }
    // The queued renderers' shared values of the last render, per mode (null before one).
    const class MaterialPropertyBlock* GetLastBlock(int mode) const { return m_LastBlocks[mode]; }

private:
    void ClearMode(int mode, bool onlyDirty, bool onlyUnused);

    Velto::Material* m_Materials[kModeCount];
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    int m_LightmapIndex;
    PatchCache m_Patches[kModeCount];
    Vector3f m_Position;
    int m_FrameCount = 0;
    float m_WavePhase = 0.0F;
    class MaterialPropertyBlock* m_LastBlocks[kModeCount];
};

// The patch range a camera at terrain-local position c sees within distance d on a terrain of
// size (sizeX, sizeZ) with n x n patches: centre patch and half-widths, before clamping.
struct DetailPatchRange
{
    int centerX, centerZ, radiusX, radiusZ;
};
DetailPatchRange ComputeDetailPatchRange(const Vector3f& c, float distance, float sizeX, float sizeZ, int n);
