/*
 * Gives the animation tests an engine with no player around it: classes and managers are
 * registered once per process, while time, log text and fired events sit in shared statics that
 * tests read and change directly. The fixture resets that shared state before each test, builds
 * clips and objects through its Make helpers, and destroys them afterwards by instance id. A test
 * moves the clock through Advance, the animation samples, and the events it fires land in
 * RecordEvent, which stores them and then runs the test's handler.
 */
#pragma once
// A headless engine for the animation tests: the player's classes registered once, a clock the test
// moves, a log recorder, and the event dispatch replaced by a recorder of (event time, state).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/animation/Animation.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/PlayerClasses.h"
#include "tests/support/ObjectsMadeDuringTest.h"
#include "tests/support/EngineClasses.h"

namespace animation_test
{
struct TestClock
{
    double time = 0.0;
    bool fixed = false;
};
inline TestClock& Clock()
{
    static TestClock s_Clock;
    return s_Clock;
}

inline const AnimationHost& TestHost()
{
    // The lambdas read Clock() when called, so moving the clock needs no new host. The third entry
    // discards the function it is given.
    static const AnimationHost s_Host = {[] { return Clock().time; }, [] { return Clock().fixed; },
                                         [](void (*)()) {}, nullptr};
    return s_Host;
}

// The host the player's class registration installed, before the tests replace it.
inline const AnimationHost*& PlayerHost()
{
    // Null until EnsureEngine has run.
    static const AnimationHost* s_Host = nullptr;
    return s_Host;
}

using test_support::LogText;
using test_support::RecordLog;

inline int CountOf(const std::string& text, const std::string& needle)
{
    int count = 0;
    // Resumes one character past each match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

struct FiredEvent
{
    float time;
    AnimationState* state;
};
inline std::vector<FiredEvent>& Fired()
{
    static std::vector<FiredEvent> s_Fired;
    return s_Fired;
}
// What a handler does when it runs (may change the playing state).
inline std::function<void(AnimationEvent&, AnimationState*)>& Handler()
{
    static std::function<void(AnimationEvent&, AnimationState*)> s_Handler;
    return s_Handler;
}
inline void RecordEvent(AnimationEvent& event, AnimationState* state, Velto::Component*)
{
    // Recorded before the handler runs, so entries stay in dispatch order even if the handler
    // causes further events.
    Fired().push_back({event.time, state});
    if (Handler())
        Handler()(event, state);
}

inline void EnsureEngine()
{
    static const bool s_Ready = []
    {
        RegisterPlayerClasses();
        // Has to sit between these two calls: registration installs the player's host and
        // SetAnimationHost replaces it.
        PlayerHost() = GetAnimationHost();
        SetAnimationHost(&TestHost());
        // Callbacks are registered here only if the class registration above has not already made
        // GameObject known.
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        GetManagerTable().InitializeClassIDs();
        Object::InitializeAllClasses();
        Velto::GameObject::InitializeMessageHandlers();
        AddLogListener(&RecordLog);
        return true;
    }();
    (void)s_Ready;
}

inline AnimationCurveVec3 LinearVector(float t0, const Vector3f& v0, float t1, const Vector3f& v1)
{
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> a(t0, v0), b(t1, v1);
    // Equal slopes at both ends make the segment a straight line: 0.25 to 1.5 over 2 seconds gives
    // 0.625 per second. The two times must differ, since the slope divides by t1 - t0.
    const Vector3f slope = (v1 - v0) * (1.0F / (t1 - t0));
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = slope;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        // EnsureEngine installs the host only on its first run, so this undoes a replacement made
        // by an earlier test.
        SetAnimationHost(&TestHost());
        Clock() = TestClock();
        LogText().clear();
        Fired().clear();
        Handler() = nullptr;
        SetAnimationEventDispatch(&RecordEvent);
    }
    void TearDown() override
    {
        // Newest first, and looked up by id because destroying a parent also destroys its
        // children: an id that no longer resolves is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Velto::GameObject* gameObject =
                    DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(*it)))
                DestroyGameObjectHierarchy(*gameObject);
            else if (Object::IDToPointer(*it) != nullptr)
                DestroyObjectByInstanceID(*it);
        m_Objects.clear();
        // The copies AddClip keeps under new names, which only the unused-asset collection frees.
        m_Clips.Destroy();
        Handler() = nullptr;
    }

    AnimationClip& MakeClip(const char* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
        clip->Reset();
        clip->SetName(name);
        clip->OnLoaded(4);
        m_Objects.push_back(clip->GetInstanceID());
        return *clip;
    }

    // A clip moving the root's local position x from `from` to `to` over `length` seconds.
    AnimationClip& MakeMoveClip(const char* name, float length, float from = 0.0F, float to = 1.0F,
                                const char* path = "")
    {
        AnimationClip& clip = MakeClip(name);
        Vector3Curve record;
        record.path = path;
        record.curve = LinearVector(0.0F, Vector3f(from, 0, 0), length, Vector3f(to, 0, 0));
        clip.GetPositionCurves().push_back(record);
        // The curve list was edited directly, so the clip has to be told before its cached range
        // follows the new keys.
        clip.ClipWasModified(true);
        return clip;
    }

    Velto::GameObject& MakeObject(const char* name)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // The component is not tracked in m_Objects, as it goes with its game object.
    Animation& MakeAnimation(Velto::GameObject& gameObject, const std::vector<AnimationClip*>& clips)
    {
        core::string error;
        Animation* animation =
            static_cast<Animation*>(AddComponent(gameObject, kClassIDAnimation, nullptr, &error));
        EXPECT_NE(animation, nullptr) << error.c_str();
        animation->SetEnabled(true);
        animation->SetClips(clips);
        return *animation;
    }

    void Advance(Animation& animation, double seconds)
    {
        // The clock moves first, so the host and the argument report the same time.
        Clock().time += seconds;
        animation.UpdateAnimation(Clock().time);
    }

    std::vector<int> m_Objects;
    ObjectsMadeDuringTest m_Clips{kClassIDAnimationClip};
};
} // namespace animation_test
