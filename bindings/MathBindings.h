#pragma once
// The script value types that the math bodies read and write as the engine's native types.
#include <string>

#include <mono/metadata/image.h>

// Compares each managed value type of the engine module with its native counterpart: value size and
// the offset of every field. A mismatch is described in the report (one line each) and gives false.
bool CheckMathValueTypeLayouts(MonoImage* engineImage, std::string& report);
// The same check on the loaded engine module; a mismatch is logged as an error.
bool CheckMathValueTypeLayoutsAtStartup();
