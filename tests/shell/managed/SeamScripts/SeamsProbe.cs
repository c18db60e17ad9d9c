using System;
using System.Collections;
using VeltoEngine;

namespace SeamScripts
{
    // Selects the quality level "Low" and prints what the textures read, then loads level 1
    // additively and prints the merged lightmaps and the loaded renderer's lightmap index, each line
    // "seam: <what>".
    public class SeamsProbe : MonoBehaviour
    {
        static void Say(string text)
        {
            Console.WriteLine("seam: " + text);
        }

        IEnumerator Start()
        {
            Say("texture limit " + Texture.masterTextureLimit + " anisotropic " + (int)Texture.anisotropicFiltering);
            QualitySettings.SetQualityLevel(1, false);
            Say("level " + QualitySettings.GetQualityLevel() + " texture limit " + Texture.masterTextureLimit +
                " anisotropic " + (int)Texture.anisotropicFiltering);
            yield return Application.LoadLevelAdditiveAsync(1);
            Say("lightmaps " + LightmapSettings.lightmaps.Length + " mode " + (int)LightmapSettings.lightmapsMode);
            GameObject cube = GameObject.Find("Lit Cube");
            Say("cube lightmap " + (cube != null ? cube.GetComponent<Renderer>().lightmapIndex : -100));
            Say("lightmap texture " + (LightmapSettings.lightmaps[2].lightmapFar != null));
        }
    }
}
