/*
 * Turns script-side GUI objects into native ones: a content object's text, tooltip and image, and
 * a window function with its skin and style. The window function becomes a GUIWindowDelegate whose
 * data is a heap record of garbage collector handles. Invoke fetches the objects from the handles
 * at each call, and Release frees handles and record together, so the delegate must not be invoked
 * after its release.
 */
#include "Runtime/IMGUI/GUIScriptContent.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Object.h"
#include "Runtime/textures/Texture.h"

namespace
{
UTF16String StringField(MonoObject* object, MonoClassField* field)
{
    MonoString* text = nullptr;
    if (field != nullptr)
        mono_field_get_value(object, field, &text);
    if (text == nullptr)
        return UTF16String();
    // Passing the length keeps zero characters inside the string from ending it early.
    return UTF16String(reinterpret_cast<const uint16_t*>(mono_string_chars(text)), mono_string_length(text));
}

struct ScriptWindowFunction
{
    uint32_t function;
    uint32_t skin;
    uint32_t style;
};

uint32_t Hold(MonoObject* object)
{
    // The handle keeps the object alive without pinning it. The collector may still move it, so
    // the address must be fetched from the handle for each call; 0 stands for no object.
    return object != nullptr ? mono_gchandle_new(object, 0) : 0;
}

void Release(void* data)
{
    ScriptWindowFunction* held = static_cast<ScriptWindowFunction*>(data);
    for (uint32_t handle : {held->function, held->skin, held->style})
        if (handle != 0)
            mono_gchandle_free(handle);
    delete held;
}

// False when the function threw, an abort included: it may have left its groups open.
bool Invoke(GUIWindow& window, void* data)
{
    static MonoMethod* s_Call = nullptr;
    static MonoMethod* s_FromException = nullptr;
    if (s_Call == nullptr && GetMonoManagerIfExists() != nullptr)
    {
        s_Call = FindMethodInEngineNamespaces("GUI", "CallWindowDelegate");
        s_FromException = FindMethodInEngineNamespaces("GUIUtility", "EndGUIFromException");
    }
    if (s_Call == nullptr)
        return true;
    const ScriptWindowFunction* held = static_cast<const ScriptWindowFunction*>(data);
    auto target = [](uint32_t handle) { return handle != 0 ? mono_gchandle_get_target(handle) : nullptr; };
    int id = window.id;
    int forceRect = window.forceRect;
    float width = window.rect.width, height = window.rect.height;
    // Mono takes object arguments as the pointer itself and value arguments by address, hence the
    // locals, which must live through the call.
    void* arguments[7] = {target(held->function), &id, target(held->skin), &forceRect, &width, &height,
                          target(held->style)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(s_Call, nullptr, arguments, &exception);
    if (exception == nullptr)
        return true;
    void* handlerArguments[1] = {exception};
    MonoObject* handlerException = nullptr;
    MonoObject* handled =
        s_FromException != nullptr
            ? mono_runtime_invoke(s_FromException, nullptr, handlerArguments, &handlerException)
            : nullptr;
    // The order of the tests matters: the result is unboxed only when the handler did not throw
    // and returned something. In the other cases, or when it returns false, the original exception
    // is logged.
    if (handlerException != nullptr || handled == nullptr ||
        *static_cast<MonoBoolean*>(mono_object_unbox(handled)) == 0)
        LogScriptingException(exception);
    return false;
}
} // namespace

void GUIContentFromScript(MonoObject* content, GUIContent& out)
{
    // Cleared first, so a null content or a missing field leaves empty values and nothing from an
    // earlier use.
    out = GUIContent();
    if (content == nullptr)
    {
        LogMessage("GUIContent is null. Use GUIContent.none.", 0, "", __LINE__, 0x200);
        return;
    }
    MonoClass* klass = mono_object_get_class(content);
    out.text = StringField(content, mono_class_get_field_from_name(klass, "m_Text"));
    out.tooltip = StringField(content, mono_class_get_field_from_name(klass, "m_Tooltip"));
    MonoObject* image = nullptr;
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Image"))
        mono_field_get_value(content, field, &image);
    if (image != nullptr)
    {
        Object* native = ScriptingObjectCachedPtrOrNull(image);
        if (native == nullptr)
            native = Object::IDToPointer(ScriptingObjectInstanceID(image));
        // The cast turns a null or a non-texture object into null, which leaves the image unset.
        if (dynamic_cast<Texture*>(native) != nullptr)
            out.image = native->GetInstanceID();
    }
}

GUIWindowDelegate MakeScriptWindowDelegate(MonoObject* function, MonoObject* skin, MonoObject* style)
{
    GUIWindowDelegate made;
    if (function == nullptr)
        return made;
    ScriptWindowFunction* held = new ScriptWindowFunction{Hold(function), Hold(skin), Hold(style)};
    made.invoke = &Invoke;
    made.release = &Release;
    made.data = held;
    return made;
}
