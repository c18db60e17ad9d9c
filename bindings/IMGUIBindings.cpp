// Bodies of the immediate-mode GUI's controls and skins for VeltoEngine.GUI and GUIUtility: the
// label, button and window logic is native; the script side passes rects, contents and styles.
#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/IMGUI/GUIScriptContent.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/math/Rect.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The native style behind a GUIStyle object, or a default one.
const GUIStyle& StyleOf(void* style)
{
    static const GUIStyle s_Default;
    return style != nullptr ? *static_cast<const GUIStyle*>(style) : s_Default;
}

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, void* style)
{
    GUIContent native;
    GUIContentFromScript(content, native);
    IMGUI::DoLabel(*position, native, StyleOf(style));
}

MonoBoolean GUI_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, void* style)
{
    GUIContent native;
    GUIContentFromScript(content, native);
    return IMGUI::DoButton(*position, native, StyleOf(style)) ? 1 : 0;
}

void GUI_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                                MonoObject* style, MonoObject* skin, MonoBoolean forceRect, Rectf* result)
{
    GUIContent native;
    GUIContentFromScript(title, native);
    const GUIStyle* nativeStyle =
        style != nullptr ? static_cast<const GUIStyle*>(GetScriptValueNativePointer(style)) : nullptr;
    *result = DoWindow(id, *clientRect, MakeScriptWindowDelegate(function, skin, style), native, nativeStyle,
                       forceRect != 0, false);
}

void GUI_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    DragWindow(*position);
}

MonoObject* GUIUtility_Internal_GetDefaultSkin()
{
    Object* skin = GetDefaultGUISkin();
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}

MonoObject* GUIUtility_Internal_GetBuiltinSkin(int slot)
{
    Object* skin = GetBuiltinGUISkin(slot);
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(IMGUI)
