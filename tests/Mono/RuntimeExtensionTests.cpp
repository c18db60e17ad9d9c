// The runtime's extensions: the log writer, the embedding host name and the class queries of
// field serialization.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/RuntimeExtensions.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Tests the native functions behind three runtime extensions: text output, the embedding host name
// and two class predicates. Each test goes through GetLoadedMonoManager(), directly or by the
// class lookup here, before it creates a managed string or asks for a class, since both need a
// running runtime. The results are then compared with fixed values or with classes from the
// fixture assembly.
MonoClass* FixtureClass(const char* nameSpace, const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages(nameSpace, name);
}

TEST(RuntimeExtensionTest, LogWriterWritesTheTextUnchanged)
{
    mono_test::GetLoadedMonoManager();
    // The text holds a lone percent sign, %s and %d, so it would come out changed if it were used
    // as a format string. The bytes C3 A9 are one UTF-8 character, which has to survive the way
    // through a managed string and back.
    const char* text = "100% of %s and %d\xC3\xA9\n";
    testing::internal::CaptureStdout();
    WriteStringToVeltoLog(mono_string_new_wrapper(text));
    // A null string adds nothing: the captured output must still equal the text alone.
    WriteStringToVeltoLog(nullptr);
    EXPECT_EQ(std::string(text), testing::internal::GetCapturedStdout());
}

// The core library here declares none of these names, so the engine registers none of them.
TEST(RuntimeExtensionTest, NoNameIsRegisteredThatTheCoreLibraryDoesNotDeclare)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    const int index = manager.GetAssemblyIndexFromAssemblyName("RuntimeFixtures.dll");
    // A missing assembly gives a negative index, which the cast to size_t below would turn into a
    // huge one.
    ASSERT_GE(index, 0);
    MonoImage* fixtures = manager.GetImages()[size_t(index)];
    const struct
    {
        const char* className;
        const char* method;
        int arguments;
    } names[] = {{"Console", "WriteStringToVeltoLog", 1},
                 {"Environment", "get_SocketSecurityEnabled", 0},
                 {"Environment", "get_EmbeddingHostName", 0}};
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.method);
        // The classes are looked up in the fixture image, whose System namespace declares the
        // methods, so there is a MonoMethod to ask about.
        MonoClass* klass = mono_class_from_name(fixtures, "System", name.className);
        ASSERT_NE(nullptr, klass);
        MonoMethod* method = mono_class_get_method_from_name(klass, name.method, name.arguments);
        ASSERT_NE(nullptr, method);
        EXPECT_EQ(nullptr, mono_lookup_internal_call(method));
    }
}

TEST(RuntimeExtensionTest, EmbeddingHostNameIsMono)
{
    mono_test::GetLoadedMonoManager();
    MonoString* first = Environment_get_EmbeddingHostName();
    MonoString* second = Environment_get_EmbeddingHostName();
    ASSERT_NE(nullptr, first);
    // mono_string_to_utf8 returns a buffer that belongs to the caller, hence the mono_free below.
    char* utf8 = mono_string_to_utf8(first);
    EXPECT_STREQ("mono", utf8);
    mono_free(utf8);
    // A new managed string each time.
    EXPECT_NE(first, second);
}

TEST(RuntimeExtensionTest, ClassQueriesOfFieldSerialization)
{
    // The suffix `1 is the metadata name of a class with one type parameter. This is the open
    // definition, so the type of its field is the parameter itself and not a concrete class.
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
    // An interface carries the abstract flag in its metadata, so both queries answer true for it.
    // Null answers false to both.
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
