/*
 * Keeps a terrain's height samples and derives from them interpolated heights, normals, patch
 * vertices, patch errors and height ranges, and a physics height field. A change of samples,
 * resolution or scale is stored first, then patch data, height field and colliders are brought up
 * to date, and the owner is told last. Patch data lies in flat lists, finest level first, so the
 * level count must agree with the map size and the list lengths; CheckConsistency restores that
 * agreement for loaded data. The height field is made on demand and may be absent, and then the
 * terrain still answers its height queries.
 */
#include "Runtime/terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/physics/IPhysics.h"

namespace
{
// Shared by the heightmaps of the whole program; null means no height field can be made.
IPhysics* (*s_PhysicsSource)() = nullptr;

// Asks the source anew on each call, so nothing here holds on to a module pointer between uses.
// Callers must handle null.
IPhysics* Physics()
{
    return s_PhysicsSource != nullptr ? s_PhysicsSource() : nullptr;
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Levels of the smallest patch pyramid that covers resolution samples (at least 1).
int LevelsForResolution(int resolution)
{
    // Resolution 100 gives n = 5 and so 3 levels, a side of 129 samples; 33 gives n = 1 and 0
    // levels, which the final max raises to 1.
    const int64_t n = resolution / 17;
    int levels = 0;
    // The 64-bit shift and the cap of 31 keep the loop defined for very large resolutions.
    while (levels < 31 && (int64_t(1) << levels) < n)
        ++levels;
    return std::max(levels, 1);
}

// Shifts by a level count are defined only for the counts a map can have.
bool LevelCountUsable(int levels)
{
    return levels >= 0 && levels <= Heightmap::kMaxLevels;
}

// Sums 4^(levels - l) over the pyramid: 1 level gives 4 + 1 = 5 patches, and 8 levels give 87381.
// An unusable level count gives 0, so no shift runs with it.
int64_t PatchCountForLevels(int levels)
{
    if (!LevelCountUsable(levels))
        return 0;
    int64_t count = 0;
    for (int l = 0; l <= levels; ++l)
        count += int64_t(1) << (2 * (levels - l));
    return count;
}
} // namespace

int16_t HeightToSample(float value)
{
    // Adding 0.5 before floor rounds to the nearest sample: 0.5 becomes 16383 and 1.0 becomes
    // 32766.
    const float scaled = std::floor(value * float(Heightmap::kMaxSample) + 0.5F);
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // lands here. The range tests come before the cast because converting an out-of-range float to
    // int16_t is undefined.
    if (!(scaled > 0.0F))
        return 0;
    if (scaled >= float(Heightmap::kMaxSample))
        return int16_t(Heightmap::kMaxSample);
    return int16_t(scaled);
}

void SetTerrainPhysics(IPhysics* (*source)())
{
    s_PhysicsSource = source;
}

Heightmap::Heightmap(TerrainChangeListener* owner, const char* ownerName)
    : m_Owner(owner), m_OwnerName(ownerName != nullptr ? ownerName : ""), m_Width(0), m_Height(0),
      m_Levels(0), m_Scale(1.0F, 1.0F, 1.0F), m_HeightField(nullptr)
{
}

Heightmap::~Heightmap()
{
    // The colliders first: their shapes hold the height field.
    const std::vector<HeightmapCollider*> colliders = m_Colliders;
    // The member list is emptied before the callbacks, so a collider that calls RemoveCollider
    // from HeightmapDestroyed does not disturb the walk over the copy.
    m_Colliders.clear();
    for (HeightmapCollider* collider : colliders)
        collider->HeightmapDestroyed();
    ReleaseHeightField();
}

void Heightmap::Notify(int flags)
{
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(flags);
}

// Names the terrain by its owner's name when that is not empty, else by the name given at
// construction; with neither, the message goes out unprefixed.
void Heightmap::ReportError(const std::string& message) const
{
    const std::string name =
        m_Owner != nullptr && m_Owner->GetTerrainName()[0] != '\0' ? m_Owner->GetTerrainName() : m_OwnerName;
    const std::string text =
        name.empty() ? message : FormatString("Terrain data '%s': %s", name.c_str(), message.c_str());
    VELTO_LOG_ERROR(text.c_str());
}

// The base of the height queries: coordinates outside the map read the nearest edge sample, so
// callers may ask for x - 1 or x + 1 without a check of their own. An empty map reads 0.
float Heightmap::RawSample(int x, int y) const
{
    if (IsEmpty())
        return 0.0F;
    x = Clamp(x, 0, m_Width - 1);
    y = Clamp(y, 0, m_Height - 1);
    // The index is checked against the list as well, because the sizes and the samples are
    // separate stored fields that can disagree.
    const size_t index = size_t(x) * size_t(m_Height) + size_t(y);
    return index < m_Heights.size() ? float(m_Heights[index]) : 0.0F;
}

// Turns a sample into world height: with a y scale of 600, sample 16383 gives 300.
float Heightmap::GetHeight(int x, int y) const
{
    return RawSample(x, y) * (m_Scale.y / float(kMaxSample));
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float fx = u * float(m_Width - 1);
    const float fy = v * float(m_Height - 1);
    if (!std::isfinite(fx) || !std::isfinite(fy) || IsEmpty())
        return 0.0F;
    // The limit of 1e9 keeps the conversion to int defined and leaves room for ix + 1. At u = 1,
    // ix is the last sample and ix + 1 clamps back to it.
    const int ix = int(std::max(std::min(fx, 1.0e9F), -1.0e9F));
    const int iy = int(std::max(std::min(fy, 1.0e9F), -1.0e9F));
    const float dx = fx - float(ix);
    const float dy = fy - float(iy);
    const float h00 = GetHeight(ix, iy);
    const float h10 = GetHeight(ix + 1, iy);
    const float h01 = GetHeight(ix, iy + 1);
    const float h11 = GetHeight(ix + 1, iy + 1);
    // The cell is split into two triangles along the diagonal from h00 to h11, and the point is
    // interpolated on its own triangle. With h00 = 0, h10 = 4, h11 = 6, dx = 0.5 and dy = 0.25 the
    // result is 0 + 2 + 0.5 = 2.5.
    if (dx > dy)
        return h00 + dx * (h10 - h00) + dy * (h11 - h10);
    return h00 + dy * (h01 - h00) + dx * (h11 - h01);
}

bool Heightmap::GetHeights(int xBase, int yBase, int width, int height, float* out) const
{
    // 64-bit ends, so that base plus size cannot overflow. The ends are exclusive: an end equal to
    // the map size still fits.
    const int64_t xEnd = int64_t(xBase) + width;
    const int64_t yEnd = int64_t(yBase) + height;
    if (xBase < 0 || yBase < 0 || xEnd < 0 || yEnd < 0 || xEnd > m_Width || yEnd > m_Height)
    {
        ReportError("Trying to access out-of-bounds terrain height information.");
        return false;
    }
    // A null buffer succeeds just for a rectangle with nothing to write.
    if (out == nullptr)
        return width <= 0 || height <= 0;
    // The output runs along x within a row, while the stored samples run along y, so the copy
    // transposes the block.
    for (int j = 0; j < height; ++j)
    {
        for (int i = 0; i < width; ++i)
            out[size_t(j) * size_t(width) + size_t(i)] = RawSample(xBase + i, yBase + j) / float(kMaxSample);
    }
    return true;
}

// Sobel filter: the weights 1, 2, 1 sum to 4 and the two sides lie two samples apart, so sx is 8
// times the rise per sample. That is why y is 8. With an x scale of 2 and a rise of 2 per sample,
// sx = 16 and the vector is (-8, 8, 0), a 45 degree slope.
Vector3f Heightmap::GetNormalAtSample(int x, int y) const
{
    const float sx = (GetHeight(x + 1, y - 1) + 2.0F * GetHeight(x + 1, y) + GetHeight(x + 1, y + 1)) -
                     (GetHeight(x - 1, y - 1) + 2.0F * GetHeight(x - 1, y) + GetHeight(x - 1, y + 1));
    const float sz = (GetHeight(x - 1, y + 1) + 2.0F * GetHeight(x, y + 1) + GetHeight(x + 1, y + 1)) -
                     (GetHeight(x - 1, y - 1) + 2.0F * GetHeight(x, y - 1) + GetHeight(x + 1, y - 1));
    Vector3f normal(-sx / m_Scale.x, 8.0F, -sz / m_Scale.z);
    const float squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    // A zero or non-finite length leaves the vector undivided.
    if (squared != 0.0F && std::isfinite(squared))
        normal = normal / std::sqrt(squared);
    return normal;
}

// Blends the normals of the four samples around the point bilinearly. An empty map or a non-finite
// coordinate gives straight up.
Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = u * float(m_Width - 1);
    const float fy = v * float(m_Height - 1);
    if (!std::isfinite(fx) || !std::isfinite(fy) || IsEmpty())
        return Vector3f(0.0F, 1.0F, 0.0F);
    const int ix = int(std::max(std::min(fx, 1.0e9F), -1.0e9F));
    const int iy = int(std::max(std::min(fy, 1.0e9F), -1.0e9F));
    const float tx = fx - float(ix);
    const float ty = fy - float(iy);
    const Vector3f p = GetNormalAtSample(ix, iy) * (1.0F - tx) + GetNormalAtSample(ix + 1, iy) * tx;
    const Vector3f q = GetNormalAtSample(ix, iy + 1) * (1.0F - tx) + GetNormalAtSample(ix + 1, iy + 1) * tx;
    Vector3f result = p * (1.0F - ty) + q * ty;
    // A blend of unit vectors is shorter than 1 when they differ, so it is normalized again.
    const float length = Magnitude(result);
    if (length != 0.0F)
        result = result / length;
    return result;
}

float Heightmap::GetSteepness(float u, float v) const
{
    // Rounding can push y slightly past 1, where acos would return NaN.
    const float y = std::max(-1.0F, std::min(1.0F, GetInterpolatedNormal(u, v).y));
    // Radians to degrees: a normal with y = 0.7071 gives 45, flat ground gives 0.
    return std::acos(y) * 0.5F / 3.1415927F * 360.0F;
}

// Walks first along x and then along z, carrying the current map and its neighbour set. A corner
// such as (-1, -1) is therefore reached through the left terrain and then that terrain's bottom
// neighbour.
float Heightmap::GetHeightAcrossNeighbours(int x, int y, const HeightmapNeighbours& neighbours) const
{
    const Heightmap* map = this;
    const HeightmapNeighbours* set = &neighbours;
    // Each step moves at most one terrain over; shared edge samples count once (the - 1).
    auto step = [&](int side, bool wanted, int& coordinate, bool add)
    {
        const HeightmapNeighbours* next = wanted ? set->side[side] : nullptr;
        // Without a terrain on that side the coordinate stays outside, and the final GetHeight
        // clamps it to the edge of the map reached so far.
        if (next == nullptr || next->heightmap == nullptr)
            return;
        const Heightmap* other = next->heightmap;
        const int alongX = side == HeightmapNeighbours::kLeft || side == HeightmapNeighbours::kRight;
        // Going left or down adds the size of the map entered; going right or up subtracts the
        // size of the map left. With 33 samples a side, x = -1 becomes 31 on the left terrain and
        // x = 33 becomes 1 on the right one, because sample 32 of one map is sample 0 of the next.
        if (add)
            coordinate += (alongX ? other->m_Width : other->m_Height) - 1;
        else
            coordinate -= (alongX ? map->m_Width : map->m_Height) - 1;
        map = other;
        set = next;
    };
    step(HeightmapNeighbours::kLeft, x < 0, x, true);
    step(HeightmapNeighbours::kRight, x >= map->m_Width, x, false);
    step(HeightmapNeighbours::kBottom, y < 0, y, true);
    step(HeightmapNeighbours::kTop, y >= map->m_Height, y, false);
    // The height is scaled by the map reached, which may have another y scale than this one.
    return map->GetHeight(x, y);
}

// The same filter as GetNormalAtSample, but with samples past an edge taken from the neighbours.
// Two terrains with equal scales and matching edge samples thus get the same normal along their
// shared edge, and the lighting shows no seam there.
Vector3f Heightmap::GetNormalAcrossNeighbours(int x, int y, const HeightmapNeighbours& neighbours) const
{
    auto h = [&](int a, int b) { return GetHeightAcrossNeighbours(a, b, neighbours); };
    const float sx = (h(x + 1, y - 1) + 2.0F * h(x + 1, y) + h(x + 1, y + 1)) -
                     (h(x - 1, y - 1) + 2.0F * h(x - 1, y) + h(x - 1, y + 1));
    const float sz = (h(x - 1, y + 1) + 2.0F * h(x, y + 1) + h(x + 1, y + 1)) -
                     (h(x - 1, y - 1) + 2.0F * h(x, y - 1) + h(x + 1, y - 1));
    Vector3f normal(-sx / m_Scale.x, 8.0F, -sz / m_Scale.z);
    const float squared = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    if (squared != 0.0F && std::isfinite(squared))
        normal = normal / std::sqrt(squared);
    return normal;
}

void Heightmap::FillPatchVertices(int px, int py, int level, const HeightmapNeighbours& neighbours,
                                  Vector3f* positions, Vector3f* normals, Vector2f* uvs) const
{
    const float toWorld = m_Scale.y / float(kMaxSample);
    // A map one sample wide has no span to divide by, so its texture coordinate stays 0.
    const float uScale = m_Width > 1 ? 1.0F / float(m_Width - 1) : 0.0F;
    const float vScale = m_Height > 1 ? 1.0F / float(m_Height - 1) : 0.0F;
    for (int t = 0; t <= kPatchSize; ++t)
    {
        for (int i = 0; i <= kPatchSize; ++i)
        {
            // Patch coordinates count vertices of this level, and the shift turns them into
            // full-resolution samples: px = 1, t = 3 at level 2 gives (16 + 3) << 2 = 76.
            const int sx = (kPatchSize * px + t) << level;
            const int sz = (kPatchSize * py + i) << level;
            const size_t v = size_t((kPatchSize + 1) * t + i);
            positions[v] =
                Vector3f(float(sx) * m_Scale.x, RawSample(sx, sz) * toWorld, float(sz) * m_Scale.z);
            // The normal depends on the sample position and not on the level, so a vertex shared
            // by two levels is lit alike in both.
            normals[v] = GetNormalAcrossNeighbours(sx, sz, neighbours);
            uvs[v] = Vector2f(float(sx) * uScale, float(sz) * vScale);
        }
    }
}

Vector3f Heightmap::GetSize() const
{
    if (IsEmpty())
        return Vector3f(0.0F, 0.0F, 0.0F);
    // The scale is the distance between samples, so 33 samples span 32 steps. The y scale is
    // already the full height.
    return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
}

int Heightmap::GetAdjustedSize(int resolution)
{
    // Resolutions past the largest map report the largest; SetResolution refuses them.
    const int levels = std::min(LevelsForResolution(resolution), int(kMaxLevels));
    return kPatchSize * (1 << levels) + 1;
}

int Heightmap::GetPatchCount() const
{
    return int(PatchCountForLevels(m_Levels));
}

// Skips the patches of the finer levels, then counts rows of px. With 2 levels, level 0 takes 0 to
// 15, level 1 takes 16 to 19 and level 2 is 20; patch (1, 1) of level 1 is 1 + 2 + 16 = 19. Only
// the level is checked: px and py must be below the patches per side of that level.
int Heightmap::GetPatchIndex(int px, int py, int level) const
{
    if (!LevelCountUsable(m_Levels) || level < 0 || level > m_Levels)
        return -1;
    int offset = 0;
    for (int l = 0; l < level; ++l)
        offset += 1 << (2 * (m_Levels - l));
    return px + py * (1 << (m_Levels - level)) + offset;
}

// World-unit error of the patch; infinity while a deferred edit waits for
// RecomputeDeferredPatches, and 0 for a level outside the pyramid.
float Heightmap::GetPatchError(int px, int py, int level) const
{
    const int index = GetPatchIndex(px, py, level);
    return index >= 0 && size_t(index) < m_PrecomputedError.size() ? m_PrecomputedError[size_t(index)] : 0.0F;
}

void Heightmap::GetPatchMinMax(int px, int py, int level, float& minimum, float& maximum) const
{
    // The pairs are stored as minimum, maximum. An index of -1 turns into a huge value that fails
    // the size test, so both results are 0.
    const size_t index = size_t(GetPatchIndex(px, py, level)) * 2;
    minimum = index + 1 < m_MinMaxPatchHeights.size() ? m_MinMaxPatchHeights[index] : 0.0F;
    maximum = index + 1 < m_MinMaxPatchHeights.size() ? m_MinMaxPatchHeights[index + 1] : 0.0F;
}

AABB Heightmap::GetPatchBounds(int px, int py, int level) const
{
    float minimum = 0.0F, maximum = 0.0F;
    GetPatchMinMax(px, py, level, minimum, maximum);
    // Samples covered per side: at level 1 this is 32, so with an x scale of 2 patch px = 1 runs
    // from 64 to 128. The stored heights are fractions of the full height and are scaled here.
    const float span = float(kPatchSize << level);
    const Vector3f low(m_Scale.x * float(px) * span, m_Scale.y * minimum, m_Scale.z * float(py) * span);
    const Vector3f high(m_Scale.x * float(px + 1) * span, m_Scale.y * maximum,
                        m_Scale.z * float(py + 1) * span);
    return AABB((low + high) * 0.5F, (high - low) * 0.5F);
}

bool Heightmap::SetResolution(int resolution)
{
    const int levels = LevelsForResolution(resolution);
    // Refused before anything is changed, so the old map stays intact.
    if (levels > kMaxLevels)
    {
        ReportError(FormatString("Heightmap resolution %d is above the largest, %d.", resolution,
                                 kPatchSize * (1 << kMaxLevels) + 1));
        return false;
    }
    // The scale is kept, so the world size follows the sample count: at scale 1 a change from 33
    // to 65 samples grows the terrain from 32 to 64 units. Call SetSize afterwards to get a given
    // size.
    m_Levels = levels;
    m_Width = m_Height = kPatchSize * (1 << levels) + 1;
    const size_t patches = size_t(PatchCountForLevels(levels));
    // The old heights are dropped. A flat map has zero error and zero range, so the patch lists
    // need no computing.
    m_Heights.assign(size_t(m_Width) * size_t(m_Height), 0);
    m_PrecomputedError.assign(patches, 0.0F);
    m_MinMaxPatchHeights.assign(patches * 2, 0.0F);
    UpdateHeightField();
    NotifyColliders();
    Notify(kTerrainHeightsChanged);
    return true;
}

void Heightmap::SetSize(const Vector3f& size)
{
    if (IsEmpty() || m_Width < 2 || m_Height < 2)
        return;
    // A width of 1000 over 513 samples gives a spacing of 1000 / 512 = 1.953125.
    m_Scale = Vector3f(size.x / float(m_Width - 1), size.y, size.z / float(m_Height - 1));
    // Patch errors are in world units and change with the y scale, although the samples do not.
    RecomputePatches(0, 0, m_Width, m_Height, false);
    UpdateHeightField();
    NotifyColliders();
    Notify(kTerrainHeightsChanged);
}

void Heightmap::SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delayLod)
{
    if (values == nullptr || width <= 0 || height <= 0 || IsEmpty())
        return;
    // Clip to the map: values past an edge must not land on the edge samples.
    const int64_t x0 = std::max<int64_t>(xBase, 0);
    // The clip works in 64 bits because base plus size may overflow an int. An empty overlap
    // returns without notifying anyone.
    const int64_t y0 = std::max<int64_t>(yBase, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(xBase) + width, m_Width);
    const int64_t y1 = std::min<int64_t>(int64_t(yBase) + height, m_Height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const size_t rows = size_t(x1 - x0);
    const size_t columns = size_t(y1 - y0);
    // Physics samples are gathered just when a height field exists to receive them.
    std::vector<uint32_t> block(m_HeightField != nullptr ? rows * columns : 0);
    for (int64_t x = x0; x < x1; ++x)
    {
        for (int64_t y = y0; y < y1; ++y)
        {
            // Indexed from the unclipped corner, so clipping does not shift the values: with xBase
            // = -2, map column 0 takes the value at column 2 of its row.
            const size_t source = size_t(y - yBase) * size_t(width) + size_t(x - xBase);
            const int16_t sample = HeightToSample(values[source]);
            m_Heights[size_t(x) * size_t(m_Height) + size_t(y)] = sample;
            if (!block.empty())
                block[size_t(x - x0) * columns + size_t(y - y0)] = PhysicsSample(sample);
        }
    }
    if (m_HeightField != nullptr)
    {
        // The block is laid out with x as rows, like the field itself; the last argument is the
        // byte length of one row at 4 bytes a sample.
        m_HeightField->updateBlock(uint32_t(x0), uint32_t(y0), uint32_t(rows), uint32_t(columns),
                                   block.data(), uint32_t(columns * 4));
        NotifyColliders();
    }
    // Must follow the sample loop, since the patch data is read back from the stored heights.
    RecomputePatches(int(x0), int(y0), int(x1 - x0), int(y1 - y0), delayLod);
    Notify(delayLod ? kTerrainHeightsChangedLodDeferred : kTerrainHeightsChanged);
}

// Refreshes the patches that the rectangle touches, on every level. With delayLod the costly error
// is replaced by infinity as a marker, while the height range is still brought up to date so that
// the bounds follow the edit.
void Heightmap::RecomputePatches(int x, int y, int w, int h, bool delayLod)
{
    if (!LevelCountUsable(m_Levels))
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int perSide = 1 << (m_Levels - level);
        const int64_t step = int64_t(kPatchSize) << level;
        // One vertex step wider than the patch, and the tests are inclusive, so patches that share
        // an edge are both caught. An edit of sample 16 at level 0 refreshes patches 0 and 1:
        // patch 0 reaches to 17, patch 1 starts at 16.
        const int64_t span = int64_t(kPatchSize + 1) << level;
        for (int py = 0; py < perSide; ++py)
        {
            const int64_t sy = py * step;
            if (!(sy <= int64_t(y) + h && sy + span >= y))
                continue;
            for (int px = 0; px < perSide; ++px)
            {
                const int64_t sx = px * step;
                if (!(sx <= int64_t(x) + w && sx + span >= x))
                    continue;
                const size_t index = size_t(GetPatchIndex(px, py, level));
                if (index < m_PrecomputedError.size())
                    m_PrecomputedError[index] =
                        delayLod ? std::numeric_limits<float>::infinity() : ComputePatchError(px, py, level);
                ComputePatchMinMax(px, py, level);
            }
        }
    }
}

// Reads the 17 x 17 heights the patch draws at its level, in world units, with r along x and c
// along z. The grid must have room for 289 floats.
void Heightmap::ReadCoarseGrid(int px, int py, int level, float* grid) const
{
    const float toWorld = m_Scale.y / float(kMaxSample);
    for (int r = 0; r <= kPatchSize; ++r)
    {
        for (int c = 0; c <= kPatchSize; ++c)
            grid[r * (kPatchSize + 1) + c] =
                RawSample((kPatchSize * px + r) << level, (kPatchSize * py + c) << level) * toWorld;
    }
}

// Finds the largest vertical distance between the full-resolution samples and the coarse patch
// surface interpolated over them. The work grows fourfold per level, which is what a deferred edit
// puts off.
float Heightmap::ComputePatchError(int px, int py, int level) const
{
    // At level 0 the vertices are the samples themselves.
    if (level == 0)
        return 0.0F;
    float grid[(kPatchSize + 1) * (kPatchSize + 1)];
    ReadCoarseGrid(px, py, level, grid);
    const int fine = kPatchSize << level;
    const float scale = float((kPatchSize + 1) << level);
    float error = 0.0F;
    for (int i = 0; i <= fine; ++i)
    {
        // Reduces to i / 2^level, the position in coarse vertices: at level 1, i = 3 gives 17 * 3
        // / 34 = 1.5, halfway between rows 1 and 2.
        const float gx = float(kPatchSize + 1) * (float(i) / scale);
        const int r0 = std::min(int(gx), int(kPatchSize));
        // On the last row r0 is already 16, so r1 stays there instead of reading past the grid.
        const int r1 = std::min(r0 + 1, int(kPatchSize));
        const float wx = gx - float(r0);
        for (int j = 0; j <= fine; ++j)
        {
            const float gy = float(kPatchSize + 1) * (float(j) / scale);
            const int c0 = std::min(int(gy), int(kPatchSize));
            const int c1 = std::min(c0 + 1, int(kPatchSize));
            const float wy = gy - float(c0);
            // Lerps as a + (b - a) w, so that equal corners give exactly their value.
            const float* row0 = grid + r0 * (kPatchSize + 1);
            const float* row1 = grid + r1 * (kPatchSize + 1);
            const float a = row0[c0] + (row0[c1] - row0[c0]) * wy;
            const float b = row1[c0] + (row1[c1] - row1[c0]) * wy;
            const float interpolated = a + (b - a) * wx;
            // The multiplication binds tighter than the shift: this is (px * 16) << level, the
            // patch's first sample.
            const float actual = GetHeight((px * kPatchSize << level) + i, (py * kPatchSize << level) + j);
            error = std::max(error, std::fabs(actual - interpolated));
        }
    }
    return error;
}

// Takes the range over the vertices drawn at this level, the same ones FillPatchVertices places.
void Heightmap::ComputePatchMinMax(int px, int py, int level)
{
    const size_t index = size_t(GetPatchIndex(px, py, level)) * 2;
    if (index + 1 >= m_MinMaxPatchHeights.size())
        return;
    float grid[(kPatchSize + 1) * (kPatchSize + 1)];
    ReadCoarseGrid(px, py, level, grid);
    float minimum = grid[0];
    float maximum = grid[0];
    for (float value : grid)
    {
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    // Stored as fractions of the full height, which GetPatchBounds multiplies back. With a y scale
    // of 0 the heights are 0 too, and dividing by 1 avoids 0 / 0.
    const float divisor = m_Scale.y != 0.0F ? m_Scale.y : 1.0F;
    m_MinMaxPatchHeights[index] = minimum / divisor;
    m_MinMaxPatchHeights[index + 1] = maximum / divisor;
}

// Infinity in the error list marks the patches left by delayed edits. Replacing it with the
// computed error clears the mark, so a second call finds those patches done. Indices come out in
// ascending order, and the owner is not notified from here.
void Heightmap::RecomputeDeferredPatches(std::vector<int>& out)
{
    out.clear();
    if (!LevelCountUsable(m_Levels))
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int perSide = 1 << (m_Levels - level);
        for (int py = 0; py < perSide; ++py)
        {
            for (int px = 0; px < perSide; ++px)
            {
                const int index = GetPatchIndex(px, py, level);
                if (size_t(index) >= m_PrecomputedError.size() ||
                    m_PrecomputedError[size_t(index)] != std::numeric_limits<float>::infinity())
                    continue;
                m_PrecomputedError[size_t(index)] = ComputePatchError(px, py, level);
                ComputePatchMinMax(px, py, level);
                out.push_back(index);
            }
        }
    }
}

// Returns true when nothing had to be changed. A bad scale is repaired by itself and keeps the
// heights; any other mismatch discards them.
bool Heightmap::CheckConsistency()
{
    // Sizes and patch ranges divide by the scale and convert the results to integers.
    const auto usable = [](float value) { return std::isfinite(value) && value > 0.0F; };
    bool consistent = true;
    if (!usable(m_Scale.x) || !usable(m_Scale.y) || !usable(m_Scale.z))
    {
        ReportError(
            FormatString("the stored heightmap scale (%g, %g, %g) is not finite and positive; it is reset to "
                         "(1, 1, 1).",
                         m_Scale.x, m_Scale.y, m_Scale.z));
        m_Scale = Vector3f(1.0F, 1.0F, 1.0F);
        consistent = false;
    }
    // The level count first: every later check shifts by it. A stored map with nothing in it is a
    // valid empty map when it has no levels either.
    const bool empty = m_Width == 0 && m_Height == 0 && m_Heights.empty() && m_PrecomputedError.empty() &&
                       m_MinMaxPatchHeights.empty();
    const char* problem = nullptr;
    // The tests build on each other: a usable level count makes the size shifts defined, and the
    // size limits then bound the products compared with the list lengths.
    if (!LevelCountUsable(m_Levels) || (empty && m_Levels != 0))
        problem = "its level count is out of range";
    else if (empty)
        return consistent;
    else if (m_Width < (kPatchSize << m_Levels) + 1 || m_Height < (kPatchSize << m_Levels) + 1 ||
             m_Width > (kPatchSize << kMaxLevels) + 1 || m_Height > (kPatchSize << kMaxLevels) + 1)
        problem = "its size does not hold its patch levels";
    else if (m_Heights.size() != size_t(m_Width) * size_t(m_Height))
        problem = "its sample count is not width x height";
    else if (m_PrecomputedError.size() != size_t(PatchCountForLevels(m_Levels)) ||
             m_MinMaxPatchHeights.size() != size_t(PatchCountForLevels(m_Levels)) * 2)
        problem = "its patch lists do not match its levels";
    if (problem == nullptr)
        return consistent;
    // Reported before the reset, because SetResolution overwrites the sizes the message prints.
    ReportError(
        FormatString("the stored heightmap (%d x %d, %d levels, %d samples) is broken: %s; it is reset to "
                     "33 x 33.",
                     m_Width, m_Height, m_Levels, int(m_Heights.size()), problem));
    // Resolution 0 yields the smallest map, 1 level and 33 samples a side, with its height field,
    // colliders and owner updated as for any new resolution.
    SetResolution(0);
    return false;
}

uint32_t Heightmap::PhysicsSample(int16_t height) const
{
    // Seven bits, so that the index cannot spill into bit 23 or past bit 30.
    const uint32_t material = uint32_t(GetMaterialIndex()) & 0x7Fu;
    // The cast through uint16_t stops a negative sample from filling the upper bits with its sign.
    // Height 100 with material 5 packs to 0x05850064.
    return (uint32_t(uint16_t(height))) | (material << 16) | (1u << 23) | (material << 24);
}

// Index 0 stands in when no material is set.
int Heightmap::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial;
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

// The samples are copied in stored order, since x already runs along rows. The descriptor points
// into the caller's vector, which must stay alive and unresized until the descriptor has been
// used.
void Heightmap::FillHeightFieldDesc(NxHeightFieldDesc& desc, std::vector<uint32_t>& samples) const
{
    samples.resize(m_Heights.size());
    for (size_t i = 0; i < m_Heights.size(); ++i)
        samples[i] = PhysicsSample(m_Heights[i]);
    desc.setToDefault();
    desc.nbRows = uint32_t(std::max(m_Width, 0));
    desc.nbColumns = uint32_t(std::max(m_Height, 0));
    desc.format = NX_HF_S16_TM;
    desc.sampleStride = 4;
    desc.samples = samples.data();
    desc.verticalExtent = 0.0F;
    desc.thickness = 0.0F;
    desc.convexEdgeThreshold = 4.0F;
    desc.flags = 0;
}

// Without a physics module or samples the pointer stays null, and a later GetHeightField tries
// again.
void Heightmap::CreateOrUpdateHeightField()
{
    IPhysics* physics = Physics();
    if (physics == nullptr)
        return;
    if (m_HeightField != nullptr)
    {
        UpdateHeightField();
        return;
    }
    if (IsEmpty())
        return;
    NxHeightFieldDesc desc;
    std::vector<uint32_t> samples;
    FillHeightFieldDesc(desc, samples);
    m_HeightField = physics->CreateHeightField(desc);
}

// Refreshes an existing field and does not create one, so edits cost no physics work until a field
// is wanted.
void Heightmap::UpdateHeightField()
{
    if (m_HeightField == nullptr)
        return;
    if (IsEmpty())
    {
        // The kit has no empty field: an emptied map has none.
        ReleaseHeightField();
        return;
    }
    NxHeightFieldDesc desc;
    std::vector<uint32_t> samples;
    FillHeightFieldDesc(desc, samples);
    // Reloads in place, so m_HeightField keeps its value and need not be fetched again.
    m_HeightField->loadFromDesc(desc);
}

void Heightmap::ReleaseHeightField()
{
    if (m_HeightField == nullptr)
        return;
    if (IPhysics* physics = Physics())
        physics->ReleaseHeightField(*m_HeightField);
    // Cleared even when the physics module is gone, so the pointer is not used again.
    m_HeightField = nullptr;
}

// Creates the field on first use; the result can still be null. GetExistingHeightField looks
// without creating.
physicskit::NxHeightField* Heightmap::GetHeightField()
{
    if (m_HeightField == nullptr)
        CreateOrUpdateHeightField();
    return m_HeightField;
}

void Heightmap::OnLoaded()
{
    // The field comes first, because the colliders rebuild their shapes from it.
    CreateOrUpdateHeightField();
    NotifyColliders();
}

void Heightmap::SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultPhysicMaterial = material;
    // Every physics sample carries the material index, so the whole field is reloaded before the
    // colliders rebuild.
    UpdateHeightField();
    NotifyColliders();
}

void Heightmap::AddCollider(HeightmapCollider* collider)
{
    if (collider == nullptr)
        return;
    // Removing first keeps a collider in the list once, so adding it twice does not rebuild it
    // twice; it moves to the end.
    RemoveCollider(collider);
    m_Colliders.push_back(collider);
}

void Heightmap::RemoveCollider(HeightmapCollider* collider)
{
    // A collider that is not in the list leaves it unchanged.
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), collider), m_Colliders.end());
}

void Heightmap::NotifyColliders()
{
    // A collider re-links itself while it rebuilds: walk a copy, skipping any that left.
    const std::vector<HeightmapCollider*> colliders = m_Colliders;
    for (HeightmapCollider* collider : colliders)
    {
        // Compares pointers without using them, so a collider removed by an earlier callback is
        // skipped even if it no longer exists. One added during the walk is not called in this
        // round.
        if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            collider->RecreateHeightmapShape();
    }
}
