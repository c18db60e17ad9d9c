// Engine code runs in the runtime's GC-safe state between script calls. Reading a member's custom
// attributes loads their classes under the runtime's loader lock, and the runtime does not leave that
// state for it: when the finalizer thread held the lock, the lookup aborted the process (seen in the
// content builder under load). The runtime's three lookups are wrapped here to see the state they
// are called in.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>

#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptFieldRenames.h"
#include "tests/Mono/support/GCState.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
bool s_Recording = false;
std::vector<bool> s_Unsafe;

template <class Real> Real Next(const char* name)
{
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

void Record()
{
    if (s_Recording)
        s_Unsafe.push_back(mono_test::InGCUnsafeState());
}
} // namespace

extern "C" MonoCustomAttrInfo* mono_custom_attrs_from_class(MonoClass* klass)
{
    static const auto real = Next<MonoCustomAttrInfo* (*)(MonoClass*)>("mono_custom_attrs_from_class");
    Record();
    return real(klass);
}

extern "C" MonoCustomAttrInfo* mono_custom_attrs_from_field(MonoClass* klass, MonoClassField* field)
{
    static const auto real =
        Next<MonoCustomAttrInfo* (*)(MonoClass*, MonoClassField*)>("mono_custom_attrs_from_field");
    Record();
    return real(klass, field);
}

extern "C" MonoCustomAttrInfo* mono_custom_attrs_from_method(MonoMethod* method)
{
    static const auto real = Next<MonoCustomAttrInfo* (*)(MonoMethod*)>("mono_custom_attrs_from_method");
    Record();
    return real(method);
}

TEST(AttributeLookupState, LookupsFromEngineCodeRunInTheGCUnsafeState)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoClass* renamed = manager.FindClassInImages("FieldScripts", "RenamedFields");
    ASSERT_NE(nullptr, renamed);
    MonoClass* formerly = GetCommonScriptingHandles().formerlySerializedAsAttribute;
    ASSERT_NE(nullptr, formerly);
    MonoClassField* velocity = mono_class_get_field_from_name(renamed, "velocity");
    MonoClassField* count = mono_class_get_field_from_name(renamed, "count");
    MonoMethod* constructor = mono_class_get_method_from_name(renamed, ".ctor", 0);
    ASSERT_TRUE(velocity != nullptr && count != nullptr && constructor != nullptr);

    ASSERT_FALSE(mono_test::InGCUnsafeState());
    s_Unsafe.clear();
    s_Recording = true;
    const bool onVelocity = FieldHasAttribute(renamed, velocity, formerly);
    const bool onCount = FieldHasAttribute(renamed, count, formerly);
    const bool onClass = ClassHasAttribute(renamed, formerly);
    const bool onMethod = MethodHasAttribute(constructor, formerly);
    const bool fromSpeed = ScriptFieldHasPreviousName(renamed, "velocity", "speed");
    const bool fromPace = ScriptFieldHasPreviousName(renamed, "velocity", "pace");
    const bool fromOther = ScriptFieldHasPreviousName(renamed, "velocity", "rate");
    s_Recording = false;

    EXPECT_TRUE(onVelocity);
    EXPECT_FALSE(onCount);
    EXPECT_FALSE(onClass);
    EXPECT_FALSE(onMethod);
    EXPECT_TRUE(fromSpeed);
    EXPECT_TRUE(fromPace);
    EXPECT_FALSE(fromOther);
    EXPECT_EQ(std::vector<bool>(7, true), s_Unsafe);
    EXPECT_FALSE(mono_test::InGCUnsafeState());
}
