#pragma once
// Engine messages into script behaviours, and SendMessage by method name. Registered engine
// messages reach MonoBehaviour through one script handler that looks up the script's slot for the
// message id (21 + id) and passes the payload by kind. SendMessage, BroadcastMessage and
// SendMessageUpwards address methods by name with one optional argument, converted between the
// number types when needed. A method that returns an enumerator starts a coroutine. Main thread.
#include "Runtime/Mono/ScriptingTypes.h"

class Object;
class MonoBehaviour;
struct MessageData;
namespace Velto
{
class GameObject;
}

// The script handler of class 114 (MonoBehaviour forwards the registry's calls here).
void HandleNotifyMessage(MonoBehaviour& behaviour, int messageID, MessageData& data);

// Installs the coroutine and message entry points into MonoBehaviour's hooks; start-up runs it
// before the classes initialise.
void InstallMonoBehaviourScriptHooks();

// Calls the method with the argument converted to its parameter (or through
// SetupCoroutine.InvokeMember); returns its result and the exception through `exception`.
MonoObject* InvokeWithOptionalArgument(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                       MonoObject* argument, MonoException** exception);
// Invokes, logs an exception with the instance as context, and starts a coroutine from an
// enumerator result; the coroutine record or null.
struct Coroutine;
Coroutine* InvokeMethodOrCoroutineChecked(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                          MonoObject* argument);

// True when some behaviour received the call.
bool SendMessageToGameObject(Velto::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then its children depth first in child order.
bool BroadcastMessageToGameObject(Velto::GameObject& gameObject, const char* methodName,
                                  MonoObject* argument);
// The game object, then each parent up to the root.
bool SendMessageUpwardsFromGameObject(Velto::GameObject& gameObject, const char* methodName,
                                      MonoObject* argument);

// The managed collision objects of collision messages (kinds 100004 and 100007), made by the
// physics modules from their native records; without them the handler receives null.
typedef MonoObject* ScriptCollisionObjectFactory(void* nativeCollision);
// The 2D factory alone, leaving the 3D one as it is.
void SetScriptCollision2DObjectFactory(ScriptCollisionObjectFactory* collision2D);
// The 3D factory alone, leaving the 2D one as it is.
void SetScriptCollision3DObjectFactory(ScriptCollisionObjectFactory* collision);
