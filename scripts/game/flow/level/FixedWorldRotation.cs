using VeltoEngine;

// Keeps a fixed world rotation whatever its parent does.
public class FixedWorldRotation : MonoBehaviour
{
    public Vector3 eulerAngles;

    private void Update()
    {
        transform.rotation = Quaternion.Euler(eulerAngles);
    }
}
