// Any bytes as a cooked stream: the kit makes a triangle or convex mesh or refuses, and a mesh it
// makes can be hit by a ray.
#include <cstddef>
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "tests/physicskit/ByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NxPhysicsSDK* s_Sdk =
        NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
    static NxScene* s_Scene = s_Sdk != nullptr ? s_Sdk->createScene(NxSceneDesc()) : nullptr;
    if (s_Scene == nullptr)
        return 0;
    ByteStream stream;
    stream.bytes.assign(data, data + size);
    if (NxTriangleMesh* mesh = s_Sdk->createTriangleMesh(stream))
    {
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        if (NxActor* actor = s_Scene->createActor(desc))
        {
            NxRay ray;
            ray.orig = NxVec3(0.25F, 10.0F, 0.25F);
            ray.dir = NxVec3(0.0F, -1.0F, 0.0F);
            NxRaycastHit hit;
            s_Scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, NX_MAX_F32);
            s_Scene->releaseActor(*actor);
        }
        s_Sdk->releaseTriangleMesh(*mesh);
    }
    stream.position = 0;
    if (NxConvexMesh* mesh = s_Sdk->createConvexMesh(stream))
        s_Sdk->releaseConvexMesh(*mesh);
    return 0;
}
