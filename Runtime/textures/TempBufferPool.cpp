/*
 * Hands out temporary render textures and keeps returned ones for later requests with the same
 * settings. A texture's instance ID sits either in a sorted in-use array or in a linked free list
 * stamped with the frame counter. A request searches the free list before it creates a texture,
 * and a release moves the ID back to the tail of that list. Update advances the counter and
 * destroys entries that have waited too long, so ages mean frames only if it runs once per frame.
 * One shared pool is made on first use and lasts until it is destroyed explicitly.
 */
#include "Runtime/textures/TempBufferPool.h"

#include <algorithm>
#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/MemoryPool.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/textures/RenderTexture.h"

namespace
{
const int kEntryPoolChunkBytes = 32768;
const int kHideDontSave = 4;

TempBufferPool* s_Pool = nullptr;

bool IsPowerOfTwoSize(int value)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95
    // is 64. The first test rejects zero, which would otherwise pass.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsValidAntiAliasing(int samples)
{
    return samples == 1 || samples == 2 || samples == 4 || samples == 8;
}
} // namespace

TempBufferPool::TempBufferPool()
    : m_FreeHead(nullptr), m_FreeTail(nullptr), m_EntryPool(nullptr), m_InUse(kMemTexture), m_CreatedCount(0),
      m_FrameCounter(0)
{
}

TempBufferPool::~TempBufferPool()
{
    // Must come before the entry pool is deleted, because unlinking hands each entry's block back
    // to it.
    ReleaseAll();
    delete m_EntryPool;
}

int TempBufferPool::GetFreeCount() const
{
    int count = 0;
    for (const FreeEntry* entry = m_FreeHead; entry; entry = entry->next)
        ++count;
    return count;
}

TempBufferPool::FreeEntry* TempBufferPool::NewEntry()
{
    // Made on the first release, so a pool that never gets a texture back allocates no chunk.
    if (!m_EntryPool)
        m_EntryPool =
            new MemoryPool(true, "mempoolalloc", int(sizeof(FreeEntry)), kEntryPoolChunkBytes, kMemTexture);
    void* block = m_EntryPool->AllocateBlock();
    return block ? new (block) FreeEntry() : nullptr;
}

// Frees the entry as well as detaching it, so callers must read its ID and next pointer
// beforehand.
void TempBufferPool::Unlink(FreeEntry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        m_FreeHead = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        m_FreeTail = entry->prev;
    m_EntryPool->Deallocate(entry);
}

// Keeps the array in ascending order, which the binary search in RemoveInUse relies on. Adding 5
// to [3, 9] finds index 1, grows to [3, 9, 5], shifts to [3, 9, 9] and writes [3, 5, 9].
void TempBufferPool::AddInUse(int instanceID)
{
    int32_t* begin = m_InUse.begin();
    int32_t* end = m_InUse.end();
    int32_t* position = std::lower_bound(begin, end, instanceID);
    // Kept as an index because PushBack may move the storage, leaving the pointers stale.
    const size_t index = size_t(position - begin);
    m_InUse.PushBack(instanceID);
    int32_t* data = m_InUse.begin();
    for (size_t i = m_InUse.Size() - 1; i > index; --i)
        data[i] = data[i - 1];
    data[index] = instanceID;
}

bool TempBufferPool::RemoveInUse(int instanceID)
{
    int32_t* begin = m_InUse.begin();
    int32_t* end = m_InUse.end();
    int32_t* position = std::lower_bound(begin, end, instanceID);
    if (position == end || *position != instanceID)
        return false;
    std::copy(position + 1, end, position);
    m_InUse.PopBack();
    return true;
}

RenderTexture* TempBufferPool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                             uint32_t flags, int readWrite, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // The default codes are resolved first, since both the sRGB rule and the free-list match
    // compare actual formats.
    if (colorFormat == kRTFormatDefault)
        colorFormat = device.GetDefaultRenderTextureFormat();
    else if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device.GetDefaultHDRRenderTextureFormat();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // The default read-write mode means sRGB only in linear colour space, and the default HDR
    // format is never sRGB, even when asked for explicitly.
    const bool sRGB = (readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && linear)) &&
                      colorFormat != device.GetDefaultHDRRenderTextureFormat();
    const bool cube = (flags & kTempBufferCube) != 0;
    const int dimension = cube ? kTextureDimensionCube : kTextureDimension2D;

    // If either size is below 1, both come from the current camera, replacing even a valid one. A
    // negative size is a divisor: -2 with a 1920-pixel-wide camera gives 960, while 0 gives the
    // full 1920. Cube maps can't be sized this way, and without a rendering camera the request
    // fails.
    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        int camera[4];
        if (!GetRenderTargetContextHooks().getCurrentCameraPixelRect(camera))
            return nullptr;
        width = width < 0 ? camera[2] / -width : camera[2];
        height = height < 0 ? camera[3] / -height : camera[3];
    }
    if (cube && (!IsPowerOfTwoSize(width) || width != height))
        return nullptr;
    if (!IsValidAntiAliasing(antiAliasing))
        return nullptr;

    const bool depthOption = (flags & kTempBufferDepthOption) != 0;
    // Releases append at the tail, so the match found first is the one that has been free longest.
    // An entry whose texture no longer exists is skipped and left to age out.
    for (FreeEntry* entry = m_FreeHead; entry; entry = entry->next)
    {
        RenderTexture* texture = DynamicObjectCast<RenderTexture>(Object::IDToPointer(entry->instanceID));
        if (!texture || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != sRGB || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetDepthOption() != depthOption || texture->GetWidth() != width ||
            texture->GetHeight() != height)
            continue;
        // The ID has to be read before Unlink, which frees the entry.
        AddInUse(entry->instanceID);
        Unlink(entry);
        // The previous user may have changed the sampling settings, so they go back to fixed
        // values.
        GLTextureSettings& settings = texture->GetSettings();
        settings.Reset();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        const bool fromScript = (flags & kTempBufferCreatedByScript) != 0;
        texture->SetCreatedFromScript(fromScript);
        if (fromScript)
            texture->DiscardContents(true, true);
        return texture;
    }

    // Counts creations, not live textures, so names don't repeat when earlier buffers are
    // destroyed.
    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(RenderTexture::GetClassIDStatic(), 0, kMemTexture));
    if (!texture)
        return nullptr;
    // The setters are refused once the device surfaces exist, so everything is configured while
    // the texture is new.
    texture->Reset();
    texture->SetHideFlags(kHideDontSave);
    texture->SetName(FormatString("TempBuffer %d", m_CreatedCount).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    // It keeps the flag only in linear colour space, so in gamma space such a temporary never
    // matches an sRGB request again.
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthOption(depthOption);
    texture->SetCreatedFromScript((flags & kTempBufferCreatedByScript) != 0);
    texture->OnLoaded(kLoadModeCreatedFromCode);
    AddInUse(texture->GetInstanceID());
    return texture;
}

void TempBufferPool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (!texture)
        return;
    // A second release of the same texture ends here too, because the first already took its ID
    // out of the array.
    if (!RemoveInUse(texture->GetInstanceID()))
    {
        ReportTextureError("Attempting to release RenderTexture that were not gotten as a temp buffer",
                           texture);
        return;
    }
    FreeEntry* entry = NewEntry();
    if (!entry)
    {
        // The texture is no longer listed as in use and can't be queued, so it is destroyed rather
        // than lost track of.
        DeleteObject(texture);
        return;
    }
    entry->frameStamp = uint32_t(m_FrameCounter);
    entry->instanceID = texture->GetInstanceID();
    entry->next = nullptr;
    entry->prev = m_FreeTail;
    if (m_FreeTail)
        m_FreeTail->next = entry;
    else
        m_FreeHead = entry;
    m_FreeTail = entry;
}

VELTO_FRAME_CODE void TempBufferPool::Update(int maximumAge)
{
    ++m_FrameCounter;
    FreeEntry* entry = m_FreeHead;
    while (entry)
    {
        FreeEntry* next = entry->next;
        // Unsigned subtraction keeps the age right when the counter wraps. With a maximum of 2, a
        // texture released at frame 10 survives frame 12 and goes at 13.
        const int32_t age = int32_t(uint32_t(m_FrameCounter) - entry->frameStamp);
        if (age > maximumAge || age < 0)
        {
            const int instanceID = entry->instanceID;
            Unlink(entry);
            DeleteObject(Object::IDToPointer(instanceID));
        }
        entry = next;
    }
}

// Destroys textures still in use as well, so pointers callers got from GetTempBuffer are invalid
// afterwards.
void TempBufferPool::ReleaseAll()
{
    // Ids first: destroying a texture may reach back into the pool.
    DynamicArray<int32_t> ids(kMemTempAlloc);
    for (int32_t id : m_InUse)
        ids.PushBack(id);
    m_InUse.Clear();
    while (m_FreeHead)
    {
        ids.PushBack(m_FreeHead->instanceID);
        Unlink(m_FreeHead);
    }
    for (int32_t id : ids)
        DeleteObject(Object::IDToPointer(id));
}

// Spares the textures in use and ignores age, unlike Update.
void TempBufferPool::ReleaseUnused()
{
    DynamicArray<int32_t> ids(kMemTempAlloc);
    while (m_FreeHead)
    {
        ids.PushBack(m_FreeHead->instanceID);
        Unlink(m_FreeHead);
    }
    for (int32_t id : ids)
        DeleteObject(Object::IDToPointer(id));
}

void ReleaseUnusedTempBuffers()
{
    // Does not create a pool just to empty it.
    if (s_Pool)
        s_Pool->ReleaseUnused();
}

VELTO_FRAME_CODE TempBufferPool& GetTempBufferPool()
{
    if (!s_Pool)
        CreateTempBufferPool();
    return *s_Pool;
}

void CreateTempBufferPool()
{
    if (!s_Pool)
        s_Pool = new TempBufferPool();
}

void DestroyTempBufferPool()
{
    delete s_Pool;
    // Cleared so that a later GetTempBufferPool builds a new pool instead of returning a dangling
    // one.
    s_Pool = nullptr;
}
