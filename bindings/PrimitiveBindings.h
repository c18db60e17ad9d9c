#pragma once
// Shader property ids from script strings, for the material and shader bindings.
typedef struct _MonoString MonoString;

// -1 for null; otherwise the interned id of the string's text (as UTF-8).
int PropertyNameFromScriptString(MonoString* name);
