using System;
using VeltoEngine;

namespace SceneProbes
{
    // The forest scene's script: a flat 512 x 512 terrain with 2000 yellow trees (a 2 x 6 cross of
    // two quads on the soft-occlusion shader) spread by a fixed sequence from 20 to 480 ahead of the
    // camera; trees beyond 40 are billboards from the imposter. Prints "forest: <what>".
    public class ForestProbe : MonoBehaviour
    {
        static Texture2D Solid(Color colour)
        {
            Texture2D texture = new Texture2D(4, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture.SetPixel(x, y, colour);
            texture.Apply();
            return texture;
        }

        static GameObject MakePrefab()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(-1, 0, 0), new Vector3(1, 0, 0), new Vector3(-1, 6, 0), new Vector3(1, 6, 0),
                new Vector3(0, 0, -1), new Vector3(0, 0, 1), new Vector3(0, 6, -1), new Vector3(0, 6, 1)
            };
            mesh.normals = new Vector3[] {
                new Vector3(0, 0, -1), new Vector3(0, 0, -1), new Vector3(0, 0, -1), new Vector3(0, 0, -1),
                new Vector3(-1, 0, 0), new Vector3(-1, 0, 0), new Vector3(-1, 0, 0), new Vector3(-1, 0, 0)
            };
            mesh.uv = new Vector2[] {
                new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1),
                new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1)
            };
            mesh.triangles = new int[] { 0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7 };
            GameObject prefab = new GameObject("Tree Prefab");
            prefab.AddComponentOfType<MeshFilter>();
            prefab.AddComponentOfType<MeshRenderer>();
            (prefab.GetComponent(typeof(MeshFilter)) as MeshFilter).sharedMesh = mesh;
            Material material = new Material(Shader.Find("Nature/Tree Soft Occlusion"));
            material.mainTexture = Solid(new Color(1.0F, 0.9F, 0.1F, 1.0F));
            (prefab.GetComponent(typeof(MeshRenderer)) as MeshRenderer).sharedMaterial = material;
            // Far below the view: only the terrain's copies show.
            prefab.transform.position = new Vector3(0, -1000, 0);
            return prefab;
        }

        void Start()
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = 33;
            data.size = new Vector3(512.0F, 4.0F, 512.0F);
            SplatPrototype[] layers = new SplatPrototype[1];
            layers[0] = new SplatPrototype();
            layers[0].texture = Solid(new Color(0.3F, 0.3F, 0.3F, 1.0F));
            layers[0].tileSize = new Vector2(8, 8);
            data.splatPrototypes = layers;
            TreePrototype prototype = new TreePrototype();
            prototype.prefab = MakePrefab();
            prototype.bendFactor = 0.0F;
            data.treePrototypes = new TreePrototype[] { prototype };
            TreeInstance[] trees = new TreeInstance[2000];
            uint seed = 12345;
            for (int i = 0; i < trees.Length; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                float x = (seed >> 8) / 16777216.0F;
                seed = seed * 1664525u + 1013904223u;
                float z = (seed >> 8) / 16777216.0F;
                trees[i].position = new Vector3(0.3F + 0.4F * x, 0, 0.04F + 0.9F * z);
                trees[i].widthScale = 1;
                trees[i].heightScale = 1;
                trees[i].color = Color.white;
                trees[i].lightmapColor = Color.white;
            }
            data.treeInstances = trees;
            GameObject terrainObject = Terrain.CreateTerrainObject(data);
            Terrain terrain = terrainObject.GetComponent(typeof(Terrain)) as Terrain;
            terrain.treeDistance = 600.0F;
            terrain.treeBillboardDistance = 40.0F;
            terrain.treeCrossFadeLength = 5.0F;
            Console.WriteLine("forest: trees " + data.treeInstances.Length + " billboards from " + terrain.treeBillboardDistance);
        }
    }
}
