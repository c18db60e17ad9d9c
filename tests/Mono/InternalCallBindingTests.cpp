// Every internal-call member of VeltoEngine.dll has a registered native body, and every
// registered name is an internal-call member of the module.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/tokentype.h>

#include "bindings/BindingRegistration.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Compares two sets of names in both directions, one read from the engine image's metadata and one
// from the native registration table. The metadata walk keeps the methods flagged as internal
// calls and spells them "Namespace.Class::Method", the form the table's names must match exactly.
// Signatures are not compared, so overloads share one entry.
std::set<std::string> InternalCallMembersOf(MonoImage* image)
{
    std::set<std::string> names;
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Metadata rows count from 1, hence the inclusive bound; row 2 gives the token 0x02000002.
    for (int row = 1; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (klass == nullptr)
            continue;
        // Mono keeps its position in this pointer, so it must start as null for each class.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implFlags = 0;
            mono_method_get_flags(method, &implFlags);
            if ((implFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                continue;
            std::string name = mono_class_get_namespace(klass);
            name += ".";
            name += mono_class_get_name(klass);
            name += "::";
            name += mono_method_get_name(method);
            names.insert(name);
        }
    }
    return names;
}
} // namespace

TEST(InternalCallBindingTest, ModuleMembersAndRegistrationTableMatchBothWays)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoImage* engine = manager.GetEngineImage();
    ASSERT_NE(engine, nullptr);
    const std::set<std::string> declared = InternalCallMembersOf(engine);

    int count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    std::set<std::string> registered;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NE(table[i].body, nullptr) << table[i].scriptName;
        // The set alone would hide a repeated name; insert reports false for one already present.
        EXPECT_TRUE(registered.insert(table[i].scriptName).second)
            << "registered twice: " << table[i].scriptName;
    }

    for (const std::string& name : declared)
        EXPECT_TRUE(registered.count(name) != 0) << "no native body for " << name;
    for (const std::string& name : registered)
        EXPECT_TRUE(declared.count(name) != 0) << "no internal-call member for " << name;
    // With no declared members the first loop would pass without checking anything.
    EXPECT_FALSE(declared.empty());
}
