/*
 * Holds the one active resolver as a borrowed pointer and falls back to a static object that
 * answers zeros.
 */
#include "Runtime/core/transfer/PersistentReferenceResolver.h"

namespace
{
// Before the persistent manager exists no file holds any object.
class NullPersistentReferenceResolver : public PersistentReferenceResolver
{
public:
    void InstanceIDToFileAndPathID(int32_t, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
    }
    int32_t FileAndPathIDToInstanceID(int32_t, int32_t) override { return 0; }
};

NullPersistentReferenceResolver s_NullResolver;
PersistentReferenceResolver* s_Resolver = nullptr;
} // namespace

PersistentReferenceResolver& GetPersistentReferenceResolver()
{
    // After a scoped install ends, s_Resolver may point at s_NullResolver itself; the answers are
    // the same.
    return s_Resolver != nullptr ? *s_Resolver : s_NullResolver;
}

void SetPersistentReferenceResolver(PersistentReferenceResolver* resolver)
{
    s_Resolver = resolver;
}
