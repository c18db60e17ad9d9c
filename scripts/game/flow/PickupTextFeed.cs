using VeltoEngine;

// The floating pickup lines and the streak counter. Skeleton: shows nothing yet.
public class PickupTextFeed : SceneSingleton<PickupTextFeed>
{
    public void ShowPickup(string text, int value, bool secondary, bool featured)
    {
    }

    public void EndStreak(bool success)
    {
    }

    public void RefreshCounter(bool instant)
    {
    }
}
