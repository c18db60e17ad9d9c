// TextAsset's text rules, string conversion and managed wrappers.
#include <gtest/gtest.h>

#include <string>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/TextAsset.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Creates text assets by class id and checks them from the engine side and through their managed
// wrappers, along with the conversion of strings between the two sides. Each test first gets the
// loaded Mono manager, which the managed calls depend on. Assets are destroyed by instance ID, in
// one test midway, to see what the wrapper keeps.
TextAsset* NewTextAsset()
{
    return static_cast<TextAsset*>(Object::CreateByClassID(kClassIDTextAsset));
}
} // namespace

TEST(TextAssetTest, InvalidUtf8IsCutToSevenBitUnlessKept)
{
    mono_test::GetLoadedMonoManager();
    TextAsset* asset = NewTextAsset();
    ASSERT_NE(asset, nullptr);
    // Valid text with a two-byte and a three-byte sequence, which must come back unchanged.
    const core::string valid = "caf\xC3\xA9 \xE2\x82\xAC";
    asset->SetScriptText(valid);
    EXPECT_EQ(asset->GetScript(), valid);

    // The literal is split because b and c are hex digits and would be read into the escapes
    // before them. The length of 6 counts three letters and three other bytes.
    const core::string invalid("a\xFF"
                               "b\x7F"
                               "c\x80",
                               6);
    asset->SetScriptText(invalid);
    // Besides 0xFF and 0x80, the byte 0x7F is dropped too, although it fits in seven bits.
    EXPECT_EQ(asset->GetScript(), core::string("abc"));
    asset->SetScript(invalid, true);
    EXPECT_EQ(asset->GetScript(), invalid);
    EXPECT_TRUE(asset->GetScriptClassText().empty());
    DestroyObjectByInstanceID(asset->GetInstanceID());
}

TEST(TextAssetTest, ScriptsReadTextAndBytesThroughTheWrapper)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    TextAsset* asset = NewTextAsset();
    // The explicit length keeps the zero byte and what follows: 4 + 1 + 3 = 8.
    asset->SetScriptText(core::string("line\0two", 8));
    MonoObject* wrapper = GetOrCreateScriptingWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(asset), wrapper);
    EXPECT_EQ(ScriptingObjectCachedPtr(wrapper), asset);
    EXPECT_EQ(ScriptingObjectInstanceID(wrapper), asset->GetInstanceID());

    MonoClass* invoker = manager.FindClassInImages("BindingFixtures", "Invoker");
    MonoObject* script = ScriptingObjectNew(invoker);
    ScriptingInvocation text(invoker, "ReadText");
    text.object = script;
    text.arguments.AddObject(wrapper);
    // The text stops before the zero byte; the bytes keep all eight.
    EXPECT_EQ(ScriptingStringLength(reinterpret_cast<MonoString*>(text.InvokeChecked())), 4);
    ScriptingInvocation bytes(invoker, "ReadByteCount");
    bytes.object = script;
    bytes.arguments.AddObject(wrapper);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(bytes.InvokeChecked())), 8);

    // Read before the destruction, after which asset must not be used.
    const int id = asset->GetInstanceID();
    DestroyObjectByInstanceID(id);
    // The wrapper outlives the asset: its pointer is cleared while its id stays.
    EXPECT_EQ(ScriptingObjectCachedPtr(wrapper), nullptr);
    EXPECT_EQ(ScriptingObjectInstanceID(wrapper), id);
    // A destroyed handle raises from the engine side, and the invocation keeps the exception.
    ScriptingInvocation stale(invoker, "ReadText");
    stale.object = script;
    // The exception is expected here, so it is kept out of the log.
    stale.logException = false;
    stale.arguments.AddObject(wrapper);
    stale.InvokeChecked();
    EXPECT_NE(stale.exception, nullptr);
}

TEST(ScriptingWrapperTest, StringConversionFastAndRuntimePaths)
{
    mono_test::GetLoadedMonoManager();
    const std::string cases[] = {
        "",
        "short ascii",
        std::string(300, 'x'),
        "ten\xC3\xA9"
        "chars",
        std::string(256, 'y'),
    };
    for (const std::string& text : cases)
        EXPECT_EQ(ScriptingStringToStdString(ScriptingStringNewFromStdString(text)), text);
    EXPECT_EQ(ScriptingStringToStdString(nullptr), "");
    EXPECT_EQ(ScriptingStringLength(ScriptingStringNew("\xFF")), 0); // invalid text gives the empty string
    // 200 is above 127, so the answer turns on whether the count reaches the third unit; a count
    // of 0 is true.
    const uint16_t units[] = {'a', 'b', 200};
    EXPECT_TRUE(IsASCII(units, 2));
    EXPECT_FALSE(IsASCII(units, 3));
    EXPECT_TRUE(IsASCII(units, 0));
}
