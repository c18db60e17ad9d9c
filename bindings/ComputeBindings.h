#pragma once
// The native buffers behind managed ComputeBuffer objects.
#include <mono/metadata/object.h>

#include <cstdint>

// The device handle of the wrapper's buffer; 0 for null or a released buffer.
uint32_t ComputeBufferDeviceHandle(MonoObject* buffer);
// Frees the buffers that finalizers handed over. Main thread (the bodies also run it).
void ReleaseQueuedComputeBuffers();
// How many buffers wait to be freed. Any thread.
int GetQueuedComputeBufferCount();
// Bytes a SetData or GetData moves: the array's length times its real element size (asked of the
// runtime), at most the buffer's count times stride.
int ComputeTransferByteCount(MonoArray* data, int scriptElementSize, int count, int stride);
