/*
 * Manages pooled GL buffer objects with their memory accounting, and uniform buffers with CPU
 * copies. A buffer is acquired from the pool, filled by an upload or a map, marked used by draws
 * and released; its last used frame then decides whether it waits in the pending list or goes
 * straight to a free map. AdvanceFrame moves the frame counter, frees waiting buffers as they age
 * and prunes idle ones. Uniform data takes another path: Create makes an entry, Find gives its
 * position, SetData changes the CPU copy and Commit sends it to GL. After a context loss, names
 * must be forgotten rather than deleted.
 */
#include "Runtime/gfx/gles/DataBuffersGLES30.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/ExternalAllocations.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"

namespace
{
// GL buffer memory is registered under the buffer's name, tagged so that it cannot meet the keys
// of engine allocations.
const void* ExternalKeyOfBuffer(GLuint name)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(0xb0000000u | name));
}

void RegisterBufferMemory(GLuint name, int size, const void* owner)
{
    if (name == 0)
        return;
    // A new upload replaces the storage under the same name, so the old record goes before the new
    // size is entered.
    UnregisterExternalAllocation(ExternalKeyOfBuffer(name));
    RegisterExternalAllocation(ExternalKeyOfBuffer(name), size_t(size), owner, __FILE__, __LINE__);
}

void UnregisterBufferMemory(GLuint name)
{
    if (name != 0)
        UnregisterExternalAllocation(ExternalKeyOfBuffer(name));
}

bool IsValidKind(int kind)
{
    return kind >= 0 && kind < kDataBufferKindCount;
}

// Both tables are indexed by DataBufferKindGLES30 and must keep its order. A static kind and its
// dynamic partner share a target and differ in the usage hint.
const GLenum kTargetOfKind[kDataBufferKindCount] = {
    GL_ARRAY_BUFFER,         GL_ARRAY_BUFFER,         GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_UNIFORM_BUFFER,
    GL_UNIFORM_BUFFER,
};
const GLenum kUsageOfKind[kDataBufferKindCount] = {
    GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STATIC_COPY,  GL_STATIC_DRAW,
    GL_DYNAMIC_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW,
};
} // namespace

// ---------------------------------------------------------------------------------------------
// DataBufferGLES30

void* DataBufferGLES30::operator new(size_t size) noexcept
{
    // Because the operator is noexcept, a null result makes the new expression yield null without
    // running the constructor, so AcquireBuffer can return null.
    return MallocWithLabel(size, 16, kMemGfxDevice, 0, __FILE__, __LINE__);
}

void DataBufferGLES30::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemGfxDevice);
}

// The used frame starts two behind so that IsInUse is false at once. The subtraction is unsigned:
// in frame 0 it stores 0xFFFFFFFE, and 0 minus that is again 2.
DataBufferGLES30::DataBufferGLES30(DataBufferPoolGLES30& pool, int size, int kind)
    : m_Pool(&pool), m_GLBuffer(0), m_Size(size), m_Kind(kind), m_Allocated(false),
      m_AllocatedFrame(pool.GetFrame()), m_UpdatedFrame(pool.GetFrame()),
      // Never drawn: not in use.
      m_UsedFrame(pool.GetFrame() - 2)
{
    if (IsValidKind(kind))
    {
        m_Target = kTargetOfKind[kind];
        m_Usage = kUsageOfKind[kind];
    }
    else
    {
        ConsolePrintf("ERROR: Invalid DataBufferGLES30 binding: %d\n", kind);
        m_Target = GL_COPY_WRITE_BUFFER;
        ConsolePrintf("ERROR: Invalid DataBufferGLES30 usage: %d\n", kind);
        m_Usage = GL_DYNAMIC_DRAW;
    }
    GetGLDispatch().GenBuffers(1, &m_GLBuffer);
}

DataBufferGLES30::~DataBufferGLES30()
{
    if (m_GLBuffer == 0)
        return;
    UnregisterBufferMemory(m_GLBuffer);
    GetGLDispatch().DeleteBuffers(1, &m_GLBuffer);
}

void DataBufferGLES30::Release()
{
    m_Pool->ReleaseBuffer(this);
}

void DataBufferGLES30::RecordAllocation(int size)
{
    m_Size = size;
    m_AllocatedFrame = m_Pool->GetFrame();
    m_Allocated = true;
    RegisterBufferMemory(m_GLBuffer, size, this);
}

void DataBufferGLES30::Upload(int size, const void* data)
{
    if (size < 0)
    {
        VELTO_LOG_ERROR("DataBufferGLES30: negative buffer size");
        return;
    }
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(m_Target, m_GLBuffer);
    // BufferData makes fresh storage and drops the old contents; with null data the new bytes are
    // undefined until written.
    gl.BufferData(m_Target, size, data, m_Usage);
    gl.BindBuffer(m_Target, 0);
    RecordAllocation(size);
}

void DataBufferGLES30::Allocate(int size)
{
    Upload(size, nullptr);
}

void DataBufferGLES30::EnsureSize(int size)
{
    if (!m_Allocated || size > m_Size)
        Allocate(size);
}

void DataBufferGLES30::UploadSubData(int offset, int size, const void* data)
{
    if (!m_Allocated)
    {
        // A first write that covers the whole buffer creates and fills it in one GL call. For a
        // 64-byte buffer, offset 0 with size 64 goes this way, while size 32 first allocates all
        // 64 bytes and then writes half of them.
        if (offset == 0 && size == m_Size)
        {
            Upload(size, data);
            m_UpdatedFrame = m_Pool->GetFrame();
            return;
        }
        Allocate(m_Size);
    }
    // GL rejects a range outside the storage; say so here rather than leave a GL error behind.
    if (offset < 0 || size < 0 || int64_t(offset) + size > m_Size)
    {
        VELTO_LOG_ERROR("DataBufferGLES30: update outside the buffer's storage");
        return;
    }
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(m_Target, m_GLBuffer);
    gl.BufferSubData(m_Target, offset, size, data);
    gl.BindBuffer(m_Target, 0);
    m_UpdatedFrame = m_Pool->GetFrame();
}

void* DataBufferGLES30::Map(int offset, int size, GLbitfield access)
{
    if (!m_Allocated)
        Allocate(m_Size);
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(m_Target, m_GLBuffer);
    void* pointer = gl.MapBufferRange(m_Target, offset, size, access);
    // The mapping belongs to the buffer object and not to the binding, so the pointer stays usable
    // after the unbind, until Unmap.
    gl.BindBuffer(m_Target, 0);
    return pointer;
}

void DataBufferGLES30::FlushMappedRange(int offset, int size)
{
    // GL counts this offset from the start of the mapped range, not of the buffer, and accepts the
    // call only for a mapping made with GL_MAP_FLUSH_EXPLICIT_BIT.
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(m_Target, m_GLBuffer);
    gl.FlushMappedBufferRange(m_Target, offset, size);
    gl.BindBuffer(m_Target, 0);
}

void DataBufferGLES30::Unmap()
{
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(m_Target, m_GLBuffer);
    gl.UnmapBuffer(m_Target);
    gl.BindBuffer(m_Target, 0);
    m_UpdatedFrame = m_Pool->GetFrame();
}

void DataBufferGLES30::MarkUpdated()
{
    m_UpdatedFrame = m_Pool->GetFrame();
}

void DataBufferGLES30::MarkUsed()
{
    m_UsedFrame = m_Pool->GetFrame();
}

bool DataBufferGLES30::IsInUse() const
{
    // A buffer used in frame 10 is in use in frames 10 and 11 and free from 12. Unsigned
    // subtraction keeps this right when the counter wraps.
    return m_Pool->GetFrame() - m_UsedFrame < 2;
}

void DataBufferGLES30::ForgetGLName()
{
    UnregisterBufferMemory(m_GLBuffer);
    m_GLBuffer = 0;
}

// ---------------------------------------------------------------------------------------------
// DataBufferPoolGLES30

DataBufferGLES30* DataBufferPoolGLES30::AcquireBuffer(int size, int kind)
{
    if (IsValidKind(kind))
    {
        FreeMap& map = m_Free[kind];
        // lower_bound finds the smallest free buffer that is large enough. A request for 1000
        // bytes accepts sizes 1000 to 1999; if the smallest fit has 2000, a new buffer is made.
        // The product is taken in 64 bits so that it cannot overflow.
        FreeMap::iterator it = map.lower_bound(size);
        // A buffer twice the request or larger would waste more than it saves.
        if (it != map.end() && int64_t(it->first) < 2 * int64_t(size))
        {
            DataBufferGLES30* buffer = it->second;
            map.erase(it);
            return buffer;
        }
    }
    return new DataBufferGLES30(*this, size, kind);
}

void DataBufferPoolGLES30::InsertFree(DataBufferGLES30* buffer)
{
    // A buffer of no valid kind has no map to wait in.
    if (!IsValidKind(buffer->GetKind()))
    {
        delete buffer;
        return;
    }
    // The key is the size at this moment, so a buffer must not be resized while it waits here. The
    // multimap lets several buffers of equal size wait together.
    m_Free[buffer->GetKind()].insert(FreeMap::value_type(buffer->GetSize(), buffer));
}

void DataBufferPoolGLES30::ReleaseBuffer(DataBufferGLES30* buffer)
{
    if (!buffer)
        return;
    if (buffer->IsInUse())
        m_Pending.push_back(buffer);
    else
        InsertFree(buffer);
}

void DataBufferPoolGLES30::AdvanceFrame()
{
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES30* buffer = m_Pending[i];
        if (m_Frame - buffer->GetUsedFrame() > 1)
        {
            // The last entry fills the gap and i stays, so that entry is examined next; order in
            // the list does not matter.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
            InsertFree(buffer);
        }
        else
        {
            ++i;
        }
    }
    if (m_Frame % kPruneInterval == 0)
        Prune();
}

void DataBufferPoolGLES30::Prune()
{
    for (FreeMap& map : m_Free)
    {
        for (FreeMap::iterator it = map.begin(); it != map.end();)
        {
            DataBufferGLES30* buffer = it->second;
            // Large buffers leave after as few as 9 idle frames, small ones after 59.
            const uint32_t idle = m_Frame - buffer->GetUsedFrame();
            // A 120000-byte buffer gets a bonus of 20 and so goes at 39 idle frames. The cap of 50
            // stops size alone from reaching kPruneAge.
            const uint32_t sizeBonus = uint32_t(std::min(std::max(buffer->GetSize(), 0) / 6000, 50));
            if (uint64_t(idle) + sizeBonus >= kPruneAge)
            {
                delete buffer;
                it = map.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void DataBufferPoolGLES30::DestroyAll()
{
    for (DataBufferGLES30* buffer : m_Pending)
    {
        // With the name cleared, the destructor makes no GL call; the same number may already name
        // another buffer in a new context.
        buffer->ForgetGLName();
        delete buffer;
    }
    m_Pending.clear();
    for (FreeMap& map : m_Free)
    {
        for (FreeMap::value_type& entry : map)
        {
            entry.second->ForgetGLName();
            delete entry.second;
        }
        map.clear();
    }
}

void DataBufferPoolGLES30::DeleteAll()
{
    for (DataBufferGLES30* buffer : m_Pending)
        delete buffer;
    m_Pending.clear();
    for (FreeMap& map : m_Free)
    {
        for (FreeMap::value_type& entry : map)
            delete entry.second;
        map.clear();
    }
}

size_t DataBufferPoolGLES30::GetFreeCount(int kind) const
{
    return IsValidKind(kind) ? m_Free[kind].size() : 0;
}

DataBufferPoolGLES30& GetDataBufferPool()
{
    // Lives for the process; never destroyed, so that no GL call runs after the context is gone.
    static DataBufferPoolGLES30* pool = new DataBufferPoolGLES30();
    return *pool;
}

// ---------------------------------------------------------------------------------------------
// ConstantBufferCacheGLES30

ConstantBufferCacheGLES30::ConstantBufferCacheGLES30()
{
    std::memset(m_BoundBuffers, 0, sizeof(m_BoundBuffers));
}

ConstantBufferCacheGLES30::~ConstantBufferCacheGLES30()
{
    Clear();
}

uint32_t ConstantBufferCacheGLES30::MakeKey(int nameID, int size)
{
    // Name id 7 with size 64 gives 0x00400007, and SizeOfKey shifts the 64 back out.
    return (uint32_t(nameID) & 0xFFFFu) | (uint32_t(size) << 16);
}

void ConstantBufferCacheGLES30::Create(int nameID, int size)
{
    // The key holds the size in 16 bits; GL's uniform blocks stay far below that.
    if (size <= 0 || size > 0xFFFF)
    {
        VELTO_LOG_ERROR("Constant buffer size out of range");
        return;
    }
    const uint32_t key = MakeKey(nameID, size);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
        return;

    uint8_t* data =
        static_cast<uint8_t*>(MallocWithLabel(size_t(size), 16, kMemGfxDevice, 0, __FILE__, __LINE__));
    if (!data)
        return;
    std::memset(data, 0, size_t(size));

    GLDispatch& gl = GetGLDispatch();
    GLuint buffer = 0;
    gl.GenBuffers(1, &buffer);
    gl.BindBuffer(GL_UNIFORM_BUFFER, buffer);
    gl.BufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    RegisterBufferMemory(buffer, size, this);

    // The entry starts unbound and dirty, so the first Commit uploads its zeroed copy with
    // whatever SetData has written by then. Both vectors grow together, because one position
    // indexes both.
    Entry entry = {data, buffer, -1, 1};
    m_Keys.push_back(key);
    m_Entries.push_back(entry);
}

int ConstantBufferCacheGLES30::Find(int nameID, int bindIndex, int size)
{
    const uint32_t key = MakeKey(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] != key)
            continue;
        // A negative index makes this a plain lookup that leaves the stored binding alone.
        if (bindIndex >= 0)
            m_Entries[i].bindIndex = int16_t(bindIndex);
        return int(i);
    }
    return -1;
}

void ConstantBufferCacheGLES30::ResetBindings()
{
    for (Entry& entry : m_Entries)
        entry.bindIndex = -1;
}

void ConstantBufferCacheGLES30::SetData(int position, int offset, const void* data, int size)
{
    if (position < 0 || size_t(position) >= m_Entries.size())
        return;
    const int bufferSize = SizeOfKey(m_Keys[position]);
    if (offset < 0 || size < 0 || offset + size > bufferSize)
    {
        VELTO_LOG_ERROR("Constant buffer write outside the buffer");
        return;
    }
    Entry& entry = m_Entries[position];
    uint8_t* destination = entry.data + offset;
    bool same;
    if (size == 4)
    {
        // Copying through memcpy lets both addresses have any alignment. Bits are compared, not
        // floats, so going from 0.0 to -0.0 counts as a change.
        uint32_t a, b;
        std::memcpy(&a, destination, 4);
        std::memcpy(&b, data, 4);
        same = a == b;
    }
    else
    {
        same = std::memcmp(destination, data, size_t(size)) == 0;
    }
    if (same)
        return;
    std::memcpy(destination, data, size_t(size));
    entry.dirty = 1;
}

void ConstantBufferCacheGLES30::Commit()
{
    GLDispatch& gl = GetGLDispatch();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.dirty)
        {
            gl.BindBuffer(GL_UNIFORM_BUFFER, entry.glBuffer);
            // The whole buffer is specified anew, even for a four-byte change, so draws already
            // issued keep the old contents. Entries without a binding are uploaded as well.
            gl.BufferData(GL_UNIFORM_BUFFER, SizeOfKey(m_Keys[i]), entry.data, GL_DYNAMIC_DRAW);
        }
        if (entry.bindIndex >= 0)
        {
            gl.BindBufferBase(GL_UNIFORM_BUFFER, GLuint(entry.bindIndex), entry.glBuffer);
            if (entry.bindIndex < kMaxBindings)
                m_BoundBuffers[entry.bindIndex] = entry.glBuffer;
        }
        entry.dirty = 0;
    }
}

void ConstantBufferCacheGLES30::Release(bool deleteGLBuffers)
{
    GLDispatch& gl = GetGLDispatch();
    for (Entry& entry : m_Entries)
    {
        FreeWithLabel(entry.data, kMemGfxDevice);
        UnregisterBufferMemory(entry.glBuffer);
        if (deleteGLBuffers && entry.glBuffer != 0)
            gl.DeleteBuffers(1, &entry.glBuffer);
    }
    m_Keys.clear();
    m_Entries.clear();
    std::memset(m_BoundBuffers, 0, sizeof(m_BoundBuffers));
}

void ConstantBufferCacheGLES30::Clear()
{
    Release(true);
}

void ConstantBufferCacheGLES30::Forget()
{
    Release(false);
}

DataBufferStateGLES30::~DataBufferStateGLES30()
{
    // This body runs before the member is destroyed, so the pool empties first and constantBuffers
    // then clears itself; both may make GL calls and need the context.
    GetDataBufferPool().DeleteAll();
}

// ---------------------------------------------------------------------------------------------
// The ES 3.0 device's part

void GfxDeviceGLES30::CreateConstantBuffer(int nameID, int size)
{
    m_DataBuffers.constantBuffers.Create(nameID, size);
}

void GfxDeviceGLES30::EndFrameDataBuffersGLES30()
{
    GetDataBufferPool().AdvanceFrame();
}

void GfxDeviceGLES30::ReleaseDataBuffersGLES30()
{
    // This reaches only the buffers the pool holds; one still out with a caller keeps its dead
    // name until ForgetGLName is called on it.
    GetDataBufferPool().DestroyAll();
    // The old context's uniform buffers are gone; programs reloaded after this create them again.
    m_DataBuffers.constantBuffers.Forget();
}
