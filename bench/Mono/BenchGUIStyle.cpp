/*
 * Has script make the style, then keeps the object, its native record and a GC handle together,
 * all set or none.
 */
#include "bench/Mono/BenchGUIStyle.h"

#include <mono/metadata/object.h>

#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/objects/Object.h"
#include "bench/Mono/BehaviourBenchScripting.h"

BenchGUIStyle::BenchGUIStyle()
{
    MonoObject* style = CallScriptApiLoop("GUILabelLoops", "MakeStyle", nullptr, 0);
    const GUIStyle* native =
        style != nullptr ? static_cast<const GUIStyle*>(GetScriptValueNativePointer(style)) : nullptr;
    if (native == nullptr)
        return;
    m_Style = style;
    m_Native = native;
    m_Handle = mono_gchandle_new(style, 0);
}

BenchGUIStyle::~BenchGUIStyle()
{
    if (m_Style == nullptr)
        return;
    // The background's ID is read from the native record while the handle still keeps the style,
    // which owns that record, alive.
    DestroyObjectByInstanceID(m_Native->states[0].background.instanceID);
    mono_gchandle_free(m_Handle);
}
