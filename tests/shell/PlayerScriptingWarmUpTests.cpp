// The Player's start-up warms the class library up on a thread of its own: in a child process the
// host is set up as the Player's entry does, and at the first frame the warm-up has run every step
// while the engine module's fixed culture still holds on the main thread.
#include <gtest/gtest.h>

#include "tests/shell/PlayerChildStart.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ScriptingWarmUp.h"

namespace
{
using player_child::Check;

std::string MainThreadCultureName()
{
    MonoClass* thread = mono_class_from_name(mono_get_corlib(), "System.Threading", "Thread");
    MonoClass* culture = mono_class_from_name(mono_get_corlib(), "System.Globalization", "CultureInfo");
    MonoMethod* current =
        thread != nullptr ? mono_class_get_method_from_name(thread, "get_CurrentThread", 0) : nullptr;
    MonoMethod* cultureOf =
        thread != nullptr ? mono_class_get_method_from_name(thread, "get_CurrentCulture", 0) : nullptr;
    MonoMethod* name = culture != nullptr ? mono_class_get_method_from_name(culture, "get_Name", 0) : nullptr;
    if (current == nullptr || cultureOf == nullptr || name == nullptr)
        return std::string();
    MonoObject* exception = nullptr;
    MonoObject* self = mono_runtime_invoke(current, nullptr, nullptr, &exception);
    MonoObject* value = self != nullptr ? mono_runtime_invoke(cultureOf, self, nullptr, &exception) : nullptr;
    MonoObject* text = value != nullptr ? mono_runtime_invoke(mono_object_get_virtual_method(value, name),
                                                              value, nullptr, &exception)
                                        : nullptr;
    if (text == nullptr || exception != nullptr)
        return std::string();
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    const std::string result = utf8 != nullptr ? utf8 : "";
    mono_free(utf8);
    return result;
}

void CheckWarmUp()
{
    Check(ScriptingWarmUpCompleted(), "the start-up's warm-up ran every step and was joined");
    Check(MainThreadCultureName() == "en-US", "the main thread keeps the engine module's culture");
}

TEST(PlayerScriptingWarmUpTest, TheStartUpWarmsTheClassLibraryUpBeforeTheEngineModuleRuns)
{
    EXPECT_EXIT(_exit(player_child::RunPlayerUntilFirstFrame({}, &CheckWarmUp)), ::testing::ExitedWithCode(0),
                "");
}
} // namespace
