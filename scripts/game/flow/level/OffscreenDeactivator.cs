using VeltoEngine;

// Switches its object off once the camera's far view has passed it.
public class OffscreenDeactivator : MonoBehaviour
{
    public float checkInterval = 1F;
    public float margin = 10F;

    public GameObject cachedGameObject;
    public Transform cachedTransform;

    // On the ride's steps (StepCall), as the camera that it reads follows the rider step by step.
    private StepCall m_Checks;

    private void OnEnable()
    {
        if (cachedGameObject == null)
            cachedGameObject = gameObject;
        if (cachedTransform == null)
            cachedTransform = transform;
        if (m_Checks == null)
            m_Checks = new StepCall(this, CheckOffscreen);
        m_Checks.Set(4F, checkInterval);
    }

    private void OnDisable()
    {
        if (m_Checks != null)
            m_Checks.Cancel();
    }

    public void CheckOffscreen()
    {
        if (GameCamera.IsXInsideBounds(cachedTransform.position.x + margin, true, true))
            return;
        StepProbe.Note("offscreen", cachedTransform.position.x);
        cachedGameObject.SetActive(false);
    }
}
