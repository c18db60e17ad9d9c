#pragma once
// Services that sit above the object model (the persistent manager, the scripting host) plug in
// here at start-up, so the object library needs neither. Every entry may be null: the object
// model then behaves as if no file object and no managed wrapper existed. (File-form references
// go through the serializer's own resolver.)
#include "Runtime/objects/Object.h"

struct PersistentManagerHooks
{
    // Returns the object, loading and waking it when it is not in memory; null when no file holds it.
    Object* (*loadObject)(int instanceID);
    // The same from a thread other than the main thread.
    Object* (*loadObjectThreaded)(int instanceID);
    bool (*isObjectAvailable)(int instanceID);
    // isObjectAvailable and, when it holds, loadObject, through one lookup of the id; main thread,
    // for an id just found missing from the id map.
    Object* (*loadAvailableObject)(int instanceID, bool& available);
    // Mode 1: the object is being deleted; mode 0: detach the id only.
    void (*detachObjectFromFile)(int instanceID, int mode);
};

struct ScriptingObjectHooks
{
    // A strong GC handle for the wrapper.
    uint32_t (*gcHandleNew)(ScriptingObjectPtr wrapper);
    void (*gcHandleFree)(uint32_t handle);
    // Clears the wrapper's pointer back to its native object.
    void (*clearNativePointer)(ScriptingObjectPtr wrapper);
};

// Null restores the defaults (all entries null). The structure is copied.
void SetPersistentManagerHooks(const PersistentManagerHooks* hooks);
void SetScriptingObjectHooks(const ScriptingObjectHooks* hooks);
const PersistentManagerHooks& GetPersistentManagerHooks();
const ScriptingObjectHooks& GetScriptingObjectHooks();

// The object in memory, or loaded when a file holds it in a class that can be made; `available`
// tells whether either held (as IsObjectAvailable).
Object* LoadObjectIfAvailable(int instanceID, bool& available);
