using VeltoEngine;

// Sends a named message to a target object on one chosen interaction.
public class UIEventMessenger : MonoBehaviour
{
    public enum FireOn
    {
        Tapped = 0,
        PointerEnter = 1,
        PointerExit = 2,
        PressedDown = 3,
        Released = 4,
        DoubleTapped = 5,
    }

    public GameObject target;
    public string messageName;
    public FireOn fireOn = FireOn.Tapped;
    public bool alsoChildren;
    protected bool hasStarted;

    public void Start()
    {
        hasStarted = true;
    }

    public void OnEnable()
    {
        if (hasStarted)
            OnHoverChange(UICamera.IsHighlightedObject(gameObject));
    }

    public void OnHoverChange(bool over)
    {
        if (enabled && ((over && fireOn == FireOn.PointerEnter) || (!over && fireOn == FireOn.PointerExit)))
            Send();
    }

    public void OnPressChange(bool down)
    {
        if (!enabled)
            return;
        // A release that works a control is a tap on it: the camera takes it as one.
        if (!down && fireOn == FireOn.Released && UICamera.ReleaseTaps(gameObject))
            Send();
        else if (down && fireOn == FireOn.PressedDown)
            Send();
    }

    public void OnSelectChange(bool selected)
    {
        if (enabled && (!selected || UICamera.inputScheme == UIInputScheme.Controller))
            OnHoverChange(selected);
    }

    public void OnTap()
    {
        if (enabled && fireOn == FireOn.Tapped)
            Send();
    }

    public void OnDoubleTap()
    {
        if (enabled && fireOn == FireOn.DoubleTapped)
            Send();
    }

    public void Send()
    {
        if (string.IsNullOrEmpty(messageName))
            return;
        if (!target)
            target = gameObject;
        if (!alsoChildren)
        {
            UIKitTools.SendDataMessage(target, messageName, gameObject, true, this);
            return;
        }
        Transform[] all = target.GetComponentsInChildren<Transform>();
        for (int i = 0; i < all.Length; i++)
        {
            if (!UIKitTools.SendDataMessage(all[i].gameObject, messageName, gameObject, true, this))
                return;
        }
    }
}

// A lighter button that swaps the sprite name of an atlas sprite by state instead of tinting.
public class UISpriteSwapButton : MonoBehaviour
{
    public UIAtlasSprite spriteTarget;
    public string idleSpriteName;
    public string hoverSpriteName;
    public string heldSpriteName;
    public string inactiveSpriteName;
    public bool snapToPixels = true;

    public bool isInteractive
    {
        get
        {
            Collider c = GetComponent<Collider>();
            return c && c.enabled;
        }
        set
        {
            Collider c = GetComponent<Collider>();
            if (c && c.enabled != value)
            {
                c.enabled = value;
                RefreshSprite();
            }
        }
    }

    // Empty names take the sprite shown when the button loads.
    public void Awake()
    {
        if (!spriteTarget)
            spriteTarget = GetComponentInChildren<UIAtlasSprite>();
        if (!spriteTarget)
            return;
        string current = spriteTarget.spriteName;
        if (string.IsNullOrEmpty(idleSpriteName))
            idleSpriteName = current;
        if (string.IsNullOrEmpty(hoverSpriteName))
            hoverSpriteName = current;
        if (string.IsNullOrEmpty(heldSpriteName))
            heldSpriteName = current;
        if (string.IsNullOrEmpty(inactiveSpriteName))
            inactiveSpriteName = current;
    }

    public void OnEnable()
    {
        if (!spriteTarget)
            spriteTarget = GetComponentInChildren<UIAtlasSprite>();
        RefreshSprite();
    }

    public void RefreshSprite()
    {
        if (!spriteTarget)
            return;
        if (!isInteractive)
            ShowSprite(inactiveSpriteName);
        else
            ShowSprite(UICamera.IsHighlightedObject(gameObject) ? hoverSpriteName : idleSpriteName);
    }

    public void OnHoverChange(bool over)
    {
        if (isInteractive && spriteTarget)
            ShowSprite(over ? hoverSpriteName : idleSpriteName);
    }

    public void OnPressChange(bool down)
    {
        if (down)
            ShowSprite(heldSpriteName);
        else
            RefreshSprite();
    }

    public void ShowSprite(string name)
    {
        if (!spriteTarget)
            return;
        UISpriteAtlas atlas = spriteTarget.atlas;
        if (!atlas || atlas.FindSprite(name) == null)
            return;
        spriteTarget.spriteName = name;
        if (snapToPixels)
            spriteTarget.SnapToPixels();
    }
}
