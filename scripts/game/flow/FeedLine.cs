using VeltoEngine;

// One line of the pickup feed; free while its object is inactive.
public class FeedLine : MonoBehaviour
{
    public UITextLabel label;
    public Transform lineTransform;
    public GameObject lineObject;
    // 0 a streak line, 1 any other
    public int lineKind;
}
