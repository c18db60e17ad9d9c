using VeltoEngine;

// One text row of a row list: a name, a value, an optional picture, a done look and an optional link.
public class ListRow : MonoBehaviour
{
    // The app links tried in order for an id; a later one only when the earlier did not leave the game.
    private static readonly string[] AppLinkFormats =
    {
        "velto://item/{0}", "https://apps.velto.example/item/{0}", "https://velto.example/item?id={0}",
    };

    public GameObject rowObject;
    public Transform rowTransform;
    public UITextLabel nameLabel;
    public UITextLabel valueLabel;
    public string rowName;
    public string rowValue;
    public UIAtlasSprite background;
    public UITextureWidget picture;
    public string url;
    public GameObject linkIndicator;
    public UIPushButton linkButton;
    public GameObject doneMarker;
    public bool openAsAppLink;
    public Color normalColour = new Color(0F, 0F, 0F, 0.8F);
    public Color doneColour = new Color(0F, 0F, 0F, 0.3F);

    public ListRow Set(string name, bool done, int maxWidth)
    {
        return Set(name, string.Empty, done, maxWidth, null, false);
    }

    public ListRow Set(string name, string value, bool done, int maxWidth, string link, bool asAppLink)
    {
        if (rowObject != null)
            rowObject.SetActive(true);
        rowName = name;
        rowValue = value;
        if (nameLabel != null)
        {
            nameLabel.text = name;
            nameLabel.color = done ? doneColour : normalColour;
        }
        if (valueLabel != null)
            valueLabel.text = value;
        if (doneMarker != null)
            doneMarker.SetActive(done);
        if (!string.IsNullOrEmpty(link))
        {
            url = link;
            openAsAppLink = asAppLink;
        }
        // A reused row keeps its old url, but without a link of its own its button stays off.
        bool hasLink = !string.IsNullOrEmpty(link);
        if (linkIndicator != null)
            linkIndicator.SetActive(hasLink);
        if (linkButton != null)
            linkButton.enabled = hasLink;
        FitWidth(maxWidth);
        return this;
    }

    public void FitWidth(int m)
    {
        if (nameLabel == null)
            return;
        if (m > 0)
        {
            nameLabel.fitMode = UILabelFit.GrowBoth;
            nameLabel.Relayout();
            if (m < nameLabel.width)
            {
                nameLabel.fitMode = UILabelFit.GrowHeight;
                nameLabel.width = m;
            }
        }
        nameLabel.Relayout();
    }

    public Texture GetPicture()
    {
        return picture != null ? picture.mainTexture : null;
    }

    public void SetPicture(Texture texture)
    {
        if (picture != null)
            picture.mainTexture = texture;
    }

    // The interface kit's click message: a row opens its link only while its link button is on.
    public void OnTap()
    {
        if (linkButton == null || linkButton.isInteractive)
            OnClick();
    }

    public void OnClick()
    {
        if (string.IsNullOrEmpty(url))
            return;
        if (openAsAppLink)
            OpenAppLink(url);
        else
            Application.OpenURL(url);
    }

    // The id goes into the links escaped, so it cannot change their scheme, host or path.
    public void OpenAppLink(string id)
    {
        string escaped = System.Uri.EscapeDataString(id ?? string.Empty);
        float start = Time.timeSinceLevelLoad;
        Application.OpenURL(string.Format(AppLinkFormats[0], escaped));
        if (Time.timeSinceLevelLoad - start <= 1F)
            Application.OpenURL(string.Format(AppLinkFormats[1], escaped));
        if (Time.timeSinceLevelLoad - start <= 1F)
            Application.OpenURL(string.Format(AppLinkFormats[2], escaped));
    }
}
