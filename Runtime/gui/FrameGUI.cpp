#include "Runtime/gui/FrameGUI.h"

#include "Runtime/text/TextMeshGenerator.h"

namespace
{
IFrameGUI s_NoGUI;
IFrameGUI* s_GUI = &s_NoGUI;
} // namespace

IFrameGUI::~IFrameGUI() {}

void IFrameGUI::TrimTextCache()
{
    AgeTextMeshCache();
}

IFrameGUI& GetFrameGUI()
{
    return *s_GUI;
}

void SetFrameGUI(IFrameGUI* gui)
{
    s_GUI = gui != nullptr ? gui : &s_NoGUI;
}
