using VeltoEngine;

// Re-converts the game camera's 16:9 fields of view whenever this camera's aspect ratio changes.
public class CameraAspectFitter : MonoBehaviour
{
    public float lastAspect;

    private Camera m_Camera;

    private void Start()
    {
        Refit();
    }

    private void Update()
    {
        if (m_Camera == null)
            m_Camera = GetComponent<Camera>();
        if (m_Camera == null || m_Camera.aspect == lastAspect)
            return;
        Refit();
        lastAspect = m_Camera.aspect;
    }

    public void Refit()
    {
        GameCamera game = GameCamera.Instance;
        if (m_Camera == null)
            m_Camera = GetComponent<Camera>();
        if (game == null || m_Camera == null)
            return;
        game.ComputeFovs();
        m_Camera.fieldOfView = game.DesignToCameraFov(game.designStartFov);
    }
}
