using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One baked lightmap of the scene: its lightmap and its indirect lightmap. Native code reads
    // and writes the two fields by name.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class LightmapData
    {
        internal Texture2D m_Lightmap;
        internal Texture2D m_IndirectLightmap;

        public Texture2D lightmap { get { return m_Lightmap; } set { m_Lightmap = value; } }
        public Texture2D indirectLightmap { get { return m_IndirectLightmap; } set { m_IndirectLightmap = value; } }
    }

    // The handle of the scene's baked light-probe set.
    public sealed class LightProbes : Object
    {
    }

    // The scene's lightmaps, its lightmap mode and its light-probe set.
    public sealed class LightmapSettings : Object
    {
        // Set as a copy: changing the array afterwards changes nothing.
        public static extern LightmapData[] lightmaps
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // 0 single, 1 dual, 2 directional, 3 RNM; other values raise ArgumentException.
        public static extern int lightmapsMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The colour space the lightmaps were baked in.
        public static extern int bakedColorSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern LightProbes lightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
