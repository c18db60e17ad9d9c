using VeltoEngine;

// The player's flight movement (control mode 1). Skeleton: counts the touches it is handed.
public class FlightController : MonoBehaviour
{
    public int presses;
    public int releases;
    public int holds;

    public void OnPress()
    {
        presses++;
    }

    public void OnRelease()
    {
        releases++;
    }

    public void UpdateHold(bool held)
    {
        holds++;
    }
}
