#pragma once
// The layout of an object as its type-tree entry point declares it.
#include <cstdint>

#include "Runtime/core/transfer/TypeTreeTransfer.h"

class Object;

// Resets `tree` and fills it with the layout of `object` through its type-tree entry point.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options = 0);
