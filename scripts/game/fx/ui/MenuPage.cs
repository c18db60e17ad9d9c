using VeltoEngine;

// One item of the main menu carousel: finds and caches the parts of its page and sizes the click
// area to the page's title.
public class MenuPage : MonoBehaviour
{
    public const string ElementChild = "Element";
    public const string InnerChild = "Inner";

    public string title;
    public Transform cachedTransform;
    public Transform clickTarget;
    public UIWidget element;
    public UITextLabel label;
    public UIPanel itemPanel;
    public Transform inner;
    public UIDragScroller dragScroll;
    public bool visible;
    public float spacingToNext;
    public bool hasInnerPanel;

    public void Init()
    {
        cachedTransform = transform;
        Transform child = cachedTransform.Find(ElementChild);
        if (child == null)
            Debug.LogWarning("MenuPage: no " + ElementChild + " child in " + name);
        else
            element = child.GetComponent<UIWidget>();
        MenuCarousel carousel = MenuCarousel.Instance;
        Transform strip = carousel != null ? carousel.stripContainer : null;
        clickTarget = strip != null ? strip.Find(name) : null;
        if (clickTarget == null)
            Debug.LogWarning(string.Format("MenuPage: no click target named {0} in the strip", name));
        else
            label = clickTarget.GetComponent<UITextLabel>();
        if (label != null)
            title = label.text;
        inner = cachedTransform.Find(InnerChild);
        hasInnerPanel = inner != null;
        if (hasInnerPanel)
        {
            itemPanel = inner.GetComponent<UIPanel>();
            dragScroll = inner.GetComponent<UIDragScroller>();
        }
        else
        {
            itemPanel = null;
            dragScroll = null;
        }
    }

    public void Refresh()
    {
        BoxCollider box = clickTarget != null ? clickTarget.GetComponent<BoxCollider>() : null;
        if (box == null)
        {
            Debug.LogWarning("MenuPage: no click area for " + name);
            return;
        }
        if (label == null)
            return;
        MenuCarousel carousel = MenuCarousel.Instance;
        int gap = carousel != null ? carousel.itemGap : 0;
        float scale = label.transform.localScale.x;
        float width = (float)label.width + (float)gap / scale;
        box.size = new Vector3(width, 100F, 0F);
    }
}
