/*
 * Stores terrain detail objects as per-layer density counts in a square grid of patches, and
 * builds the geometry and shared texture atlas of the detail prototypes. Reads and writes of a
 * sample rectangle go through WalkRectangle, which cuts it into one piece per patch; a patch holds
 * count blocks only for the layers it uses, found through SlotOf. Prototype changes rebuild the
 * geometry first, then pack the atlas, then move the UVs into it. The atlas may instead be packed
 * early on the loading thread and adopted by the next RefreshPrototypes. Prototypes, textures,
 * atlas rects and layer numbers all match by index.
 */
#include "Runtime/terrain/DetailDatabase.h"

#include <algorithm>
#include <set>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/TextureAtlas.h"

namespace
{
const int kRuntimeHideFlags = 13;
const int kAtlasMaxSize = 2048;
const int kTextureFormatARGB32 = 5;

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Empties the geometry but keeps the prototype in the list, so the indices of the layers, textures
// and atlas rects after it do not shift.
void MakeUnusable(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}
} // namespace

// Fills the four state words by a chain of multiply-and-add steps. Seed 0 gives x = 0 and y = 1,
// so the state is never all zero, a state the xorshift in Get could not leave.
void DetailRandom::SetSeed(uint32_t seed)
{
    x = seed;
    y = x * 1812433253U + 1U;
    z = y * 1812433253U + 1U;
    w = z * 1812433253U + 1U;
}

uint32_t DetailRandom::Get()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

// Scales the low 23 bits to 0 through 1. The end is included: 8388607 times the factor rounds to
// exactly 1.0, so a caller that multiplies this into an index must clamp it.
float DetailRandom::GetFloat()
{
    return float(Get() & 0x007FFFFFU) * 1.1920930e-07F;
}

DetailDatabase::DetailDatabase(TerrainChangeListener* owner, TreeDatabase& trees)
    : treeDatabase(&trees), m_Owner(owner)
{
}

// The atlas belongs to this object; the owner and the tree database are only pointed to.
DetailDatabase::~DetailDatabase()
{
    DeleteObject(m_Atlas);
}

// Positions outside the grid count as empty. Within it, having no count blocks is enough of a
// test, because SetLayer removes a block once all its counts are zero.
bool DetailDatabase::IsPatchEmpty(int px, int py) const
{
    if (px < 0 || py < 0 || px >= patchCount || py >= patchCount)
        return true;
    const size_t index = size_t(px) + size_t(py) * size_t(patchCount);
    return index >= patches.size() || patches[index].numberOfObjects.empty();
}

// True only for a patch whose counts changed in the SetLayer call now notifying its users; the
// flags are cleared right after that notification.
bool DetailDatabase::IsPatchDirty(int px, int py) const
{
    if (px < 0 || py < 0 || px >= patchCount || py >= patchCount)
        return false;
    const size_t index = size_t(px) + size_t(py) * size_t(patchCount);
    return index < patches.size() && patches[index].dirty;
}

// Resizes the grid and drops all painted details. The division truncates: resolution 100 with 16
// per patch gives 6 patches a side, 36 records in all. A negative divisor ends up as 0 patches.
void DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    // The patch count divides by the value as given; 0 (which cannot divide) by the clamped one.
    const int perPatch = Clamp(resolutionPerPatch, kMinPatchSamples, kMaxPatchSamples);
    const int64_t divisor = resolutionPerPatch != 0 ? resolutionPerPatch : perPatch;
    // Kept in 64 bits so that squaring the count for the limit check cannot overflow.
    const int64_t count =
        std::max<int64_t>(0, std::min<int64_t>(kMaxPatchCount, int64_t(resolution) / divisor));
    // Each patch is a record of its own: a grid of tens of millions would exhaust memory.
    if (count * count > int64_t(kMaxPatchRecords))
    {
        VELTO_LOG_ERROR(
            FormatString("Detail resolution %d with %d per patch needs %lld x %lld patches, more than %d; "
                         "the detail resolution is left as it was.",
                         resolution, resolutionPerPatch, (long long)count, (long long)count,
                         int(kMaxPatchRecords))
                .c_str());
        return;
    }
    patchCount = int(count);
    patchSamples = perPatch;
    // Cleared before the resize, which would otherwise keep old patches whose counts were laid out
    // for the former grid.
    patches.clear();
    patches.resize(size_t(patchCount) * size_t(patchCount));
}

// Checks loaded data before other methods index into it. Every patch needs patchSamples squared
// counts for each layer it lists: with 16 samples, two layers need 512 counts. One mismatch
// empties the whole grid, since the counts could no longer be assigned to samples.
bool DetailDatabase::CheckConsistency(const char* assetName)
{
    const bool sizes = patchCount >= 0 && patchCount <= kMaxPatchCount && patchSamples >= 1 &&
                       patchSamples <= kMaxPatchSamples;
    bool valid = sizes && patches.size() == size_t(patchCount) * size_t(patchCount);
    // The ranges are tested first; the block size is only worked out from a sample count known to
    // be valid.
    const size_t block = sizes ? size_t(patchSamples) * size_t(patchSamples) : 0;
    for (size_t i = 0; valid && i < patches.size(); ++i)
        valid = patches[i].numberOfObjects.size() == patches[i].layerIndices.size() * block;
    if (valid)
        return true;
    VELTO_LOG_ERROR(
        FormatString("Terrain data '%s': the stored detail patches (%d x %d of %d samples, %d patches) "
                     "do not fit together; the detail layers are emptied.",
                     assetName != nullptr ? assetName : "", patchCount, patchCount, patchSamples,
                     int(patches.size()))
            .c_str());
    patchCount = 0;
    patchSamples = kMinPatchSamples;
    patches.clear();
    return false;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : patches)
        patch.dirty = false;
}

// Calls visit once for each patch the rectangle overlaps, with the patch index, its grid position
// and the half-open local sample range. With 16 samples per patch, x = 10 and width = 10 give
// columns 10 to 16 of patch 0 and 0 to 4 of patch 1. Parts outside the grid are skipped, so
// callers can pass rectangles that hang over an edge.
template <class Visit>
void DetailDatabase::WalkRectangle(int x, int y, int width, int height, Visit visit) const
{
    const int p = patchSamples;
    const int n = patchCount;
    if (n <= 0 || p <= 0 || width <= 0 || height <= 0 || patches.size() < size_t(n) * size_t(n))
        return;
    const int64_t size = int64_t(n) * p;
    // A rectangle wholly past the far edge touches nothing (clamping it into the last patch
    // would read the caller's buffer out of range).
    if (x >= size || y >= size)
        return;
    // The ends are 64-bit, as x + width may exceed the int range.
    const int64_t xEnd = int64_t(x) + width;
    const int64_t yEnd = int64_t(y) + height;
    auto floorDiv = [p](int64_t value) { return value >= 0 ? value / p : -((-value + p - 1) / p); };
    const int px0 = int(std::max<int64_t>(0, std::min<int64_t>(n - 1, floorDiv(x))));
    // xEnd is exclusive, so a rectangle ending on a patch border also selects the next patch. That
    // patch gets an empty local range and is dropped by the test below.
    const int px1 = int(std::max<int64_t>(0, std::min<int64_t>(n - 1, floorDiv(xEnd))));
    const int py0 = int(std::max<int64_t>(0, std::min<int64_t>(n - 1, floorDiv(y))));
    const int py1 = int(std::max<int64_t>(0, std::min<int64_t>(n - 1, floorDiv(yEnd))));
    for (int py = py0; py <= py1; ++py)
    {
        for (int px = px0; px <= px1; ++px)
        {
            const int64_t originX = int64_t(px) * p;
            const int64_t originY = int64_t(py) * p;
            const int lx0 = int(std::max<int64_t>(0, std::min<int64_t>(p - 1, x - originX)));
            const int lx1 = int(std::max<int64_t>(0, std::min<int64_t>(p, xEnd - originX)));
            const int ly0 = int(std::max<int64_t>(0, std::min<int64_t>(p - 1, y - originY)));
            const int ly1 = int(std::max<int64_t>(0, std::min<int64_t>(p, yEnd - originY)));
            // Also drops rectangles wholly before the grid: x = -5 with width 3 is clamped into
            // patch 0 but has the range 0 to 0 there.
            if (lx0 >= lx1 || ly0 >= ly1)
                continue;
            visit(size_t(px) + size_t(py) * size_t(n), px, py, lx0, lx1, ly0, ly1);
        }
    }
}

// Finds which count block of the patch belongs to the layer, or -1 when the patch does not use it.
// Slot k of layerIndices owns the k-th block of numberOfObjects.
int DetailDatabase::SlotOf(const DetailPatch& patch, int layer) const
{
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        if (patch.layerIndices[k] == layer)
            return int(k);
    return -1;
}

// Collects the layers in ascending order without duplicates. The answer is per patch: a layer is
// reported if a touched patch lists it, even when its objects lie outside the rectangle. Call it
// with a null buffer to get the count, then with room for that many values.
int DetailDatabase::GetSupportedLayers(int x, int y, int width, int height, int* buffer) const
{
    if (patchCount < 1)
    {
        VELTO_LOG_ERROR("Terrain has zero detail resolution");
        return 0;
    }
    std::set<int> layers;
    WalkRectangle(x, y, width, height,
                  [&](size_t index, int, int, int, int, int, int)
                  {
                      for (uint8_t layer : patches[index].layerIndices)
                      {
                          // Slots of prototypes no longer in the list are stale.
                          if (layer < prototypes.size())
                              layers.insert(layer);
                      }
                  });
    if (buffer != nullptr)
        std::copy(layers.begin(), layers.end(), buffer);
    return int(layers.size());
}

// Copies the counts of one layer into a row-by-row buffer of width x height values. Samples
// outside the grid or in patches without the layer are not written, so the caller must fill the
// buffer with zeros beforehand.
void DetailDatabase::GetLayer(int x, int y, int width, int height, int layer, int* buffer) const
{
    if (patchCount <= 0)
    {
        VELTO_LOG_ERROR("Terrain has zero detail resolution");
        return;
    }
    if (buffer == nullptr)
        return;
    const int p = patchSamples;
    WalkRectangle(
        x, y, width, height,
        [&](size_t index, int px, int py, int lx0, int lx1, int ly0, int ly1)
        {
            const DetailPatch& patch = patches[index];
            const int slot = SlotOf(patch, layer);
            const size_t block = size_t(p) * size_t(p);
            // A stored patch may hold fewer counts than its layers need; such a block is passed
            // over instead of read past its end.
            if (slot < 0 || (size_t(slot) + 1) * block > patch.numberOfObjects.size())
                return;
            for (int ly = ly0; ly < ly1; ++ly)
                for (int lx = lx0; lx < lx1; ++lx)
                {
                    // Turns a patch sample back into a buffer column: with x = 10 and 16 samples
                    // per patch, local column 2 of patch 1 is terrain column 18 and buffer column
                    // 8.
                    const int64_t bx = int64_t(px) * p + lx - x;
                    const int64_t by = int64_t(py) * p + ly - y;
                    buffer[size_t(bx + int64_t(width) * by)] =
                        patch.numberOfObjects[size_t(slot) * block + size_t(ly) * size_t(p) + size_t(lx)];
                }
        });
}

// Writes the counts of one layer, adding a block to patches that lack the layer and removing
// blocks that end up all zero. The buffer must hold exactly width x height values, row by row;
// values are clamped to 0 to 255. Users are notified even if no count changed.
void DetailDatabase::SetLayer(int x, int y, int width, int height, int layer, const int* buffer,
                              size_t bufferSize)
{
    if (layer < 0 || layer >= int(prototypes.size()))
    {
        VELTO_LOG_ERROR("Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    if (patchCount <= 0)
    {
        VELTO_LOG_ERROR("Terrain has zero detail resolution");
        return;
    }
    if (buffer == nullptr || width < 0 || height < 0 || bufferSize != size_t(width) * size_t(height))
    {
        VELTO_LOG_ERROR("Detail layer data does not hold width x height values in DetailDatabase.SetLayers");
        return;
    }
    const int p = patchSamples;
    const size_t block = size_t(p) * size_t(p);
    WalkRectangle(x, y, width, height,
                  [&](size_t index, int px, int py, int lx0, int lx1, int ly0, int ly1)
                  {
                      DetailPatch& patch = patches[index];
                      int slot = SlotOf(patch, layer);
                      if (slot < 0)
                      {
                          slot = int(patch.layerIndices.size());
                          patch.layerIndices.push_back(uint8_t(layer));
                      }
                      // One block per slot; a stored patch whose counts fall short gets them completed.
                      patch.numberOfObjects.resize(patch.layerIndices.size() * block, 0);
                      // Taken after the resize, which may move the storage.
                      uint8_t* counts = patch.numberOfObjects.data() + size_t(slot) * block;
                      for (int ly = ly0; ly < ly1; ++ly)
                          for (int lx = lx0; lx < lx1; ++lx)
                          {
                              const int64_t bx = int64_t(px) * p + lx - x;
                              const int64_t by = int64_t(py) * p + ly - y;
                              const uint8_t value =
                                  uint8_t(Clamp(buffer[size_t(bx + int64_t(width) * by)], 0, 255));
                              uint8_t& stored = counts[size_t(ly) * size_t(p) + size_t(lx)];
                              // Only a real change marks the patch, so painting the same values
                              // again leaves it unmarked.
                              if (stored != value)
                              {
                                  stored = value;
                                  patch.dirty = true;
                              }
                          }
                      // Sums the whole block and not just the written part, since samples outside
                      // the rectangle may still hold objects.
                      int sum = 0;
                      for (size_t i = 0; i < block; ++i)
                          sum += counts[i];
                      if (sum == 0)
                      {
                          // Block and layer entry go together so that later slots stay aligned.
                          // With layers 3, 5 and 7, emptying 5 leaves 3 and 7, and the counts of 7
                          // move from block 2 to block 1.
                          patch.numberOfObjects.erase(
                              patch.numberOfObjects.begin() + std::ptrdiff_t(size_t(slot) * block),
                              patch.numberOfObjects.begin() + std::ptrdiff_t((size_t(slot) + 1) * block));
                          patch.layerIndices.erase(patch.layerIndices.begin() + slot);
                      }
                  });
    // Users have to look at the dirty flags during this call, as they are reset straight after it.
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainDetailLayersChanged);
    ResetDirtyDetails();
}

// Replaces the list and rebuilds before notifying, so users find the new geometry and atlas in
// place. Painted counts are not touched: a layer number then means whatever prototype now stands
// at that index.
void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& list)
{
    prototypes = list;
    RefreshPrototypes();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainRebuildAll);
}

void DetailDatabase::RemoveDetailPrototype(int index)
{
    (void)index;
    VELTO_LOG_ERROR("only implemented in editor");
}

// Rebuilds each prototype's geometry with UVs relative to its own texture and returns the textures
// by prototype index, null where there is none. This restores the UVs that RemapUVs overwrites, so
// it has to run before every remap.
std::vector<Texture2D*> DetailDatabase::SetupPrototypeMeshes()
{
    static const ShaderLab::FastPropertyName mainTex("_MainTex");
    std::vector<Texture2D*> textures(prototypes.size(), nullptr);
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        DetailPrototype& prototype = prototypes[i];
        Velto::GameObject* source =
            prototype.usePrototypeMesh != 0 ? static_cast<Velto::GameObject*>(prototype.prototype) : nullptr;
        if (prototype.usePrototypeMesh != 0)
        {
            // A mesh prototype needs a renderer with exactly one material and a mesh filter. Each
            // missing link leaves the next pointer null, which ends in a vertex count of 0 and an
            // unusable prototype.
            Renderer* renderer = source != nullptr
                                     ? static_cast<Renderer*>(source->FindComponentOfClass(kClassIDRenderer))
                                     : nullptr;
            Velto::Material* material = renderer != nullptr && renderer->GetMaterialCount() == 1
                                            ? static_cast<Velto::Material*>(renderer->GetMaterial(0))
                                            : nullptr;
            MeshFilter* filter =
                material != nullptr
                    ? static_cast<MeshFilter*>(source->FindComponentOfClass(kClassIDMeshFilter))
                    : nullptr;
            Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
            const uint32_t count = mesh != nullptr ? mesh->GetVertexCount() : 0;
            const uint32_t channels = mesh != nullptr ? mesh->GetChannelMask() : 0;
            DynamicArray<uint32_t> indices;
            if (mesh != nullptr)
                mesh->GetTriangles(indices);
            bool usable =
                count > 0 && (channels & (1U << kShaderChannelTexCoord0)) != 0 && indices.Size() > 0;
            // A single index beyond the vertices or above 65535 rejects the whole mesh.
            for (uint32_t index : indices)
                usable = usable && index < count && index <= 0xFFFFU;
            if (!usable)
            {
                MakeUnusable(prototype);
                continue;
            }
            prototype.vertices.resize(count);
            mesh->GetVertices(prototype.vertices.data());
            // White and, below, an upward normal are the defaults for meshes without those
            // channels; existing channel data overwrites them.
            prototype.colors.assign(count, ColorRGBAByte(255, 255, 255, 255));
            if ((channels & (1U << kShaderChannelColor)) != 0)
                mesh->GetColors32(prototype.colors.data());
            prototype.normals.assign(count, Vector3f(0.0F, 1.0F, 0.0F));
            if ((channels & (1U << kShaderChannelNormal)) != 0)
                mesh->GetNormals(prototype.normals.data());
            prototype.uvs.resize(count);
            mesh->GetUV(0, prototype.uvs.data());
            prototype.triangles.assign(indices.begin(), indices.end());
            textures[i] = DynamicObjectCast<Texture2D>(material->GetTexture(mainTex));
            continue;
        }
        Texture2D* texture = prototype.prototypeTexture;
        if (texture == nullptr)
        {
            MakeUnusable(prototype);
            continue;
        }
        // A texture prototype becomes an upright quad one unit wide, centred on x = 0 and standing
        // on y = 0. The colours follow the same vertex order: grey with alpha 0 at the two bottom
        // corners, opaque white at the top.
        prototype.vertices = {Vector3f(-0.5F, 0.0F, 0.0F), Vector3f(-0.5F, 1.0F, 0.0F),
                              Vector3f(0.5F, 1.0F, 0.0F), Vector3f(0.5F, 0.0F, 0.0F)};
        prototype.colors = {ColorRGBAByte(160, 160, 160, 0), ColorRGBAByte(255, 255, 255, 255),
                            ColorRGBAByte(255, 255, 255, 255), ColorRGBAByte(160, 160, 160, 0)};
        prototype.uvs = {Vector2f(0.0F, 0.0F), Vector2f(0.0F, 1.0F), Vector2f(1.0F, 1.0F),
                         Vector2f(1.0F, 0.0F)};
        prototype.triangles = {0, 1, 2, 2, 3, 0};
        textures[i] = texture;
    }
    return textures;
}

// The atlas has a single colour space, so one texture stored with colour space 1 switches the
// whole atlas to it. m_Atlas must already exist.
void DetailDatabase::SetAtlasColorSpace(const std::vector<Texture2D*>& textures)
{
    bool srgb = false;
    for (Texture2D* texture : textures)
        srgb = srgb || (texture != nullptr && texture->GetStoredColorSpace() == 1);
    m_Atlas->SetColorSpaceNoApply(srgb ? 1 : 0);
}

// Moves each prototype's UVs into its atlas rect, in place: with a rect at (0.5, 0) of size 0.25 x
// 0.5, the corner (1, 1) becomes (0.75, 0.5). Running it twice on the same UVs would apply the
// rect twice.
void DetailDatabase::RemapUVs(const std::vector<Rectf>& rects)
{
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const Rectf r = i < rects.size() ? rects[i] : Rectf();
        for (Vector2f& uv : prototypes[i].uvs)
            uv = Vector2f(r.x + uv.x * r.width, r.y + uv.y * r.height);
    }
}

// Rebuilds the geometry, then takes the preloaded atlas if one is waiting, or else packs one from
// the prototypes' textures. An existing atlas object is packed again, not replaced.
void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> textures = SetupPrototypeMeshes();
    if (m_Atlas != nullptr && m_AtlasPreloaded)
    {
        // Packed on the loading thread from the stored atlas textures.
        m_AtlasPreloaded = false;
        // An atlas made by PreparePreloadAtlas may not have an instance ID yet; it gets one here
        // before the remaining set-up and OnLoaded.
        if (m_Atlas->GetInstanceID() == 0)
            Object::AssignNewInstanceID(m_Atlas);
        m_Atlas->SetHideFlags(kRuntimeHideFlags);
        m_Atlas->SetWrapMode(1);
        // These rects follow the order of preloadTextureAtlasData, so that list must match the
        // prototype order.
        RemapUVs(m_AtlasRects);
        m_Atlas->OnLoaded(0);
        m_PrototypesDirty = false;
        return;
    }
    if (m_Atlas == nullptr)
    {
        m_Atlas = CreateTexture2DObject(kLoadModeCreatedFromCode, kMemTerrain);
        m_Atlas->SetHideFlags(kRuntimeHideFlags);
        // Starts as a small placeholder; the packing below fills it.
        m_Atlas->InitTexture(2, 2, kTextureFormatARGB32, kTextureCreateMipMap, 1);
        m_Atlas->SetWrapMode(1);
    }
    SetAtlasColorSpace(textures);
    std::vector<Rectf> rects(textures.size());
    if (!textures.empty())
        PackTextures(*m_Atlas, kAtlasMaxSize, int(textures.size()), textures.data(), rects.data(), 0, true,
                     false);
    RemapUVs(rects);
    m_PrototypesDirty = false;
}

void DetailDatabase::RefreshPrototypesIfDirty()
{
    if (m_PrototypesDirty)
        RefreshPrototypes();
}

// Packs the atlas ahead of time from the stored textures. It does nothing without such textures or
// when an atlas exists, and any early return leaves m_Atlas null, so RefreshPrototypes takes its
// normal path.
void DetailDatabase::PreparePreloadAtlas()
{
    if (preloadTextureAtlasData.empty() || m_Atlas != nullptr)
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& reference : preloadTextureAtlasData)
    {
        Texture2D* texture = reference;
        if (texture == nullptr)
            return; // packed from the prototypes on the main thread instead
        textures.push_back(texture);
    }
    Texture2D* atlas = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D, 0, kMemTerrain));
    if (atlas == nullptr)
        return;
    atlas->Reset();
    m_Atlas = atlas;
    // Tells RefreshPrototypes to use this atlas and m_AtlasRects once; later refreshes pack from
    // the prototypes again.
    m_AtlasPreloaded = true;
    m_AtlasRects.assign(textures.size(), Rectf());
    SetAtlasColorSpace(textures);
    PackTextures(*m_Atlas, kAtlasMaxSize, int(textures.size()), textures.data(), m_AtlasRects.data(), 0,
                 false, false);
    // Queued for upload only once packed: the main thread may take it up at once.
    m_Atlas->OnLoadedOnLoaderThread();
}
