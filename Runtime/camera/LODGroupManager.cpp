#include "Runtime/camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/meshes/renderers/BaseRenderer.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/Transform.h"

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;

const char kForceLODWarning[] = "SetLODs: Attempting to force a LOD outside the number available LODs";

void LogWarning(const char* message, int context = 0)
{
    LogMessage(message, 0, "", __LINE__, 2, context);
}

void DetachFromLODGroup(LODGroup* group, BaseRenderer* renderer)
{
    group->RemoveFromCachedRenderers(renderer);
}

SceneNode* NodeOf(BaseRenderer& renderer)
{
    RendererScene* scene = GetRendererScene();
    const int handle = renderer.GetSceneHandle();
    return scene != nullptr && scene->IsValidHandle(handle) ? &scene->GetRendererNode(handle) : nullptr;
}

void SelectLOD(const LODGroupRecord& record, float relative, bool squared, int startLevel, uint8_t& mask,
               float& fade)
{
    mask = 0;
    fade = 0.0F;
    if (record.forceLODMask != 0)
    {
        mask = uint8_t(record.forceLODMask);
        fade = 1.0F;
        return;
    }
    if (squared && relative > record.maxDistanceSqr)
        return;
    const int count = std::min(record.lodCount, int(kMaximumLODLevels));
    uint32_t bit = 1u << startLevel;
    for (int a = startLevel; a < count; ++a, bit <<= 1)
    {
        const float distance = record.distances[a];
        if (!(squared ? relative < distance * distance : relative < distance))
            continue;
        if (record.fadeDistance == 0.0F)
        {
            mask = uint8_t(bit);
            fade = 1.0F;
            return;
        }
        const float d = distance - (squared ? std::sqrt(relative) : relative);
        if (d < record.fadeDistance)
        {
            mask = uint8_t(bit | (bit << 1));
            fade = d / record.fadeDistance;
        }
        else
        {
            mask = uint8_t(bit);
            fade = 1.0F;
        }
        return;
    }
}
} // namespace

LODGroupManager::LODGroupManager() : m_Records(kMemRenderer), m_LODBias(1.0F), m_MaximumLODLevel(0)
{
    m_Records.PushBack(LODGroupRecord());
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = GetRecordCount();
    m_Records.PushBack(LODGroupRecord());
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    group.SetLODGroupIndex(index);
    m_Records[uint32_t(index)].forceLODMask = 0;
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group,
                                               const Vector3f& worldReferencePoint, float worldSize)
{
    LODGroupRecord& record = m_Records[uint32_t(index)];
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    // A loaded group may hold more levels than a record does.
    record.lodCount = std::min(group.GetLODCount(), int(kMaximumLODLevels));
    float maxDistance = 0.0F;
    for (int i = 0; i < record.lodCount; ++i)
    {
        record.distances[i] = worldSize / group.GetLOD(i).screenRelativeHeight;
        maxDistance = std::max(maxDistance, record.distances[i]);
    }
    record.maxDistanceSqr = maxDistance * maxDistance;
    record.fadeDistance = 0.0F;
    const float t = group.GetScreenRelativeTransitionHeight();
    if (t > 0.00001F && record.lodCount > 0)
    {
        const float h0 = group.GetLOD(0).screenRelativeHeight;
        // A band as high as the first level or higher would never end: no cross-fade then.
        if (t < h0)
            record.fadeDistance = worldSize / (h0 - t) - worldSize / h0;
    }
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    if (index <= 0 || index >= GetRecordCount())
        return;
    const int last = GetRecordCount() - 1;
    LODGroup* moved = m_Records[uint32_t(last)].group;
    if (moved != nullptr && moved != &group)
        moved->SetLODGroupIndex(index);
    m_Records[uint32_t(index)] = m_Records[uint32_t(last)];
    m_Records.PopBack();
    group.SetLODGroupIndex(-1);
}

void LODGroupManager::CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks,
                                        float* fades) const
{
    const int count = GetRecordCount();
    if (count == 0)
        return;
    double factor;
    if (parameters.isOrthographic)
        factor = 2.0 * double(parameters.orthoSize);
    else
        factor = 2.0 * std::tan(double(parameters.fieldOfView * 2.0F * 3.14159265358979F / 360.0F * 0.5F));
    const float f = float(factor) / m_LODBias;
    masks[0] = 0;
    fades[0] = 0.0F;
    const int start = std::max(0, std::min(m_MaximumLODLevel, int(kMaximumLODLevels)));
    for (int i = 1; i < count; ++i)
    {
        const LODGroupRecord& record = m_Records[uint32_t(i)];
        if (parameters.isOrthographic)
        {
            SelectLOD(record, f, false, start, masks[i], fades[i]);
        }
        else
        {
            const float r2 = SqrMagnitude(record.worldReferencePoint - parameters.position) * f * f;
            SelectLOD(record, r2, true, start, masks[i], fades[i]);
        }
    }
}

LODGroupManager* GetLODGroupManager()
{
    return s_LODGroupManager;
}

void CreateLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = new LODGroupManager();
}

void DestroyLODGroupManager()
{
    delete s_LODGroupManager;
    s_LODGroupManager = nullptr;
}

LODGroup::LODGroup(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_LocalReferencePoint(0.0F, 0.0F, 0.0F), m_Size(1.0F),
      m_ManagerIndex(-1), m_Enabled(true), m_ScreenRelativeTransitionHeight(0.0F)
{
    m_LocalToWorld.SetIdentity();
}

LODGroup::~LODGroup()
{
    Unregister();
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

namespace
{
void HandleLODGroupTransformChanged(Object* receiver, int, MessageData* data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(data->GetInt());
}
} // namespace

void LODGroup::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDLODGroup, kOnTransformChanged,
                                               &HandleLODGroupTransformChanged, kMessageParameterInt);
    CreateLODGroupManager();
}

void LODGroup::CleanupClass()
{
    DestroyLODGroupManager();
}

void LODGroup::ResetFromContext()
{
    Super::ResetFromContext();
    // Creation may run this more than once; the group starts with exactly three levels.
    m_LODs.clear();
    const float heights[] = {0.6F, 0.3F, 0.1F};
    for (float height : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Velto::GameObject* gameObject = GetGameObject();
    Unregister();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
    SyncLODGroupManager();
}

void LODGroup::Deactivate(int operation)
{
    Super::Deactivate(operation);
    Unregister();
}

void LODGroup::UpdateLocalToWorld()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform != nullptr)
        m_LocalToWorld = transform->GetLocalToWorldMatrix();
}

void LODGroup::OnTransformChanged(int changeMask)
{
    UpdateLocalToWorld();
    SetLocalToWorld(m_LocalToWorld, changeMask);
}

void LODGroup::RecalculateBounds()
{
    UpdateLocalToWorld();
    Matrix4x4f worldToLocal;
    if (!InvertMatrix4x4Full(m_LocalToWorld, worldToLocal))
        worldToLocal.SetIdentity();
    MinMaxAABB bounds;
    bool grown = false;
    for (const LOD& lod : m_LODs)
    {
        for (int id : lod.renderers)
        {
            BaseRenderer* renderer = ResolveRenderer(id);
            if (renderer == nullptr)
                continue;
            AABB world;
            renderer->GetWorldAABB(world);
            AABB local;
            TransformAABBCorners(world, worldToLocal, local);
            bounds.Encapsulate(local.GetMin());
            bounds.Encapsulate(local.GetMax());
            grown = true;
        }
    }
    Vector3f point(0.0F, 0.0F, 0.0F);
    float size = 1.0F;
    if (grown)
    {
        point = (bounds.m_Min + bounds.m_Max) * 0.5F;
        const Vector3f extent = bounds.m_Max - bounds.m_Min;
        size = std::max(extent.x, std::max(extent.y, extent.z));
    }
    const float scale = GetWorldSpaceScale();
    if (scale > 0.0001F)
        size /= scale;
    SetLocalReferencePoint(point);
    SetSize(size);
}

void LODGroup::Reset()
{
    Super::Reset();
    m_ScreenRelativeTransitionHeight = 0.0F;
    m_LocalReferencePoint = Vector3f(0.0F, 0.0F, 0.0F);
    m_Size = 1.0F;
    m_LODs.clear();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_LODs.size() > kMaximumLODLevels)
        m_LODs.resize(kMaximumLODLevels);
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    return m_LocalToWorld.MultiplyPoint3(m_LocalReferencePoint);
}

float LODGroup::GetWorldSpaceScale() const
{
    float scale = 0.0F;
    for (int axis = 0; axis < 3; ++axis)
    {
        const Vector3f column(m_LocalToWorld.Get(0, axis), m_LocalToWorld.Get(1, axis),
                              m_LocalToWorld.Get(2, axis));
        scale = std::max(scale, Magnitude(column));
    }
    return scale;
}

void LODGroup::Register()
{
    if (m_ManagerIndex != -1)
        Unregister();
    LODGroupManager* manager = GetLODGroupManager();
    if (manager == nullptr)
        return;
    UpdateLocalToWorld();
    if (m_Enabled)
        manager->AddLODGroup(*this, GetWorldReferencePoint(), m_Size * GetWorldSpaceScale());
    else
        m_ManagerIndex = 0;
    RegisterCachedRenderers();
}

void LODGroup::RegisterCachedRenderers()
{
    // A claimed renderer that goes away leaves the cache through this.
    SetLODGroupDetachFunction(&DetachFromLODGroup);
    const int count = std::min(GetLODCount(), int(kMaximumLODLevels));
    for (int i = 0; i < count; ++i)
    {
        for (int id : m_LODs[size_t(i)].renderers)
        {
            BaseRenderer* renderer = ResolveRenderer(id);
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                if (SceneNode* node = NodeOf(*renderer))
                {
                    node->lodGroup = m_ManagerIndex;
                    node->lodMask = 1u << i;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                char message[512];
                std::snprintf(message, sizeof(message),
                              "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                              renderer->GetRendererName(), GetName(), owner->GetName());
                LogWarning(message, renderer->GetRendererInstanceID());
            }
            else if (SceneNode* node = NodeOf(*renderer))
            {
                node->lodMask |= 1u << i;
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    for (BaseRenderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = NodeOf(*renderer))
        {
            node->lodGroup = 0;
            node->lodMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

void LODGroup::Unregister()
{
    if (m_ManagerIndex == -1)
        return;
    ClearCachedRenderers();
    LODGroupManager* manager = GetLODGroupManager();
    if (m_ManagerIndex == 0 || manager == nullptr)
        m_ManagerIndex = -1;
    else
        manager->RemoveLODGroup(*this);
}

void LODGroup::SyncLODGroupManager()
{
    if (m_ManagerIndex != -1)
    {
        Unregister();
        Register();
    }
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    SyncLODGroupManager();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    SyncLODGroupManager();
}

void LODGroup::SetLODs(const std::vector<LOD>& lods)
{
    m_LODs = lods;
    CheckConsistency();
    SyncLODGroupManager();
}

void LODGroup::SetScreenRelativeTransitionHeight(float height)
{
    m_ScreenRelativeTransitionHeight = height;
    SyncLODGroupManager();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    Unregister();
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
}

void LODGroup::ForceLOD(int index)
{
    LODGroupManager* manager = GetLODGroupManager();
    if (index >= GetLODCount() || m_ManagerIndex < 0 || manager == nullptr)
    {
        LogWarning(kForceLODWarning);
        return;
    }
    manager->GetRecord(m_ManagerIndex).forceLODMask = index >= 0 ? 1u << index : 0u;
}

void LODGroup::SetLocalToWorld(const Matrix4x4f& matrix, int changeMask)
{
    m_LocalToWorld = matrix;
    LODGroupManager* manager = GetLODGroupManager();
    if (m_ManagerIndex == -1 || manager == nullptr)
        return;
    if ((changeMask & 8) != 0)
        manager->UpdateLODGroupParameters(m_ManagerIndex, *this, GetWorldReferencePoint(),
                                          m_Size * GetWorldSpaceScale());
    else
        manager->GetRecord(m_ManagerIndex).worldReferencePoint = GetWorldReferencePoint();
}

void LODGroup::SetLODGroupIndex(int index)
{
    m_ManagerIndex = index;
    for (BaseRenderer* renderer : m_CachedRenderers)
        if (SceneNode* node = NodeOf(*renderer))
            node->lodGroup = index;
}

void LODGroup::GetLODGroupIndexAndMask(const BaseRenderer& renderer, int& index, uint32_t& mask) const
{
    index = m_ManagerIndex;
    mask = 0;
    const int id = renderer.GetRendererInstanceID();
    const int count = std::min(GetLODCount(), int(kMaximumLODLevels));
    for (int i = 0; i < count; ++i)
        for (int listed : m_LODs[size_t(i)].renderers)
            if (listed == id && id != 0)
                mask |= 1u << i;
}

void LODGroup::RemoveFromCachedRenderers(BaseRenderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
    {
        if (m_CachedRenderers[i] == renderer)
        {
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
    }
}
