// Bodies of VeltoEngine.ComputeShader and VeltoEngine.ComputeBuffer. A ComputeBuffer owns one
// native buffer behind its m_Ptr field. Its finalizer runs on the runtime's finalizer thread,
// where no graphics context is current: there the buffer is only queued, and the main thread
// releases it at its next compute call or drain. A body raises before it creates anything with a
// destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/textures/Texture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/ComputeBindings.h"
#include "bindings/NativePointerField.h"
#include "bindings/PrimitiveBindings.h"

namespace
{
const char kBufferField[] = "m_Ptr";

struct ReleaseQueue
{
    std::mutex mutex;
    std::vector<ComputeBuffer*> buffers;
    std::atomic<int> count{0};
};

ReleaseQueue& GetReleaseQueue()
{
    static ReleaseQueue* s_Queue = new ReleaseQueue();
    return *s_Queue;
}

ComputeBuffer* BufferOf(MonoObject* self)
{
    return static_cast<ComputeBuffer*>(GetNativePointerField(self, kBufferField));
}

ComputeBuffer& BufferOrThrow(MonoObject* self)
{
    ComputeBuffer* buffer = BufferOf(self);
    if (buffer == nullptr)
        RaiseNullReferenceException("GetRef");
    return *buffer;
}

ShaderLab::FastPropertyName PropertyName(MonoString* name)
{
    ShaderLab::FastPropertyName property;
    property.index = PropertyNameFromScriptString(name);
    return property;
}

ComputeShader& ShaderOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<ComputeShader>(self);
}

// ---- ComputeShader: the name is converted before this is unwrapped.

int ComputeShader_FindKernel(MonoObject* self, MonoString* name)
{
    const ShaderLab::FastPropertyName property = PropertyName(name);
    return ShaderOrThrow(self).FindKernel(property);
}
void ComputeShader_SetFloat(MonoObject* self, MonoString* name, float value)
{
    const ShaderLab::FastPropertyName property = PropertyName(name);
    ShaderOrThrow(self).SetValueParam(property, 4, &value);
}
void ComputeShader_SetInt(MonoObject* self, MonoString* name, int value)
{
    const ShaderLab::FastPropertyName property = PropertyName(name);
    ShaderOrThrow(self).SetValueParam(property, 4, &value);
}
void ComputeShader_INTERNAL_CALL_SetVector(MonoObject* self, MonoString* name, const Vector4f* value)
{
    const ShaderLab::FastPropertyName property = PropertyName(name);
    ShaderOrThrow(self).SetValueParam(property, 16, value);
}
void SetWords(MonoObject* self, MonoString* name, MonoArray* values)
{
    const ShaderLab::FastPropertyName property = PropertyName(name);
    ComputeShader& shader = ShaderOrThrow(self);
    const int count = values != nullptr ? ScriptingArrayLength(values) : 0;
    const void* data = count > 0 ? ScriptingArrayElementAddress(values, 0, 4) : nullptr;
    shader.SetValueParam(property, count * 4, data);
}
void ComputeShader_Internal_SetFloats(MonoObject* self, MonoString* name, MonoArray* values)
{
    SetWords(self, name, values);
}
void ComputeShader_Internal_SetInts(MonoObject* self, MonoString* name, MonoArray* values)
{
    SetWords(self, name, values);
}
void ComputeShader_SetTexture(MonoObject* self, int kernel, MonoString* name, MonoObject* texture)
{
    const ShaderLab::FastPropertyName property = PropertyName(name);
    ComputeShader& shader = ShaderOrThrow(self);
    Texture& native = *ToNativeOrThrow<Texture>(texture);
    shader.SetTextureParam(kernel, property, int(native.GetTextureID()));
}
void ComputeShader_SetBuffer(MonoObject* self, int kernel, MonoString* name, MonoObject* buffer)
{
    const ShaderLab::FastPropertyName property = PropertyName(name);
    ComputeShader& shader = ShaderOrThrow(self);
    ComputeBuffer& native = BufferOrThrow(buffer);
    shader.SetBufferParam(kernel, property, native.GetBufferID());
}
void ComputeShader_Dispatch(MonoObject* self, int kernel, int x, int y, int z)
{
    ShaderOrThrow(self).DispatchComputeShader(kernel, x, y, z);
}

// ---- ComputeBuffer

void ComputeBuffer_InitBuffer(MonoObject* self, int count, int stride, int type)
{
    ReleaseQueuedComputeBuffers();
    if (self == nullptr)
        RaiseNullReferenceException("GetRef");
    SetNativePointerField(self, kBufferField, new ComputeBuffer(count, stride, uint32_t(type)));
}

// The field is cleared here as well as by the managed class, so a second call finds nothing to
// release and later calls raise instead of using the freed buffer.
void ComputeBuffer_DestroyBuffer(MonoObject* self)
{
    ComputeBuffer* buffer = static_cast<ComputeBuffer*>(TakeNativePointerField(self, kBufferField));
    if (buffer == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        delete buffer;
        ReleaseQueuedComputeBuffers();
        return;
    }
    ReleaseQueue& queue = GetReleaseQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.buffers.push_back(buffer);
    queue.count.store(int(queue.buffers.size()));
}

int ComputeBuffer_get_count(MonoObject* self)
{
    return BufferOrThrow(self).GetCount();
}
int ComputeBuffer_get_stride(MonoObject* self)
{
    return BufferOrThrow(self).GetStride();
}

void ComputeBuffer_InternalSetData(MonoObject* self, MonoArray* data, int elementSize)
{
    ComputeBuffer& buffer = BufferOrThrow(self);
    const int bytes = ComputeTransferByteCount(data, elementSize, buffer.GetCount(), buffer.GetStride());
    if (bytes > 0)
        buffer.SetData(mono_array_addr_with_size(data, 1, 0), bytes);
}
void ComputeBuffer_InternalGetData(MonoObject* self, MonoArray* data, int elementSize)
{
    ComputeBuffer& buffer = BufferOrThrow(self);
    const int bytes = ComputeTransferByteCount(data, elementSize, buffer.GetCount(), buffer.GetStride());
    if (bytes > 0)
        buffer.GetData(mono_array_addr_with_size(data, 1, 0), bytes);
}
void ComputeBuffer_CopyCount(MonoObject* source, MonoObject* destination, int destinationOffset)
{
    ComputeBuffer::CopyCount(BufferOf(source), BufferOf(destination), destinationOffset);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Compute)

uint32_t ComputeBufferDeviceHandle(MonoObject* buffer)
{
    ComputeBuffer* native = BufferOf(buffer);
    return native != nullptr ? uint32_t(native->GetBufferID()) : 0;
}

void ReleaseQueuedComputeBuffers()
{
    ReleaseQueue& queue = GetReleaseQueue();
    if (queue.count.load() == 0)
        return;
    std::vector<ComputeBuffer*> buffers;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        buffers.swap(queue.buffers);
        queue.count.store(0);
    }
    for (ComputeBuffer* buffer : buffers)
        delete buffer;
}

// The array's own element size from the runtime, not the script's: a larger script value would
// make the transfer run past the managed array. Clamped to the array and to the buffer.
int ComputeTransferByteCount(MonoArray* data, int /*scriptElementSize*/, int count, int stride)
{
    if (data == nullptr)
        return 0;
    const int64_t arrayBytes =
        int64_t(mono_array_length(data)) *
        int64_t(mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(data))));
    const int64_t bufferBytes = count > 0 && stride > 0 ? int64_t(count) * int64_t(stride) : 0;
    const int64_t bytes = arrayBytes < bufferBytes ? arrayBytes : bufferBytes;
    return bytes > int64_t(0x7FFFFFFF) ? 0x7FFFFFFF : int(bytes);
}

int GetQueuedComputeBufferCount()
{
    return GetReleaseQueue().count.load();
}
