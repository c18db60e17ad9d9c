#pragma once
// What the camera benchmarks share: their class table, started once per process with every
// class that any of them makes (whichever benchmark runs first starts it for all the others), and
// the plain plane pass their culling is measured against.
#include <cmath>

#include "Runtime/camera/CameraClasses.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/support/BenchClassTable.h"

inline void EnsureCameraBenchClasses()
{
    static const bool s_Started = []
    {
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterMeshClasses();
        RegisterSpriteClasses();
        RegisterCameraClasses();
        StartBenchClassTable();
        return true;
    }();
    (void)s_Started;
}

// The indices of the boxes that are on the inner side of all six planes, written out directly.
inline void PlainPlanePass(const AABB* bounds, int count, const Plane* planes, DynamicArray<int>& inside)
{
    inside.Clear();
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& c = bounds[i].m_Center;
        const Vector3f& e = bounds[i].m_Extent;
        bool in = true;
        for (int p = 0; p < 6 && in; ++p)
        {
            const Vector3f& n = planes[p].m_Normal;
            const float distance = n.x * c.x + n.y * c.y + n.z * c.z + planes[p].m_Distance;
            const float radius = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
            in = distance + radius >= 0.0F;
        }
        if (in)
            inside.PushBack(i);
    }
}
