#pragma once
// The seam through which the binary transfers turn instance ids into file references
// (m_FileID, m_PathID) and back. The persistent manager installs itself here; until then the
// null resolver answers (0, 0) and 0.
#include <cstdint>

class PersistentReferenceResolver
{
public:
    virtual ~PersistentReferenceResolver() {}
    // Relative to the file being written; an unknown id gives (0, 0).
    virtual void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) = 0;
    // Relative to the file being read: fileID 0 is that file, others index its external references.
    virtual int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) = 0;
};

// Never null: the null resolver when none is installed.
PersistentReferenceResolver& GetPersistentReferenceResolver();
// Null restores the null resolver. Main-thread set-up only.
void SetPersistentReferenceResolver(PersistentReferenceResolver* resolver);

// Installs a resolver for one scope and puts the previous one back.
class ScopedPersistentReferenceResolver
{
public:
    explicit ScopedPersistentReferenceResolver(PersistentReferenceResolver& resolver)
        : m_Previous(&GetPersistentReferenceResolver())
    {
        SetPersistentReferenceResolver(&resolver);
    }
    ~ScopedPersistentReferenceResolver() { SetPersistentReferenceResolver(m_Previous); }
    ScopedPersistentReferenceResolver(const ScopedPersistentReferenceResolver&) = delete;
    ScopedPersistentReferenceResolver& operator=(const ScopedPersistentReferenceResolver&) = delete;

private:
    PersistentReferenceResolver* m_Previous;
};
