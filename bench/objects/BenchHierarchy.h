#pragma once
// The 1000-object hierarchy of the object benchmarks, made through the engine's own creation path:
// named components, then parenting that keeps the local values.
#include <chrono>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"

namespace bench_hierarchy
{
const int kObjectCount = 1000;
// Ten children per game object: a root, 10, 100 and 889 below those.
const int kFanOut = 10;

// Game objects named "Node" with a transform and a `payloadClass` component each; `onNode(i, node,
// parent)` runs once node i is parented (parent is null for the root). Returns the root.
template <class OnNode> Velto::GameObject* CreateHierarchy(const char* payloadClass, OnNode onNode)
{
    Velto::GameObject* objects[kObjectCount];
    for (int i = 0; i < kObjectCount; ++i)
    {
        objects[i] = CreateGameObjectWithComponents("Node", "Transform", payloadClass, nullptr);
        Velto::GameObject* parent = i > 0 ? objects[(i - 1) / kFanOut] : nullptr;
        if (parent != nullptr)
            objects[i]->GetTransform()->SetParent(parent->GetTransform(), kSetParentKeepLocalValues);
        onNode(i, *objects[i], parent);
    }
    return objects[0];
}

inline double Since(std::chrono::steady_clock::time_point start)
{
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}
} // namespace bench_hierarchy
