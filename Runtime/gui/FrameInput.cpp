/*
 * The input pointer falls back to a static do-nothing instance, so GetFrameInput has an object to
 * return from start-up.
 */
#include "Runtime/gui/FrameInput.h"

#include "Runtime/core/utility/FrameCode.h"

namespace
{
IFrameInput s_NoInput;
IFrameInput* s_Input = &s_NoInput;
} // namespace

IFrameInput::~IFrameInput() {}

VELTO_FRAME_CODE IFrameInput& GetFrameInput()
{
    return *s_Input;
}

void SetFrameInput(IFrameInput* input)
{
    s_Input = input != nullptr ? input : &s_NoInput;
}
