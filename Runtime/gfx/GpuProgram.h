#pragma once
// GPU programs as the device creates and destroys them. Only the root and the factory entry are
// here; the program kinds fill in the rest.
#include "Runtime/core/strings/String.h"

struct CreateGpuProgramOutput;

class GpuProgram
{
public:
    virtual ~GpuProgram() {}
};

// The program for a text by its prefix, or null when this device cannot run it.
GpuProgram* CreateGpuProgramFromText(const core::string& source, CreateGpuProgramOutput& output);
