using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // Stencil variants of materials, shared by every graphic at the same mask depth, counted by use.
    public static class StencilMaterialCache
    {
        public const string kStencilProperty = "_Stencil";
        public const string kStencilCompProperty = "_StencilComp";
        public const string kColorMaskProperty = "_ColorMask";
        // The engine's "equal" stencil comparison.
        public const int kCompareEqual = 3;

        public class Entry
        {
            public Material sourceMaterial;
            public Material variant;
            public int useCount;
            public int stencilRef;
        }

        private static readonly List<Entry> s_Entries = new List<Entry>();

        public static int entryCount { get { return s_Entries.Count; } }

        public static Material Acquire(Material sourceMaterial, int stencilRef)
        {
            if (stencilRef <= 0 || sourceMaterial == null)
                return null;
            if (!sourceMaterial.HasProperty(kStencilProperty))
            {
                Debug.LogWarning("Material " + sourceMaterial.name + " has no " + kStencilProperty +
                                 " property: it is drawn unmasked", sourceMaterial);
                return sourceMaterial;
            }
            for (int i = 0; i < s_Entries.Count; i++)
            {
                Entry entry = s_Entries[i];
                if (entry.sourceMaterial == sourceMaterial && entry.stencilRef == stencilRef)
                {
                    entry.useCount++;
                    return entry.variant;
                }
            }
            Entry created = new Entry();
            created.useCount = 1;
            created.sourceMaterial = sourceMaterial;
            created.variant = new Material(sourceMaterial);
            created.variant.name = "Stencil Id:" + stencilRef + ", Material " + sourceMaterial.name + " (masked)";
            created.variant.hideFlags = HideFlags.HideAndDontSave;
            created.stencilRef = stencilRef;
            if (created.variant.HasProperty(kStencilCompProperty))
                created.variant.SetInt(kStencilCompProperty, kCompareEqual);
            created.variant.SetInt(kStencilProperty, stencilRef);
            s_Entries.Add(created);
            return created.variant;
        }

        public static void Release(Material variant)
        {
            if ((object)variant == null)
                return;
            for (int i = 0; i < s_Entries.Count; i++)
            {
                Entry entry = s_Entries[i];
                if ((object)entry.variant != (object)variant)
                    continue;
                entry.useCount--;
                if (entry.useCount == 0)
                {
                    UIObjectDisposal.DisposeAsset(entry.variant);
                    entry.sourceMaterial = null;
                    s_Entries.RemoveAt(i);
                }
                return;
            }
        }
    }
}
