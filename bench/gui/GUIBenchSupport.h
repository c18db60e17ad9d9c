#pragma once
// The class table with the texture, shader, mesh, camera, text and GUI classes started as at
// start-up, once per benchmark process.
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/gui/GUIClasses.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/text/TextClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/support/BenchClassTable.h"

inline void EnsureGUIBenchClasses()
{
    static const bool s_Started = []
    {
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterMeshClasses();
        RegisterCameraClasses();
        RegisterTextClasses();
        RegisterGUIClasses();
        StartBenchClassTable();
        return true;
    }();
    (void)s_Started;
}
