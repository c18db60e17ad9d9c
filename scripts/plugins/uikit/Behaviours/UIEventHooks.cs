using System.Collections.Generic;
using VeltoEngine;

// One callback list per kind of interaction, fired when the object receives that notification. While
// one hooks object fires, no hooks object fires another list.
public class UIEventHooks : MonoBehaviour
{
    public List<UICallbackBinding> onHoverEnter = new List<UICallbackBinding>();
    public List<UICallbackBinding> onHoverExit = new List<UICallbackBinding>();
    public List<UICallbackBinding> onPressDown = new List<UICallbackBinding>();
    public List<UICallbackBinding> onPressUp = new List<UICallbackBinding>();
    public List<UICallbackBinding> onSelected = new List<UICallbackBinding>();
    public List<UICallbackBinding> onDeselected = new List<UICallbackBinding>();
    public List<UICallbackBinding> onTapped = new List<UICallbackBinding>();
    public List<UICallbackBinding> onDoubleTapped = new List<UICallbackBinding>();
    public List<UICallbackBinding> onDragBegun = new List<UICallbackBinding>();
    public List<UICallbackBinding> onDragFinished = new List<UICallbackBinding>();
    public List<UICallbackBinding> onDragEntered = new List<UICallbackBinding>();
    public List<UICallbackBinding> onDragLeft = new List<UICallbackBinding>();
    public List<UICallbackBinding> onDragMoved = new List<UICallbackBinding>();

    public static UIEventHooks firing;

    private void Fire(List<UICallbackBinding> list)
    {
        if (firing)
            return;
        firing = this;
        try
        {
            UICallbackBinding.ExecuteAll(list);
        }
        finally
        {
            firing = null;
        }
    }

    public void OnHoverChange(bool over) { Fire(over ? onHoverEnter : onHoverExit); }
    public void OnPressChange(bool down) { Fire(down ? onPressDown : onPressUp); }
    public void OnSelectChange(bool selected) { Fire(selected ? onSelected : onDeselected); }
    public void OnTap() { Fire(onTapped); }
    public void OnDoubleTap() { Fire(onDoubleTapped); }
    public void OnDragBegin() { Fire(onDragBegun); }
    public void OnDragFinish() { Fire(onDragFinished); }
    public void OnDragEnter(GameObject go) { Fire(onDragEntered); }
    public void OnDragLeave(GameObject go) { Fire(onDragLeft); }
    public void OnDragMove(Vector2 delta) { Fire(onDragMoved); }
}

// Re-sends chosen interaction notifications, with their arguments, to another object.
public class UIEventRelay : MonoBehaviour
{
    public GameObject target;
    public bool relayHover;
    public bool relayPress;
    public bool relayTap;
    public bool relayDoubleTap;
    public bool relaySelect;
    public bool relayDrag;
    public bool relayDrop;
    public bool relaySubmit;
    public bool relayScroll;

    private void Pass(bool on, string message, object argument, bool withArgument)
    {
        if (!on || !target)
            return;
        if (withArgument)
            target.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        else
            target.SendMessage(message, SendMessageOptions.DontRequireReceiver);
    }

    public void OnHoverChange(bool over) { Pass(relayHover, UIKitConstants.HoverNotification, over, true); }
    public void OnPressChange(bool down) { Pass(relayPress, UIKitConstants.PressNotification, down, true); }
    public void OnTap() { Pass(relayTap, UIKitConstants.ClickNotification, null, false); }
    public void OnDoubleTap() { Pass(relayDoubleTap, UIKitConstants.DoubleClickNotification, null, false); }
    public void OnSelectChange(bool selected) { Pass(relaySelect, UIKitConstants.SelectNotification, selected, true); }
    public void OnDragMove(Vector2 delta) { Pass(relayDrag, UIKitConstants.DragNotification, delta, true); }
    public void OnDropOnto(GameObject go) { Pass(relayDrop, UIKitConstants.DropNotification, go, true); }
    public void OnSubmitKey() { Pass(relaySubmit, UIKitConstants.SubmitNotification, null, false); }
    public void OnScrollWheel(float delta) { Pass(relayScroll, UIKitConstants.ScrollNotification, delta, true); }
}
