using VeltoEngine;

// One character of the selection grid: portrait, name, the level needed while locked, and the
// marker of the selected character.
public class CharacterButton : MonoBehaviour
{
    public const string LockKey = "character.locked";

    public UIAtlasSprite portrait;
    public UITextLabel nameLabel;
    public InfoButton info;
    public CharacterPick pick;
    public UIStateTint tint;
    public GameObject unlockedObject;
    public GameObject selectedMarker;
    public int index;

    private void Start()
    {
        Refresh();
    }

    private static void SetActive(GameObject target, bool on)
    {
        if (target != null)
            target.SetActive(on);
    }

    private void SetTint(Color colour)
    {
        if (tint == null)
            return;
        tint.highlightedColor = colour;
        tint.defaultColor = colour;
    }

    public void Refresh()
    {
        CharacterAppearance appearance = CharacterAppearance.Instance;
        TuningRecord entry = appearance != null ? appearance.DataAt(index) : null;
        if (entry == null)
        {
            Debug.LogWarning("CharacterButton " + name + ": there is no character " + index);
            return;
        }
        if (portrait != null)
            portrait.spriteName = entry.portraitSprite;
        if (nameLabel != null)
            nameLabel.text = entry.displayName;
        if (info != null)
        {
            info.dialogTitle = entry.displayName;
            info.bodyKey = entry.descriptionKey;
        }
        if (pick != null)
            pick.index = index;
        int need = ModeSwitch.GetModeValue(entry);
        bool unlocked = need <= CharacterAppearance.CursorIndex() + 1;
        if (unlocked)
        {
            SetTint(new Color(0F, 0F, 0F, 0.2F));
            if (portrait != null)
                portrait.color = Color.white;
            SetActive(unlockedObject, true);
            SetActive(selectedMarker, appearance.selected == index);
        }
        else
        {
            SetTint(new Color(0F, 0F, 0F, 0.1F));
            if (portrait != null)
                portrait.color = new Color(0F, 0F, 0F, 0.3F);
            if (nameLabel != null)
                nameLabel.text = LocalizationTable.GetFormatted(LockKey, need);
            SetActive(unlockedObject, false);
            SetActive(selectedMarker, false);
        }
        UIPushButton button = tint as UIPushButton ?? GetComponent<UIPushButton>();
        if (button != null)
            button.isInteractive = unlocked;
    }
}

// Selects its character when tapped.
public class CharacterPick : MonoBehaviour
{
    public int index;

    public void OnClick()
    {
        CharacterAppearance appearance = CharacterAppearance.Instance;
        if (appearance != null)
            appearance.Select(index);
        // The selection screen moves its marker to the new choice; a grid without it refreshes itself.
        RewardsPanel panel = RewardsPanel.Instance;
        if (panel != null && panel.gameObject.activeInHierarchy)
        {
            panel.RefreshSlots();
            return;
        }
        CharacterGrid page = GetComponentInParent<CharacterGrid>();
        if (page != null)
            page.RefreshButtons();
    }
}

// Opens a one-button dialog with a title and a text.
public class InfoButton : MonoBehaviour
{
    public string dialogTitle;
    public string bodyKey;
    public string buttonKey = "button.ok";

    private static string Localized(string key)
    {
        return LocalizationTable.Exists(key) ? LocalizationTable.Get(key) : key;
    }

    public void OnClick()
    {
        DialogManager dialog = DialogManager.Instance;
        if (dialog != null)
            dialog.ShowNotice(dialogTitle, Localized(bodyKey), Localized(buttonKey));
    }
}
