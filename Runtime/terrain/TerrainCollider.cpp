/*
 * Keeps the physics shapes of a terrain in step with its data: a height field for the ground and,
 * while playing, a capsule actor for each suitable tree. Create is the centre of it: it clears the
 * old shapes, describes the height field from the heightmap, registers with that heightmap and
 * then adds the trees. The heightmap calls back for a rebuild or when it is destroyed, and the
 * "OnTerrainChanged" message reports the end of the data asset. All these paths go through
 * Cleanup, which releases the shapes and breaks the link.
 */
#include "Runtime/terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/terrain/TerrainData.h"

namespace
{
// Shared by the height field and the tree capsules, so a change here affects both.
const uint32_t kTerrainShapeFlags = 0x120008;

// The cast relies on InitializeClass registering this handler for TerrainCollider's class alone.
void HandleTerrainChanged(Object* receiver, int, MessageData* data)
{
    static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(int(data->data));
}

// Bit 0 is tested first and wins: a mask of 3 gives group 2, a mask of 2 gives 1, and no game
// object gives 0.
uint16_t ActorGroupOf(Velto::GameObject* gameObject)
{
    const uint32_t mask = gameObject != nullptr ? gameObject->GetSupportedMessages() : 0;
    if (mask & 1)
        return 2;
    return (mask & 2) ? 1 : 0;
}
} // namespace

// The height scale covers the prefab capsule from end to end, while the result holds just the
// cylinder, so both caps are taken off. Radius 0.5 and height 4 with scales 2 and 1.5 give radius
// 1 and height 6 - 2 = 4. If the caps use up the whole height, the cylinder shrinks to 1e-5 and
// never goes negative.
TreeCapsule ComputeTreeCapsule(float prefabRadius, float prefabHeight, const Vector3f& prefabCenter,
                               float widthScale, float heightScale)
{
    const float scaledHeight = std::max(std::fabs(heightScale * prefabHeight), 1e-5F);
    const float width = std::fabs(widthScale);
    TreeCapsule capsule;
    capsule.radius = std::max(width * prefabRadius, 1e-5F);
    capsule.height = std::max(scaledHeight - 2.0F * width * prefabRadius, 1e-5F);
    // Uses the signed scales, unlike the radius and height, so a negative scale mirrors the
    // centre.
    capsule.offset =
        Vector3f(prefabCenter.x * widthScale, prefabCenter.y * heightScale, prefabCenter.z * widthScale);
    return capsule;
}

TerrainCollider::TerrainCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_CreateTreeColliders(true), m_LinkedHeightmap(nullptr),
      m_InverseSize(1.0F, 1.0F, 1.0F)
{
}

TerrainCollider::~TerrainCollider()
{
    Unlink();
}

void TerrainCollider::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDTerrainCollider, kOnTerrainChanged,
                                               &HandleTerrainChanged, kMessageParameterInt);
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData;
}

// Compares instance IDs, with null counting as 0, so the stored reference need not be resolved to
// see that nothing changed.
void TerrainCollider::SetTerrainData(TerrainData* data)
{
    if (m_TerrainData.GetInstanceID() == (data != nullptr ? data->GetInstanceID() : 0))
        return;
    m_TerrainData = data;
    Create(nullptr);
}

// Does nothing when there is no link, so both Cleanup and the destructor can call it.
void TerrainCollider::Unlink()
{
    if (m_LinkedHeightmap != nullptr)
        m_LinkedHeightmap->RemoveCollider(this);
    m_LinkedHeightmap = nullptr;
}

void TerrainCollider::Create(Velto::Component* ignoredRigidbody)
{
    // Runs before the early returns, so a collider that lost its data or height field keeps no old
    // shape.
    Cleanup();
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    NxHeightField* field = heightmap.GetHeightField();
    if (field == nullptr)
        return;
    NxHeightFieldShapeDesc desc;
    desc.shapeFlags = kTerrainShapeFlags;
    desc.heightField = field;
    // Turns stored samples into world units: a sample of kMaxSample comes out at the scale's y.
    desc.heightScale = heightmap.GetScale().y / float(Heightmap::kMaxSample);
    desc.rowScale = heightmap.GetScale().x;
    desc.columnScale = heightmap.GetScale().z;
    // Carries the material index without its low seven bits: index 300 gives 2.
    desc.materialIndexHighBits = uint16_t(heightmap.GetMaterialIndex() >> 7);
    desc.holeMaterial = 1;
    desc.meshFlags = 1;
    const Vector3f size = heightmap.GetSize();
    m_InverseSize = Vector3f(1.0F / size.x, 1.0F / size.y, 1.0F / size.z);
    FinalizeCreate(desc, false, ignoredRigidbody);
    if (m_Shape == nullptr)
        return;
    // Both directions are linked only once the shape exists; Unlink undoes them together.
    heightmap.AddCollider(this);
    m_LinkedHeightmap = &heightmap;
    if (m_CreateTreeColliders && IsApplicationPlaying())
        CreateTreeColliders(*data);
}

void TerrainCollider::GetOwnWorldPose(Quaternionf& rotation, Vector3f& position)
{
    Transform* transform = GetTransformPtr();
    rotation = Quaternionf::identity();
    position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
}

void TerrainCollider::TransformChanged(int mask)
{
    Super::TransformChanged(mask);
    // An actor with userData set is not moved from here.
    if (m_Shape != nullptr && m_Shape->getActor().userData == nullptr)
        FetchPoseFromTransform();
}

void TerrainCollider::CreateTreeColliders(TerrainData& data)
{
    NxScene* scene = GetPhysicsScene();
    Transform* transform = GetTransformPtr();
    if (scene == nullptr || transform == nullptr)
        return;
    const Vector3f size = data.GetHeightmap().GetSize();
    const Vector3f origin = transform->GetPosition();
    const TreeDatabase& trees = data.GetTreeDatabase();
    NxCapsuleShapeDesc capsuleDesc;
    capsuleDesc.shapeFlags = kTerrainShapeFlags;
    PhysicMaterial* material = m_Material;
    capsuleDesc.materialIndex = uint16_t(material != nullptr ? std::max(material->GetMaterialIndex(), 0) : 0);
    capsuleDesc.userData = this;
    NxActorDesc actorDesc;
    // The actor description holds a pointer to capsuleDesc, so the values written to it for each
    // tree below reach createActor without adding the shape again.
    actorDesc.shapes.push_back(&capsuleDesc);
    actorDesc.group = ActorGroupOf(GetGameObject());
    for (const TreeInstance& tree : trees.instances)
    {
        // Trees with an index outside the prototype list, or whose prefab has no capsule, are
        // passed over without an error.
        if (tree.index < 0 || size_t(tree.index) >= trees.prototypes.size())
            continue;
        Velto::GameObject* prefab = trees.prototypes[size_t(tree.index)].prefab;
        CapsuleCollider* prefabCapsule =
            prefab != nullptr
                ? static_cast<CapsuleCollider*>(prefab->FindComponentOfClass(kClassIDCapsuleCollider))
                : nullptr;
        if (prefabCapsule == nullptr)
            continue;
        const TreeCapsule capsule =
            ComputeTreeCapsule(prefabCapsule->GetRadius(), prefabCapsule->GetHeight(),
                               prefabCapsule->GetCenter(), tree.widthScale, tree.heightScale);
        capsuleDesc.radius = capsule.radius;
        capsuleDesc.height = capsule.height;
        capsuleDesc.group = uint16_t(prefab->GetLayer() & 31);
        // Tree positions are fractions of the terrain size: x = 0.25 on a terrain 2000 wide at
        // origin 100 gives 100 + 500 = 600, plus the capsule's offset.
        const Vector3f position(origin.x + size.x * tree.position.x + capsule.offset.x,
                                origin.y + size.y * tree.position.y + capsule.offset.y,
                                origin.z + size.z * tree.position.z + capsule.offset.z);
        actorDesc.globalPose.setIdentity();
        actorDesc.globalPose.t = NxVec3(position.x, position.y, position.z);
        NxActor* actor = scene->createActor(actorDesc);
        // An actor without shapes is released here because it is not yet in m_TreeShapes, where
        // ReleaseTreeColliders would find it. One failure drops the trees already made as well, so
        // the result is all or none.
        if (actor == nullptr || actor->getNbShapes() == 0)
        {
            if (actor != nullptr)
                scene->releaseActor(*actor);
            VELTO_LOG_ERROR(
                "Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            ReleaseTreeColliders();
            return;
        }
        m_TreeShapes.push_back(actor->getShapes()[0]);
    }
}

// Each listed shape is the first of its own actor, so releasing the actor takes the shape with it;
// the list must then be cleared, as its pointers are dead.
void TerrainCollider::ReleaseTreeColliders()
{
    for (NxShape* shape : m_TreeShapes)
        shape->getActor().getScene().releaseActor(shape->getActor());
    m_TreeShapes.clear();
}

void TerrainCollider::Cleanup()
{
    Super::Cleanup();
    ReleaseTreeColliders();
    Unlink();
}

void TerrainCollider::HeightmapDestroyed()
{
    // Dropped first so that Unlink, called from Cleanup, does not call RemoveCollider on a
    // heightmap that is going away.
    m_LinkedHeightmap = nullptr;
    Cleanup();
}

void TerrainCollider::OnTerrainChanged(int flags)
{
    // An exact comparison, not a bit test: ~TerrainData sends this flag by itself, and other
    // changes leave the shapes alone here.
    if (flags == kTerrainDataDestroyed)
        Cleanup();
}

template <class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    // The material is not the terrain's to choose: the component part, then the collider's flags.
    Velto::Component::Transfer(transfer);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 2048);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    // Pads after the two flags so that the reference starts on an aligned position; moving it
    // changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)
