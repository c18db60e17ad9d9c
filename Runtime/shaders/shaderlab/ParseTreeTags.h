#pragma once
// Shader tag registry: tag names and values ("Queue", "Transparent") become small integers.
// Names compare ignoring ASCII case; the letter case first registered is kept. Process-wide
// and unlocked; used on the main thread (parses, materials, cameras, runtime shaders).
#include "Runtime/core/strings/String.h"

// The id of the name, registering it (id = number of names registered before) when new; -1 for
// a null name.
int GetShaderTagID(const char* name);
inline int GetShaderTagID(const core::string& name)
{
    return GetShaderTagID(name.c_str());
}
// The name registered with the id, or "<unknown tag>".
core::string GetShaderTagName(int id);

// Empties the tag registry; ids start again from 0.
void CleanupShaderTagRegistry();
// The shader parser's clean-up at player shut-down (registered with the start-up table): frees
// the property-name registry, empties the tag registry and frees the keyword table.
void CleanupShaderParserRegistries();
