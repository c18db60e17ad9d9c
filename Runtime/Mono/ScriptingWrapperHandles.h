#pragma once
// Strong handles for the wrappers that engine objects hold (Object::SetCachedScriptingObject).
// A handle is a slot in one of a few managed object arrays, each array held by one pinned runtime
// handle: taking and giving back a slot is a pop and a push under a light lock and one reference
// store, where a runtime handle takes the runtime's handle-table lock and its own state changes.
// Slot handles have the low three bits clear, which the runtime's own handles never have; when
// every array is full, a runtime handle stands in. Any thread may take or free a handle.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

// 0 for null.
uint32_t ScriptingWrapperHandleNew(MonoObject* wrapper);
// 0 is ignored.
void ScriptingWrapperHandleFree(uint32_t handle);
MonoObject* ScriptingWrapperHandleGetTarget(uint32_t handle);
// Slots held at the moment, and slots made so far (held or free).
size_t ScriptingWrapperHandlesInUse();
size_t ScriptingWrapperHandleCapacity();
