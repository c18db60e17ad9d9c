/*
 * Holds the current platform input implementation and falls back to a built-in object, so callers
 * of GetPlatformInput need no null test.
 */
#include "Runtime/input/PlatformInput.h"

namespace
{
IPlatformInput s_NoPlatformInput;
IPlatformInput* s_PlatformInput = &s_NoPlatformInput;
} // namespace

IPlatformInput::~IPlatformInput() {}

void IPlatformInput::GetGyro(GyroRecord& gyro)
{
    gyro = GyroRecord();
    // The identity rotation; four zeros would not describe a rotation.
    gyro.attitude[3] = 1.0f;
}

void IPlatformInput::GetLastLocation(LocationRecord& location)
{
    location = LocationRecord();
}

void IPlatformInput::GetLastHeading(HeadingRecord& heading)
{
    heading = HeadingRecord();
}

IPlatformInput& GetPlatformInput()
{
    return *s_PlatformInput;
}

void SetPlatformInput(IPlatformInput* input)
{
    s_PlatformInput = input != nullptr ? input : &s_NoPlatformInput;
}
