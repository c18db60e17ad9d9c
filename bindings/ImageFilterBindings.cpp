// Bodies of the blits of VeltoEngine.Graphics and the cube-map renders of VeltoEngine.Camera. A
// null material is an error in the log, never an exception.
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/RenderTexture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
void Graphics_Internal_BlitMaterial(MonoObject* source, MonoObject* destination, MonoObject* material,
                                    int pass, MonoBoolean setTarget)
{
    Velto::Material* native = ScriptingObjectToObjectOf<Velto::Material>(material);
    if (native == nullptr)
    {
        VELTO_LOG_ERROR("Graphics.Blit: material is null");
        return;
    }
    BlitWithMaterial(ScriptingObjectToObjectOf<Texture>(source),
                     ScriptingObjectToObjectOf<RenderTexture>(destination), native, pass, setTarget != 0);
}

void Graphics_Internal_BlitMultiTap(MonoObject* source, MonoObject* destination, MonoObject* material,
                                    MonoArray* offsets)
{
    Velto::Material* native = ScriptingObjectToObjectOf<Velto::Material>(material);
    if (native == nullptr)
    {
        VELTO_LOG_ERROR("Graphics.BlitMultiTap: material is null");
        return;
    }
    const int count = offsets != nullptr ? int(mono_array_length(offsets)) : 0;
    DynamicArray<Vector2f> taps(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
        taps.PushBack(GetScriptingArrayElement<Vector2f>(offsets, i));
    BlitMultiTap(ScriptingObjectToObjectOf<Texture>(source),
                 ScriptingObjectToObjectOf<RenderTexture>(destination), native, count, taps.Data());
}

void Graphics_Blit(MonoObject* source, MonoObject* destination)
{
    BlitWithCopyShader(ScriptingObjectToObjectOf<Texture>(source),
                       ScriptingObjectToObjectOf<RenderTexture>(destination));
}

MonoBoolean Camera_Internal_RenderToCubemapRT(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    Camera& camera = *ToNativeOrThrow<Camera>(self);
    return camera.RenderToCubemap(ScriptingObjectToObjectOf<RenderTexture>(cubemap), faceMask) ? 1 : 0;
}

MonoBoolean Camera_Internal_RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    Camera& camera = *ToNativeOrThrow<Camera>(self);
    return camera.RenderToCubemap(ScriptingObjectToObjectOf<Cubemap>(cubemap), faceMask) ? 1 : 0;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(ImageFilters)
