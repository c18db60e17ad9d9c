/*
 * Turns live particles into vertices and submits them through the device's dynamic vertex buffer,
 * either as quads or as transformed copies of meshes. The drawing entries at the end wait for the
 * update jobs, count the particles of a hierarchy and hand that total to GenerateParticleGeometry.
 * That function picks or combines a particle store, sorts it, prepares colours and sizes, fills a
 * ParticleDrawContext and then writes the vertices. Quads are written in view space and drawn
 * under an identity view matrix, while mesh vertices stay in the store's space and are drawn with
 * the real view and world matrices.
 */
#include "Runtime/particles/ParticleSystemGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rand.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/particles/ParticleSystemRenderer.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
const float kDegToRad = 0.017453292f;
// These bits are tested against both the mesh's channel mask and the shader's source mask, so the
// two must share one numbering.
const int kChannelNormal = 0x2;
const int kChannelTangent = 0x20;
// Mixed with a particle's seed when its mesh is chosen; another value would hand existing seeds
// different meshes.
const uint32_t kMeshSeedOffset = 3159510623u;

// On failure it returns false and leaves out untouched, so callers must test the result before
// reading the camera.
bool CurrentCameraInfo(ParticleCameraInfo& out)
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    out.worldToCamera = camera->GetWorldToCameraMatrix();
    out.velocity = camera->GetVelocity();
    out.viewWidth = camera->GetFarPlaneWorldWidth();
    out.farClip = camera->GetFar();
    out.orthographic = camera->GetOrthographic();
    return true;
}

// Holds a callable function at all times, because SetParticleCameraSource replaces null with this
// default; GetParticleCameraInfo therefore calls it without a check.
ParticleCameraSource s_CameraSource = &CurrentCameraInfo;

Vector3f Rotate3(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// The sheet corners of frame f: (u, v) for corners 0..3.
void FrameCorners(const ParticleDrawContext& c, uint32_t f, float out[4][2])
{
    // Frames run left to right and then downwards from v = 1. On a 4 by 2 sheet frame 5 is column
    // 1, row 1, giving u 0.25 to 0.5 and v 0.5 to 0. Frame 8, one past the end, gets v 0 to -1/2,
    // which a repeating texture shows as frame 0.
    const uint32_t tilesX = uint32_t(c.tilesX);
    const float col = float(f % tilesX), row = float(f / tilesX);
    const float u0 = col * c.invTilesX, u1 = (col + 1.0f) * c.invTilesX;
    const float v0 = 1.0f - row * c.invTilesY, v1 = 1.0f - (row + 1.0f) * c.invTilesY;
    out[0][0] = u0, out[0][1] = v0;
    out[1][0] = u1, out[1][1] = v0;
    out[2][0] = u1, out[2][1] = v1;
    out[3][0] = u0, out[3][1] = v1;
}

// Attribute copies of one mesh, each array vertexCount long. The indices pointer is borrowed from
// the renderer's cached list, so that list must stay unchanged while the slot is in use.
struct MeshSlot
{
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    const uint16_t* indices = nullptr;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBAByte> colors;
    std::vector<Vector2f> uvs;
};

// Fills slots from 0 and stops at the first mesh that is missing or has no indices or vertices.
// The usable slots are therefore contiguous, and a mesh after a gap is not drawn.
int BuildMeshSlots(ParticleSystemRenderer& renderer, MeshSlot slots[ParticleSystemRenderer::kMaxMeshes])
{
    int n = 0;
    for (; n < ParticleSystemRenderer::kMaxMeshes; ++n)
    {
        Mesh* mesh = renderer.GetCachedMesh(n);
        const DynamicArray<uint16_t>& list = renderer.GetCachedIndices(n);
        if (mesh == nullptr || list.Size() == 0 || mesh->GetVertexCount() == 0)
            break;
        MeshSlot& s = slots[n];
        const uint32_t vc = mesh->GetVertexCount();
        const uint32_t mask = mesh->GetChannelMask();
        s.vertexCount = vc;
        s.indexCount = list.Size();
        s.indices = list.begin();
        s.positions.resize(vc);
        mesh->GetVertices(s.positions.data());
        // Each optional channel gets a neutral default before the mesh may overwrite it, so the
        // vertex loop can read every array without testing the mask. White leaves the particle
        // colour unchanged in the multiply.
        s.normals.assign(vc, Vector3f(0.0f, 0.0f, 0.0f));
        if (mask & kChannelNormal)
            mesh->GetNormals(s.normals.data());
        s.tangents.assign(vc, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        if (mask & kChannelTangent)
            mesh->GetTangents(s.tangents.data());
        s.colors.assign(vc, ColorRGBAByte(255, 255, 255, 255));
        if (mask & 0x4)
            mesh->GetColors32(s.colors.data());
        s.uvs.assign(vc, Vector2f(0.0f, 0.0f));
        if (mask & 0x8)
            mesh->GetUV(0, s.uvs.data());
    }
    return n;
}

// The combined store of a hierarchy, in world space, with its render data.
void GatherHierarchyParticles(uint32_t& offset, ParticleSystemParticles& out,
                              ParticleSystem::RenderDataBuffers& data, ParticleSystem& system, bool top,
                              bool copyAxes)
{
    Velto::GameObject* gameObject = system.GetGameObject();
    // A child with its own renderer is left out together with everything below it. The top system
    // is exempt, since it is the one being drawn.
    if (!top && gameObject != nullptr &&
        gameObject->FindComponentOfClass(kClassIDParticleSystemRenderer) != nullptr)
        return;
    ParticleSystemParticles& store = system.GetMainStore();
    const uint32_t n = store.GetCount();
    // out was sized beforehand, so its count is the room available. A store that would not fit is
    // skipped whole and offset stays put, but its children are still visited.
    if (n > 0 && offset + n <= out.GetCount())
    {
        out.CopyRangeFrom(store, offset, copyAxes && store.UsesAxisOfRotation(), false);
        // Such a store holds particles relative to its transform, so they are brought to world
        // space to share one store with the others. Velocities and axes go through the direction
        // form, which must not pick up the translation.
        if (system.GetSettings().moveWithTransform)
        {
            const Matrix4x4f m = system.GetGameObject()->GetTransform()->GetLocalToWorldMatrixNoScale();
            for (uint32_t i = offset; i < offset + n; ++i)
            {
                out.position[i] = m.MultiplyPoint3(out.position[i]);
                out.velocity[i] = m.MultiplyVector3(out.velocity[i]);
                out.animatedVelocity[i] = m.MultiplyVector3(out.animatedVelocity[i]);
                if (copyAxes && out.UsesAxisOfRotation())
                    out.axisOfRotation[i] = m.MultiplyVector3(out.axisOfRotation[i]);
            }
        }
        system.PrepareRenderData(out, data, offset, offset + n);
        offset += n;
    }
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return;
    // The walk descends only through children that carry a particle system themselves; a plain
    // object in between cuts off its descendants.
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Velto::GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        ParticleSystem* childSystem =
            childObject != nullptr
                ? static_cast<ParticleSystem*>(childObject->FindComponentOfClass(kClassIDParticleSystem))
                : nullptr;
        if (childSystem != nullptr)
            GatherHierarchyParticles(offset, out, data, *childSystem, false, copyAxes);
    }
}

void SetIdentityView(GfxDevice& device)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity.GetPtr());
}

// Returns false only when the vertex buffer refuses a chunk; having no mesh or no particles counts
// as success. Particles are expanded on the CPU, so differing meshes can share one chunk.
bool DrawMeshParticles(const ParticleDrawContext& c, ParticleSystemRenderer& renderer,
                       const ParticleSystemParticles& p, const ParticleSystem::RenderDataBuffers& data,
                       const VertexChannelBindings& channels)
{
    MeshSlot slots[ParticleSystemRenderer::kMaxMeshes];
    const int meshCount = BuildMeshSlots(renderer, slots);
    const uint32_t count = p.GetCount();
    if (meshCount == 0 || count == 0)
        return true;
    uint32_t vertexCounts[ParticleSystemRenderer::kMaxMeshes],
        indexCounts[ParticleSystemRenderer::kMaxMeshes];
    for (int k = 0; k < meshCount; ++k)
        vertexCounts[k] = slots[k].vertexCount, indexCounts[k] = slots[k].indexCount;
    std::vector<uint32_t> meshOf(count);
    for (uint32_t i = 0; i < count; ++i)
        meshOf[i] = uint32_t(ParticleMeshIndex(p.randomSeed[i], meshCount));

    uint32_t shaderMask = channels.GetSourceMask();
    // The base mask 0xd is 0x1, 0x4 and 0x8: position, colour and first UV. Tangents bring normals
    // with them. The write order below must match this mask: 6 float-sized slots per vertex at
    // least, 9 with normals, 13 with tangents as well.
    uint32_t mask = 0xd;
    if (shaderMask & kChannelTangent)
        mask |= kChannelTangent | kChannelNormal;
    else if (shaderMask & kChannelNormal)
        mask |= kChannelNormal;
    const bool withNormals = (mask & kChannelNormal) != 0, withTangents = (mask & kChannelTangent) != 0;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    uint32_t first = 0;
    while (first < count)
    {
        uint32_t vertices = 0, indices = 0;
        // At least one particle is returned for each call, so first advances and the loop ends.
        const uint32_t n = CountMeshChunkParticles(meshOf.data(), first, count, vertexCounts, indexCounts,
                                                   vertices, indices);
        void* vertexOut = nullptr;
        uint16_t* indexOut = nullptr;
        if (!vbo.GetChunk(mask, vertices, indices, kDrawIndexedTriangles, &vertexOut, &indexOut))
            return false;
        float* w = static_cast<float*>(vertexOut);
        uint16_t* ix = indexOut;
        uint32_t written = 0;
        for (uint32_t i = first; i < first + n; ++i)
        {
            const MeshSlot& s = slots[meshOf[i]];
            Vector3f axis = p.UsesAxisOfRotation() ? p.axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
            const float length = Magnitude(axis);
            // A near-zero axis cannot be normalized, so it falls back to the up axis instead of
            // dividing by almost nothing.
            axis = length > 0.00001f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
            // A unit quaternion carries the sine and cosine of half the angle: a rotation of pi
            // about (0, 1, 0) gives roughly (0, 1, 0, 0). The rotation is in radians.
            const float half = p.rotation[i] * 0.5f;
            const float sh = std::sin(half);
            const Quaternionf q(axis.x * sh, axis.y * sh, axis.z * sh, std::cos(half));
            Matrix4x4f T;
            T.SetTR(p.position[i], q);
            // Only the copy Ms is scaled, and only its 3x3 part, so the position stays put. T
            // remains a pure rotation and translation, which keeps normals and tangents at their
            // own length.
            Matrix4x4f Ms = T;
            for (int col = 0; col < 3; ++col)
                for (int row = 0; row < 3; ++row)
                    Ms.Get(row, col) *= data.sizes[i];
            const ColorRGBAByte pc = data.colors[i];
            for (uint32_t v = 0; v < s.vertexCount; ++v)
            {
                const Vector3f pos = Ms.MultiplyPoint3(s.positions[v]);
                *w++ = pos.x, *w++ = pos.y, *w++ = pos.z;
                if (withNormals)
                {
                    const Vector3f nrm = T.MultiplyVector3(s.normals[v]);
                    *w++ = nrm.x, *w++ = nrm.y, *w++ = nrm.z;
                }
                ColorRGBAByte color;
                // Adding 1 to the mesh channel makes 255 an exact identity: 200 * 256 >> 8 is 200.
                // A mesh channel of 0 gives 200 * 1 >> 8, which is 0.
                for (int ch = 0; ch < 4; ++ch)
                    color[ch] = uint8_t((uint32_t(pc[ch]) * (uint32_t(s.colors[v][ch]) + 1)) >> 8);
                // The four colour bytes occupy one float slot. They are copied as raw bytes
                // because a numeric conversion would change them.
                std::memcpy(w++, &color, 4);
                *w++ = s.uvs[v].x, *w++ = s.uvs[v].y;
                if (withTangents)
                {
                    const Vector4f& t4 = s.tangents[v];
                    const Vector3f t = T.MultiplyVector3(Vector3f(t4.x, t4.y, t4.z));
                    *w++ = t.x, *w++ = t.y, *w++ = t.z, *w++ = t4.w;
                }
            }
            // Indices are shifted past the vertices already in this chunk. For the first particle
            // written is 0, so even a mesh that fills a chunk alone keeps its own indices.
            for (uint32_t k = 0; k < s.indexCount; ++k)
                *ix++ = uint16_t(s.indices[k] + written);
            written += s.vertexCount;
        }
        // The chunk is released with its final sizes before it is drawn. The matrices are set each
        // time because the vertices are still in the store's space.
        vbo.ReleaseChunk(vertices, indices);
        device.SetViewMatrix(c.view.GetPtr());
        device.SetWorldMatrix(c.local.GetPtr());
        vbo.DrawChunk(channels);
        first += n;
    }
    return true;
}
} // namespace

void SetParticleCameraSource(ParticleCameraSource source)
{
    s_CameraSource = source != nullptr ? source : &CurrentCameraInfo;
}

bool GetParticleCameraInfo(ParticleCameraInfo& out)
{
    return s_CameraSource(out);
}

// Computes what stays constant for one draw. The camera velocity, the stretch scales and the size
// clamp are not set here; the caller must fill them in before vertices are written.
void ParticleDrawContext::Setup(const Matrix4x4f& viewMatrix, const Matrix4x4f& localMatrix, int mode,
                                float normalDirection, int sheetTilesX, int sheetTilesY)
{
    view = viewMatrix;
    local = localMatrix;
    InvertMatrix3x4(view, viewInv);
    renderMode = mode;
    // At least one tile each way keeps the divisions below, and the modulo in FrameCorners, away
    // from zero.
    tilesX = std::max(1, sheetTilesX);
    tilesY = std::max(1, sheetTilesY);
    frames = float(tilesX * tilesY);
    invTilesX = 1.0f / float(tilesX);
    invTilesY = 1.0f / float(tilesY);
    if (mode == ParticleSystemRenderer::kVerticalBillboard)
    {
        // r is a horizontal world direction taken from the view matrix, so the quad stands upright
        // and turns only about the vertical. With m02 = 0 and m22 = -1 it is (-1, 0, 0), the same
        // as axisQ's source in the other branch. If both terms vanish r is zero and the quad has
        // no width.
        const float m02 = view.Get(0, 2), m22 = view.Get(2, 2);
        const float length = std::sqrt(m22 * m22 + m02 * m02);
        const Vector3f r =
            length > 0.00001f ? Vector3f(m22 / length, 0.0f, -m02 / length) : Vector3f(0, 0, 0);
        axisQ = Rotate3(view, r);
        axisP = Rotate3(view, Vector3f(0.0f, 1.0f, 0.0f));
    }
    else
    {
        // The axes of a quad lying flat in the world's XZ plane, carried into view space. Modes
        // other than the horizontal one also land here but do not read them.
        axisQ = Rotate3(view, Vector3f(-1.0f, 0.0f, 0.0f));
        axisP = Rotate3(view, Vector3f(0.0f, 0.0f, 1.0f));
    }
    // normalDirection 0 gives theta 0: the centre term vanishes and normals point out towards the
    // corners. At 1 theta is 90 degrees, the corner term fades to about zero and all corners share
    // N. Plain billboards need the extra 0.7071 because their corner directions have length
    // sqrt(2).
    const float theta = normalDirection * 90.0f * kDegToRad;
    normalBlend =
        mode == ParticleSystemRenderer::kBillboard ? 0.70710677f * std::cos(theta) : std::cos(theta);
    Vector3f N;
    if (mode == ParticleSystemRenderer::kHorizontalBillboard ||
        mode == ParticleSystemRenderer::kVerticalBillboard)
    {
        const Vector3f qp = Cross(axisQ, axisP);
        const float length = Magnitude(qp);
        N = length > 0.00001f ? qp / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
    else
        N = Rotate3(viewInv, Vector3f(0.0f, 0.0f, 1.0f));
    normalCenter = N * std::sin(theta);
}

// out receives particle first at its very start, while p and data are indexed by the absolute
// particle number. It must have room for 4 * count vertices. For a mode outside 0 to 3 nothing is
// written.
void WriteBillboardVertices(const ParticleDrawContext& c, const ParticleSystemParticles& p,
                            const ParticleSystem::RenderDataBuffers& data, ParticleBillboardVertex* out,
                            uint32_t first, uint32_t count)
{
    const int mode = c.renderMode;
    if (mode < 0 || mode > 3)
        return;
    Matrix4x4f M;
    MultiplyMatrices3x4(c.view, c.local, M);
    for (uint32_t i = first; i < first + count; ++i, out += 4)
    {
        const Vector3f pos = M.MultiplyPoint3(p.position[i]);
        const float s = data.sizes[i];
        // Limits the size by view depth, using the pair of coefficients the caller chose for the
        // projection.
        const float S = std::min(s, c.clampB + c.clampA * pos.z);
        const float h = S * 0.5f;
        Vector3f e[4], corner[4];
        if (mode == ParticleSystemRenderer::kStretched)
        {
            // The particle's motion in view space, less the chosen share of the camera's. Both
            // must be in view space before they are subtracted.
            const Vector3f u = M.MultiplyVector3(p.velocity[i] + p.animatedVelocity[i]) -
                               c.cameraVelocity * c.cameraVelocityScale;
            // A particle with almost no relative motion keeps its tail on its head, so its quad
            // has no area.
            Vector3f tail = pos, side(1.0f, 0.0f, 0.0f);
            const float u2 = SqrMagnitude(u);
            if (u2 > 0.00001f)
            {
                const float length = std::sqrt(u2);
                // The streak's length is speed * velocityScale + size * lengthScale. With speed 2,
                // size 1 and scales 0.5 and 3 the factor is 0.5 + 3 / 2 = 2, so the tail lies 4
                // behind. The unclamped size is used here; the clamp affects only the width.
                tail = pos - u * (c.velocityScale + c.lengthScale * s / length);
                // These are the x and y of the cross product of tail and head, seen from the eye
                // at the origin, so the strip widens across the line of sight. A streak aimed
                // straight at the eye gives zero, and the quad collapses.
                const float x = tail.y * pos.z - tail.z * pos.y;
                const float y = tail.z * pos.x - tail.x * pos.z;
                const float k = std::sqrt(x * x + y * y);
                side = k > 0.0f ? Vector3f(x / k, y / k, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
            }
            corner[0] = pos + side * h;
            corner[1] = tail + side * h;
            corner[2] = tail - side * h;
            corner[3] = pos - side * h;
            e[0] = e[1] = side;
            e[2] = e[3] = -side;
        }
        else
        {
            const float rho = p.rotation[i];
            if (mode == ParticleSystemRenderer::kBillboard)
            {
                // At rho 0 these are (-1, 1) and (1, 1), the upper left and upper right corners;
                // the other two are their opposites. This order has to match the UV corner order
                // below.
                const float cs = std::cos(rho), sn = std::sin(rho);
                e[0] = Vector3f(sn - cs, sn + cs, 0.0f);
                e[1] = Vector3f(sn + cs, cs - sn, 0.0f);
            }
            else
            {
                // The added quarter of pi starts the directions on the diagonals between the two
                // axes. With unit perpendicular axes they have length 1, not sqrt(2) as for plain
                // billboards.
                const float cs = std::cos(rho + 0.78539819f), sn = std::sin(rho + 0.78539819f);
                e[0] = c.axisP * sn + c.axisQ * cs;
                e[1] = c.axisP * cs - c.axisQ * sn;
            }
            e[2] = -e[0];
            e[3] = -e[1];
            for (int k = 0; k < 4; ++k)
                corner[k] = pos + e[k] * h;
        }
        float uv[4][2], next[4][2];
        float blend = 0.0f;
        if (data.sheetPositions != nullptr)
        {
            // F is the current frame and blend is what remains of f beyond it. The corners of F go
            // to the UV and those of F + 1 to the tangent's x and y, so that a shader can
            // cross-fade by the tangent's z.
            const float f = c.frames * data.sheetPositions[i];
            const uint32_t F = SaturateToUInt32(f);
            FrameCorners(c, F, uv);
            FrameCorners(c, F + 1, next);
            blend = f - float(F);
        }
        else
        {
            // Without a sheet both corner sets are the whole texture and blend stays 0, so the
            // same vertex layout works.
            static const float kCorners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            std::memcpy(uv, kCorners, sizeof(uv));
            std::memcpy(next, kCorners, sizeof(next));
        }
        for (int k = 0; k < 4; ++k)
        {
            ParticleBillboardVertex& v = out[k];
            v.position = corner[k];
            // The corner direction is in view space, and viewInv turns it back to world space. The
            // sum is not normalized.
            v.normal = c.normalCenter + Rotate3(c.viewInv, e[k]) * c.normalBlend;
            v.color = data.colors[i];
            v.uv[0] = uv[k][0];
            v.uv[1] = uv[k][1];
            v.tangent[0] = next[k][0];
            v.tangent[1] = next[k][1];
            v.tangent[2] = blend;
            v.tangent[3] = 0.0f;
        }
    }
}

// Whole-number keys give std::sort a proper ordering. Values closer than 1/40000 can share a key,
// and anything beyond about 53687 in size exceeds 32 bits after scaling, which is why the
// conversion must saturate.
int32_t ParticleSortKey(float value)
{
    return SaturateToInt32(value * 40000.0f);
}

// Reorders the store in place. Mode 1 sorts by ascending depth, so with negative view z ahead the
// farthest comes first; mode 2 puts the youngest first and mode 3 the oldest. Pass data if render
// data already exists, so that it moves with its particles; pass null if it is prepared
// afterwards.
void SortParticles(const Matrix4x4f& m, ParticleSystemParticles& p, int mode,
                   ParticleSystem::RenderDataBuffers* data)
{
    const uint32_t n = p.GetCount();
    if (n < 2 || mode < 1 || mode > 3)
        return;
    std::vector<std::pair<int32_t, uint32_t>> keys(n);
    // Only the rotation part of the depth row is used: the translation adds the same amount to
    // every particle and cannot change the order.
    const Vector3f row(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
    for (uint32_t i = 0; i < n; ++i)
    {
        float value;
        if (mode == 1)
            value = Dot(p.position[i], row);
        else
        {
            const float age = p.startLifetime[i] - p.lifetime[i];
            value = mode == 2 ? age : -age;
        }
        keys[i] = {ParticleSortKey(value), i};
    }
    // The sort is not stable, so particles with equal keys may come out in either order.
    std::sort(keys.begin(), keys.end(),
              [](const std::pair<int32_t, uint32_t>& a, const std::pair<int32_t, uint32_t>& b)
              { return a.first < b.first; });
    // at[k]: the original particle now at position k; where[o]: the position of original o.
    std::vector<uint32_t> at(n), where(n);
    for (uint32_t i = 0; i < n; ++i)
        at[i] = where[i] = i;
    // Puts the sorted order in place by swaps, with positions below k already final. For the order
    // 2, 0, 1: k = 0 swaps positions 0 and 2, k = 1 finds particle 0 at position 2 and swaps 1 and
    // 2, and k = 2 is already right.
    for (uint32_t k = 0; k < n; ++k)
    {
        const uint32_t want = keys[k].second;
        const uint32_t q = where[want];
        if (q == k)
            continue;
        p.SwapParticles(k, q);
        if (data != nullptr)
        {
            std::swap(data->colors[k], data->colors[q]);
            std::swap(data->sizes[k], data->sizes[q]);
            if (data->sheetPositions != nullptr)
                std::swap(data->sheetPositions[k], data->sheetPositions[q]);
        }
        // The particle leaving k must be read before at[k] is overwritten, or later lookups
        // through where would find the wrong position.
        const uint32_t displaced = at[k];
        at[q] = displaced;
        where[displaced] = q;
        at[k] = want;
        where[want] = k;
    }
}

// Splits 0..1 into equal shares, so the same seed and mesh count give the same mesh on each draw.
// With three meshes r = 0.5 lies between 0.333 and 0.667 and gives 1. On a shared boundary the
// lower index wins, and the last return catches r left over by rounding.
int ParticleMeshIndex(uint32_t randomSeed, int meshCount)
{
    if (meshCount <= 1)
        return 0;
    const float r = RandomFromSeed(randomSeed, kMeshSeedOffset);
    const float step = 1.0f / float(meshCount);
    for (int k = 0; k < meshCount; ++k)
        if (float(k) * step <= r && r <= float(k + 1) * step)
            return k;
    return meshCount - 1;
}

uint32_t CountMeshChunkParticles(const uint32_t* meshOf, uint32_t first, uint32_t count,
                                 const uint32_t* vertexCounts, const uint32_t* indexCounts,
                                 uint32_t& vertices, uint32_t& indices)
{
    // A particle joins only while its whole mesh still fits the 16-bit indices.
    vertices = indices = 0;
    uint32_t n = 0;
    for (uint32_t i = first; i < count; ++i)
    {
        const uint32_t v = vertexCounts[meshOf[i]], x = indexCounts[meshOf[i]];
        // The first particle is accepted whatever its size. Without the n > 0 test a mesh over the
        // limit would return 0 and the caller's loop would never advance.
        if (n > 0 && (vertices + v > kParticleMeshMaxVertices || indices + x > kParticleMeshMaxIndices))
            break;
        vertices += v;
        indices += x;
        ++n;
    }
    return n;
}

// total must be the hierarchy's particle count. With a buffer, which needs room for 4 * total
// vertices, quads are only written and the caller draws them; with null they are drawn here. Mesh
// mode ignores the buffer. False means a chunk could not be had; nothing to draw is true.
bool GenerateParticleGeometry(ParticleSystem& system, ParticleSystemRenderer& renderer,
                              const VertexChannelBindings& channels, ParticleBillboardVertex* buffer,
                              int total)
{
    ParticleCameraInfo camera;
    if (total <= 0 || !GetParticleCameraInfo(camera))
        return true;
    const int mode = renderer.GetRenderMode();
    const Matrix4x4f& V = camera.worldToCamera;
    ParticleSystemParticles* store = &system.GetMainStore();
    ParticleSystemParticles combined;
    // If the main store holds fewer particles than the total, the rest belong to child systems and
    // everything is gathered into one store.
    const bool combine = store->GetCount() < uint32_t(total);
    if (mode == ParticleSystemRenderer::kMesh)
        EnsureAxisOfRotationInHierarchy(system, true);
    Matrix4x4f L;
    L.SetIdentity();
    // A combined store is already in world space, so L stays identity for it; applying the
    // transform again would move the particles twice.
    if (!combine && system.GetSettings().moveWithTransform && system.GetGameObject() != nullptr)
        L = system.GetGameObject()->GetTransform()->GetLocalToWorldMatrixNoScale();

    std::vector<ColorRGBAByte> colors(static_cast<size_t>(total));
    std::vector<float> sizes(static_cast<size_t>(total)), sheet;
    const bool hasSheet = system.GetUVModule().GetEnabled();
    // When combining, a child may use a sheet even if the root does not. The zeros serve entries
    // whose system writes no sheet position.
    if (hasSheet || combine)
        sheet.assign(size_t(total), 0.0f);
    // These are raw pointers into the vectors above, which must not be resized from here on.
    ParticleSystem::RenderDataBuffers data{colors.data(), sizes.data(),
                                           sheet.empty() ? nullptr : sheet.data()};
    if (combine)
    {
        if (mode == ParticleSystemRenderer::kMesh)
            combined.EnsureAxisOfRotation();
        if (!combined.Resize(uint32_t(total)))
            return true;
        uint32_t offset = 0;
        GatherHierarchyParticles(offset, combined, data, system, true, mode == ParticleSystemRenderer::kMesh);
        // Trims to what was really gathered, as stores may have been skipped.
        combined.Resize(offset);
        store = &combined;
        // Render data was filled system by system during gathering, so it has to be sorted along
        // with the particles.
        if (renderer.GetSortMode() != 0)
            SortParticles(V, *store, renderer.GetSortMode(), &data);
    }
    else
    {
        if (renderer.GetSortMode() != 0)
        {
            // The store is still in its own space, so depth needs view and local combined. Sorting
            // before PrepareRenderData means there is no render data to swap.
            Matrix4x4f VL;
            MultiplyMatrices3x4(V, L, VL);
            SortParticles(VL, *store, renderer.GetSortMode(), nullptr);
        }
        system.PrepareRenderData(*store, data, 0, store->GetCount());
    }
    const uint32_t count = store->GetCount();
    if (count == 0)
        return true;

    ParticleDrawContext c;
    int tilesX = 1, tilesY = 1;
    if (system.GetUVModule().GetEnabled())
        tilesX = system.GetUVModule().tilesX, tilesY = system.GetUVModule().tilesY;
    c.Setup(V, L, mode, renderer.GetNormalDirection(), tilesX, tilesY);
    c.cameraVelocity = V.MultiplyVector3(camera.velocity);
    c.cameraVelocityScale = renderer.GetCameraVelocityScale();
    c.velocityScale = renderer.GetVelocityScale();
    c.lengthScale = renderer.GetLengthScale();
    // In perspective the limit grows with distance, as z is negative ahead of the camera. With a
    // far width of 200, a far plane at 100 and a maximum size of 0.5, clampA is -1, so at z = -10
    // the limit is 10, half the view's width there. In orthographic views it is constant.
    if (camera.orthographic)
        c.clampA = 0.0f, c.clampB = camera.viewWidth * renderer.GetMaxParticleSize();
    else
        c.clampA = -(camera.viewWidth * renderer.GetMaxParticleSize()) / camera.farClip, c.clampB = 0.0f;

    if (mode == ParticleSystemRenderer::kMesh)
        return DrawMeshParticles(c, renderer, *store, data, channels);
    if (buffer != nullptr)
    {
        WriteBillboardVertices(c, *store, data, buffer, 0, count);
        return true;
    }
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (uint32_t first = 0; first < count;)
    {
        const uint32_t n = std::min<uint32_t>(count - first, ParticleSystemRenderer::kMaxParticlesPerChunk);
        void* vertices = nullptr;
        if (!vbo.GetChunk(kParticleBillboardChannels, 4 * n, 0, kDrawQuads, &vertices, nullptr))
            return false;
        WriteBillboardVertices(c, *store, data, static_cast<ParticleBillboardVertex*>(vertices), first, n);
        vbo.ReleaseChunk(4 * n, 0);
        // The vertices are already in view space, so the real view matrix would transform them
        // twice. It is put back after each chunk for whatever draws next.
        SetIdentityView(device);
        vbo.DrawChunk(channels);
        device.SetViewMatrix(V.GetPtr());
        first += n;
    }
    return true;
}

// ---- Drawing entries ----------------------------------------------------------------------

void ParticleSystemRenderer::Render(int, const VertexChannelBindings& channels)
{
    // The update jobs must have finished before particle stores are counted, sorted or read.
    ParticleSystem::WaitForUpdateJobs();
    ParticleSystem* system = GetParticleSystem();
    ParticleCameraInfo camera;
    if (system == nullptr || !GetParticleCameraInfo(camera))
        return;
    int count = 0;
    CountParticlesInHierarchy(count, *system, true);
    if (count > 0)
        GenerateParticleGeometry(*system, *this, channels, nullptr, count);
}

// Merges neighbouring entries into shared chunks, keeping their order.
void ParticleSystemRenderer::RenderBatch(ParticleSystemRenderer* const* entries, int n,
                                         const VertexChannelBindings& channels)
{
    ParticleSystem::WaitForUpdateJobs();
    ParticleCameraInfo camera;
    if (n <= 0 || !GetParticleCameraInfo(camera))
        return;
    auto drawGroup = [&](int start, int end, int total)
    {
        GfxDevice& device = GetGfxDevice();
        // Only the first entry's properties are applied, and they hold for the whole group.
        if (const MaterialPropertyBlock* block = entries[start]->GetCustomProperties())
            device.SetMaterialProperties(*block);
        DynamicVBO& vbo = device.GetDynamicVBO();
        ParticleBillboardVertex* chunk = nullptr;
        // A group over the limit gets no shared chunk. GenerateParticleGeometry then receives null
        // and splits and draws the particles itself, and the group ends early below.
        if (total <= kMaxParticlesPerChunk)
        {
            void* vertices = nullptr;
            if (!vbo.GetChunk(kParticleBillboardChannels, uint32_t(4 * total), 0, kDrawQuads, &vertices,
                              nullptr))
                return;
            chunk = static_cast<ParticleBillboardVertex*>(vertices);
        }
        int written = 0;
        for (int e = start; e < end; ++e)
        {
            ParticleSystem* system = entries[e]->GetParticleSystem();
            if (system == nullptr)
                continue;
            int count = 0;
            CountParticlesInHierarchy(count, *system, true);
            if (count == 0)
                continue;
            // Each particle takes four vertices, so this entry starts right after those of the
            // entries before it.
            GenerateParticleGeometry(*system, *entries[e], channels,
                                     chunk != nullptr ? chunk + 4 * written : nullptr, count);
            written += count;
        }
        if (chunk == nullptr)
            return;
        vbo.ReleaseChunk(uint32_t(4 * total), 0);
        SetIdentityView(device);
        vbo.DrawChunk(channels);
        device.SetViewMatrix(camera.worldToCamera.GetPtr());
    };
    // Packs greedily. If the limit were 100, counts of 60, 30, 50 and 120 would give the groups 60
    // + 30, then 50, then 120 alone.
    int start = 0, total = 0;
    for (int i = 0; i < n;)
    {
        ParticleSystem* system = entries[i]->GetParticleSystem();
        int count = 0;
        if (system != nullptr)
            CountParticlesInHierarchy(count, *system, true);
        if (total + count <= kMaxParticlesPerChunk)
        {
            total += count;
            ++i;
            continue;
        }
        // The pending group is drawn without advancing i, so the entry that did not fit is tried
        // again against an empty total.
        if (total > 0)
        {
            drawGroup(start, i, total);
            start = i;
            total = 0;
            continue;
        }
        // Reached only with nothing pending, so this entry alone exceeds the limit and is drawn by
        // itself.
        drawGroup(i, i + 1, count);
        start = ++i;
    }
    // The loop draws a group only when the next entry overflows it, so the last one is still
    // pending here.
    if (total > 0)
        drawGroup(start, n, total);
}
