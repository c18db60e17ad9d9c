/*
 * Runs managed probes from native tests and turns each outcome into text that a test can compare.
 * Calls go through Invoke, which finds the method, runs it and hands result and exception to
 * TextOf, so a missing method, a throw and a normal answer all arrive as strings. The scene
 * fixture adds the player state after the base set-up, attaches probe behaviours and steps frames
 * by hand. ReferenceRandom stands apart and computes its values without calling the engine.
 */
#pragma once
// Calls into the BindingProbes test assembly: static probes of the Probes class and instance
// probes of a ProbeBehaviour, each answering a "|"-joined text. A managed exception that escapes
// a probe comes back as "exception <class>: <message>".
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/ScriptMessageTestSupport.h"

namespace bindings_test
{
// xorshift-128 seeded as the engine seeds it, for the expected sequence.
struct ReferenceRandom
{
    uint32_t x, y, z, w;
    // Members initialise in declaration order, so each word is built from the one before it,
    // modulo 2^32. Seed 0 gives x 0, y 1 and z 1812433254, so even then the state is not all zero.
    explicit ReferenceRandom(uint32_t seed)
        : x(seed), y(x * 1812433253U + 1U), z(y * 1812433253U + 1U), w(z * 1812433253U + 1U)
    {
    }
    float Value()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // Read as a float, these bits are 2^-23 * (1 + 2^-23). The low 23 bits of w therefore map
        // onto 0 to 1 with both ends included: 0x7FFFFF times the scale rounds to 1.0.
        const uint32_t bits = 0x34000001U;
        float scale = 0.0F;
        std::memcpy(&scale, &bits, sizeof(scale));
        return float(w & 0x7FFFFFU) * scale;
    }
};

inline MonoClass* ProbeClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("", name);
}

inline std::string TextOf(MonoObject* result, MonoObject* exception)
{
    if (exception != nullptr)
    {
        MonoClass* klass = mono_object_get_class(exception);
        MonoObject* inner = nullptr;
        // The text is the exception's whole ToString, not just its Message. An exception thrown by
        // ToString itself lands in inner instead of escaping.
        MonoString* message = mono_object_to_string(exception, &inner);
        return std::string("exception ") + mono_class_get_name(klass) + ": " +
               (message != nullptr ? ScriptingStringToStdString(message) : "");
    }
    // The cast is unchecked, so a probe must return a string or null; a void method also reads as
    // "(null)".
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "(null)";
}

inline std::string Invoke(MonoClass* klass, MonoObject* target, const char* method, void** arguments,
                          int count)
{
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, count) : nullptr;
    if (found == nullptr)
        return std::string("no method ") + method;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, target, arguments, &exception);
    return TextOf(result, exception);
}

inline std::string CallProbe(const char* method, MonoObject* argument = nullptr)
{
    void* arguments[] = {argument};
    // A null argument selects the parameterless probe, so a null cannot be passed on to a probe
    // that takes one argument.
    return Invoke(ProbeClass("Probes"), nullptr, method, argument != nullptr ? arguments : nullptr,
                  argument != nullptr ? 1 : 0);
}

// The player's managers and tables that the bodies reach.
inline void EnsurePlayerState()
{
    if (GetTimeManagerOrNull() == nullptr)
        SetGameManagerByIndex(kTimeManagerSlot, CreateGameManagerFromCode(kClassIDTimeManager));
    if (StringToTag("Player") < 0)
        RegisterDefaultTagsAndLayers();
}

class BindingSceneTest : public message_test::ScriptSceneTest
{
protected:
    void SetUp() override
    {
        message_test::ScriptSceneTest::SetUp();
        EnsurePlayerState();
    }

    MonoBehaviour* AddProbe(Velto::GameObject& gameObject)
    {
        MonoClass* klass = ProbeClass("ProbeBehaviour");
        EXPECT_NE(klass, nullptr);
        MonoObject* type = reinterpret_cast<MonoObject*>(
            mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
        return ScriptingObjectToObjectOf<MonoBehaviour>(MonoAddComponentWithType(gameObject, type));
    }

    // One frame's delayed-call and behaviour passes, in the player loop's order.
    void RunPasses()
    {
        // The clock moves before the first pass, so all passes of a call start from the same frame
        // and time. Four calls add exactly one second, and the fixed pass runs once per call
        // whatever the time step.
        ++message_test::ClockFrame();
        message_test::ClockTime() += 0.25;
        DelayedCallManager& calls = GetDelayedCallManager();
        calls.Update(kRunStartupFrame);
        GetFixedBehaviourManager().Update();
        calls.Update(kRunFixedFrameRate);
        GetBehaviourManager().Update();
        calls.Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        calls.Update(kEndOfFrame);
    }

    std::string CallOn(MonoBehaviour& behaviour, const char* method)
    {
        MonoObject* instance = behaviour.GetCachedScriptingObject();
        return Invoke(mono_object_get_class(instance), instance, method, nullptr, 0);
    }
};
} // namespace bindings_test
