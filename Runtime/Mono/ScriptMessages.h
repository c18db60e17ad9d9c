#pragma once
// Engine messages into script behaviours, and SendMessage by method name. Registered engine
// messages reach MonoBehaviour through one script handler that looks up the script's slot for the
// message id (21 + id) and passes the payload by kind. SendMessage, BroadcastMessage and
// SendMessageUpwards address methods by name with one optional argument, converted between the
// number types when needed. A method that returns an enumerator starts a coroutine. Main thread.
#include "Runtime/Mono/ScriptingTypes.h"

class Object;
class GameObject;
class MonoBehaviour;
struct MessageData;

// The script handler and query of class 114 (GameObject::RegisterAllMessagesHandler).
void MonoBehaviourHandleNotifyMessage(Object* behaviour, int messageID, MessageData* data);
bool MonoBehaviourWillHandleMessage(Object* behaviour, int messageID, MessageData* data);
// MonoBehaviour's class initialisation: the script handler and query for class 114.
void RegisterScriptMessageHandlers();

// The instance method stored under exactly that name in the script cache (bases included); null
// without an instance.
ScriptingMethodPtr FindScriptMethod(MonoBehaviour& behaviour, const char* name);
// Calls the method with the argument converted to its parameter (or through
// SetupCoroutine.InvokeMember); returns its result and the exception through `exception`.
MonoObject* InvokeWithOptionalArgument(MonoBehaviour& behaviour, ScriptingMethodPtr method, MonoObject* argument,
                                       MonoException** exception);
// Invokes, logs an exception with the instance as context, and starts a coroutine from an
// enumerator result; the coroutine record or null.
struct Coroutine;
Coroutine* InvokeMethodOrCoroutineChecked(MonoBehaviour& behaviour, ScriptingMethodPtr method, MonoObject* argument);

// True when some behaviour received the call.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then its children depth first in child order.
bool BroadcastMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then each parent up to the root.
bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument);
