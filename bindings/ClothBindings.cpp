// Bodies of the cloth classes: Cloth, InteractiveCloth, SkinnedCloth and ClothRenderer. Each
// resolves its handle with the unwrap of its class (a null, destroyed or wrong-class receiver
// raises NullReferenceException before anything else). Every setter goes through the component's
// own, which applies the range rule (logged) and stores the bound; the kit refuses what it cannot
// take. Arrays are copied through the runtime's element addresses.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/physics/Cloth.h"
#include "Runtime/physics/ClothRenderer.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/InteractiveCloth.h"
#include "Runtime/physics/SkinnedCloth.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
const int kLogModeError = 1;

// Turns a C++ bool into the runtime's 1 or 0. The unnamed namespace keeps this helper private, so
// a function of the same name in another source file does not clash.
MonoBoolean ToBoolean(bool value)
{
    return value ? 1 : 0;
}

// Builds a new script array from native vectors, so later script edits to it do not reach the
// cloth. A caller changes the cloth through its setters, not through this array.
MonoArray* NewVector3Array(const Vector3f* values, int count)
{
    // A negative count is raised to 0, so script is given an empty array instead of a failed
    // allocation.
    MonoArray* array = NewScriptingArray(GetCommonScriptingHandles().vector3, count > 0 ? count : 0);
    if (array == nullptr || count <= 0 || values == nullptr)
        return array;
    // The stride comes from the runtime's element class, while the copied amount is the native
    // struct size. Vectors hold no object references, so a plain memory copy needs no write
    // barrier.
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    for (int i = 0; i < count; ++i)
        std::memcpy(ScriptingArrayElementAddress(array, i, elementSize), &values[i], sizeof(Vector3f));
    return array;
}

// Cloth

VELTO_BIND_SCALAR(Cloth, bendingStiffness, float, GetBendingStiffness, SetBendingStiffness)
VELTO_BIND_SCALAR(Cloth, stretchingStiffness, float, GetStretchingStiffness, SetStretchingStiffness)
VELTO_BIND_SCALAR(Cloth, damping, float, GetDamping, SetDamping)
VELTO_BIND_SCALAR(Cloth, thickness, float, GetThickness, SetThickness)
VELTO_BIND_VALUE(Cloth, externalAcceleration, Vector3f, GetExternalAcceleration, SetExternalAcceleration)
VELTO_BIND_VALUE(Cloth, randomAcceleration, Vector3f, GetRandomAcceleration, SetRandomAcceleration)
VELTO_BIND_BOOL(Cloth, useGravity, GetUseGravity, SetUseGravity)
VELTO_BIND_BOOL(Cloth, selfCollision, GetSelfCollision, SetSelfCollision)
VELTO_BIND_BOOL(Cloth, enabled, GetEnabled, SetEnabled)

MonoArray* Cloth_get_vertices(MonoObject* self)
{
    Cloth* cloth = ToNativeOrThrow<Cloth>(self);
    return NewVector3Array(cloth->GetVertices(), cloth->GetVertexCount());
}

MonoArray* Cloth_get_normals(MonoObject* self)
{
    Cloth* cloth = ToNativeOrThrow<Cloth>(self);
    // The vertex count is also the length used for the normals, so the cloth must keep one normal
    // for each vertex.
    return NewVector3Array(cloth->GetNormals(), cloth->GetVertexCount());
}

// InteractiveCloth

MonoObject* InteractiveCloth_get_mesh(MonoObject* self)
{
    // The shared mesh itself is wrapped, not a copy, so edits made through the result are edits to
    // that mesh.
    return GetOrCreateScriptingWrapper(ToNativeOrThrow<InteractiveCloth>(self)->GetSharedMesh());
}

void InteractiveCloth_set_mesh(MonoObject* self, MonoObject* value)
{
    ToNativeOrThrow<InteractiveCloth>(self)->SetSharedMesh(ScriptingObjectToObjectOf<Mesh>(value));
}

// Each of these lines ties one script property to the component's getter and setter named in it. A
// new property therefore needs both methods on the component first.
VELTO_BIND_SCALAR(InteractiveCloth, friction, float, GetFriction, SetFriction)
VELTO_BIND_SCALAR(InteractiveCloth, density, float, GetDensity, SetDensity)
VELTO_BIND_SCALAR(InteractiveCloth, pressure, float, GetPressure, SetPressure)
VELTO_BIND_SCALAR(InteractiveCloth, collisionResponse, float, GetCollisionResponse, SetCollisionResponse)
VELTO_BIND_SCALAR(InteractiveCloth, tearFactor, float, GetTearFactor, SetTearFactor)
VELTO_BIND_SCALAR(InteractiveCloth, attachmentTearFactor, float, GetAttachmentTearFactor,
                  SetAttachmentTearFactor)
VELTO_BIND_SCALAR(InteractiveCloth, attachmentResponse, float, GetAttachmentResponse, SetAttachmentResponse)

MonoBoolean InteractiveCloth_get_isTeared(MonoObject* self)
{
    return ToBoolean(ToNativeOrThrow<InteractiveCloth>(self)->GetIsTeared());
}

void InteractiveCloth_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f* force,
                                                       const Vector3f* position, float radius, int mode)
{
    // The two vectors arrive by address and are dereferenced only as arguments. The radius and the
    // integer mode pass through unchanged.
    ToNativeOrThrow<InteractiveCloth>(self)->AddForceAtPosition(*force, *position, radius, mode);
}

// The collider is resolved without raising: a missing one is ignored.
void InteractiveCloth_AttachToCollider(MonoObject* self, MonoObject* collider, MonoBoolean tearable,
                                       MonoBoolean twoWayInteraction)
{
    // The receiver raises when it cannot be resolved, but the collider does not: an unresolved one
    // skips the call and leaves the attachments as they are.
    InteractiveCloth* cloth = ToNativeOrThrow<InteractiveCloth>(self);
    if (Collider* resolved = ScriptingObjectToObjectOf<Collider>(collider))
        cloth->AttachToCollider(resolved, tearable != 0, twoWayInteraction != 0);
}

void InteractiveCloth_DetachFromCollider(MonoObject* self, MonoObject* collider)
{
    InteractiveCloth* cloth = ToNativeOrThrow<InteractiveCloth>(self);
    if (Collider* resolved = ScriptingObjectToObjectOf<Collider>(collider))
        cloth->DetachFromCollider(resolved);
}

// SkinnedCloth

MonoClass* CoefficientClass()
{
    // Without a manager the class is null. Nothing is cached, so each read of the coefficients
    // asks the manager again.
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->GetEngineClass("ClothSkinningCoefficient", true) : nullptr;
}

MonoArray* SkinnedCloth_get_coefficients(MonoObject* self)
{
    SkinnedCloth* cloth = ToNativeOrThrow<SkinnedCloth>(self);
    // This is a reference to the component's own array, not a copy. Nothing in the loop below may
    // change the coefficients while it is in use.
    const DynamicArray<ClothConstrainCoefficients>& stored = cloth->GetCoefficients();
    MonoArray* array = NewScriptingArray(CoefficientClass(), int(stored.Size()));
    if (array == nullptr || stored.Size() == 0)
        return array;
    // The script struct must have the same field layout as ClothConstrainCoefficients, because the
    // whole record is copied as bytes, one element at a time.
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    for (size_t i = 0; i < stored.Size(); ++i)
        std::memcpy(ScriptingArrayElementAddress(array, int(i), elementSize), &stored[i],
                    sizeof(ClothConstrainCoefficients));
    return array;
}

// The length must match the stored count (a null array counts as 0), else nothing changes.
void SkinnedCloth_set_coefficients(MonoObject* self, MonoArray* value)
{
    SkinnedCloth* cloth = ToNativeOrThrow<SkinnedCloth>(self);
    const int length = value != nullptr ? ScriptingArrayLength(value) : 0;
    // The test comes before any copying, so a mismatch cannot leave a half-updated set. With 100
    // stored coefficients, an array of 99 is logged and dropped, and so is a null one.
    if (size_t(length) != cloth->GetCoefficients().Size())
    {
        // The instance id ties the message to the cloth that refused the array.
        LogMessage("Number of coefficients must match number of vertices!", 0, "", __LINE__, kLogModeError,
                   cloth->GetInstanceID());
        return;
    }
    // Reached with 0 only when the stored count is 0 as well, so there is nothing to copy.
    if (length == 0)
        return;
    // Created after the receiver has been unwrapped, so a raise there cannot skip the release of
    // this temporary buffer.
    DynamicArray<ClothConstrainCoefficients> copied(kMemTempAlloc);
    // If the buffer cannot be sized, the setter returns and the stored coefficients stay
    // untouched.
    if (!copied.ResizeFill(uint32_t(length), ClothConstrainCoefficients()))
        return;
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(value)));
    for (int i = 0; i < length; ++i)
        std::memcpy(&copied[size_t(i)], ScriptingArrayElementAddress(value, i, elementSize),
                    sizeof(ClothConstrainCoefficients));
    // The whole set is handed over in one call once every element has been copied. The buffer ends
    // with this function, so the component must copy what it keeps.
    cloth->SetCoefficients(copied.Data(), uint32_t(length));
}

VELTO_BIND_SCALAR(SkinnedCloth, worldVelocityScale, float, GetWorldVelocityScale, SetWorldVelocityScale)
VELTO_BIND_SCALAR(SkinnedCloth, worldAccelerationScale, float, GetWorldAccelerationScale,
                  SetWorldAccelerationScale)

void SkinnedCloth_SetEnabledFading(MonoObject* self, MonoBoolean enabled, float interpolationTime)
{
    ToNativeOrThrow<SkinnedCloth>(self)->SetEnabledFading(enabled != 0, interpolationTime);
}

// ClothRenderer

VELTO_BIND_BOOL(ClothRenderer, pauseWhenNotVisible, GetPauseWhenNotVisible, SetPauseWhenNotVisible)

} // namespace

// This single group is the only one defined here, although the bodies above belong to four script
// classes.
VELTO_DEFINE_ICALL_GROUP(Cloth)
