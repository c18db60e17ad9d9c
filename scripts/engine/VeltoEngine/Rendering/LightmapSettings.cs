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

        // The older name of lightmap.
        public Texture2D lightmapFar { get { return m_Lightmap; } set { m_Lightmap = value; } }
    }

    // The handle of the scene's baked light-probe set: 27 coefficients per probe (9 for each of
    // the three colour channels).
    public sealed class LightProbes : Object
    {
        public void GetInterpolatedLightProbe(Vector3 position, Renderer renderer, float[] coefficients)
        {
            INTERNAL_CALL_GetInterpolatedLightProbe(this, ref position, renderer, coefficients);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetInterpolatedLightProbe(LightProbes self, ref Vector3 position,
                                                                           Renderer renderer, float[] coefficients);

        public extern Vector3[] positions { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern float[] coefficients
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int count { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int cellCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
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
        // Writing it is accepted and keeps the baked value.
        public static extern int bakedColorSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern LightProbes lightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
