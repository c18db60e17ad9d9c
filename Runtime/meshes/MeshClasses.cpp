// Start-up of the mesh classes: their row of the class table and the stripifier the object
// model's strip helpers call.
#include "Runtime/core/math/PerlinNoise.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/RegisteredClasses.h"

float PerlinNoiseScriptValue(float x, float y)
{
    const float noise = PerlinNoise2D(x, y);
    return (noise + 0.69F) / 1.483F;
}

void RegisterMeshClasses()
{
    AttachBuiltClass(Mesh::GetClassIDStatic(), &DescribeBuiltClass<Mesh>);
    InstallTriangleStripifier();
    RegisterRendererClasses();
}
