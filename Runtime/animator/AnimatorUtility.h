#pragma once
// Optimizing a character's transform hierarchy away (the skeleton then lives in the animator's pose,
// with only the exposed transforms kept under the avatar root) and rebuilding it from the avatar.
#include <cstddef>

#include "Runtime/core/strings/String.h"

namespace Velto
{
class GameObject;
}
class Transform;

// Exposed paths are relative to the game object's transform. Nothing happens unless the object has
// an Animator with an avatar that keeps its hierarchy.
void OptimizeTransformHierarchy(Velto::GameObject& gameObject, const core::string* exposedPaths,
                                size_t count);
// Nothing happens unless the object has an Animator with an avatar whose hierarchy is optimized.
void DeoptimizeTransformHierarchy(Velto::GameObject& gameObject);
// False for a leading "/" or a ".." part.
bool IsRelativeAvatarPath(const core::string& path);
// A path of an avatar, resolved below `root` only: null for a leading "/" or a ".." part.
Transform* FindAvatarPath(Transform& root, const core::string& path);
