#pragma once
// The CPU pixel core as the texture classes use it: image records, sizes, blits, pixel reads and
// writes, block copies and the block decoders.
#include <cstdint>

#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/ImageDecompression.h"
#include "Runtime/textures/images/ImageOperations.h"
