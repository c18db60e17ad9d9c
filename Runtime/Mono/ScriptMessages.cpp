/*
 * Delivers messages to script methods in two ways: engine messages by id, whose native data is
 * turned into managed arguments, and calls by method name on one object, its descendants or its
 * ancestors. Named calls go through one checked invocation, which converts the argument, logs
 * exceptions and starts a coroutine when the method returns an enumerator. Since a called method
 * may destroy or move the objects being walked, the named calls hold on to instance ids and look
 * objects up again after a call. The collision factories are shared state and are set from
 * outside.
 */
#include "Runtime/Mono/ScriptMessages.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/CloneObject.h"

using Velto::GameObject;

namespace
{
// Both are null until set; a collision message then passes a null object to the script.
ScriptCollisionObjectFactory* s_CollisionFactory = nullptr;
ScriptCollisionObjectFactory* s_Collision2DFactory = nullptr;

// Mono's type codes run without a gap from BOOLEAN through CHAR and the integer types to R4 and
// R8. STRING comes directly after R8 and is excluded.
bool IsPrimitiveTypeCode(int type)
{
    return type >= MONO_TYPE_BOOLEAN && type <= MONO_TYPE_R8;
}

int TypeCodeOfClass(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass));
}

// Float to int as the device converts: truncation, saturated at the int range, NaN as 0.
int32_t TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Casting an out-of-range double to int is undefined in C++, so the limits are handled before
    // the cast: 3e9 gives 2147483647, while -3.7 passes through and truncates to -3.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The number conversions to a double, float or int parameter; a new boxed value, or null.
MonoObject* ConvertNumber(MonoObject* argument, int argumentType, int parameterType)
{
    // Goes through a double, which holds every int and float exactly. Only int, float and double
    // arguments are converted; a bool or a long yields null and is left to the caller's fallback.
    // An int 3 for a float parameter becomes a boxed 3.0.
    const CommonScriptingHandles& handles = GetCommonScriptingHandles();
    // Unboxing gives a pointer into the object, so the value is copied out with the size its type
    // code calls for.
    const void* raw = mono_object_unbox(argument);
    double value = 0.0;
    if (argumentType == MONO_TYPE_R8)
        std::memcpy(&value, raw, sizeof(double));
    else if (argumentType == MONO_TYPE_R4)
    {
        float single;
        std::memcpy(&single, raw, sizeof(float));
        value = single;
    }
    else if (argumentType == MONO_TYPE_I4)
    {
        int32_t integer;
        std::memcpy(&integer, raw, sizeof(int32_t));
        value = integer;
    }
    else
        return nullptr;

    MonoDomain* domain = mono_domain_get();
    // Equal types are excluded in all three cases, because the caller passes those through without
    // conversion.
    if (parameterType == MONO_TYPE_R8 && argumentType != MONO_TYPE_R8 && handles.doubleClass != nullptr)
        return mono_value_box(domain, handles.doubleClass, &value);
    if (parameterType == MONO_TYPE_R4 && argumentType != MONO_TYPE_R4 && handles.single != nullptr)
    {
        float single = static_cast<float>(value);
        return mono_value_box(domain, handles.single, &single);
    }
    if (parameterType == MONO_TYPE_I4 && argumentType != MONO_TYPE_I4 && handles.int32 != nullptr)
    {
        int32_t integer = TruncateToInt(value);
        return mono_value_box(domain, handles.int32, &integer);
    }
    return nullptr;
}

// What a one-parameter method takes directly from the argument; null when nothing fits.
void* ArgumentForParameter(MonoType* parameter, MonoObject* argument)
{
    // mono_runtime_invoke wants a pointer to the raw value for value types but the object itself
    // for reference types, which is why some cases unbox and others do not.
    const int parameterType = mono_type_get_type(parameter);
    MonoClass* parameterClass = mono_class_from_mono_type(parameter);
    MonoClass* argumentClass = mono_object_get_class(argument);
    const int argumentType = TypeCodeOfClass(argumentClass);

    if (IsPrimitiveTypeCode(parameterType))
    {
        if (argumentType == parameterType)
            return mono_object_unbox(argument);
        MonoObject* converted = ConvertNumber(argument, argumentType, parameterType);
        return converted != nullptr ? mono_object_unbox(converted) : nullptr;
    }
    switch (parameterType)
    {
    case MONO_TYPE_STRING:
        return argumentType == MONO_TYPE_STRING ? argument : nullptr;
    case MONO_TYPE_OBJECT:
        return argument;
    case MONO_TYPE_VALUETYPE:
        // Structs and enums must match exactly; there is no conversion between value types here.
        return argumentClass == parameterClass ? mono_object_unbox(argument) : nullptr;
    case MONO_TYPE_CLASS:
        // The 0 leaves interfaces out of the test, so an argument for an interface parameter
        // yields null and goes through reflection.
        return mono_class_is_subclass_of(argumentClass, parameterClass, 0) ? argument : nullptr;
    // Arrays and constructed generic types end here and also go through reflection.
    default:
        return nullptr;
    }
}

// Stores the raised object and returns null, so a caller can hand back the failure in one
// expression.
MonoObject* ToManagedException(MonoObject* raised, MonoException** exception)
{
    if (exception != nullptr)
        *exception = reinterpret_cast<MonoException*>(raised);
    return nullptr;
}

// Invocation with the exception caught and logged against the behaviour; the managed result.
bool StillExists(int instanceID)
{
    // The id lookup is the test for destruction, as a pointer kept across a script call may
    // dangle.
    return Object::IDToPointer(instanceID) != nullptr;
}

// The coroutine pointer is written only on success, so callers must set it to null beforehand.
MonoObject* InvokeChecked(MonoBehaviour& behaviour, ScriptingMethodPtr method, MonoObject* argument,
                          Coroutine** coroutine)
{
    // The called method may destroy its own behaviour: only its instance id is read afterwards.
    const int instanceID = behaviour.GetInstanceID();
    MonoException* exception = nullptr;
    MonoObject* result = InvokeWithOptionalArgument(behaviour, method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(reinterpret_cast<MonoObject*>(exception), instanceID);
        return nullptr;
    }
    // An enumerator returned by a method that destroyed its own behaviour is not started, since
    // starting it would use the dead reference.
    if (result != nullptr && StillExists(instanceID))
        *coroutine = StartCoroutineIfEnumerator(behaviour, method, result);
    return result;
}

ScriptingObjectPtr InvokeMethodOrCoroutineCheckedHook(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                                      ScriptingObjectPtr argument)
{
    // The hook reports the method's result, so the coroutine is started but its pointer is not
    // passed on.
    Coroutine* coroutine = nullptr;
    return InvokeChecked(behaviour, method, argument, &coroutine);
}

} // namespace

// Exception must point to valid storage. Null is returned for a method that returned nothing, for
// an exception and for a call that could not be made, so only a filled exception marks a throw.
MonoObject* InvokeWithOptionalArgument(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                       MonoObject* argument, MonoException** exception)
{
    *exception = nullptr;
    // Checked before anything managed is touched, since a thread unknown to the runtime must not
    // call into it.
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, 0x40001);
        return nullptr;
    }
    MonoObject* instance = behaviour.GetInstance();
    if (method == nullptr || instance == nullptr)
        return nullptr;

    const int parameterCount = ScriptingMethodGetParameterCount(method);
    // A null argument does not count as one: a method with one parameter called without a value
    // falls through to the error at the end.
    if (parameterCount == 1 && argument != nullptr)
    {
        MonoMethodSignature* signature = mono_method_signature(method->method);
        void* iterator = nullptr;
        MonoType* parameter =
            signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr;
        // Null sends the call to reflection: an int for a long parameter has no direct conversion
        // here and takes that route.
        void* passed = parameter != nullptr ? ArgumentForParameter(parameter, argument) : nullptr;
        MonoObject* raised = nullptr;
        MonoObject* result = nullptr;
        if (passed != nullptr)
        {
            void* arguments[1] = {passed};
            result = mono_runtime_invoke(method->method, instance, arguments, &raised);
        }
        else
        {
            // Reflection finds the overload and applies its own conversions.
            ScriptingMethodPtr invokeMember = GetCommonScriptingHandles().invokeMember;
            if (invokeMember == nullptr)
                return nullptr;
            // The helper is static, hence the null target; the instance travels as its first
            // argument, followed by the method name and the original, unconverted argument.
            void* arguments[3] = {instance, ScriptingStringNew(ScriptingMethodGetName(method)), argument};
            result = mono_runtime_invoke(invokeMember->method, nullptr, arguments, &raised);
        }
        return raised != nullptr ? ToManagedException(raised, exception) : result;
    }
    // An argument given to a method without parameters is silently dropped.
    if (parameterCount == 0)
        return InvokeMethodHandle(method, instance, nullptr, exception);

    const char* name = ScriptingMethodGetName(method);
    std::string message = FormatString("Failed to call function %s of class %s\n", name,
                                       behaviour.GetScriptClassName().c_str());
    if (argument != nullptr)
        message += FormatString("Calling function %s with 1 parameter but the function requires %d.", name,
                                parameterCount);
    else
        message += FormatString("Calling function %s with no parameters but the function requires %d.", name,
                                parameterCount);
    // Reached with two or more parameters, or with one and no argument. The text names the count
    // required, and the behaviour's id ties the entry to its object.
    LogMessage(message.c_str(), 0, "", __LINE__, 1, behaviour.GetInstanceID());
    return nullptr;
}

// The counterpart of the hook above: gives back the started coroutine, or null, and drops the
// method's result.
Coroutine* InvokeMethodOrCoroutineChecked(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                          MonoObject* argument)
{
    Coroutine* coroutine = nullptr;
    InvokeChecked(behaviour, method, argument, &coroutine);
    return coroutine;
}

void HandleNotifyMessage(MonoBehaviour& behaviour, int messageID, MessageData& data)
{
    MonoObject* instance = behaviour.GetInstance();
    // Each message has its own method slot, found by adding its id to the first message slot; an
    // empty slot means the script does not handle it.
    ScriptingMethodPtr method = behaviour.GetMethod(kScriptSlotFirstMessage + messageID);
    if (instance == nullptr || method == nullptr)
        return;
    const MessageDispatchTable* table = GetFrozenMessageDispatchTable();
    // A disabled behaviour still receives messages lacking the enabled-only option, and all of
    // them when there is no frozen table to ask.
    if (!behaviour.GetEnabled() && table != nullptr &&
        table->GetMessage(messageID).HasOption(EngineMessageId::kBehaviourEnabledOnly))
        return;

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = behaviour.GetInstanceID();
    switch (data.type)
    {
    case kMessageParameterNone:
        break;
    case kMessageParameterInt:
        invocation.arguments.AddInt(static_cast<int>(data.data));
        break;
    case kMessageParameterBool:
        invocation.arguments.AddBoolean(data.data != 0);
        break;
    case kMessageParameterFloat:
    {
        // The float travels as its bit pattern in the low 32 bits, so it is copied back and not
        // converted: 0x3F800000 becomes 1.0, whereas a numeric cast would give 1065353216.
        const uint32_t bits = static_cast<uint32_t>(data.data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        invocation.arguments.AddFloat(value);
        break;
    }
    case kMessageParameterScriptObject:
    {
        MonoObject* parameter = static_cast<MonoObject*>(data.scriptParameter);
        // A null parameter has no class to compare and is passed on; a handler without parameters
        // needs no check, as the argument is trimmed later.
        if (parameter != nullptr && ScriptingMethodGetParameterCount(method) >= 1)
        {
            MonoClass* expected = ScriptingMethodGetFirstParameterClass(method);
            MonoClass* given = mono_object_get_class(parameter);
            // The 1 includes interfaces, so a handler may declare an interface that the given
            // object implements.
            if (expected != nullptr && !mono_class_is_subclass_of(given, expected, 1))
            {
                LogMessage(
                    FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                 ScriptingMethodGetName(method), mono_class_get_name(expected),
                                 mono_class_get_name(given))
                        .c_str(),
                    0, "", __LINE__, 1, behaviour.GetInstanceID());
                return;
            }
        }
        invocation.arguments.AddObject(parameter);
        break;
    }
    case kMessageParameterCollision:
    case kMessageParameterCollision2D:
    {
        ScriptCollisionObjectFactory* factory =
            data.type == kMessageParameterCollision ? s_CollisionFactory : s_Collision2DFactory;
        invocation.arguments.AddObject(factory != nullptr ? factory(reinterpret_cast<void*>(data.data))
                                                          : nullptr);
        break;
    }
    case kMessageParameterVelocity:
    case kMessageParameterRootMotion:
        // Native records only: never handed to scripts.
        break;
    default:
        // Every other type is taken to carry a native object pointer, which scripts receive as its
        // managed wrapper.
        invocation.arguments.AddObject(GetOrCreateScriptingWrapper(reinterpret_cast<Object*>(data.data)));
        break;
    }
    // A handler without a parameter takes a message that carries one.
    invocation.AdjustArgumentCount();

    MonoException* exception = nullptr;
    MonoObject* result = invocation.Invoke(&exception);
    if (exception == nullptr && result != nullptr)
        StartCoroutineIfEnumerator(behaviour, method, result);
}

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    // Inactive objects receive nothing, and the result then says that no one handled the message.
    if (!gameObject.IsActiveInHierarchy())
        return false;
    const int gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // By index, re-reading the list: the calls may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassIDMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        // Behaviours without this method are skipped without an error; the result tells the caller
        // whether one was found.
        ScriptingMethodPtr method = behaviour->FindMethod(methodName);
        if (method == nullptr)
            continue;
        InvokeMethodOrCoroutineChecked(*behaviour, method, argument);
        // Must come before the loop condition, which would read the destroyed game object. The
        // answer is true, because the method was called.
        if (!StillExists(gameObjectID))
            return true;
        // Set once a method was found and the call attempted, even if it threw or its arguments
        // did not fit.
        received = true;
    }
    return received;
}

bool BroadcastMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    const int gameObjectID = gameObject.GetInstanceID();
    Transform* transform = gameObject.GetTransform();
    // Id 0 stands for no transform and keeps the child loop from running.
    const int transformID = transform != nullptr ? transform->GetInstanceID() : 0;
    // The object itself comes first, then each child with its whole subtree, depth first. An
    // inactive object is skipped here, but its children are still visited.
    bool received = SendMessageToGameObject(gameObject, methodName, argument);
    // The calls may destroy or re-parent anything: the transform is looked up again each step.
    for (int i = 0; transformID != 0 && StillExists(gameObjectID); ++i)
    {
        Transform* current = static_cast<Transform*>(Object::IDToPointer(transformID));
        if (current == nullptr || i >= current->GetChildCount())
            break;
        Transform* child = current->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        // The compound assignment does not short-circuit, so later children are called even after
        // one has received the message.
        if (childObject != nullptr)
            received |= BroadcastMessageToGameObject(*childObject, methodName, argument);
    }
    return received;
}

bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    Transform* transform = gameObject.GetTransform();
    // Taken before the first call, since gameObject may be gone afterwards; from here on the walk
    // relies on the id alone.
    int transformID = transform != nullptr ? transform->GetInstanceID() : 0;
    bool received = SendMessageToGameObject(gameObject, methodName, argument);
    while (transformID != 0)
    {
        Transform* current = static_cast<Transform*>(Object::IDToPointer(transformID));
        // The parent is read after the call, so an object re-parented by its handler continues
        // with its new parent, and a destroyed one ends the walk.
        Transform* parent = current != nullptr ? current->GetParent() : nullptr;
        if (parent == nullptr)
            break;
        // Remembered before the parent's own handlers run, because they may destroy it.
        transformID = parent->GetInstanceID();
        if (GameObject* parentObject = parent->GetGameObject())
            received |= SendMessageToGameObject(*parentObject, methodName, argument);
    }
    return received;
}

// Passing null removes the factory; 2D collision messages then hand scripts a null object.
void SetScriptCollision2DObjectFactory(ScriptCollisionObjectFactory* collision2D)
{
    s_Collision2DFactory = collision2D;
}

void SetScriptCollision3DObjectFactory(ScriptCollisionObjectFactory* collision)
{
    s_CollisionFactory = collision;
}

// Connects the behaviour class and the cloning code to the functions here; until it runs, neither
// has received them from this code.
void InstallMonoBehaviourScriptHooks()
{
    MonoBehaviourHooks hooks;
    hooks.stopAllCoroutines = &StopAllCoroutines;
    hooks.invokeMethodOrCoroutineChecked = &InvokeMethodOrCoroutineCheckedHook;
    hooks.handleNotifyMessage = &HandleNotifyMessage;
    SetMonoBehaviourHooks(hooks);
    // A cloned behaviour gets its original's script before the field data is copied.
    SetCloneScriptBindingCopier(
        [](Object& shell, Object& original)
        { static_cast<MonoBehaviour&>(shell).CopyScriptBindingFrom(static_cast<MonoBehaviour&>(original)); });
}
