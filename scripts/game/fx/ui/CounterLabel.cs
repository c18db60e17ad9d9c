using VeltoEngine;

// Writes a statistic into text labels, as a number between a prefix and a suffix or as a m:ss clock.
// Effect tracks drive `multiplier` from 0 to 1 so a shown number counts up.
public class CounterLabel : MonoBehaviour
{
    private const string NumberFormat = "{0}{1}{2}";
    private const string ClockFormat = "{0}:{1:00}";

    public StatRef stat;
    public UITextLabel[] labels;
    public string prefixKey;
    public string suffixKey;
    public bool useNumberFormat = true;
    public bool asClock;
    public int mode;
    public float pollInterval;
    public float pollLeft;
    public float multiplier = 1F;

    private static string Localized(string key)
    {
        if (string.IsNullOrEmpty(key))
            return string.Empty;
        return LocalizationTable.Exists(key) ? LocalizationTable.Get(key) : key;
    }

    public string FormatValue()
    {
        int value = stat != null ? stat.Current : 0;
        int v = (int)((float)value * multiplier);
        if (asClock)
            return string.Format(ClockFormat, (v / 60) % 60, v % 60);
        string number = useNumberFormat ? v.ToString("N0", LanguageSelector.numberCulture)
                                        : v.ToString(System.Globalization.CultureInfo.InvariantCulture);
        return string.Format(NumberFormat, Localized(prefixKey), number, Localized(suffixKey));
    }

    public void SetTexts()
    {
        if (labels == null)
            return;
        for (int i = 0; i < labels.Length; i++)
        {
            if (labels[i] != null)
                labels[i].text = FormatValue();
        }
    }

    private void Update()
    {
        if (mode == 0)
        {
            if (stat != null && stat.HasChanged())
                SetTexts();
        }
        else if (mode == 1)
        {
            pollLeft -= Time.unscaledDeltaTime;
            if (pollLeft <= 0F)
            {
                pollLeft = pollInterval;
                if (stat != null && stat.HasChanged())
                    SetTexts();
            }
        }
    }
}
