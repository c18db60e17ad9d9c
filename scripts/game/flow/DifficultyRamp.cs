using VeltoEngine;

// The gap range of the spawn rules that follow the difficulty: grows from the start range to the end
// range as the player advances.
public class DifficultyRamp : SceneSingleton<DifficultyRamp>
{
    public MinRangeInt startCount;
    public MinRangeInt endCount;
    public float rampDistance;

    public MinRangeInt CurrentCount()
    {
        Player player = Player.Instance;
        float x = player != null ? player.transform.position.x : 0F;
        return CountAt(x);
    }

    public MinRangeInt CountAt(float x)
    {
        // With no ramp length the end range holds from the start (0 / 0 would give no count at all).
        float t = rampDistance > 0F ? Mathf.Clamp01(x / rampDistance) : (x >= 0F ? 1F : 0F);
        int min = (int)Mathf.Lerp(startCount.min, endCount.min, t);
        int range = (int)Mathf.Lerp(startCount.range, endCount.range, t);
        return new MinRangeInt(true, min, range);
    }
}
