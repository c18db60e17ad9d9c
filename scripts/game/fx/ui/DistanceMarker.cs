using System.Globalization;
using VeltoEngine;

// A marker placed at a distance along the level with a popup of a caption and the distance.
public class DistanceMarker
{
    public const string UnitSuffix = " m";

    public string labelKey;
    public Texture picture;
    public PopupPanel panel;
    public GameObject marker;
    public GroundSnapper revealGate;
    public int position;
    // The caption is outside text (a player's alias): shown as written, without markup.
    public bool plainCaption;
    private PopupContent m_Content;

    public DistanceMarker(string labelKey, int position, Texture picture)
    {
        Show(labelKey, position, picture);
    }

    public DistanceMarker(string labelKey, int position, Texture picture, bool plainCaption)
    {
        this.plainCaption = plainCaption;
        Show(labelKey, position, picture);
    }

    public void Show(string labelKey, int position, Texture picture)
    {
        this.labelKey = labelKey;
        this.position = position;
        this.picture = picture;
        ScoreMarkers markers = ScoreMarkers.Instance;
        ItemPoolManager pools = ItemPoolManager.Instance;
        GameWorld world = GameWorld.Instance;
        float x0 = world != null ? world.runStartX : 0F;
        if (markers != null && markers.markerPrefab != null && pools != null)
            marker = pools.Spawn(markers.markerPrefab, new Vector3(x0 + position, 0F, 1F), Quaternion.identity, false,
                                 false, true);
        revealGate = marker != null ? marker.GetComponent<GroundSnapper>() : null;
        PopupPool popups = PopupPool.Instance;
        if (popups == null)
            return;
        string text = position.ToString(ShareService.NumberFormat, LanguageSelector.numberCulture) + UnitSuffix;
        panel = popups.ShowMessage(labelKey, text, marker != null ? marker.transform : null, 250, 80, Vector3.zero, 3, 1,
                                   8, true);
        if (panel == null || panel.content == null)
            return;
        m_Content = panel.content;
        panel.content.touchable = false;
        panel.hideWhenFaded = false;
        if (panel.titleLabel != null)
            panel.titleLabel.parseMarkup = !plainCaption;
        if (picture != null)
        {
            panel.content.hasIcon = true;
            SetIcon(panel, picture);
        }
        if (revealGate == null || revealGate.snapped)
            panel.Show();
        else
            revealGate.popup = panel;
    }

    private static void SetIcon(PopupPanel panel, Texture picture)
    {
        if (panel.icon == null)
            return;
        try
        {
            panel.icon.mainTexture = picture;
        }
        catch (System.NotImplementedException)
        {
            Debug.LogError("DistanceMarker: the popup icon " + panel.icon.name + " takes no texture");
        }
    }

    public void Release()
    {
        if (marker != null)
            marker.SetActive(false);
        if (panel != null && panel.content != null)
        {
            if (revealGate != null && revealGate.popup == panel)
                revealGate.ClearPopup();
            panel.Hide(false);
            RestoreMarkup();
        }
    }

    // The popup goes at once and for good, whatever the clock; the post stays in the world. A panel
    // the pool has given to another popup since is left alone.
    public void HidePopup()
    {
        if (panel == null)
            return;
        if (revealGate != null && revealGate.popup == panel)
            revealGate.ClearPopup();
        if (panel.content != null && panel.content == m_Content)
        {
            panel.HideNow();
            RestoreMarkup();
        }
        panel = null;
    }

    // The pooled panel shows other popups next: markup comes back once this one is down.
    private void RestoreMarkup()
    {
        if (plainCaption && !panel.shown && panel.titleLabel != null)
            panel.titleLabel.parseMarkup = true;
    }
}
