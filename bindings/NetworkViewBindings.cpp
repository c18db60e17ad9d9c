// Bodies of VeltoEngine.NetworkView, and the script side of the views: RPC arguments described from
// the script methods and the boxed values, arriving calls run on the game object's behaviours,
// OnSerializeNetworkView handed a BitStream over the engine's packer for the length of the call, and
// OnNetworkInstantiate on the scripts of a network-instantiated clone.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/RPCArguments.h"
#include "Runtime/network/StatePacker.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingRegistration.h"
#include "bindings/NativePointerField.h"
#include "bindings/NetworkViewBindings.h"

// Arriving calls and states hand scripts the native record as it lies.
static_assert(sizeof(NetworkMessageInfo) == 24, "NetworkMessageInfo must match the managed struct");

namespace
{
using Velto::GameObject;

const int kLogModeError = 1;

// The attribute sits on a separate declaration and lets the compiler check the arguments against
// the format: the format is parameter 1 and the variadic arguments start at 2.
void ViewError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ViewError(const char* format, ...)
{
    // vsnprintf cuts longer messages to 1023 characters plus the terminator, so a long type or
    // object name cannot overrun the buffer.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogMessage(text, 0, "", 0, kLogModeError);
}

NetworkManagerCore* Session()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? &manager->GetSession() : nullptr;
}

// Raises before any local with a destructor exists in the caller.
NetworkView& ViewOrRaise(MonoObject* view)
{
    NetworkView* native = ScriptingObjectToObjectOf<NetworkView>(view);
    // A managed raise leaves this function without returning and does not run C++ destructors on
    // its way out, which is why callers resolve the view before they make strings or vectors.
    if (native == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    return *native;
}

std::string TypeName(MonoType* type)
{
    char* name = mono_type_get_name(type);
    std::string text = name ? name : "";
    // Mono allocates the name for the caller, so it is copied into the string first and then freed
    // with Mono's own allocator.
    mono_free(name);
    return text;
}

RPCValueKind EngineKind(MonoClass* klass)
{
    // The namespace is tested before the names, so a script's own Vector3 struct in another
    // namespace stays kRPCValueOther and is not read with the engine's layout.
    if (std::strcmp(mono_class_get_namespace(klass), "VeltoEngine") != 0)
        return kRPCValueOther;
    const char* name = mono_class_get_name(klass);
    if (std::strcmp(name, "NetworkPlayer") == 0)
        return kRPCValuePlayer;
    if (std::strcmp(name, "NetworkViewID") == 0)
        return kRPCValueViewID;
    if (std::strcmp(name, "Vector3") == 0)
        return kRPCValueVector3;
    if (std::strcmp(name, "Quaternion") == 0)
        return kRPCValueQuaternion;
    if (std::strcmp(name, "NetworkMessageInfo") == 0)
        return kRPCValueMessageInfo;
    return kRPCValueOther;
}

RPCValueKind ElementKind(MonoType* type)
{
    // Only these element types can travel. An enum reports MONO_TYPE_VALUETYPE, not MONO_TYPE_I4,
    // so an int-based enum goes to EngineKind and is not treated as an int.
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_BOOLEAN:
        return kRPCValueBool;
    case MONO_TYPE_I4:
        return kRPCValueInt;
    case MONO_TYPE_R4:
        return kRPCValueFloat;
    case MONO_TYPE_STRING:
        return kRPCValueString;
    case MONO_TYPE_U1:
        return kRPCValueByte;
    case MONO_TYPE_VALUETYPE:
        return EngineKind(mono_class_from_mono_type(type));
    default:
        return kRPCValueOther;
    }
}

RPCType DescribeType(MonoType* type)
{
    RPCType described;
    described.name = TypeName(type);
    // Only one-dimensional, zero-based arrays report SZARRAY. An int[] becomes kind Array with
    // element Int; an int[][] becomes kind Array with element Other, because ElementKind has no
    // case for arrays; an int[,] is Other altogether.
    if (mono_type_get_type(type) == MONO_TYPE_SZARRAY)
    {
        described.kind = kRPCValueArray;
        described.element =
            ElementKind(mono_class_get_type(mono_class_get_element_class(mono_class_from_mono_type(type))));
    }
    else
        described.kind = ElementKind(type);
    // Only bytes travel as array elements, never alone.
    if (described.kind == kRPCValueByte)
        described.kind = kRPCValueOther;
    return described;
}

// Makes a native copy of one boxed argument. The class of the object itself decides the kind, not
// the parameter type of the receiving method, so the two are compared later by the argument check.
RPCValue ValueOf(MonoObject* boxed)
{
    RPCValue value;
    if (boxed == nullptr)
    {
        // A null has no class to describe, so the type keeps its default and isNull is the only
        // mark that tells it from an unsupported value.
        value.isNull = true;
        return value;
    }
    MonoClass* klass = mono_object_get_class(boxed);
    value.type = DescribeType(mono_class_get_type(klass));
    const void* data = value.type.kind == kRPCValueString || value.type.kind == kRPCValueArray
                           ? nullptr
                           : mono_object_unbox(boxed);
    switch (value.type.kind)
    {
    case kRPCValueBool:
        // A managed bool is one byte; a non-zero byte counts as true.
        value.b = *static_cast<const uint8_t*>(data) != 0;
        break;
    // A NetworkPlayer is read like an int: the bytes at the start of the struct are its index, and
    // only sizeof(value.i) of them are copied.
    case kRPCValueInt:
    case kRPCValuePlayer:
        std::memcpy(&value.i, data, sizeof(value.i));
        break;
    case kRPCValueFloat:
        std::memcpy(&value.f, data, sizeof(value.f));
        break;
    case kRPCValueString:
        value.s = ScriptingStringToStdString(reinterpret_cast<MonoString*>(boxed));
        break;
    case kRPCValueViewID:
        std::memcpy(&value.viewID, data, sizeof(value.viewID));
        break;
    case kRPCValueVector3:
        std::memcpy(&value.v, data, sizeof(value.v));
        break;
    case kRPCValueQuaternion:
        std::memcpy(&value.q, data, sizeof(value.q));
        break;
    case kRPCValueArray:
    {
        MonoArray* array = reinterpret_cast<MonoArray*>(boxed);
        // The count is kept even when no bytes are copied, so an empty array still arrives as an
        // array of length 0 and not as null.
        value.count = ScriptingArrayLength(array);
        // Reference elements are refused by the argument check; their bytes are never copied.
        const size_t size = RPCArrayElementSize(value.type.element);
        // The size test guards the refused element kinds, and the count test avoids taking the
        // address of element 0 in an empty array. With 4-byte elements and a count of 3, raw
        // receives 12 bytes.
        if (size != 0 && value.count > 0)
        {
            const char* start = mono_array_addr_with_size(array, static_cast<int>(size), 0);
            value.raw.assign(start, start + size * static_cast<size_t>(value.count));
        }
        break;
    }
    default:
        break;
    }
    return value;
}

// The behaviour's method of that name, searched up to the engine's base classes.
MonoMethod* FindScriptMethod(MonoClass* klass, const char* name)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        // The walk stops at the first class in the engine's namespace, before looking in it, so a
        // method of the same name on an engine base class is not mistaken for a script handler.
        if (std::strcmp(mono_class_get_namespace(klass), "VeltoEngine") == 0)
            return nullptr;
        // The -1 accepts any number of parameters, so overloads are not told apart here. A match
        // in the more derived class wins over one further up.
        if (MonoMethod* method = mono_class_get_method_from_name(klass, name, -1))
            return method;
    }
    return nullptr;
}

// What one managed invoke needs. The pointers lead into the elements of values and into their raw
// buffers, so values must not be resized or replaced between BuildArguments and the end of the
// invoke.
struct CallArguments
{
    std::vector<void*> pointers;
    std::vector<RPCValue> values;
    MonoArray* keepAlive = nullptr;
};

// Arguments of a managed invoke: value types by address, references as the object.
bool BuildArguments(MonoMethod* method, const std::vector<RPCType>& parameters, CallArguments& call)
{
    // The parameter count also sizes the keep-alive array, so parameter i can use slot i. Slots of
    // value-type parameters stay null.
    MonoMethodSignature* signature = mono_method_signature(method);
    // The collector does not scan the pointer vector: a managed array keeps the made arguments alive.
    call.keepAlive = NewScriptingArray(mono_get_object_class(),
                                       static_cast<int>(mono_signature_get_param_count(signature)));
    // A null iterator starts the walk over the parameters; Mono advances it on each call and
    // returns null after the last one.
    void* iterator = nullptr;
    size_t i = 0;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
    {
        // Too few values fail the call: with two parameters and one value, the second pass returns
        // false. Surplus values are not looked at, since the loop ends with the parameters.
        if (i >= call.values.size() || i >= parameters.size())
            return false;
        RPCValue& value = call.values[i];
        void* pointer = nullptr;
        switch (parameters[i].kind)
        {
        case kRPCValueBool:
            // The invoke reads a managed bool as one byte, so raw lends a one-byte buffer holding
            // 0 or 1 that lives as long as the value does.
            value.raw.assign(1, value.b ? 1 : 0);
            pointer = value.raw.data();
            break;
        case kRPCValueInt:
        case kRPCValuePlayer:
            pointer = &value.i;
            break;
        case kRPCValueFloat:
            pointer = &value.f;
            break;
        case kRPCValueString:
            pointer = ScriptingStringNewFromStdString(value.s);
            // The string is stored before the loop goes on, because a later allocation may start a
            // collection and the pointer vector alone would not hold the string.
            mono_array_setref(call.keepAlive, i, static_cast<MonoObject*>(pointer));
            break;
        case kRPCValueViewID:
            pointer = &value.viewID;
            break;
        case kRPCValueVector3:
            pointer = &value.v;
            break;
        case kRPCValueQuaternion:
            pointer = &value.q;
            break;
        case kRPCValueMessageInfo:
            pointer = &value.info;
            break;
        case kRPCValueArray:
        {
            // The element class comes from the method's own signature, so the new array has
            // exactly the type the script parameter declares.
            MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(type));
            MonoArray* array = NewScriptingArray(element, value.count);
            // An empty raw buffer has no data to copy, so the new array is left as created.
            // Otherwise raw.size() bytes are copied, so raw must agree with the count times the
            // element size: 3 elements of 4 bytes need 12.
            if (!value.raw.empty())
                std::memcpy(mono_array_addr_with_size(
                                array, static_cast<int>(RPCArrayElementSize(parameters[i].element)), 0),
                            value.raw.data(), value.raw.size());
            pointer = array;
            mono_array_setref(call.keepAlive, i, reinterpret_cast<MonoObject*>(array));
            break;
        }
        default:
            // An unsupported parameter kind stops the call here; the caller must then not invoke,
            // as the pointer list is incomplete.
            return false;
        }
        call.pointers.push_back(pointer);
        ++i;
    }
    return true;
}

// Each script behaviour of the game object, as the argument checks see it.
std::vector<RPCScriptTarget> ScriptTargets(GameObject& gameObject, const std::string& name)
{
    // Used in both directions: SendRPC passes the targets to the packing check, and
    // InvokeScriptRPC passes them on to be invoked. The list is built anew for each call, so it
    // reflects the components present at that time.
    std::vector<RPCScriptTarget> targets;
    MonoClass* attribute = GetScriptingEngineClass("RPC");
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassIDMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr)
            continue;
        RPCScriptTarget target;
        MonoObject* instance = behaviour->GetInstance();
        MonoClass* klass = instance ? mono_object_get_class(instance) : nullptr;
        // A behaviour without a managed instance stays in the list with loaded false, so the
        // checks can tell a script that failed to load from one that lacks the method.
        target.loaded = klass != nullptr;
        if (klass == nullptr)
        {
            targets.push_back(target);
            continue;
        }
        target.className = mono_class_get_name(klass);
        MonoMethod* method = FindScriptMethod(klass, name.c_str());
        target.hasMethod = method != nullptr;
        target.hasAttribute = MethodHasAttribute(method, attribute);
        if (method != nullptr)
        {
            // The parameters are described by the same DescribeType that describes sent values, so
            // the two sides can be compared kind by kind.
            void* iterator = nullptr;
            while (MonoType* type = mono_signature_get_params(mono_method_signature(method), &iterator))
                target.parameters.push_back(DescribeType(type));
        }
        // The closure keeps the instance id rather than the behaviour pointer, because a handler
        // that runs earlier may destroy this behaviour before its turn comes.
        const int behaviourID = behaviour->GetInstanceID();
        target.invoke =
            [method, behaviourID, parameters = target.parameters](const std::vector<RPCValue>& values)
        {
            // The id is resolved at the moment of the call. An object that is gone, or a behaviour
            // without an instance, makes the target return false and nothing is invoked.
            MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(behaviourID));
            MonoObject* self = script ? script->GetInstance() : nullptr;
            if (self == nullptr)
                return false;
            CallArguments call;
            // Each target works on its own copy, because BuildArguments writes into the values and
            // hands out addresses inside them.
            call.values = values;
            if (!BuildArguments(method, parameters, call))
                return false;
            // The volatile local keeps a reference to the array on the stack across the invoke,
            // where the collector finds it; the read after the invoke stops the compiler from
            // dropping it early.
            MonoArray* volatile keepAlive = call.keepAlive;
            MonoObject* exception = nullptr;
            mono_runtime_invoke(method, self, call.pointers.empty() ? nullptr : call.pointers.data(),
                                &exception);
            (void)keepAlive;
            if (exception != nullptr)
            {
                // The exception is logged against the behaviour and goes no further; the caller
                // only sees false.
                LogScriptingException(exception, behaviourID);
                return false;
            }
            return true;
        };
        targets.push_back(std::move(target));
    }
    return targets;
}

// A target of 0 or more names one player and leaves mode unused; a negative target sends by mode.
void SendRPC(NetworkView& view, MonoString* name, MonoArray* args, int mode, int target)
{
    NetworkManagerCore* session = Session();
    const std::string method = ScriptingStringToStdString(name);
    // The error is reported before the arguments are touched, so without a session no value is
    // converted.
    if (session == nullptr)
    {
        ViewError("Can't send RPC function since no connection was started.");
        return;
    }
    GameObject* gameObject = view.GetGameObject();
    std::vector<RPCValue> values;
    // A null argument array counts as no arguments. The managed values become native copies here,
    // so the packing step does not need the managed array again.
    const int count = args ? ScriptingArrayLength(args) : 0;
    for (int i = 0; i < count; ++i)
        values.push_back(ValueOf(mono_array_get(args, MonoObject*, i)));
    const std::string objectName = gameObject ? gameObject->GetName() : "";
    // The closure captures the locals by reference, so it may run only while this function is on
    // the stack and must not be stored by the session.
    NetworkManagerCore::PackArguments pack = [&](BitStream& stream)
    {
        // A view without a game object has no scripts to check the arguments against, so packing
        // fails.
        if (gameObject == nullptr)
            return false;
        return PackRPCArguments(objectName, ScriptTargets(*gameObject, method), method, values, stream);
    };
    if (target < 0)
        session->RPC(view, method, mode, pack);
    else
        session->RPCToPlayer(view, method, target, pack);
}

void NetworkView_Internal_RPC(MonoObject* view, MonoString* name, int mode, MonoArray* args)
{
    // The view is resolved while the arguments are evaluated, so a raise for a missing view comes
    // before SendRPC makes its strings and vectors.
    SendRPC(ViewOrRaise(view), name, args, mode, -1);
}

void NetworkView_Internal_RPC_Target(MonoObject* view, MonoString* name, int target, MonoArray* args)
{
    SendRPC(ViewOrRaise(view), name, args, kRPCTarget, target);
}

MonoObject* NetworkView_get_observed(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ViewOrRaise(self).GetObserved());
}

void NetworkView_set_observed(MonoObject* self, MonoObject* value)
{
    NetworkView& view = ViewOrRaise(self);
    view.SetObserved(ScriptingObjectToObjectOf<Velto::Component>(value));
}

int NetworkView_get_stateSynchronization(MonoObject* self)
{
    return ViewOrRaise(self).GetStateSynchronization();
}

void NetworkView_set_stateSynchronization(MonoObject* self, int mode)
{
    ViewOrRaise(self).SetStateSynchronization(mode);
}

void NetworkView_Internal_GetViewID(MonoObject* self, NetworkViewID* id)
{
    *id = ViewOrRaise(self).GetViewID();
}

void NetworkView_INTERNAL_CALL_Internal_SetViewID(MonoObject* view, NetworkViewID* id)
{
    ViewOrRaise(view).SetViewID(*id);
}

int NetworkView_get_group(MonoObject* self)
{
    return static_cast<int>(ViewOrRaise(self).GetGroup());
}

void NetworkView_set_group(MonoObject* self, int group)
{
    // The cast wraps negative groups: -1 reaches SetGroup as 4294967295.
    ViewOrRaise(self).SetGroup(static_cast<uint32_t>(group));
}

MonoBoolean NetworkView_SetScope(MonoObject* self, int player, MonoBoolean relevant)
{
    NetworkView& view = ViewOrRaise(self);
    NetworkManagerCore* session = Session();
    // Without a session there are no players, so this reports the index as not found and returns
    // false.
    if (session == nullptr)
    {
        ViewError("Player index %d not found when setting scope in network view %s", player,
                  ViewIDToString(view.GetViewID()).c_str());
        return 0;
    }
    return session->SetScope(view, player, relevant != 0) ? 1 : 0;
}

MonoObject* NetworkView_INTERNAL_CALL_Find(NetworkViewID* id)
{
    NetworkManagerCore* session = Session();
    // No session, an unknown id and an object of another type all end as a null view, and the
    // script then gets null.
    NetworkView* view = dynamic_cast<NetworkView*>(session ? session->FindView(*id) : nullptr);
    return view ? GetOrCreateScriptingWrapper(view) : nullptr;
}

void InvokeScriptRPC(GameObject& gameObject, const std::string& name, BitStream& arguments,
                     const NetworkMessageInfo& info)
{
    InvokeRPCOnScripts(gameObject.GetName(), ScriptTargets(gameObject, name), name, arguments, info);
}

// The stream object lives only for the call: afterwards its handle is cleared, so a script that
// kept it gets CHECK_PTR instead of a stale packer.
bool SerializeScript(MonoBehaviour& script, StatePacker& packer, const NetworkMessageInfo& info)
{
    MonoObject* self = script.GetInstance();
    MonoClass* streamClass = GetScriptingEngineClass("BitStream");
    MonoMethod* method =
        self ? FindScriptMethod(mono_object_get_class(self), "OnSerializeNetworkView") : nullptr;
    // A script without a handler returns false before a stream object is made.
    if (method == nullptr || streamClass == nullptr)
        return false;
    MonoObject* stream = mono_object_new(mono_domain_get(), streamClass);
    SetNativePointerField(stream, "m_Ptr", &packer);
    // The argument list needs a non-const address, and the copy keeps the caller's record out of
    // the script's reach.
    NetworkMessageInfo copy = info;
    // Both entries are filled in whatever the handler declares. The runtime reads as many as the
    // method has parameters, so a handler that takes only the stream ignores the second.
    void* arguments[] = {stream, &copy};
    // The message info is optional.
    if (mono_signature_get_param_count(mono_method_signature(method)) > 2)
        return false;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, self, arguments, &exception);
    // The handle is cleared before the exception is looked at, so a handler that throws loses the
    // packer too.
    TakeNativePointerField(stream, "m_Ptr");
    if (exception != nullptr)
    {
        LogScriptingException(exception, script.GetInstanceID());
        return false;
    }
    return true;
}
// Appends the object's own scripts in component order and then goes through its children, so a
// parent's scripts come before those of its descendants.
void CollectScripts(GameObject& gameObject, std::vector<int>& scripts)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (gameObject.GetComponentClassIDAtIndex(i) == kClassIDMonoBehaviour)
            if (Velto::Component* component = gameObject.GetComponentAtIndex(i))
                scripts.push_back(component->GetInstanceID());
    if (Transform* transform = gameObject.GetTransform())
        for (int i = 0; i < transform->GetChildCount(); ++i)
            if (Transform* child = transform->GetChild(i))
                if (GameObject* go = child->GetGameObject())
                    CollectScripts(*go, scripts);
}

// Every script of the clone's hierarchy, depth first, gets OnNetworkInstantiate. Ids are collected
// first: a handler may destroy parts of the hierarchy.
void NotifyNetworkInstantiate(GameObject& root, const NetworkMessageInfo& info)
{
    std::vector<int> scripts;
    CollectScripts(root, scripts);
    for (int id : scripts)
    {
        // Ids of behaviours destroyed by an earlier handler no longer resolve and are skipped.
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(id));
        if (behaviour == nullptr)
            continue;
        MonoObject* self = behaviour->GetInstance();
        // A component whose script is missing has no instance to call. The error names the game
        // object and carries its id, and the loop goes on with the next script.
        if (self == nullptr)
        {
            GameObject* owner = behaviour->GetGameObject();
            char text[512];
            std::snprintf(text, sizeof(text),
                          "Network instantiated object, %s, has a missing script component attached",
                          owner ? owner->GetName() : "");
            LogMessage(text, 0, "", 0, kLogModeError, owner ? owner->GetInstanceID() : 0);
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(kScriptSlotNetworkInstantiate);
        if (method == nullptr)
            continue;
        NetworkMessageInfo copy = info;
        void* arguments[] = {&copy};
        MonoObject* exception = nullptr;
        // A throwing handler is logged under its own id and does not keep the remaining scripts
        // from being told.
        mono_runtime_invoke(method->method, self, arguments, &exception);
        if (exception != nullptr)
            LogScriptingException(exception, id);
    }
}
} // namespace

// These functions have no outside linkage, so the network views can reach them only through the
// hooks set here. Until this has run, they are not connected to the views.
void InstallNetworkViewBindingHooks()
{
    NetworkViewScriptHooks hooks;
    hooks.serialize = &SerializeScript;
    hooks.invokeRPC = &InvokeScriptRPC;
    hooks.instantiated = &NotifyNetworkInstantiate;
    SetNetworkViewScriptHooks(hooks);
}

VELTO_DEFINE_ICALL_GROUP(NetworkView)
