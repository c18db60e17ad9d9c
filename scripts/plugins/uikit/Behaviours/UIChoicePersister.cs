using VeltoEngine;

// Keeps a choice across runs in the player preferences: an option picker's text, a switch's state, or
// the name of the switch that is on among the children.
public class UIChoicePersister : MonoBehaviour
{
    public string prefsKey;
    private UIOptionPicker picker;
    private UIOnOffSwitch onOff;

    public string storageKey
    {
        get { return string.IsNullOrEmpty(prefsKey) ? UIKitConstants.ChoiceKeyPrefix + name : prefsKey; }
    }

    public void Awake()
    {
        picker = GetComponent<UIOptionPicker>();
        onOff = GetComponent<UIOnOffSwitch>();
    }

    public void OnEnable()
    {
        if (picker)
            UICallbackBinding.Append(picker.selectionChangedCallbacks, SavePickerChoice);
        if (onOff)
            UICallbackBinding.Append(onOff.changedCallbacks, SaveSwitchState);
        string key = storageKey;
        if (picker)
        {
            string s = PlayerPrefs.GetString(key);
            if (string.IsNullOrEmpty(s))
                return;
            if (picker.options.Count > 0 && !picker.options.Contains(s))
                Debug.LogWarning(UIKitConstants.ChoiceNotAnOptionWarning + key + "' is not an option: '" + s + "'", this);
            else
                picker.value = s;
            return;
        }
        if (onOff)
        {
            int fallback = onOff.startsOn ? 1 : 0;
            // A stored value that is not a number reads as either default.
            if (PlayerPrefs.HasKey(key) && PlayerPrefs.GetInt(key, 0) == 0 && PlayerPrefs.GetInt(key, 1) == 1)
            {
                Debug.LogWarning(UIKitConstants.ChoiceNotANumberWarning + key + "' is not a number", this);
                onOff.value = fallback != 0;
                return;
            }
            onOff.value = PlayerPrefs.GetInt(key, fallback) != 0;
            return;
        }
        string chosen = PlayerPrefs.GetString(key);
        UIOnOffSwitch[] switches = GetComponentsInChildren<UIOnOffSwitch>(true);
        for (int i = 0; i < switches.Length; i++)
            switches[i].value = switches[i].name == chosen;
    }

    public void OnDisable()
    {
        if (onOff)
            UICallbackBinding.Detach(onOff.changedCallbacks, SaveSwitchState);
        if (picker)
            UICallbackBinding.Detach(picker.selectionChangedCallbacks, SavePickerChoice);
        if (picker || onOff)
            return;
        UIOnOffSwitch[] switches = GetComponentsInChildren<UIOnOffSwitch>(true);
        for (int i = 0; i < switches.Length; i++)
        {
            if (switches[i].value)
            {
                Store(switches[i].name, 0, true);
                return;
            }
        }
    }

    public void SavePickerChoice()
    {
        UIOptionPicker sender = UIOptionPicker.activeSender;
        if (sender)
            Store(sender.value, 0, true);
    }

    public void SaveSwitchState()
    {
        UIOnOffSwitch sender = UIOnOffSwitch.activeSender;
        if (sender)
            Store(null, sender.value ? 1 : 0, false);
    }

    private void Store(string text, int number, bool asText)
    {
        string key = storageKey;
        try
        {
            if (asText)
                PlayerPrefs.SetString(key, text ?? "");
            else
                PlayerPrefs.SetInt(key, number);
        }
        catch (PlayerPrefsWriteException e)
        {
            Debug.LogError(UIKitConstants.ChoiceStoreError + key + "': " + e.Message, this);
        }
    }
}
