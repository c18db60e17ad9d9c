/*
 * Keeps id-to-name pairs in one hash table that is probed in place. Lookup, insert and erase all
 * go through FindBucket, which needs an allocated table and an id that is not a reserved key, so
 * callers check both first. Insert lets ResizeDelta settle the table size before it picks a
 * bucket, and CopyFrom rebuilds the table whenever that size or the number of deleted markers
 * demands it.
 */
#include "Runtime/gfx/TextureIdMap.h"

#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
TextureIdMap::Entry* NewBuckets(uint32_t count)
{
    TextureIdMap::Entry* buckets = static_cast<TextureIdMap::Entry*>(
        MallocWithLabel(sizeof(TextureIdMap::Entry) * count, alignof(TextureIdMap::Entry), kMemGfxDevice,
                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (buckets == nullptr)
        return nullptr;
    // Each key must start as the empty key, because that is what ends a probe for an absent id.
    for (uint32_t i = 0; i < count; ++i)
        buckets[i] = {TextureIdMap::kEmptyKey, 0};
    return buckets;
}

// Texture ids are handed out in sequence; spread them over the buckets.
inline uint32_t HashId(int32_t id)
{
    // The multiplier is odd, so ids that differ in their low bits still do after the mask: with 32
    // buckets, ids 1, 2 and 3 start at 17, 2 and 19.
    return (uint32_t)id * 2654435761u;
}
} // namespace

TextureIdMap::~TextureIdMap()
{
    Clear();
}

void TextureIdMap::Initialize()
{
    if (m_Buckets != nullptr)
        return;
    m_Buckets = NewBuckets(kMinBuckets);
    // After a failed allocation the count stays 0, matching the null pointer, so ForEach visits
    // nothing and a later call can try again.
    m_BucketCount = m_Buckets ? (uint32_t)kMinBuckets : 0;
    m_Size = 0;
    m_Deleted = 0;
    m_ConsiderShrink = false;
}

void TextureIdMap::Clear()
{
    FreeWithLabel(m_Buckets, kMemGfxDevice);
    m_Buckets = nullptr;
    m_BucketCount = 0;
    m_Size = 0;
    m_Deleted = 0;
    m_ConsiderShrink = false;
}

uint32_t TextureIdMap::FindBucket(int32_t id, bool& found) const
{
    found = false;
    const uint32_t mask = m_BucketCount - 1;
    uint32_t bucket = HashId(id) & mask;
    // The bucket count doubles as "no bucket": it is returned when the id is absent and the path
    // held neither an empty nor a deleted bucket.
    uint32_t reusable = m_BucketCount; // none yet
    // Triangular probing visits every bucket of a power-of-two table.
    for (uint32_t probe = 1; probe <= m_BucketCount; ++probe)
    {
        const int32_t key = m_Buckets[bucket].key;
        if (key == id)
        {
            found = true;
            return bucket;
        }
        // An empty bucket proves the id absent, while a deleted one does not, since the id may
        // have been placed beyond it. The first deleted bucket is preferred for reuse to keep
        // paths short.
        if (key == kEmptyKey)
            return reusable != m_BucketCount ? reusable : bucket;
        if (key == kDeletedKey && reusable == m_BucketCount)
            reusable = bucket;
        // The step grows by one each time: from bucket 17 of 32 the path runs 18, 20, 23.
        bucket = (bucket + probe) & mask;
    }
    return reusable;
}

const TextureIdMap::Entry* TextureIdMap::Find(int32_t id) const
{
    if (m_Buckets == nullptr || id == kEmptyKey || id == kDeletedKey)
        return nullptr;
    bool found;
    const uint32_t bucket = FindBucket(id, found);
    return found ? &m_Buckets[bucket] : nullptr;
}

uint32_t TextureIdMap::QueryNativeTexture(int32_t id) const
{
    const Entry* entry = Find(id);
    return entry ? entry->value : 0;
}

bool TextureIdMap::CopyFrom(uint32_t newBucketCount)
{
    // Allocating before touching any member leaves the old table usable on failure.
    Entry* fresh = NewBuckets(newBucketCount);
    if (fresh == nullptr)
        return false;
    Entry* old = m_Buckets;
    const uint32_t oldCount = m_BucketCount;
    m_Buckets = fresh;
    m_BucketCount = newBucketCount;
    m_Deleted = 0;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        if (old[i].key == kEmptyKey || old[i].key == kDeletedKey)
            continue;
        bool found;
        // Entries must be placed again because the mask changed with the count. Deleted markers
        // are left behind, so even a copy of equal size shortens the paths.
        const uint32_t bucket = FindBucket(old[i].key, found);
        m_Buckets[bucket] = old[i];
    }
    FreeWithLabel(old, kMemGfxDevice);
    return true;
}

bool TextureIdMap::ResizeDelta(size_t delta)
{
    if (m_Buckets == nullptr)
    {
        Initialize();
        if (m_Buckets == nullptr)
            return false;
    }

    if (m_ConsiderShrink)
    {
        m_ConsiderShrink = false;
        uint32_t target = m_BucketCount;
        // With 128 buckets and 10 entries after the insert, 10 < 25.6 gives 64, then 10 < 12.8
        // gives 32, where the minimum stops it.
        while (target > kMinBuckets && (double)(m_Size + delta) < 0.2 * (double)target)
            target /= 2;
        if (target != m_BucketCount && !CopyFrom(target))
            return false;
    }

    // Deleted buckets also lengthen probe paths, so they count towards the load.
    if (m_Size + m_Deleted + delta > m_BucketCount / 2)
    {
        // Only live entries decide the new size. In 32 buckets, 10 live, 6 deleted and 1 new
        // exceed 16, yet 11 fits, so the table is rebuilt at 32; 16 live and 1 new give 64.
        uint32_t target = m_BucketCount;
        while (m_Size + delta > target / 2)
            target *= 2;
        return CopyFrom(target);
    }
    return true;
}

bool TextureIdMap::Insert(int32_t id, uint32_t value)
{
    if (id == kEmptyKey || id == kDeletedKey)
    {
        LogMessage("Texture id map: the ids -1 and -2 are reserved", 0, "", __LINE__, 1);
        return false;
    }
    // Replacing comes before any resize, so updating a known id never allocates.
    if (m_Buckets != nullptr)
    {
        bool found;
        const uint32_t bucket = FindBucket(id, found);
        if (found)
        {
            m_Buckets[bucket].value = value;
            return true;
        }
    }
    if (!ResizeDelta(1))
        return false;

    // ResizeDelta may have replaced the table, so a bucket found earlier cannot be used here.
    bool found;
    const uint32_t bucket = FindBucket(id, found);
    if (bucket >= m_BucketCount)
        return false;
    if (m_Buckets[bucket].key == kDeletedKey)
        --m_Deleted;
    m_Buckets[bucket] = {id, value};
    ++m_Size;
    return true;
}

bool TextureIdMap::Erase(int32_t id)
{
    if (m_Buckets == nullptr || id == kEmptyKey || id == kDeletedKey)
        return false;
    bool found;
    const uint32_t bucket = FindBucket(id, found);
    if (!found)
        return false;
    // Marking the bucket empty instead would cut the probe path of ids stored past it.
    m_Buckets[bucket] = {kDeletedKey, 0};
    --m_Size;
    ++m_Deleted;
    m_ConsiderShrink = true;
    return true;
}

TextureIdMap& TextureIdMap::GetGlobal()
{
    // Never destroyed: textures may be released by other statics' destructors at exit.
    alignas(TextureIdMap) static unsigned char s_Storage[sizeof(TextureIdMap)];
    // Only the pointer is an ordinary static; the map sits in raw storage, so no destructor is
    // registered for it.
    static TextureIdMap* s_Map = new (s_Storage) TextureIdMap();
    return *s_Map;
}
