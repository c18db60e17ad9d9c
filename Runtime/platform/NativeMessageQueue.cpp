/*
 * Carries messages from arbitrary threads into script behaviours by way of one locked list.
 * ShellSendMessage copies its texts into buffers owned by the message, appends the message under
 * the mutex and raises s_Pending. The frame's dispatch tests that flag first, then holds the mutex
 * for a whole pass: it finds the target, converts the argument through the scripting hooks, sends
 * it, and frees the buffers at the end. The message structs have no destructors, so ownership
 * rests on pairing each copy or make function with its destroy function.
 */
#include "Runtime/platform/NativeMessageQueue.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

namespace
{
// The outermost argument counts as level 1, so an array at level 10 is still created, but its
// elements would be level 11 and become null.
const int kMaxArgumentDepth = 10;

struct NativeMessageQueue
{
    // Recursive: a script that queues a message during delivery does not block.
    Mutex mutex;
    // Entries own their buffers but have no destructor: removing one without DestroyQueuedMessage
    // leaks its strings and argument.
    DynamicArray<QueuedMessage> messages;
    // Read and written only under the mutex, which the delivering thread keeps for the whole pass,
    // so only a nested call on that same thread can find it true.
    bool dispatching = false;
};

// Set under the queue's lock while its messages are not empty: the frame's dispatch of an empty
// queue then costs a load, not a lock nor the queue's creation check.
std::atomic<bool> s_Pending{false};

// Any thread may send first, so creation must be one-time and thread-safe; the queue lives for the
// whole process.
NativeMessageQueue& GetNativeMessageQueue()
{
    // The static is a plain pointer, so no destructor of the queue runs at process exit while
    // other threads may still be sending.
    static NativeMessageQueue* const s_Queue = []
    {
        void* storage = MallocWithLabel(sizeof(NativeMessageQueue), alignof(NativeMessageQueue),
                                        kMemNewDelete, 0, __FILE__, __LINE__);
        return new (storage) NativeMessageQueue();
    }();
    return *s_Queue;
}

// Starts with all entries null; the conversion and the delivery test an entry before calling it.
NativeMessageScriptingHooks s_Hooks = {};

// Never null, since the setter replaces null with the default; the dispatch therefore calls it
// unchecked.
NativeMessageTargetFinder s_FindTarget = &FindTransformByRootPath;

// Nesting depth of the argument conversion (main thread only).
int s_ConversionDepth = 0;

char* AllocateChars(int32_t length)
{
    // Widened before the addition, so the extra byte for the terminator cannot overflow int32.
    return static_cast<char*>(MallocWithLabel(size_t(length) + 1, 1, kMemNewDelete, 0, __FILE__, __LINE__));
}

// The length is set last, so a failed allocation returns the same {0, nullptr} as empty input. For
// "abc" and 3, four bytes are allocated and chars[3] holds the terminator.
CountedString MakeCountedString(const char* text, size_t length)
{
    CountedString result = {0, nullptr};
    if (text == nullptr || length == 0)
        return result;
    result.chars = AllocateChars(int32_t(length));
    if (result.chars == nullptr)
        return result;
    std::memcpy(result.chars, text, length);
    result.chars[length] = '\0';
    result.length = int32_t(length);
    return result;
}

ScriptingObjectPtr ConvertArgument(const MessageArgument& argument)
{
    switch (argument.type)
    {
    case kMessageArgumentInt:
        return s_Hooks.boxInt != nullptr ? s_Hooks.boxInt(argument.intValue) : nullptr;
    case kMessageArgumentFloat:
        return s_Hooks.boxFloat != nullptr ? s_Hooks.boxFloat(argument.floatValue) : nullptr;
    case kMessageArgumentString:
        // An empty string has no buffer, so the hook is given "" with length 0 instead of a null
        // pointer.
        return s_Hooks.newString != nullptr
                   ? s_Hooks.newString(argument.stringValue.chars != nullptr ? argument.stringValue.chars
                                                                             : "",
                                       argument.stringValue.length)
                   : nullptr;
    case kMessageArgumentArray:
    {
        if (s_Hooks.newArray == nullptr)
            return nullptr;
        // A count without an element block is treated as 0, which keeps the loop below from
        // reading through null.
        const int32_t count = argument.arrayElements != nullptr ? argument.arrayCount : 0;
        ScriptingObjectPtr array = s_Hooks.newArray("System", "Object", count);
        // Without a setter hook the array is returned with its elements never assigned here.
        if (array == nullptr || s_Hooks.setArrayElement == nullptr)
            return array;
        // Elements go back through the public function, not straight to ConvertArgument, because
        // only that one counts the nesting depth.
        for (int32_t i = 0; i < count; ++i)
            s_Hooks.setArrayElement(array, i, MessageArgumentToScriptingObject(argument.arrayElements[i]));
        return array;
    }
    default:
        return nullptr;
    }
}
} // namespace

CountedString MakeCountedString(const char* text)
{
    return MakeCountedString(text, text != nullptr ? std::strlen(text) : 0);
}

CountedString CopyCountedString(const CountedString& source)
{
    // Takes the stored length instead of measuring again, so zero bytes inside the text survive
    // the copy; a negative length counts as 0.
    return MakeCountedString(source.chars,
                             source.chars != nullptr && source.length > 0 ? size_t(source.length) : 0);
}

void DestroyCountedString(CountedString& text)
{
    if (text.chars != nullptr)
        FreeWithLabel(text.chars, kMemNewDelete);
    // Resetting both fields makes a second destroy of the same string harmless.
    text.chars = nullptr;
    text.length = 0;
}

MessageArgument CopyMessageArgument(const MessageArgument& source)
{
    // This also copies the source's pointers. Both owned members are replaced right after,
    // otherwise two arguments would free the same buffers.
    MessageArgument result = source;
    result.stringValue = CopyCountedString(source.stringValue);
    result.arrayCount = 0;
    result.arrayElements = nullptr;
    if (source.arrayElements == nullptr || source.arrayCount <= 0)
        return result;
    void* storage = MallocWithLabel(sizeof(MessageArgument) * size_t(source.arrayCount),
                                    alignof(MessageArgument), kMemNewDelete, 0, __FILE__, __LINE__);
    // When the block cannot be allocated the copy is still valid to use and destroy: its array is
    // simply empty.
    if (storage == nullptr)
        return result;
    result.arrayElements = static_cast<MessageArgument*>(storage);
    for (int32_t i = 0; i < source.arrayCount; ++i)
        result.arrayElements[i] = CopyMessageArgument(source.arrayElements[i]);
    result.arrayCount = source.arrayCount;
    return result;
}

void DestroyMessageArgument(MessageArgument& argument)
{
    DestroyCountedString(argument.stringValue);
    if (argument.arrayElements != nullptr)
    {
        // Elements release their own buffers and nested arrays first, as the block freed
        // afterwards is what holds their pointers.
        for (int32_t i = 0; i < argument.arrayCount; ++i)
            DestroyMessageArgument(argument.arrayElements[i]);
        FreeWithLabel(argument.arrayElements, kMemNewDelete);
    }
    argument.arrayElements = nullptr;
    argument.arrayCount = 0;
}

QueuedMessage CopyQueuedMessage(const QueuedMessage& source)
{
    QueuedMessage result;
    result.objectName = CopyCountedString(source.objectName);
    result.methodName = CopyCountedString(source.methodName);
    result.argument = CopyMessageArgument(source.argument);
    return result;
}

void DestroyQueuedMessage(QueuedMessage& message)
{
    DestroyCountedString(message.objectName);
    DestroyCountedString(message.methodName);
    DestroyMessageArgument(message.argument);
}

void SetNativeMessageScriptingHooks(const NativeMessageScriptingHooks* hooks)
{
    // The table is copied by value, so the caller's struct need not outlive this call.
    s_Hooks = hooks != nullptr ? *hooks : NativeMessageScriptingHooks();
}

void SetNativeMessageTargetFinder(NativeMessageTargetFinder finder)
{
    s_FindTarget = finder != nullptr ? finder : &FindTransformByRootPath;
}

ScriptingObjectPtr MessageArgumentToScriptingObject(const MessageArgument& argument)
{
    ++s_ConversionDepth;
    // The depth is raised before the test and lowered on both outcomes, so it is back at 0 once
    // the outermost call returns.
    ScriptingObjectPtr result = s_ConversionDepth > kMaxArgumentDepth ? nullptr : ConvertArgument(argument);
    --s_ConversionDepth;
    return result;
}

extern "C" void ShellSendMessage(const char* objectName, const char* methodName, const char* message)
{
    // Built outside the lock; the queue takes the buffers over.
    QueuedMessage queued;
    queued.objectName = MakeCountedString(objectName);
    queued.methodName = MakeCountedString(methodName);
    queued.argument = MessageArgument();
    queued.argument.type = kMessageArgumentString;
    // Conversion reads only the member that the type selects, so the two numeric values set here
    // are not delivered.
    queued.argument.intValue = -1;
    queued.argument.floatValue = -1.0f;
    queued.argument.stringValue = MakeCountedString(message != nullptr ? message : "");

    NativeMessageQueue& queue = GetNativeMessageQueue();
    Mutex::AutoLock lock(queue.mutex);
    // A list that cannot grow has reported it; the message is dropped without a leak.
    if (!queue.messages.PushBack(queued))
        DestroyQueuedMessage(queued);
    else
        s_Pending.store(true, std::memory_order_release);
}

namespace
{
void DispatchPendingMessages()
{
    NativeMessageQueue& queue = GetNativeMessageQueue();
    Mutex::AutoLock lock(queue.mutex);
    // A nested dispatch would free the message the outer pass is delivering; the outer pass
    // delivers everything anyway.
    if (queue.dispatching)
        return;
    queue.dispatching = true;

    // The size is read again on each round, so a message that a receiver queues on this thread is
    // delivered in the same pass.
    for (size_t i = 0; i < queue.messages.Size(); ++i)
    {
        // By value: a message queued during delivery may move the list, not the buffers.
        const QueuedMessage message = queue.messages[i];
        const char* objectName = message.objectName.chars != nullptr ? message.objectName.chars : "";
        const char* methodName = message.methodName.chars != nullptr ? message.methodName.chars : "";

        Transform* target = s_FindTarget(objectName);
        if (target == nullptr)
        {
            ConsolePrintf("SendMessage: object %s not found!\n", objectName);
            // The skipped message stays in the list and is freed with the others after the loop.
            continue;
        }
        ScriptingObjectPtr value = MessageArgumentToScriptingObject(message.argument);
        Velto::GameObject* gameObject = target->GetGameObject();
        // A missing game object, a missing hook and a refusal by the behaviours all end in the
        // same console line. A null value is still sent.
        const bool received = gameObject != nullptr && s_Hooks.sendToBehaviours != nullptr &&
                              s_Hooks.sendToBehaviours(*gameObject, methodName, value);
        if (!received)
            ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", objectName,
                          methodName);
    }

    // Buffers are freed only after the loop, because the local copies made there share them.
    for (QueuedMessage& message : queue.messages)
        DestroyQueuedMessage(message);
    queue.messages.Clear();
    // Lowered while the mutex is still held: another thread can append only afterwards and then
    // raises the flag again, so no message is left waiting behind a false flag.
    s_Pending.store(false, std::memory_order_release);
    queue.dispatching = false;
}
} // namespace

// The flag stays true throughout a pass, so a nested call gets past this test and is turned back
// by the dispatching check.
VELTO_FRAME_CODE void DispatchQueuedMessages()
{
    // A message queued meanwhile on another thread goes with the next frame's dispatch, as one
    // queued just after this dispatch would.
    if (s_Pending.load(std::memory_order_acquire))
        DispatchPendingMessages();
}
