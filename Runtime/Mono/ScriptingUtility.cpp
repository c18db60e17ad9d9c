/*
 * Wraps the Mono embedding API so that engine code can build and read managed strings and arrays,
 * create objects, look up classes and attributes, and call methods through engine handles. New
 * objects, arrays and strings belong to the current domain. Many helpers answer null, 0, false or
 * an empty string for null input, while others pass their argument straight to the runtime and
 * need a valid one. Work that may wait on a runtime lock, or that allocates without leaving the
 * GC-safe state, goes through RunInGCUnsafeState, defined last. Managed exceptions are handed back
 * through out parameters instead of being thrown into engine code.
 */
#include "Runtime/Mono/ScriptingUtility.h"

#include <cstring>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/core/log/Log.h"

namespace
{
// Strings up to this length in UTF-16 units that are pure ASCII convert without the runtime.
const int kFastStringLimit = 256;

// The empty string comes from the domain current on the calling thread, so that thread has to be
// attached to the runtime.
MonoString* EmptyString()
{
    return mono_string_empty(mono_domain_get());
}
} // namespace

// A null text and a failed allocation meet in the same fallback, so callers can store or return
// the result without testing it.
MonoString* ScriptingStringNewOrEmpty(const char* text)
{
    MonoString* result = text != nullptr ? mono_string_new_wrapper(text) : nullptr;
    return result != nullptr ? result : EmptyString();
}

MonoString* ScriptingStringNew(const char* text)
{
    return ScriptingStringNewOrEmpty(text);
}

// Only the character pointer is passed on, so the conversion ends at the first 0 byte.
// ScriptingStringNewWithLength is the form that takes a byte count.
MonoString* ScriptingStringNewFromStdString(const std::string& text)
{
    return ScriptingStringNewOrEmpty(text.c_str());
}

MonoString* ScriptingStringNewFromEngineString(const core::string& text)
{
    return ScriptingStringNewOrEmpty(text.c_str());
}

MonoString* ScriptingStringNewFromUTF16(const uint16_t* text, int length)
{
    // Neither this allocation nor the one of ranked arrays below leaves the GC-safe state itself.
    MonoString* result = nullptr;
    // The lambda runs to its end before RunInGCUnsafeState returns, so capturing result by
    // reference is sound. With a null text it stays null and the empty string is returned.
    if (text != nullptr)
        RunInGCUnsafeState([&] { result = mono_string_from_utf16(const_cast<mono_unichar2*>(text)); });
    (void)length; // the runtime reads up to the terminating 0
    return result != nullptr ? result : EmptyString();
}

// The length counts UTF-8 bytes, not characters: a text of one "é" needs 2. The text needs no
// terminating 0. A length of 0 still goes to the runtime, while a negative one takes the fallback.
MonoString* ScriptingStringNewWithLength(const char* text, int byteLength)
{
    MonoString* result = text != nullptr && byteLength >= 0
                             ? mono_string_new_len(mono_domain_get(), text, byteLength)
                             : nullptr;
    return result != nullptr ? result : EmptyString();
}

bool IsASCII(const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

// Checks and copies in one pass, so on failure the units before the offending one have already
// been written: {65, 233} stores 'A' and then returns false. No terminating 0 is added, and the
// destination needs room for count bytes.
bool CopyASCII(char* destination, const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        destination[i] = static_cast<char>(units[i]);
    }
    return true;
}

std::string ScriptingStringToStdString(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    // The length is in UTF-16 units. For ASCII that equals the number of UTF-8 bytes, which is why
    // it can serve as the result's size on the short path.
    const int length = mono_string_length(text);
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(text));
    if (length <= kFastStringLimit)
    {
        // Exactly 256 units still fit, because the string is built from pointer and length and
        // needs no terminator. A short text with a unit such as 233 fails the copy; the partly
        // filled buffer is dropped and the runtime converts the whole text again.
        char buffer[kFastStringLimit];
        if (CopyASCII(buffer, units, length))
            return std::string(buffer, static_cast<size_t>(length));
    }
    char* utf8 = mono_string_to_utf8(text);
    if (utf8 == nullptr)
        return std::string();
    std::string result(utf8);
    // The UTF-8 buffer was allocated by the runtime and has to go back through mono_free. The
    // result holds its own copy by then.
    mono_free(utf8);
    return result;
}

// Passes the size along with the pointer, so the engine string gets exactly the bytes of the
// intermediate one.
core::string ScriptingStringToEngineString(MonoString* text)
{
    const std::string converted = ScriptingStringToStdString(text);
    return core::string(converted.c_str(), converted.size());
}

int ScriptingStringLength(MonoString* text)
{
    return text != nullptr ? mono_string_length(text) : 0;
}

// Works in place and replaces one character by one, so the length doesn't change: "a\b" becomes
// "a/b".
void ConvertBackslashesToSlashes(core::string& text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
}

void ConvertBackslashesToSlashes(std::string& text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
}

// elementSize must be the array's real element size, since the offset is index times that size:
// index 3 with size 8 lies 24 bytes past the first element. The array must not be null. The
// address points into the managed object, so it is good only while that object stays alive and in
// place.
void* ScriptingArrayElementAddress(MonoArray* array, int index, int elementSize)
{
    return mono_array_addr_with_size(array, elementSize, static_cast<uintptr_t>(index));
}

MonoObject** ScriptingArrayObjectSlot(MonoArray* array, int index)
{
    return static_cast<MonoObject**>(ScriptingArrayElementAddress(array, index, sizeof(MonoObject*)));
}

MonoString** ScriptingArrayStringSlot(MonoArray* array, int index)
{
    return static_cast<MonoString**>(ScriptingArrayElementAddress(array, index, sizeof(MonoString*)));
}

void** ScriptingArrayWordSlot(MonoArray* array, int index)
{
    return static_cast<void**>(ScriptingArrayElementAddress(array, index, sizeof(void*)));
}

// The barrier tells the collector about the new reference. A plain store through the slot could
// leave a young object that is reachable only from an older array unnoticed, and it would be freed
// while still in use.
void SetScriptingArrayObjectElement(MonoArray* array, int index, MonoObject* value)
{
    mono_gc_wbarrier_set_arrayref(array, ScriptingArrayObjectSlot(array, index), value);
}

void SetScriptingArrayStringElement(MonoArray* array, int index, MonoString* value)
{
    mono_gc_wbarrier_set_arrayref(array, ScriptingArrayStringSlot(array, index),
                                  reinterpret_cast<MonoObject*>(value));
}

// Loading a reference needs no barrier, so the slot is read directly.
MonoObject* GetScriptingArrayObjectElement(MonoArray* array, int index)
{
    return *ScriptingArrayObjectSlot(array, index);
}

// For an array of several dimensions this is the total element count: a 4 by 3 array gives 12.
int ScriptingArrayLength(MonoArray* array)
{
    return array != nullptr ? static_cast<int>(mono_array_length(array)) : 0;
}

// A negative length is treated as 0, so -1 gives an empty array and doesn't turn into a huge
// unsigned size.
MonoArray* NewScriptingArray(MonoClass* elementClass, int length)
{
    return mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(length < 0 ? 0 : length));
}

// lengths must hold rank entries, outermost dimension first. The array class is derived from the
// element class and the rank, so callers pass only the element class.
static MonoArray* NewScriptingArrayOfRank(MonoClass* elementClass, const uintptr_t* lengths, int rank)
{
    // The array class lookup takes a runtime lock, which must not be waited for from the GC-safe state.
    MonoArray* array = nullptr;
    RunInGCUnsafeState(
        [&]
        {
            MonoClass* arrayClass = mono_array_class_get(elementClass, static_cast<uint32_t>(rank));
            // The null last argument stands for the lower bounds, so every dimension starts at
            // index 0.
            array =
                mono_array_new_full(mono_domain_get(), arrayClass, const_cast<uintptr_t*>(lengths), nullptr);
        });
    return array;
}

// Width is the first managed index and height the second, and the last index varies fastest in
// memory. In a 4 by 3 array, element [1, 2] is at flat position 1 * 3 + 2 = 5.
MonoArray* NewScriptingArray2D(int width, int height, MonoClass* elementClass)
{
    const uintptr_t lengths[2] = {static_cast<uintptr_t>(width), static_cast<uintptr_t>(height)};
    return NewScriptingArrayOfRank(elementClass, lengths, 2);
}

MonoArray* NewScriptingArray3D(int width, int height, int depth, MonoClass* elementClass)
{
    const uintptr_t lengths[3] = {static_cast<uintptr_t>(width), static_cast<uintptr_t>(height),
                                  static_cast<uintptr_t>(depth)};
    return NewScriptingArrayOfRank(elementClass, lengths, 3);
}

// Gives an instance with zeroed fields. Callers that need it initialised follow up with
// RunParameterlessConstructor.
MonoObject* ScriptingObjectNew(MonoClass* klass)
{
    return klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

MonoClass* ScriptingObjectGetClass(MonoObject* object)
{
    return object != nullptr ? mono_object_get_class(object) : nullptr;
}

MonoMethod* FindParameterlessConstructor(MonoClass* klass)
{
    // The class's methods and their signatures are read under a runtime lock, which must not be
    // waited for from the GC-safe state; the errors are logged once the walk is back out of it.
    MonoMethod* found = nullptr;
    // Methods whose signature can't be read are only remembered here, which keeps formatting and
    // logging out of the GC-unsafe section.
    std::vector<MonoMethod*> unreadable;
    RunInGCUnsafeState(
        [&]
        {
            // The iterator must start as null; the runtime keeps its position in it between calls
            // and returns null after the last method.
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
            {
                // Static constructors are named ".cctor", so the exact comparison leaves them out.
                if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
                    continue;
                MonoMethodSignature* signature = mono_method_signature(method);
                if (signature == nullptr)
                {
                    unreadable.push_back(method);
                    // One unreadable signature doesn't end the search, so a later constructor can
                    // still be found.
                    continue;
                }
                if (mono_signature_get_param_count(signature) == 0)
                {
                    found = method;
                    // This leaves only the lambda. The logging loop below still runs for
                    // unreadable constructors met before the match.
                    return;
                }
            }
        });
    for (MonoMethod* method : unreadable)
    {
        std::string message = FormatString("Error looking up signature for method %s.%s",
                                           mono_class_get_name(klass), mono_method_get_name(method));
        VELTO_LOG_ERROR(message.c_str());
    }
    return found;
}

void RunParameterlessConstructor(MonoObject* object, MonoException** exception)
{
    // Cleared before the early returns, so a caller that passes an uninitialised pointer reads
    // null when no constructor ran.
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return;
    MonoMethod* constructor = FindParameterlessConstructor(mono_object_get_class(object));
    if (constructor == nullptr)
        return;
    MonoObject* raised = nullptr;
    // Giving the runtime a place for the exception makes it return normally when the constructor
    // throws. If the caller passed no out parameter, the exception is dropped here.
    mono_runtime_invoke(constructor, object, nullptr, &raised);
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(raised);
}

// For callers that can't act on a failure: the exception ends in the log with logContext, and the
// object is left as far as its constructor got.
void RunParameterlessConstructorLogged(MonoObject* object, int logContext)
{
    MonoException* exception = nullptr;
    RunParameterlessConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptingException(reinterpret_cast<MonoObject*>(exception), logContext);
}

// A null object gets handle 0, which the two functions below accept as "no handle". Any other
// handle keeps its object alive and unmoved until ScriptingGCHandleFree is called with it.
uint32_t ScriptingGCHandleNew(MonoObject* object)
{
    return object != nullptr ? mono_gchandle_new(object, 1) : 0;
}

void ScriptingGCHandleFree(uint32_t handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

MonoObject* ScriptingGCHandleGetTarget(uint32_t handle)
{
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

// The returned text belongs to the runtime; callers must not free it.
const char* ScriptingClassGetName(MonoClass* klass)
{
    return mono_class_get_name(klass);
}

const char* ScriptingClassGetNamespace(MonoClass* klass)
{
    return mono_class_get_namespace(klass);
}

MonoClass* ScriptingClassGetParent(MonoClass* klass)
{
    return mono_class_get_parent(klass);
}

// The final 1 makes interfaces count as well, so a class that implements base also passes.
bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && mono_class_is_subclass_of(klass, base, 1);
}

bool ScriptingClassIsEnum(MonoClass* klass)
{
    return mono_class_is_enum(klass) != 0;
}

MonoReflectionType* ScriptingClassGetSystemType(MonoClass* klass)
{
    return klass != nullptr ? mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}

MonoClass* ScriptingTypeToClass(MonoReflectionType* type)
{
    // The type registry's native type is the class pointer itself with this runtime.
    return type != nullptr ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
}

// The name alone would also match a user's own List`1, so the class must come from the core
// library's image too. Different instantiations, such as lists of int and of string, share this
// name and image.
bool IsGenericListClass(MonoClass* klass)
{
    return klass != nullptr && std::strcmp(mono_class_get_name(klass), "List`1") == 0 &&
           mono_class_get_image(klass) == mono_get_corlib();
}

MonoClassField* GetListSizeField(MonoClass* klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    void* iterator = nullptr;
    // The first field is stepped over and the second is returned, so the result rests on the order
    // in which the core library declares the list's fields.
    if (mono_class_get_fields(klass, &iterator) == nullptr)
        return nullptr;
    return mono_class_get_fields(klass, &iterator);
}

MonoClass* ScriptingFieldGetTypeClass(MonoClassField* field)
{
    return mono_class_from_mono_type(mono_field_get_type(field));
}

std::string FormatUnsupportedEnumMessage(MonoClassField* field)
{
    char* typeName = mono_type_get_name(mono_class_get_type(ScriptingFieldGetTypeClass(field)));
    std::string message = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                       typeName != nullptr ? typeName : "", mono_field_get_name(field),
                                       mono_class_get_name(mono_field_get_parent(field)));
    // The type name is the runtime's allocation and is released only after FormatString has copied
    // it into the message.
    mono_free(typeName);
    return message;
}

// The exact type is checked before unboxing, so a boxed int of 1 gives false, and a reference
// object is never unboxed.
bool IsBoxedBoolTrue(MonoObject* object)
{
    if (object == nullptr)
        return false;
    MonoClass* klass = mono_object_get_class(object);
    if (mono_type_get_type(mono_class_get_type(klass)) != MONO_TYPE_BOOLEAN)
        return false;
    return *static_cast<const uint8_t*>(mono_object_unbox(object)) != 0;
}

// Whether the attributes `read` hands back hold one of attributeClass. Reading them loads their
// classes, which takes the runtime's loader lock, and the runtime does not leave the GC-safe state
// for that itself: a lock contended there (the finalizer thread loading classes) aborts the process.
template <class Read> static bool AttributesHave(Read&& read, MonoClass* attributeClass)
{
    bool found = false;
    RunInGCUnsafeState(
        [&]
        {
            // Null means there is nothing to search, so found stays false and there is nothing to
            // free.
            MonoCustomAttrInfo* attributes = read();
            if (attributes == nullptr)
                return;
            found = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
            // Freed inside the lambda, on the one path where read returned something. Only the
            // bool leaves the section.
            mono_custom_attrs_free(attributes);
        });
    return found;
}

// The null tests come first, so a missing class costs no state change. The lambda defers the read
// until AttributesHave is in the GC-unsafe state; calling it beforehand would load attribute
// classes in the wrong state.
bool ClassHasAttribute(MonoClass* klass, MonoClass* attributeClass)
{
    return klass != nullptr && attributeClass != nullptr &&
           AttributesHave([&] { return mono_custom_attrs_from_class(klass); }, attributeClass);
}

bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass)
{
    return klass != nullptr && field != nullptr && attributeClass != nullptr &&
           AttributesHave([&] { return mono_custom_attrs_from_field(klass, field); }, attributeClass);
}

bool MethodHasAttribute(MonoMethod* method, MonoClass* attributeClass)
{
    return method != nullptr && attributeClass != nullptr &&
           AttributesHave([&] { return mono_custom_attrs_from_method(method); }, attributeClass);
}

const char* ScriptingMethodGetName(const ScriptingMethod* method)
{
    return method != nullptr ? mono_method_get_name(method->method) : "";
}

// Gives 0 for a null handle or an unreadable signature too, so 0 alone doesn't prove that the
// method takes no parameters.
int ScriptingMethodGetParameterCount(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = method != nullptr ? mono_method_signature(method->method) : nullptr;
    return signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : 0;
}

// A void method gives the class of System.Void, not null; null means the handle or its signature
// was missing.
MonoClass* ScriptingMethodGetReturnClass(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = method != nullptr ? mono_method_signature(method->method) : nullptr;
    MonoType* type = signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* ScriptingMethodGetFirstParameterClass(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = method != nullptr ? mono_method_signature(method->method) : nullptr;
    if (signature == nullptr)
        return nullptr;
    // One step of the iterator yields the first declared parameter; the instance of a non-static
    // method isn't among them. Null means there are no parameters.
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    if (type == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Without a scripting manager there is no registry to ask, so the runtime's class is returned
    // as it is.
    return manager != nullptr ? manager->GetTypeRegistry().GetTypeForNativeType(klass) : klass;
}

bool ScriptingMethodHasAttribute(const ScriptingMethod* method, MonoClass* attributeClass)
{
    return method != nullptr && MethodHasAttribute(method->method, attributeClass);
}

// Resolves by the object's actual class: if a derived class overrides method, the handle returned
// is the one for the override. Invoking the original handle directly would run the method it
// names.
ScriptingMethod* GetVirtualMethodHandle(MonoObject* object, ScriptingMethod* method)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (object == nullptr || method == nullptr || manager == nullptr)
        return nullptr;
    MonoMethod* resolved = mono_object_get_virtual_method(object, method->method);
    return resolved != nullptr ? manager->GetMethodRegistry().GetMethodForRuntimeMethod(resolved) : nullptr;
}

// Appends to methods without clearing it, so one vector can gather several classes. Only methods
// declared by klass itself are walked, and those for which the registry has no handle are skipped.
void CollectMethodHandles(MonoClass* klass, std::vector<ScriptingMethod*>& methods)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (klass == nullptr || manager == nullptr)
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        if (ScriptingMethod* handle = manager->GetMethodRegistry().GetMethodForRuntimeMethod(method))
            methods.push_back(handle);
}

MonoObject* InvokeMethodHandle(const ScriptingMethod* method, MonoObject* object, void** arguments,
                               MonoException** exception)
{
    // Reset before anything can return, so an exception left from an earlier call is never taken
    // for this one's.
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    MonoObject* raised = nullptr;
    MonoObject* result = nullptr;
    if (method->directEntry != nullptr)
    {
        // The direct entry takes the exception slot second and the arguments third, unlike
        // mono_runtime_invoke, where the slot comes last. The cast is unchecked, so whatever fills
        // directEntry must have exactly this signature.
        typedef MonoObject* (*DirectEntry)(MonoObject*, MonoObject**, void**);
        result = reinterpret_cast<DirectEntry>(method->directEntry)(object, &raised, arguments);
    }
    else
        result = mono_runtime_invoke(method->method, object, arguments, &raised);
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(raised);
    // A result is passed on only when nothing was raised. Null is also what a void method gives,
    // so callers must look at exception to tell failure from an empty result.
    return raised != nullptr ? nullptr : result;
}

MonoClass* GetScriptingEngineClass(const char* name)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->GetEngineClass(name) : nullptr;
}

MonoClass* GetScriptingEngineClassInNamespace(const char* nameSpace, const char* name)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // The manager takes the name first and the namespace second, the reverse of this function.
    // Both are plain C strings, so the compiler wouldn't notice a swap.
    return manager != nullptr ? manager->GetEngineClassInNamespace(name, nameSpace) : nullptr;
}

extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);

// The runtime copies the stack between its state changes and `stackData`: this frame keeps that
// range free of the address sanitizer's guard zones.
__attribute__((noinline, no_sanitize("address"))) void RunInGCUnsafeState(void (*call)(void*), void* argument)
{
    void* stackData = nullptr;
    // The cookie records what has to be undone and must go back together with the same stackData
    // address, so entering and leaving stay in this one frame. If call left by an exception or a
    // long jump, the exit below would be skipped and the thread would remain in the GC-unsafe
    // state.
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    call(argument);
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}
