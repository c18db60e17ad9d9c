/*
 * Keeps a history of world positions with the time each was taken, newest first, and turns it into
 * a ribbon mesh. Transform messages only raise a flag; UpdateRenderer later reads it, drops
 * expired points, adds at most one new point and grows the bounds. Render rebuilds the strip from
 * a copy of the history and refits those bounds. The point and time lists run in parallel, so each
 * push, pop or clear must be made on both.
 */
#include "Runtime/meshes/renderers/TrailRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/meshes/renderers/RendererClock.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/CloneObject.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
// Not owned: the clock must outlive its use here. While it or one of its callbacks is null, the
// matching getter returns 0.
const RendererClock* s_Clock = nullptr;
// Destruction runs at the next pass of the delayed calls.
const float kDestroyAtNextPass = -100.0F;

// The cast relies on InitializeClass registering this handler under kClassIDTrailRenderer, and
// GetInt on the int parameter kind given there.
void HandleTrailTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<TrailRenderer*>(receiver)->OnTrailTransformChanged(data->GetInt());
}

Transform* TransformOf(const Velto::Component& component)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr
               ? static_cast<Transform*>(gameObject->FindComponentOfClass(kClassIDTransform))
               : nullptr;
}
} // namespace

void SetRendererClock(const RendererClock* clock)
{
    s_Clock = clock;
}

float GetRendererGameTime()
{
    return s_Clock != nullptr && s_Clock->time != nullptr ? s_Clock->time() : 0.0F;
}

float GetRendererTimeSinceLevelLoad()
{
    return s_Clock != nullptr && s_Clock->timeSinceLevelLoad != nullptr ? s_Clock->timeSinceLevelLoad()
                                                                        : 0.0F;
}

TrailRenderer::TrailRenderer(int memLabel, int creationMode)
    : Super(kRendererTrail, memLabel, creationMode), m_WasMoved(false), m_HadPoints(false),
      m_Bounds(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)), m_Time(0.0F),
      m_MinVertexDistance(0.0F), m_Autodestruct(false)
{
    // Defined before a reset or a read: white fading to transparent.
    for (int i = 0; i < 5; ++i)
        m_Colors.m_Color[i] = ColorRGBAByte(255, 255, 255, i == 4 ? 0 : 255);
}

TrailRenderer::~TrailRenderer() {}

void TrailRenderer::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDTrailRenderer, kOnTransformChanged,
                                               &HandleTrailTransformChanged, kMessageParameterInt);
}

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", 0x800);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", 0x800);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", 0x800);
    transfer.Transfer(m_Colors, "m_Colors", 0x800);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // With autodestruct off, the record of an earlier trail is dropped, so switching it on later
    // needs two live points again before the object can be destroyed.
    if (transfer.IsReading() && !m_Autodestruct)
        m_HadPoints = false;
}
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 5; ++i)
        m_Colors.m_Color[i] = ColorRGBAByte(255, 255, 255, i == 4 ? 0 : 255);
    m_Time = 5.0F;
    m_MinVertexDistance = 0.1F;
    // Makes the next update lay the first point without waiting for a transform message.
    m_WasMoved = true;
    m_Points.clear();
    m_Times.clear();
}

void TrailRenderer::OnTrailTransformChanged(int changeMask)
{
    OnTransformChanged(changeMask);
    m_WasMoved = true;
}

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    const float now = GetRendererGameTime();
    // Times are pushed at the front, so the back is the oldest and the loop can stop at the first
    // live point. With a lifetime of 5, a point taken at 2 goes once the time exceeds 7.
    while (!m_Times.empty() && now > m_Time + m_Times.back())
    {
        m_Times.pop_back();
        m_Points.pop_back();
    }
    if (m_WasMoved)
    {
        Transform* transform = TransformOf(*this);
        const Vector3f position =
            transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
        // Squared lengths avoid a root: at a minimum of 0.1, a move of 0.05 gives 0.0025 against
        // 0.01 and adds nothing. An empty list takes a point at once, which also makes the front()
        // below valid.
        if (m_Points.empty() ||
            SqrMagnitude(position - m_Points.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(position);
            m_Times.push_front(now);
        }
        const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5F;
        const Vector3f& newest = m_Points.front();
        m_Bounds.Encapsulate(newest - Vector3f(h, h, h));
        m_Bounds.Encapsulate(newest + Vector3f(h, h, h));
        MarkBoundsDirty();
    }
    // Destruction needs a trail that once had two points and has since shrunk below that, so an
    // object that has not moved yet is kept.
    if (m_Points.size() >= 2)
        m_HadPoints = true;
    else if (m_Autodestruct && m_HadPoints && IsApplicationPlaying())
    {
        if (Velto::GameObject* gameObject = GetGameObject())
            ScheduleObjectDestruction(gameObject, kDestroyAtNextPass);
    }
    // Set on every pass, moved or not, because points expire by time alone.
    SetUpdateQueued(true);
    m_WasMoved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform* transform = TransformOf(*this);
    SetWorldMatrixFromTransform(transform);
    // m_Bounds is already in world space, so only its form changes: a minimum of 1 and a maximum
    // of 5 become centre 3 and extent 2. The local box is then derived from it by position and
    // rotation, without scale.
    AABB& world = m_TransformInfo.worldAABB;
    world.m_Center = (m_Bounds.m_Min + m_Bounds.m_Max) * 0.5F;
    world.m_Extent = (m_Bounds.m_Max - m_Bounds.m_Min) * 0.5F;
    if (transform != nullptr)
        InverseTransformAABB(world, transform->GetPosition(), transform->GetRotation(),
                             m_TransformInfo.localAABB);
    else
        m_TransformInfo.localAABB = world;
}

void TrailRenderer::Render(int /*subsetIndex*/, const VertexChannelBindings& channels)
{
    const int count = int(m_Points.size());
    if (count < 2)
        return;
    const RendererSceneHooks* hooks = GetRendererSceneHooks();
    Matrix4x4f worldToCamera, cameraToWorld;
    if (hooks == nullptr || hooks->getCurrentCameraMatrices == nullptr ||
        !hooks->getCurrentCameraMatrices(worldToCamera, cameraToWorld))
        return;
    // The strip builder takes a contiguous array, and the copy lets the head be moved without
    // altering the recorded history.
    std::vector<Vector3f> points(m_Points.begin(), m_Points.end());
    // The ribbon starts exactly at the object.
    if (Transform* transform = TransformOf(*this))
        points[0] = transform->GetPosition();
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    MinMaxAABB box;
    m_Parameters.gradient = m_Colors.m_Color;
    if (!BuildLineStripChunk(vbo, m_Parameters, points.data(), count, worldToCamera, box))
        return;

    // Refit the bounds to what was drawn, so they shrink as old points expire.
    const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5F;
    box.m_Min -= Vector3f(h, h, h);
    box.m_Max += Vector3f(h, h, h);
    // A bytewise comparison marks the bounds dirty only when they changed. Values that differ only
    // in the sign of zero count as changed, which costs one extra update.
    if (std::memcmp(&box.m_Min, &m_Bounds.m_Min, sizeof(Vector3f)) != 0 ||
        std::memcmp(&box.m_Max, &m_Bounds.m_Max, sizeof(Vector3f)) != 0)
    {
        m_Bounds = box;
        MarkBoundsDirty();
    }
    DrawLineStripChunk(vbo, *this, cameraToWorld, channels);
}
