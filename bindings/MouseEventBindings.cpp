// Body of VeltoEngine.SendMouseEvents' 3D query: the closest hit of the 3D physics scene through
// the physics module's ray-cast service. Without the module (no 3D physics) nothing is hit.
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/physics/IPhysics.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The hit's rigid body when it has one, else its collider: either way a component.
MonoObject* SendMouseEvents_INTERNAL_CALL_RaycastTarget(const Ray* ray, float distance, int layerMask)
{
    IRaycast* raycast = GetIRaycast();
    IRaycast::Hit hit = {};
    if (raycast == nullptr || !raycast->Raycast(*ray, distance, layerMask, hit))
        return nullptr;
    Velto::Component* component = dynamic_cast<Velto::Component*>(Object::IDToPointer(hit.bodyInstanceID));
    Velto::GameObject* gameObject = component != nullptr ? component->GetGameObject() : nullptr;
    return gameObject != nullptr ? GetScriptingWrapper(gameObject) : nullptr;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(MouseEvents)
