#pragma once
// One object's serialized state through a memory buffer: cloning, copies between objects.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"

class Object;

// Replaces the buffer's contents with the object's binary layout (native target).
void WriteObjectToBuffer(Object& object, DynamicArray<uint8_t>& buffer, uint32_t options = 0);
// Reads the object from the whole buffer.
void ReadObjectFromBuffer(Object& object, const DynamicArray<uint8_t>& buffer, uint32_t options = 0);
// Copies source's serialized state into destination (same class; same layout for objects with a
// per-object layout), then wakes the destination as created from code.
void CopySerialized(Object& source, Object& destination);
