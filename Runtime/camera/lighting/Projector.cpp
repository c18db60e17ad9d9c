/*
 * Re-draws the visible objects inside a frustum with the projector's own material, so that its
 * texture lands on their surfaces. AddToManager registers the object with the render manager at a
 * queue number, and RenderCustom then fetches the current cull results and passes them to Render.
 * Render builds three world-to-projector matrices once, then combines them with the world matrix
 * of each object that passes the frustum and layer tests. CheckConsistency keeps the lens values
 * away from zero, because the projection and the range scales divide by them.
 */
#include "Runtime/camera/lighting/Projector.h"

#include <cmath>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/IntShader.h"

namespace
{
// Pushes a value out of the band around zero but keeps its sign: -1e-9 becomes -1e-8, while 0
// becomes +1e-8. Larger values pass through unchanged, negative ones included.
float AwayFromZero(float value)
{
    if (std::fabs(value) >= 1e-8F)
        return value;
    return value < 0.0F ? -1e-8F : 1e-8F;
}

// A missing material, shader or runtime shader counts as not ignoring projectors, so such a slot
// is still drawn.
bool ShaderIgnoresProjectors(const Velto::Material* material)
{
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const ShaderLab::IntShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return runtime != nullptr && runtime->GetIgnoreProjector();
}
} // namespace

// These defaults are repeated in Reset; change both together.
Projector::Projector(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_NearClipPlane(0.1F), m_FarClipPlane(100.0F), m_FieldOfView(60.0F),
      m_AspectRatio(1.0F), m_Orthographic(false), m_OrthographicSize(10.0F)
{
}

Projector::~Projector()
{
    // The manager holds a plain pointer to this object, so it has to be dropped before the memory
    // goes. The manager itself may already be gone.
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCustomRenderable(this);
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)

void Projector::InitializeClass()
{
    // Data saved under the older spellings, with a capital G, still loads into the current fields.
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1F;
    m_FarClipPlane = 100.0F;
    m_FieldOfView = 60.0F;
    m_AspectRatio = 1.0F;
    m_Orthographic = false;
    m_OrthographicSize = 10.0F;
    // An empty mask ignores no layer. The material is not touched by this reset.
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic volume may start behind the projector or run backwards, so only a
        // near-zero depth is corrected, in the direction it already had. Near 5 and far 5 give far
        // 5.01; near 5 and far 4.995 give far 4.99.
        const float range = m_FarClipPlane - m_NearClipPlane;
        if (std::fabs(range) < 0.01F)
            m_FarClipPlane = range < 0.0F ? m_NearClipPlane - 0.01F : m_NearClipPlane + 0.01F;
    }
    else
    {
        // A perspective frustum needs a positive near plane with the far plane beyond it. The near
        // plane is settled first because the far limit is derived from it: near 0 and far 0 become
        // 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01F);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + 0.01F);
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

int Projector::GetRenderQueue() const
{
    Velto::Material* material = m_Material;
    if (material == nullptr)
        return kQueueOpaqueLast + 1;
    const int queue = material->GetRenderQueue();
    // A material left at the default queue is moved just past the opaque range, so the projection
    // is drawn over opaque surfaces that are already there. Any other queue, such as 3000, is
    // kept.
    return queue == ShaderLab::kDefaultRenderQueue ? kQueueOpaqueLast + 1 : queue;
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return;
    // Removing first keeps a repeated call from registering the projector twice, and lets a
    // changed material queue take effect.
    manager->RemoveCustomRenderable(this);
    manager->AddCustomRenderable(GetRenderQueue(), this);
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCustomRenderable(this);
}

void Projector::RenderCustom(int)
{
    if (const CullResults* results = GetCustomRenderCullResults())
        Render(*results);
}

void Projector::Render(const CullResults& results)
{
    Velto::Material* material = m_Material;
    if (material == nullptr || results.replacementShader != 0)
        return;
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    Shader* shader = material->GetShader();
    if (camera == nullptr || transform == nullptr || shader == nullptr)
        return;
    // The projector's own layer must be in the camera's culling mask. Masking with 31 keeps the
    // shift within the 32 bits.
    if ((camera->GetCullingMask() & (1u << (gameObject->GetLayer() & 31))) == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    // The loop below overwrites the device's world matrix for each object, so both matrices are
    // copied here and put back at the end. The early returns above come before any device state is
    // changed.
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());

    const Matrix4x4f w = transform->GetWorldToLocalMatrixNoScale();
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        const float size = m_OrthographicSize;
        projection.SetOrtho(-size * m_AspectRatio, size * m_AspectRatio, -size, size, m_NearClipPlane,
                            m_FarClipPlane);
    }
    else
    {
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    }
    // The products below apply their rightmost factor first. flipZ turns the projector's forward
    // +z into the -z that the projection looks along, and zAsX copies depth into x so that a
    // texture lookup can use it as a coordinate.
    Matrix4x4f flipZ, halfXY, toUnit, zAsX, scale, translate;
    flipZ.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    halfXY.SetScale(Vector3f(0.5F, 0.5F, 1.0F));
    toUnit.SetTranslate(Vector3f(0.5F, 0.5F, 0.0F));
    zAsX.SetIdentity();
    zAsX.Get(0, 0) = 0.0F;
    zAsX.Get(0, 2) = 1.0F;

    // Halving x and y before the projection and adding 0.5 after it maps the frustum's -1..1 to
    // 0..1 once the shader divides by w. The left edge, -1, becomes -0.5 and then 0.
    Matrix4x4f textureMatrix = toUnit;
    textureMatrix *= projection;
    textureMatrix *= flipZ;
    textureMatrix *= halfXY;
    textureMatrix *= w;

    // Depth as a fraction of the far distance: with far 100, a point 25 units ahead gets x = 0.25.
    const float inverseFar = 1.0F / m_FarClipPlane;
    scale.SetScale(Vector3f(inverseFar, inverseFar, inverseFar));
    Matrix4x4f distanceMatrix = zAsX;
    distanceMatrix *= scale;
    distanceMatrix *= w;

    // Depth as a fraction of the near-to-far range, so the near plane gives 0 and the far plane 1.
    // The translation has to sit right of the scale so that near is subtracted before dividing.
    const float inverseRange = 1.0F / (m_FarClipPlane - m_NearClipPlane);
    scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
    translate.SetTranslate(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    Matrix4x4f clipMatrix = zAsX;
    clipMatrix *= scale;
    clipMatrix *= translate;
    clipMatrix *= w;

    // The culling planes come from the plain projection, without the 0..1 texture remap, since
    // plane extraction expects clip space.
    Matrix4x4f viewProjection = projection;
    viewProjection *= flipZ;
    viewProjection *= w;
    Plane planes[6];
    ExtractFrustumPlanes(viewProjection, planes);

    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const int passCount = material->GetPassCount();
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustumFull(node.transformInfo.worldAABB, planes))
            continue;
        if ((m_IgnoreLayers.m_Bits & (1u << (renderer->GetLayer() & 31))) != 0)
            continue;
        // An object may have moved since its data was last computed, so its matrix is refreshed
        // before it is used below.
        if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
        {
            renderer->UpdateTransformInfo();
            renderer->ClearDirtyFlags();
        }
        const TransformInfo& info = renderer->GetTransformInfo();
        // With the object's world matrix on the right, each matrix takes object-space vertices
        // directly. All three are set before the passes so that pass setup finds this object's
        // values.
        Matrix4x4f m = textureMatrix;
        m *= info.worldMatrix;
        values.SetMatrixParam(ShaderLab::kShaderMatProjector, m);
        m = distanceMatrix;
        m *= info.worldMatrix;
        values.SetMatrixParam(ShaderLab::kShaderMatProjectorDistance, m);
        m = clipMatrix;
        m *= info.worldMatrix;
        values.SetMatrixParam(ShaderLab::kShaderMatProjectorClip, m);
        ApplyWorldMatrixAndType(info.worldMatrix, info.transformType);
        const int slots = renderer->GetMaterialCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            const VertexChannelBindings* channels = material->SetPassWithShader(pass, shader, 0);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < slots; ++slot)
            {
                // Each slot is judged by the object's own material, but drawn with the projector's
                // pass that is already set.
                Velto::Material* own = renderer->GetMaterial(slot);
                if (own != nullptr && ShaderIgnoresProjectors(own))
                    continue;
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
