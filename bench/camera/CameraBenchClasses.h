#pragma once
// The class table of the camera benchmarks, started once per process with every class that any
// of them makes: whichever benchmark runs first starts it for all the others.
#include "Runtime/camera/CameraClasses.h"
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
