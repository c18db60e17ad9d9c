/*
 * Runs managed methods from native code along three paths. An invocation object collects
 * arguments, can check them against the method's signature and calls through InvokeWithArguments,
 * which records and optionally logs a raised exception. Static calls resolve a class or a name to
 * a runtime method and hand it to mono_runtime_invoke. Delayed calls are scheduled with a name and
 * the behaviour's instance id; when one comes due, InvokeByNameCallback looks the method up and
 * runs it as an invocation object. The address of that callback is also the key by which
 * cancelling and querying find these calls.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstdlib>
#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/DelayedCallManager.h"

namespace
{
void LogInvocationError(const std::string& message, int context)
{
    // __LINE__ is the line of this helper, whichever caller failed, so the message text has to
    // identify the failure.
    LogMessage(message.c_str(), 0, "", __LINE__, 1, context);
}

bool IsThreadAttachedToScripting()
{
    return IsCurrentThreadAttachedToScriptingRuntime();
}
} // namespace

ScriptingArguments::ScriptingArguments()
{
    // Zeroing gives count 0 and null pointers in one step. It is valid only while the struct stays
    // plain data, without virtual methods or members that have constructors.
    std::memset(this, 0, sizeof(*this));
}

// The Add methods fill slot count and advance it last, because the earlier lines still index with
// it. On an empty block AddBoolean(true) sets values[0] to 1, points arguments[0] at it, stores
// kind 0 and leaves count at 1. The caller must keep the total within kMaxArguments.
void ScriptingArguments::AddBoolean(bool value)
{
    values[count].intValue = value ? 1 : 0;
    arguments[count] = &values[count];
    kinds[count++] = kArgumentBoolean;
}

void ScriptingArguments::AddInt(int value)
{
    values[count].intValue = value;
    arguments[count] = &values[count];
    kinds[count++] = kArgumentInt;
}

void ScriptingArguments::AddFloat(float value)
{
    values[count].floatValue = value;
    arguments[count] = &values[count];
    kinds[count++] = kArgumentFloat;
}

void ScriptingArguments::AddString(const char* text)
{
    // The slot holds the managed string reference itself, so the value word at this index stays
    // unused.
    arguments[count] = ScriptingStringNewOrEmpty(text);
    kinds[count++] = kArgumentString;
}

void ScriptingArguments::AddObject(MonoObject* object)
{
    arguments[count] = object;
    kinds[count++] = kArgumentObject;
}

void ScriptingArguments::AddArray(MonoArray* array)
{
    arguments[count] = array;
    kinds[count++] = kArgumentArray;
}

// The test against kArgumentFloat relies on the enum order: kinds 0 to 2 are value words, while
// kinds from 3 up keep the pointer they were added with.
void** ScriptingArguments::InArgs()
{
    // Value words are passed by address; refresh them so that a copied block points at its own.
    for (int i = 0; i < count; ++i)
        if (kinds[i] <= kArgumentFloat)
            arguments[i] = &values[i];
    return arguments;
}

void ScriptingArguments::AdjustArgumentCount(const ScriptingMethod* method)
{
    if (method == nullptr)
        return;
    const int parameterCount = ScriptingMethodGetParameterCount(method);
    // The count only shrinks. Three arguments for a method with one parameter become one; three
    // for a method with five stay three, and ScriptingInvocation::Check then refuses the call.
    if (parameterCount < count)
        count = parameterCount;
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs()
    : method(nullptr), object(nullptr), logContext(0), logException(true), exception(nullptr)
{
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethod* method_)
    : method(method_), object(nullptr), logContext(0), logException(true), exception(nullptr)
{
}

bool ScriptingInvocationNoArgs::Check()
{
    if (method == nullptr)
    {
        LogInvocationError("Failed to call function because it was null", 0);
        return false;
    }
    // The signature decides between instance and static. An instance method needs an object and a
    // static one must have none, so a leftover object makes a static call fail here.
    MonoMethodSignature* signature = mono_method_signature(method->method);
    const bool isInstance = signature != nullptr && mono_signature_is_instance(signature);
    const char* name = mono_method_get_name(method->method);
    if (isInstance && object == nullptr)
    {
        LogInvocationError(
            FormatString("Failed to call instance function %s because the no object was provided", name),
            logContext);
        return false;
    }
    if (!isInstance && object != nullptr)
    {
        LogInvocationError(
            FormatString("Failed to call static function %s because an object was provided", name),
            logContext);
        return false;
    }
    return true;
}

// Common end of both Invoke overrides. It does not run Check, so the caller answers for a matching
// target and arguments.
MonoObject* ScriptingInvocationNoArgs::InvokeWithArguments(void** arguments, MonoException** exceptionOut)
{
    // A local receives the exception, so a failure is noticed even when the caller passed no out
    // pointer.
    MonoException* raised = nullptr;
    MonoObject* result = InvokeMethodHandle(method, object, arguments, &raised);
    if (exceptionOut != nullptr)
        *exceptionOut = raised;
    if (raised == nullptr)
        return result;
    // The field is written only when something was raised; after a successful call it still holds
    // whatever an earlier call left there. logException governs the log alone, not this field or
    // the out value.
    exception = raised;
    if (logException)
        LogScriptingException(reinterpret_cast<MonoObject*>(raised), logContext);
    return nullptr;
}

MonoObject* ScriptingInvocationNoArgs::Invoke(MonoException** exceptionOut)
{
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    return InvokeWithArguments(nullptr, exceptionOut);
}

MonoObject* ScriptingInvocationNoArgs::Invoke()
{
    MonoException* local = nullptr;
    // Goes through the virtual overload, so a ScriptingInvocation still passes its arguments. The
    // local is dropped, but a raised exception stays readable in the exception field.
    return Invoke(&local);
}

MonoObject* ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    return Invoke();
}

bool ScriptingInvocationNoArgs::InvokeBool(MonoException** exceptionOut)
{
    MonoException* local = nullptr;
    // The exception must be seen here even if the caller did not ask for it, since a null result
    // alone does not tell a failure from a false answer.
    MonoException** target = exceptionOut != nullptr ? exceptionOut : &local;
    MonoObject* result = Invoke(target);
    if (*target != nullptr)
        return false;
    // With a direct entry the result word is itself the answer and nonzero means true; it must not
    // be read as an object. Without one the result is a boxed bool.
    if (method != nullptr && method->directEntry != nullptr)
        return reinterpret_cast<uintptr_t>(result) != 0;
    return IsBoxedBoolTrue(result);
}

ScriptingInvocation::ScriptingInvocation() : ScriptingInvocationNoArgs() {}

ScriptingInvocation::ScriptingInvocation(ScriptingMethod* method_) : ScriptingInvocationNoArgs(method_) {}

// Search flags 0 accept any overload, static or instance, and include base classes. With a null
// class or name, or when nothing is found, method stays null and Check reports it.
ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs()
{
    if (klass != nullptr && methodName != nullptr)
        method = GetScriptingManager().GetMethodRegistry().GetMethod(klass, methodName, 0);
}

// Call this before Check, which wants the exact parameter count.
void ScriptingInvocation::AdjustArgumentCount()
{
    arguments.AdjustArgumentCount(method);
}

bool ScriptingInvocation::Check()
{
    // The base check comes first because it rules out a null method, which the next line
    // dereferences.
    if (!ScriptingInvocationNoArgs::Check())
        return false;
    MonoMethodSignature* signature = mono_method_signature(method->method);
    if (signature == nullptr ||
        static_cast<int>(mono_signature_get_param_count(signature)) != arguments.count)
        return false;
    void* iterator = nullptr;
    int index = 0;
    while (MonoType* parameter = mono_signature_get_params(signature, &iterator))
    {
        // Only non-null object arguments have their class compared; a null object fits, and the
        // other kinds pass on count alone.
        if (index < arguments.count && arguments.kinds[index] == ScriptingArguments::kArgumentObject &&
            arguments.arguments[index] != nullptr)
        {
            MonoClass* argumentClass =
                mono_object_get_class(static_cast<MonoObject*>(arguments.arguments[index]));
            // The final 0 leaves interfaces out of the test, so the class itself and its base
            // classes decide.
            if (!mono_class_is_subclass_of(argumentClass, mono_class_from_mono_type(parameter), 0))
                return false;
        }
        ++index;
    }
    return true;
}

MonoObject* ScriptingInvocation::Invoke(MonoException** exceptionOut)
{
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    // InArgs runs at each call, so an invocation that was copied after its arguments were added
    // passes its own value words.
    return InvokeWithArguments(arguments.InArgs(), exceptionOut);
}

MonoObject* InvokeStaticRuntimeMethod(MonoMethod* method, void** arguments, MonoException** exceptionOut)
{
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    // Managed code may run only on a thread the runtime knows, so this test has to precede the
    // invoke.
    if (!IsThreadAttachedToScripting())
    {
        LogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, 0x40001);
        return nullptr;
    }
    // Passing an exception slot makes the runtime hand the exception back here instead of letting
    // it unwind through native frames.
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &raised);
    if (raised == nullptr)
        return result;
    if (exceptionOut != nullptr)
        *exceptionOut = reinterpret_cast<MonoException*>(raised);
    LogScriptingException(raised, 0);
    return nullptr;
}

MonoObject* CallStaticMethod(MonoClass* klass, const char* methodName, void** arguments,
                             MonoException** exception)
{
    // The count -1 accepts any number of parameters, so with overloads the first match by name is
    // taken. The arguments array must suit that one.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        LogInvocationError(FormatString("Couldn't call method %s in class %s because it wasn't found.",
                                        methodName, klass != nullptr ? mono_class_get_name(klass) : ""),
                           0);
        return nullptr;
    }
    return InvokeStaticRuntimeMethod(method, arguments, exception);
}

MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoException** exception)
{
    MonoMethod* method = FindMethodInEngineNamespaces(className, methodName);
    if (method == nullptr)
    {
        LogInvocationError(
            FormatString("Couldn't call method %s because the class %s or method couldn't be found.",
                         methodName, className),
            0);
        return nullptr;
    }
    return InvokeStaticRuntimeMethod(method, arguments, exception);
}

namespace
{
// Due invoke: the script method of that name without parameters, on the behaviour's instance.
void InvokeByNameCallback(Object* behaviour, void* userData)
{
    // The behaviour or its managed instance may be gone by the time the call is due; the call is
    // then dropped silently.
    MonoObject* instance = behaviour != nullptr ? behaviour->GetCachedScriptingObject() : nullptr;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (instance == nullptr || manager == nullptr)
        return;
    const char* name = static_cast<const char*>(userData);
    // The no-parameters flag skips overloads that take arguments. Base classes are searched too,
    // so an inherited method can be invoked.
    ScriptingMethod* method = manager->GetMethodRegistry().GetMethod(mono_object_get_class(instance), name,
                                                                     kScriptingMethodNoParameters);
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    // A static method is allowed as well, but must be called without an object.
    invocation.object = method->isInstance ? instance : nullptr;
    invocation.logContext = behaviour->GetInstanceID();
    invocation.Invoke();
}

void FreeName(void* userData)
{
    mono_free(userData);
}

// Compares text, not pointers: the scheduled name and the wanted one are separate conversions.
bool NameMatches(void* callUserData, void* userData)
{
    return std::strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(userData)) == 0;
}

// Names the behaviour by instance id rather than by pointer; null becomes id 0.
PPtr<Object> BehaviourReference(Object* behaviour)
{
    return PPtr<Object>::FromInstanceID(behaviour != nullptr ? behaviour->GetInstanceID() : 0);
}

// The manager lives in the manager table; without one there is nothing to schedule or find.
DelayedCallManager* DelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot));
}
} // namespace

void InvokeDelayed(Object* behaviour, MonoString* methodName, float delay, float repeatRate)
{
    // Written as a negated condition so that NaN, which fails both comparisons, is rejected too. 0
    // passes, 0.00001F itself and negative rates do not. The test precedes the name conversion, so
    // no buffer is held when the exception is raised.
    if (!(repeatRate == 0.0F || repeatRate > 0.00001F))
        RaiseVeltoException("Invoke repeat rate has to be larger than 0.00001F)");
    char* name = methodName != nullptr ? mono_string_to_utf8(methodName) : nullptr;
    if (name == nullptr || DelayedCalls() == nullptr)
    {
        mono_free(name);
        return;
    }
    // The scheduled call takes the name buffer over and FreeName releases it, so it must not be
    // freed here.
    ScheduleDelayedCall(&InvokeByNameCallback, BehaviourReference(behaviour), delay, name, repeatRate,
                        &FreeName, kRunFixedFrameRate | kRunDynamicFrameRate);
}

void CancelInvoke(Object* behaviour, MonoString* methodName)
{
    DelayedCallManager* calls = DelayedCalls();
    if (calls == nullptr)
        return;
    if (methodName == nullptr)
    {
        // Matching on the callback leaves delayed calls of the same behaviour that use another
        // callback alone.
        calls->CancelDelayedCalls(BehaviourReference(behaviour), &InvokeByNameCallback);
        return;
    }
    char* name = mono_string_to_utf8(methodName);
    calls->CancelDelayedCalls(BehaviourReference(behaviour), &InvokeByNameCallback, &NameMatches, name);
    // This name served only for the comparison and still belongs to this function, unlike the one
    // given to ScheduleDelayedCall.
    mono_free(name);
}

void CancelAllInvokes(Object* behaviour)
{
    CancelInvoke(behaviour, nullptr);
}

bool IsInvoking(Object* behaviour, MonoString* methodName)
{
    DelayedCallManager* calls = DelayedCalls();
    if (calls == nullptr)
        return false;
    if (methodName == nullptr)
        return calls->HasDelayedCall(BehaviourReference(behaviour), &InvokeByNameCallback);
    char* name = mono_string_to_utf8(methodName);
    const bool found =
        calls->HasDelayedCall(BehaviourReference(behaviour), &InvokeByNameCallback, &NameMatches, name);
    mono_free(name);
    return found;
}

bool IsInvokingAny(Object* behaviour)
{
    return IsInvoking(behaviour, nullptr);
}
