using VeltoEngine;

// What a pointing popup shows and where it points.
public class PopupContent
{
    public string titleKey;
    public string bodyKey;
    public Transform target;
    public int width;
    public float distance;
    public Vector3 screenOffset;
    public int arrowSide;
    public int anchorMode;
    public int screenAnchor;
    public bool hasIcon;
}

// A popup that points at an object. Skeleton: holds its content and root and counts show and hide
// requests; layout, placement and fading are not built yet.
public class PopupPanel : MonoBehaviour
{
    public PopupContent content;
    public GameObject root;
    public int showCount;
    public int hideCount;

    public void Show()
    {
        showCount++;
    }

    public void Hide(bool animate)
    {
        hideCount++;
    }
}
