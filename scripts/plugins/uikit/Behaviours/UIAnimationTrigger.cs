using System.Collections.Generic;
using VeltoEngine;

public enum InteractionTrigger
{
    Tap = 0,
    Hover = 1,
    Press = 2,
    HoverOn = 3,
    HoverOff = 4,
    PressDown = 5,
    PressUp = 6,
    SwitchChange = 7,
    SwitchOn = 8,
    SwitchOff = 9,
    DoubleTap = 10,
    Select = 11,
    SelectOn = 12,
    SelectOff = 13,
}

public static class InteractionTriggers
{
    // The direction a two-way trigger starts from when enabled: whether the pointer already presses or
    // hovers the owner; current when there is no pointer or the trigger is not two-way.
    public static bool ForwardAtEnable(InteractionTrigger firesOn, GameObject owner, bool current)
    {
        UICamera.MouseOrTouch touch = UICamera.currentPointer;
        if (touch == null)
            return current;
        if (firesOn == InteractionTrigger.Press || firesOn == InteractionTrigger.PressDown)
            return touch.pressedTarget == owner;
        if (firesOn == InteractionTrigger.Hover || firesOn == InteractionTrigger.HoverOn)
            return touch.target == owner;
        return current;
    }
}

// Plays an animation clip forward or backward on a chosen interaction and fires finished callbacks
// when the clip ends. Hover and Press triggers are two-way: they play only when the direction changes.
public class UIAnimationTrigger : MonoBehaviour
{
    public Animation animationTarget;
    public string clipToPlay;
    public List<UICallbackBinding> finishedCallbacks = new List<UICallbackBinding>();
    public GameObject legacyReceiver;
    public string legacyMessage;
    public InteractionTrigger firesOn = InteractionTrigger.Tap;
    public PlayDirection runDirection = PlayDirection.Forward;
    public bool restartOnPlay;
    public bool dropFocusOnPlay;
    public InactiveTargetRule enableCondition = InactiveTargetRule.SkipWhenInactive;
    public DeactivateRule disableCondition = DeactivateRule.StayActive;
    protected bool started;
    protected bool lastForward;
    protected bool highlightWhileDragging;

    public static UIAnimationTrigger activeSender;

    public bool isDualState
    {
        get { return firesOn == InteractionTrigger.Press || firesOn == InteractionTrigger.Hover; }
    }

    public void Awake()
    {
        UIPushButton button = GetComponent<UIPushButton>();
        if (button)
            highlightWhileDragging = button.highlightWhileDragging;
        if (legacyReceiver && UICallbackBinding.AnyBound(finishedCallbacks))
        {
            legacyReceiver = null;
            legacyMessage = null;
        }
    }

    public void Start()
    {
        started = true;
        if (animationTarget)
            return;
        Animation found = GetComponentInChildren<Animation>();
        if (found && found.enabled)
            found.enabled = false;
    }

    public void OnEnable()
    {
        if (started)
            OnHoverChange(UICamera.IsHighlightedObject(gameObject));
        lastForward = InteractionTriggers.ForwardAtEnable(firesOn, gameObject, lastForward);
        UIOnOffSwitch sw = GetComponent<UIOnOffSwitch>();
        if (sw)
            UICallbackBinding.Append(sw.changedCallbacks, OnSwitchChanged);
    }

    public void OnDisable()
    {
        UIOnOffSwitch sw = GetComponent<UIOnOffSwitch>();
        if (sw)
            UICallbackBinding.Detach(sw.changedCallbacks, OnSwitchChanged);
    }

    public void OnHoverChange(bool over)
    {
        if (!enabled)
            return;
        if (firesOn == InteractionTrigger.Hover || (over && firesOn == InteractionTrigger.HoverOn) ||
            (!over && firesOn == InteractionTrigger.HoverOff))
            Play(over, isDualState);
    }

    public void OnPressChange(bool down)
    {
        if (!enabled || UICamera.pointerId < -1)
            return;
        if (firesOn == InteractionTrigger.Press || (down && firesOn == InteractionTrigger.PressDown) ||
            (!down && firesOn == InteractionTrigger.PressUp))
            Play(down, isDualState);
    }

    public void OnTap()
    {
        if (enabled && UICamera.pointerId >= -1 && firesOn == InteractionTrigger.Tap)
            Play(true, false);
    }

    public void OnDoubleTap()
    {
        if (enabled && UICamera.pointerId >= -1 && firesOn == InteractionTrigger.DoubleTap)
            Play(true, false);
    }

    public void OnSelectChange(bool selected)
    {
        if (!enabled)
            return;
        if (firesOn == InteractionTrigger.Select || (selected && firesOn == InteractionTrigger.SelectOn) ||
            (!selected && firesOn == InteractionTrigger.SelectOff))
            Play(selected, isDualState);
    }

    public void OnSwitchChanged()
    {
        if (!enabled || !UIOnOffSwitch.activeSender)
            return;
        bool v = UIOnOffSwitch.activeSender.value;
        if (firesOn == InteractionTrigger.SwitchChange || (v && firesOn == InteractionTrigger.SwitchOn) ||
            (!v && firesOn == InteractionTrigger.SwitchOff))
            Play(v, isDualState);
    }

    private bool DragsMe()
    {
        return UICamera.currentPointer != null && UICamera.currentPointer.dragTarget == gameObject;
    }

    public void OnDragEnter()
    {
        if (!enabled || !isDualState)
            return;
        if (DragsMe())
            Play(true, true);
        else if (highlightWhileDragging && firesOn == InteractionTrigger.Press)
            Play(true, true);
    }

    public void OnDragLeave()
    {
        if (enabled && isDualState && UICamera.hoverTarget != gameObject)
            Play(false, true);
    }

    public void OnDropOnto(GameObject go)
    {
        if (enabled && firesOn == InteractionTrigger.Press && !DragsMe())
            Play(false, true);
    }

    public void Play(bool forward)
    {
        Play(forward, true);
    }

    public void Play(bool forward, bool onlyIfDifferent)
    {
        if (!animationTarget)
            return;
        if (onlyIfDifferent)
        {
            if (lastForward == forward)
                return;
            lastForward = forward;
        }
        if (dropFocusOnPlay && UICamera.selection == gameObject)
            UICamera.RequestSelection(null, UICamera.inputScheme);
        int d = forward ? (int)runDirection : -(int)runDirection;
        UIClipPlayer player = UIClipPlayer.Play(animationTarget, clipToPlay, (PlayDirection)d, enableCondition,
                                                disableCondition);
        if (!player)
            return;
        if (restartOnPlay)
            player.JumpToStart();
        if (finishedCallbacks.Count > 0)
            UICallbackBinding.Append(player.finishedCallbacks, OnClipFinished, true);
    }

    public void OnClipFinished()
    {
        if (activeSender)
            return;
        activeSender = this;
        try
        {
            UICallbackBinding.ExecuteAll(finishedCallbacks);
            if (legacyReceiver && !string.IsNullOrEmpty(legacyMessage))
                UIKitTools.SendDataMessage(legacyReceiver, legacyMessage, null, false, this);
        }
        finally
        {
            legacyReceiver = null;
            activeSender = null;
        }
    }
}

// Plays a sound on a chosen interaction.
public class UISoundTrigger : MonoBehaviour
{
    public enum SoundTrigger
    {
        Tap = 0,
        PointerEnter = 1,
        PointerLeave = 2,
        PressDown = 3,
        PressUp = 4,
        ByCode = 5,
        Enabled = 6,
        Disabled = 7,
    }

    public AudioClip clip;
    public SoundTrigger soundTrigger = SoundTrigger.Tap;
    public float volume = 1F;
    public float pitch = 1F;
    protected bool lastState;

    public bool canPlay
    {
        get
        {
            if (!enabled)
                return false;
            UIPushButton button = GetComponent<UIPushButton>();
            return !button || button.isInteractive;
        }
    }

    public void Play()
    {
        UIKitTools.PlayOneShotSound(clip, volume, pitch);
    }

    public void OnEnable()
    {
        if (soundTrigger == SoundTrigger.Enabled)
            Play();
    }

    public void OnDisable()
    {
        if (soundTrigger == SoundTrigger.Disabled)
            Play();
    }

    public void OnHoverChange(bool over)
    {
        if (soundTrigger == SoundTrigger.PointerEnter)
        {
            if (lastState == over)
                return;
            lastState = over;
        }
        if (canPlay && ((over && soundTrigger == SoundTrigger.PointerEnter) ||
                        (!over && soundTrigger == SoundTrigger.PointerLeave)))
            Play();
    }

    public void OnPressChange(bool down)
    {
        if (soundTrigger == SoundTrigger.PressDown)
        {
            if (lastState == down)
                return;
            lastState = down;
        }
        if (canPlay && ((down && soundTrigger == SoundTrigger.PressDown) ||
                        (!down && soundTrigger == SoundTrigger.PressUp)))
            Play();
    }

    public void OnTap()
    {
        if (canPlay && soundTrigger == SoundTrigger.Tap)
            Play();
    }

    public void OnSelectChange(bool selected)
    {
        if (canPlay && (!selected || UICamera.inputScheme == UIInputScheme.Controller))
            OnHoverChange(selected);
    }
}
