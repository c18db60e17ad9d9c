#include "Runtime/gfx/GpuProgram.h"

GpuProgram* CreateGpuProgramFromText(const core::string&, CreateGpuProgramOutput&)
{
    // No program kind is built in yet, so no text gives a program.
    return nullptr;
}
