/*
 * Tests the queue that ShellSendMessage fills and DispatchQueuedMessages empties, and the argument
 * values that messages carry. A fake scripting side is plugged in through a table of hooks:
 * converted arguments become FakeValue objects, and each accepted message is logged as a Delivery
 * that the tests compare. Targets come from a fake finder or, in the scene fixture, from the
 * default lookup. The queue, hooks, finder and fake are shared by the whole process, so the
 * fixtures drain the queue with the hooks off before installing their own. The first-use test
 * needs an untouched queue and therefore runs in a child process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/platform/NativeMessageQueue.h"
#include "tests/core/log/LogCapture.h"
#include "tests/objects/GameObjectTestSupport.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
// What the fake scripting side made; a script value is a pointer to one of these.
struct FakeValue
{
    explicit FakeValue(char valueKind) : kind(valueKind) {}
    char kind; // 'i' int, 'f' float, 's' string, 'a' array
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
    std::vector<FakeValue*> elements;
};

struct Delivery
{
    std::string gameObject;
    std::string method;
    // Points into FakeScripting::values, so it is valid only until the values are cleared.
    FakeValue* argument;
};

// One fake scripting side per process; the fixtures reset it.
struct FakeScripting
{
    // A deque keeps the addresses of its elements when more are pushed at the end. Make hands
    // those addresses out as script objects, and a growing vector would leave them dangling.
    std::deque<FakeValue> values;
    std::vector<Delivery> deliveries;
    // Does not own the transforms; the queue fixture keeps those it creates in m_Objects and
    // deletes them in TearDown.
    std::map<std::string, Transform*> targets;
    // Methods that some behaviour has; "Requeue" queues a message to "Second" while delivered.
    std::vector<std::string> methods = {"OnResult", "Requeue", "Deep"};

    static FakeScripting& Get()
    {
        static FakeScripting s_Fake;
        return s_Fake;
    }

    ScriptingObjectPtr Make(FakeValue value)
    {
        values.push_back(value);
        // The pointer must be to the stored copy, because the parameter is gone when the call
        // returns.
        return reinterpret_cast<ScriptingObjectPtr>(&values.back());
    }

    static ScriptingObjectPtr BoxInt(int32_t value)
    {
        FakeValue v('i');
        v.intValue = value;
        return Get().Make(v);
    }
    static ScriptingObjectPtr BoxFloat(float value)
    {
        FakeValue v('f');
        v.floatValue = value;
        return Get().Make(v);
    }
    static ScriptingObjectPtr NewString(const char* chars, int32_t length)
    {
        FakeValue v('s');
        // Takes exactly `length` characters and does not look for a terminator.
        v.text.assign(chars, size_t(length));
        return Get().Make(v);
    }
    static ScriptingObjectPtr NewArray(const char* nameSpace, const char* className, int32_t length)
    {
        FakeValue v('a');
        // The full class name goes into `text`, so a test can check the element type that was
        // asked for. Elements start as null until SetElement fills them.
        v.text = std::string(nameSpace) + "." + className;
        v.elements.assign(size_t(length), nullptr);
        return Get().Make(v);
    }
    static void SetElement(ScriptingObjectPtr array, int32_t index, ScriptingObjectPtr value)
    {
        reinterpret_cast<FakeValue*>(array)->elements.at(size_t(index)) = reinterpret_cast<FakeValue*>(value);
    }
    // Accepts a message only when the method is in `methods`. A false result is what makes the
    // queue print its "does not have receiver" line, and nothing is logged as a delivery then.
    static bool Send(Velto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
    {
        FakeScripting& fake = Get();
        bool found = false;
        for (const std::string& method : fake.methods)
            found = found || method == methodName;
        if (!found)
            return false;
        // Recorded before the "Requeue" step, so the outer message stands ahead of the one it
        // queues.
        fake.deliveries.push_back({gameObject.GetName(), methodName, reinterpret_cast<FakeValue*>(argument)});
        if (std::string(methodName) == "Requeue")
            ShellSendMessage("Second", "OnResult", "queued during delivery");
        return true;
    }
    static Transform* Find(const char* nameOrPath)
    {
        auto it = Get().targets.find(nameOrPath);
        return it != Get().targets.end() ? it->second : nullptr;
    }

    static const NativeMessageScriptingHooks& Hooks()
    {
        // The entries are matched to the struct's fields by position, so their order must follow
        // its declaration. The table is static because the queue is given its address and uses it
        // after SetUp has returned.
        static const NativeMessageScriptingHooks s_Hooks = {&BoxInt,   &BoxFloat,   &NewString,
                                                            &NewArray, &SetElement, &Send};
        return s_Hooks;
    }
};

class NativeMessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        FakeScripting& fake = FakeScripting::Get();
        // Values and deliveries are cleared together, since each delivery points to a value.
        fake.values.clear();
        fake.deliveries.clear();
        fake.targets.clear();
        SetNativeMessageScriptingHooks(nullptr);
        SetNativeMessageTargetFinder(nullptr);
        // Leftovers of other tests go nowhere.
        {
            // Captures the lines that undeliverable leftovers print, so they stay out of the
            // test's output.
            LogCapture quiet;
            DispatchQueuedMessages();
        }
        SetNativeMessageScriptingHooks(&FakeScripting::Hooks());
        SetNativeMessageTargetFinder(&FakeScripting::Find);
    }

    void TearDown() override
    {
        // Hooks and finder go first, so that no dispatch can reach the objects deleted below.
        SetNativeMessageScriptingHooks(nullptr);
        SetNativeMessageTargetFinder(nullptr);
        for (Object* object : m_Objects)
            DeleteObject(object);
        m_Objects.clear();
    }

    // A game object with a transform that the finder answers for `name`; no game object when
    // `attached` is false.
    void AddTarget(const char* name, bool attached = true)
    {
        Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
        ASSERT_NE(nullptr, transform);
        transform->Reset();
        // Registered at once, so TearDown deletes the transform even if a later ASSERT leaves this
        // helper early.
        m_Objects.push_back(transform);
        if (attached)
        {
            Velto::GameObject* gameObject =
                static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
            ASSERT_NE(nullptr, gameObject);
            gameObject->Reset();
            gameObject->SetName(name);
            m_Objects.push_back(gameObject);
            // This link leads from the found transform to the game object that Send receives.
            // Without it the target is found, but the message counts as having no receiver.
            transform->GetGameObjectRef() = gameObject;
        }
        FakeScripting::Get().targets[name] = transform;
    }

    static std::vector<Delivery>& Deliveries() { return FakeScripting::Get().deliveries; }

    std::vector<Object*> m_Objects;
};

TEST_F(NativeMessageQueueTest, MessagesReachTheirTargetsInQueueOrderOncePerDispatch)
{
    AddTarget("Player");
    AddTarget("Menu");
    ShellSendMessage("Menu", "OnResult", "first");
    ShellSendMessage("Player", "OnResult", "second");
    // A null message text is delivered as an empty string, not as a null argument.
    ShellSendMessage("Menu", "OnResult", nullptr);
    // Sending only queues; no hook runs before the dispatch.
    EXPECT_TRUE(Deliveries().empty());

    LogCapture log;
    DispatchQueuedMessages();
    ASSERT_EQ(3u, Deliveries().size());
    const char* const expected[3][3] = {
        {"Menu", "OnResult", "first"}, {"Player", "OnResult", "second"}, {"Menu", "OnResult", ""}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i][0], Deliveries()[i].gameObject);
        EXPECT_EQ(expected[i][1], Deliveries()[i].method);
        // Stops the test here on a null argument, which the next checks would dereference.
        ASSERT_NE(nullptr, Deliveries()[i].argument);
        EXPECT_EQ('s', Deliveries()[i].argument->kind);
        EXPECT_EQ(expected[i][2], Deliveries()[i].argument->text);
    }
    EXPECT_EQ("", log.Text());

    // Every message is removed after one attempt.
    DispatchQueuedMessages();
    EXPECT_EQ(3u, Deliveries().size());
}

TEST_F(NativeMessageQueueTest, MessageQueuedDuringDeliveryArrivesInTheSamePass)
{
    AddTarget("First");
    AddTarget("Second");
    // "Requeue" sends to "Second" from inside the delivery. One dispatch gives two deliveries, so
    // the pass goes on until the queue is empty and does not stop at the messages it started with.
    ShellSendMessage("First", "Requeue", "");
    DispatchQueuedMessages();
    ASSERT_EQ(2u, Deliveries().size());
    EXPECT_EQ("Second", Deliveries()[1].gameObject);
    EXPECT_EQ("queued during delivery", Deliveries()[1].argument->text);
}

TEST_F(NativeMessageQueueTest, UndeliverableMessagesPrintOneLineEachAndAreDropped)
{
    AddTarget("Player");
    AddTarget("Detached", false);
    ShellSendMessage("Nobody", "OnResult", "x");
    ShellSendMessage(nullptr, "OnResult", "x");
    ShellSendMessage("Player", "NoSuchMethod", "x");
    ShellSendMessage("Player", nullptr, "x");
    // The finder answers with a transform that has no game object, which prints the same line as
    // an unknown method.
    ShellSendMessage("Detached", "OnResult", "x");
    // Queued last, to show that the five failures before it do not end the pass.
    ShellSendMessage("Player", "OnResult", "delivered");

    LogCapture log;
    DispatchQueuedMessages();
    const std::vector<ConsoleLine> lines = log.Lines();
    // Lines come in queue order. A null name prints as empty text, hence the two spaces in "object
    // not found" and the bare "!" after "function".
    const char* const expected[] = {
        "SendMessage: object Nobody not found!\n",
        "SendMessage: object  not found!\n",
        "SendMessage: object Player does not have receiver for function NoSuchMethod!\n",
        "SendMessage: object Player does not have receiver for function !\n",
        "SendMessage: object Detached does not have receiver for function OnResult!\n",
    };
    // Must be an ASSERT: the loop below indexes `expected` by the number of captured lines, and a
    // sixth line would read past its end.
    ASSERT_EQ(5u, lines.size()) << log.Text();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(expected[i], lines[i].text);
    ASSERT_EQ(1u, Deliveries().size());
    EXPECT_EQ("delivered", Deliveries()[0].argument->text);

    LogCapture after;
    DispatchQueuedMessages();
    EXPECT_EQ("", after.Text());
}

TEST_F(NativeMessageQueueTest, WithoutTheScriptingSideNothingIsReceived)
{
    AddTarget("Player");
    // The finder stays installed, so "Player" is still found and only the receiver is missing.
    SetNativeMessageScriptingHooks(nullptr);
    ShellSendMessage("Player", "OnResult", "x");
    LogCapture log;
    DispatchQueuedMessages();
    EXPECT_EQ("SendMessage: object Player does not have receiver for function OnResult!\n", log.Text());
}

// The default lookup: active game objects of the scene, by name or path.
class NativeMessageSceneTest : public objects_test::GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        FakeScripting::Get().deliveries.clear();
        // A null finder selects the default lookup, which is what this fixture is there to test.
        SetNativeMessageTargetFinder(nullptr);
        SetNativeMessageScriptingHooks(nullptr);
        {
            LogCapture quiet;
            DispatchQueuedMessages();
        }
        SetNativeMessageScriptingHooks(&FakeScripting::Hooks());
    }
    void TearDown() override
    {
        SetNativeMessageScriptingHooks(nullptr);
        GameObjectTest::TearDown();
    }

    Velto::GameObject* Node(Transform* parent, const char* name, bool active)
    {
        Velto::GameObject* gameObject = NewChild(parent, name, active);
        // Brings the object's entry in the active list up to date after creation, since the
        // default lookup finds only active objects.
        gameObject->UpdateActiveListNode();
        return gameObject;
    }
};

TEST_F(NativeMessageSceneTest, TargetsAreActiveGameObjectsFoundByNameOrPath)
{
    Velto::GameObject* root = Node(nullptr, "Root", true);
    Node(root->GetTransform(), "Child", true);
    Node(nullptr, "Sleeper", false);
    ShellSendMessage("Root/Child", "OnResult", "by path");
    ShellSendMessage("Child", "OnResult", "by name");
    // A leading slash ties the path to a root object. "Child" sits below "Root", so this finds
    // nothing, although the bare name "Child" does.
    ShellSendMessage("/Child", "OnResult", "not a root");
    ShellSendMessage("Sleeper", "OnResult", "inactive");

    LogCapture log;
    DispatchQueuedMessages();
    const std::vector<Delivery>& deliveries = FakeScripting::Get().deliveries;
    ASSERT_EQ(2u, deliveries.size());
    EXPECT_EQ("Child", deliveries[0].gameObject);
    EXPECT_EQ("by path", deliveries[0].argument->text);
    EXPECT_EQ("by name", deliveries[1].argument->text);
    // An inactive object is reported in the same way as one that does not exist.
    EXPECT_EQ("SendMessage: object /Child not found!\nSendMessage: object Sleeper not found!\n", log.Text());
}

// Builds an argument tree by hand; the test owns it through DestroyMessageArgument.
MessageArgument IntArgument(int32_t value)
{
    // Zeroed first, so the fields that the type does not use hold no stray pointers.
    MessageArgument argument = {};
    argument.type = kMessageArgumentInt;
    argument.intValue = value;
    return argument;
}

// Consumes its elements: their buffers are destroyed here and the result holds copies of its own.
// A caller must not use or destroy an argument with buffers after passing it in; to keep one, pass
// a CopyMessageArgument of it.
MessageArgument ArrayArgument(std::vector<MessageArgument> elements)
{
    MessageArgument argument = {};
    argument.type = kMessageArgumentArray;
    argument.arrayCount = int32_t(elements.size());
    argument.arrayElements =
        static_cast<MessageArgument*>(std::malloc(sizeof(MessageArgument) * elements.size()));
    // Plain assignment shares the buffers between `elements` and this temporary block. That is why
    // only the block itself is freed below, and the buffers are released once, through `elements`.
    for (size_t i = 0; i < elements.size(); ++i)
        argument.arrayElements[i] = elements[i];
    // The array takes the elements over: the deep copy holds their buffers from here on.
    MessageArgument copy = CopyMessageArgument(argument);
    std::free(argument.arrayElements);
    for (MessageArgument& element : elements)
        DestroyMessageArgument(element);
    return copy;
}

TEST_F(NativeMessageQueueTest, ArgumentsConvertByType)
{
    MessageArgument number = IntArgument(42);
    MessageArgument real = {};
    real.type = kMessageArgumentFloat;
    real.floatValue = 2.5f;
    MessageArgument text = {};
    text.type = kMessageArgumentString;
    text.stringValue = MakeCountedString("hello");
    MessageArgument none = {};
    // A type that has no conversion gives null, both alone and as an array element.
    none.type = 7;

    FakeValue* value = reinterpret_cast<FakeValue*>(MessageArgumentToScriptingObject(number));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ('i', value->kind);
    EXPECT_EQ(42, value->intValue);
    value = reinterpret_cast<FakeValue*>(MessageArgumentToScriptingObject(real));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(2.5f, value->floatValue);
    value = reinterpret_cast<FakeValue*>(MessageArgumentToScriptingObject(text));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ("hello", value->text);
    EXPECT_EQ(nullptr, MessageArgumentToScriptingObject(none));

    // Arrays are of System.Object, converted element by element from a deep copy.
    MessageArgument array = ArrayArgument({IntArgument(1), CopyMessageArgument(text), none});
    DestroyMessageArgument(text);
    value = reinterpret_cast<FakeValue*>(MessageArgumentToScriptingObject(array));
    ASSERT_NE(nullptr, value);
    EXPECT_EQ("System.Object", value->text);
    ASSERT_EQ(3u, value->elements.size());
    EXPECT_EQ(1, value->elements[0]->intValue);
    EXPECT_EQ("hello", value->elements[1]->text);
    EXPECT_EQ(nullptr, value->elements[2]);
    DestroyMessageArgument(array);
    EXPECT_EQ(nullptr, array.arrayElements);
}

TEST_F(NativeMessageQueueTest, ArgumentsNestedDeeperThanTenLevelsConvertToNull)
{
    // Twelve levels: eleven arrays around an integer.
    MessageArgument nested = IntArgument(5);
    // Each turn consumes the previous tree and returns a new one, so only the last `nested` has to
    // be destroyed.
    for (int level = 0; level < 11; ++level)
        nested = ArrayArgument({nested});
    FakeValue* value = reinterpret_cast<FakeValue*>(MessageArgumentToScriptingObject(nested));
    int arrays = 0;
    // Follows the single element down. The arrays on levels 1 to 10 are converted, the one on
    // level 11 becomes null, and the integer on level 12 is never reached.
    while (value != nullptr && value->kind == 'a')
    {
        ++arrays;
        ASSERT_EQ(1u, value->elements.size());
        value = value->elements[0];
    }
    EXPECT_EQ(10, arrays);
    EXPECT_EQ(nullptr, value);

    // The depth counter is back at 0 afterwards.
    MessageArgument flat = IntArgument(3);
    EXPECT_NE(nullptr, MessageArgumentToScriptingObject(flat));
    DestroyMessageArgument(nested);
}

TEST_F(NativeMessageQueueTest, CopiesAreDeepAndEmptyStringsHaveNoBuffer)
{
    CountedString empty = MakeCountedString("");
    // Empty and null text give the same result, length 0 and no buffer, so code that reads `chars`
    // must allow for null.
    EXPECT_EQ(0, empty.length);
    EXPECT_EQ(nullptr, empty.chars);
    CountedString none = MakeCountedString(nullptr);
    EXPECT_EQ(0, none.length);
    EXPECT_EQ(nullptr, none.chars);

    QueuedMessage message = {};
    message.objectName = MakeCountedString("Target");
    message.methodName = MakeCountedString("Method");
    message.argument = ArrayArgument({IntArgument(1)});
    QueuedMessage copy = CopyQueuedMessage(message);
    // Different addresses show that the copy has its own buffers; the values are compared
    // separately.
    EXPECT_NE(message.objectName.chars, copy.objectName.chars);
    EXPECT_STREQ("Target", copy.objectName.chars);
    // The length of "Method" is 6, without the terminator that the string comparison above relies
    // on.
    EXPECT_EQ(6, copy.methodName.length);
    EXPECT_NE(message.argument.arrayElements, copy.argument.arrayElements);
    // The original goes first, so the array element read next must belong to the copy.
    DestroyQueuedMessage(message);
    EXPECT_EQ(1, copy.argument.arrayElements[0].intValue);
    DestroyQueuedMessage(copy);
    EXPECT_EQ(nullptr, copy.objectName.chars);
}

const int kSenderThreads = 4;
// With four threads this makes 4 * 250 = 1000 messages for one dispatch.
const int kMessagesPerThread = 250;

// Senders on several threads at once; true when every message arrives once, in each thread's order.
bool SendFromThreadsAndDeliver()
{
    // Serves as a starting gate: each thread counts itself in and spins until all four are there,
    // so that their first sends overlap.
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kSenderThreads; ++t)
    {
        // `t` is captured by value because the loop changes it while threads run. `ready` can be a
        // reference, since the threads are joined before it goes out of scope.
        threads.emplace_back(
            [t, &ready]
            {
                const std::string name = "Sender" + std::to_string(t);
                ready.fetch_add(1);
                while (ready.load() < kSenderThreads)
                {
                }
                for (int i = 0; i < kMessagesPerThread; ++i)
                    ShellSendMessage(name.c_str(), "OnResult", std::to_string(i).c_str());
            });
    }
    // All senders must have finished before the dispatch, or the count below could miss messages
    // still on their way.
    for (std::thread& thread : threads)
        thread.join();

    FakeScripting& fake = FakeScripting::Get();
    fake.deliveries.clear();
    DispatchQueuedMessages();
    if (fake.deliveries.size() != size_t(kSenderThreads * kMessagesPerThread))
        return false;
    // Holds the number expected next from each sender, starting at 0 on first access. "Sender2"
    // must deliver "0", "1" up to "249"; "5" followed by "7" fails. How the senders interleave
    // with each other is left open.
    std::map<std::string, int> next;
    for (const Delivery& delivery : fake.deliveries)
    {
        if (delivery.argument == nullptr ||
            delivery.argument->text != std::to_string(next[delivery.gameObject]++))
            return false;
    }
    return true;
}

TEST_F(NativeMessageQueueTest, SendersOnManyThreadsLoseNothing)
{
    // The targets are added before any thread starts, so the map does not change while messages
    // are sent and delivered.
    for (int t = 0; t < kSenderThreads; ++t)
        AddTarget(("Sender" + std::to_string(t)).c_str());
    EXPECT_TRUE(SendFromThreadsAndDeliver());
}

// In a fresh process the first senders race on creating the queue itself.
TEST(NativeMessageQueueFirstUse, ThreadsRacingOnFirstUseShareOneQueue)
{
    // In this style the child process starts the test program afresh and runs only this test, so
    // no earlier test has created the queue. For the same reason the test uses no fixture, whose
    // SetUp would dispatch and so touch the queue first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 when all messages arrived in order. It leaves
    // with _Exit, which runs no static destructors or exit handlers, so its objects are not
    // deleted one by one.
    EXPECT_EXIT(
        {
            EnsureObjectClassesRegistered();
            std::vector<Object*> objects;
            for (int t = 0; t < kSenderThreads; ++t)
            {
                Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
                Velto::GameObject* gameObject =
                    static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
                transform->Reset();
                gameObject->Reset();
                const std::string name = "Sender" + std::to_string(t);
                gameObject->SetName(name.c_str());
                transform->GetGameObjectRef() = gameObject;
                FakeScripting::Get().targets[name] = transform;
            }
            SetNativeMessageScriptingHooks(&FakeScripting::Hooks());
            SetNativeMessageTargetFinder(&FakeScripting::Find);
            std::_Exit(SendFromThreadsAndDeliver() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
