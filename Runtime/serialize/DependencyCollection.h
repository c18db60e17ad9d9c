#pragma once
// Dependency collection over the reference remap kind: everything an object strongly references,
// directly or through the objects it reaches, loading them from their files when needed.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/core/transfer/GenerateIDFunctor.h"

class Object;

typedef std::set<int32_t> InstanceIDSet;

// Follows references whose meta flags carry kStrongReferenceMask and adds each object reached to
// the caller's set; every id is handed back unchanged. Objects are visited depth first in the
// order their references are declared, each once. The walk keeps its own stack, so a long chain
// of references costs no call depth.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& collected) : m_Collected(&collected), m_Walking(false) {}

    int32_t GenerateInstanceID(int32_t instanceID, int metaFlags) override;

private:
    InstanceIDSet* m_Collected;
    // While one object's references are walked, the strong ones met are queued here.
    std::vector<int32_t> m_Found;
    bool m_Walking;
};

// The object itself and everything it strongly references.
void CollectStrongReferences(Object* object, InstanceIDSet& collected);
