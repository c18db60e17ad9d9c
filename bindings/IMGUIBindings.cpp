// Bodies of the immediate-mode GUI for VeltoEngine.GUI, GUILayoutUtility, GUIUtility, GUIClip and
// GUISettings: the GUI state's colours, flags, ids and tooltips, the controls, windows, the clip
// stack and the built-in skin. The control logic is native; scripts pass rects, contents and
// styles.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIScriptContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/shaders/Material.h"
#include "bindings/BindingRegistration.h"
#include "bindings/GUIStyleBindings.h"

namespace
{
// The native style an intptr argument names (checked: reflection reaches these bodies with any
// value), or a default one for null.
const GUIStyle& StyleOf(void* style)
{
    // Built at the first call and kept for the life of the process, so the reference returned for
    // a null style stays valid after this function ends. It is const because all such callers
    // share it.
    static const GUIStyle s_Default;
    const GUIStyle* checkedStyle = CheckedScriptStyle(style);
    return checkedStyle != nullptr ? *checkedStyle : s_Default;
}

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, void* style)
{
    // The script's content is copied into a native object that lives for this one call; nothing
    // here holds on to the managed one.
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

// The style arrives as a managed object here and not as a pointer, so StyleOf is not used. The
// script's function, skin and style are bundled into a delegate for the window, and the rect
// DoWindow returns goes back through result. The last flag is false, where the modal variant
// passes true.
void GUI_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                                MonoObject* style, MonoObject* skin, MonoBoolean forceRect, Rectf* result)
{
    GUIContent native;
    GUIContentFromScript(title, native);
    // A null style stays null and is passed on that way; there is no fallback to a default style
    // as there is for the controls.
    const GUIStyle* nativeStyle =
        style != nullptr ? static_cast<const GUIStyle*>(GetScriptValueNativePointer(style)) : nullptr;
    *result = DoWindow(id, *clientRect, MakeScriptWindowDelegate(function, skin, style), native, nativeStyle,
                       forceRect != 0, false);
}

void GUI_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    DragWindow(*position);
}

// Every skin mode gets the game skin.
MonoObject* GUIUtility_Internal_GetDefaultSkin(int)
{
    // The mode argument is ignored. Without a skin the script receives null and no wrapper is
    // asked for.
    Object* skin = GetDefaultGUISkin();
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}

MonoObject* GUIUtility_Internal_GetBuiltinSkin(int slot)
{
    // The slot goes on unchanged, and a slot that yields no skin comes back to the script as null.
    Object* skin = GetBuiltinGUISkin(slot);
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}

// ---- GUI state

void GUI_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = GetGUIState().color;
}
void GUI_INTERNAL_set_color(const ColorRGBAf* value)
{
    // Stored exactly as given, with no clamping, in the GUI state that the matching getter reads.
    GetGUIState().color = *value;
}
void GUI_INTERNAL_get_backgroundColor(ColorRGBAf* value)
{
    *value = GetGUIState().backgroundColor;
}
void GUI_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    GetGUIState().backgroundColor = *value;
}
void GUI_INTERNAL_get_contentColor(ColorRGBAf* value)
{
    *value = GetGUIState().contentColor;
}
void GUI_INTERNAL_set_contentColor(const ColorRGBAf* value)
{
    GetGUIState().contentColor = *value;
}
MonoBoolean GUI_get_changed()
{
    return GetGUIState().changed != 0 ? 1 : 0;
}
void GUI_set_changed(MonoBoolean value)
{
    // Any nonzero byte is stored as 1, and the getter reduces the value the same way, so scripts
    // see a plain 0 or 1.
    GetGUIState().changed = value != 0 ? 1 : 0;
}
MonoBoolean GUI_get_enabled()
{
    return GetGUIState().enabled != 0 ? 1 : 0;
}
void GUI_set_enabled(MonoBoolean value)
{
    GetGUIState().enabled = value != 0 ? 1 : 0;
}

MonoString* TooltipString(const UTF16String* text)
{
    // Null and empty text both reach the script as a null string, so its side has one case to test
    // for.
    if (text == nullptr || text->length == 0)
        return nullptr;
    // Mono expects the length in UTF-16 code units, not characters: a symbol outside the basic
    // plane counts as 2.
    return mono_string_new_utf16(mono_domain_get(), text->text, text->length);
}

MonoString* GUI_Internal_GetTooltip()
{
    return TooltipString(GetGUIState().GetTooltip());
}

void GUI_Internal_SetTooltip(MonoString* text)
{
    // The managed string goes through UTF-8 on its way to UTF-16, since the tooltip is built from
    // a C string; utf8 must therefore live until that is done.
    std::string utf8;
    ScriptStringToNative(text, utf8);
    const UTF16String tooltip(utf8.c_str());
    GUIState& state = GetGUIState();
    // Both tooltips are written, so text set by a script replaces whatever the mouse or the
    // keyboard focus had put there.
    state.SetMouseTooltip(tooltip);
    state.SetKeyboardTooltip(tooltip);
}

MonoString* GUI_Internal_GetMouseTooltip()
{
    // Asks for the mouse tooltip alone, whereas GUI_Internal_GetTooltip leaves the choice to the
    // GUI state.
    return TooltipString(GetGUIState().GetMouseTooltip());
}

int GUI_get_depth()
{
    return GetGUIState().depth;
}
void GUI_set_depth(int depth)
{
    GetGUIState().depth = depth;
}

void GUI_InitializeGUIClipTexture()
{
    InitializeGUIClipTexture();
}

MonoObject* GUI_get_blendMaterial()
{
    return GetScriptingWrapper(GetGUIBlendMaterial());
}

MonoObject* GUI_get_blitMaterial()
{
    return GetScriptingWrapper(GetGUIBlitMaterial());
}

void GUI_SetNextControlName(MonoString* name)
{
    std::string utf8;
    ScriptStringToNative(name, utf8);
    // Has to run before the control it names, as the name is meant for the next one. FocusControl
    // and GetNameOfFocusedControl then work with such names instead of ids.
    GetGUIState().SetNextControlName(utf8.c_str());
}

MonoString* GUI_GetNameOfFocusedControl()
{
    return ScriptingStringNewFromStdString(GetGUIState().GetNameOfFocusedControl());
}

void GUI_FocusControl(MonoString* name)
{
    std::string utf8;
    ScriptStringToNative(name, utf8);
    GetGUIState().FocusControl(utf8.c_str());
}

// The caller supplies the control id, which DoButton does not ask for. The current value comes in
// and the resulting one is returned; this body stores neither, so the script has to keep the
// result and pass it in next time.
MonoBoolean GUI_INTERNAL_CALL_DoToggle(const Rectf* position, int id, MonoBoolean value, MonoObject* content,
                                       void* style)
{
    const GUIStyle& checkedStyle = StyleOf(style);
    GUIContent native;
    GUIContentFromScript(content, native);
    return IMGUI::DoToggle(*position, id, value != 0, native, checkedStyle) ? 1 : 0;
}

MonoBoolean GUI_get_usePageScrollbars()
{
    // A fixed answer: scrollbars page in this player, and there is no setter here to change that.
    return 1;
}

// Does nothing, but the body must exist so that the script method has something to bind to.
void GUI_InternalRepaintEditorWindow() {}

// Differs from DoWindow in two ways: the rect comes back as the return value, and both closing
// flags are fixed to true, so a script cannot choose forceRect.
Rectf GUI_INTERNAL_CALL_DoModalWindow(int id, const Rectf* clientRect, MonoObject* function,
                                      MonoObject* title, MonoObject* style, MonoObject* skin)
{
    GUIContent native;
    GUIContentFromScript(title, native);
    const GUIStyle* nativeStyle =
        style != nullptr ? static_cast<const GUIStyle*>(GetScriptValueNativePointer(style)) : nullptr;
    return DoWindow(id, *clientRect, MakeScriptWindowDelegate(function, skin, style), native, nativeStyle,
                    true, true);
}

void GUI_BringWindowToFront(int id)
{
    BringWindowToFront(id);
}
void GUI_BringWindowToBack(int id)
{
    BringWindowToBack(id);
}
void GUI_FocusWindow(int id)
{
    FocusWindow(id);
}
void GUI_UnfocusWindow()
{
    // Focus is cleared by focusing id -1, so that number is not free for a window of the script's
    // own.
    FocusWindow(-1);
}
void GUI_Internal_BeginWindows()
{
    // Opens the pass that GUI_Internal_EndWindows closes; the flags on both sides are fixed here
    // and out of a script's reach.
    BeginWindows(false, true);
}
void GUI_Internal_EndWindows()
{
    EndWindows(true);
}

// ---- GUILayoutUtility

Rectf GUILayoutUtility_Internal_GetWindowRect(int id)
{
    return GetWindowRect(id);
}
void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int id, const Rectf* rect)
{
    MoveWindow(id, *rect);
}
Rectf GUILayoutUtility_GetWindowsBounds()
{
    return GetWindowsBounds();
}

// ---- GUIUtility

int GUIUtility_GetControlID(int hint, int focus)
{
    // The plain form passes the hint and focus kind; the variant below adds the control's rect,
    // and the permanent form takes no arguments.
    return GetGUIState().GetControlID(hint, focus);
}
int GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focus, const Rectf* rect)
{
    return GetGUIState().GetControlID(hint, focus, *rect);
}
int GUIUtility_GetPermanentControlID()
{
    return GetGUIState().GetPermanentControlID();
}
int GUIUtility_Internal_GetHotControl()
{
    return GetGUIState().GetHotControl();
}
void GUIUtility_Internal_SetHotControl(int id)
{
    // The hot control goes through methods of the state, while the keyboard control below is a
    // plain field that is read and written directly.
    GetGUIState().SetHotControl(id);
}
void GUIUtility_UpdateUndoName() {}
int GUIUtility_get_keyboardControl()
{
    return GetGUIState().keyboardControl;
}
void GUIUtility_set_keyboardControl(int id)
{
    GetGUIState().keyboardControl = id;
}
void GUIUtility_SetDidGUIWindowsEatLastEvent(MonoBoolean value)
{
    // This flag belongs to the GUI manager and not to the GUI state that most of these bodies use.
    GetGUIManager().SetDidGUIWindowsEatLastEvent(value != 0);
}
void GUIUtility_Internal_ExitGUI() {}
int GUIUtility_Internal_GetGUIDepth()
{
    // Read only from here: scripts can see how deeply GUI calls are nested but have no setter for
    // it.
    return GetGUIState().onGUIDepth;
}
MonoBoolean GUIUtility_get_mouseUsed()
{
    return GetGUIState().mouseUsed != 0 ? 1 : 0;
}
void GUIUtility_set_mouseUsed(MonoBoolean value)
{
    GetGUIState().mouseUsed = value != 0 ? 1 : 0;
}
MonoBoolean GUIUtility_get_hasModalWindow()
{
    return HasModalWindow() ? 1 : 0;
}
MonoBoolean GUIUtility_get_textFieldInput()
{
    const InputManager* input = GetInputManagerPtr();
    // Without an input manager the answer is false, and the setter below drops its value, so
    // neither depends on one being there.
    return input != nullptr && input->GetTextFieldInput() ? 1 : 0;
}
void GUIUtility_set_textFieldInput(MonoBoolean value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value != 0);
}

// ---- GUIClip

void GUIClip_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset,
                                const Vector2f* renderOffset, MonoBoolean resetOffset)
{
    // State is fetched once, so the stack and the event come from the same place. Push, Pop,
    // Reapply and SetMatrix are given the current event as well; the queries below read the stack
    // without it.
    GUIState& state = GetGUIState();
    state.clipStack.Push(state.GetEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}
void GUIClip_Pop()
{
    GUIState& state = GetGUIState();
    // Undoes the latest push, so scripts have to keep the two calls balanced.
    state.clipStack.Pop(state.GetEvent());
}
Rectf GUIClip_GetTopRect()
{
    return GetGUIState().clipStack.GetTopRect();
}
MonoBoolean GUIClip_get_enabled()
{
    return GetGUIState().clipStack.IsEnabled() ? 1 : 0;
}
// The argument is input and output at once: the caller's point is overwritten with the converted
// one. The rect variant and the two Clip bodies, which convert the other way, work in place too.
void GUIClip_INTERNAL_CALL_Unclip_Vector2(Vector2f* point)
{
    *point = GetGUIState().clipStack.Unclip(*point);
}
Rectf GUIClip_get_topmostRect()
{
    return GetGUIState().clipStack.GetTopmostRect();
}
void GUIClip_INTERNAL_CALL_Unclip_Rect(Rectf* rect)
{
    *rect = GetGUIState().clipStack.Unclip(*rect);
}
void GUIClip_INTERNAL_CALL_Clip_Vector2(Vector2f* point)
{
    *point = GetGUIState().clipStack.Clip(*point);
}
void GUIClip_INTERNAL_CALL_Internal_Clip_Rect(Rectf* rect)
{
    *rect = GetGUIState().clipStack.Clip(*rect);
}
void GUIClip_Reapply()
{
    GUIState& state = GetGUIState();
    // Applies the clip stack again for the event current at this moment, without adding or
    // removing an entry.
    state.clipStack.Reapply(state.GetEvent());
}
Matrix4x4f GUIClip_GetMatrix()
{
    return GetGUIState().clipStack.GetMatrix();
}
void GUIClip_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    GUIState& state = GetGUIState();
    // The matrix is kept with the clip stack, so it is set through the stack and together with the
    // event; GUIClip_GetMatrix reads it from there.
    state.clipStack.SetMatrix(state.GetEvent(), *matrix);
}
Rectf GUIClip_get_visibleRect()
{
    return GetGUIState().clipStack.GetVisibleRect();
}
void GUIClip_Internal_GetAbsoluteMousePosition(Vector2f* result)
{
    *result = GetGUIState().clipStack.GetAbsoluteMousePosition();
}

// ---- GUISettings

float GUISettings_Internal_GetCursorFlashSpeed()
{
    // A constant, with no setting behind it in this body.
    return 2.0F;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(IMGUI)
