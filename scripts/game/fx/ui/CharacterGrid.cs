using VeltoEngine;

// The character selection page: one character button per character of the appearance's catalogue,
// laid out by an object grid of button copies, so a character added to the catalogue gets its button.
public class CharacterGrid : MonoBehaviour
{
    public ObjectGrid grid = new ObjectGrid();
    public int columns = 2;
    public CharacterButton[] buttons = new CharacterButton[0];
    public bool built;
    private bool started;

    private void Start()
    {
        started = true;
        Build();
    }

    // A page shown before the catalogue's scene came in builds when it comes back.
    private void OnEnable()
    {
        if (built)
            RefreshButtons();
        else if (started)
            Build();
    }

    public void Build()
    {
        if (built)
            return;
        CharacterAppearance appearance = CharacterAppearance.Instance;
        if (appearance == null || grid.prefab == null || appearance.Count == 0)
        {
            Debug.LogWarning("CharacterGrid " + name + ": no characters to show");
            return;
        }
        int count = appearance.Count;
        int cols = columns < 1 ? 1 : (columns > count ? count : columns);
        grid.columnCount = cols;
        grid.rowCount = (count + cols - 1) / cols;
        grid.Build(transform.position, transform, false);
        buttons = new CharacterButton[grid.CellCount()];
        for (int i = 0; i < buttons.Length; i++)
        {
            GridCell cell = grid.GetCell(i);
            GameObject copy = cell != null ? cell.instance : null;
            if (copy == null)
                continue;
            copy.SetActive(i < count);
            buttons[i] = copy.GetComponent<CharacterButton>();
            if (buttons[i] != null)
                buttons[i].index = i;
        }
        built = true;
        // The selection panel refreshes one button per character.
        RewardsPanel panel = GetComponent<RewardsPanel>();
        if (panel != null)
        {
            panel.slots = new CharacterButton[count];
            System.Array.Copy(buttons, panel.slots, System.Math.Min(count, buttons.Length));
        }
        RefreshButtons();
    }

    public void RefreshButtons()
    {
        foreach (CharacterButton button in buttons)
        {
            if (button != null && button.gameObject.activeSelf)
                button.Refresh();
        }
    }
}
