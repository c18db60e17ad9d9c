using System.Collections.Generic;
using VeltoEngine;

// The toolkit's general button: a tap fires its callback list; per-state sprites for an atlas sprite
// or an engine-sprite widget; its interactivity follows its collider.
public class UIPushButton : UIStateTint
{
    public string hoverSpriteName;
    public string heldSpriteName;
    public string inactiveSpriteName;
    public Sprite hoverSpriteAsset;
    public Sprite heldSpriteAsset;
    public Sprite inactiveSpriteAsset;
    public List<UICallbackBinding> onTap = new List<UICallbackBinding>();
    public bool highlightWhileDragging;
    public bool snapToPixels;

    // The button whose tap list is firing; a tap arriving meanwhile is ignored.
    public static UIPushButton activeButton;

    protected UIAtlasSprite atlasSprite;
    protected UISpriteAssetWidget assetSprite;
    protected string idleSpriteName;
    protected Sprite idleAsset;

    public string idleSprite
    {
        get
        {
            if (!isSetUp)
                Setup();
            return idleSpriteName;
        }
        set
        {
            if (!isSetUp)
                Setup();
            if (atlasSprite && !string.IsNullOrEmpty(idleSpriteName) && idleSpriteName == atlasSprite.spriteName)
            {
                idleSpriteName = value;
                ShowSprite(value);
                return;
            }
            idleSpriteName = value;
            if (currentState == InteractionState.Idle)
                ShowSprite(value);
        }
    }

    public Sprite idleSpriteAsset
    {
        get
        {
            if (!isSetUp)
                Setup();
            return idleAsset;
        }
        set
        {
            if (!isSetUp)
                Setup();
            if (assetSprite && idleAsset && idleAsset == assetSprite.spriteAsset)
            {
                idleAsset = value;
                ShowSprite(value);
                return;
            }
            idleAsset = value;
            if (currentState == InteractionState.Idle)
                ShowSprite(value);
        }
    }

    public override bool isInteractive
    {
        get
        {
            if (!enabled)
                return false;
            Collider c = GetComponent<Collider>();
            if (c && c.enabled)
                return true;
            Collider2D c2 = GetComponent<Collider2D>();
            return c2 && c2.enabled;
        }
        set
        {
            Collider c = GetComponent<Collider>();
            Collider2D c2 = GetComponent<Collider2D>();
            // Without a collider the button is never interactive, so only its own flag can change.
            if (!c && !c2)
            {
                enabled = value;
                return;
            }
            if (isInteractive == value)
                return;
            if (c)
            {
                c.enabled = value;
                ApplyState(value ? InteractionState.Idle : InteractionState.Inactive, false);
                return;
            }
            c2.enabled = value;
            ApplyState(value ? InteractionState.Idle : InteractionState.Inactive, false);
        }
    }

    protected override void Setup()
    {
        base.Setup();
        atlasSprite = tintedWidget as UIAtlasSprite;
        assetSprite = tintedWidget as UISpriteAssetWidget;
        if (atlasSprite)
            idleSpriteName = atlasSprite.spriteName;
        if (assetSprite)
            idleAsset = assetSprite.spriteAsset;
    }

    public override void ApplyState(InteractionState next, bool immediate)
    {
        base.ApplyState(next, immediate);
        if (atlasSprite)
        {
            switch (next)
            {
                case InteractionState.Idle: ShowSprite(idleSpriteName); break;
                case InteractionState.Highlighted:
                    ShowSprite(string.IsNullOrEmpty(hoverSpriteName) ? idleSpriteName : hoverSpriteName);
                    break;
                case InteractionState.Held: ShowSprite(heldSpriteName); break;
                case InteractionState.Inactive: ShowSprite(inactiveSpriteName); break;
            }
        }
        else if (assetSprite)
        {
            switch (next)
            {
                case InteractionState.Idle: ShowSprite(idleAsset); break;
                case InteractionState.Highlighted: ShowSprite(hoverSpriteAsset ? hoverSpriteAsset : idleAsset); break;
                case InteractionState.Held: ShowSprite(heldSpriteAsset); break;
                case InteractionState.Inactive: ShowSprite(inactiveSpriteAsset); break;
            }
        }
    }

    public void ShowSprite(string name)
    {
        if (!atlasSprite || string.IsNullOrEmpty(name) || atlasSprite.spriteName == name)
            return;
        atlasSprite.spriteName = name;
        if (snapToPixels)
            atlasSprite.SnapToPixels();
    }

    public void ShowSprite(Sprite asset)
    {
        if (!asset || !assetSprite || assetSprite.spriteAsset == asset)
            return;
        assetSprite.spriteAsset = asset;
        if (snapToPixels)
            assetSprite.SnapToPixels();
    }

    public override void OnEnable()
    {
        if (!isInteractive)
        {
            ApplyState(InteractionState.Inactive, true);
            return;
        }
        if (!isSetUp)
            return;
        if (UICamera.inputScheme == UIInputScheme.Controller)
            OnHoverChange(UICamera.selection == gameObject);
        else if (UICamera.inputScheme == UIInputScheme.Mouse)
            OnHoverChange(UICamera.hoverTarget == gameObject);
        else
            ApplyState(InteractionState.Idle, false);
    }

    private bool DragConcernsMe()
    {
        if (!isInteractive)
            return false;
        if (highlightWhileDragging)
            return true;
        return UICamera.currentPointer != null && UICamera.currentPointer.pressedTarget == gameObject;
    }

    public override void OnDragEnter()
    {
        if (DragConcernsMe())
            base.OnDragEnter();
    }

    public override void OnDragLeave()
    {
        if (DragConcernsMe())
            base.OnDragLeave();
    }

    public virtual void OnTap()
    {
        if (activeButton || !isInteractive)
            return;
        activeButton = this;
        try
        {
            UICallbackBinding.ExecuteAll(onTap);
        }
        finally
        {
            activeButton = null;
        }
    }
}

// Sets one object active or inactive when its own object is tapped.
public class UIClickActivator : MonoBehaviour
{
    public GameObject target;
    public bool activate = true;

    public void OnTap()
    {
        if (target)
            UIKitTools.SetTreeActive(target, activate);
    }
}
