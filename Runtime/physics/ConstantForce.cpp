/*
 * Registers with the fixed behaviour manager and, on each FixedUpdate, hands its four vectors to
 * the Rigidbody on the same game object. AddToManager and RemoveFromManager queue and remove the
 * one node held in the object, and the vectors are plain public members read afresh on every step.
 */
#include "Runtime/physics/ConstantForce.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics/Rigidbody.h"

namespace
{
// Built-in components run before scripts of the default order.
const int kConstantForceExecutionOrder = -1;
} // namespace

ConstantForce::ConstantForce(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Force(0.0F, 0.0F, 0.0F), m_RelativeForce(0.0F, 0.0F, 0.0F),
      m_Torque(0.0F, 0.0F, 0.0F), m_RelativeTorque(0.0F, 0.0F, 0.0F), m_FixedNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // The node is part of this object, so a queue that still linked to it would point into freed
    // memory.
    m_FixedNode.Unlink();
}

void ConstantForce::Reset()
{
    Super::Reset();
    // A new component pushes: added from a script it starts enabled, as every behaviour does.
    m_Enabled = 1;
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0F, 0.0F, 0.0F);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().QueueBehaviour(m_FixedNode, kConstantForceExecutionOrder);
}

void ConstantForce::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
}

void ConstantForce::FixedUpdate()
{
    Velto::GameObject* gameObject = GetGameObject();
    // The body is looked up on every step, so one added or removed later is noticed without any
    // cached pointer.
    Rigidbody* body = gameObject != nullptr
                          ? DynamicObjectCast<Rigidbody>(gameObject->FindComponentOfClass(kClassIDRigidbody))
                          : nullptr;
    // Without a body the message is logged again on each step, and nothing is pushed.
    if (body == nullptr)
    {
        LogMessage("ConstantForce requires a Rigidbody component, but non is present.", 0, "", __LINE__, 1,
                   GetInstanceID());
        return;
    }
    body->AddForce(m_Force, NX_FORCE);
    body->AddRelativeForce(m_RelativeForce, NX_FORCE);
    body->AddTorque(m_Torque, NX_FORCE);
    body->AddRelativeTorque(m_RelativeTorque, NX_FORCE);
}

template <class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
