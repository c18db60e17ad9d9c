/*
 * Connects the canvas components to the engine's class registry and to managed code.
 * RegisterCanvasClasses attaches a description for each of four classes and hands two function
 * pointers to the canvas code, which can then reach scripts without dealing with Mono itself. Both
 * script calls look their method up by name each time they run, and do nothing while it is not
 * found.
 */
#include "Runtime/gui/canvas/CanvasClasses.h"

#include <mono/metadata/class.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/CanvasGroup.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "Runtime/gui/canvas/RectTransform.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace
{
// The engine module's static method, or null while the module (or that method) is not there.
MonoMethod* FindEngineMethod(const char* className, const char* methodName, int parameters)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager != nullptr ? manager->GetEngineClass(className, true) : nullptr;
    // The parameter count is part of the lookup: a managed method with the right name but another
    // count is not found, and the call is skipped.
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, parameters) : nullptr;
}

void SendReapplyDrivenProperties(RectTransform& rect)
{
    MonoMethod* method = FindEngineMethod("RectTransform", "SendReapplyDrivenProperties", 1);
    if (method == nullptr)
        return;
    MonoObject* wrapper = GetScriptingWrapperForReference(rect.GetInstanceID());
    // The array holds the wrapper itself, not its address, as Mono expects for a reference-type
    // parameter.
    void* arguments[1] = {wrapper};
    InvokeStaticRuntimeMethod(method, arguments, nullptr);
}
} // namespace

void InvokeSendWillRenderCanvases()
{
    if (MonoMethod* method = FindEngineMethod("Canvas", "SendWillRenderCanvases", 0))
        InvokeStaticRuntimeMethod(method, nullptr, nullptr);
}

void RegisterCanvasClasses()
{
    AttachBuiltClass(CanvasRenderer::GetClassIDStatic(), &DescribeBuiltClass<CanvasRenderer>);
    AttachBuiltClass(CanvasGroup::GetClassIDStatic(), &DescribeBuiltClass<CanvasGroup>);
    AttachBuiltClass(RectTransform::GetClassIDStatic(), &DescribeBuiltClass<RectTransform>);
    AttachBuiltClass(Canvas::GetClassIDStatic(), &DescribeBuiltClass<Canvas>);
    SetReapplyDrivenPropertiesFunction(&SendReapplyDrivenProperties);
    SetWillRenderCanvasesFunction(&InvokeSendWillRenderCanvases);
}
