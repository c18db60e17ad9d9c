// physicsprobe [--steps N]
// Builds a small scene in code and runs the 3D physics fixed step on it: a motorised hinge door
// with limits, a spring-joint pendulum, two bodies tied by a fixed joint with a small break force
// and a four-wheel car driven by motor torque. Every 25 steps it prints the door's hinge angle,
// the pendulum's height, the car's position, its wheels' rpm and whether they are grounded; the
// fixed joint's "OnJointBreak" is printed with its impulse when it breaks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/FixedJoint.h"
#include "Runtime/physics/HingeJoint.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SpringJoint.h"
#include "Runtime/physics/WheelCollider.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

namespace
{
float FixedDelta()
{
    return 0.02F;
}
const PhysicsHost kProbeHost = {nullptr, nullptr, &FixedDelta, nullptr, nullptr, nullptr, nullptr};
int s_Step = 0;

void PrintJointBreak(Object* receiver, int, MessageData* data)
{
    Velto::GameObject* gameObject = static_cast<Velto::Component*>(receiver)->GetGameObject();
    std::printf("step %d %s OnJointBreak impulse %.4f\n", s_Step, gameObject->GetName(), data->GetFloat());
}

bool StartEngine()
{
    RegisterMeshClasses();
    RegisterPhysicsClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    Velto::GameObject::InitializeMessageIdentifiers();
    GetManagerTable().InitializeClassIDs();
    Object::InitializeAllClasses();
    Velto::GameObject::RegisterMessageCallback(kClassIDFixedJoint, kOnJointBreak, &PrintJointBreak,
                                               kMessageParameterFloat);
    Velto::GameObject::InitializeMessageHandlers();
    Object* manager = Object::CreateByClassID(kClassIDPhysicsManager);
    SetGameManagerByIndex(kPhysicsManagerSlot, manager);
    manager->OnLoaded(kLoadModeDefault);
    SetPhysicsHost(&kProbeHost);
    return GetPhysicsSDK() != nullptr;
}

Velto::GameObject* Object3D(const char* name, const Vector3f& position)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObject->GetTransform()->SetPosition(position);
    return gameObject;
}

template <class T> T* Add(Velto::GameObject* gameObject)
{
    return static_cast<T*>(AddComponent(*gameObject, T::GetClassIDStatic(), nullptr, nullptr));
}

Rigidbody* BoxBody(Velto::GameObject* gameObject, const Vector3f& size, float mass)
{
    Add<BoxCollider>(gameObject)->SetSize(size);
    Rigidbody* body = static_cast<Rigidbody*>(gameObject->FindComponentOfClass(kClassIDRigidbody));
    if (body == nullptr)
        body = Add<Rigidbody>(gameObject);
    body->SetMass(mass);
    return body;
}
} // namespace

const char kUsage[] = "usage: physicsprobe [--steps N]   (N from 1 to 1000000, 150 when left out)\n";

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    int steps = 150;
    tool_usage::Arguments args(kUsage, argc, argv, 1);
    while (args.Next())
        if (!(args.Is("--steps") && args.Int(1, 1000000, steps)))
            return args.Wrong();
    if (!StartEngine())
    {
        std::fprintf(stderr, "physicsprobe: the physics kit did not start\n");
        return 1;
    }
    std::vector<Velto::GameObject*> roots;
    Velto::GameObject* ground = Object3D("Ground", Vector3f(0, -0.5F, 0));
    Add<BoxCollider>(ground)->SetSize(Vector3f(400, 1, 400));
    roots.push_back(ground);

    // The door turns about y at 90 degrees per second up to its 80 degree limit.
    Velto::GameObject* door = Object3D("Door", Vector3f(-10.5F, 1.2F, 0));
    BoxBody(door, Vector3f(1, 2, 0.1F), 5.0F)->SetUseGravity(false);
    HingeJoint* hinge = Add<HingeJoint>(door);
    hinge->SetAnchor(Vector3f(-0.5F, 0, 0));
    hinge->SetAxis(Vector3f(0, 1, 0));
    JointMotor motor;
    motor.targetVelocity = 90.0F;
    motor.force = 50.0F;
    hinge->SetMotor(motor);
    JointLimits limits;
    limits.min = -80.0F;
    limits.max = 80.0F;
    hinge->SetLimits(limits);
    hinge->SetUseMotor(true);
    hinge->SetUseLimits(true);
    roots.push_back(door);

    // The pendulum hangs 1 m below a fixed point on a spring that allows 0.2 m.
    Velto::GameObject* bob = Object3D("Pendulum", Vector3f(-5.8F, 4, 0));
    BoxBody(bob, Vector3f(0.2F, 0.2F, 0.2F), 1.0F);
    SpringJoint* spring = Add<SpringJoint>(bob);
    spring->SetAutoConfigureConnectedAnchor(false);
    spring->SetConnectedAnchor(Vector3f(-5, 5, 0));
    spring->SetSpring(200.0F);
    spring->SetMaxDistance(1.2F);
    roots.push_back(bob);

    // A weight on a fixed joint that gives at 5 N.
    Velto::GameObject* hook = Object3D("Hook", Vector3f(0, 6, 5));
    BoxBody(hook, Vector3f(0.2F, 0.2F, 0.2F), 1.0F)->SetIsKinematic(true);
    Velto::GameObject* weight = Object3D("Weight", Vector3f(0, 5.5F, 5));
    BoxBody(weight, Vector3f(0.3F, 0.3F, 0.3F), 2.0F);
    FixedJoint* tie = Add<FixedJoint>(weight);
    tie->SetConnectedBody(static_cast<Rigidbody*>(hook->FindComponentOfClass(kClassIDRigidbody)));
    tie->SetBreakForce(5.0F);
    roots.push_back(hook);
    roots.push_back(weight);

    // The car: a 100 kg box on four wheels, each driven with 40 N m.
    Velto::GameObject* chassis = Object3D("Car", Vector3f(10, 0.9F, 0));
    BoxBody(chassis, Vector3f(1.6F, 0.4F, 3.6F), 100.0F);
    std::vector<WheelCollider*> wheels;
    for (float x : {-0.8F, 0.8F})
        for (float z : {-1.5F, 1.5F})
        {
            Velto::GameObject* w = Object3D("Wheel", Vector3f(10 + x, 0.7F, z));
            w->GetTransform()->SetParent(chassis->GetTransform());
            WheelCollider* wheel = Add<WheelCollider>(w);
            wheel->SetRadius(0.4F);
            wheel->SetSuspensionDistance(0.3F);
            JointSpring suspension;
            suspension.spring = 5000.0F;
            suspension.damper = 500.0F;
            wheel->SetSuspensionSpring(suspension);
            wheels.push_back(wheel);
        }
    roots.push_back(chassis);

    for (s_Step = 1; s_Step <= steps; ++s_Step)
    {
        if (s_Step == 25)
            for (WheelCollider* wheel : wheels)
                wheel->SetMotorTorque(40.0F);
        PhysicsFixedStep();
        if (s_Step % 25 != 0)
            continue;
        const Vector3f car = chassis->GetTransform()->GetPosition();
        std::printf("step %d hinge angle %.1f pendulum y %.2f car z %.2f rpm %.1f grounded %d%d%d%d\n",
                    s_Step, hinge->GetAngle(), bob->GetTransform()->GetPosition().y, car.z,
                    wheels[0]->GetRpm(), wheels[0]->IsGrounded() ? 1 : 0, wheels[1]->IsGrounded() ? 1 : 0,
                    wheels[2]->IsGrounded() ? 1 : 0, wheels[3]->IsGrounded() ? 1 : 0);
    }
    for (Velto::GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    return 0;
}
