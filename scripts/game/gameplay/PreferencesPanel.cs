#if VELTO_DEV_MENU
using System;
using VeltoEngine;

// A small on-screen panel that edits four saved preferences, to check that they survive restarts.
// Every change is written at once; the values are read again at start and on any key press.
public class PreferencesPanel : MonoBehaviour
{
    public const string SliderKey = "PreferencesPanel.slider";
    public const string SwitchKey = "PreferencesPanel.switch";
    public const string NumberKey = "PreferencesPanel.number";
    public const string TextKey = "PreferencesPanel.text";
    public const string SwitchOnText = "on";
    public const string SwitchOffText = "off";
    private const string IntroText = "Saved preferences test.";
    private const string EditorText = " Running in the editor.";
    private const string OutroText = " Changes are saved at once.";
    private const string SliderCaption = "Slider: ";
    private const string SliderSuffix = " %";
    private const string SwitchCaption = "Switch";
    private const string NumberCaption = "Number: ";
    private const string TextCaption = "Text:";

    public static PreferencesPanel lastPanel;

    public string text = "Hello";
    public float sliderValue;
    public bool switchOn;
    public int number;

    private void Start()
    {
        Load();
    }

    private void Update()
    {
        if (Input.anyKeyDown)
            Load();
    }

    public void Load()
    {
        sliderValue = PlayerPrefs.GetFloat(SliderKey, 100F);
        switchOn = PlayerPrefs.GetString(SwitchKey, SwitchOnText) == SwitchOnText;
        number = PlayerPrefs.GetInt(NumberKey, 123);
        text = PlayerPrefs.GetString(TextKey, text);
    }

    public void Save()
    {
        PlayerPrefs.SetFloat(SliderKey, sliderValue);
        PlayerPrefs.SetString(SwitchKey, switchOn ? SwitchOnText : SwitchOffText);
        PlayerPrefs.SetInt(NumberKey, number);
        PlayerPrefs.SetString(TextKey, text);
    }

    public string SliderLabel()
    {
        return SliderCaption + sliderValue + SliderSuffix;
    }

    public string NumberLabel()
    {
        return NumberCaption + number;
    }

    // A move within the float tolerance is no change and writes nothing.
    public void SetSliderValue(float value)
    {
        if (Mathf.NearlyEqual(value, sliderValue))
            return;
        sliderValue = value;
        Save();
    }

    public void SetSwitch(bool on)
    {
        if (on == switchOn)
            return;
        switchOn = on;
        Save();
    }

    public void SetText(string value)
    {
        if (value == text)
            return;
        text = value;
        Save();
    }

    private void OnGUI()
    {
        GUILayout.BeginFixedArea(new Rect(Screen.width / 2 - 225, Screen.height / 2 - 200, 450F, 400F));
        GUILayout.BeginColumn();
        GUILayout.TextBlockEntry(IntroText + (Application.platform == RuntimePlatform.OSXEditor ? EditorText : string.Empty) +
                                 OutroText + Environment.NewLine);
        GUILayout.Gap(12F);
        GUILayout.Label(SliderLabel());
        SetSliderValue(GUILayout.HSlider(sliderValue, 0F, 100F));
        GUILayout.Gap(12F);
        SetSwitch(GUILayout.Toggle(switchOn, SwitchCaption));
        GUILayout.Gap(12F);
        GUILayout.Label(NumberLabel());
        GUILayout.Gap(12F);
        GUILayout.Label(TextCaption);
        SetText(GUILayout.TextEntry(text));
        GUILayout.EndColumn();
        GUILayout.EndFixedArea();
    }
}
#endif
