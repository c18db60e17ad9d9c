/*
 * Turns a list of points into a triangle strip that faces the camera, and keeps the bounds of
 * those points. The setters store points, widths and colours; UpdateTransformInfo turns the points
 * into a local and a world box, and Render builds the strip anew for the current camera. Render
 * takes the points to world space, BuildLineStripChunk writes their vertices in camera space into
 * a chunk of the dynamic buffer, and DrawLineStripChunk draws that chunk, so the build must come
 * first and succeed.
 */
#include "Runtime/meshes/renderers/LineRenderer.h"

#include <cmath>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
const int kTriangleStripTopology = 1;

// The inverted test sends NaN to 0 along with zero and negative values, so the final cast stays
// within 0 to 255. An input of 0.5 gives 127.5 + 0.5 = 128.
uint8_t UnitToByte(float value)
{
    if (!(value > 0.0F))
        return 0;
    if (value > 1.0F)
        return 255;
    return uint8_t(value * 255.0F + 0.5F);
}

// Camera space: the upper three rows of the matrix, no perspective division.
Vector3f ToCamera(const Matrix4x4f& m, const Vector3f& p)
{
    return m.MultiplyPoint3(p);
}

// Expects t from 0 to 1 and five colours. t becomes an 18-bit number: the top two bits pick one of
// four spans, the next eight are the blend weight out of 256. Scaling by 262143 rather than 262144
// keeps t = 1 in the last span (k = 3, f = 255), so gradient[k + 1] stays within the five. The end
// colour is approached, not reached: from 0 to 255, t = 1 gives 65025 / 256 = 254.
ColorRGBAByte GradientColor(const ColorRGBAByte* gradient, float t)
{
    const uint32_t q = uint32_t(t * 262143.0F);
    const uint32_t k = q >> 16;
    const int f = int((q >> 8) & 255u);
    ColorRGBAByte result;
    for (int c = 0; c < 4; ++c)
    {
        const int a = gradient[k][c];
        const int b = gradient[k + 1][c];
        // Floor division of a possibly negative difference.
        const int delta = (b - a) * f;
        result[c] = uint8_t(a + (delta >= 0 ? delta / 256 : -((-delta + 255) / 256)));
    }
    return result;
}
} // namespace

ColorRGBAByte LineColorToByte(const ColorRGBAf& color)
{
    return ColorRGBAByte(UnitToByte(color.r), UnitToByte(color.g), UnitToByte(color.b), UnitToByte(color.a));
}

// The offset of a vertex pair is the x and y of the cross product of the point's camera position
// and the segment direction, scaled to half the width. With c = (0, 0, -10) and the next point one
// unit further along x, d is (-1, 0, 0) and the product (0, 10); width 1 then puts the pair at y =
// -0.5 and y = 0.5.
void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count)
{
    // A single point would make last 0 and t the result of 0 / 0.
    if (count < 2 || parameters.outVertices == nullptr)
        return;
    LineVertex* out = static_cast<LineVertex*>(parameters.outVertices);
    const Matrix4x4f& m = parameters.cameraTransform;
    const float last = float(count - 1);
    Vector3f d(0.0F, 0.0F, 0.0F);
    for (int i = 0; i < count; ++i)
    {
        // t runs by index, not by distance: of five points the second has t = 0.25 wherever it
        // lies, and width, colour and the first texture coordinate follow it.
        const float t = float(i) / last;
        const Vector3f c = ToCamera(m, points[i]);
        // The last point has no successor and keeps the direction of the segment before it.
        if (i < count - 1)
            d = c - ToCamera(m, points[i + 1]);
        const float h = ((1.0F - t) * parameters.startWidth + t * parameters.endWidth) * 0.5F;
        const float sx = c.y * d.z - c.z * d.y;
        const float sy = c.z * d.x - c.x * d.z;
        const float length = sx * sx + sy * sy;
        // length holds the squared length. It is 0 when two successive points coincide or the
        // segment runs straight through the camera position; the offset is then 0 and the pair
        // collapses onto the point instead of dividing by zero.
        const float k = length == 0.0F ? 0.0F : 1.0F / std::sqrt(length);
        const float ox = sx * k * h;
        const float oy = sy * k * h;

        ColorRGBAByte color;
        if (parameters.gradient != nullptr)
            color = GradientColor(parameters.gradient, t);
        else
        {
            for (int ch = 0; ch < 4; ++ch)
            {
                const float value = (1.0F - t) * float(parameters.startColor[ch]) / 255.0F +
                                    t * float(parameters.endColor[ch]) / 255.0F;
                color[ch] = UnitToByte(value);
            }
        }
        LineVertex& a = out[2 * i];
        a.position = Vector3f(c.x - ox, c.y - oy, c.z);
        a.color = color;
        a.uv[0] = t;
        a.uv[1] = 1.0F;
        LineVertex& b = out[2 * i + 1];
        b.position = Vector3f(c.x + ox, c.y + oy, c.z);
        b.color = color;
        b.uv[0] = t;
        b.uv[1] = 0.0F;
        // The box takes the points as they came in, before the camera transform, so it is in the
        // caller's space.
        if (parameters.outAABB != nullptr)
            parameters.outAABB->Encapsulate(points[i]);
    }
}

// ---- LineRenderer.

LineRenderer::LineRenderer(int memLabel, int creationMode)
    : Super(kRendererLine, memLabel, creationMode), m_UseWorldSpace(false), m_Positions(kMemRenderer)
{
    m_Parameters.startColor = ColorRGBAByte(0, 0, 0, 0);
    m_Parameters.endColor = ColorRGBAByte(0, 0, 0, 0);
    SetRenderable(false);
}

LineRenderer::~LineRenderer() {}

void LineRenderer::InitializeClass()
{
    RegisterFieldRename("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", 0x800);
    transfer.Transfer(m_Parameters, "m_Parameters", 0x800);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions.Clear();
    m_Positions.PushBack(Vector3f(0.0F, 0.0F, 0.0F));
    m_Positions.PushBack(Vector3f(0.0F, 0.0F, 1.0F));
    m_Parameters.startColor = ColorRGBAByte(255, 255, 255, 255);
    m_Parameters.endColor = ColorRGBAByte(255, 255, 255, 255);
    SetRenderable(true);
}

void LineRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loading fills the points without going through SetVertexCount, so the two-point rule is
    // applied here as well.
    SetRenderable(m_Positions.Size() >= 2);
    if ((loadMode & 1) == 0)
        MarkBoundsDirty();
}

void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        VELTO_LOG_ERROR("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    SetUpdateQueued(true);
    // The count must be clamped by now: cast as it stands, -1 would ask for 4294967295 points.
    m_Positions.ResizeFill(uint32_t(count), Vector3f(0.0F, 0.0F, 0.0F));
    SetRenderable(count >= 2);
    MarkBoundsDirty();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    SetUpdateQueued(true);
    if (index < 0 || uint32_t(index) >= m_Positions.Size())
        VELTO_LOG_ERROR("LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[uint32_t(index)] = position;
    MarkBoundsDirty();
}

void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
    MarkBoundsDirty();
}

// Marks no bounds dirty: the boxes do not depend on colours, and Render reads the colours when it
// builds the strip.
void LineRenderer::SetColors(const ColorRGBAf& start, const ColorRGBAf& end)
{
    m_Parameters.startColor = LineColorToByte(start);
    m_Parameters.endColor = LineColorToByte(end);
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    m_UseWorldSpace = useWorldSpace;
    SetUpdateQueued(true);
    MarkBoundsDirty();
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    // A renderer that just joined the scene gets its bounds queued.
    if (IsBoundsDirty())
        MarkBoundsDirty();
}

void LineRenderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    // The world matrix is refreshed before the bounds because the local-space branch below maps
    // the box through it.
    if (IsTransformDirty())
        SetWorldMatrixFromTransform(transform);
    if (!IsBoundsDirty())
        return;
    MinMaxAABB box;
    for (uint32_t i = 0; i < m_Positions.Size(); ++i)
        box.Encapsulate(m_Positions[i]);
    AABB bounds;
    // Without points the box was never widened and its corners mean nothing, so a zero box is
    // stored. Points (0, 0, 0) and (0, 0, 1) give centre (0, 0, 0.5) and extent (0, 0, 0.5).
    if (m_Positions.Size() == 0)
        bounds = AABB::zero;
    else
    {
        bounds.m_Center = (box.m_Min + box.m_Max) * 0.5F;
        bounds.m_Extent = (box.m_Max - box.m_Min) * 0.5F;
    }
    // The box is in the space of the stored points; the other box is derived from it with the
    // matrix that leads to the other space.
    if (m_UseWorldSpace)
    {
        m_TransformInfo.worldAABB = bounds;
        if (transform != nullptr)
            TransformAABB(bounds, transform->GetWorldToLocalMatrix(), m_TransformInfo.localAABB);
        else
            m_TransformInfo.localAABB = bounds;
    }
    else
    {
        m_TransformInfo.localAABB = bounds;
        TransformAABB(bounds, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    }
}

void LineRenderer::Render(int /*subsetIndex*/, const VertexChannelBindings& channels)
{
    const int count = int(m_Positions.Size());
    const RendererSceneHooks* hooks = GetRendererSceneHooks();
    Matrix4x4f worldToCamera, cameraToWorld;
    if (count < 2 || hooks == nullptr || hooks->getCurrentCameraMatrices == nullptr ||
        !hooks->getCurrentCameraMatrices(worldToCamera, cameraToWorld))
        return;
    // Works on a copy, since the transform below would otherwise overwrite the stored local
    // positions at each draw.
    std::vector<Vector3f> points(m_Positions.begin(), m_Positions.end());
    if (!m_UseWorldSpace)
    {
        Transform* transform = GetRenderTransform();
        if (transform != nullptr)
            for (Vector3f& point : points)
                point = transform->TransformPoint(point);
    }
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    // The builder needs a box to widen, but the bounds of this renderer come from
    // UpdateTransformInfo, so the result is dropped.
    MinMaxAABB unused(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    if (!BuildLineStripChunk(vbo, m_Parameters, points.data(), count, worldToCamera, unused))
        return;
    DrawLineStripChunk(vbo, *this, cameraToWorld, channels);
}

bool BuildLineStripChunk(DynamicVBO& vbo, LineParameters& parameters, const Vector3f* points, int count,
                         const Matrix4x4f& worldToCamera, MinMaxAABB& bounds)
{
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.GetChunk(kLineVertexChannels, uint32_t(2 * count), 0, kTriangleStripTopology, &vertices,
                      &indices))
        return false;
    parameters.outVertices = vertices;
    parameters.outAABB = &bounds;
    parameters.cameraTransform = worldToCamera;
    BuildLineStrip(parameters, points, count);
    // Cleared before the chunk is released, so that a later BuildLineStrip call with these
    // parameters returns at once instead of writing through an old pointer.
    parameters.outVertices = nullptr;
    parameters.outAABB = nullptr;
    vbo.ReleaseChunk(uint32_t(2 * count), 0);
    return true;
}

void DrawLineStripChunk(DynamicVBO& vbo, const BaseRenderer& renderer, const Matrix4x4f& cameraToWorld,
                        const VertexChannelBindings& channels)
{
    GfxDevice& device = GetGfxDevice();
    // The vertices are already in camera space, so camera-to-world serves as their world matrix;
    // the object's own matrix would be applied a second time.
    device.SetWorldMatrix(cameraToWorld.GetPtr());
    if (const MaterialPropertyBlock* block = renderer.GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
}
