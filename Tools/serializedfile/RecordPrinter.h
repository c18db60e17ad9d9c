#pragma once
// Prints an object's serialized bytes in the content record form (Tools/contentbuilder), walked
// by the object's type tree: references in file form (@localID, @fileID:localID, null), strings
// quoted with escapes, containers as lists, nested values as groups of fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/core/transfer/TypeTree.h"

struct PrintedRecord
{
    std::string text;      // "Class 4 {\n    field = value\n}\n"
    size_t consumed = 0;   // bytes the layout described
    bool complete = false; // false when the bytes ended inside the layout or a count was impossible
};

PrintedRecord PrintObjectRecord(const char* className, int32_t localID, const TypeTree& tree,
                                const uint8_t* data, size_t size);
