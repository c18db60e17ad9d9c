// SendMessage, BroadcastMessage and SendMessageUpwards: argument conversions, parameter-count
// refusals, the walks over the hierarchy and a receiver that destroys its own game object.
#include <string>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "tests/Mono/ScriptMessageTestSupport.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
// Sends named messages to game objects that carry managed Receiver behaviours and compares the
// trace those methods leave with an exact string. The trace grows with each call until ResetTrace,
// and the number after @ moves on when RunFrame runs a frame. The boolean a send returns tells
// that a receiving method was found, not that it ran: refused calls and methods that throw still
// give true. Errors are therefore checked through a log capture that is alive before the send.
class SendMessageTest : public message_test::ReceiverSceneTest
{
};
} // namespace

TEST_F(SendMessageTest, ArgumentsAreConvertedToTheParameter)
{
    const CommonScriptingHandles& handles = GetCommonScriptingHandles();
    struct Case
    {
        const char* method;
        MonoObject* argument;
        const char* trace;
    };
    // To an integer the value is cut toward zero, so 7.9 gives 7 and -2.5 gives -2, and 1e12 ends
    // at the largest int, 2147483647. An object parameter takes the box itself, which is why the
    // trace names Int32.
    const Case cases[] = {
        {"TakeFloat", Box(handles.int32, 3), "float 3@0"},
        {"TakeFloat", Box(handles.doubleClass, 0.5), "float 0.5@0"},
        {"TakeFloat", Box(handles.single, 1.25F), "float 1.25@0"},
        {"TakeDouble", Box(handles.single, 2.5F), "double 2.5@0"},
        {"TakeDouble", Box(handles.int32, -4), "double -4@0"},
        {"TakeInt", Box(handles.doubleClass, 7.9), "int 7@0"},
        {"TakeInt", Box(handles.single, -2.5F), "int -2@0"},
        {"TakeInt", Box(handles.doubleClass, 1e12), "int 2147483647@0"},
        {"TakeString", Text("hi"), "string hi@0"},
        {"TakeObject", Box(handles.int32, 1), "object Int32@0"},
        {"TakeComponent", receiver->GetInstance(), "component set@0"},
        {"NoArgs", Box(handles.int32, 9), "noargs Target@0"}, // the argument is ignored
    };
    for (const Case& c : cases)
    {
        // Each row is compared with the whole trace, so entries of the row before must be gone.
        ResetTrace();
        EXPECT_TRUE(SendMessageToGameObject(*target, c.method, c.argument)) << c.method;
        EXPECT_EQ(Trace(), c.trace) << c.method;
    }
}

TEST_F(SendMessageTest, UnmatchedArgumentGoesThroughReflection)
{
    LogListenerCapture log;
    // No direct match for a string parameter: the managed reflection call finds none either and
    // its exception is logged against the behaviour.
    EXPECT_TRUE(SendMessageToGameObject(*target, "TakeString", Box(GetCommonScriptingHandles().int32, 5)));
    // The send returned true, yet the method body never ran.
    EXPECT_EQ(Trace(), "");
    EXPECT_TRUE(log.Contains("MissingMethodException"));
}

TEST_F(SendMessageTest, ParameterCountMismatchIsRefused)
{
    LogListenerCapture log;
    // A null argument counts as no parameter at all, so a method that takes one is refused rather
    // than called with a default.
    EXPECT_TRUE(SendMessageToGameObject(*target, "TakeInt", nullptr));
    EXPECT_TRUE(
        log.Contains("Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no "
                     "parameters but the function requires 1."));
    // A non-null argument counts as exactly one parameter, which is still too few here.
    EXPECT_TRUE(SendMessageToGameObject(*target, "NeedsTwo", Box(GetCommonScriptingHandles().int32, 1)));
    EXPECT_TRUE(
        log.Contains("Failed to call function NeedsTwo of class Receiver\nCalling function NeedsTwo with 1 "
                     "parameter but the function requires 2."));
    EXPECT_EQ(Trace(), "");
}

TEST_F(SendMessageTest, InactiveOrMissingReceiversGetNothing)
{
    EXPECT_FALSE(SendMessageToGameObject(*target, "NotThere", nullptr));
    target->SetActive(false);
    // NoArgs does exist on the receiver, so this false comes from the inactive object alone.
    EXPECT_FALSE(SendMessageToGameObject(*target, "NoArgs", nullptr));
    EXPECT_EQ(Trace(), "");
}

TEST_F(SendMessageTest, ExceptionIsLoggedAndTheNextBehaviourStillReceives)
{
    AddScript(*target, "SecondReceiver");
    LogListenerCapture log;
    EXPECT_TRUE(SendMessageToGameObject(*target, "Throws", nullptr));
    EXPECT_TRUE(log.Contains("receiver failed"));
    // A new send after the exception reaches both behaviours, the first receiver before the one
    // added here.
    EXPECT_TRUE(SendMessageToGameObject(*target, "NoArgs", nullptr));
    EXPECT_EQ(Trace(), "noargs Target@0 second Target@0");
}

TEST_F(SendMessageTest, ReceiverDestroyingItsGameObjectEndsTheWalk)
{
    // With a second Receiver on the same object, a walk that went on after the destruction would
    // trace "destroying" twice.
    AddScript(*target, "Receiver");
    // The id is read first because target dangles after the send; the lookup by id needs no access
    // to the freed object.
    const int id = target->GetInstanceID();
    EXPECT_TRUE(SendMessageToGameObject(*target, "DestroyOwner", nullptr));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Trace(), "destroying@0");
}

// The receiver is gone when its method returns: an exception names it by id, and an enumerator
// it returned starts no coroutine on the freed behaviour.
TEST_F(SendMessageTest, ReceiverDestroyingItselfThenThrowingOrYieldingIsSafe)
{
    for (const char* method : {"DestroyOwnerAndThrow", "DestroyOwnerAsCoroutine"})
    {
        SCOPED_TRACE(method);
        // Each pass needs its own owner, since the method under test destroys it.
        Velto::GameObject* owner = NewGameObject("Owner");
        AddScript(*owner, "Receiver");
        const int id = owner->GetInstanceID();
        LogListenerCapture log;
        SendMessageToGameObject(*owner, method, nullptr);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        // A coroutine started by mistake would get its chance to run in this frame and add to the
        // trace.
        RunFrame();
        EXPECT_EQ(Trace(), "destroying@0");
        ResetTrace();
    }
}

TEST_F(SendMessageTest, BroadcastGoesDepthFirstAndUpwardsToTheRoot)
{
    // The tree is Target with children A and B, and A1 under A. A1 is created before B, and
    // depth-first order also visits it before B.
    Velto::GameObject* childA = NewGameObject("A", target);
    Velto::GameObject* grandchild = NewGameObject("A1", childA);
    Velto::GameObject* childB = NewGameObject("B", target);
    AddScript(*childA, "Receiver");
    AddScript(*grandchild, "Receiver");
    AddScript(*childB, "Receiver");

    EXPECT_TRUE(BroadcastMessageToGameObject(*target, "NoArgs", nullptr));
    EXPECT_EQ(Trace(), "noargs Target@0 noargs A@0 noargs A1@0 noargs B@0");
    ResetTrace();
    EXPECT_TRUE(SendMessageUpwardsFromGameObject(*grandchild, "NoArgs", nullptr));
    EXPECT_EQ(Trace(), "noargs A1@0 noargs A@0 noargs Target@0");
    ResetTrace();
    // Switching off A silences A1 as well, although A1 itself was not touched.
    childA->SetActive(false);
    EXPECT_TRUE(BroadcastMessageToGameObject(*target, "NoArgs", nullptr));
    EXPECT_EQ(Trace(), "noargs Target@0 noargs B@0");
}

TEST_F(SendMessageTest, ScriptCallsReachTheWalksAndEnumeratorResultsRunAsCoroutines)
{
    Velto::GameObject* child = NewGameObject("Child", target);
    AddScript(*child, "Receiver");
    // Component.BroadcastMessage(name, value) from script, through its internal call.
    MonoMethod* broadcast =
        mono_class_get_method_from_name(GetCommonScriptingHandles().component, "BroadcastMessage", 2);
    ASSERT_NE(broadcast, nullptr);
    // mono_runtime_invoke takes reference arguments as the object pointers themselves, so the
    // string and the box go in without another level of address.
    void* arguments[2] = {ScriptingStringNew("TakeInt"), Box(GetCommonScriptingHandles().single, 6.5F)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(broadcast, receiver->GetInstance(), arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    // Target and Child each receive the broadcast, and each converts 6.5 to 6.
    EXPECT_EQ(Trace(), "int 6@0 int 6@0");

    ResetTrace();
    // The enumerator's first step is traced at 0; the second needs the RunFrame below and is
    // traced at 1.
    EXPECT_TRUE(SendMessageToGameObject(*child, "AsCoroutine", nullptr));
    RunFrame();
    EXPECT_EQ(Trace(), "co0@0 co1@1");
}
