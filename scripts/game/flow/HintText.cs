using VeltoEngine;

// Short localised hints during a run. Skeleton: keeps the last hint asked for.
public class HintText : SceneSingleton<HintText>
{
    public GameObject root;
    public string lastHint;
    public int shown;

    public void ShowHint(string id)
    {
        lastHint = id;
        shown++;
    }
}
