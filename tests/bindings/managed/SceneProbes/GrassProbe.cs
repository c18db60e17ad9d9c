using System;
using VeltoEngine;

namespace SceneProbes
{
    // The grass scene's script: a flat 32 x 32 terrain whose left half grows red billboards and
    // whose right half grows blue waving grass, both untinted. Prints "grass: <what>".
    public class GrassProbe : MonoBehaviour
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

        static DetailPrototype Prototype(Texture2D texture, DetailDrawMode mode)
        {
            DetailPrototype prototype = new DetailPrototype();
            prototype.prototypeTexture = texture;
            prototype.renderMode = mode;
            prototype.healthyColor = Color.white;
            prototype.dryColor = Color.white;
            prototype.minWidth = 0.5F;
            prototype.maxWidth = 0.5F;
            return prototype;
        }

        void Start()
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = 33;
            data.size = new Vector3(32.0F, 4.0F, 32.0F);
            SplatPrototype[] layers = new SplatPrototype[1];
            layers[0] = new SplatPrototype();
            layers[0].texture = Solid(new Color(0.5F, 0.5F, 0.5F, 1.0F));
            layers[0].tileSize = new Vector2(8, 8);
            data.splatPrototypes = layers;
            data.SetDetailResolution(32, 8);
            data.detailPrototypes = new DetailPrototype[] {
                Prototype(Solid(new Color(1.0F, 0.1F, 0.1F, 1.0F)), DetailDrawMode.GrassBillboard),
                Prototype(Solid(new Color(0.1F, 0.1F, 1.0F, 1.0F)), DetailDrawMode.Grass)
            };
            int[,] half = new int[32, 16];
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 16; ++x)
                    half[y, x] = 3;
            data.SetDetailLayer(0, 0, 0, half);
            data.SetDetailLayer(16, 0, 1, half);
            GameObject terrainObject = Terrain.CreateTerrainObject(data);
            Terrain terrain = terrainObject.GetComponent(typeof(Terrain)) as Terrain;
            terrain.detailObjectDistance = 40.0F;
            Console.WriteLine("grass: layers " + data.detailPrototypes.Length + " distance " + terrain.detailObjectDistance);
        }
    }
}
