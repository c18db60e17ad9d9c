/*
 * Moves a capsule character through the kit's controller and copies the result to the transform.
 * SimpleMove and the animator's root motion turn speeds or deltas into a displacement and hand it
 * to Move, which runs the sweep, sends the gathered hits to the game object and then updates
 * flags, fall speed, velocity and transform. The hit list is shared by all controllers, so Move
 * clears it before the sweep and empties it before any handler runs. While m_Controller is null,
 * before Create succeeds or after Cleanup, the setters just store their value.
 */
#include "Runtime/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"

namespace
{
const float kMinLength = 1e-5F;

// Gathers the touched shapes of the move in progress for controllers whose game object listens.
class ControllerHitReport : public NxUserControllerHitReport
{
public:
    std::vector<ControllerColliderHitRecord> records;
    int onShapeHit(const NxControllerShapeHit& hit) override
    {
        CharacterController* controller =
            hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData) : nullptr;
        Velto::GameObject* gameObject = controller != nullptr ? controller->GetGameObject() : nullptr;
        // Objects without a receiver are dropped here, which leaves the list empty and lets Move
        // skip the dispatch.
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
            return 0;
        ControllerColliderHitRecord record;
        record.controller = controller;
        record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
        record.point = Vector3f(float(hit.worldPos[0]), float(hit.worldPos[1]), float(hit.worldPos[2]));
        record.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
        record.moveDirection = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
        record.moveLength = hit.length;
        records.push_back(record);
        return 0;
    }
};
ControllerHitReport s_HitReport;
ControllerHitScriptObjectFactory* s_HitObjectFactory = nullptr;

float FrameDeltaTime()
{
    const PhysicsHost& host = GetPhysicsHost();
    const float dt = host.deltaTime != nullptr ? host.deltaTime() : 0.0F;
    // The result is above zero in each case, which Move needs because it divides by it.
    return dt > 0.0F ? dt : 0.02F;
}

// The animator's root-motion record; a receiver that moves the object sets handled.
struct AnimatorMoveRecord
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    float gravityWeight;
    uint8_t handled;
};

void HandleAnimatorMove(Object* receiver, int, MessageData* data)
{
    if (data != nullptr)
        static_cast<CharacterController*>(receiver)->OnAnimatorMoveBuiltin(data->GetPointer<void>());
}

} // namespace

void CharacterController::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDCharacterController, kOnAnimatorMoveBuiltin,
                                               &HandleAnimatorMove, kMessageParameterRootMotion);
}

// Root motion goes through the capsule; gravity takes over as much of the fall as the weight says.
void CharacterController::OnAnimatorMoveBuiltin(void* data)
{
    AnimatorMoveRecord* record = static_cast<AnimatorMoveRecord*>(data);
    // Returning here leaves handled as it was, so a disabled controller does not claim the motion.
    if (record == nullptr || !GetEnabled())
        return;
    const float dt = FrameDeltaTime();
    const PhysicsManager* manager = GetPhysicsManager();
    // Gravity adds up even at weight 0; a landing in Move or an outside position change clears the
    // speed.
    m_VerticalSpeed += (manager != nullptr ? manager->GetGravity().y : -9.81F) * dt;
    const float w = std::min(std::max(record->gravityWeight, 0.0F), 1.0F);
    Vector3f motion = record->deltaPosition;
    // Blends the gravity fall with the animated one. With dt 0.02, a speed of -1, weight 0.5 and
    // an animated drop of -0.01 this is -0.01 - 0.005 = -0.015.
    motion.y = dt * m_VerticalSpeed * w + record->deltaPosition.y * (1.0F - w);
    Move(motion);
    if (Velto::GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->GetTransform())
            transform->SetRotation(record->rotation);
    record->handled = 1;
}

void SetControllerHitScriptObjectFactory(ControllerHitScriptObjectFactory* factory)
{
    s_HitObjectFactory = factory;
}

CharacterController::CharacterController(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Controller(nullptr), m_MinMoveDistance(0.0F), m_SkinWidth(0.08F),
      m_SlopeLimit(45.0F), m_StepOffset(0.3F), m_Height(2.0F), m_Radius(0.3F), m_Center(0.0F, 0.0F, 0.0F),
      m_DetectCollisions(true), m_VerticalSpeed(0.0F), m_Velocity(0.0F, 0.0F, 0.0F), m_GroundedSpeedX(0.0F),
      m_GroundedSpeedZ(0.0F), m_CollisionFlags(0), m_WritingTransform(false)
{
}

CharacterController::~CharacterController()
{
    // This class's Cleanup has to run here: once the base destructor runs, virtual calls no longer
    // reach it and the kit controller would not be released.
    Cleanup();
}

void CharacterController::Reset()
{
    Super::Reset();
    m_MinMoveDistance = 0.0F;
    m_SkinWidth = 0.08F;
    m_SlopeLimit = 45.0F;
    m_StepOffset = 0.3F;
    m_Height = 2.0F;
    m_Radius = 0.3F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void CharacterController::ResetFromContext()
{
    AABB bounds;
    if (GetMeshFilterLocalBounds(GetGameObject(), bounds))
    {
        SetRadius(std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0F * (bounds.m_Center.y + bounds.m_Extent.y));
    }
    else
    {
        SetRadius(0.5F);
        SetHeight(2.0F);
    }
}

void CharacterController::OnLoaded(int loadMode)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled)
        Create(nullptr);
    Super::OnLoaded(loadMode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        LogMessage("A Character Controller cannot be a trigger.", 0, "", __LINE__, 1, GetInstanceID());
    m_IsTrigger = false;
}

float CharacterController::GetKitRadius() const
{
    const Vector3f s = GetScale();
    return std::max(kMinLength, m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

float CharacterController::GetKitHeight() const
{
    const Vector3f s = GetScale();
    const float scaledRadius = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    return std::max(kMinLength, std::max(kMinLength, std::fabs(m_Height * s.y)) - 2.0F * scaledRadius);
}

AABB CharacterController::GetBounds()
{
    Transform* transform = GetTransformPtr();
    if (m_Controller == nullptr || transform == nullptr)
        return Super::GetBounds();
    const Vector3f centre = transform->TransformPoint(m_Center);
    const float r = GetKitRadius();
    // The half sizes ignore the transform's rotation, as the capsule stays upright. The defaults
    // give (0.3, 0.7 + 0.3 = 1, 0.3) at scale 1.
    return AABB(centre, Vector3f(r, GetKitHeight() * 0.5F + r, r));
}

void CharacterController::Create(Velto::Component*)
{
    NxScene* scene = GetPhysicsScene();
    Transform* transform = GetTransformPtr();
    Velto::GameObject* gameObject = GetGameObject();
    if (GetPhysicsSDK() == nullptr || scene == nullptr || transform == nullptr || gameObject == nullptr)
        return;
    const Vector3f centre = transform->TransformPoint(m_Center);
    NxCapsuleControllerDesc desc;
    desc.position = NxVec3(centre.x, centre.y, centre.z);
    // The kit takes the slope limit as a cosine: 45 degrees give about 0.707. Between 90 and 180
    // degrees the cosine is negative and is raised to 0, so such limits act like 90.
    desc.slopeLimit = std::max(0.0F, std::cos(m_SlopeLimit / 360.0F * 2.0F * 3.1415927F));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &s_HitReport;
    desc.interactionFlag = 2;
    desc.userData = this;
    desc.radius = GetKitRadius();
    desc.height = GetKitHeight();
    desc.climbingMode = 1;
    // The old controller goes just before the new one is made, so an early return above keeps it.
    // If creation fails, m_Controller stays null and the other methods leave the kit alone.
    Cleanup();
    m_Controller = scene->createCapsuleController(desc);
    if (m_Controller == nullptr)
        return;
    m_Shape = m_Controller->getActor()->getShapes()[0];
    m_Shape->userData = this;
    m_Shape->setGroup(uint16_t(gameObject->GetLayer() & 31));
    m_Controller->setCollision(m_DetectCollisions);
}

void CharacterController::Cleanup()
{
    if (m_Controller == nullptr)
        return;
    NxController* controller = m_Controller;
    // The fields are cleared before the release, so code reached during it finds no controller.
    // The scene comes from the actor itself, so the release goes to the scene that holds it.
    m_Controller = nullptr;
    m_Shape = nullptr;
    controller->getActor()->getScene().releaseController(*controller);
}

void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    m_Controller->setRadius(GetKitRadius());
    m_Controller->setHeight(GetKitHeight());
}

void CharacterController::TransformChanged(int mask)
{
    // Move's own write must not come back here: it would set the controller again and clear the
    // fall speed, so gravity could not build up between moves.
    if (m_Controller == nullptr || m_WritingTransform)
        return;
    if (mask & kChangeScale)
        ScaleChanged();
    if (mask & kChangePosition)
    {
        const Vector3f centre = GetTransformPtr()->TransformPoint(m_Center);
        const double position[3] = {centre.x, centre.y, centre.z};
        m_Controller->setPosition(position);
        // A position set from outside counts as a teleport, which starts with no fall speed.
        m_VerticalSpeed = 0.0F;
    }
}

int CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    double before[3];
    m_Controller->getPosition(before);
    // Drops what the kit cached about the surroundings, so that the sweep sees shapes that moved
    // since the last move.
    m_Controller->reportSceneChanged();
    Velto::GameObject* gameObject = GetGameObject();
    const PhysicsManager* manager = GetPhysicsManager();
    const int layer = gameObject != nullptr ? int(gameObject->GetLayer() & 31) : 0;
    // Without a manager, or with a matrix too short for the layer, the move collides with every
    // group.
    const uint32_t groups = manager != nullptr && manager->GetLayerCollisionMatrix().Size() > uint32_t(layer)
                                ? manager->GetLayerCollisionMatrix()[layer]
                                : 0xFFFFFFFFu;
    s_HitReport.records.clear();
    const uint32_t flags =
        m_Controller->move(NxVec3(motion.x, motion.y, motion.z), groups, m_MinMoveDistance, 1.0F);
    // The records are this move's: a move started by a handler begins with an empty list.
    std::vector<ControllerColliderHitRecord> records;
    records.swap(s_HitReport.records);
    if (!records.empty() && gameObject != nullptr)
    {
        // Handlers may disable or destroy this component: it is held by its id, and immediate
        // destruction waits until the dispatch is over.
        const int self = GetInstanceID();
        // The former value is put back afterwards, so a dispatch nested in another does not lift
        // the outer one's ban.
        const int wasForbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(1);
        bool gone = false;
        for (ControllerColliderHitRecord& record : records)
        {
            MessageData data = MessageData::FromPointer(&record, kMessageParameterScriptObject);
            data.scriptParameter = s_HitObjectFactory != nullptr ? s_HitObjectFactory(record) : nullptr;
            gameObject->DispatchMessage(kOnControllerColliderHit, data);
            // The id test comes first: if the component is gone, m_Controller is not read.
            if (Object::IDToPointer(self) != this || m_Controller == nullptr)
            {
                gone = true;
                break;
            }
        }
        SetImmediateDestroyForbidden(wasForbidden);
        // Returns without touching a member, since the component or its controller may no longer
        // exist.
        if (gone)
            return int(flags);
    }
    m_CollisionFlags = int(flags);
    if ((flags & NXCC_COLLISION_DOWN) != 0 && m_VerticalSpeed < 0.0F)
        m_VerticalSpeed = 0.0F;
    double after[3];
    m_Controller->getPosition(after);
    const float inverse = 1.0F / FrameDeltaTime();
    // Measured from the distance covered, not the one asked for: 0.1 units in 0.02 s give 5 per
    // second, and a blocked move gives 0.
    m_Velocity =
        Vector3f(float(after[0] - before[0]), float(after[1] - before[1]), float(after[2] - before[2])) *
        inverse;
    Transform* transform = GetTransformPtr();
    if (transform != nullptr)
    {
        // The kit reports the capsule's centre, so the scaled and rotated m_Center is taken off
        // again: with a world offset of (0, 1, 0) and a centre at height 3 the transform goes to
        // height 2.
        const Vector3f offset = transform->TransformPoint(m_Center) - transform->GetPosition();
        m_WritingTransform = true;
        transform->SetPosition(Vector3f(float(after[0]), float(after[1]), float(after[2])) - offset);
        m_WritingTransform = false;
    }
    return int(flags);
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = FrameDeltaTime();
    const PhysicsManager* manager = GetPhysicsManager();
    const float gravity = manager != nullptr ? manager->GetGravity().y : -9.81F;
    m_VerticalSpeed += dt * gravity;
    Vector3f velocity;
    // These flags are from the previous move. On the ground Move clears the fall speed, and the
    // one frame of gravity just added presses the capsule down so that the contact can be found
    // again.
    if (m_CollisionFlags & NXCC_COLLISION_DOWN)
    {
        velocity = Vector3f(speed.x, m_VerticalSpeed, speed.z);
        m_GroundedSpeedX = speed.x;
        m_GroundedSpeedZ = speed.z;
    }
    else
    {
        // In the air the character keeps the speed it left the ground with.
        velocity = Vector3f(m_GroundedSpeedX, m_VerticalSpeed, m_GroundedSpeedZ);
    }
    // The speed is per second: (3, 7, 0) with dt 0.02 asks for 0.06 along X when grounded, and its
    // Y is ignored.
    return (Move(velocity * dt) & NXCC_COLLISION_DOWN) != 0;
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre enters through the description in Create, so a live controller is rebuilt.
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    // Only the component's fields: a controller has no material, trigger or enabled switch to keep.
    Velto::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 2048);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 2048);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 2048);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    // m_DetectCollisions is not among the stored fields, so loading does not change it.
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
