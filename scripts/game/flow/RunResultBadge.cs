using VeltoEngine;

// The selected character's portrait beside a run statistic; shown with an effect on a new record.
public class RunResultBadge : SceneSingleton<RunResultBadge>
{
    public const string ShowStep = "show";
    public const string DefaultFormat = "{0} {1}";

    public EffectRegistry effects;
    public UIAtlasSprite picture;
    public UITextLabel label;
    public string captionKey;
    public string format = DefaultFormat;
    [System.NonSerialized] public bool shown;

    private void Start()
    {
        Refresh();
    }

    // The run's statistic as it stands: the screen is loaded before the run, so showing reads it again.
    public void Refresh()
    {
        ModeSwitch selected = ModeSwitch.Selected;
        if (picture != null && selected != null && selected.catalog != null)
            picture.spriteName = selected.catalog.portraitSprite;
        RunTracker tracker = RunTracker.InstanceIfExists;
        int value = tracker != null && tracker.run != null ? tracker.run.counter08 : 0;
        if (label != null)
            label.text = string.Format(format, LocalizationTable.Get(captionKey),
                                       value.ToString(ShareService.NumberFormat, LanguageSelector.numberCulture));
    }

    public void SetShown(bool value)
    {
        shown = value;
        if (value)
            Refresh();
        if (effects == null)
            return;
        effects.gameObject.SetActive(value);
        if (value)
            effects.TriggerByName(ShowStep);
    }
}
