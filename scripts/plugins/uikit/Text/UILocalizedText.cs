using VeltoEngine;

// Puts the localised text of its key into the label next to it, into the default text of the text
// field that shows that label, or into the name of the atlas sprite next to it.
public class UILocalizedText : MonoBehaviour
{
    public string key;
    [System.NonSerialized] private bool startedOnce;

    public void Start()
    {
        startedOnce = true;
        Refresh();
    }

    public void OnEnable()
    {
        if (startedOnce)
            Refresh();
    }

    public void Refresh()
    {
        if (string.IsNullOrEmpty(key))
        {
            UITextLabel label = GetComponent<UITextLabel>();
            if (label)
                key = label.text;
        }
        if (!string.IsNullOrEmpty(key))
            Apply(LocalizationTable.Get(key));
    }

    public void Apply(string value)
    {
        if (string.IsNullOrEmpty(value))
            return;
        UIWidget widget = GetComponent<UIWidget>();
        UITextLabel label = widget as UITextLabel;
        if (label)
        {
            UITextInput input = UIKitTools.FindComponentUpwards<UITextInput>(label.gameObject);
            if (input && input.label == label)
                input.defaultText = value;
            else
                label.text = value;
            return;
        }
        UIAtlasSprite sprite = widget as UIAtlasSprite;
        if (sprite)
        {
            UISpriteSwapButton button = UIKitTools.FindComponentUpwards<UISpriteSwapButton>(sprite.gameObject);
            if (button && button.spriteTarget && button.spriteTarget.gameObject == sprite.gameObject)
                button.idleSpriteName = value;
            sprite.spriteName = value;
            sprite.SnapToPixels();
        }
    }
}
