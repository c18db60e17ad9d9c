/*
 * Attaches the four GUI classes to their descriptions, then connects drawing and text caching to
 * the camera and font code, and ends with the canvas classes.
 */
#include "Runtime/gui/GUIClasses.h"

#include "Runtime/camera/Camera.h"
#include "Runtime/gui/GUIElement.h"
#include "Runtime/gui/GUIText.h"
#include "Runtime/gui/GUITexture.h"
#include "Runtime/gui/canvas/CanvasClasses.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/text/TextMeshGenerator.h"

void RegisterGUIClasses()
{
    AttachBuiltClass(GUIElement::GetClassIDStatic(), &DescribeBuiltClass<GUIElement>);
    AttachBuiltClass(GUILayer::GetClassIDStatic(), &DescribeBuiltClass<GUILayer>);
    AttachBuiltClass(GUITexture::GetClassIDStatic(), &DescribeBuiltClass<GUITexture>);
    AttachBuiltClass(GUIText::GetClassIDStatic(), &DescribeBuiltClass<GUIText>);
    // Static, so the address handed over stays valid after this function returns.
    static const CameraRenderHooks s_Hooks = {nullptr, nullptr, nullptr, &RenderCameraGUILayer};
    AddCameraRenderHooks(&s_Hooks);
    RegisterTextMeshCache();
    RegisterCanvasClasses();
}
