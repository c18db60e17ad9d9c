// Patch meshes of the detail layers: dithered instance counts, placement re-seeded per cell,
// noise-blended colours and sizes, one mesh per patch and render mode.
#include <algorithm>
#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/PerlinNoise.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/terrain/DetailDatabase.h"
#include "Runtime/terrain/Heightmap.h"

namespace
{
const int kRuntimeHideFlags = 13;

// Thresholds from 1 to 64 that DitheredCount uses, so that neighbouring cells round a fractional
// count differently.
const uint8_t kBayerDither8x8[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, //
    33, 17, 45, 29, 36, 20, 48, 32, //
    9,  57, 5,  53, 12, 60, 8,  56, //
    41, 25, 37, 21, 44, 28, 40, 24, //
    3,  51, 15, 63, 2,  50, 14, 62, //
    35, 19, 47, 31, 34, 18, 46, 30, //
    11, 59, 7,  55, 10, 58, 6,  54, //
    43, 27, 39, 23, 42, 26, 38, 22, //
};

// Billboards keep their four corners in the tangents: only a four-vertex quad fits that.
bool IsBillboardQuad(const DetailPrototype& prototype)
{
    return prototype.usePrototypeMesh == 0 && prototype.vertices.size() == 4;
}

// Decides whether a prototype adds instances to a mesh of this mode. ComputeDetailCounts and
// GenerateMesh both go by it, so the buffers sized by the first suit what the second writes. It
// also rules out V = 0, by which both divide.
bool TakesPart(const DetailPrototype& prototype, int mode)
{
    if (prototype.renderMode != mode || prototype.vertices.empty())
        return false;
    return mode != kDetailBillboard || IsBillboardQuad(prototype);
}

// Scales a cell's count by density, then adds between 0.5/64 and 63.5/64 before truncating. With
// count 3 and density 0.5, 1.5 becomes 2 where the entry is 33 or more and 1 elsewhere, so an 8 x
// 8 block averages 1.5. Density 1 keeps the count and density 0 gives none.
int DitheredCount(float count, float density, int lx, int ly)
{
    const float dither = float(DetailDatabase::GetDitherEntry(lx, ly));
    return int(count * density + (dither - 0.5F) * (1.0F / 64.0F));
}

uint8_t ToByte(float value)
{
    // The noise factor t in GenerateMesh is not clamped, so the blended colour is, before an
    // out-of-range float reaches the conversion to uint8_t.
    value = std::min(1.0F, std::max(0.0F, value));
    return uint8_t(value * 255.0F + 0.5F);
}
} // namespace

void ModulateColors(const ColorRGBAByte* source, ColorRGBAByte* destination, ColorRGBAByte m, int first,
                    int count)
{
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBAByte& c = source[i];
        // Adding 1 to the factor makes 255 neutral and lets a shift do the division: 200 with
        // factor 127 gives 200 * 128 >> 8 = 100. A white source yields the factor itself.
        destination[first + i] =
            ColorRGBAByte(uint8_t((c.r * (m.r + 1)) >> 8), uint8_t((c.g * (m.g + 1)) >> 8),
                          uint8_t((c.b * (m.b + 1)) >> 8), uint8_t((c.a * (m.a + 1)) >> 8));
    }
}

int DetailDatabase::GetDitherEntry(int lx, int ly)
{
    return kBayerDither8x8[(lx & 7) * 8 + (ly & 7)];
}

// Gives a cell the same seed at each rebuild, so its plants stay in place. slot is the position in
// the patch's layerIndices, not the prototype index. For patchCount 4, patchSamples 8, patch (1,
// 2), slot 1 and cell (3, 5) the seed is (4 * 1 + 2) * 1013 + (5 + 8) * 8 + 3 = 6185. The
// arithmetic is unsigned, so large values wrap.
uint32_t DetailDatabase::GetCellSeed(int patchCount, int patchSamples, int px, int py, int slot, int lx,
                                     int ly)
{
    const uint32_t patchTerm = (uint32_t(patchCount) * uint32_t(px) + uint32_t(py)) * 1013U;
    const uint32_t cellTerm =
        (uint32_t(ly) + uint32_t(slot) * uint32_t(patchSamples)) * uint32_t(patchSamples) + uint32_t(lx);
    return patchTerm + cellTerm;
}

// Sums the dithered counts of each layer the mode draws, then multiplies by the prototype's
// vertices and indices. Through BuildMesh the result sizes GenerateMesh's buffers and tells
// whether there is a mesh at all.
void DetailDatabase::ComputeDetailCounts(int px, int py, int mode, float density, int& vertexCount,
                                         int& indexCount) const
{
    vertexCount = 0;
    indexCount = 0;
    if (IsPatchEmpty(px, py))
        return;
    const DetailPatch& patch = patches[size_t(px) + size_t(py) * size_t(patchCount)];
    const int samples = patchSamples;
    const size_t cells = size_t(samples) * size_t(samples);
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const int layer = patch.layerIndices[k];
        if (layer >= int(prototypes.size()) || !TakesPart(prototypes[size_t(layer)], mode))
            continue;
        const DetailPrototype& prototype = prototypes[size_t(layer)];
        const uint32_t V = uint32_t(prototype.vertices.size());
        const uint32_t I = uint32_t(prototype.triangles.size());
        // Count blocks lie in slot order, so once one block runs past the array no later block can
        // fit either.
        if ((k + 1) * cells > patch.numberOfObjects.size())
            break;
        const uint8_t* counts = patch.numberOfObjects.data() + k * cells;
        long long n = 0;
        for (int ly = 0; ly < samples; ++ly)
            for (int lx = 0; lx < samples; ++lx)
            {
                const int c = counts[size_t(ly) * size_t(samples) + size_t(lx)];
                if (c > 0)
                    n += std::max(0, DitheredCount(float(c), density, lx, ly));
            }
        // Caps the instances by what is left of kMaxDetailVertices, which also keeps the
        // subtraction from wrapping for the next layer. An empty mesh takes 50000 / 4 = 12500
        // quads.
        const uint32_t allowed = (uint32_t(kMaxDetailVertices) - uint32_t(vertexCount)) / V;
        const uint32_t instances = uint32_t(std::min<long long>(n, allowed));
        indexCount += int(instances * I);
        vertexCount += int(instances * V);
    }
}

Mesh* DetailDatabase::BuildMesh(const Heightmap& heightmap, int px, int py, const Vector3f& terrainSize,
                                int mode, float density)
{
    // The flag limits the message to one per database, since this runs for each patch that gets
    // built. IsPatchEmpty is tested before patches is indexed.
    if (mode == kDetailBillboard && !m_BillboardMeshLogged && !IsPatchEmpty(px, py))
    {
        for (uint8_t layer : patches[size_t(px) + size_t(py) * size_t(patchCount)].layerIndices)
        {
            const bool misfit = layer < prototypes.size() && prototypes[layer].renderMode == mode &&
                                !prototypes[layer].vertices.empty() && !IsBillboardQuad(prototypes[layer]);
            if (misfit)
            {
                m_BillboardMeshLogged = true;
                VELTO_LOG_ERROR(FormatString("Detail prototype %d has a mesh and cannot be drawn as a grass "
                                             "billboard; it is left out",
                                             int(layer))
                                    .c_str());
                break;
            }
        }
    }
    int vertexCount = 0;
    int indexCount = 0;
    ComputeDetailCounts(px, py, mode, density, vertexCount, indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = DynamicObjectCast<Mesh>(Object::CreateByClassID(kClassIDMesh, 0, kMemTerrain));
    if (mesh == nullptr)
        return nullptr;
    // DetailRenderer passes the mesh on by its instance ID, so it needs one other than 0.
    if (mesh->GetInstanceID() == 0)
        Object::AssignNewInstanceID(mesh);
    mesh->Reset();
    mesh->OnLoaded(kLoadModeCreatedFromCode);
    mesh->SetHideFlags(kRuntimeHideFlags);
    GenerateMesh(*mesh, heightmap, px, py, terrainSize, mode, density, vertexCount, indexCount);
    return mesh;
}

// Fills plain arrays first and copies them into the mesh at the end. v and i count the vertices
// and indices written so far; they may end below the capacities, and just that part is copied.
// Positions are relative to the terrain, whose own position DetailRenderer adds through its
// matrix.
void DetailDatabase::GenerateMesh(Mesh& mesh, const Heightmap& heightmap, int px, int py,
                                  const Vector3f& terrainSize, int mode, float density, int vertexCapacity,
                                  int indexCapacity)
{
    if (IsPatchEmpty(px, py) || vertexCapacity <= 0 || indexCapacity <= 0)
        return;
    const DetailPatch& patch = patches[size_t(px) + size_t(py) * size_t(patchCount)];
    const bool billboard = mode == kDetailBillboard;
    const size_t vertexSlots = size_t(vertexCapacity);
    std::vector<Vector3f> positions(vertexSlots);
    std::vector<Vector3f> normals(vertexSlots);
    std::vector<ColorRGBAByte> colors(vertexSlots);
    std::vector<Vector2f> uv0(vertexSlots);
    std::vector<Vector2f> uv1(vertexSlots);
    std::vector<Vector4f> tangents(billboard ? vertexSlots : 0);
    std::vector<uint16_t> indices(static_cast<size_t>(indexCapacity));
    int v = 0;
    int i = 0;
    float maxHeight = 0.0F;
    float maxHalfWidth = 0.0F;

    const int N = patchCount;
    const int P = patchSamples;
    // Cells along one side of the terrain, so 1 / R is one cell in coordinates that run from 0 to
    // 1. With N = 4 and P = 8, cell 3 of patch 1 starts at 1/4 + 3/32 = 0.34375.
    const float R = float(N * P);
    const size_t cells = size_t(P) * size_t(P);
    std::vector<ColorRGBAByte> white;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const int layer = patch.layerIndices[k];
        if (layer >= int(prototypes.size()))
            continue;
        const DetailPrototype& prototype = prototypes[size_t(layer)];
        // k still advances over a skipped layer, because count blocks and seeds go by slot.
        if (!TakesPart(prototype, mode) || (k + 1) * cells > patch.numberOfObjects.size())
            continue;
        const int V = int(prototype.vertices.size());
        const int I = int(prototype.triangles.size());
        const bool hasNormals = prototype.normals.size() >= size_t(V);
        const bool hasUVs = prototype.uvs.size() >= size_t(V);
        const ColorRGBAByte* sourceColors = prototype.colors.data();
        // Without a colour for each vertex, white stands in, which ModulateColors turns into the
        // plain tint.
        if (prototype.colors.size() < size_t(V))
        {
            white.assign(size_t(V), ColorRGBAByte(255, 255, 255, 255));
            sourceColors = white.data();
        }
        const uint8_t* counts = patch.numberOfObjects.data() + k * cells;
        for (int ly = 0; ly < P; ++ly)
            for (int lx = 0; lx < P; ++lx)
            {
                const int c = counts[size_t(ly) * size_t(P) + size_t(lx)];
                if (c <= 0)
                    continue;
                const float cx = float(px) / float(N) + float(lx) / R;
                const float cz = float(py) / float(N) + float(ly) / R;
                // Seeding here, before any draw, makes the random numbers of a cell independent of
                // the cells before it. A lower density then keeps the cell's first instances in
                // place and drops the last ones.
                m_Random.SetSeed(GetCellSeed(N, P, px, py, int(k), lx, ly));
                // Limits the cell to the instances that still fit under kMaxDetailVertices: with v
                // = 49990 and V = 4, a count of 5 becomes 2.
                const int m = std::min(c, (kMaxDetailVertices - v) / V);
                const int count = DitheredCount(float(m), density, lx, ly);
                for (int n = 0; n < count; ++n)
                {
                    if (v + V > vertexCapacity || i + I > indexCapacity)
                        break;
                    // The order of the draws is part of the result: r1 and r2 place the instance
                    // within its cell, and the mesh modes take a third draw for the turn.
                    const float r1 = m_Random.GetFloat();
                    const float r2 = m_Random.GetFloat();
                    const float nx = cx + r1 * (1.0F / R);
                    const float nz = cz + r2 * (1.0F / R);
                    const Vector3f p(terrainSize.x * nx, heightmap.GetInterpolatedHeight(nx, nz),
                                     terrainSize.z * nz);
                    // Noise of the ground position, shifted so that -0.69 maps to 0 and 0.793 to
                    // 1. t drives colour and size together: near 1 a plant has the healthy colour
                    // and its maximum size, near 0 the dry colour and its minimum size.
                    const float t =
                        (PerlinNoise2D(prototype.noiseSpread * p.x, prototype.noiseSpread * p.z) + 0.69F) /
                        1.483F;
                    const ColorRGBAf& healthy = prototype.healthyColor;
                    const ColorRGBAf& dry = prototype.dryColor;
                    const ColorRGBAByte tint(ToByte(healthy.r * t + dry.r * (1.0F - t)),
                                             ToByte(healthy.g * t + dry.g * (1.0F - t)),
                                             ToByte(healthy.b * t + dry.b * (1.0F - t)),
                                             ToByte(healthy.a * t + dry.a * (1.0F - t)));
                    for (int j = 0; j < V; ++j)
                    {
                        uv1[size_t(v + j)] = Vector2f(nx, nz);
                        uv0[size_t(v + j)] = hasUVs ? prototype.uvs[size_t(j)] : Vector2f(0.0F, 0.0F);
                    }
                    ModulateColors(sourceColors, colors.data(), tint, v, V);
                    if (billboard)
                    {
                        const float h = prototype.minHeight + (prototype.maxHeight - prototype.minHeight) * t;
                        // Half the width, as the corners run from -w to w: widths 1 to 2 at t =
                        // 0.5 give w = 0.75, a quad 1.5 wide.
                        const float w =
                            0.5F * prototype.minWidth + 0.5F * (prototype.maxWidth - prototype.minWidth) * t;
                        maxHeight = std::max(maxHeight, h);
                        maxHalfWidth = std::max(maxHalfWidth, w);
                        const Vector3f normal = heightmap.GetInterpolatedNormal(nx, nz);
                        // The corner order has to agree with the prototype's uvs and triangles,
                        // which refer to the same four vertices.
                        const float corners[4][2] = {{-w, 0.0F}, {-w, h}, {w, h}, {w, 0.0F}};
                        for (int j = 0; j < 4; ++j)
                        {
                            positions[size_t(v + j)] = p;
                            normals[size_t(v + j)] = normal;
                            tangents[size_t(v + j)] = Vector4f(corners[j][0], corners[j][1], 0.0F, 0.0F);
                        }
                    }
                    else
                    {
                        const float r3 = m_Random.GetFloat();
                        const float angle = r3 * 6.2831855F;
                        const Quaternionf rotation(0.0F, std::sin(angle / 2.0F), 0.0F,
                                                   std::cos(angle / 2.0F));
                        const float width = prototype.minWidth * (1.0F - t) + prototype.maxWidth * t;
                        const float height = prototype.minHeight * (1.0F - t) + prototype.maxHeight * t;
                        Matrix4x4f matrix;
                        matrix.SetTRS(p, rotation, Vector3f(width, height, width));
                        // Rotation without scale for the normals; the position matrix would
                        // stretch them by width and height.
                        Matrix4x4f turn;
                        turn.SetTRS(Vector3f(0.0F, 0.0F, 0.0F), rotation, Vector3f(1.0F, 1.0F, 1.0F));
                        // Grass takes the normal of the ground below it, so its shading follows
                        // the slope. Lit meshes turn their own normals, or point up if they have
                        // none.
                        const Vector3f groundNormal =
                            mode == kDetailMeshGrass ? heightmap.GetInterpolatedNormal(nx, nz) : Vector3f();
                        for (int j = 0; j < V; ++j)
                        {
                            positions[size_t(v + j)] = matrix.MultiplyPoint3(prototype.vertices[size_t(j)]);
                            if (mode == kDetailMeshGrass)
                                normals[size_t(v + j)] = groundNormal;
                            else
                                normals[size_t(v + j)] =
                                    hasNormals ? turn.MultiplyVector3(prototype.normals[size_t(j)])
                                               : Vector3f(0.0F, 1.0F, 0.0F);
                        }
                    }
                    // Shifts the prototype's indices to this instance's first vertex. The sum fits
                    // 16 bits because v + V stays within 50000, provided the triangles refer to
                    // vertices below V.
                    for (int j = 0; j < I; ++j)
                        indices[size_t(i + j)] = uint16_t(prototype.triangles[size_t(j)] + v);
                    v += V;
                    i += I;
                }
            }
    }

    mesh.Clear(true);
    // The sixth bit adds the tangents, which hold the billboard corners; the other modes leave
    // them out.
    const uint32_t channels = billboard ? 0x3FU : 0x1FU;
    mesh.ResizeVertexData(uint32_t(v), channels, mesh.ChooseStreamLayout(), mesh.ChooseChannelFormats());
    VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> outPositions = data.MakeVector3Iterator(kShaderChannelVertex);
    StrideIterator<Vector3f> outNormals = data.MakeVector3Iterator(kShaderChannelNormal);
    StrideIterator<uint32_t> outColors = data.MakeColorIterator();
    StrideIterator<Vector2f> outUV0 = data.MakeUVIterator(kShaderChannelTexCoord0);
    StrideIterator<Vector2f> outUV1 = data.MakeUVIterator(kShaderChannelTexCoord1);
    StrideIterator<Vector4f> outTangents = data.MakeTangentIterator();
    if (!outPositions.IsNull())
        for (int j = 0; j < v; ++j)
        {
            outPositions[j] = positions[size_t(j)];
            outNormals[j] = normals[size_t(j)];
            outColors[j] = colors[size_t(j)].GetUInt32();
            outUV0[j] = uv0[size_t(j)];
            outUV1[j] = uv1[size_t(j)];
            if (billboard)
                outTangents[j] = tangents[size_t(j)];
        }
    mesh.SetIndices(i != 0 ? indices.data() : nullptr, uint32_t(i), 0, kPrimitiveTriangles, kIndices16Bit);
    mesh.MarkChannelsChanged(channels, true);
    mesh.RecalculateBounds();
    if (billboard)
    {
        // The four corners of a quad share one point; their offsets only show in the shader.
        AABB bounds = mesh.GetLocalAABB();
        // x and z grow by the larger of half width and height, since a quad turned to the camera
        // can lean its height sideways.
        const float grow = std::max(maxHalfWidth, maxHeight);
        bounds.m_Extent.x += grow;
        bounds.m_Extent.z += grow;
        // Half the height goes to the extent and half to the centre, so the bottom stays and the
        // top rises: centre 10, extent 1 and height 2 turn 9 to 11 into 9 to 13.
        bounds.m_Extent.y += maxHeight / 2.0F;
        bounds.m_Center.y += maxHeight / 2.0F;
        mesh.SetBounds(bounds);
    }
}
