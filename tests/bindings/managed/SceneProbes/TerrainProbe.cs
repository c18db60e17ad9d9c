using System;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace SceneProbes
{
    // Prints the change flags its terrain data sends.
    public class TerrainFlagListener : MonoBehaviour
    {
        void OnTerrainChanged(int flags)
        {
            Console.WriteLine("terrain: " + Time.frameCount + " " + name + " heard " + flags);
        }
    }

    // The terrain scene's script: two 33 x 33 terrains side by side along x, made from script data
    // whose heights and splat weights follow one function of the world position, so the shared
    // edge matches. Each line is "terrain: <frame> <what>".
    public class TerrainProbe : MonoBehaviour
    {
        const int Resolution = 33;
        const float Width = 32.0F;

        static void Say(string text)
        {
            Console.WriteLine("terrain: " + Time.frameCount + " " + text);
        }

        static float Height(float x, float z)
        {
            return 0.5F + 0.25F * Mathf.Sin(x * 0.2F) * Mathf.Cos(z * 0.15F);
        }

        static Texture2D Solid(Color colour)
        {
            Texture2D texture = new Texture2D(4, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture.SetPixel(x, y, colour);
            texture.Apply();
            return texture;
        }

        // Five layers, so the surface takes a second pass: grass (layer 0) fading along x into
        // earth (layer 4) across both terrains.
        static TerrainData MakeData(float originX, Texture2D grass, Texture2D earth)
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = Resolution;
            data.size = new Vector3(Width, 8.0F, Width);
            float[,] heights = new float[Resolution, Resolution];
            float step = Width / (Resolution - 1);
            for (int z = 0; z < Resolution; ++z)
                for (int x = 0; x < Resolution; ++x)
                    heights[z, x] = Height(originX + x * step, z * step);
            data.SetHeights(0, 0, heights);
            SplatPrototype[] layers = new SplatPrototype[5];
            for (int i = 0; i < layers.Length; ++i)
            {
                layers[i] = new SplatPrototype();
                layers[i].texture = i == 4 ? earth : grass;
                layers[i].tileSize = new Vector2(8, 8);
            }
            data.alphamapResolution = 16;
            data.splatPrototypes = layers;
            float[,,] weights = new float[16, 16, 5];
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    float u = (originX + x * (Width / 15.0F)) / (2.0F * Width);
                    weights[y, x, 0] = 1.0F - u;
                    weights[y, x, 4] = u;
                }
            data.SetAlphamaps(0, 0, weights);
            return data;
        }

        void Start()
        {
            Texture2D grass = Solid(new Color(0.35F, 0.6F, 0.25F, 1.0F));
            Texture2D earth = Solid(new Color(0.55F, 0.4F, 0.25F, 1.0F));
            TerrainData leftData = MakeData(0.0F, grass, earth);
            TerrainData rightData = MakeData(Width, grass, earth);
            GameObject leftObject = Terrain.CreateTerrainObject(leftData);
            leftObject.name = "Left";
            GameObject rightObject = Terrain.CreateTerrainObject(rightData);
            rightObject.name = "Right";
            rightObject.transform.position = new Vector3(Width, 0, 0);
            Terrain left = leftObject.GetComponent(typeof(Terrain)) as Terrain;
            Terrain right = rightObject.GetComponent(typeof(Terrain)) as Terrain;
            left.SetNeighbors(null, null, right, null);
            right.SetNeighbors(left, null, null, null);
            Say("created " + Terrain.activeTerrains.Length + " active " + Terrain.activeTerrain.name);
            TerrainCollider collider = leftObject.GetComponent(typeof(TerrainCollider)) as TerrainCollider;
            Say("collider data " + (collider.terrainData == leftData) + " terrain data " + (left.terrainData == leftData));

            // Heights at the shared edge agree; samples are above each terrain's own origin.
            Say(EngineString.Format("edge {0:F3} {1:F3} sample {2:F3}", left.SampleHeight(new Vector3(Width, 0, 10)),
                                    right.SampleHeight(new Vector3(Width, 0, 10)),
                                    right.SampleHeight(new Vector3(40, 0, 16))));

            leftObject.AddComponentOfType<TerrainFlagListener>();
            float[,] one = new float[1, 1];
            one[0, 0] = Height(0, 0);
            leftData.SetHeights(0, 0, one);
            leftData.SetHeightsDelayLOD(0, 0, one);
            left.ApplyDelayedHeightmapModification();
        }
    }
}
