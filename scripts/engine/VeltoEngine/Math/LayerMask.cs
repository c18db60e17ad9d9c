using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public struct LayerMask
    {
        private int m_Mask;

        // "" for a layer without a name; a number outside 0..31 logs an error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LayerToName(int layer);

        // -1 when no layer has the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);

        // Names no layer bears are skipped.
        public static int NamesToMask(params string[] layerNames)
        {
            int mask = 0;
            for (int i = 0; i < layerNames.Length; i++)
            {
                int layer = NameToLayer(layerNames[i]);
                if (layer != -1)
                    mask = mask | (1 << layer);
            }
            return mask;
        }

        public int value { get { return m_Mask; } set { m_Mask = value; } }

        public static implicit operator int(LayerMask mask)
        {
            return mask.m_Mask;
        }

        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }
    }
}
