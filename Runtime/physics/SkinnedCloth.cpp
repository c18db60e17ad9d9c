/*
 * Runs a cloth simulation between a renderer's skinning and its output. SetUpSkinnedBuffers takes
 * the skinned arrays, the cloth scene steps, and ReadBackSimulation writes the result over the
 * same arrays, so the pointers kept in between must stay valid until then. Both halves use m_Remap
 * to get from a mesh vertex to its cloth vertex. LateUpdate separately turns root motion into an
 * acceleration and moves the fade weight, which ApplyCoefficients multiplies into the distance
 * limits.
 */
#include "Runtime/physics/SkinnedCloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"

namespace
{
const int kSkinnedClothExecutionOrder = -1;

// A host without a clock callback yields 0, so LateUpdate has to cope with a step of no length.
float FrameDeltaTime()
{
    const PhysicsHost& host = GetPhysicsHost();
    return host.deltaTime != nullptr ? host.deltaTime() : 0.0F;
}

Vector3f Rotate(const Matrix3x3f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// The stride is in bytes and is widened to size_t first, so on 64-bit targets the offset into a
// large mesh does not wrap at 32 bits. With a stride of 40, index 3 lies 120 bytes past the base.
Vector3f* VectorAt(uint8_t* base, int stride, uint32_t index)
{
    return reinterpret_cast<Vector3f*>(base + size_t(stride) * index);
}
} // namespace

SkinnedCloth::SkinnedCloth(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_FadeCurrent(0.0F), m_FadeTarget(1.0F), m_FadeTime(0.1F),
      m_FirstFrame(true), m_OutVertices(nullptr), m_OutNormals(nullptr), m_OutTangents(nullptr),
      m_OutStride(0), m_LastRootPosition(0.0F, 0.0F, 0.0F), m_RootVelocity(0.0F, 0.0F, 0.0F),
      m_LastAcceleration(0.0F, 0.0F, 0.0F), m_WorldVelocityScale(0.5F), m_WorldAccelerationScale(1.0F),
      m_LateNode(this), m_Coefficients(kMemPhysics)
{
    m_InverseRootRotation.SetIdentity();
}

SkinnedCloth::~SkinnedCloth()
{
    // Leaves the late queue before the cloth is torn down, so no update reaches a half-destroyed
    // object.
    m_LateNode.Unlink();
    Release();
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5F;
    m_WorldAccelerationScale = 1.0F;
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().QueueBehaviour(m_LateNode, kSkinnedClothExecutionOrder);
}

void SkinnedCloth::RemoveFromManager()
{
    GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? DynamicObjectCast<SkinnedMeshRenderer>(
                                       gameObject->FindComponentOfClass(kClassIDSkinnedMeshRenderer))
                                 : nullptr;
}

// Prefers the renderer's root bone and falls back to the object's own transform. Callers treat
// null as the origin without rotation.
Transform* SkinnedCloth::GetRoot() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer != nullptr)
        if (Transform* root = renderer->GetRootBone())
            return root;
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

// Unlinking first checks that the renderer still points at this cloth, so releasing one cloth does
// not cut the link of another that has taken its place.
void SkinnedCloth::LinkRenderer(bool link)
{
    if (SkinnedMeshRenderer* renderer = GetRenderer())
    {
        if (link)
            renderer->SetClothLink(this);
        else if (renderer->GetClothLink() == this)
            renderer->SetClothLink(nullptr);
    }
}

void SkinnedCloth::Release()
{
    Super::Release();
    // While the game object goes its components are freed in turn: the renderer may be gone
    // already, and the link was undone before the first of them went.
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsDestroying())
        LinkRenderer(false);
}

void SkinnedCloth::BeforeComponentDestroy()
{
    Super::BeforeComponentDestroy();
    LinkRenderer(false);
}

// Replaces any earlier kit cloth with one built from the renderer's current mesh. The link is made
// before the steps that can fail, so each later failure exit has to undo it.
void SkinnedCloth::Create()
{
    Release();
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || GetPhysicsSDK() == nullptr)
        return;
    // Starting from the current position keeps the first LateUpdate from seeing a jump from an
    // older place as velocity.
    Transform* root = GetRoot();
    m_LastRootPosition = root != nullptr ? root->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    m_RootVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    LinkRenderer(true);
    m_Mesh = mesh;
    if (!SetupMeshData(false, true, 1))
    {
        LinkRenderer(false);
        return;
    }
    NxClothDesc desc;
    // Identity, because the handed-over vertices serve as simulation positions without a further
    // transform.
    desc.globalPose.setIdentity();
    FillClothDesc(desc, false);
    // Skinned cloth touches shapes only through its vertices' collision spheres.
    desc.flags |= NX_CLF_DISABLE_COLLISION;
    NxScene* scene = PickClothScene();
    if (desc.clothMesh == nullptr || scene == nullptr)
    {
        LinkRenderer(false);
        return;
    }
    m_ClothScene = scene;
    m_Cloth = scene->createCloth(desc);
    if (m_Cloth == nullptr)
    {
        // No kit cloth took the mesh over, so it is released by hand.
        GetPhysicsSDK()->releaseClothMesh(*desc.clothMesh);
        m_ClothScene = nullptr;
        // Without a kit cloth the renderer must skin as usual: the link goes too.
        LinkRenderer(false);
        return;
    }
    // A new cloth starts at the skinned pose of its first hand-over.
    m_FirstFrame = true;
    ApplyCoefficients();
    // With the old pointers dropped, ReadBackSimulation does nothing until the next hand-over.
    m_OutVertices = m_OutNormals = m_OutTangents = nullptr;
    m_OutStride = 0;
}

// Sizes the stored limits to one per prepared vertex, new ones taking the struct's defaults, then
// sends them with the fade applied. Without a kit cloth it only resizes.
void SkinnedCloth::ApplyCoefficients()
{
    const uint32_t count = m_NumVerticesPrepared;
    m_Coefficients.ResizeFill(count, ClothConstrainCoefficients());
    if (m_Cloth == nullptr)
        return;
    if (m_FadeCurrent == 1.0F)
    {
        m_Cloth->setConstrainCoefficients(m_Coefficients.Data(), sizeof(ClothConstrainCoefficients));
        return;
    }
    // The fade goes into a copy: scaling m_Coefficients itself would compound with each fade step
    // and reach the serialized values. A limit of 0.05 at weight 0.4 is sent as 0.02, and at
    // weight 0 as 0.
    DynamicArray<ClothConstrainCoefficients> faded(m_Coefficients);
    for (ClothConstrainCoefficients& c : faded)
        c.maxDistance *= m_FadeCurrent;
    m_Cloth->setConstrainCoefficients(faded.Data(), sizeof(ClothConstrainCoefficients));
}

bool SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t count)
{
    if (coefficients == nullptr || count != m_Coefficients.Size())
    {
        LogMessage("Number of coefficients must match number of vertices!", 0, "", __LINE__, 1,
                   GetInstanceID());
        return false;
    }
    if (count > 0)
        std::memcpy(m_Coefficients.Data(), coefficients, count * sizeof(ClothConstrainCoefficients));
    ApplyCoefficients();
    return true;
}

void SkinnedCloth::SetEnabledFading(bool enabled, float interpolationTime)
{
    // Enabling comes first because SetEnabled sets its own target and 0.1 second fade, which the
    // lines below then overwrite. Disabling waits for LateUpdate to bring the weight to 0.
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0F : 0.0F;
    // A negative (or NaN) time would move the weight away from its target: it counts as immediate.
    m_FadeTime = interpolationTime > 0.0F ? interpolationTime : 0.0F;
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    if (!enabled)
    {
        LinkRenderer(false);
        return;
    }
    // The cloth restarts from the skinned pose, and the root position is read again below so that
    // movement made while disabled does not count as one huge velocity.
    m_FadeCurrent = 0.0F;
    m_FadeTarget = 1.0F;
    m_FadeTime = 0.1F;
    m_FirstFrame = true;
    LinkRenderer(true);
    Transform* root = GetRoot();
    m_LastRootPosition = root != nullptr ? root->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    m_RootVelocity = Vector3f(0.0F, 0.0F, 0.0F);
}

void SkinnedCloth::LateUpdate()
{
    const float delta = FrameDeltaTime();
    if (m_Cloth != nullptr)
    {
        ClothRandom& random = GetClothRandom();
        const float u[3] = {random.NextUnit(), random.NextUnit(), random.NextUnit()};
        Transform* root = GetRoot();
        const Vector3f p = root != nullptr ? root->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
        // Steps near zero use a factor of 1 instead of dividing by them.
        const float inverse = delta <= 0.00001F ? 1.0F : 1.0F / delta;
        // Points against the root's motion, since the old position comes first: moving from x = 0
        // to 0.1 in 0.02 seconds gives -5.
        const Vector3f v = (m_LastRootPosition - p) * inverse;
        const Vector3f oldVelocity = m_RootVelocity;
        m_RootVelocity = v;
        m_LastRootPosition = p;
        const float speed = Magnitude(v);
        Vector3f a;
        // Sums the constant part, a random part within plus or minus m_RandomAcceleration, drag
        // growing with the square of the speed, and inertia against the root's change of velocity.
        // For v = -5 after rest, a 0.02 second step and the default scales, drag is -5 * 5 * 0.5 =
        // -12.5 and inertia is -(0 + 5) * 50 * 1 = -250.
        for (int k = 0; k < 3; ++k)
            a[k] = m_ExternalAcceleration[k] + m_RandomAcceleration[k] * (1.0F - 2.0F * u[k]) +
                   v[k] * speed * m_WorldVelocityScale -
                   (oldVelocity[k] - v[k]) * inverse * m_WorldAccelerationScale;
        m_LastAcceleration = a;
        m_Cloth->setExternalAcceleration(ToNxVec(a));
    }
    if (m_FadeCurrent != m_FadeTarget)
    {
        // A zero time jumps to the target and avoids the division. Otherwise a 0.02 second step of
        // a 0.1 second fade moves the weight by 0.2, and the clamp lands it exactly on the target
        // so the fade ends.
        if (m_FadeTime == 0.0F)
            m_FadeCurrent = m_FadeTarget;
        else if (m_FadeCurrent > m_FadeTarget)
            m_FadeCurrent = std::max(m_FadeTarget, m_FadeCurrent - delta / m_FadeTime);
        else
            m_FadeCurrent = std::min(m_FadeTarget, m_FadeCurrent + delta / m_FadeTime);
        ApplyCoefficients();
        if (m_FadeCurrent == 0.0F && m_FadeTarget == 0.0F)
            SetEnabled(false);
    }
}

void SkinnedCloth::SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // A swapped mesh or a changed vertex count means m_Remap and the vertex arrays no longer fit,
    // so the cloth is rebuilt.
    if (mesh == nullptr || mesh != GetMesh() || mesh->GetVertexCount() != m_NumMeshVertices)
        Create();
    // A refused cloth takes no hand-over.
    if (m_Cloth == nullptr || vertices == nullptr || stride <= 0)
        return;
    Transform* root = GetRoot();
    const Quaternionf rotation = root != nullptr ? root->GetRotation() : Quaternionf::identity();
    // The conjugate of a unit quaternion is its inverse. ReadBackSimulation uses this matrix to
    // turn results into the root's orientation.
    QuaternionToMatrix3x3(Conjugate(rotation), m_InverseRootRotation);
    uint8_t* in = static_cast<uint8_t*>(vertices);
    uint8_t* inNormals = static_cast<uint8_t*>(normals);
    for (uint32_t i = 0; i < m_NumMeshVertices && i < m_Remap.Size(); ++i)
    {
        // Where several mesh vertices share a cloth vertex, the last one written wins.
        const uint32_t c = m_Remap[i];
        m_Vertices[c] = *VectorAt(in, stride, i);
        if (inNormals != nullptr)
            m_Normals[c] = *VectorAt(inNormals, stride, i);
    }
    if (m_FirstFrame)
    {
        // Only the first hand-over places the particles themselves. Later ones move just the
        // constraint targets, as setting positions every frame would overwrite the simulated
        // motion. The stride of 12 bytes is three packed floats.
        m_FirstFrame = false;
        m_Cloth->setPositions(m_Vertices.Data(), 12);
    }
    m_Cloth->setConstrainPositions(m_Vertices.Data(), 12);
    if (inNormals != nullptr)
        m_Cloth->setConstrainNormals(m_Normals.Data(), 12);
    m_OutStride = stride;
    m_OutVertices = in;
    m_OutNormals = inNormals;
    m_OutTangents = static_cast<uint8_t*>(tangents);
}

void SkinnedCloth::ReadBackSimulation()
{
    if (m_OutVertices == nullptr)
        return;
    // Rotates in place, so a second call on the same simulation result would turn it twice.
    for (uint32_t c = 0; c < m_NumVertices && c < m_Vertices.Size(); ++c)
    {
        m_Vertices[c] = Rotate(m_InverseRootRotation, m_Vertices[c]);
        m_Normals[c] = Rotate(m_InverseRootRotation, m_Normals[c]);
    }
    for (uint32_t i = 0; i < m_NumMeshVertices && i < m_Remap.Size(); ++i)
    {
        // Mesh vertices that share a cloth vertex receive the same result, which keeps seams
        // closed.
        const uint32_t c = m_Remap[i];
        *VectorAt(m_OutVertices, m_OutStride, i) = m_Vertices[c];
        if (m_OutNormals != nullptr)
            *VectorAt(m_OutNormals, m_OutStride, i) = m_Normals[c];
    }
    // Tangents take no part in the simulation and are only turned into the root's orientation.
    if (m_OutTangents != nullptr)
        for (uint32_t i = 0; i < m_NumMeshVertices; ++i)
        {
            Vector3f* t = VectorAt(m_OutTangents, m_OutStride, i);
            *t = Rotate(m_InverseRootRotation, *t);
        }
}

template <class TransferFunction> void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients");
}
IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)
