// Bodies of VeltoEngine.Cursor (the script cursor record) and of the occlusion components
// VeltoEngine.OcclusionArea and VeltoEngine.OcclusionPortal: plain reads and writes.
#include <mono/metadata/object.h>

#include "Runtime/camera/OcclusionPortal.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/CursorSettings.h"
#include "Runtime/textures/Texture2D.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// A null texture restores the default cursor; the mode has no effect here.
void Cursor_INTERNAL_CALL_SetCursor(MonoObject* texture, const Vector2f* hotspot, int cursorMode)
{
    // A null result is a valid request here, so the raising lookup used by the occlusion bodies
    // below would not do.
    Texture2D* native = ScriptingObjectToObjectOf<Texture2D>(texture);
    // A missing hotspot counts as (0, 0).
    const float x = hotspot != nullptr ? hotspot->x : 0.0f;
    const float y = hotspot != nullptr ? hotspot->y : 0.0f;
    if (native == nullptr)
    {
        CursorManager::SetCursor(nullptr, x, y, cursorMode);
        return;
    }
    // The record lives on this stack frame, so the pointer passed below is good only for the
    // duration of the call.
    const CursorTexture record = {native->GetInstanceID(), int(native->GetTextureID())};
    CursorManager::SetCursor(&record, x, y, cursorMode);
}

void OcclusionArea_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    *value = ToNativeOrThrow<OcclusionArea>(self)->GetCenter();
}

// The handle is resolved on each call; a null or destroyed area raises before the value is stored.
void OcclusionArea_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
{
    ToNativeOrThrow<OcclusionArea>(self)->SetCenter(*value);
}

void OcclusionArea_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    *value = ToNativeOrThrow<OcclusionArea>(self)->GetSize();
}

// Forwards the size as given, with no check for negative components at this level.
void OcclusionArea_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    ToNativeOrThrow<OcclusionArea>(self)->SetSize(*value);
}

// Returns exactly 1 or 0, as the managed boolean is a byte.
MonoBoolean OcclusionPortal_get_open(MonoObject* self)
{
    return ToNativeOrThrow<OcclusionPortal>(self)->GetOpen() ? 1 : 0;
}

void OcclusionPortal_set_open(MonoObject* self, MonoBoolean open)
{
    // Any nonzero byte opens the portal, so 2 acts like 1.
    ToNativeOrThrow<OcclusionPortal>(self)->SetOpen(open != 0);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(SceneSettings)
