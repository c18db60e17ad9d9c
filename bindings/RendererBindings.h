#pragma once
// The native block behind a managed MaterialPropertyBlock.
#include <mono/metadata/object.h>

class MaterialPropertyBlock;

// Null for a null wrapper or a destroyed block.
MaterialPropertyBlock* ScriptPropertyBlock(MonoObject* block);
// Drops the wrapper's reference and clears its field; nothing when there is none. Off the main
// thread (the finalizer) the reference is queued for the main thread.
void ReleaseScriptPropertyBlock(MonoObject* block);
// Drops the queued references. Main thread (the bodies also run it).
void ReleaseQueuedPropertyBlocks();
// How many wait. Any thread.
int GetQueuedPropertyBlockCount();
