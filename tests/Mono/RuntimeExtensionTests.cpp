// The runtime's extension calls: the log writer, the embedding host name and the class queries of
// field serialization.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/RuntimeExtensions.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
MonoClass* FixtureClass(const char* nameSpace, const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages(nameSpace, name);
}

TEST(RuntimeExtensionTest, LogWriterWritesTheTextUnchanged)
{
    mono_test::GetLoadedMonoManager();
    const char* text = "100% of %s and %d\xC3\xA9\n";
    testing::internal::CaptureStdout();
    WriteStringToVeltoLog(mono_string_new_wrapper(text));
    WriteStringToVeltoLog(nullptr);
    EXPECT_EQ(std::string(text), testing::internal::GetCapturedStdout());

    // Registered with the runtime: a managed declaration reaches it.
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    const int index = manager.GetAssemblyIndexFromAssemblyName("RuntimeFixtures.dll");
    ASSERT_GE(index, 0);
    MonoClass* console = mono_class_from_name(manager.GetImages()[size_t(index)], "System", "Console");
    ASSERT_NE(nullptr, console);
    MonoMethod* write = mono_class_get_method_from_name(console, "WriteStringToVeltoLog", 1);
    ASSERT_NE(nullptr, write);
    void* arguments[] = {mono_string_new_wrapper(text)};
    MonoObject* exception = nullptr;
    testing::internal::CaptureStdout();
    mono_runtime_invoke(write, nullptr, arguments, &exception);
    EXPECT_EQ(std::string(text), testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, exception);
}

TEST(RuntimeExtensionTest, EmbeddingHostNameIsMono)
{
    mono_test::GetLoadedMonoManager();
    MonoString* first = Environment_get_EmbeddingHostName();
    MonoString* second = Environment_get_EmbeddingHostName();
    ASSERT_NE(nullptr, first);
    char* utf8 = mono_string_to_utf8(first);
    EXPECT_STREQ("mono", utf8);
    mono_free(utf8);
    // A new managed string each time.
    EXPECT_NE(first, second);
}

TEST(RuntimeExtensionTest, ClassQueriesOfFieldSerialization)
{
    MonoClass* holder = FixtureClass("RuntimeFixtures", "Holder`1");
    ASSERT_NE(nullptr, holder);
    MonoClassField* value = mono_class_get_field_from_name(holder, "value");
    ASSERT_NE(nullptr, value);
    MonoClass* genericParameter = mono_class_from_mono_type(mono_field_get_type(value));

    struct Case
    {
        const char* name;
        MonoClass* klass;
        bool interfaceOrParameter;
        bool isAbstract;
    };
    const Case cases[] = {
        {"interface", FixtureClass("System.Collections", "IEnumerator"), true, true},
        {"generic parameter", genericParameter, true, false},
        {"abstract class", FixtureClass("RuntimeFixtures", "AbstractScript"), false, true},
        {"class", FixtureClass("RuntimeFixtures", "BaseScript"), false, false},
        {"null", nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.interfaceOrParameter, ClassIsInterfaceOrGenericParameter(c.klass));
        EXPECT_EQ(c.isAbstract, ClassIsAbstract(c.klass));
    }
}
} // namespace
