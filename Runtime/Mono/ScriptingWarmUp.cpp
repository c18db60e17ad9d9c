#include "Runtime/Mono/ScriptingWarmUp.h"

#include <stdlib.h>
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
Thread* s_WarmUpThread = nullptr;
bool s_WarmUpStarted = false;
// Written by the warm-up thread, read after it is joined.
bool s_WarmUpCompleted = false;

MonoMethod* FindCorlibMethod(const char* nameSpace, const char* className, const char* signature)
{
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, className);
    if (klass == nullptr)
        return nullptr;
    MonoMethodDesc* description = mono_method_desc_new(signature, true);
    if (description == nullptr)
        return nullptr;
    MonoMethod* method = mono_method_desc_search_in_class(description, klass);
    mono_method_desc_free(description);
    return method;
}

// False when the method is missing or threw; `result`, when given, receives what it returned.
bool Call(MonoMethod* method, void* self, void** arguments, MonoObject** result = nullptr)
{
    if (method != nullptr && self != nullptr)
        method = mono_object_get_virtual_method(static_cast<MonoObject*>(self), method);
    if (method == nullptr)
        return false;
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, self, arguments, &exception);
    if (result != nullptr)
        *result = returned;
    return exception == nullptr;
}

// The culture the engine module pins, looked up and made this thread's own: the defaults for new
// threads are left alone, and this thread ends right after.
bool WarmCulture(MonoDomain* domain)
{
    void* arguments[] = {mono_string_new(domain, "en-US")};
    MonoObject* culture = nullptr;
    MonoObject* thread = nullptr;
    if (!Call(FindCorlibMethod("System.Globalization", "CultureInfo", "CultureInfo:GetCultureInfo(string)"),
              nullptr, arguments, &culture) ||
        !Call(FindCorlibMethod("System.Threading", "Thread", "Thread:get_CurrentThread()"), nullptr, nullptr,
              &thread) ||
        culture == nullptr || thread == nullptr)
        return false;
    void* setArguments[] = {culture};
    return Call(FindCorlibMethod("System.Threading", "Thread",
                                 "Thread:set_CurrentCulture(System.Globalization.CultureInfo)"),
                thread, setArguments) &&
           Call(FindCorlibMethod("System.Threading", "Thread",
                                 "Thread:set_CurrentUICulture(System.Globalization.CultureInfo)"),
                thread, setArguments);
}

// The console's set-up, which replacing its output runs first.
bool WarmConsole()
{
    MonoObject* output = nullptr;
    return Call(FindCorlibMethod("System", "Console", "Console:get_Out()"), nullptr, nullptr, &output) &&
           output != nullptr;
}

// The reflection path of the module's call-shape priming, on a class-library method: a method
// list, a parameter list, a default argument made from its type, and a call through the method's
// info. Math.Abs(int) returns a value of register size, which no later call's stub depends on.
bool WarmReflection(MonoDomain* domain)
{
    MonoClass* math = mono_class_from_name(mono_get_corlib(), "System", "Math");
    MonoMethod* abs = FindCorlibMethod("System", "Math", "Math:Abs(int)");
    if (math == nullptr || abs == nullptr)
        return false;
    // Static | Public | DeclaredOnly.
    int flags = 8 | 16 | 2;
    void* listArguments[] = {&flags};
    MonoObject* methods = nullptr;
    if (!Call(FindCorlibMethod("System", "Type", "Type:GetMethods(System.Reflection.BindingFlags)"),
              mono_type_get_object(domain, mono_class_get_type(math)), listArguments, &methods) ||
        methods == nullptr)
        return false;

    MonoReflectionMethod* info = mono_method_get_object(domain, abs, math);
    MonoObject* parameters = nullptr;
    if (info == nullptr ||
        !Call(FindCorlibMethod("System.Reflection", "MethodBase", "MethodBase:GetParameters()"), info,
              nullptr, &parameters) ||
        parameters == nullptr)
        return false;

    void* createArguments[] = {mono_type_get_object(domain, mono_class_get_type(mono_get_int32_class()))};
    MonoObject* zero = nullptr;
    if (!Call(FindCorlibMethod("System", "Activator", "Activator:CreateInstance(System.Type)"), nullptr,
              createArguments, &zero) ||
        zero == nullptr)
        return false;
    MonoArray* callArguments = mono_array_new(domain, mono_get_object_class(), 1);
    mono_array_setref(callArguments, 0, zero);
    void* invokeArguments[] = {nullptr, callArguments};
    MonoObject* absolute = nullptr;
    return Call(FindCorlibMethod("System.Reflection", "MethodBase", "MethodBase:Invoke(object,object[])"),
                info, invokeArguments, &absolute) &&
           absolute != nullptr;
}

int WarmUp(void*)
{
    // Tests stand for a warm-up that never ends (one waiting in an allocator that has no memory left).
    const char* stall = getenv("VELTO_WARM_UP_STALL");
    while (stall != nullptr && stall[0] == '1')
        pause();
    MonoDomain* domain = static_cast<MonoDomain*>(GetScriptingRootDomain());
    if (domain == nullptr || ScriptingThreadAttach(domain) == 0)
        return 0;
    // Every step runs even when one before it failed.
    const bool culture = WarmCulture(domain);
    const bool console = WarmConsole();
    const bool reflection = WarmReflection(domain);
    s_WarmUpCompleted = culture && console && reflection;
    ScriptingThreadDetach();
    return 0;
}
} // namespace

void StartScriptingWarmUp()
{
    if (s_WarmUpStarted || !IsScriptingRuntimeInitialized())
        return;
    s_WarmUpStarted = true;
    s_WarmUpThread = new Thread();
    s_WarmUpThread->SetName("VeltoWarmUp");
    if (!s_WarmUpThread->Run(&WarmUp, nullptr))
    {
        delete s_WarmUpThread;
        s_WarmUpThread = nullptr;
    }
}

void FinishScriptingWarmUp()
{
    if (s_WarmUpThread == nullptr)
        return;
    s_WarmUpThread->WaitForExit(false);
    delete s_WarmUpThread;
    s_WarmUpThread = nullptr;
}

bool ScriptingWarmUpCompleted()
{
    return s_WarmUpThread == nullptr && s_WarmUpCompleted;
}
