using VeltoEngine;

// One localised key per hint id.
[System.Serializable]
public class HintRecord
{
    public string id;
    public string key;
}

// The control hint shown at the end of a run; the player chooses it and shows the root.
public class HintText : SceneSingleton<HintText>
{
    public GameObject root;
    public UITextLabel label;
    public HintRecord[] hints = new HintRecord[0];
    [System.NonSerialized] public string lastHint;
    [System.NonSerialized] public int shown;

    private void Start()
    {
        if (root != null)
            root.SetActive(false);
    }

    public void ShowHint(string id)
    {
        lastHint = id;
        shown++;
        if (hints == null)
            return;
        foreach (HintRecord hint in hints)
        {
            if (hint != null && string.CompareOrdinal(hint.id, id) == 0)
                ShowHintRecord(hint);
        }
    }

    public void ShowHintRecord(HintRecord hint)
    {
        if (label != null && hint != null)
            label.text = LocalizationTable.Get(hint.key);
    }
}
