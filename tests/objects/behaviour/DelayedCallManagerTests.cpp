#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/objects/DelayedCallManager.h"
#include "tests/objects/GameObjectTestSupport.h"

using namespace objects_test;
using Velto::GameObject;

namespace
{
double s_Time = 0.0;
int s_Frame = 0;

double TestTime()
{
    return s_Time;
}

int TestFrame()
{
    return s_Frame;
}

// One run of a callback: its tag (the user data) and the pass it ran in.
struct CallRun
{
    intptr_t tag;
    std::string pass;
};

std::vector<CallRun> s_Runs;
std::vector<intptr_t> s_Cleanups;
std::string s_Pass;

void Record(Object*, void* userData)
{
    s_Runs.push_back({intptr_t(userData), s_Pass});
}

void OtherCallback(Object*, void* userData)
{
    s_Runs.push_back({intptr_t(userData) + 1000, s_Pass});
}

void RecordCleanup(void* userData)
{
    s_Cleanups.push_back(intptr_t(userData));
}

// Never queued.
void NeverQueued(Object*, void*) {}

DelayedCallFunction* s_PollCallback = nullptr;

bool SameTag(void* callUserData, void* userData)
{
    return callUserData == userData;
}

void* Tag(intptr_t tag)
{
    return reinterpret_cast<void*>(tag);
}

class DelayedCallTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_Time = 0.0;
        s_Frame = 0;
        s_Runs.clear();
        s_Cleanups.clear();
        s_Pass.clear();
        const DelayedCallClock clock = {&TestTime, &TestFrame};
        SetDelayedCallClock(&clock);
        m_Manager = static_cast<DelayedCallManager*>(Object::CreateByClassID(kClassIDDelayedCallManager));
        ASSERT_NE(nullptr, m_Manager);
        SetGameManagerByIndex(kDelayedCallManagerSlot, m_Manager);
        m_Target = NewGameObject("Target");
    }

    void TearDown() override
    {
        DeleteObject(m_Manager);
        SetDelayedCallClock(nullptr);
        GameObjectTest::TearDown();
    }

    void Pass(int mask, const char* name)
    {
        s_Pass = name;
        m_Manager->Update(mask);
    }

    // The passes of one player-loop frame (one fixed step), then the frame count moves on.
    void Frame()
    {
        Pass(4, "startup");
        Pass(1, "fixed");
        Pass(2, "update");
        Pass(2, "late");
        Pass(32, "end");
        ++s_Frame;
    }

    std::vector<std::string> RunsOf(intptr_t tag) const
    {
        std::vector<std::string> passes;
        for (const CallRun& run : s_Runs)
        {
            if (run.tag == tag)
                passes.push_back(run.pass);
        }
        return passes;
    }

    float QueuedTime(intptr_t tag) const
    {
        for (const DelayedCall& call : m_Manager->GetCallQueue())
        {
            if (call.userData == Tag(tag))
                return call.time;
        }
        return -1.0f;
    }

    DelayedCallManager* m_Manager = nullptr;
    GameObject* m_Target = nullptr;
};

TEST_F(DelayedCallTest, RepeatingCallAdvancesFromItsDueTimeNotFromTheRun)
{
    s_Time = 10.0;
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(1), 0.5f, nullptr, 2);
    EXPECT_FLOAT_EQ(9.0f, QueuedTime(1));

    // Behind the clock it runs at every matching pass until its due time passes the clock.
    std::vector<float> dueTimes;
    for (int pass = 0; pass < 5; ++pass)
    {
        const float due = QueuedTime(1);
        const size_t before = s_Runs.size();
        Pass(2, "update");
        if (s_Runs.size() != before)
            dueTimes.push_back(due);
    }
    EXPECT_EQ((std::vector<float>{9.0f, 9.5f, 10.0f}), dueTimes);
    EXPECT_FLOAT_EQ(10.5f, QueuedTime(1));

    s_Time = 10.5;
    Pass(1, "fixed");
    EXPECT_EQ(3u, s_Runs.size());
    Pass(2, "update");
    Pass(2, "update");
    EXPECT_EQ(4u, s_Runs.size());
    EXPECT_FLOAT_EQ(11.0f, QueuedTime(1));
    EXPECT_TRUE(s_Cleanups.empty());
}

TEST_F(DelayedCallTest, RepeatCopyAfterTheContinuationPointRunsAgainInTheSamePass)
{
    s_Time = 10.0;
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(1), 0.5f, nullptr, 2);
    // Due at 9.25: the copy at 9.5 sorts after it, so the pass reaches the copy too.
    ScheduleDelayedCall(&Record, m_Target, -0.75f, Tag(2), 0.0f, nullptr, 2);
    Pass(2, "update");
    ASSERT_EQ(3u, s_Runs.size());
    EXPECT_EQ(1, s_Runs[0].tag);
    EXPECT_EQ(2, s_Runs[1].tag);
    EXPECT_EQ(1, s_Runs[2].tag);
    EXPECT_FLOAT_EQ(10.0f, QueuedTime(1));
}

TEST_F(DelayedCallTest, PassMaskStampAndFrameDecideTheFirstRun)
{
    // Outside any pass: the next mask-2 pass.
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(1), 0.0f, nullptr, 2);
    // Queued from a mask-2 callback: not this pass, but the second mask-2 pass of the frame.
    ScheduleDelayedCall(
        [](Object* target, void*)
        {
            s_Runs.push_back({3, s_Pass});
            ScheduleDelayedCall(&Record, target, 0.0f, Tag(4), 0.0f, nullptr, 2);
        },
        m_Target, 0.0f, nullptr, 0.0f, nullptr, 2);
    // Next frame only, even though it is due now.
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(5), 0.0f, nullptr, 10);
    // Any of the fixed, update and start-up passes.
    ScheduleDelayedCall(&Record, m_Target, -10.0f, Tag(6), 0.0f, nullptr, 7);
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(7), 0.0f, nullptr, 32);

    Frame();
    EXPECT_EQ((std::vector<std::string>{"update"}), RunsOf(1));
    EXPECT_EQ((std::vector<std::string>{"update"}), RunsOf(3));
    EXPECT_EQ((std::vector<std::string>{"late"}), RunsOf(4));
    EXPECT_TRUE(RunsOf(5).empty());
    EXPECT_EQ((std::vector<std::string>{"startup"}), RunsOf(6));
    EXPECT_EQ((std::vector<std::string>{"end"}), RunsOf(7));

    Frame();
    EXPECT_EQ((std::vector<std::string>{"update"}), RunsOf(5));
    EXPECT_TRUE(m_Manager->GetCallQueue().empty());
}

TEST_F(DelayedCallTest, EqualTimesRunInQueueingOrderAndNegativeDelaysFirst)
{
    s_Time = 3.0;
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(1), 0.0f, nullptr, 2);
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(2), 0.0f, nullptr, 2);
    ScheduleDelayedCall(&Record, m_Target, -10.0f, Tag(3), 0.0f, nullptr, 7);
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(4), 0.0f, nullptr, 2);
    // Not due yet: the pass stops here.
    ScheduleDelayedCall(&Record, m_Target, 1.0f, Tag(5), 0.0f, nullptr, 2);
    Pass(2, "update");
    ASSERT_EQ(4u, s_Runs.size());
    EXPECT_EQ(3, s_Runs[0].tag);
    EXPECT_EQ(1, s_Runs[1].tag);
    EXPECT_EQ(2, s_Runs[2].tag);
    EXPECT_EQ(4, s_Runs[3].tag);
    EXPECT_EQ(1u, m_Manager->GetCallQueue().size());
    s_Time = 4.0;
    Pass(2, "update");
    EXPECT_EQ(5, s_Runs.back().tag);
}

// A poll that stays due for ever, runs once per frame and ends by cancelling itself.
TEST_F(DelayedCallTest, SelfCancellingPollRunsOncePerFrame)
{
    static int s_Polls;
    s_Polls = 0;
    DelayedCallFunction* poll = [](Object* target, void* userData)
    {
        s_Runs.push_back({intptr_t(userData), s_Pass});
        if (++s_Polls == 3)
            GetDelayedCallManager().CancelDelayedCalls(target, s_PollCallback, &SameTag, userData);
    };
    s_PollCallback = poll;
    ScheduleDelayedCall(poll, m_Target, 0.0f, Tag(9), -1.0f, &RecordCleanup, 10);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ((std::vector<std::string>{"update", "update", "update"}), RunsOf(9));
    // The re-queued copy was the one cancelled; its cleanup released the user data once.
    EXPECT_EQ((std::vector<intptr_t>{9}), s_Cleanups);
    EXPECT_TRUE(m_Manager->GetCallQueue().empty());
}

TEST_F(DelayedCallTest, GoneTargetOnlyRunsTheCleanup)
{
    GameObject* doomed = NewGameObject("Doomed");
    ScheduleDelayedCall(&Record, doomed, 1.0f, Tag(1), 0.0f, &RecordCleanup, 3);
    ScheduleDelayedCall(&Record, m_Target, 1.0f, Tag(2), 0.0f, &RecordCleanup, 3);
    DestroyGameObject(doomed->GetInstanceID());
    s_Time = 2.0;
    Pass(2, "update");
    EXPECT_EQ((std::vector<std::string>{"update"}), RunsOf(2));
    EXPECT_TRUE(RunsOf(1).empty());
    // The gone target's cleanup runs when it is dropped; the run call's after its callback.
    EXPECT_EQ((std::vector<intptr_t>{1, 2}), s_Cleanups);
}

TEST_F(DelayedCallTest, CancellingTheNextCallFromACallbackKeepsThePassGoing)
{
    ScheduleDelayedCall(
        [](Object* target, void*)
        {
            s_Runs.push_back({1, s_Pass});
            GetDelayedCallManager().CancelDelayedCalls(target, &OtherCallback, nullptr, nullptr);
        },
        m_Target, 0.0f, nullptr, 0.0f, nullptr, 2);
    ScheduleDelayedCall(&OtherCallback, m_Target, 0.0f, Tag(2), 0.0f, &RecordCleanup, 2);
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(3), 0.0f, nullptr, 2);
    Pass(2, "update");
    ASSERT_EQ(2u, s_Runs.size());
    EXPECT_EQ(1, s_Runs[0].tag);
    EXPECT_EQ(3, s_Runs[1].tag);
    EXPECT_EQ((std::vector<intptr_t>{2}), s_Cleanups);
}

TEST_F(DelayedCallTest, CancelAndQuerySelectByTargetCallbackAndMatch)
{
    GameObject* other = NewGameObject("Other");
    ScheduleDelayedCall(&Record, m_Target, 5.0f, Tag(1), 0.0f, &RecordCleanup, 3);
    ScheduleDelayedCall(&Record, m_Target, 5.0f, Tag(2), 0.0f, &RecordCleanup, 3);
    ScheduleDelayedCall(&OtherCallback, m_Target, 5.0f, Tag(3), 0.0f, &RecordCleanup, 3);
    ScheduleDelayedCall(&Record, other, 5.0f, Tag(4), 0.0f, &RecordCleanup, 3);
    // No user data: nothing to clean up even with a cleanup function.
    ScheduleDelayedCall(&Record, other, 5.0f, nullptr, 0.0f, &RecordCleanup, 3);

    // Without a match function, target and callback decide.
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Target, &Record));
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Target, &Record, &SameTag, Tag(2)));
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Target, &Record, &SameTag, Tag(4)));
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Target, &NeverQueued));
    EXPECT_EQ(5u, m_Manager->GetCallQueue().size());

    m_Manager->CancelDelayedCalls(m_Target, &Record, &SameTag, Tag(2));
    EXPECT_EQ((std::vector<intptr_t>{2}), s_Cleanups);
    m_Manager->CancelDelayedCalls(m_Target, &Record, &SameTag, Tag(77));
    EXPECT_EQ(4u, m_Manager->GetCallQueue().size());

    m_Manager->CancelDelayedCallsOfEither(m_Target, &Record, &OtherCallback);
    EXPECT_EQ((std::vector<intptr_t>{2, 1, 3}), s_Cleanups);
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Target, &OtherCallback));

    m_Manager->CancelDelayedCalls(other, &Record);
    EXPECT_EQ((std::vector<intptr_t>{2, 1, 3, 4}), s_Cleanups);
    EXPECT_TRUE(m_Manager->GetCallQueue().empty());
    EXPECT_TRUE(s_Runs.empty());
}

TEST_F(DelayedCallTest, DestroyingTheManagerRunsCleanupsOnly)
{
    ScheduleDelayedCall(&Record, m_Target, 5.0f, Tag(2), 0.0f, &RecordCleanup, 3);
    ScheduleDelayedCall(&Record, m_Target, 1.0f, Tag(1), 0.5f, &RecordCleanup, 3);
    // A cleanup that queues another call has that one cleaned up as well.
    ScheduleDelayedCall(
        &Record, m_Target, 9.0f, Tag(3), 0.0f,
        [](void* userData)
        {
            RecordCleanup(userData);
            ScheduleDelayedCall(&Record, Object::IDToPointer(0), 0.0f, Tag(4), 0.0f, &RecordCleanup, 3);
        },
        3);
    DeleteObject(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kDelayedCallManagerSlot));
    EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4}), s_Cleanups);
    EXPECT_TRUE(s_Runs.empty());
}

TEST_F(DelayedCallTest, WithoutAManagerTheUserDataIsReleased)
{
    DeleteObject(m_Manager);
    m_Manager = nullptr;
    LogCapture log;
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(5), 0.0f, &RecordCleanup, 2);
    EXPECT_EQ((std::vector<intptr_t>{5}), s_Cleanups);
    EXPECT_TRUE(log.Contains("no DelayedCallManager"));
}

// A pass asked for from a callback (the level-loaded pass of a level integrated while a call waits
// for the loading thread) runs once the running pass is done, without a word: the outer pass goes
// on in queue order, and what the callback queued for the asked pass runs there.
TEST_F(DelayedCallTest, NestedPassRunsAfterTheOuterPass)
{
    ScheduleDelayedCall(
        [](Object* target, void*)
        {
            s_Runs.push_back({1, s_Pass});
            ScheduleDelayedCall(&Record, target, 0.0f, Tag(3), 0.0f, nullptr, 16);
            GetDelayedCallManager().Update(16);
            GetDelayedCallManager().Update(16);
        },
        m_Target, 0.0f, nullptr, 0.0f, nullptr, 2);
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(2), 0.0f, nullptr, 2);
    ScheduleDelayedCall(&Record, m_Target, 0.0f, Tag(4), 0.0f, nullptr, 16 | 2);
    LogCapture log;
    Pass(2, "update");
    EXPECT_EQ("", log.Text());
    std::vector<intptr_t> order;
    for (const CallRun& run : s_Runs)
        order.push_back(run.tag);
    // 4 shares the outer pass's mask and runs there; 3 waits for the pass asked for.
    EXPECT_EQ((std::vector<intptr_t>{1, 2, 4, 3}), order);
    EXPECT_TRUE(m_Manager->GetCallQueue().empty());
}

// A call that queues itself again and asks for a pass each time it runs (a loop of levels let in
// while a call waits for the loading thread): the asked pass runs what the pass before it queued,
// what the asked pass queues waits for the next pass, so the frame goes on.
int s_Relays = 0;

void Relay(Object* target, void*)
{
    s_Runs.push_back({7, s_Pass});
    // A bound of its own, so that the fault ends the test rather than holding it.
    if (++s_Relays > 100)
        return;
    ScheduleDelayedCall(&Relay, target, 0.0f, nullptr, 0.0f, nullptr, 2 | 16);
    GetDelayedCallManager().Update(16);
}

TEST_F(DelayedCallTest, PassesAskedForFromAskedPassesEndTheFrame)
{
    s_Relays = 0;
    ScheduleDelayedCall(&Relay, m_Target, 0.0f, nullptr, 0.0f, nullptr, 2);
    Pass(2, "update");
    EXPECT_EQ(2u, s_Runs.size());
    Pass(2, "late");
    EXPECT_EQ(4u, s_Runs.size());
    EXPECT_EQ((std::vector<std::string>{"update", "update", "late", "late"}), RunsOf(7));
}

TEST_F(DelayedCallTest, ManagerIsTheRegisteredGlobalManager)
{
    EXPECT_EQ(m_Manager, &GetDelayedCallManager());
    EXPECT_STREQ("DelayedCallManager", m_Manager->GetName());
    EXPECT_TRUE(m_Manager->IsDerivedFrom(kClassIDGlobalGameManager));
}
} // namespace
