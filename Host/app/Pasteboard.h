#pragma once
// The general pasteboard's text, as the GUI's copy buffer uses it. The device's pasteboard is
// shared by every application; here it lives in the process and starts empty. Main thread only.
#include <string>

// UTF-8 text; empty when nothing has been copied.
const std::string& GetPasteboardText();
void SetPasteboardText(const std::string& text);
