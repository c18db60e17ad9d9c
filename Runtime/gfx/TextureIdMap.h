#pragma once
// The process-wide map from engine texture id to native (GL) texture name: open addressing with
// the empty key -1 and the deleted key -2, a power-of-two bucket count from 32, growth past half
// full and a shrink check at the first insert after deletions.
#include <cstddef>
#include <cstdint>

class TextureIdMap
{
public:
    struct Entry
    {
        int32_t key;
        uint32_t value;
    };

    enum : int32_t
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
    };
    enum : uint32_t
    {
        kMinBuckets = 32,
    };

    TextureIdMap() : m_Buckets(nullptr), m_BucketCount(0), m_Size(0), m_Deleted(0), m_ConsiderShrink(false) {}
    ~TextureIdMap();
    TextureIdMap(const TextureIdMap&) = delete;
    TextureIdMap& operator=(const TextureIdMap&) = delete;

    // Sets up the empty bucket array once; later calls do nothing.
    void Initialize();
    bool IsInitialized() const { return m_Buckets != nullptr; }

    // Null when the id has no entry.
    const Entry* Find(int32_t id) const;
    // The native name stored for the id, 0 when absent.
    uint32_t QueryNativeTexture(int32_t id) const;
    // Inserts or replaces; false (and nothing stored) for the reserved keys or when out of memory.
    bool Insert(int32_t id, uint32_t value);
    // True when an entry was removed.
    bool Erase(int32_t id);
    // Drops every entry and frees the buckets.
    void Clear();

    size_t Size() const { return m_Size; }
    size_t BucketCount() const { return m_BucketCount; }
    size_t DeletedCount() const { return m_Deleted; }

    // Calls f(id, value) for every live entry.
    template <class F> void ForEach(F&& f) const
    {
        for (uint32_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].key != kEmptyKey && m_Buckets[i].key != kDeletedKey)
                f(m_Buckets[i].key, m_Buckets[i].value);
    }

    static TextureIdMap& GetGlobal();

private:
    // Grows or shrinks before an insert; false when a needed table could not be allocated.
    bool ResizeDelta(size_t delta);
    bool CopyFrom(uint32_t newBucketCount);
    // Bucket of the id, or of the first reusable bucket on its probe path when absent.
    uint32_t FindBucket(int32_t id, bool& found) const;

    Entry* m_Buckets;
    uint32_t m_BucketCount;
    size_t m_Size;
    size_t m_Deleted;
    bool m_ConsiderShrink;
};
