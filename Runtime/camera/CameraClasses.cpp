#include "Runtime/camera/CameraClasses.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/objects/RegisteredClasses.h"

void RegisterCameraClasses()
{
    AttachBuiltClass(Camera::GetClassIDStatic(), &DescribeBuiltClass<Camera>);
    AttachBuiltClass(GraphicsSettings::GetClassIDStatic(), &DescribeBuiltClass<GraphicsSettings>);
}
