#include "Runtime/camera/CameraClasses.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/Light.h"
#include "Runtime/camera/OcclusionPortal.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/Skybox.h"
#include "Runtime/camera/SceneSettings.h"
#include "Runtime/objects/RegisteredClasses.h"

void RegisterCameraClasses()
{
    AttachBuiltClass(Camera::GetClassIDStatic(), &DescribeBuiltClass<Camera>);
    AttachBuiltClass(GraphicsSettings::GetClassIDStatic(), &DescribeBuiltClass<GraphicsSettings>);
    AttachBuiltClass(SceneSettings::GetClassIDStatic(), &DescribeBuiltClass<SceneSettings>);
    AttachBuiltClass(OcclusionPortal::GetClassIDStatic(), &DescribeBuiltClass<OcclusionPortal>);
    AttachBuiltClass(OcclusionArea::GetClassIDStatic(), &DescribeBuiltClass<OcclusionArea>);
    AttachBuiltClass(LODGroup::GetClassIDStatic(), &DescribeBuiltClass<LODGroup>);
    AttachBuiltClass(RenderSettings::GetClassIDStatic(), &DescribeBuiltClass<RenderSettings>);
    AttachBuiltClass(Skybox::GetClassIDStatic(), &DescribeBuiltClass<Skybox>);
    InstallRendererSceneHooks();
    AttachBuiltClass(Light::GetClassIDStatic(), &DescribeBuiltClass<Light>);
}
