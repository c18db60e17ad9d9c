// The manifest, the generated registration table and VeltoEngine.dll agree: the same names in the
// same order, each spelled as a script name once, each an internal-call member of the module with
// the manifest's signature, and every internal-call member of the module listed.
#include <gtest/gtest.h>

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-publib.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bindings/BindingRegistration.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// One manifest entry as both tests need it. The text after the equals sign and the optional
// any-thread mark must be present in the right shape, but they are not kept because no test
// compares them.
struct ManifestLine
{
    // Full script name, such as Namespace.Class::Method. It must be spelled exactly like the keys
    // built in InternalCallMembers, since the lookup is plain string equality.
    std::string name;
    // Arguments in parentheses, then " : " and the result type, in the same spelling that
    // SignatureOf produces.
    std::string signature;
};

// Keeps the lines in file order, which the table test relies on when it compares by index. A file
// that cannot be opened gives an empty list, and the table test refuses that first.
std::vector<ManifestLine> ReadManifest()
{
    std::vector<ManifestLine> lines;
    std::ifstream file(VELTO_ICALL_MANIFEST_FILE);
    std::string line;
    // For example, "N.C::M (int,string) : void = Body [any-thread]" gives the name "N.C::M" and
    // the signature "(int,string) : void". Neither the name nor the result type may contain a
    // space.
    const std::regex entry("^(\\S+) (\\(.*\\) : \\S+) = \\S+( \\[any-thread\\])?$");
    while (std::getline(file, line))
    {
        std::smatch match;
        // Lines of another shape are skipped without a report; the count checks in the table test
        // expose an entry lost that way.
        if (std::regex_match(line, match, entry))
            lines.push_back({match[1], match[2]});
    }
    return lines;
}

// The runtime's signature text covers only the arguments, so the result type is spelled here.
// Types without a case below get their full name, so an unsigned int reads System.UInt32 and the
// manifest has to say the same.
std::string TypeDescription(MonoType* type)
{
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_VOID:
        return "void";
    case MONO_TYPE_BOOLEAN:
        return "bool";
    case MONO_TYPE_CHAR:
        return "char";
    case MONO_TYPE_U1:
        return "byte";
    case MONO_TYPE_I4:
        return "int";
    case MONO_TYPE_I8:
        return "long";
    case MONO_TYPE_R4:
        return "single";
    case MONO_TYPE_R8:
        return "double";
    case MONO_TYPE_STRING:
        return "string";
    case MONO_TYPE_OBJECT:
        return "object";
    case MONO_TYPE_I:
        return "intptr";
    case MONO_TYPE_SZARRAY:
        // The element type goes through the same rules before the brackets are added, so an array
        // of strings reads string[].
        return TypeDescription(mono_class_get_type(mono_class_get_element_class(mono_type_get_class(type)))) +
               "[]";
    default:
        break;
    }
    char* name = mono_type_get_name(type);
    // The text is copied before the runtime's buffer is freed. A missing name becomes "?", which
    // then shows up as a signature mismatch instead of a crash.
    std::string text = name != nullptr ? name : "?";
    mono_free(name);
    return text;
}

// "(arguments) : result" in the runtime's notation.
std::string SignatureOf(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    // The 1 asks for namespaces on the argument types, which matches the full names
    // TypeDescription falls back to for results.
    char* arguments = mono_signature_get_desc(signature, 1);
    std::string text = std::string("(") + (arguments != nullptr ? arguments : "") +
                       ") : " + TypeDescription(mono_signature_get_return_type(signature));
    mono_free(arguments);
    return text;
}

// Script name -> signatures of the internal-call members with that name.
std::map<std::string, std::vector<std::string>> InternalCallMembers(MonoImage* image)
{
    std::map<std::string, std::vector<std::string>> members;
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Metadata rows count from 1, and the row number forms the low part of the type token: row 5
    // becomes 0x02000005.
    for (int row = 1; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
        // Members of a class that fails to load are left out, so a manifest line naming one is
        // reported as having no member.
        if (klass == nullptr)
            continue;
        // Must start as null for each class; the runtime keeps its position in it until it returns
        // a null method.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implFlags = 0;
            // The internal-call bit is in the implementation flags, which come back through the
            // pointer; the returned access flags are not needed.
            mono_method_get_flags(method, &implFlags);
            if ((implFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                continue;
            const std::string name = std::string(mono_class_get_namespace(klass)) + "." +
                                     mono_class_get_name(klass) + "::" + mono_method_get_name(method);
            // Overloads share one name, so they collect under the same key, where the second test
            // can detect them.
            members[name].push_back(SignatureOf(method));
        }
    }
    return members;
}
} // namespace

TEST(InternalCallManifestTest, TableFollowsTheManifestOnceEachAndSpelledAsScriptNames)
{
    const std::vector<ManifestLine> manifest = ReadManifest();
    int tableCount = 0;
    const InternalCallEntry* table = GetInternalCallTable(tableCount);
    int generatedCount = 0;
    const InternalCallManifestEntry* generated = GetInternalCallManifest(generatedCount);

    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(int(manifest.size()), VELTO_INTERNAL_CALL_COUNT);
    // These two counts must stop the test on a mismatch, because the loop below uses one index for
    // all three lists.
    ASSERT_EQ(tableCount, int(manifest.size()));
    ASSERT_EQ(generatedCount, int(manifest.size()));

    // Class names start with a capital, except the device's own "iPhone" classes.
    const std::regex scriptName(
        "^VeltoEngine(Internal)?(\\.([A-Z]|iPhone)[A-Za-z0-9]*)+::(\\.ctor|[A-Za-z_][A-Za-z0-9_]*)$");
    std::set<std::string> seen;
    for (int i = 0; i < tableCount; ++i)
    {
        const std::string name = table[i].scriptName;
        EXPECT_EQ(name, manifest[size_t(i)].name) << "entry " << i;
        EXPECT_EQ(std::string(generated[i].signature), manifest[size_t(i)].signature) << name;
        EXPECT_NE(table[i].body, nullptr) << name;
        EXPECT_TRUE(std::regex_match(name, scriptName)) << name;
        // Inserting a name that is already in the set returns false, which is how a duplicate
        // entry is found.
        EXPECT_TRUE(seen.insert(name).second) << "listed twice: " << name;
    }
}

// Walks the manifest looking for members, then the members looking for manifest lines. Either walk
// alone would miss entries that exist only on the other side.
TEST(InternalCallManifestTest, ModuleMembersMatchTheManifestBothWaysWithTheirSignatures)
{
    MonoImage* engine = mono_test::GetLoadedMonoManager().GetEngineImage();
    ASSERT_NE(engine, nullptr);
    const std::map<std::string, std::vector<std::string>> members = InternalCallMembers(engine);
    std::set<std::string> listed;
    for (const ManifestLine& line : ReadManifest())
    {
        listed.insert(line.name);
        auto found = members.find(line.name);
        if (found == members.end())
        {
            ADD_FAILURE() << "no internal-call member for " << line.name;
            // Moves on so that one run reports each missing member, and so that the end iterator
            // is not dereferenced below.
            continue;
        }
        // The runtime binds by name: overloads would share one body.
        ASSERT_EQ(found->second.size(), 1u) << "overloaded internal call " << line.name;
        EXPECT_EQ(found->second[0], line.signature)
            << "manifest line should read: " << line.name << " " << found->second[0];
    }
    // Reading the first signature is valid here, because a key is only created together with its
    // first signature.
    for (const auto& member : members)
        EXPECT_TRUE(listed.count(member.first) != 0)
            << "no native body for " << member.first << " " << member.second[0];
}
