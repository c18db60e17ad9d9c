#pragma once
// The vertex-layout records the device reads (channel and stream descriptions, formats) are the
// device's own.
#include "Runtime/gfx/VBO.h"
