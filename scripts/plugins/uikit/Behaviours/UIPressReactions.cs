using VeltoEngine;

// Tweens a target's transform while its object is highlighted or held, back to the value captured at
// the first start otherwise.
public abstract class UIPressReaction : MonoBehaviour
{
    public Transform reactTarget;
    public float fadeTime = 0.2F;
    protected bool hasStarted;

    protected abstract void CaptureRest();
    protected abstract UIPropertyTween TweenTo(int state);
    protected abstract void SnapToRest();

    public void Start()
    {
        if (hasStarted)
            return;
        hasStarted = true;
        if (!reactTarget)
            reactTarget = transform;
        CaptureRest();
    }

    // state: 0 rest, 1 highlighted, 2 held.
    private void Go(int state)
    {
        UIPropertyTween t = TweenTo(state);
        if (t)
            t.method = UITweenMethod.EaseInOut;
    }

    public void OnPressChange(bool down)
    {
        if (!enabled)
            return;
        if (!hasStarted)
            Start();
        Go(down ? 2 : UICamera.IsHighlightedObject(gameObject) ? 1 : 0);
    }

    public void OnHoverChange(bool over)
    {
        if (!enabled)
            return;
        if (!hasStarted)
            Start();
        Go(over ? 1 : 0);
    }

    public void OnSelectChange(bool selected)
    {
        if (!enabled)
            return;
        if (!selected || UICamera.inputScheme == UIInputScheme.Controller)
            OnHoverChange(selected);
    }

    public void OnEnable()
    {
        if (hasStarted)
            OnHoverChange(UICamera.IsHighlightedObject(gameObject));
    }

    public void OnDisable()
    {
        if (hasStarted && reactTarget)
            SnapToRest();
    }
}

public class UIPressOffset : UIPressReaction
{
    public Vector3 hoverValue = Vector3.zero;
    public Vector3 heldValue = new Vector3(2F, -2F, 0F);
    protected Vector3 restValue;

    protected override void CaptureRest()
    {
        restValue = reactTarget.localPosition;
    }

    protected override UIPropertyTween TweenTo(int state)
    {
        Vector3 v = state == 2 ? restValue + heldValue : state == 1 ? restValue + hoverValue : restValue;
        return UIPositionTween.Begin(reactTarget.gameObject, fadeTime, v);
    }

    protected override void SnapToRest()
    {
        UIPositionTween t = reactTarget.GetComponent<UIPositionTween>();
        if (!t)
            return;
        t.value = restValue;
        t.enabled = false;
    }
}

public class UIPressRotation : UIPressReaction
{
    public Vector3 hoverValue = Vector3.zero;
    public Vector3 heldValue = Vector3.zero;
    protected Quaternion restValue;

    protected override void CaptureRest()
    {
        restValue = reactTarget.localRotation;
    }

    protected override UIPropertyTween TweenTo(int state)
    {
        Quaternion q = state == 2 ? restValue * Quaternion.Euler(heldValue)
                       : state == 1 ? restValue * Quaternion.Euler(hoverValue) : restValue;
        return UIRotationTween.Begin(reactTarget.gameObject, fadeTime, q);
    }

    protected override void SnapToRest()
    {
        UIRotationTween t = reactTarget.GetComponent<UIRotationTween>();
        if (!t)
            return;
        t.value = restValue.eulerAngles;
        t.enabled = false;
    }
}

public class UIPressScale : UIPressReaction
{
    public Vector3 hoverValue = new Vector3(1.1F, 1.1F, 1.1F);
    public Vector3 heldValue = new Vector3(1.05F, 1.05F, 1.05F);
    protected Vector3 restValue;

    protected override void CaptureRest()
    {
        restValue = reactTarget.localScale;
    }

    protected override UIPropertyTween TweenTo(int state)
    {
        Vector3 v = state == 2 ? Vector3.Scale(restValue, heldValue)
                    : state == 1 ? Vector3.Scale(restValue, hoverValue) : restValue;
        return UIScaleTween.Begin(reactTarget.gameObject, fadeTime, v);
    }

    protected override void SnapToRest()
    {
        UIScaleTween t = reactTarget.GetComponent<UIScaleTween>();
        if (!t)
            return;
        t.value = restValue;
        t.enabled = false;
    }
}
