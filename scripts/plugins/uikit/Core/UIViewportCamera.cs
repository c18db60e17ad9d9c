using VeltoEngine;

// Makes its camera draw only into the screen area between two world points seen by another
// camera, scaling its orthographic size with that area's height.
public class UIViewportCamera : MonoBehaviour
{
    public Camera sourceCamera;
    public Transform topLeftCorner;
    public Transform bottomRightCorner;
    public float fullSize = 1F;
    private Camera ownCamera;

    public virtual void Start()
    {
        ownCamera = GetComponent<Camera>();
        if (!sourceCamera)
            sourceCamera = Camera.main;
    }

    public virtual void Update()
    {
        if (!topLeftCorner || !bottomRightCorner || !sourceCamera || !ownCamera)
            return;
        Vector3 tl = sourceCamera.WorldToScreenPoint(topLeftCorner.position);
        Vector3 br = sourceCamera.WorldToScreenPoint(bottomRightCorner.position);
        float screenW = (float)Screen.width;
        float screenH = (float)Screen.height;
        Rect r = new Rect(tl.x / screenW, br.y / screenH, (br.x - tl.x) / screenW, (tl.y - br.y) / screenH);
        float size = fullSize * r.height;
        if (r != ownCamera.rect)
            ownCamera.rect = r;
        if (ownCamera.orthographicSize != size)
            ownCamera.orthographicSize = size;
    }
}
