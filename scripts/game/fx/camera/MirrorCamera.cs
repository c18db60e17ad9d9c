using VeltoEngine;

// Mirrors its camera's picture horizontally; faces are culled the other way round meanwhile.
public class MirrorCamera : MonoBehaviour
{
    private Camera m_Camera;

    private void OnPreCull()
    {
        if (m_Camera == null)
            m_Camera = GetComponent<Camera>();
        if (m_Camera == null)
            return;
        m_Camera.ResetWorldToCameraMatrix();
        m_Camera.ResetProjectionMatrix();
        m_Camera.projectionMatrix = m_Camera.projectionMatrix * Matrix4x4.FromScale(new Vector3(-1F, 1F, 1F));
    }

    private void OnPreRender()
    {
        GL.SetRevertBackfacing(true);
    }

    private void OnPostRender()
    {
        GL.SetRevertBackfacing(false);
    }
}
