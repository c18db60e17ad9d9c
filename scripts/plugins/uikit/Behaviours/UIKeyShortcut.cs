using VeltoEngine;

// Lets a key (with an optional modifier) press and tap its object, give it the selection, or both.
public class UIKeyShortcut : MonoBehaviour
{
    public enum Action
    {
        PressAndTap = 0,
        Focus = 1,
        Both = 2,
    }

    public enum Modifier
    {
        NoModifier = 0,
        ShiftHeld = 1,
        ControlHeld = 2,
        AltHeld = 3,
    }

    public KeyCode keyCode = KeyCode.None;
    public Modifier modifierKey = Modifier.NoModifier;
    public Action action = Action.PressAndTap;
    protected bool ignoreNextRelease;
    protected bool hasTextInput;
    protected bool keyWentDown;

    public void Start()
    {
        UITextInput input = GetComponent<UITextInput>();
        hasTextInput = input;
        if (input)
            UICallbackBinding.Append(input.submitCallbacks, OnTextSubmitted);
    }

    // Submitting with the shortcut's own key must not also move the selection on its release.
    public void OnTextSubmitted()
    {
        if (UICamera.eventKey == keyCode && IsModifierHeld())
            ignoreNextRelease = true;
    }

    public bool IsModifierHeld()
    {
        switch (modifierKey)
        {
            case Modifier.NoModifier: return true;
            case Modifier.ShiftHeld: return Held(KeyCode.RightShift) || Held(KeyCode.LeftShift);
            case Modifier.ControlHeld: return Held(KeyCode.RightControl) || Held(KeyCode.LeftControl);
            case Modifier.AltHeld: return Held(KeyCode.RightAlt) || Held(KeyCode.LeftAlt);
        }
        return false;
    }

    private static bool Held(KeyCode k)
    {
        return UICamera.keyHeldQuery(k);
    }

    public void Update()
    {
        if (keyCode == KeyCode.None || !IsModifierHeld())
            return;
        bool wentUp = UICamera.keyUpQuery(keyCode);
        if (action == Action.PressAndTap || action == Action.Both)
        {
            if (UICamera.textInputFocused)
                return;
            UICamera.MouseOrTouch touch = UICamera.controllerPointer;
            UICamera.currentPointer = touch;
            UICamera.inputScheme = UIInputScheme.Mouse;
            touch.target = gameObject;
            if (UICamera.keyDownQuery(keyCode))
            {
                keyWentDown = true;
                UICamera.Dispatch(gameObject, UIKitConstants.PressNotification, true);
            }
            if (wentUp)
            {
                UICamera.Dispatch(gameObject, UIKitConstants.PressNotification, false);
                if (keyWentDown)
                {
                    UICamera.Dispatch(gameObject, UIKitConstants.ClickNotification, null);
                    keyWentDown = false;
                }
            }
            touch.target = null;
        }
        if ((action == Action.Focus || action == Action.Both) && wentUp)
        {
            if (hasTextInput)
            {
                if (!ignoreNextRelease && !UICamera.textInputFocused)
                    UICamera.RequestSelection(gameObject, UIInputScheme.Controller);
                ignoreNextRelease = false;
            }
            else
            {
                UICamera.RequestSelection(gameObject, UIInputScheme.Controller);
            }
        }
    }
}
