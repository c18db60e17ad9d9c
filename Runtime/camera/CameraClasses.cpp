/*
 * Connects the camera library to the class table and to script behaviours. RegisterCameraClasses
 * installs a pair of hooks through which a MonoBehaviour can put itself into, or take itself out
 * of, the image filters of the Camera on its own game object, then attaches a class description
 * per class ID. Once added, a filter runs through a plain function pointer that casts the stored
 * component back to MonoBehaviour and calls its RenderImageFilter.
 */
#include "Runtime/camera/CameraClasses.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/effects/GrabTextures.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/lighting/Halo.h"
#include "Runtime/camera/lighting/LensFlare.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightProbes.h"
#include "Runtime/camera/OcclusionPortal.h"
#include "Runtime/camera/lighting/Projector.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/Skybox.h"
#include "Runtime/camera/SceneSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace
{
void RenderScriptImageFilter(Velto::Component* behaviour, RenderTexture* source, RenderTexture* destination)
{
    // The cast is unchecked: it holds because AddScriptImageFilter, which pairs this function with
    // a component, takes a MonoBehaviour.
    static_cast<MonoBehaviour*>(behaviour)->RenderImageFilter(source, destination);
}

// Looks on the behaviour's own game object only, and gives null when there is no game object or no
// Camera on it; both callers then do nothing. The lookup asks for the exact class, not for classes
// derived from Camera.
Camera* CameraOf(MonoBehaviour& behaviour)
{
    Velto::GameObject* gameObject = behaviour.GetGameObject();
    return gameObject != nullptr
               ? static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()))
               : nullptr;
}

void AddScriptImageFilter(MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque)
{
    if (Camera* camera = CameraOf(behaviour))
        camera->AddImageFilter(
            ImageFilter{&behaviour, &RenderScriptImageFilter, transformsToLDR, afterOpaque});
}

void RemoveScriptImageFilter(MonoBehaviour& behaviour)
{
    // Names the filter by the same behaviour and function pointer as the add. The two flags are
    // passed as false whatever the add gave, so they cannot tell filters apart here.
    if (Camera* camera = CameraOf(behaviour))
        camera->RemoveImageFilter(ImageFilter{&behaviour, &RenderScriptImageFilter, false, false});
}
} // namespace

void RegisterCameraClasses()
{
    MonoBehaviourImageFilterHooks filterHooks;
    filterHooks.addImageFilter = &AddScriptImageFilter;
    filterHooks.removeImageFilter = &RemoveScriptImageFilter;
    SetMonoBehaviourImageFilterHooks(filterHooks);
    AttachBuiltClass(Camera::GetClassIDStatic(), &DescribeBuiltClass<Camera>);
    AttachBuiltClass(GraphicsSettings::GetClassIDStatic(), &DescribeBuiltClass<GraphicsSettings>);
    AttachBuiltClass(SceneSettings::GetClassIDStatic(), &DescribeBuiltClass<SceneSettings>);
    AttachBuiltClass(OcclusionPortal::GetClassIDStatic(), &DescribeBuiltClass<OcclusionPortal>);
    AttachBuiltClass(OcclusionArea::GetClassIDStatic(), &DescribeBuiltClass<OcclusionArea>);
    AttachBuiltClass(LODGroup::GetClassIDStatic(), &DescribeBuiltClass<LODGroup>);
    AttachBuiltClass(RenderSettings::GetClassIDStatic(), &DescribeBuiltClass<RenderSettings>);
    AttachBuiltClass(Skybox::GetClassIDStatic(), &DescribeBuiltClass<Skybox>);
    AttachBuiltClass(Projector::GetClassIDStatic(), &DescribeBuiltClass<Projector>);
    InstallRendererSceneHooks();
    InstallGrabPassHooks();
    AttachBuiltClass(Light::GetClassIDStatic(), &DescribeBuiltClass<Light>);
    AttachBuiltClass(LightProbes::GetClassIDStatic(), &DescribeBuiltClass<LightProbes>);
    AttachBuiltClass(HaloManager::GetClassIDStatic(), &DescribeBuiltClass<HaloManager>);
    AttachBuiltClass(Halo::GetClassIDStatic(), &DescribeBuiltClass<Halo>);
    AttachBuiltClass(HaloLayer::GetClassIDStatic(), &DescribeBuiltClass<HaloLayer>);
    AttachBuiltClass(Flare::GetClassIDStatic(), &DescribeBuiltClass<Flare>);
    AttachBuiltClass(LensFlare::GetClassIDStatic(), &DescribeBuiltClass<LensFlare>);
    AttachBuiltClass(FlareLayer::GetClassIDStatic(), &DescribeBuiltClass<FlareLayer>);
}
