// ParticleRenderer (26): one quad per legacy particle in view space, rebuilt on every draw.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/particles/LegacyParticles.h"
#include "Runtime/particles/ParticleSystemGeometry.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
// Looks the emitter up on the same GameObject at every call instead of caching it, so a removed
// emitter is noticed. Null when there is no GameObject or no emitter on it; callers must test for
// that.
ParticleEmitter* EmitterOf(Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr
               ? static_cast<ParticleEmitter*>(gameObject->FindComponentOfClass(kClassIDParticleEmitter))
               : nullptr;
}

// Scratch depth keys for the sort in WriteQuads, shared by all renderers. The buffer only grows,
// so entries past the current particle count are stale, and two sorts must not run at the same
// time.
std::vector<float>& SortKeys()
{
    static std::vector<float> s_Keys;
    return s_Keys;
}
} // namespace

ParticleRenderer::ParticleRenderer(int memLabel, int creationMode)
    : Super(kRendererParticle, memLabel, creationMode), m_StretchParticles(0), m_LengthScale(2.0f),
      m_VelocityScale(0.0f), m_MaxParticleSize(0.25f), m_CameraVelocityScale(0.0f), m_TileCount(0),
      m_Tiles(nullptr)
{
    // Nothing to draw yet; UpdateRenderer switches this on once the emitter holds particles.
    SetRenderable(false);
}

ParticleRenderer::~ParticleRenderer()
{
    FreeWithLabel(m_Tiles, kMemParticles);
}

template <class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", 0x800);
    transfer.Transfer(m_LengthScale, "m_LengthScale", 0x800);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = 0;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
    m_CameraVelocityScale = 0.0f;
    GenerateUVTiles();
}

// The tile table is not serialized. It is rebuilt here from the loaded tile counts.
void ParticleRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    GenerateUVTiles();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN also becomes 0, not just negative values.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    m_UVAnimation.xTile = std::max(1, m_UVAnimation.xTile);
    m_UVAnimation.yTile = std::max(1, m_UVAnimation.yTile);
    if (!(m_UVAnimation.cycles > 0.0f))
        m_UVAnimation.cycles = 0.0f;
}

// Builds four floats per tile: left, bottom, width and height in texture space, with row 0 at the
// top. For 4 x 2 tiles, tile 5 is row 1, column 1 and gives (0.25, 0, 0.25, 0.5). A single tile
// needs no table, and WriteQuads then uses the full 0..1 square.
void ParticleRenderer::GenerateUVTiles()
{
    UVAnimation& uv = m_UVAnimation;
    uv.xTile = std::max(1, uv.xTile);
    uv.yTile = std::max(1, uv.yTile);
    FreeWithLabel(m_Tiles, kMemParticles);
    m_Tiles = nullptr;
    m_TileCount = 0;
    // The 64-bit product cannot overflow for two int factors, and the upper bound keeps the index
    // 4 * i inside an int.
    const int64_t count = int64_t(uv.xTile) * uv.yTile;
    if (count <= 1 || count >= (int64_t(1) << 28))
        return;
    m_Tiles = static_cast<float*>(
        MallocWithLabel(size_t(count) * 4 * sizeof(float), 16, kMemParticles, 0, __FILE__, __LINE__));
    if (m_Tiles == nullptr)
        return;
    // Set only after the allocation succeeded. WriteQuads tests m_TileCount alone, so a positive
    // count must imply a valid m_Tiles.
    m_TileCount = int(count);
    for (int i = 0; i < m_TileCount; ++i)
    {
        const int row = i / uv.xTile, column = i - row * uv.xTile;
        float* r = m_Tiles + 4 * i;
        r[0] = float(column) / float(uv.xTile);
        r[1] = 1.0f - 1.0f / float(uv.yTile) - float(row) / float(uv.yTile);
        r[2] = 1.0f / float(uv.xTile);
        r[3] = 1.0f / float(uv.yTile);
    }
}

void ParticleRenderer::SetUVAnimationXTile(int n)
{
    n = n <= 0 ? 1 : n;
    // An unchanged count returns early and leaves the table alone, including one given through
    // SetUVTiles; a changed count replaces it.
    if (n == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = n;
    GenerateUVTiles();
}

void ParticleRenderer::SetUVAnimationYTile(int n)
{
    n = n <= 0 ? 1 : n;
    if (n == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = n;
    GenerateUVTiles();
}

void ParticleRenderer::SetUVAnimationCycles(float cycles)
{
    const float c = cycles > 0.0f ? cycles : 0.0f;
    if (c != m_UVAnimation.cycles)
        m_UVAnimation.cycles = c;
}

// Replaces the table with a copy of the caller's rectangles, four floats each in the layout of
// GenerateUVTiles. It lasts until that method runs again. The old table is freed first, so
// rectangles must not point into it, and a null pointer or a count of 0 simply leaves no table.
void ParticleRenderer::SetUVTiles(const float* rectangles, int count)
{
    FreeWithLabel(m_Tiles, kMemParticles);
    m_Tiles = nullptr;
    m_TileCount = 0;
    if (rectangles == nullptr || count <= 0 || count >= (1 << 28))
        return;
    m_Tiles = static_cast<float*>(
        MallocWithLabel(size_t(count) * 4 * sizeof(float), 16, kMemParticles, 0, __FILE__, __LINE__));
    if (m_Tiles == nullptr)
        return;
    std::copy(rectangles, rectangles + 4 * count, m_Tiles);
    m_TileCount = count;
}

// Drawing follows the particle count: an empty emitter makes the renderer not renderable, a filled
// one also marks the bounds dirty because the particles have moved. Without an emitter the
// renderer takes itself out of the update queue.
void ParticleRenderer::UpdateRenderer()
{
    if (ParticleEmitter* emitter = EmitterOf(*this))
    {
        const bool any = emitter->GetParticleCount() > 0;
        SetRenderable(any);
        if (any)
            MarkBoundsDirty();
    }
    else
        SetUpdateQueued(false);
    Super::UpdateRenderer();
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    if (IsTransformDirty())
    {
        m_TransformInfo.invScale = 1.0f;
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->ComputeLocalToWorld(m_TransformInfo.worldMatrix);
        else
            m_TransformInfo.worldMatrix.SetIdentity(), m_TransformInfo.transformType = 0;
    }
    // The matrix and the bounds have separate dirty flags, so a clean box skips the walk over the
    // particles below.
    if (!IsBoundsDirty())
        return;
    ParticleEmitter* emitter = EmitterOf(*this);
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
    {
        m_TransformInfo.localAABB = m_TransformInfo.worldAABB = AABB::zero;
        return;
    }
    ParticleEmitterInfo& info = emitter->GetInfo();
    Vector3f lo = info.boundsMin, hi = info.boundsMax;
    // The emitter's bounds cover particle positions only. A trail quad reaches back along the
    // velocity, so its tail end is added with the same stretch formula that WriteQuads uses,
    // leaving out the camera velocity.
    if (m_StretchParticles == kTrailStretch)
        for (const Particle& p : emitter->GetParticles())
        {
            const float v2 = SqrMagnitude(p.velocity);
            if (!(v2 > 0.00001f))
                continue;
            const float k = m_VelocityScale + m_LengthScale * p.size / std::sqrt(v2);
            const Vector3f tail = p.position - p.velocity * k;
            for (int a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], tail[a]), hi[a] = std::max(hi[a], tail[a]);
        }
    // Half the diagonal of a square of side s is 0.7071 s, the farthest a rotated billboard
    // reaches from its centre. A largest size of 2 pads by about 1.414.
    const float pad = info.maxParticleSize * 0.70710677f;
    lo -= Vector3f(pad, pad, pad);
    hi += Vector3f(pad, pad, pad);
    const AABB box((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const Quaternionf rotation =
        transform != nullptr ? transform->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // The box is in simulation space. That is the world box for world-space emitters and the local
    // box otherwise; the other one is derived by position and rotation without scale.
    if (info.useWorldSpace)
    {
        m_TransformInfo.worldAABB = box;
        InverseTransformAABB(box, position, rotation, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = box;
        TransformAABBByPositionRotation(box, position, rotation, m_TransformInfo.worldAABB);
    }
}

// Writes four view-space vertices per particle, so out must have room for 4 * particle count. In
// sorted mode it also reorders the emitter's own particle array.
void ParticleRenderer::WriteQuads(ParticleEmitter& emitter, const Matrix4x4f& view,
                                  const Vector3f& cameraVelocity, const Vector3f& cameraForward,
                                  float viewWidth, float farClip, bool orthographic,
                                  LegacyParticleVertex* out)
{
    ParticleArray& particles = emitter.GetParticles();
    const ParticleEmitterInfo& info = emitter.GetInfo();
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    Matrix4x4f M = view;
    Vector3f c = cameraVelocity;
    // For local simulation the particles go through local-to-world and then view in one matrix.
    // The camera velocity is turned into local space, since it is subtracted from particle
    // velocities stored there.
    if (!info.useWorldSpace && transform != nullptr)
    {
        MultiplyMatrices3x4(view, transform->GetLocalToWorldMatrixNoScale(), M);
        c = transform->InverseTransformDirection(cameraVelocity);
    }
    // Plane axes of the flat billboards. Horizontal ones lie in x and z. Vertical ones keep y as
    // up and take the horizontal direction at right angles to the camera's forward: forward (0, 0,
    // 1) gives U = (1, 0, 0). Looking straight up or down leaves U zero.
    Vector3f U(1.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 1.0f);
    if (m_StretchParticles == kVerticalBillboard)
    {
        const Vector3f f = cameraForward;
        const float length = std::sqrt(f.z * f.z + f.x * f.x);
        U = length > 0.00001f ? Vector3f(f.z / length, 0.0f, -f.x / length) : Vector3f(0.0f, 0.0f, 0.0f);
        V = Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Largest quad size at view depth z. In perspective it grows with the distance: width 100,
    // maximum 0.25, far clip 1000 and z = -10 give 10 * 100 * 0.25 / 1000 = 0.25.
    auto limit = [&](float z)
    { return orthographic ? viewWidth * m_MaxParticleSize : -z * viewWidth * m_MaxParticleSize / farClip; };
    const uint32_t count = particles.Size();
    if (m_StretchParticles == kSortedBillboard && count > 1)
    {
        std::vector<float>& keys = SortKeys();
        if (keys.size() < count)
            keys.resize(count);
        // The key is the view-space z without its constant translation, which does not affect the
        // order. The camera looks along -z, so ascending keys put the farthest particle first.
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vector3f& p = particles[i].position;
            keys[i] = M.m_Data[2] * p.x + M.m_Data[6] * p.y + M.m_Data[10] * p.z;
        }
        // Swaps neighbours and steps back after each swap. Keys -1 -3 -2 become -3 -1 -2, then -3
        // -2 -1. The worst case is quadratic, but the array keeps its order between draws, so it
        // usually starts almost sorted.
        for (uint32_t i = 0; i + 1 < count;)
        {
            if (keys[i] > keys[i + 1])
            {
                std::swap(keys[i], keys[i + 1]);
                std::swap(particles[i], particles[i + 1]);
                i = i > 0 ? i - 1 : i + 1;
            }
            else
                ++i;
        }
    }
    const int mode = m_StretchParticles;
    for (uint32_t i = 0; i < count; ++i, out += 4)
    {
        const Particle& p = particles[i];
        const Vector3f H = M.MultiplyPoint3(p.position);
        Vector3f corner[4];
        if (mode == kBillboard || mode == kSortedBillboard)
        {
            const float h = std::min(p.size, limit(H.z)) * 0.5f;
            const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            for (int k = 0; k < 4; ++k)
            {
                float x = offsets[k][0], y = offsets[k][1];
                // A positive angle turns clockwise in view space: at 90 degrees the corner (-h, h)
                // moves to (h, h).
                if (p.rotation != 0.0f)
                {
                    const float rx = x * cs + y * sn, ry = -x * sn + y * cs;
                    x = rx, y = ry;
                }
                corner[k] = Vector3f(H.x + x, H.y + y, H.z);
            }
        }
        else if (mode == kForwardStretch || mode == kTrailStretch)
        {
            const Vector3f vp = p.velocity - c * m_CameraVelocityScale;
            const float v2 = SqrMagnitude(vp);
            // The stretch length is k times the speed, or velocity scale * speed + length scale *
            // size. With scales 0.1 and 2, size 0.5 and speed 4, k is 0.35 and the length 1.4. A
            // near-zero speed would divide by zero, so it gets no stretch.
            const float k = v2 > 0.00001f ? m_VelocityScale + m_LengthScale * p.size / std::sqrt(v2) : 0.0f;
            const Vector3f T = mode == kForwardStretch ? p.position + vp * k : p.position - vp * k;
            const Vector3f Tv = M.MultiplyPoint3(T);
            const float h = std::min(p.size, limit(Tv.z)) * 0.5f;
            Vector3f o(0.0f, 0.0f, 0.0f);
            if (mode == kForwardStretch)
            {
                // The half width is laid at right angles to the stretch as seen in the view's xy
                // plane. When both ends project to almost one point there is no direction, so the
                // offset falls back to straight up.
                const float dx = Tv.x - H.x, dy = Tv.y - H.y;
                const float d2 = dx * dx + dy * dy;
                o = d2 < 0.00001f ? Vector3f(0.0f, h, 0.0f) : Vector3f(-dy, dx, 0.0f) * (h / std::sqrt(d2));
            }
            else
            {
                // These are the x and y parts of the cross product of both end points, with the
                // sign flipped. The width thus stands at right angles to the plane through the
                // camera and the trail.
                const float nx = H.z * Tv.y - H.y * Tv.z, ny = H.x * Tv.z - H.z * Tv.x;
                const float n = std::sqrt(nx * nx + ny * ny);
                if (n > 0.0f)
                    o = Vector3f(nx, ny, 0.0f) * (h / n);
            }
            corner[0] = H + o;
            corner[1] = Tv + o;
            corner[2] = Tv - o;
            corner[3] = H - o;
        }
        else if (mode == kHorizontalBillboard || mode == kVerticalBillboard)
        {
            // The limit is taken at a depth 0.7071 * size beyond the centre, as the quad does not
            // face the camera and its corners differ in depth.
            const float h = std::min(p.size, limit(H.z - 0.70710677f * p.size)) * 0.5f;
            Vector3f u = U, v = V;
            if (p.rotation != 0.0f)
            {
                const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
                u = U * cs + V * sn;
                v = V * cs - U * sn;
            }
            corner[0] = M.MultiplyPoint3(p.position + (-u + v) * h);
            corner[1] = M.MultiplyPoint3(p.position + (u + v) * h);
            corner[2] = M.MultiplyPoint3(p.position + (u - v) * h);
            corner[3] = M.MultiplyPoint3(p.position + (-u - v) * h);
        }
        else
            corner[0] = corner[1] = corner[2] = corner[3] = H;
        // Same corner order as the positions: top left, top right, bottom right, bottom left.
        float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        if (m_TileCount > 0)
        {
            // Picks the tile from the life already spent. With 8 tiles, 2 cycles and energy 1 of
            // 4, t is 0.25, frames is 16, and 16 * 0.75 = 12 wraps to tile 4. New particles can
            // hold more energy than startEnergy, hence the clamp to 1.
            float t = p.startEnergy > 0.0f ? p.energy / p.startEnergy : 1.0f;
            t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
            const float frames = float(SaturateToInt32(float(m_TileCount) * m_UVAnimation.cycles));
            const int tile = int(uint32_t(SaturateToInt32(frames * (1.0f - t))) % uint32_t(m_TileCount));
            const float* r = m_Tiles + 4 * tile;
            const float set[4][2] = {
                {r[0], r[1] + r[3]}, {r[0] + r[2], r[1] + r[3]}, {r[0] + r[2], r[1]}, {r[0], r[1]}};
            std::copy(&set[0][0], &set[0][0] + 8, &uv[0][0]);
        }
        for (int k = 0; k < 4; ++k)
        {
            out[k].position = corner[k];
            out[k].normal = Vector3f(0.0f, 0.0f, 1.0f);
            out[k].color = p.color;
            out[k].uv[0] = uv[k][0];
            out[k].uv[1] = uv[k][1];
        }
    }
}

// Fills one chunk with quads and draws it. The steps must keep their order: obtain the chunk,
// write it, release it with the vertex count, then draw.
void ParticleRenderer::Render(int, const VertexChannelBindings& channels)
{
    ParticleEmitter* emitter = EmitterOf(*this);
    ParticleCameraInfo camera;
    if (emitter == nullptr || emitter->GetParticleCount() == 0 || !GetParticleCameraInfo(camera))
        return;
    const uint32_t count = uint32_t(emitter->GetParticleCount());
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Without a chunk nothing has been changed yet, so returning here skips only this draw.
    if (!vbo.GetChunk(0xf, 4 * count, 0, kDrawQuads, &vertices, nullptr))
        return;
    Matrix4x4f cameraToWorld;
    InvertMatrix3x4(camera.worldToCamera, cameraToWorld);
    // The camera looks along its -z: its forward in world space.
    const Vector3f forward = -cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    WriteQuads(*emitter, camera.worldToCamera, camera.velocity, forward, camera.viewWidth, camera.farClip,
               camera.orthographic, static_cast<LegacyParticleVertex*>(vertices));
    vbo.ReleaseChunk(4 * count, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in view space, so the view matrix is the identity for this draw.
    // The camera's matrix must be put back afterwards, or later draws would use the identity.
    device.SetViewMatrix(identity.GetPtr());
    if (const MaterialPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
    device.SetViewMatrix(camera.worldToCamera.GetPtr());
}
