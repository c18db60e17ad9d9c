#pragma once
// Globally unique identifiers: 16 bytes, handled as four 32-bit little-endian words.
#include <cstdint>

#include "Runtime/core/strings/String.h"

struct GUID
{
    uint32_t data[4];
};

// A new random (version 4) UUID's bytes. Should the system's random source fail, the error is
// logged and the GUID is all zero.
void CreateGUID(GUID& guid);

// 32 lower-case hexadecimal digits: each word's nibbles from the lowest to the highest, so each
// byte is written low nibble first (0x1A gives "a1").
core::string GUIDToString(const GUID& guid);
