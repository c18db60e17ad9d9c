#pragma once
// The engine's raycast service over the main scene: single rays for the main thread and batched
// segment casts that may run on workers. Segment casts only read the scene; every shape ray test
// of a batch runs under the service's lock.
#include <mutex>

#include "Runtime/physics/IPhysics.h"

class PhysXRaycast : public IRaycast
{
public:
    bool Raycast(const Ray& ray, float distance, int mask, Hit& hit) override;
    int BatchIntersect(const BatchSegment* segments, int segmentCount, BatchResult* results, int mask,
                       bool staticOnly) override;

private:
    std::mutex m_Lock;
};
