// Bodies of VeltoEngine.Event: each managed event owns one native input event record made by
// Init or InitCopy. Addresses that come in from script (InitPtr, Internal_SetNativeEvent) are
// accepted only for records the GUI or an Init made, and a record that is released stops being the
// GUI's current event first.
#include <mono/metadata/object.h>

#include <cstring>
#include <string>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/input/InputEvent.h"
#include "bindings/BindingRegistration.h"
#include "bindings/ScriptValueBindings.h"

namespace
{
// This struct is laid over the managed Event object, so the native pointer has to be that class's
// first instance field, directly after the Mono object header. Adding a managed field before it
// would make these bodies read the wrong memory.
struct EventHandle
{
    MonoObject header;
    InputEvent* native;
};

// Gives null both for a null managed reference and for an event that holds no record, so callers
// need only one test.
InputEvent* NativeOf(MonoObject* self)
{
    return self != nullptr ? reinterpret_cast<EventHandle*>(self)->native : nullptr;
}

// Bodies that need a record call this before doing anything else. The raise has to leave the
// function, because the line after it dereferences the pointer.
InputEvent& EventOrThrow(MonoObject* self)
{
    InputEvent* event = NativeOf(self);
    if (event == nullptr)
        RaiseNullReferenceException("GetRef");
    return *event;
}

// Main thread (the drain runs there): the GUI falls back to its own event before the record goes.
void ReleaseEvent(void* native)
{
    InputEvent* event = static_cast<InputEvent*>(native);
    // The GUI may not exist, in which case nothing can refer to the record. The comparison is by
    // address, so releasing an event that is not current leaves the GUI's current event alone.
    if (GUIState* state = GetGUIStatePtr())
        if (&state->GetEvent() == event)
            state->SetOwnEventCurrent();
    delete event;
}

void Event_Init(MonoObject* self)
{
    AdoptScriptRecord(self, new InputEvent(), kScriptRecordEvent);
}

void Event_Cleanup(MonoObject* self)
{
    ReleaseScriptRecord(self, kScriptRecordEvent, &ReleaseEvent);
}

void Event_InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is resolved before the allocation, so a null or empty source raises without
    // leaving a new record behind.
    const InputEvent& source = EventOrThrow(other);
    AdoptScriptRecord(self, new InputEvent(source), kScriptRecordEvent);
}

// Only the GUI's own event can be adopted by address; the managed object never frees it.
void Event_InitPtr(MonoObject* self, void* pointer)
{
    if (self == nullptr)
        return;
    // A null address passes without a log entry and leaves the event without a record. Any other
    // address than the GUI's own event is logged and turned into null, so later calls on this
    // event raise instead of reading through it.
    GUIState* state = GetGUIStatePtr();
    if (pointer != nullptr && (state == nullptr || pointer != &state->GetOwnEvent()))
    {
        VELTO_LOG_ERROR("Event: the address given is not an event record");
        pointer = nullptr;
    }
    reinterpret_cast<EventHandle*>(self)->native = static_cast<InputEvent*>(pointer);
}

// The stored type, without the filtering against GUI state that Event_get_type applies.
int Event_get_rawType(MonoObject* self)
{
    return int(EventOrThrow(self).type);
}

// The result depends on the current GUI state as well as on the record, so it can differ from the
// raw type while the record itself stays unchanged.
int Event_get_type(MonoObject* self)
{
    const InputEvent& event = EventOrThrow(self);
    return GetFilteredEventType(GetGUIState(), event);
}

void Event_set_type(MonoObject* self, int type)
{
    EventOrThrow(self).type = uint32_t(type);
}

// Like Event_get_type, but the answer is worked out for one control ID.
int Event_GetTypeForControl(MonoObject* self, int controlID)
{
    const InputEvent& event = EventOrThrow(self);
    return GetTypeForControl(GetGUIState(), event, controlID);
}

void Event_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    InputEvent& event = EventOrThrow(self);
    event.mousePosition.x = value->x;
    event.mousePosition.y = value->y;
}

void Event_Internal_GetMousePosition(MonoObject* self, Vector2f* value)
{
    const InputEvent& event = EventOrThrow(self);
    *value = Vector2f(event.mousePosition.x, event.mousePosition.y);
}

void Event_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    InputEvent& event = EventOrThrow(self);
    event.delta.x = value->x;
    event.delta.y = value->y;
}

void Event_Internal_GetMouseDelta(MonoObject* self, Vector2f* value)
{
    const InputEvent& event = EventOrThrow(self);
    *value = Vector2f(event.delta.x, event.delta.y);
}

// Defines a getter and setter pair for one record field. Type is what script sees and Stored is
// what the record keeps, so the setter narrows where they differ: a keyCode of 65601 is stored in
// 16 bits as 65.
#define VELTO_EVENT_FIELD(Name, member, Type, Stored)                                                        \
    Type Event_get_##Name(MonoObject* self)                                                                  \
    {                                                                                                        \
        return Type(EventOrThrow(self).member);                                                              \
    }                                                                                                        \
    void Event_set_##Name(MonoObject* self, Type value)                                                      \
    {                                                                                                        \
        EventOrThrow(self).member = Stored(value);                                                           \
    }
VELTO_EVENT_FIELD(button, button, int, int32_t)
VELTO_EVENT_FIELD(modifiers, modifiers, int, int32_t)
VELTO_EVENT_FIELD(pressure, pressure, float, float)
VELTO_EVENT_FIELD(clickCount, clickCount, int, int32_t)
VELTO_EVENT_FIELD(character, character, uint16_t, uint16_t)
VELTO_EVENT_FIELD(keyCode, keyCode, int, uint16_t)
#undef VELTO_EVENT_FIELD

MonoString* Event_get_commandName(MonoObject* self)
{
    const InputEvent& event = EventOrThrow(self);
    // A record without a command name reads as an empty string, so script never has to handle null
    // here.
    return ScriptingStringNewOrEmpty(event.commandName != nullptr ? event.commandName : "");
}

void Event_set_commandName(MonoObject* self, MonoString* name)
{
    InputEvent& event = EventOrThrow(self);
    // Null is passed on as null, while an empty string goes through the conversion below and
    // arrives as a non-null empty name.
    if (name == nullptr)
    {
        event.SetCommandName(nullptr);
        return;
    }
    std::string utf8;
    ScriptStringToNative(name, utf8);
    event.SetCommandName(utf8.c_str());
}

// Makes a record the GUI's current event. Null and the GUI's own event both select the own event.
// Another address must be found among the records that script events own before it is
// dereferenced; otherwise the current event stays as it was.
void Event_Internal_SetNativeEvent(void* pointer)
{
    GUIState& state = GetGUIState();
    if (pointer == nullptr || pointer == &state.GetOwnEvent())
    {
        state.SetOwnEventCurrent();
        return;
    }
    if (!IsOwnedScriptRecord(pointer, kScriptRecordEvent))
    {
        VELTO_LOG_ERROR("Event: the address given is not an event record");
        return;
    }
    state.SetEvent(*static_cast<InputEvent*>(pointer));
}

// Only the type is overwritten, so position, key and the other fields remain readable after the
// event is used.
void Event_Use(MonoObject* self)
{
    EventOrThrow(self).type = kInputEventUsed;
}

MonoBoolean Event_PopEvent(MonoObject* target)
{
    // The queue writes into the target's existing record, so the target must have been
    // initialised; one without a record raises before the queue is touched.
    InputEvent& event = EventOrThrow(target);
    return GetInputEventQueue().Pop(event) ? 1 : 0;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Event)
