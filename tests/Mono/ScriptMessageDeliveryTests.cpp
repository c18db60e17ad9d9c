// Registered engine messages delivered into script behaviours through the script handler.
#include "Runtime/objects/MessageIdentifiers.h"
#include "tests/Mono/ScriptMessageTestSupport.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
class ScriptMessageDeliveryTest : public message_test::ReceiverSceneTest
{
protected:
    // The base SetUp has to run first, since it is what registers the script handler and freezes
    // the dispatch table. A fatal assertion in SetUp keeps the test body from running, so no
    // message is dispatched through an unfrozen table.
    void SetUp() override
    {
        message_test::ReceiverSceneTest::SetUp();
        ASSERT_TRUE(IsMessageDispatchTableFrozen());
    }
};
} // namespace

TEST_F(ScriptMessageDeliveryTest, PayloadKindsReachTheHandlerAndDisabledDropsOnlyFlaggedMessages)
{
    MessageData paused = MessageData::FromBool(true);
    target->DispatchMessage(kOnApplicationPause, paused);
    MessageData level = MessageData::FromInt(5);
    target->DispatchMessage(kOnLevelWasLoaded, level);
    target->DispatchMessage(kOnWillRenderObject);

    receiver->SetEnabled(false);
    MessageData resumed = MessageData::FromBool(false);
    target->DispatchMessage(kOnApplicationPause, resumed); // still delivered
    target->DispatchMessage(kOnWillRenderObject);          // dropped while disabled
    // The trace has "render@0" once although it was dispatched twice, because the second came
    // after the disable. The frame is 0 throughout as no RunFrame was called.
    EXPECT_EQ(Trace(), "pause true@0 level 5@0 render@0 pause false@0");
    // The receiver is still disabled here, so the query answers for a message that disabling does
    // not block.
    EXPECT_TRUE(target->WillHandleMessage(kOnApplicationPause));
    EXPECT_FALSE(target->WillHandleMessage(kOnTransformChildrenChanged));
}

TEST_F(ScriptMessageDeliveryTest, HandlerReturningAnEnumeratorStartsACoroutine)
{
    target->DispatchMessage(kOnApplicationQuit);
    // The handler runs up to its first yield inside the dispatch and traces "quit0@0". This frame
    // resumes it, which gives "quit1@1".
    RunFrame();
    EXPECT_EQ(Trace(), "quit0@0 quit1@1");
}

TEST_F(ScriptMessageDeliveryTest, ScriptObjectParameterMustDeriveFromTheParameterClass)
{
    LogListenerCapture log;
    MessageData wrong;
    wrong.type = kMessageParameterScriptObject;
    wrong.scriptParameter = ScriptingStringNew("not a receiver");
    target->DispatchMessage(kOnControllerColliderHit, wrong);
    EXPECT_TRUE(
        log.Contains("OnControllerColliderHit couldn't be called because the expected parameter Receiver "
                     "doesn't match String."));
    MessageData right;
    right.type = kMessageParameterScriptObject;
    right.scriptParameter = receiver->GetInstance();
    target->DispatchMessage(kOnControllerColliderHit, right);
    // One hit in the trace shows that the mismatched string never reached the script.
    EXPECT_EQ(Trace(), "hit Target@0");
}
