#pragma once
// Thin helpers over the runtime's embedding API shared by the internal-call bodies and the
// scripting code: strings, arrays, objects, classes, fields, methods and attributes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/core/strings/String.h"

struct ScriptingMethod;
typedef struct _MonoObject MonoObject;
typedef struct _MonoException MonoException;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoClass MonoClass;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoType MonoType;
typedef struct _MonoReflectionType MonoReflectionType;

// Strings. The New forms never give null: an empty managed string stands in when the runtime
// cannot build one.
MonoString* ScriptingStringNewOrEmpty(const char* text);
MonoString* ScriptingStringNew(const char* text);
MonoString* ScriptingStringNewFromStdString(const std::string& text);
MonoString* ScriptingStringNewFromEngineString(const core::string& text);
MonoString* ScriptingStringNewFromUTF16(const uint16_t* text, int length);
MonoString* ScriptingStringNewWithLength(const char* text, int byteLength);
// UTF-8; null gives "". Short ASCII strings are copied without the runtime.
std::string ScriptingStringToStdString(MonoString* text);
core::string ScriptingStringToEngineString(MonoString* text);
int ScriptingStringLength(MonoString* text);
// Fail at the first unit of 128 or more; a count of 0 succeeds.
bool IsASCII(const uint16_t* units, int count);
bool CopyASCII(char* destination, const uint16_t* units, int count);
void ConvertBackslashesToSlashes(core::string& text);
void ConvertBackslashesToSlashes(std::string& text);

// Arrays. Element addresses come from the runtime's own layout, without bounds checks.
void* ScriptingArrayElementAddress(MonoArray* array, int index, int elementSize);
template <class T> T& GetScriptingArrayElement(MonoArray* array, int index)
{
    return *static_cast<T*>(ScriptingArrayElementAddress(array, index, static_cast<int>(sizeof(T))));
}
// Reference stores go through the runtime's write barrier.
void SetScriptingArrayObjectElement(MonoArray* array, int index, MonoObject* value);
void SetScriptingArrayStringElement(MonoArray* array, int index, MonoString* value);
MonoObject** ScriptingArrayObjectSlot(MonoArray* array, int index);
MonoString** ScriptingArrayStringSlot(MonoArray* array, int index);
void** ScriptingArrayWordSlot(MonoArray* array, int index);
MonoObject* GetScriptingArrayObjectElement(MonoArray* array, int index);
int ScriptingArrayLength(MonoArray* array);
MonoArray* NewScriptingArray(MonoClass* elementClass, int length);
MonoArray* NewScriptingArray2D(int width, int height, MonoClass* elementClass);
MonoArray* NewScriptingArray3D(int width, int height, int depth, MonoClass* elementClass);

// Objects.
inline MonoObject* ScriptingNullObject()
{
    return nullptr;
}
// No constructor runs.
MonoObject* ScriptingObjectNew(MonoClass* klass);
MonoClass* ScriptingObjectGetClass(MonoObject* object);
// The class's own first ".ctor" without parameters, as a new instance runs it; null when none.
MonoMethod* FindParameterlessConstructor(MonoClass* klass);
// Runs that constructor; nothing runs when the class has none.
void RunParameterlessConstructor(MonoObject* object, MonoException** exception);
void RunParameterlessConstructorLogged(MonoObject* object, int logContext = 0);

// GC handles: pinned strong handles.
uint32_t ScriptingGCHandleNew(MonoObject* object);
void ScriptingGCHandleFree(uint32_t handle);
MonoObject* ScriptingGCHandleGetTarget(uint32_t handle);

// Classes.
const char* ScriptingClassGetName(MonoClass* klass);
const char* ScriptingClassGetNamespace(MonoClass* klass);
MonoClass* ScriptingClassGetParent(MonoClass* klass);
bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* base);
bool ScriptingClassIsEnum(MonoClass* klass);
MonoReflectionType* ScriptingClassGetSystemType(MonoClass* klass);
// The class of a System.Type object; null for null.
MonoClass* ScriptingTypeToClass(MonoReflectionType* type);
bool IsGenericListClass(MonoClass* klass);
// The element-count field of a List`1 class, else null.
MonoClassField* GetListSizeField(MonoClass* klass);

// Fields.
MonoClass* ScriptingFieldGetTypeClass(MonoClassField* field);
std::string FormatUnsupportedEnumMessage(MonoClassField* field);
// Field or method access flags: public.
inline bool IsPublicAccess(uint32_t flags)
{
    return (flags & 0xF) == 6;
}
bool IsBoxedBoolTrue(MonoObject* object);

// Attributes.
bool ClassHasAttribute(MonoClass* klass, MonoClass* attributeClass);
bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass);
bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass);

// Method handles.
const char* ScriptingMethodGetName(const ScriptingMethod* method);
int ScriptingMethodGetParameterCount(const ScriptingMethod* method);
MonoClass* ScriptingMethodGetReturnClass(const ScriptingMethod* method);
MonoClass* ScriptingMethodGetFirstParameterClass(const ScriptingMethod* method);
bool ScriptingMethodHasAttribute(const ScriptingMethod* method, MonoClass* attributeClass);
ScriptingMethod* GetVirtualMethodHandle(MonoObject* object, ScriptingMethod* method);
void CollectMethodHandles(MonoClass* klass, std::vector<ScriptingMethod*>& methods);
// Through the handle's direct entry when it has one, else mono_runtime_invoke.
MonoObject* InvokeMethodHandle(const ScriptingMethod* method, MonoObject* object, void** arguments,
                               MonoException** exception);

// Engine classes by name (MonoManager::GetEngineClass...).
MonoClass* GetScriptingEngineClass(const char* name);
MonoClass* GetScriptingEngineClassInNamespace(const char* nameSpace, const char* name);

// Engine code outside a script call runs in the runtime's GC-safe state; a runtime call that
// allocates without leaving that state itself runs through this: `call(argument)` in the GC-unsafe
// state (nesting is harmless). Not for bodies that raise.
void RunInGCUnsafeState(void (*call)(void*), void* argument);
// The same for a callable with captures: RunInGCUnsafeState([&] { made = mono_...(...); }).
template <class Call> void RunInGCUnsafeState(Call&& call)
{
    RunInGCUnsafeState([](void* target) { (*static_cast<std::remove_reference_t<Call>*>(target))(); }, &call);
}
