using VeltoEngine;

// While enabled, every RandomValueDriver runs.
public class DriverEnabler : MonoBehaviour
{
    private void OnEnable()
    {
        RandomValueDriver.activeEnablers++;
    }

    private void OnDisable()
    {
        RandomValueDriver.activeEnablers--;
    }
}
