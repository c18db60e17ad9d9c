#include "Runtime/physics/PhysicsStep.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/Joint.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SkinnedCloth.h"

namespace
{
struct TriggerRecord
{
    uint32_t status;
    Collider* trigger;
    Collider* other;
};

struct JointBreakRecord
{
    float impulse;
    int jointInstanceID;
};

std::vector<TriggerRecord> s_Triggers;
std::vector<std::unique_ptr<Collision>> s_Contacts;
std::vector<JointBreakRecord> s_JointBreaks;
float s_SmoothedFrameTime = 0.0F;
// Off while interpolation writes poses: the bodies' own transform handler stands aside.
bool s_RigidbodyTransformMessages = true;
// The bodies' velocities as a fixed step began: the reports gathered during it measure the
// approach of a pair with these, not with what the solver left once the contact was resolved.
// Sorted by actor.
std::vector<std::pair<const NxActor*, Vector3f>> s_StepStartVelocities;
// Delivered records, kept with their point lists' capacity for the next reports.
std::vector<std::unique_ptr<Collision>> s_SpareCollisions;

const Vector3f* StepStartVelocityOf(const NxActor* actor)
{
    const auto found = std::lower_bound(s_StepStartVelocities.begin(), s_StepStartVelocities.end(), actor,
                                        [](const std::pair<const NxActor*, Vector3f>& entry,
                                           const NxActor* key) { return entry.first < key; });
    return found != s_StepStartVelocities.end() && found->first == actor ? &found->second : nullptr;
}

// Whether a collision message of this step can reach anyone: handler bits are per class, and a
// message no class takes is delivered nowhere, so its record need not be made.
bool s_CollisionsHandled = true;

bool AnyClassHandles(const MessageDispatchTable& table, const EngineMessageId& message)
{
    for (int classID = 0; classID < table.GetClassCount(); ++classID)
        if (table.HasHandler(classID, message.messageID))
            return true;
    return false;
}

void NoteWhetherCollisionsAreHandled()
{
    const MessageDispatchTable* table = GetFrozenMessageDispatchTable();
    s_CollisionsHandled = table == nullptr || AnyClassHandles(*table, kOnCollisionEnter) ||
                          AnyClassHandles(*table, kOnCollisionExit) ||
                          AnyClassHandles(*table, kOnCollisionStay);
}

Rigidbody* BodyOfActor(NxActor* actor)
{
    return actor != nullptr && actor->isDynamic() ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

Collider* ColliderOfShape(NxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Appends the kit's reports to the lists; nothing here reaches game code.
class TriggerMessage : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, uint32_t status) override
    {
        s_Triggers.push_back({status, ColliderOfShape(&triggerShape), ColliderOfShape(&otherShape)});
    }
};

class ContactMessage : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, uint32_t events) override
    {
        if (!s_CollisionsHandled)
            return;
        std::unique_ptr<Collision> owned;
        if (s_SpareCollisions.empty())
        {
            owned = std::make_unique<Collision>();
        }
        else
        {
            owned = std::move(s_SpareCollisions.back());
            s_SpareCollisions.pop_back();
            owned->points.clear();
        }
        Collision* record = owned.get();
        record->events = events;
        record->receiverSide = 0;
        for (int side = 0; side < 2; ++side)
        {
            NxActor* actor = pair.actors[side];
            record->bodies[side] = BodyOfActor(actor);
            record->colliders[side] = actor != nullptr && actor->getNbShapes() > 0
                                          ? ColliderOfShape(actor->getShapes()[0])
                                          : nullptr;
        }
        record->normalForce = FromNxVec(pair.sumNormalForce);
        record->frictionForce = FromNxVec(pair.sumFrictionForce);
        const auto velocityOf = [](NxActor* actor)
        {
            if (actor == nullptr || !actor->isDynamic())
                return Vector3f(0.0F, 0.0F, 0.0F);
            const Vector3f* before = StepStartVelocityOf(actor);
            return before != nullptr ? *before : FromNxVec(actor->getLinearVelocity());
        };
        record->relativeVelocity = velocityOf(pair.actors[0]) - velocityOf(pair.actors[1]);
        record->points.reserve(pair.points.size());
        for (const NxContactPoint& point : pair.points)
            record->points.push_back({ColliderOfShape(point.shapes[0]), ColliderOfShape(point.shapes[1]),
                                      FromNxVec(point.point), FromNxVec(point.normal)});
        s_Contacts.push_back(std::move(owned));
    }
};

class BrokenJointMessage : public NxUserNotify
{
public:
    bool onJointBreak(float breakingImpulse, NxJoint& brokenJoint) override
    {
        Joint* joint = static_cast<Joint*>(brokenJoint.userData);
        s_JointBreaks.push_back({breakingImpulse, joint != nullptr ? joint->GetInstanceID() : 0});
        if (joint != nullptr)
            joint->ForgetKitJoint();
        brokenJoint.userData = nullptr;
        return true;
    }
};

void SendTo(Velto::GameObject* target, const EngineMessageId& message, MessageData& data)
{
    if (target != nullptr)
        target->DispatchMessage(message, data);
}

Velto::GameObject* BodyOrColliderObject(Collider* collider)
{
    Velto::Component* body = collider->GetAttachedRigidbody();
    return body != nullptr ? body->GetGameObject() : collider->GetGameObject();
}

// Who hears a trigger pair: the trigger's object, the other's body (or its own object), the
// other's own object when it is a trigger on a body, the trigger's body. Each is a game object
// and whether it is told the other collider (else the trigger).
struct TriggerListeners
{
    int objects[4] = {0, 0, 0, 0};
    bool toldOther[4] = {false, false, false, false};
    // Valid only as the listeners are found; kept pairs name them by instance id.
    Velto::GameObject* found[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;

    void Add(Velto::GameObject* object, bool other)
    {
        if (object == nullptr)
            return;
        found[count] = object;
        objects[count] = object->GetInstanceID();
        toldOther[count] = other;
        ++count;
    }
    bool Has(int object, bool other) const
    {
        for (int i = 0; i < count; ++i)
            if (objects[i] == object && toldOther[i] == other)
                return true;
        return false;
    }
};

TriggerListeners ListenersOf(Collider* t, Collider* o)
{
    TriggerListeners listeners;
    listeners.Add(t->GetGameObject(), true);
    Velto::GameObject* otherBody = BodyOrColliderObject(o);
    listeners.Add(otherBody, false);
    if (otherBody != o->GetGameObject() && o->GetIsTrigger())
        listeners.Add(o->GetGameObject(), false);
    Velto::GameObject* triggerBody = BodyOrColliderObject(t);
    if (triggerBody != t->GetGameObject())
        listeners.Add(triggerBody, true);
    return listeners;
}

void SendTrigger(Velto::GameObject* target, bool toldOther, Collider* t, Collider* o,
                 const EngineMessageId& message)
{
    MessageData data = MessageData::FromPointer(toldOther ? o : t, kClassIDCollider);
    SendTo(target, message, data);
}

Velto::GameObject* ObjectOfInstanceID(int instanceID)
{
    return DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(instanceID));
}

// Tells the listeners of a pair going on or ending. A listener that was told the pair began and
// no longer is one (the other collider moved onto another body, or off its body) hears it end,
// and a new one hears it begin, so that each sees one enter and one exit.
void DeliverTrigger(Collider* t, Collider* o, uint32_t status, const TriggerListeners& told,
                    const TriggerListeners& now)
{
    if (status == NX_TRIGGER_ON_LEAVE)
    {
        for (int i = 0; i < told.count; ++i)
            SendTrigger(ObjectOfInstanceID(told.objects[i]), told.toldOther[i], t, o, kOnTriggerExit);
        return;
    }
    for (int i = 0; i < told.count; ++i)
        if (!now.Has(told.objects[i], told.toldOther[i]))
            SendTrigger(ObjectOfInstanceID(told.objects[i]), told.toldOther[i], t, o, kOnTriggerExit);
    for (int i = 0; i < now.count; ++i)
    {
        const bool began = status == NX_TRIGGER_ON_ENTER || !told.Has(now.objects[i], now.toldOther[i]);
        SendTrigger(now.found[i], now.toldOther[i], t, o, began ? kOnTriggerEnter : kOnTriggerStay);
    }
}

// The trigger pairs the scripts were last told are inside, by the two colliders' instance ids
// (never reused, unlike addresses), with who was told, in the order they were reported. A
// collider makes its kit shape anew whenever it changes actor (re-parented onto another
// rigidbody, a rigidbody added, removed or switched to continuous detection, the collider
// disabled and enabled again ...); the kit drops the old shape's pairs without a word and takes
// the new shape's for new ones. Here the pair is the two colliders': one that goes on overlapping
// stays, and one that no longer overlaps while both colliders still have shapes exits. A pair
// whose collider has no shape any more (gone, disabled or inactive) ends without a message, as
// one whose shape the kit reports deleted.
std::unordered_map<uint64_t, TriggerListeners> s_InsidePairs;
std::vector<uint64_t> s_InsideOrder;
std::unordered_set<uint64_t> s_ReportedPairs;

uint64_t TriggerPairKey(const Collider* t, const Collider* o)
{
    return (uint64_t(uint32_t(t->GetInstanceID())) << 32) | uint64_t(uint32_t(o->GetInstanceID()));
}

Collider* ColliderOfInstanceID(uint32_t instanceID)
{
    return DynamicObjectCast<Collider>(Object::IDToPointer(int(instanceID)));
}

void ForgetInsidePairs()
{
    s_InsidePairs.clear();
    s_InsideOrder.clear();
}

void DeliverTriggers()
{
    std::vector<TriggerRecord> triggers;
    triggers.swap(s_Triggers);
    std::vector<uint64_t> order;
    order.reserve(s_InsideOrder.size());
    s_ReportedPairs.clear();
    // Pairs whose two colliders changed roles in these reports, under their former key.
    std::unordered_set<uint64_t> takenOver;
    bool repeated = false;
    for (const TriggerRecord& record : triggers)
    {
        Collider* t = record.trigger;
        Collider* o = record.other;
        if (t == nullptr || o == nullptr)
            continue;
        const uint64_t key = TriggerPairKey(t, o);
        uint32_t status = record.status;
        const TriggerListeners now = ListenersOf(t, o);
        const auto inside = s_InsidePairs.find(key);
        // A pair the kit goes on with that began before these were kept was told as it is now.
        TriggerListeners told = inside != s_InsidePairs.end() ? inside->second : now;
        bool known = inside != s_InsidePairs.end();
        if (!known && status == NX_TRIGGER_ON_LEAVE && takenOver.count(key) != 0)
            continue;
        if (!known && status != NX_TRIGGER_ON_LEAVE)
        {
            // The trigger made solid and the other collider made a trigger, still overlapping: the
            // two colliders' pair goes on, its listeners told of the same colliders as before.
            const uint64_t swapped = TriggerPairKey(o, t);
            const auto before = s_InsidePairs.find(swapped);
            if (before != s_InsidePairs.end())
            {
                told = before->second;
                for (int i = 0; i < told.count; ++i)
                    told.toldOther[i] = !told.toldOther[i];
                s_InsidePairs.erase(before);
                takenOver.insert(swapped);
                known = true;
            }
        }
        if (status == NX_TRIGGER_ON_LEAVE)
        {
            if (inside != s_InsidePairs.end())
                s_InsidePairs.erase(inside);
        }
        else
        {
            // The kit's new pair of a remade shape is the colliders' old one.
            if (known && status == NX_TRIGGER_ON_ENTER)
                status = NX_TRIGGER_ON_STAY;
            s_InsidePairs[key] = now;
            order.push_back(key);
        }
        repeated |= !s_ReportedPairs.insert(key).second;
        DeliverTrigger(t, o, status, told, now);
    }
    // Pairs the kit dropped with a remade shape and did not find again.
    for (const uint64_t key : s_InsideOrder)
    {
        if (s_ReportedPairs.count(key) != 0)
            continue;
        const auto inside = s_InsidePairs.find(key);
        if (inside == s_InsidePairs.end())
            continue;
        const TriggerListeners told = inside->second;
        s_InsidePairs.erase(inside);
        Collider* t = ColliderOfInstanceID(uint32_t(key >> 32));
        Collider* o = ColliderOfInstanceID(uint32_t(key));
        if (t != nullptr && o != nullptr && t->GetKitShape() != nullptr && o->GetKitShape() != nullptr)
            DeliverTrigger(t, o, NX_TRIGGER_ON_LEAVE, told, told);
    }
    // Several steps' reports delivered at once name a pair more than once.
    if (repeated)
        s_ReportedPairs.clear();
    s_InsideOrder.clear();
    for (const uint64_t key : order)
        if (s_InsidePairs.count(key) != 0 && (!repeated || s_ReportedPairs.insert(key).second))
            s_InsideOrder.push_back(key);
}

void DeliverContacts()
{
    std::vector<std::unique_ptr<Collision>> contacts;
    contacts.swap(s_Contacts);
    const EngineMessageId* messages[3] = {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay};
    const uint32_t bits[3] = {NX_NOTIFY_ON_START_TOUCH, NX_NOTIFY_ON_END_TOUCH, NX_NOTIFY_ON_TOUCH};
    for (std::unique_ptr<Collision>& owned : contacts)
    {
        Collision* record = owned.get();
        for (int m = 0; m < 3; ++m)
        {
            if ((record->events & bits[m]) == 0)
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                record->receiverSide = side;
                Velto::GameObject* target = nullptr;
                if (record->bodies[side] != nullptr)
                    target = record->bodies[side]->GetGameObject();
                else if (record->colliders[side] != nullptr)
                    target = record->colliders[side]->GetGameObject();
                MessageData data = MessageData::FromPointer(record, kMessageParameterCollision);
                SendTo(target, *messages[m], data);
            }
        }
        s_SpareCollisions.push_back(std::move(owned));
    }
    // Back for the next step, with its capacity, unless a handler's step filled a new one.
    contacts.clear();
    if (s_Contacts.empty())
        s_Contacts.swap(contacts);
}

void DeliverJointBreaks()
{
    std::vector<JointBreakRecord> breaks;
    breaks.swap(s_JointBreaks);
    for (const JointBreakRecord& record : breaks)
    {
        Velto::Component* joint =
            DynamicObjectCast<Velto::Component>(Object::IDToPointer(record.jointInstanceID));
        if (joint == nullptr)
            continue;
        Velto::GameObject* gameObject = joint->GetGameObject();
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            MessageData data = MessageData::FromFloat(record.impulse);
            gameObject->DispatchMessage(kOnJointBreak, data);
        }
        joint = DynamicObjectCast<Velto::Component>(Object::IDToPointer(record.jointInstanceID));
        if (joint != nullptr && joint->GetGameObject() != nullptr)
        {
            SetImmediateDestroyForbidden(0);
            DestroyObjectChecked(joint);
            SetImmediateDestroyForbidden(1);
        }
    }
}

void SetAllTransformMessages(bool enabled)
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        return;
    manager->SetTransformMessagesEnabled(enabled);
    // Colliders ignore transform changes meanwhile: they are not called at all.
    if (MessageDispatchTable* table = GetMessageDispatchTablePtr())
        for (int classID : manager->GetColliderClassIDs())
            table->SetHandlerBit(classID, kOnTransformChanged.messageID, enabled);
}

Transform* TransformOf(Rigidbody& body)
{
    Velto::GameObject* gameObject = body.GetGameObject();
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

float FixedDeltaTime()
{
    const PhysicsHost& host = GetPhysicsHost();
    return host.fixedDeltaTime != nullptr ? host.fixedDeltaTime() : 0.02F;
}

void StepScene(NxScene& scene, float dt)
{
    scene.simulate(dt);
    scene.flushStream();
    scene.fetchResults(0, true);
}

TriggerMessage* s_TriggerMessage = nullptr;
ContactMessage* s_ContactMessage = nullptr;
BrokenJointMessage* s_BrokenJointMessage = nullptr;
} // namespace

// ---- reports ----------------------------------------------------------------------------------

CollisionView GetCollisionView(const Collision& collision)
{
    CollisionView view;
    const int side = collision.receiverSide;
    if (side == 0)
    {
        view.otherRigidbody = collision.bodies[1];
        view.otherCollider = collision.colliders[1];
        view.relativeVelocity = -collision.relativeVelocity;
        view.points = collision.points;
        return view;
    }
    view.otherRigidbody = collision.bodies[0];
    view.otherCollider = collision.colliders[0];
    view.relativeVelocity = collision.relativeVelocity;
    view.points.reserve(collision.points.size());
    for (const ContactPointRecord& point : collision.points)
        view.points.push_back({point.otherCollider, point.thisCollider, point.point, -point.normal});
    return view;
}

void InstallPhysicsReports(NxScene& scene)
{
    if (s_TriggerMessage == nullptr)
    {
        s_TriggerMessage = new TriggerMessage();
        s_ContactMessage = new ContactMessage();
        s_BrokenJointMessage = new BrokenJointMessage();
    }
    ForgetInsidePairs();
    scene.setUserTriggerReport(s_TriggerMessage);
    scene.setUserContactReport(s_ContactMessage);
    scene.setUserNotify(s_BrokenJointMessage);
}

void DetachPhysicsReports(NxScene& scene)
{
    ForgetInsidePairs();
    scene.setUserTriggerReport(nullptr);
    scene.setUserContactReport(nullptr);
    scene.setUserNotify(nullptr);
}

void DeliverPhysicsReports()
{
    const int wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(1);
    DeliverTriggers();
    DeliverContacts();
    DeliverJointBreaks();
    SetImmediateDestroyForbidden(wasForbidden);
}

// ---- the hooks --------------------------------------------------------------------------------

void PhysicsFixedStep()
{
    NxScene* scene = GetPhysicsScene();
    PhysicsManager* manager = GetPhysicsManager();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    PhysicsListNode& interpolation = GetRigidbodyInterpolationList();
    for (PhysicsListNode* link = interpolation.next; link != &interpolation; link = link->next)
    {
        RigidbodyInterpolationNode& node = *reinterpret_cast<RigidbodyInterpolationNode*>(link);
        node.skip = false;
        if (node.body->GetInterpolation() == Rigidbody::kInterpolate && node.body->GetKitActor() != nullptr)
        {
            node.previousPosition = FromNxVec(node.body->GetKitActor()->getGlobalPosition());
            node.previousRotation = FromNxQuat(node.body->GetKitActor()->getGlobalOrientationQuat());
        }
    }
    if (NxScene* inactive = GetInactivePhysicsScene())
        inactive->flushCaches();
    s_StepStartVelocities.clear();
    NoteWhetherCollisionsAreHandled();
    if (manager != nullptr && s_CollisionsHandled)
    {
        for (int depth = 0; depth < PhysicsManager::kDepthListCount; ++depth)
        {
            const PhysicsListNode& list = manager->GetDepthList(depth);
            for (PhysicsListNode* link = list.next; link != &list; link = link->next)
                if (NxActor* actor = static_cast<Rigidbody*>(link->owner)->GetKitActor())
                    s_StepStartVelocities.emplace_back(actor, FromNxVec(actor->getLinearVelocity()));
        }
        std::sort(s_StepStartVelocities.begin(), s_StepStartVelocities.end(),
                  [](const std::pair<const NxActor*, Vector3f>& a,
                     const std::pair<const NxActor*, Vector3f>& b) { return a.first < b.first; });
    }
    // When no class takes a collision message the kit need not gather the step's contact points.
    NxUserContactReport* contacts = scene->getUserContactReport();
    const bool contactsUnheard = !s_CollisionsHandled && contacts != nullptr && contacts == s_ContactMessage;
    if (contactsUnheard)
        scene->setUserContactReport(nullptr);
    StepScene(*scene, FixedDeltaTime());
    if (contactsUnheard)
        scene->setUserContactReport(contacts);
    s_StepStartVelocities.clear();
    SetAllTransformMessages(false);
    if (manager != nullptr)
    {
        // A written body ignores its own write unless it is kinematic, and a write reaches
        // another body only through the written transform's children: bodies are called only
        // for those writes. Asked at each write, so what game code (the velocity message)
        // changes in the hierarchy counts from the next write on.
        bool bodiesCalled = true;
        const auto callBodies = [&bodiesCalled](bool call)
        {
            if (call == bodiesCalled)
                return;
            bodiesCalled = call;
            if (MessageDispatchTable* table = GetMessageDispatchTablePtr())
                table->SetHandlerBit(kClassIDRigidbody, kOnTransformChanged.messageID, call);
        };
        // Parents before children, so that a child's world pose is the simulated one.
        for (int depth = 0; depth < PhysicsManager::kDepthListCount; ++depth)
        {
            const PhysicsListNode& list = manager->GetDepthList(depth);
            for (PhysicsListNode* link = list.next; link != &list; link = link->next)
            {
                Rigidbody& body = *static_cast<Rigidbody*>(link->owner);
                // The bodies lie among their game objects: while one is written, the list goes
                // three bodies ahead, the components two and the game objects one.
                if (link->next != &list)
                {
                    Rigidbody& coming = *static_cast<Rigidbody*>(link->next->owner);
                    __builtin_prefetch(coming.GetKitActor());
                    __builtin_prefetch(coming.GetGameObject());
                    const PhysicsListNode* later = link->next->next;
                    if (later != &list)
                    {
                        __builtin_prefetch(&static_cast<Rigidbody*>(later->owner)->GetGameObjectRef());
                        __builtin_prefetch(later->next);
                    }
                }
                NxActor* actor = body.GetKitActor();
                if (actor == nullptr || actor->isSleeping() || body.IsTransformDriven())
                    continue;
                Transform* transform = TransformOf(body);
                if (transform == nullptr)
                    continue;
                callBodies(transform->GetChildCount() > 0 || actor->readBodyFlag(NX_BF_KINEMATIC));
                transform->SetPositionAndRotation(FromNxVec(actor->getGlobalPosition()),
                                                  FromNxQuat(actor->getGlobalOrientationQuat()));
                Velto::GameObject* gameObject = body.GetGameObject();
                if (gameObject != nullptr && (gameObject->GetSupportedMessages() & 32) != 0)
                {
                    callBodies(true);
                    Vector3f velocity = FromNxVec(actor->getLinearVelocity());
                    MessageData data = MessageData::FromPointer(&velocity, kMessageParameterVelocity);
                    gameObject->DispatchMessage(kOnDidVelocityChange, data);
                }
            }
        }
        callBodies(true);
    }
    SetAllTransformMessages(true);
    DeliverPhysicsReports();
}

void PhysicsSimulateZeroTime()
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    NoteWhetherCollisionsAreHandled();
    scene->simulate(0.0F);
    scene->flushCaches();
    scene->flushStream();
    scene->fetchResults(0, true);
    DeliverPhysicsReports();
}

void PhysicsSyncTransformsBeforeFixedStep()
{
    if (GetPhysicsSDK() == nullptr)
        return;
    PhysicsListNode& interpolation = GetRigidbodyInterpolationList();
    for (PhysicsListNode* link = interpolation.next; link != &interpolation; link = link->next)
    {
        RigidbodyInterpolationNode& node = *reinterpret_cast<RigidbodyInterpolationNode*>(link);
        NxActor* actor = node.body->GetKitActor();
        Transform* transform = TransformOf(*node.body);
        if (actor == nullptr || actor->isSleeping() || transform == nullptr)
            continue;
        transform->SetPositionAndRotationWithoutNotification(FromNxVec(actor->getGlobalPosition()),
                                                             FromNxQuat(actor->getGlobalOrientationQuat()));
    }
}

float ComputeInterpolationBlend(double frameTime, double fixedTime, float fixedDeltaTime, float* delta)
{
    // Subtract first: converting the absolute times to float loses milliseconds after hours.
    const float elapsed = float(frameTime - fixedTime);
    if (delta != nullptr)
        *delta = elapsed;
    if (!(fixedDeltaTime > 0.0F))
        return 1.0F;
    const float alpha = elapsed / fixedDeltaTime;
    if (alpha < 0.0F)
        return 0.0F;
    return alpha < 1.0F ? alpha : 1.0F;
}

bool RigidbodyTransformMessagesEnabled()
{
    return s_RigidbodyTransformMessages;
}

void PhysicsInterpolateRigidbodies()
{
    if (GetPhysicsSDK() == nullptr)
        return;
    const PhysicsHost& host = GetPhysicsHost();
    SetAllTransformMessages(false);
    s_RigidbodyTransformMessages = false;
    float delta = 0.0F;
    const float alpha = ComputeInterpolationBlend(host.frameTime != nullptr ? host.frameTime() : 0.0,
                                                  host.fixedTime != nullptr ? host.fixedTime() : 0.0,
                                                  FixedDeltaTime(), &delta);
    PhysicsListNode& interpolation = GetRigidbodyInterpolationList();
    for (PhysicsListNode* link = interpolation.next; link != &interpolation; link = link->next)
    {
        RigidbodyInterpolationNode& node = *reinterpret_cast<RigidbodyInterpolationNode*>(link);
        Rigidbody& body = *node.body;
        NxActor* actor = body.GetKitActor();
        Transform* transform = TransformOf(body);
        if (node.skip || actor == nullptr || actor->isSleeping() || transform == nullptr)
            continue;
        const Vector3f position = FromNxVec(actor->getGlobalPosition());
        const Quaternionf rotation = FromNxQuat(actor->getGlobalOrientationQuat());
        if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            transform->SetPositionAndRotation(position * alpha + node.previousPosition * (1.0F - alpha),
                                              Slerp(node.previousRotation, rotation, alpha));
        }
        else if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            const Vector3f w = FromNxVec(actor->getAngularVelocity());
            const float speed = Magnitude(w);
            Quaternionf q = Quaternionf::identity();
            if (speed > 1e-5F)
            {
                const float half = speed * delta * 0.5F;
                const Vector3f axis = w / speed * std::sin(half);
                q = Quaternionf(axis.x, axis.y, axis.z, std::cos(half));
                const float length = Magnitude(q);
                q = length < 1e-5F ? Quaternionf::identity() : q / length;
            }
            transform->SetPositionAndRotation(position + FromNxVec(actor->getLinearVelocity()) * delta,
                                              q * rotation);
        }
    }
    s_RigidbodyTransformMessages = true;
    SetAllTransformMessages(true);
}

float ComputeClothTimeFactor(float fixedDeltaTime, float smoothedFrameTime)
{
    // A first cloth step at delta 0 (or under time scale 0) would make the factor infinite.
    if (!(smoothedFrameTime > 0.0F))
        return 0.0F;
    return fixedDeltaTime / smoothedFrameTime;
}

float GetClothSmoothedFrameTime()
{
    return s_SmoothedFrameTime;
}

void ResetClothSmoothedFrameTime()
{
    s_SmoothedFrameTime = 0.0F;
}

namespace
{
bool s_SerialClothJobs = false;

struct ClothJob
{
    NxScene* scene;
    float factor;
    float step;
    Vector3f gravity;
};

int32_t RunClothJob(void* userData)
{
    const ClothJob& job = *static_cast<const ClothJob*>(userData);
    NxScene& scene = *job.scene;
    scene.setGravity(ToNxVec(job.gravity * job.factor));
    NxCloth** cloths = scene.getCloths();
    for (uint32_t i = 0; i < scene.getNbCloths(); ++i)
    {
        const NxVec3 a = cloths[i]->getExternalAcceleration();
        cloths[i]->setExternalAcceleration(NxVec3(a.x * job.factor, a.y * job.factor, a.z * job.factor));
    }
    StepScene(scene, job.step);
    for (uint32_t i = 0; i < scene.getNbCloths(); ++i)
        if (SkinnedCloth* owner = DynamicObjectCast<SkinnedCloth>(static_cast<Object*>(cloths[i]->userData)))
            owner->ReadBackSimulation();
    return 0;
}
} // namespace

void SetClothJobsSerialized(bool serialized)
{
    s_SerialClothJobs = serialized;
}

void PhysicsStepClothScenes()
{
    const PhysicsHost& host = GetPhysicsHost();
    const float delta = host.deltaTime != nullptr ? host.deltaTime() : 0.0F;
    s_SmoothedFrameTime = s_SmoothedFrameTime == 0.0F ? delta : 0.01F * delta + 0.99F * s_SmoothedFrameTime;
    DynamicArray<NxScene*>* pool = GetClothScenePool();
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (pool == nullptr || pool->Empty() || sdk == nullptr)
        return;
    // The cloth-linked renderers skin first and hand their vertices to their cloths.
    std::vector<SkinnedMeshRenderer*> handedOver;
    SkinnedMeshRenderer::SkinAll(0, &handedOver);
    const float factor = ComputeClothTimeFactor(FixedDeltaTime(), s_SmoothedFrameTime);
    PhysicsManager* manager = GetPhysicsManager();
    const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, -9.81F, 0.0F);
    std::vector<ClothJob> jobs;
    jobs.reserve(pool->Size());
    for (NxScene*& slot : *pool)
    {
        if (slot == nullptr)
            continue;
        if (slot->getNbCloths() == 0)
        {
            sdk->releaseScene(*slot);
            slot = nullptr;
            continue;
        }
        if (factor > 0.0F)
            jobs.push_back({slot, factor, s_SmoothedFrameTime, gravity});
    }
    JobScheduler* scheduler = GetJobScheduler();
    const int group =
        scheduler != nullptr && !s_SerialClothJobs ? scheduler->CreateJobGroup(int(jobs.size())) : -1;
    for (ClothJob& job : jobs)
        if (group < 0 || !scheduler->SubmitJob(group, &RunClothJob, &job, nullptr))
            RunClothJob(&job);
    if (group >= 0)
        scheduler->WaitForGroup(group);
    // The simulated vertices, read back into the renderers' skinned vertices, go to their buffers.
    for (SkinnedMeshRenderer* renderer : handedOver)
        renderer->UploadCPUSkin();
}
