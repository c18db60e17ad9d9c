using System;
using VeltoEngine;

namespace SeamScripts
{
    // A terrain of the lit level as the lightmap merge sees one: a behaviour whose script is named
    // "Terrain" hears how far the level's lightmap indices moved.
    public class Terrain : MonoBehaviour
    {
        void ShiftLightmapIndex(int offset)
        {
            Console.WriteLine("seam: terrain shifted " + offset);
        }
    }
}
