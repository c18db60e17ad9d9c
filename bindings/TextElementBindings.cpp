// Bodies of TextElements: the text fields' character boundaries (grapheme clusters).
#include <mono/metadata/object.h>

#include "Runtime/core/strings/TextElements.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Null text has its one boundary at 0; an index outside the text is taken to its nearer end.
int TextElements_Next(MonoString* text, int index)
{
    if (text == nullptr)
        return 0;
    const size_t length = size_t(mono_string_length(text));
    const auto* units = reinterpret_cast<const uint16_t*>(mono_string_chars(text));
    return int(core::NextTextElement(units, length, index < 0 ? 0 : size_t(index)));
}

int TextElements_Previous(MonoString* text, int index)
{
    if (text == nullptr || index <= 0)
        return 0;
    const size_t length = size_t(mono_string_length(text));
    const auto* units = reinterpret_cast<const uint16_t*>(mono_string_chars(text));
    return int(core::PreviousTextElement(units, length, size_t(index)));
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(TextElements)
