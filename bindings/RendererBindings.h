#pragma once
// The native block behind a managed MaterialPropertyBlock.
#include <mono/metadata/object.h>

class MaterialPropertyBlock;

// Null for a null wrapper or a destroyed block.
MaterialPropertyBlock* ScriptPropertyBlock(MonoObject* block);
// Drops the wrapper's reference and clears its field; nothing when there is none.
void ReleaseScriptPropertyBlock(MonoObject* block);
