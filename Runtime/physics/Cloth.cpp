/*
 * Bridges a Mesh and a kit cloth. SetupMeshData welds the mesh into simulated buffers,
 * FillClothDesc points a kit descriptor at those buffers and cooks the cloth mesh, and
 * UpdateRenderMesh later carries the kit's results, torn vertices included, to the render side.
 * The setters keep a field and the live kit cloth in step, and work without a kit cloth because
 * FillClothDesc reads the same fields. Sleep is governed by a suspend count that the disabled
 * state and outside callers share, while m_Dirty asks the next FixedUpdate to wake a cloth whose
 * settings changed. Release must run before the kit's pointers into the buffers go stale.
 */
#include "Runtime/physics/Cloth.h"

#include <cmath>
#include <unordered_map>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/SkinnedCloth.h"

namespace
{
// Built-in components run before scripts of the default order.
const int kClothExecutionOrder = -1;
// The level-loaded callback group.
const int kLevelLoadedGroup = 0;

// One generator shared by the cloths, so the draws of one shift the numbers the next one gets.
// Static storage starts it at zero, a state from which Next returns only 0, hence the seeding in
// InitializeClass.
ClothRandom s_ClothRandom;

// Run on level load so that the random accelerations start from the same sequence after every
// load.
void ReseedClothRandom()
{
    s_ClothRandom.Seed();
}

// The skinning pass's hand-over of a cloth-linked renderer.
void HandSkinToCloth(Object& cloth, void* vertices, void* normals, void* tangents, int stride)
{
    // An object that is not a SkinnedCloth is ignored.
    if (SkinnedCloth* skinned = DynamicObjectCast<SkinnedCloth>(&cloth))
        skinned->SetUpSkinnedBuffers(vertices, normals, tangents, stride);
}

bool IsNaN(const Vector3f& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

void LogValueError(const char* message, int instanceID)
{
    LogMessage(message, 0, "", __LINE__, 1, instanceID);
}

// A value whose range is [0, 1], or (0, 1] when zero is refused: out of range it is logged and
// clamped to the bound it broke.
float ClampUnitValue(float value, bool zeroAllowed, int instanceID)
{
    // For example 1.5 is logged and comes back as 1, and -0.25 comes back as 0. The caller stores
    // and pushes the returned value, never the raw one.
    if (zeroAllowed ? value < 0.0F : value <= 0.0F)
    {
        LogValueError(zeroAllowed ? "value must be greater than or equal to 0"
                                  : "value must be greater than 0",
                      instanceID);
        return 0.0F;
    }
    if (value > 1.0F)
    {
        LogValueError("value must be smaller than or equal to 1", instanceID);
        return 1.0F;
    }
    return value;
}

// Equality is exact, with no tolerance: two vertices weld only when all three coordinates compare
// equal, and a tiny difference keeps them apart.
struct PositionKey
{
    float x, y, z;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PositionHash
{
    size_t operator()(const PositionKey& k) const
    {
        // The key is three packed floats, so its 12 bytes copy straight into three words. Each
        // coordinate has its own multiplier, so that points with the same numbers in another
        // order, such as (1, 2, 3) and (3, 2, 1), tend to land in different buckets.
        uint32_t bits[3];
        std::memcpy(bits, &k, sizeof(bits));
        return size_t(bits[0] * 73856093u ^ bits[1] * 19349663u ^ bits[2] * 83492791u);
    }
};
} // namespace

// The first word is 1, so the state can't be all zero, which xorshift would never leave. The next
// word is 1 * 1812433253 + 1 = 1812433254, and later ones wrap modulo 2^32.
void ClothRandom::Seed()
{
    s[0] = 1;
    for (int i = 1; i < 4; ++i)
        s[i] = s[i - 1] * 1812433253u + 1u;
}

uint32_t ClothRandom::Next()
{
    // The oldest word is mixed into t before the shift overwrites it. After the three moves s[3]
    // still holds the previous newest word, which the last step combines with t to make the new
    // one.
    const uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

float ClothRandom::NextUnit()
{
    // The divisor is 2^23, so the largest result is 8388607 / 8388608, just below 1. A 23-bit
    // integer fits a float exactly, so no rounding can lift it to 1.
    return float(Next() & 0x7FFFFFu) * (1.0F / 8388608.0F);
}

ClothRandom& GetClothRandom()
{
    return s_ClothRandom;
}

// No kit cloth exists after construction: m_Cloth stays null until Create, and the setters then
// only store their values. The parameter defaults here are repeated in Reset, so change both
// together.
Cloth::Cloth(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_BendingStiffness(0.0F), m_StretchingStiffness(1.0F), m_Damping(0.0F),
      m_Thickness(0.2F), m_UseGravity(true), m_SelfCollision(false), m_ExternalAcceleration(0.0F, 0.0F, 0.0F),
      m_RandomAcceleration(0.0F, 0.0F, 0.0F), m_Cloth(nullptr), m_ClothScene(nullptr),
      m_NumVerticesPrepared(0), m_NumVertices(0), m_NumRenderVertices(0), m_NumIndicesPrepared(0),
      m_NumIndices(0), m_NumRenderIndices(0), m_NumParentIndices(0), m_NumMeshVertices(0),
      m_Vertices(kMemPhysics), m_Normals(kMemPhysics), m_Indices(kMemPhysics), m_ParentIndices(kMemPhysics),
      m_RenderVertices(kMemPhysics), m_RenderNormals(kMemPhysics), m_RenderIndices(kMemPhysics),
      m_Translation(kMemPhysics), m_Remap(kMemPhysics), m_UV0(kMemPhysics), m_UV1(kMemPhysics),
      m_Colors(kMemPhysics), m_Tangents(kMemPhysics), m_SuspendCount(0), m_DisabledSuspension(false),
      m_Paused(false), m_Dirty(false), m_PendingData(0), m_FixedNode(this)
{
}

Cloth::~Cloth()
{
    // The node leaves the fixed-step list first, so the manager holds no link to a dying cloth.
    // Release is virtual, but from a destructor the version of this class runs, so a subclass has
    // to free its own extras in its own destructor.
    m_FixedNode.Unlink();
    Release();
}

void Cloth::InitializeClass()
{
    // Seeds once for cloths that run before the first level load, then registers two hooks that
    // CleanupClass must take back.
    s_ClothRandom.Seed();
    GetCallbackTable().Add(kLevelLoadedGroup, &ReseedClothRandom);
    SetSkinnedClothHandOver(&HandSkinToCloth);
}

void Cloth::CleanupClass()
{
    GetCallbackTable().Remove(kLevelLoadedGroup, &ReseedClothRandom);
    SetSkinnedClothHandOver(nullptr);
}

void Cloth::Reset()
{
    Super::Reset();
    // A new cloth simulates: added from a script it starts enabled, as every behaviour does.
    m_Enabled = 1;
    // The fields are written directly rather than through the setters, so a live kit cloth keeps
    // its old values until they are pushed again, as OnLoaded does.
    m_BendingStiffness = 0.0F;
    m_StretchingStiffness = 1.0F;
    m_Damping = 0.0F;
    m_Thickness = 0.2F;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
}

void Cloth::OnLoaded(int loadMode)
{
    if (m_Cloth != nullptr)
    {
        // Push everything again: the load may have changed any field.
        const float thickness = m_Thickness, bending = m_BendingStiffness, stretching = m_StretchingStiffness,
                    damping = m_Damping;
        // Going through the setters also clamps loaded values that are out of range. An unchanged
        // value does not mark the cloth dirty, because the comparison is against the field it was
        // copied from.
        SetThickness(thickness);
        SetBendingStiffness(bending);
        SetStretchingStiffness(stretching);
        SetDamping(damping);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    if (IsNaN(m_ExternalAcceleration) || IsNaN(m_RandomAcceleration))
        m_Dirty = true;
    Super::OnLoaded(loadMode);
    // Loaded disabled: that is a suspension the next enable returns.
    if (!GetEnabled() && !m_DisabledSuspension)
    {
        // The flag makes this happen once: a second load while still disabled finds it set and
        // leaves the count alone, so a single enable is enough to bring the count back.
        m_DisabledSuspension = true;
        ++m_SuspendCount;
    }
    // An inactive or absent game object gives up the kit cloth, an existing kit cloth is marked
    // for waking at the next fixed step, and otherwise one is created.
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        Release();
    else if (m_Cloth != nullptr)
        m_Dirty = true;
    else
        Create();
    // This has to follow Create, since PauseSimulation does nothing without a kit cloth. The
    // suspend count may already be above zero from before the kit cloth existed.
    if (!GetEnabled() || m_SuspendCount != 0)
        PauseSimulation();
}

void Cloth::Deactivate(int operation)
{
    // Only the kit side is dropped. The parameters and the suspend count stay, so a later OnLoaded
    // can create the cloth again in the same state.
    Super::Deactivate(operation);
    Release();
}

void Cloth::AddToManager()
{
    GetFixedBehaviourManager().QueueBehaviour(m_FixedNode, kClothExecutionOrder);
}

void Cloth::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    // Returns when the disabled suspension already matches the new state. After loading disabled
    // the flag is set, so enabling passes this test, clears the flag and returns the one
    // suspension that OnLoaded took.
    if (enabled == !m_DisabledSuspension)
        return;
    m_DisabledSuspension = !enabled;
    SetSuspended(!enabled);
}

void Cloth::SetSuspended(bool suspended)
{
    // Suspensions add up: a cloth both disabled and invisible has a count of 2, and enabling it
    // leaves 1, so it stays asleep. The count moves even without a kit cloth, so calls must stay
    // paired.
    m_SuspendCount += suspended ? 1 : -1;
    if (m_Cloth == nullptr)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::PauseSimulation()
{
    // A cloth already asleep is left alone and m_Paused is not set, so one that came to rest by
    // itself is not woken by a later resume.
    if (m_Cloth == nullptr || m_Cloth->isSleeping())
        return;
    m_Paused = true;
    m_Cloth->putToSleep();
}

void Cloth::ResumeSimulation()
{
    // Wakes only what PauseSimulation put to sleep. The flag is cleared even if the kit cloth has
    // been released in the meantime.
    if (!m_Paused)
        return;
    m_Paused = false;
    if (m_Cloth != nullptr)
        m_Cloth->wakeUp(0.4F);
}

void Cloth::MarkDirty(bool changed)
{
    // Only ever sets the flag, so an unchanged value can't cancel an earlier change. FixedUpdate
    // clears it.
    if (changed)
        m_Dirty = true;
}

void Cloth::SetClothFlag(uint32_t flag, bool on)
{
    if (m_Cloth == nullptr)
        return;
    // Reads the current flags and changes one bit, so the other settings of the kit cloth survive.
    const uint32_t flags = m_Cloth->getFlags();
    m_Cloth->setFlags(on ? (flags | flag) : (flags & ~flag));
}

void Cloth::SetThickness(float value)
{
    if (value <= 0.0F)
    {
        LogValueError("value must be greater than 0", GetInstanceID());
        value = 0.0F;
    }
    MarkDirty(value != m_Thickness);
    m_Thickness = value;
    if (m_Cloth != nullptr)
    {
        // Self collision uses the same thickness as collision with other shapes, so both are kept
        // equal.
        m_Cloth->setThickness(value);
        m_Cloth->setSelfCollisionThickness(value);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    value = ClampUnitValue(value, true, GetInstanceID());
    MarkDirty(value != m_BendingStiffness);
    m_BendingStiffness = value;
    if (m_Cloth == nullptr)
        return;
    // Zero is expressed by clearing the flag below, not by sending a zero stiffness. The kit may
    // keep the last positive value, which has no effect while the flag is off. FillClothDesc
    // derives the flag by the same rule.
    if (value > 0.0F)
        m_Cloth->setBendingStiffness(value);
    SetClothFlag(NX_CLF_BENDING, value > 0.0F);
}

void Cloth::SetStretchingStiffness(float value)
{
    // Unlike bending and damping, stretching has no on/off flag here, so the value is always
    // pushed.
    value = ClampUnitValue(value, false, GetInstanceID());
    MarkDirty(value != m_StretchingStiffness);
    m_StretchingStiffness = value;
    if (m_Cloth != nullptr)
        m_Cloth->setStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    value = ClampUnitValue(value, true, GetInstanceID());
    MarkDirty(value != m_Damping);
    m_Damping = value;
    if (m_Cloth == nullptr)
        return;
    // Same pattern as bending: a positive value is sent and its flag set, while zero just clears
    // the flag.
    if (value > 0.0F)
        m_Cloth->setDampingCoefficient(value);
    SetClothFlag(NX_CLF_DAMPING, value > 0.0F);
}

void Cloth::SetExternalAcceleration(const Vector3f& acceleration)
{
    // Nothing is pushed here, because FixedUpdate sends the external and random parts to the kit
    // as one sum. The dirty mark makes that step wake a sleeping cloth so the new value shows.
    MarkDirty(!(acceleration == m_ExternalAcceleration));
    m_ExternalAcceleration = acceleration;
}

void Cloth::SetRandomAcceleration(const Vector3f& acceleration)
{
    MarkDirty(!(acceleration == m_RandomAcceleration));
    m_RandomAcceleration = acceleration;
}

void Cloth::SetUseGravity(bool use)
{
    MarkDirty(use != m_UseGravity);
    m_UseGravity = use;
    SetClothFlag(NX_CLF_GRAVITY, use);
}

void Cloth::SetSelfCollision(bool collide)
{
    MarkDirty(collide != m_SelfCollision);
    m_SelfCollision = collide;
    SetClothFlag(NX_CLF_SELFCOLLISION, collide);
}

Mesh* Cloth::GetMesh() const
{
    return m_Mesh;
}

void Cloth::ApplyAccelerations()
{
    ClothRandom& random = GetClothRandom();
    // Braced initialisers run left to right, so x, y and z take consecutive draws. Three numbers
    // are consumed on every call, even with a zero random acceleration.
    const float u[3] = {random.NextUnit(), random.NextUnit(), random.NextUnit()};
    const Vector3f& e = m_ExternalAcceleration;
    const Vector3f& r = m_RandomAcceleration;
    // Each component is e + r * (1 - 2u), so the random part spreads evenly between -r and r. With
    // e = 1, r = 2 and u = 0.25 the result is 1 + 1.5 - 0.5 = 2. The caller must have checked
    // m_Cloth.
    m_Cloth->setExternalAcceleration(NxVec3(e.x + r.x * (1.0F - u[0]) - r.x * u[0],
                                            e.y + r.y * (1.0F - u[1]) - r.y * u[1],
                                            e.z + r.z * (1.0F - u[2]) - r.z * u[2]));
}

void Cloth::FixedUpdate()
{
    if (m_Cloth != nullptr)
    {
        ApplyAccelerations();
        // New accelerations alone don't wake the cloth; a changed setting does. A paused cloth is
        // left asleep, and ResumeSimulation wakes it later with the settings it has by then.
        if (m_Dirty && !m_Paused)
            m_Cloth->wakeUp(0.4F);
    }
    m_Dirty = false;
}

bool Cloth::SetupMeshData(bool toWorld, bool simulationOnly, int bufferFactor)
{
    // Every refusal in this method comes before the first member is written, so a false return
    // leaves the earlier buffers and counts as they were.
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 ||
        !mesh->GetVertexData().HasChannel(kShaderChannelVertex))
        return false;
    const VertexData& data = mesh->GetVertexData();
    const uint32_t meshVertices = mesh->GetVertexCount();
    DynamicArray<uint32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    // Simulated and render indices are stored as uint16_t, which is why larger meshes are refused.
    if (triangles.Empty() || meshVertices > 65535)
        return false;
    // Weld vertices at the same position.
    StrideIterator<Vector3f> positions = data.MakeIterator<Vector3f>(kShaderChannelVertex);
    std::unordered_map<PositionKey, uint32_t, PositionHash> welded;
    DynamicArray<Vector3f> weldedPositions(kMemTempAlloc);
    m_Remap.ResizeFill(meshVertices, {});
    DynamicArray<uint32_t> firstOf(kMemTempAlloc);
    // Positions A, B, A give the welded list A, B, the remap 0, 1, 0 and firstOf 0, 1. firstOf
    // leads back from a simulated vertex to the first mesh vertex at that position.
    for (uint32_t i = 0; i < meshVertices; ++i)
    {
        const Vector3f p = positions[i];
        const PositionKey key{p.x, p.y, p.z};
        auto found = welded.find(key);
        if (found == welded.end())
        {
            found = welded.emplace(key, weldedPositions.Size()).first;
            weldedPositions.PushBack(p);
            firstOf.PushBack(i);
        }
        m_Remap[i] = found->second;
    }
    const uint32_t simulated = weldedPositions.Size();
    m_NumMeshVertices = meshVertices;
    m_NumVerticesPrepared = simulated;
    m_NumIndicesPrepared = triangles.Size();
    // A seam: a vertex welded to another whose texture coordinates or colour differ.
    bool seam = false;
    if (!simulationOnly)
        for (uint32_t i = 0; i < meshVertices && !seam; ++i)
        {
            // Comparing with the first vertex of the weld is enough: if the others all match it,
            // they also match one another. One mismatch anywhere turns on separate render buffers
            // for the whole mesh.
            const uint32_t first = firstOf[m_Remap[i]];
            if (first == i)
                continue;
            for (int channel : {int(kShaderChannelTexCoord0), int(kShaderChannelTexCoord1)})
                if (data.HasChannel(channel) &&
                    !(data.MakeIterator<Vector2f>(channel)[i] == data.MakeIterator<Vector2f>(channel)[first]))
                    seam = true;
            if (data.HasChannel(kShaderChannelColor) &&
                data.MakeIterator<uint32_t>(kShaderChannelColor)[i] !=
                    data.MakeIterator<uint32_t>(kShaderChannelColor)[first])
                seam = true;
        }
    // An empty translation table is what HasTranslationTable tests, so a table left from an
    // earlier mesh has to go or the getters would choose the render buffers.
    if (!seam)
        m_Translation.Clear();
    // The factor is the room for tearing: 100 simulated vertices with a factor of 2 get space for
    // 200, and a factor below 1 counts as 1. Capacity never falls below the current m_NumVertices.
    const uint32_t factor = uint32_t(bufferFactor < 1 ? 1 : bufferFactor);
    uint32_t capacity = simulated * factor;
    if (m_NumVertices > capacity)
        capacity = m_NumVertices;
    m_Vertices.ResizeFill(capacity, {});
    m_Normals.ResizeFill(capacity, Vector3f(0.0F, 0.0F, 0.0F));
    m_Indices.ResizeFill(triangles.Size() * factor, 0);
    for (uint32_t i = 0; i < triangles.Size(); ++i)
        m_Indices[i] = uint16_t(m_Remap[triangles[i]]);
    // Parents matter only for vertices added by tearing, so the array exists only when there is
    // room for them.
    if (factor >= 2)
        m_ParentIndices.ResizeFill(capacity, 0);
    else
        m_ParentIndices.Clear();
    if (seam && !simulationOnly)
    {
        m_RenderIndices.ResizeFill(triangles.Size() + (factor - 1) * triangles.Size(), 0);
        for (uint32_t i = 0; i < triangles.Size(); ++i)
            m_RenderIndices[i] = uint16_t(triangles[i]);
        // Tearing adds simulated vertices, so the spare room is counted in those. A cube with 24
        // mesh vertices welded to 8 gets 24 + 8 = 32 entries at a factor of 2.
        m_RenderVertices.ResizeFill(meshVertices + (factor - 1) * simulated, {});
        m_RenderNormals.ResizeFill(meshVertices + (factor - 1) * simulated, Vector3f(0.0F, 0.0F, 0.0F));
        m_Translation.ResizeFill(meshVertices, {});
        for (uint32_t i = 0; i < meshVertices; ++i)
            m_Translation[i] = uint16_t(m_Remap[i]);
        m_NumRenderVertices = meshVertices;
        m_NumRenderIndices = triangles.Size();
    }
    else
    {
        m_RenderIndices.Clear();
        m_RenderVertices.Clear();
        m_RenderNormals.Clear();
        m_NumRenderVertices = simulated;
        m_NumRenderIndices = triangles.Size();
    }
    for (uint32_t i = 0; i < simulated; ++i)
        m_Vertices[i] = weldedPositions[i];
    // Normals are not averaged: where several mesh vertices share a simulated one, the last in
    // mesh order wins. Without a normal channel the zero fill stays, a message is logged and setup
    // still goes on.
    if (data.HasChannel(kShaderChannelNormal))
    {
        StrideIterator<Vector3f> normals = data.MakeIterator<Vector3f>(kShaderChannelNormal);
        for (uint32_t i = 0; i < meshVertices; ++i)
            m_Normals[m_Remap[i]] = normals[i];
    }
    else
        LogMessage("Cloth simulation requires normals!", 0, "", __LINE__, 0x200, GetInstanceID());
    const uint32_t renderCount = m_NumRenderVertices;
    // Render attributes per render vertex: the mesh's own with a seam table, else the welded ones.
    const auto source = [&](uint32_t renderIndex) { return seam ? renderIndex : firstOf[renderIndex]; };
    m_UV0.Clear();
    m_UV1.Clear();
    m_Colors.Clear();
    m_Tangents.Clear();
    if (!simulationOnly)
    {
        if (data.HasChannel(kShaderChannelTexCoord0))
        {
            // With seams the mesh's own vertex count can exceed the simulated capacity, for
            // example 24 against 8 at a factor of 1, so the larger of the two is used.
            m_UV0.ResizeFill(capacity > renderCount ? capacity : renderCount, Vector2f(0.0F, 0.0F));
            for (uint32_t i = 0; i < renderCount; ++i)
                m_UV0[i] = data.MakeIterator<Vector2f>(kShaderChannelTexCoord0)[source(i)];
        }
        if (data.HasChannel(kShaderChannelTexCoord1))
        {
            m_UV1.ResizeFill(capacity > renderCount ? capacity : renderCount, Vector2f(0.0F, 0.0F));
            for (uint32_t i = 0; i < renderCount; ++i)
                m_UV1[i] = data.MakeIterator<Vector2f>(kShaderChannelTexCoord1)[source(i)];
        }
        if (data.HasChannel(kShaderChannelColor))
        {
            m_Colors.ResizeFill(capacity > renderCount ? capacity : renderCount, 0xFFFFFFFFu);
            for (uint32_t i = 0; i < renderCount; ++i)
                m_Colors[i] = data.MakeIterator<uint32_t>(kShaderChannelColor)[source(i)];
        }
        if (data.HasChannel(kShaderChannelTangent))
        {
            m_Tangents.ResizeFill(capacity > renderCount ? capacity : renderCount, Vector4f(0, 0, 0, 0));
            for (uint32_t i = 0; i < renderCount; ++i)
                m_Tangents[i] = data.MakeIterator<Vector4f>(kShaderChannelTangent)[source(i)];
        }
    }
    // The simulated buffers and the tangents move to world space here. Separate render positions
    // and normals are still blank at this point and get their values from UpdateRenderMesh.
    if (toWorld)
        if (Velto::GameObject* gameObject = GetGameObject())
            if (Transform* transform = gameObject->GetTransform())
            {
                for (uint32_t i = 0; i < simulated; ++i)
                {
                    m_Vertices[i] = transform->TransformPoint(m_Vertices[i]);
                    m_Normals[i] = transform->TransformDirection(m_Normals[i]);
                }
                for (Vector4f& t : m_Tangents)
                {
                    Vector3f v = transform->TransformDirection(Vector3f(t.x, t.y, t.z));
                    // Scale in the transform can change the length, so the tangent is normalised
                    // again. Below 1e-5 it becomes zero instead of being divided by almost
                    // nothing, and w passes through unchanged.
                    const float length = Magnitude(v);
                    v = length < 1e-5F ? Vector3f(0.0F, 0.0F, 0.0F) : v / length;
                    t = Vector4f(v.x, v.y, v.z, t.w);
                }
            }
    // These live counts start equal to the prepared ones. Once the kit has their addresses it
    // moves them on, and the difference tells UpdateRenderMesh how much tearing has added.
    m_NumVertices = simulated;
    m_NumIndices = triangles.Size();
    return true;
}

NxClothMesh* Cloth::CookClothMesh(bool tearable)
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // Needs the buffers of a successful SetupMeshData. The strides are three 4-byte floats and
    // three 2-byte indices, and 36 indices make 12 triangles. Only the prepared counts are cooked,
    // not the spare room.
    NxClothMeshDesc desc;
    desc.numVertices = m_NumVerticesPrepared;
    desc.numTriangles = m_NumIndicesPrepared / 3;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = m_Vertices.Data();
    desc.triangles = m_Indices.Data();
    desc.flags = NX_CLOTH_MESH_16_BIT_INDICES | (tearable ? NX_CLOTH_MESH_TEARABLE : 0);
    MemoryStream stream(nullptr, 0);
    if (!NxCookClothMesh(desc, stream))
    {
        LogMessage("Failed cooking cloth", 0, "", __LINE__, 1, GetInstanceID());
        return nullptr;
    }
    return sdk->createClothMesh(stream);
}

void Cloth::FillClothDesc(NxClothDesc& desc, bool tearable)
{
    // The kit receives pointers into the member arrays and counters, not copies. While the kit
    // cloth lives, these arrays must not be resized or freed, or the kit would write through stale
    // pointers.
    NxMeshData& data = desc.meshData;
    data.verticesPosBegin = m_Vertices.Data();
    data.verticesNormalBegin = m_Normals.Empty() ? nullptr : m_Normals.Data();
    data.verticesPosByteStride = data.verticesNormalByteStride = 12;
    // The maximum is the whole array including the tearing room, while the pointer to
    // m_NumVertices gives the part in use.
    data.maxVertices = m_Vertices.Size();
    data.numVerticesPtr = &m_NumVertices;
    data.indicesBegin = m_Indices.Data();
    data.indicesByteStride = 2;
    data.maxIndices = m_Indices.Size();
    data.numIndicesPtr = &m_NumIndices;
    data.flags = 1;
    if (!m_ParentIndices.Empty())
    {
        data.parentIndicesBegin = m_ParentIndices.Data();
        data.parentIndicesByteStride = 2;
        data.maxParentIndices = m_ParentIndices.Size();
        data.numParentIndicesPtr = &m_NumParentIndices;
    }
    Velto::GameObject* gameObject = GetGameObject();
    // The mask keeps the group within 0 to 31. It is read once here, so a later layer change
    // doesn't reach the kit cloth through this descriptor.
    desc.collisionGroup = uint16_t(gameObject != nullptr ? gameObject->GetLayer() & 31 : 0);
    // Null when there is no SDK or cooking fails. Otherwise the cooked mesh belongs with the cloth
    // made from it, and Release frees both.
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.userData = this;
    // The bits are set or cleared one by one, so other defaults of the descriptor stay. The
    // conditions match those in the setters.
    const auto flag = [&](uint32_t bit, bool on)
    { desc.flags = on ? (desc.flags | bit) : (desc.flags & ~bit); };
    flag(NX_CLF_BENDING, m_BendingStiffness > 0.0F);
    flag(NX_CLF_DAMPING, m_Damping > 0.0F);
    flag(NX_CLF_GRAVITY, m_UseGravity);
    flag(NX_CLF_SELFCOLLISION, m_SelfCollision);
}

void Cloth::UpdateRenderMesh()
{
    // Vertices made by tearing join the render mesh with their parent's attributes.
    if (m_NumVertices > m_NumVerticesPrepared)
    {
        // With 8 prepared and 10 current vertices, the new simulated ones are 8 and 9. If seams
        // gave 24 render vertices, they become render vertices 24 and 25, and the translation
        // table gains the entries 8 and 9.
        const uint32_t added = m_NumVertices - m_NumVerticesPrepared;
        for (uint32_t k = 0; k < added; ++k)
        {
            const uint32_t simulatedIndex = m_NumVerticesPrepared + k;
            const uint32_t renderIndex = HasTranslationTable() ? m_NumRenderVertices + k : simulatedIndex;
            if (HasTranslationTable())
                m_Translation.PushBack(uint16_t(simulatedIndex));
            const uint32_t parent =
                simulatedIndex < m_ParentIndices.Size() ? m_ParentIndices[simulatedIndex] : 0;
            const auto copyFrom = [&](auto& array)
            {
                // A channel the mesh lacks has an empty array, which this size test skips.
                if (renderIndex < array.Size() && parent < array.Size())
                    array[renderIndex] = array[parent];
            };
            copyFrom(m_UV0);
            copyFrom(m_UV1);
            copyFrom(m_Colors);
            copyFrom(m_Tangents);
        }
        // Moved on only after the loop, which counts from the old value. The next call then takes
        // in only vertices torn since this one.
        m_NumVerticesPrepared = m_NumVertices;
        m_NumRenderVertices += added;
    }
    if (HasTranslationTable())
    {
        m_RenderVertices.ResizeFill(m_NumRenderVertices, {});
        m_RenderNormals.ResizeFill(m_NumRenderVertices, {});
        // Render vertices welded to one simulated vertex all copy its position, so the surface
        // stays closed along a seam while their texture coordinates and colours differ.
        for (uint32_t i = 0; i < m_NumRenderVertices && i < m_Translation.Size(); ++i)
        {
            m_RenderVertices[i] = m_Vertices[m_Translation[i]];
            m_RenderNormals[i] = m_Normals[m_Translation[i]];
        }
        if (m_NumIndices > m_NumIndicesPrepared)
        {
            for (uint32_t i = m_NumIndicesPrepared; i < m_NumIndices; ++i)
                m_RenderIndices.PushBack(m_Indices[i]);
            m_NumRenderIndices += m_NumIndices - m_NumIndicesPrepared;
            m_NumIndicesPrepared = m_NumIndices;
        }
    }
    else
    {
        // The getters hand out the simulated buffers directly in this case, so only the counts
        // need to follow the kit.
        m_NumRenderVertices = m_NumVertices;
        m_NumRenderIndices = m_NumIndices;
    }
}

int Cloth::GetRenderVertexCount() const
{
    return int(m_NumRenderVertices);
}

int Cloth::GetRenderIndexCount() const
{
    return int(m_NumRenderIndices);
}

const Vector3f* Cloth::GetRenderPositions() const
{
    // Positions, normals and indices are chosen by the same test and so always belong to one mesh.
    // With a translation table the positions are blank until UpdateRenderMesh has run after the
    // setup.
    return HasTranslationTable() ? m_RenderVertices.Data() : m_Vertices.Data();
}

const Vector3f* Cloth::GetRenderNormals() const
{
    return HasTranslationTable() ? m_RenderNormals.Data() : m_Normals.Data();
}

const uint16_t* Cloth::GetRenderIndices() const
{
    return HasTranslationTable() ? m_RenderIndices.Data() : m_Indices.Data();
}

void Cloth::Release()
{
    if (m_Cloth != nullptr)
    {
        // The mesh pointer has to be fetched while the cloth still exists. The cloth is released
        // first because it uses the mesh.
        NxClothMesh* mesh = m_Cloth->getClothMesh();
        NxScene* scene = m_ClothScene != nullptr ? m_ClothScene : GetPhysicsScene();
        if (scene != nullptr)
            scene->releaseCloth(*m_Cloth);
        if (mesh != nullptr && GetPhysicsSDK() != nullptr)
            GetPhysicsSDK()->releaseClothMesh(*mesh);
        m_Cloth = nullptr;
    }
    m_ClothScene = nullptr;
    // Zeroed counts keep an old torn vertex count from inflating the capacity at the next setup.
    // The arrays themselves keep their storage, and a second Release finds no kit cloth and does
    // no harm.
    m_NumVerticesPrepared = m_NumVertices = m_NumRenderVertices = 0;
    m_NumIndicesPrepared = m_NumIndices = m_NumRenderIndices = m_NumParentIndices = 0;
}

// One body serves writing, reading, reference remapping and type trees, so the order and the names
// here define the stored layout. m_Mesh is not transferred at this level.
template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    // Pads after the two bools so that the vectors that follow start on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}
// The body of Transfer is defined in this source file, so the explicit instantiations supply the
// code for each transfer type; a new type needs its own line.
IMPLEMENT_OBJECT_SERIALIZE(Cloth)

template void Cloth::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Cloth::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Cloth::Transfer<ReferenceRemapTransfer>(ReferenceRemapTransfer&);
template void Cloth::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
