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
// the reference fonts and atlases at that tier's assets. It also fits the interface's camera to the
// screen's shape: the interface is laid out for a screen `designUISize` units large, shown whole on a
// screen of any shape, so a screen narrower than that widens the camera's view to its width and the
// interface gains height instead.
public class AssetTierSwitcher : SceneSingleton<AssetTierSwitcher>
{
    public int[] layoutHeights;
    public FontSwap[] fontSwaps;
    public AtlasSwap[] atlasSwaps;
    public int highTierHeight = 768;
    public int appliedTier;
    public int requestedTier;
    public Camera uiCamera;
    public Vector2 designUISize = new Vector2(750F, 1334F);
    // The interface camera's size for a screen at least as wide as the design, and the interface's
    // height in units as last fitted.
    [NonSerialized] public float designCameraSize;
    [NonSerialized] public float fittedUIHeight;
    private Vector2 fittedScreen;

    // The interface's size in units on this screen: the design's height, or more on a narrower screen.
    public static Vector2 UISize()
    {
        if (Screen.width <= 0 || Screen.height <= 0)
            return Vector2.zero;
        AssetTierSwitcher tiers = Instance;
        float height = tiers != null ? tiers.FitUI() : 1334F;
        return new Vector2(Mathf.Round(height * (float)Screen.width / (float)Screen.height), height);
    }

    // The width the interface is laid out for.
    public static float DesignUIWidth()
    {
        AssetTierSwitcher tiers = Instance;
        return tiers != null && tiers.designUISize.x > 0F ? tiers.designUISize.x : 750F;
    }

    // Fits the interface camera to the screen's shape when the screen changed; the interface's height.
    public float FitUI()
    {
        Vector2 screen = new Vector2(Screen.width, Screen.height);
        if (fittedUIHeight > 0F && screen.x == fittedScreen.x && screen.y == fittedScreen.y)
            return fittedUIHeight;
        float height = designUISize.y;
        if (screen.x > 0F && screen.y > 0F && designUISize.x > 0F && designUISize.y > 0F &&
            screen.x * designUISize.y < designUISize.x * screen.y)
            height = designUISize.x * screen.y / screen.x;
        if (uiCamera != null)
        {
            if (!(designCameraSize > 0F))
                designCameraSize = uiCamera.orthographicSize;
            uiCamera.orthographicSize = designCameraSize * height / designUISize.y;
        }
        fittedScreen = screen;
        fittedUIHeight = height;
        return height;
    }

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
        FitUI();
        if (requestedTier != appliedTier)
            SetTier(requestedTier);
    }

    // The layout height is the last entry not above h, or the first entry when none is.
    public void ApplyScreenHeight(float h)
    {
        FitUI();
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
