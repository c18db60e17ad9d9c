using System;
using VeltoEngine;

[Serializable]
public class FontSwap
{
    public UIKitFont reference;
    public UIKitFont standard;
    public UIKitFont high;
}

[Serializable]
public class AtlasSwap
{
    public UISpriteAtlas reference;
    public UISpriteAtlas standard;
    public UISpriteAtlas high;
}

// Picks the layout height and the asset tier (1 standard, 2 high) from the screen height and points
// the reference fonts and atlases at that tier's assets.
public class AssetTierSwitcher : SceneSingleton<AssetTierSwitcher>
{
    public int[] layoutHeights;
    public FontSwap[] fontSwaps;
    public AtlasSwap[] atlasSwaps;
    public int highTierHeight = 768;
    public int appliedTier;
    public int requestedTier;

    public int Tier
    {
        get { return requestedTier; }
    }

    private void Start()
    {
        appliedTier = 0;
        ApplyScreenHeight(Screen.height);
    }

    private void Update()
    {
        if (requestedTier != appliedTier)
            SetTier(requestedTier);
    }

    // The layout height is the last entry not above h, or the first entry when none is.
    public void ApplyScreenHeight(float h)
    {
        if (layoutHeights != null && layoutHeights.Length > 0)
        {
            int chosen = layoutHeights[0];
            for (int i = 0; i < layoutHeights.Length; i++)
            {
                if (!(layoutHeights[i] > h))
                    chosen = layoutHeights[i];
            }
            HudController hud = HudController.Instance;
            if (hud != null && hud.uiRoot != null && hud.uiRoot.designHeight != chosen)
                hud.uiRoot.designHeight = chosen;
        }
        SetTier(h > highTierHeight ? 2 : 1);
    }

    public void SetTier(int t)
    {
        if (t == appliedTier)
            return;
        appliedTier = t;
        requestedTier = t;
        if (fontSwaps != null)
        {
            foreach (FontSwap swap in fontSwaps)
            {
                if (swap != null && swap.reference != null)
                    swap.reference.replacement = t == 2 ? swap.high : swap.standard;
            }
        }
        if (atlasSwaps != null)
        {
            foreach (AtlasSwap swap in atlasSwaps)
            {
                if (swap != null && swap.reference != null)
                    swap.reference.redirect = t == 2 ? swap.high : swap.standard;
            }
        }
    }
}
