using VeltoEngine;

// Writes a statistic into text labels. Skeleton: effect tracks drive `multiplier` and call SetTexts;
// the formatting is not built yet.
public class CounterLabel : MonoBehaviour
{
    public float multiplier = 1F;
    public int setTextsCount;

    public void SetTexts()
    {
        setTextsCount++;
    }
}
