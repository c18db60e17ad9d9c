using VeltoEngine;

// Keeps an orthographic camera's size at half its viewport's pixel height (times the lossy y
// scale), so one world unit covers one screen pixel.
public class UIOrthoPixelCamera : MonoBehaviour
{
    private Camera cameraRef;
    private Transform transformRef;

    public void Start()
    {
        cameraRef = camera;
        transformRef = transform;
        cameraRef.orthographic = true;
    }

    public void Update()
    {
        if (!cameraRef)
            return;
        Rect r = cameraRef.rect;
        float screenHeight = (float)Screen.height;
        float y0 = r.y * screenHeight;
        float y1 = (r.y + r.height) * screenHeight;
        float size = (y1 - y0) * 0.5F * transformRef.lossyScale.y;
        if (!Mathf.NearlyEqual(cameraRef.orthographicSize, size))
            cameraRef.orthographicSize = size;
    }
}
