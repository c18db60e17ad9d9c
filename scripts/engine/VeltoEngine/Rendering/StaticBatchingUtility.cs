using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The records static batching hands to the engine.
    internal sealed class MeshSubsetCombineUtility
    {
        public struct MeshInstance
        {
            public int meshInstanceID;
            public Matrix4x4 transform;
            public Vector4 lightmapTilingOffset;
        }

        public struct SubMeshInstance
        {
            public int meshInstanceID;
            public int vertexOffset;
            public int gameObjectInstanceID;
            public int subMeshIndex;
            public Matrix4x4 transform;
        }
    }

    // The native half of combining static meshes: one mesh of the combined vertices, then its
    // indices, one submesh per instance.
    public sealed class StaticBatchingUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshSubsetCombineUtility.MeshInstance[] meshes, string meshName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(MeshSubsetCombineUtility.SubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}
