using VeltoEngine;

// A scenery creature that flees from the player. Skeleton: counts the calls home.
public class Percher : MonoBehaviour
{
    public int returnsHome;

    public void ReturnHome()
    {
        returnsHome++;
    }
}
