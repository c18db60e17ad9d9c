using VeltoEngine;

// Switches its object off once the camera's far view has passed it.
public class OffscreenDeactivator : MonoBehaviour
{
    public float checkInterval = 1F;
    public float margin = 10F;

    public GameObject cachedGameObject;
    public Transform cachedTransform;

    private const string CheckMethod = "CheckOffscreen";

    private void OnEnable()
    {
        if (cachedGameObject == null)
            cachedGameObject = gameObject;
        if (cachedTransform == null)
            cachedTransform = transform;
        InvokeRepeating(CheckMethod, 4F, checkInterval);
    }

    private void OnDisable()
    {
        CancelInvoke(CheckMethod);
    }

    public void CheckOffscreen()
    {
        if (!GameCamera.IsXInsideBounds(cachedTransform.position.x + margin, true, true))
            cachedGameObject.SetActive(false);
    }
}
