// Bodies of VeltoEngine.Input's touch, key and axis queries and Event.GetEventCount. A body raises
// before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/input/PlatformInput.h"
#include "bindings/BindingRegistration.h"

namespace
{
int Input_get_touchCount()
{
    return GetPlatformInput().GetTouchCount();
}

TouchRecord Input_GetTouch(int index)
{
    IPlatformInput& platform = GetPlatformInput();
    if (index < 0 || index >= platform.GetTouchCount())
        RaiseVeltoException("Index out of bounds.");
    TouchRecord touch = {};
    if (!platform.GetTouch(index, touch))
        RaiseVeltoException("Internal error.");
    return touch;
}

float Input_GetAxis(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || name == nullptr)
        return 0.0f;
    const std::string text = ScriptingStringToStdString(name);
    return input->GetAxis(core::string(text.c_str()));
}

MonoBoolean Input_GetKeyDownString(MonoString* name)
{
    int code = 0;
    char message[256] = "";
    {
        const std::string text = name != nullptr ? ScriptingStringToStdString(name) : std::string();
        code = KeyCodeFromName(text.c_str());
        if (code == 0)
            snprintf(message, sizeof(message), "Input Key named: %s is unknown", text.c_str());
    }
    // Raised once the text is gone: the raise runs no destructors.
    if (code == 0)
        RaiseArgumentException("%s", message);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(code) ? 1 : 0;
}

int Event_GetEventCount()
{
    const InputEventQueue* queue = GetInputEventQueuePtr();
    return queue != nullptr ? queue->Size() : 0;
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Input)
