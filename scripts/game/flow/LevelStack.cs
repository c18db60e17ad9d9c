using System.Collections;
using VeltoEngine;

// Adds the menu and play levels to the first scene, so that the fly-in, the menu and the run share
// one world; once they are in, the state controller looks its scene objects up again and the run
// tracker takes the new player.
public class LevelStack : MonoBehaviour
{
    internal const string MissingLevel = "LevelStack: the build has no level ";

    public int[] levels = {1, 2};

    // True from the first scene's load until its levels are in and looked up.
    public static bool Adding
    {
        get { return s_Adding != null && s_Adding.enabled; }
    }

    private static LevelStack s_Adding;

    private void Awake()
    {
        s_Adding = this;
    }

    private void OnDestroy()
    {
        if (s_Adding == this)
            s_Adding = null;
    }

    private IEnumerator Start()
    {
        int added = 0;
        if (levels != null)
            foreach (int level in levels)
            {
                if (level <= 0 || level >= Application.levelCount)
                {
                    Debug.LogError(MissingLevel + level);
                    continue;
                }
                Application.LoadLevelAdditive(level);
                added++;
            }
        // The loads run from the next frame on; the objects they bring are in once none is left.
        if (added > 0)
            yield return null;
        while (Application.isLoadingLevel)
            yield return null;
        GameStateController states = GameStateController.Instance;
        if (states != null)
            states.FindSceneObjects();
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker != null)
            tracker.ResetRun();
        if (s_Adding == this)
            s_Adding = null;
    }
}
