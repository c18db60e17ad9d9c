using VeltoEngine;

// Passes the UI camera's notifications on an object to delegates that other code assigns, so a
// button or a draggable object needs no component of its own. Each delegate gets this object first.
public class UIDelegateListener : MonoBehaviour
{
    public delegate void VoidDelegate(GameObject go);
    public delegate void BoolDelegate(GameObject go, bool state);
    public delegate void FloatDelegate(GameObject go, float delta);
    public delegate void VectorDelegate(GameObject go, Vector2 delta);
    public delegate void ObjectDelegate(GameObject go, GameObject obj);
    public delegate void KeyCodeDelegate(GameObject go, KeyCode key);

    // A free value for the code that set the listener up.
    public object parameter;
    public VoidDelegate onSubmit;
    public VoidDelegate onTap;
    public VoidDelegate onDoubleTap;
    public BoolDelegate onHover;
    public BoolDelegate onPress;
    public BoolDelegate onSelect;
    public FloatDelegate onScroll;
    public VoidDelegate onDragBegin;
    public VectorDelegate onDrag;
    public VoidDelegate onDragEnter;
    public VoidDelegate onDragLeave;
    public VoidDelegate onDragFinish;
    public ObjectDelegate onDrop;
    public KeyCodeDelegate onKey;
    public BoolDelegate onTooltip;

    public static UIDelegateListener Attach(GameObject go)
    {
        if (!go)
            return null;
        UIDelegateListener listener = go.GetComponent<UIDelegateListener>();
        if (!listener)
            listener = go.AddComponentOfType<UIDelegateListener>();
        return listener;
    }

    public void OnSubmitKey()
    {
        if (onSubmit != null)
            onSubmit(gameObject);
    }

    public void OnTap()
    {
        if (onTap != null)
            onTap(gameObject);
    }

    public void OnDoubleTap()
    {
        if (onDoubleTap != null)
            onDoubleTap(gameObject);
    }

    public void OnHoverChange(bool isOver)
    {
        if (onHover != null)
            onHover(gameObject, isOver);
    }

    public void OnPressChange(bool isPressed)
    {
        if (onPress != null)
            onPress(gameObject, isPressed);
    }

    public void OnSelectChange(bool selected)
    {
        if (onSelect != null)
            onSelect(gameObject, selected);
    }

    public void OnScrollWheel(float delta)
    {
        if (onScroll != null)
            onScroll(gameObject, delta);
    }

    public void OnDragBegin()
    {
        if (onDragBegin != null)
            onDragBegin(gameObject);
    }

    public void OnDragMove(Vector2 delta)
    {
        if (onDrag != null)
            onDrag(gameObject, delta);
    }

    // The dragged object is not passed on, only this one.
    public void OnDragEnter(GameObject dragged)
    {
        if (onDragEnter != null)
            onDragEnter(gameObject);
    }

    public void OnDragLeave(GameObject dragged)
    {
        if (onDragLeave != null)
            onDragLeave(gameObject);
    }

    public void OnDragFinish()
    {
        if (onDragFinish != null)
            onDragFinish(gameObject);
    }

    public void OnDropOnto(GameObject dropped)
    {
        if (onDrop != null)
            onDrop(gameObject, dropped);
    }

    public void OnKeyInput(KeyCode key)
    {
        if (onKey != null)
            onKey(gameObject, key);
    }

    public void OnTooltipShow(bool show)
    {
        if (onTooltip != null)
            onTooltip(gameObject, show);
    }
}
