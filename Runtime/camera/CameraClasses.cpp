#include "Runtime/camera/CameraClasses.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/Halo.h"
#include "Runtime/camera/LensFlare.h"
#include "Runtime/camera/Light.h"
#include "Runtime/camera/LightProbes.h"
#include "Runtime/camera/OcclusionPortal.h"
#include "Runtime/camera/Projector.h"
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
    AttachBuiltClass(Projector::GetClassIDStatic(), &DescribeBuiltClass<Projector>);
    InstallRendererSceneHooks();
    AttachBuiltClass(Light::GetClassIDStatic(), &DescribeBuiltClass<Light>);
    AttachBuiltClass(LightProbes::GetClassIDStatic(), &DescribeBuiltClass<LightProbes>);
    AttachBuiltClass(HaloManager::GetClassIDStatic(), &DescribeBuiltClass<HaloManager>);
    AttachBuiltClass(Halo::GetClassIDStatic(), &DescribeBuiltClass<Halo>);
    AttachBuiltClass(HaloLayer::GetClassIDStatic(), &DescribeBuiltClass<HaloLayer>);
    AttachBuiltClass(Flare::GetClassIDStatic(), &DescribeBuiltClass<Flare>);
    AttachBuiltClass(LensFlare::GetClassIDStatic(), &DescribeBuiltClass<LensFlare>);
    AttachBuiltClass(FlareLayer::GetClassIDStatic(), &DescribeBuiltClass<FlareLayer>);
}
