#pragma once
// Messages from native code (service bridges, plug-ins) to script behaviours. Native code may
// not call script code at arbitrary moments, so ShellSendMessage only queues a message, from any
// thread; the player loop delivers the queue once per frame on the main thread to the script
// behaviours of the named game object.
#include <cstdint>

#include "Runtime/objects/Object.h"

class Transform;
namespace Velto
{
class GameObject;
}

// int32 length and an owned, zero-terminated buffer; length 0 has no buffer.
struct CountedString
{
    int32_t length;
    char* chars;
};

enum MessageArgumentType
{
    kMessageArgumentInt = 2,
    kMessageArgumentFloat = 3,
    kMessageArgumentString = 4,
    kMessageArgumentArray = 5,
    // Any other value means no argument.
};

// A small variant; arrays own their elements.
struct MessageArgument
{
    int32_t type;
    int32_t intValue;
    float floatValue;
    CountedString stringValue;
    int32_t arrayCount;
    MessageArgument* arrayElements;
};

struct QueuedMessage
{
    CountedString objectName;
    CountedString methodName;
    MessageArgument argument;
};

// Buffers come from the "NewDelete" label. A null source gives length 0.
CountedString MakeCountedString(const char* text);
CountedString CopyCountedString(const CountedString& source);
void DestroyCountedString(CountedString& text);
// Deep copies; destroying frees every buffer, nested arguments included.
MessageArgument CopyMessageArgument(const MessageArgument& source);
void DestroyMessageArgument(MessageArgument& argument);
QueuedMessage CopyQueuedMessage(const QueuedMessage& source);
void DestroyQueuedMessage(QueuedMessage& message);

// What the scripting host supplies to the delivery. Any entry may be null: conversions then give
// null and no behaviour receives anything.
struct NativeMessageScriptingHooks
{
    ScriptingObjectPtr (*boxInt)(int32_t value);
    ScriptingObjectPtr (*boxFloat)(float value);
    ScriptingObjectPtr (*newString)(const char* chars, int32_t length);
    // A script array of the class nameSpace.className with length elements.
    ScriptingObjectPtr (*newArray)(const char* nameSpace, const char* className, int32_t length);
    void (*setArrayElement)(ScriptingObjectPtr array, int32_t index, ScriptingObjectPtr value);
    // True when at least one enabled script behaviour of the game object received the call.
    bool (*sendToBehaviours)(Velto::GameObject& gameObject, const char* methodName,
                             ScriptingObjectPtr argument);
};

// Null removes the hooks.
void SetNativeMessageScriptingHooks(const NativeMessageScriptingHooks* hooks);

// The transform of the first active game object whose name or path equals the text; null when
// none does or the text is empty.
typedef Transform* (*NativeMessageTargetFinder)(const char* nameOrPath);
// Null restores the default, the hierarchy's root path lookup (FindTransformByRootPath).
void SetNativeMessageTargetFinder(NativeMessageTargetFinder finder);

// The argument as a script value: a boxed int or float, a string, or an array of "System" "Object"
// with each element converted; null for any other type and deeper than 10 levels. Main thread.
ScriptingObjectPtr MessageArgumentToScriptingObject(const MessageArgument& argument);

// Any thread. Queues (object name, method name, string argument); a null message is the empty
// string. Never fails visibly.
extern "C" void ShellSendMessage(const char* objectName, const char* methodName, const char* message);

// Main thread, once per frame: delivers every queued message, those queued during the pass
// included, then empties the queue. Other threads that queue meanwhile wait for the pass to end.
void DispatchQueuedMessages();
