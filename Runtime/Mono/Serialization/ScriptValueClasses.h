#pragma once
// The engine value classes scripts use as field types: AnimationCurve, Gradient, RectOffset and
// GUIStyle are thin managed objects whose first instance field points at a native value. Script
// field serialization copies that value into a temporary, transfers the temporary with its own
// native routine and copies back when the pass changes values.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Vector2.h"

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

// An object reference inside a style, typed by the referenced class's name.
struct StyleObjectReference
{
    int32_t instanceID = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferObjectReference(instanceID);
    }
};

struct GUIStyleState
{
    StyleObjectReference background;
    ColorRGBAf textColor;

    GUIStyleState() : textColor(0.0F, 0.0F, 0.0F, 1.0F) {}
    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

// The serialized fields of the GUI's native style.
struct GUIStyle
{
    enum
    {
        kStateCount = 8
    };
    std::string name;
    GUIStyleState states[kStateCount]; // normal, hover, active, focused, then the "on" four
    RectOffset border;
    RectOffset margin;
    RectOffset padding;
    RectOffset overflow;
    StyleObjectReference font;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t textClipping = 0;
    int32_t imagePosition = 0;
    Vector2f contentOffset;
    Vector2f clipOffset; // set by the text controls while they scroll; never serialized
    float fixedWidth = 0.0F;
    float fixedHeight = 0.0F;
    bool stretchWidth = true;
    bool stretchHeight = false;

    GUIStyle() : contentOffset(0.0F, 0.0F), clipOffset(0.0F, 0.0F) {}
    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // The 8 backgrounds, then the font, through the remap functor.
    template <class RemapTransfer> void RemapReferences(RemapTransfer& transfer);
};

template <class TransferFunction> void GUIStyle::Transfer(TransferFunction& transfer)
{
    static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",    "m_Active",
                                                         "m_Focused",  "m_OnNormal", "m_OnHover",
                                                         "m_OnActive", "m_OnFocused"};
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(states[i], kStateNames[i]);
    transfer.Transfer(border, "m_Border");
    transfer.Transfer(margin, "m_Margin");
    transfer.Transfer(padding, "m_Padding");
    transfer.Transfer(overflow, "m_Overflow");
    transfer.TransferWithTypeString(font, "m_Font", "PPtr<Font>");
    transfer.Transfer(fontSize, "m_FontSize");
    transfer.Transfer(fontStyle, "m_FontStyle");
    transfer.Transfer(alignment, "m_Alignment");
    transfer.Transfer(wordWrap, "m_WordWrap");
    transfer.Transfer(richText, "m_RichText");
    transfer.Align();
    transfer.Transfer(textClipping, "m_TextClipping");
    transfer.Transfer(imagePosition, "m_ImagePosition");
    transfer.Transfer(contentOffset, "m_ContentOffset", 0x200000);
    transfer.Transfer(fixedWidth, "m_FixedWidth");
    transfer.Transfer(fixedHeight, "m_FixedHeight");
    transfer.Transfer(stretchWidth, "m_StretchWidth");
    transfer.Transfer(stretchHeight, "m_StretchHeight");
    transfer.Align();
}

template <class RemapTransfer> void GUIStyle::RemapReferences(RemapTransfer& transfer)
{
    for (int i = 0; i < kStateCount; ++i)
        transfer.TransferObjectReference(states[i].background.instanceID);
    transfer.TransferObjectReference(font.instanceID);
}

// The native value behind a managed value-class object; null for null or an unset pointer.
void* GetScriptValueNativePointer(ScriptingObjectPtr object);

// Managed object to native value: a null slot gets a new constructed object in `slot` only (the
// field is not changed here); then the object's value is copied into `out`.
void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, AnimationCurve& out);
void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, GradientNEW& out);
void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, RectOffset& out);
void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, GUIStyle& out);
// Native value to managed object: a null slot gets a new constructed object; then the value is
// copied into the object's native value.
void NativeToScriptValue(ScriptingClassPtr klass, const AnimationCurve& value, ScriptingObjectPtr& slot);
void NativeToScriptValue(ScriptingClassPtr klass, const GradientNEW& value, ScriptingObjectPtr& slot);
void NativeToScriptValue(ScriptingClassPtr klass, const RectOffset& value, ScriptingObjectPtr& slot);
void NativeToScriptValue(ScriptingClassPtr klass, const GUIStyle& value, ScriptingObjectPtr& slot);

// UTF-8 text of the managed string; null or a failed conversion gives "".
void ScriptStringToNative(ScriptingStringPtr text, std::string& out);

// A new object of the class with its parameterless constructor run (exceptions logged).
ScriptingObjectPtr NewConstructedScriptObject(ScriptingClassPtr klass);

// Native values the managed value classes own, made and freed by their internal calls.
AnimationCurve* NewNativeScriptCurve();
GradientNEW* NewNativeScriptGradient();
RectOffset* NewNativeScriptRectOffset();
GUIStyle* NewNativeScriptGUIStyle();
void DeleteNativeScriptCurve(AnimationCurve* curve);
void DeleteNativeScriptGradient(GradientNEW* gradient);
void DeleteNativeScriptRectOffset(RectOffset* offset);
void DeleteNativeScriptGUIStyle(GUIStyle* style);
