// Bodies of VeltoEngine.TrailRenderer, LineRenderer, Projector, Skybox and SkinnedMeshRenderer: plain reads
// and writes of the components. A body raises before it creates anything with a destructor, or as its last
// statement.
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/lighting/Projector.h"
#include "Runtime/camera/Skybox.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/LineRenderer.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/meshes/renderers/TrailRenderer.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

using Velto::Material;

namespace
{
// ---- TrailRenderer

TrailRenderer& TrailOrThrow(MonoObject* self)
{
    // The result is dereferenced without a test, so this relies on the helper raising instead of
    // returning null. Each accessor resolves the handle again, and no native pointer is kept
    // between calls.
    return *ToNativeOrThrow<TrailRenderer>(self);
}
float TrailRenderer_get_time(MonoObject* self)
{
    return TrailOrThrow(self).GetTime();
}
void TrailRenderer_set_time(MonoObject* self, float value)
{
    TrailOrThrow(self).SetTime(value);
}
float TrailRenderer_get_startWidth(MonoObject* self)
{
    return TrailOrThrow(self).GetStartWidth();
}
void TrailRenderer_set_startWidth(MonoObject* self, float value)
{
    TrailOrThrow(self).SetStartWidth(value);
}
float TrailRenderer_get_endWidth(MonoObject* self)
{
    return TrailOrThrow(self).GetEndWidth();
}
void TrailRenderer_set_endWidth(MonoObject* self, float value)
{
    TrailOrThrow(self).SetEndWidth(value);
}
MonoBoolean TrailRenderer_get_autodestruct(MonoObject* self)
{
    // Written out as 1 or 0 because MonoBoolean is an integer type, not a C++ bool.
    return TrailOrThrow(self).GetAutodestruct() ? 1 : 0;
}
void TrailRenderer_set_autodestruct(MonoObject* self, MonoBoolean value)
{
    // Compared with zero instead of being cast, so a byte of 2 counts as true just as 1 does.
    TrailOrThrow(self).SetAutodestruct(value != 0);
}

// ---- LineRenderer

LineRenderer& LineOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<LineRenderer>(self);
}
void LineRenderer_INTERNAL_CALL_SetWidth(MonoObject* self, float start, float end)
{
    LineOrThrow(self).SetWidth(start, end);
}
void LineRenderer_INTERNAL_CALL_SetColors(MonoObject* self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    // The colours arrive as addresses and are dereferenced without a null test, so the managed
    // side must pass the address of a real value for both.
    LineOrThrow(self).SetColors(*start, *end);
}
void LineRenderer_INTERNAL_CALL_SetVertexCount(MonoObject* self, int count)
{
    LineOrThrow(self).SetVertexCount(count);
}
void LineRenderer_INTERNAL_CALL_SetPosition(MonoObject* self, int index, const Vector3f* position)
{
    // The index is handed on as it came; range handling belongs to the component, as it does for
    // the count in SetVertexCount.
    LineOrThrow(self).SetPosition(index, *position);
}
MonoBoolean LineRenderer_get_useWorldSpace(MonoObject* self)
{
    return LineOrThrow(self).GetUseWorldSpace() ? 1 : 0;
}
void LineRenderer_set_useWorldSpace(MonoObject* self, MonoBoolean value)
{
    LineOrThrow(self).SetUseWorldSpace(value != 0);
}

// ---- Projector

Projector& ProjectorOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Projector>(self);
}
// Makes a getter and setter pair for one float property. Two spellings are needed because token
// pasting cannot change the case of a letter: the first goes into the script-facing function name,
// the second into the component's method name.
#define VELTO_PROJECTOR_FLOAT(name, Name)                                                                    \
    float Projector_get_##name(MonoObject* self)                                                             \
    {                                                                                                        \
        return ProjectorOrThrow(self).Get##Name();                                                           \
    }                                                                                                        \
    void Projector_set_##name(MonoObject* self, float value)                                                 \
    {                                                                                                        \
        ProjectorOrThrow(self).Set##Name(value);                                                             \
    }
// This line expands to Projector_get_nearClipPlane, which calls GetNearClipPlane(), and
// Projector_set_nearClipPlane, which calls SetNearClipPlane(value). A new float property needs one
// more line before the #undef.
VELTO_PROJECTOR_FLOAT(nearClipPlane, NearClipPlane)
VELTO_PROJECTOR_FLOAT(farClipPlane, FarClipPlane)
VELTO_PROJECTOR_FLOAT(fieldOfView, FieldOfView)
VELTO_PROJECTOR_FLOAT(aspectRatio, AspectRatio)
VELTO_PROJECTOR_FLOAT(orthographicSize, OrthographicSize)
#undef VELTO_PROJECTOR_FLOAT
MonoBoolean Projector_get_orthographic(MonoObject* self)
{
    return ProjectorOrThrow(self).GetOrthographic() ? 1 : 0;
}
void Projector_set_orthographic(MonoObject* self, MonoBoolean value)
{
    ProjectorOrThrow(self).SetOrthographic(value != 0);
}
int Projector_get_ignoreLayers(MonoObject* self)
{
    return ProjectorOrThrow(self).GetIgnoreLayers();
}
void Projector_set_ignoreLayers(MonoObject* self, int mask)
{
    ProjectorOrThrow(self).SetIgnoreLayers(mask);
}
MonoObject* Projector_get_material(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ProjectorOrThrow(self).GetMaterial());
}
void Projector_set_material(MonoObject* self, MonoObject* material)
{
    // The self handle must resolve or raise, while the material goes through the conversion
    // without that demand. Its result is not tested here, so a null result reaches SetMaterial as
    // null.
    ProjectorOrThrow(self).SetMaterial(ScriptingObjectToObjectOf<Material>(material));
}

// ---- Skybox

MonoObject* Skybox_get_material(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ToNativeOrThrow<Skybox>(self)->GetMaterial());
}
void Skybox_set_material(MonoObject* self, MonoObject* material)
{
    ToNativeOrThrow<Skybox>(self)->SetMaterial(ScriptingObjectToObjectOf<Material>(material));
}

// ---- SkinnedMeshRenderer

SkinnedMeshRenderer& SkinOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<SkinnedMeshRenderer>(self);
}
// Builds a new managed array on each read. A script that changes an element of it does not change
// the renderer until it assigns the array back through set_bones.
MonoArray* SkinnedMeshRenderer_get_bones(MonoObject* self)
{
    const std::vector<PPtr<Transform>>& bones = SkinOrThrow(self).GetBones();
    MonoArray* result = NewScriptingArray(GetScriptingEngineClass("Transform"), int(bones.size()));
    // No entry is skipped, even when a bone resolves to null, so slot i of the array stays bone i
    // of the renderer. Dropping empty ones would shift the later bones to other indices.
    for (size_t i = 0; i < bones.size(); ++i)
        SetScriptingArrayObjectElement(result, int(i),
                                       GetOrCreateScriptingWrapper(static_cast<Transform*>(bones[i])));
    return result;
}
void SkinnedMeshRenderer_set_bones(MonoObject* self, MonoArray* bones)
{
    // Resolved before the vector below exists: a managed exception raised while the vector is
    // alive could leave without running its destructor.
    SkinnedMeshRenderer& renderer = SkinOrThrow(self);
    // A null array is treated like an empty one: count is 0, the loop does not run and the
    // renderer receives an empty bone list.
    const int count = bones != nullptr ? ScriptingArrayLength(bones) : 0;
    // Sized up front with default references, so the loop can assign by index and the order of the
    // managed array is kept.
    std::vector<PPtr<Transform>> native(static_cast<size_t>(count));
    // Uses the conversion that is not the OrThrow one, since the vector is now alive. An element
    // without a Transform still fills its slot.
    for (int i = 0; i < count; ++i)
        native[size_t(i)] =
            PPtr<Transform>(ScriptingObjectToObjectOf<Transform>(GetScriptingArrayObjectElement(bones, i)));
    // The list is handed over in one call once it is complete, so the renderer is not given a
    // half-converted set of bones.
    renderer.SetBones(native);
}
MonoObject* SkinnedMeshRenderer_get_rootBone(MonoObject* self)
{
    // The cast turns the stored PPtr into a plain Transform pointer, which is what the wrapper
    // lookup takes; the setter below wraps the pointer up again.
    return GetOrCreateScriptingWrapper(static_cast<Transform*>(SkinOrThrow(self).GetRootBone()));
}
void SkinnedMeshRenderer_set_rootBone(MonoObject* self, MonoObject* bone)
{
    SkinOrThrow(self).SetRootBone(PPtr<Transform>(ScriptingObjectToObjectOf<Transform>(bone)));
}
int SkinnedMeshRenderer_get_quality(MonoObject* self)
{
    return SkinOrThrow(self).GetQuality();
}
void SkinnedMeshRenderer_set_quality(MonoObject* self, int quality)
{
    SkinOrThrow(self).SetQuality(quality);
}
MonoObject* SkinnedMeshRenderer_get_sharedMesh(MonoObject* self)
{
    // Wraps the mesh the renderer refers to; no copy is made in this body.
    return GetOrCreateScriptingWrapper(SkinOrThrow(self).GetMesh());
}
void SkinnedMeshRenderer_set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    SkinOrThrow(self).SetMesh(ScriptingObjectToObjectOf<Mesh>(mesh));
}
MonoBoolean SkinnedMeshRenderer_get_updateWhenOffscreen(MonoObject* self)
{
    return SkinOrThrow(self).GetUpdateWhenOffscreen() ? 1 : 0;
}
void SkinnedMeshRenderer_set_updateWhenOffscreen(MonoObject* self, MonoBoolean value)
{
    SkinOrThrow(self).SetUpdateWhenOffscreen(value != 0);
}
// The box goes back through the caller's address instead of as a return value. If the handle
// raises, the assignment is not reached and the caller's value stays as it was.
void SkinnedMeshRenderer_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
{
    *bounds = SkinOrThrow(self).GetLocalBounds();
}
void SkinnedMeshRenderer_INTERNAL_set_localBounds(MonoObject* self, const AABB* bounds)
{
    SkinOrThrow(self).SetLocalBounds(*bounds);
}
// Both handles have to be live here, unlike in set_sharedMesh, because BakeMesh takes the mesh by
// dereferencing it.
void SkinnedMeshRenderer_BakeMesh(MonoObject* self, MonoObject* mesh)
{
    // The renderer is resolved first, so when both handles are bad the exception is about the
    // renderer.
    SkinnedMeshRenderer& renderer = SkinOrThrow(self);
    renderer.BakeMesh(*ToNativeOrThrow<Mesh>(mesh));
}
float SkinnedMeshRenderer_GetBlendShapeWeight(MonoObject* self, int index)
{
    return SkinOrThrow(self).GetBlendShapeWeight(index);
}
void SkinnedMeshRenderer_SetBlendShapeWeight(MonoObject* self, int index, float weight)
{
    SkinOrThrow(self).SetBlendShapeWeight(index, weight);
}
} // namespace

// Has to stay in this file and below the bodies: they sit in an unnamed namespace, so no other
// source file can name them.
VELTO_DEFINE_ICALL_GROUP(RendererComponents)
