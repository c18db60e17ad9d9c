/*
 * Holds the installed GUI in a pointer that starts at, and falls back to, a static instance, so
 * callers need no null check.
 */
#include "Runtime/gui/FrameGUI.h"

#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/text/TextMeshGenerator.h"

namespace
{
IFrameGUI s_NoGUI;
IFrameGUI* s_GUI = &s_NoGUI;
} // namespace

IFrameGUI::~IFrameGUI() {}

VELTO_FRAME_CODE void IFrameGUI::TrimTextCache()
{
    AgeTextMeshCache();
}

VELTO_FRAME_CODE IFrameGUI& GetFrameGUI()
{
    return *s_GUI;
}

void SetFrameGUI(IFrameGUI* gui)
{
    s_GUI = gui != nullptr ? gui : &s_NoGUI;
}
