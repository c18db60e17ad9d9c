/*
 * Holds the text in one function-local string, so a reference from GetPasteboardText shows later
 * changes.
 */
#include "Host/app/Pasteboard.h"

namespace
{
std::string& PasteboardText()
{
    static std::string s_Text;
    return s_Text;
}
} // namespace

const std::string& GetPasteboardText()
{
    return PasteboardText();
}

void SetPasteboardText(const std::string& text)
{
    PasteboardText() = text;
}
