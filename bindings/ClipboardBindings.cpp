// Bodies of GUIUtility.systemCopyBuffer: the pasteboard stand-in of the host.
#include <mono/metadata/object.h>

#include "Host/app/Pasteboard.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "bindings/BindingRegistration.h"

namespace
{
MonoString* GUIUtility_get_systemCopyBuffer()
{
    return ScriptingStringNewFromStdString(GetPasteboardText());
}
// Null copies nothing: the pasteboard becomes empty.
void GUIUtility_set_systemCopyBuffer(MonoString* text)
{
    SetPasteboardText(text != nullptr ? ScriptingStringToStdString(text) : std::string());
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Clipboard)
