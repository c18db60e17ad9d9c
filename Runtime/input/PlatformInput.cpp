#include "Runtime/input/PlatformInput.h"

namespace
{
IPlatformInput s_NoPlatformInput;
IPlatformInput* s_PlatformInput = &s_NoPlatformInput;
} // namespace

IPlatformInput::~IPlatformInput() {}

IPlatformInput& GetPlatformInput()
{
    return *s_PlatformInput;
}

void SetPlatformInput(IPlatformInput* input)
{
    s_PlatformInput = input != nullptr ? input : &s_NoPlatformInput;
}
