using VeltoEngine;

// The mission results shown at the end of a level. Skeleton: counts the refreshes of its mission rows.
public class LevelCompletePanel : MonoBehaviour
{
    public int refreshCount;

    public void Refresh()
    {
        refreshCount++;
    }
}
