#pragma once
// The CPU pixel core as the texture classes use it: image records, sizes, blits, pixel reads and
// writes, block copies and the block decoder.
#include "Runtime/textures/images/Image.h"
