// Bodies of VeltoEngine.LODGroup. A body raises before it creates anything with a destructor, or as
// its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
const int kLogModeWarning = 0x200;

// The renderer's instance id, 0 for a null element or one that no longer resolves to a renderer.
int RendererReference(MonoObject* wrapper)
{
    Renderer* renderer = ScriptingObjectToObjectOf<Renderer>(wrapper);
    return renderer != nullptr ? renderer->GetInstanceID() : 0;
}

LODGroup& GroupOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<LODGroup>(self);
}

void LODGroup_INTERNAL_get_localReferencePoint(MonoObject* self, Vector3f* value)
{
    *value = GroupOrThrow(self).GetLocalReferencePoint();
}
void LODGroup_INTERNAL_set_localReferencePoint(MonoObject* self, const Vector3f* value)
{
    GroupOrThrow(self).SetLocalReferencePoint(*value);
}
float LODGroup_get_size(MonoObject* self)
{
    return GroupOrThrow(self).GetSize();
}
void LODGroup_set_size(MonoObject* self, float size)
{
    GroupOrThrow(self).SetSize(size);
}
int LODGroup_get_lodCount(MonoObject* self)
{
    return GroupOrThrow(self).GetLODCount();
}
MonoBoolean LODGroup_get_enabled(MonoObject* self)
{
    return GroupOrThrow(self).GetEnabled() ? 1 : 0;
}
void LODGroup_set_enabled(MonoObject* self, MonoBoolean enabled)
{
    GroupOrThrow(self).SetEnabled(enabled != 0);
}
void LODGroup_RecalculateBounds(MonoObject* self)
{
    GroupOrThrow(self).RecalculateBounds();
}
void LODGroup_ForceLOD(MonoObject* self, int index)
{
    GroupOrThrow(self).ForceLOD(index);
}

// The record holds a reference: its fields are read one by one at the offsets the runtime gives.
void LODGroup_SetLODS(MonoObject* self, MonoArray* scriptLODs)
{
    LODGroup& group = GroupOrThrow(self);
    MonoClass* klass = GetScriptingEngineClass("LOD");
    MonoClassField* heightField =
        klass != nullptr ? mono_class_get_field_from_name(klass, "screenRelativeHeight") : nullptr;
    MonoClassField* renderersField =
        klass != nullptr ? mono_class_get_field_from_name(klass, "renderers") : nullptr;
    if (heightField == nullptr || renderersField == nullptr)
    {
        VELTO_LOG_ERROR("SetLODs: the LOD record does not match the engine");
        return;
    }
    int count = scriptLODs != nullptr ? ScriptingArrayLength(scriptLODs) : 0;
    if (count > kMaximumLODLevels)
    {
        char message[128];
        snprintf(message, sizeof(message),
                 "SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping",
                 int(kMaximumLODLevels));
        LogMessage(message, 0, "", __LINE__, kLogModeWarning);
        count = kMaximumLODLevels;
    }
    const int elementSize =
        count > 0 ? mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(scriptLODs)))
                  : 0;
    // A value type's field offsets count the boxed object's header.
    const int heightOffset = int(mono_field_get_offset(heightField)) - int(sizeof(MonoObject));
    const int renderersOffset = int(mono_field_get_offset(renderersField)) - int(sizeof(MonoObject));
    std::vector<LOD> lods(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const char* element =
            static_cast<const char*>(ScriptingArrayElementAddress(scriptLODs, i, elementSize));
        float height = *reinterpret_cast<const float*>(element + heightOffset);
        height = height > 0.0F ? (height < 1.0F ? height : 1.0F) : 0.0F;
        if (i > 0 && !(height < lods[size_t(i - 1)].screenRelativeHeight))
        {
            VELTO_LOG_ERROR(
                "SetLODs: Attempting to set LOD where the screen relative size is greater then or "
                "equal to a higher detail LOD level.");
            return;
        }
        lods[size_t(i)].screenRelativeHeight = height;
        MonoArray* renderers = *reinterpret_cast<MonoArray* const*>(element + renderersOffset);
        const int rendererCount = renderers != nullptr ? ScriptingArrayLength(renderers) : 0;
        for (int r = 0; r < rendererCount; ++r)
            lods[size_t(i)].renderers.push_back(
                RendererReference(GetScriptingArrayElement<MonoObject*>(renderers, r)));
    }
    group.SetLODs(lods);
    group.RecalculateBounds();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(LODGroup)
