#if VELTO_DEV_MENU
using VeltoEngine;

// The quick-choice bar: jump to a ground preset, a spawn zone or a terrain style without the menu.
public partial class DeveloperMenu
{
    public static readonly string[] QuickChoices = { "Preset", "Zone", "Style" };
    public const string ZoneLogFormat = "Zone \"{0}\" set";

    private void DrawQuickBar()
    {
        GUILayout.BeginRow();
        GUILayout.FlexibleGap();
        string[] choices = QuickBarChoices();
        int chosen = GUILayout.ChoiceGrid(-1, choices, 3);
        if (chosen >= 0)
            ChooseQuick(chosen);
        GUILayout.FlexibleGap();
        GUILayout.EndRow();
    }

    public string[] QuickBarChoices()
    {
        GameWorld world = GameWorld.Instance;
        if (quickChoiceA)
        {
            TerrainPattern[] patterns = world != null && world.patterns != null ? world.patterns : new TerrainPattern[0];
            string[] names = new string[patterns.Length];
            for (int i = 0; i < patterns.Length; i++)
                names[i] = patterns[i] != null ? patterns[i].name : "";
            return names;
        }
        if (quickChoiceB)
        {
            SpawnZoneManager zones = SpawnZoneManager.Instance;
            SpawnZone[] list = zones != null && zones.zones != null ? zones.zones : new SpawnZone[0];
            string[] names = new string[list.Length];
            for (int i = 0; i < list.Length; i++)
                names[i] = list[i] != null ? list[i].name : "";
            return names;
        }
        if (quickChoiceC)
        {
            int[] indices = FlaggedStyles();
            string[] names = new string[indices.Length];
            for (int i = 0; i < indices.Length; i++)
                names[i] = world.styles[indices[i]].name;
            return names;
        }
        return QuickChoices;
    }

    // The styles offered in list C, by their index in the full list.
    private static int[] FlaggedStyles()
    {
        GameWorld world = GameWorld.Instance;
        if (world == null || world.styles == null)
            return new int[0];
        System.Collections.Generic.List<int> indices = new System.Collections.Generic.List<int>();
        for (int i = 0; i < world.styles.Length; i++)
        {
            if (world.styles[i] != null && world.styles[i].enabled)
                indices.Add(i);
        }
        return indices.ToArray();
    }

    public void ChooseQuick(int choice)
    {
        GameStateController states = GameStateController.Instance;
        GameWorld world = GameWorld.Instance;
        if (!quickChoiceA && !quickChoiceB && !quickChoiceC)
        {
            if (choice < 0 || choice > 2)
                return;
            if (states != null)
                states.SetPaused(true);
            quickChoiceA = choice == 0;
            quickChoiceB = choice == 1;
            quickChoiceC = choice == 2;
            return;
        }
        if (quickChoiceA)
        {
            if (world != null && world.patterns != null && choice < world.patterns.Length)
                world.InsertPattern(world.patterns[choice]);
        }
        else if (quickChoiceB)
        {
            SpawnZoneManager zones = SpawnZoneManager.Instance;
            if (zones != null && zones.zones != null && choice < zones.zones.Length)
            {
                zones.SetZone(choice);
                MessageLog messages = MessageLog.Instance;
                if (messages != null)
                    messages.Add(string.Format(ZoneLogFormat, zones.zones[choice] != null ? zones.zones[choice].name : ""));
            }
        }
        else
        {
            int[] indices = FlaggedStyles();
            if (world != null && choice < indices.Length)
                world.SetStyle(indices[choice]);
        }
        quickChoiceA = false;
        quickChoiceB = false;
        quickChoiceC = false;
        if (states != null)
            states.SetPaused(false);
    }
}
#endif
