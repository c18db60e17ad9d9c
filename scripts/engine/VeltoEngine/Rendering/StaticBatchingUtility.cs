using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // The records static batching hands to the engine.
    internal sealed class MeshSubsetCombineUtility
    {
        [StructLayout(LayoutKind.Sequential)]
        public struct MeshInstance
        {
            public int meshInstanceID;
            public Matrix4x4 transform;
            public Vector4 lightmapTilingOffset;
        }

        [StructLayout(LayoutKind.Sequential)]
        public struct SubMeshInstance
        {
            public int meshInstanceID;
            public int vertexOffset;
            public int gameObjectInstanceID;
            public int subMeshIndex;
            public Matrix4x4 transform;
        }
    }

    // Combines the meshes of static objects at run time: the managed combiner picks, orders and
    // batches the objects; the native half makes one mesh of the combined vertices, then its
    // indices, one submesh per instance.
    public sealed class StaticBatchingUtility
    {
        public StaticBatchingUtility() {}

        // Every game object at or below the root (every one in the scene for null).
        public static void Combine(GameObject staticBatchRoot)
        {
            StaticBatchCombiner.CombineUnder(staticBatchRoot, false);
        }

        public static void Combine(GameObject[] gos, GameObject staticBatchRoot)
        {
            StaticBatchCombiner.CombineObjects(gos, staticBatchRoot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshSubsetCombineUtility.MeshInstance[] meshes, string meshName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(MeshSubsetCombineUtility.SubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}

namespace VeltoEngine
{
    // Picks the objects to batch, orders them by material and lightmap, cuts them into batches of
    // at most 64000 vertices and points each renderer at its part of the combined mesh.
    internal static class StaticBatchCombiner
    {
        private const int MaxVerticesInBatch = 64000;
        private const string CombinedMeshPrefix = "Combined Mesh";

        public static void CombineUnder(GameObject staticBatchRoot)
        {
            CombineUnder(staticBatchRoot, false);
        }

        public static void CombineUnder(GameObject staticBatchRoot, bool onlyStatic)
        {
            Object[] found = Object.FindObjectsOfType(typeof(GameObject));
            List<GameObject> kept = new List<GameObject>();
            bool hasRoot = staticBatchRoot != null;
            Transform rootTransform = hasRoot ? staticBatchRoot.transform : null;
            for (int i = 0; i < found.Length; ++i)
            {
                GameObject go = found[i] as GameObject;
                if (go == null)
                    continue;
                if (hasRoot && !go.transform.IsChildOf(rootTransform))
                    continue;
                if (onlyStatic && !go.isStaticBatchable)
                    continue;
                kept.Add(go);
            }
            CombineObjects(kept.ToArray(), staticBatchRoot);
        }

        public static void CombineObjects(GameObject[] gos, GameObject staticBatchRoot)
        {
            if (gos == null)
                return;
            Matrix4x4 rootMatrix = Matrix4x4.identity;
            Transform rootTransform = null;
            if (staticBatchRoot != null)
            {
                rootTransform = staticBatchRoot.transform;
                rootMatrix = rootTransform.worldToLocalMatrix;
            }
            Array.Sort(gos, new BatchOrder());

            List<MeshSubsetCombineUtility.MeshInstance> meshes = new List<MeshSubsetCombineUtility.MeshInstance>();
            List<MeshSubsetCombineUtility.SubMeshInstance> subMeshes =
                new List<MeshSubsetCombineUtility.SubMeshInstance>();
            List<GameObject> subMeshObjects = new List<GameObject>();
            int vertexCount = 0;
            int batchIndex = 0;
            for (int i = 0; i < gos.Length; ++i)
            {
                GameObject go = gos[i];
                if (go == null)
                    continue;
                MeshFilter filter = go.GetComponent<MeshFilter>();
                if (filter == null)
                    continue;
                Mesh mesh = filter.sharedMesh;
                if (mesh == null || !mesh.canAccess)
                    continue;
                Renderer renderer = filter.GetComponent<Renderer>();
                if (renderer == null || !renderer.enabled)
                    continue;
                if (renderer.staticBatchIndex != 0)
                    continue;

                int meshVertexCount = mesh.vertexCount;
                if (vertexCount + meshVertexCount > MaxVerticesInBatch)
                {
                    EmitBatch(meshes, subMeshes, subMeshObjects, rootTransform, batchIndex);
                    batchIndex++;
                    meshes.Clear();
                    subMeshes.Clear();
                    subMeshObjects.Clear();
                    vertexCount = 0;
                }

                MeshSubsetCombineUtility.MeshInstance instance = new MeshSubsetCombineUtility.MeshInstance();
                instance.meshInstanceID = mesh.GetInstanceID();
                instance.transform = rootMatrix * go.transform.localToWorldMatrix;
                instance.lightmapTilingOffset = renderer.lightmapTilingOffset;
                meshes.Add(instance);

                Material[] materials = renderer.sharedMaterials;
                int subMeshCount = mesh.subMeshCount;
                if (materials.Length > subMeshCount)
                {
                    Debug.LogWarning("Mesh has more materials (" + materials.Length + ") than subsets (" +
                                     subMeshCount + ")", renderer);
                    Material[] trimmed = new Material[subMeshCount];
                    for (int m = 0; m < subMeshCount; ++m)
                        trimmed[m] = materials[m];
                    renderer.sharedMaterials = trimmed;
                    materials = trimmed;
                }
                int used = materials.Length < subMeshCount ? materials.Length : subMeshCount;
                for (int s = 0; s < used; ++s)
                {
                    MeshSubsetCombineUtility.SubMeshInstance subMesh = new MeshSubsetCombineUtility.SubMeshInstance();
                    subMesh.meshInstanceID = instance.meshInstanceID;
                    subMesh.vertexOffset = vertexCount;
                    subMesh.gameObjectInstanceID = go.GetInstanceID();
                    subMesh.subMeshIndex = s;
                    subMesh.transform = instance.transform;
                    subMeshes.Add(subMesh);
                    subMeshObjects.Add(go);
                }
                vertexCount += meshVertexCount;
            }
            EmitBatch(meshes, subMeshes, subMeshObjects, rootTransform, batchIndex);
        }

        // A batch of fewer than two meshes is left alone.
        public static void EmitBatch(List<MeshSubsetCombineUtility.MeshInstance> meshes,
                                     List<MeshSubsetCombineUtility.SubMeshInstance> subMeshes,
                                     List<GameObject> subMeshObjects, Transform staticBatchRootTransform,
                                     int batchIndex)
        {
            if (meshes.Count < 2)
                return;
            string name = CombinedMeshPrefix + " (root: " +
                          (staticBatchRootTransform != null ? staticBatchRootTransform.name : "scene") + ")";
            if (batchIndex > 0)
                name = name + " " + (batchIndex + 1);
            Mesh combined = StaticBatchingUtility.InternalCombineVertices(meshes.ToArray(), name);
            StaticBatchingUtility.InternalCombineIndices(subMeshes.ToArray(), combined);
            for (int k = 0; k < subMeshes.Count; ++k)
            {
                GameObject go = subMeshObjects[k];
                MeshFilter filter = go.GetComponent<MeshFilter>();
                filter.sharedMesh = combined;
                Renderer renderer = filter.GetComponent<Renderer>();
                renderer.SetSubsetIndex(subMeshes[k].subMeshIndex, k);
                renderer.staticBatchRootTransform = staticBatchRootTransform;
                renderer.enabled = false;
                renderer.enabled = true;
            }
        }

        public static Renderer MeshRendererOf(GameObject go)
        {
            if (go == null)
                return null;
            MeshFilter filter = go.GetComponent<MeshFilter>();
            if (filter == null)
                return null;
            return filter.GetComponent<Renderer>();
        }

        public static int MaterialKey(Renderer renderer)
        {
            if (renderer == null)
                return 0;
            Material material = renderer.sharedMaterial;
            if (material == null)
                return 0;
            return material.GetInstanceID();
        }

        public static int LightmapKey(Renderer renderer)
        {
            if (renderer == null)
                return -1;
            return renderer.lightmapIndex;
        }

        // Material first, then lightmap.
        internal sealed class BatchOrder : IComparer<GameObject>
        {
            public int Compare(GameObject a, GameObject b)
            {
                if ((object)a == (object)b)
                    return 0;
                Renderer ra = MeshRendererOf(a);
                Renderer rb = MeshRendererOf(b);
                int byMaterial = MaterialKey(ra).CompareTo(MaterialKey(rb));
                if (byMaterial != 0)
                    return byMaterial;
                return LightmapKey(ra).CompareTo(LightmapKey(rb));
            }
        }
    }
}
