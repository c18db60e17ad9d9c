#pragma once
// ConstantForce: pushes the Rigidbody of its game object with fixed world and local forces and
// torques on every fixed step, from the fixed-behaviour pass.
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"

class ConstantForce : public Behaviour
{
    DECLARE_OBJECT_CLASS(ConstantForce, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    ConstantForce(int memLabel, int creationMode);
    ~ConstantForce() override;

    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;

private:
    BehaviourManagerNode m_FixedNode;
};
