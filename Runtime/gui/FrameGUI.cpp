#include "Runtime/gui/FrameGUI.h"

namespace
{
IFrameGUI s_NoGUI;
IFrameGUI* s_GUI = &s_NoGUI;
} // namespace

IFrameGUI::~IFrameGUI() {}

IFrameGUI& GetFrameGUI()
{
    return *s_GUI;
}

void SetFrameGUI(IFrameGUI* gui)
{
    s_GUI = gui != nullptr ? gui : &s_NoGUI;
}
