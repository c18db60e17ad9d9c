using System.Collections.Generic;
using VeltoEngine;

// Plays the property tweens of a target forward, backward or toggled on a chosen interaction; can
// activate an inactive target first, deactivate it when its tweens have ended in a given direction,
// and fires finished callbacks once all the tweens it started are done.
public class UITweenTrigger : MonoBehaviour
{
    public GameObject tweenOwner;
    public List<UICallbackBinding> finishedCallbacks = new List<UICallbackBinding>();
    public GameObject legacyReceiver;
    public string legacyMessage;
    protected UIPropertyTween[] runningTweens;
    public int groupFilter;
    public InteractionTrigger firesOn = InteractionTrigger.Tap;
    public PlayDirection runDirection = PlayDirection.Forward;
    public bool restartOnPlay;
    public bool restartIfDisabled;
    public int whenInactive;
    public int deactivateAfter;
    public bool withChildren;
    protected bool started;
    protected int pending;
    protected bool lastForward;

    public static UITweenTrigger activeSender;

    public void Awake()
    {
        if (legacyReceiver && UICallbackBinding.AnyBound(finishedCallbacks))
        {
            legacyReceiver = null;
            legacyMessage = null;
        }
    }

    public void Start()
    {
        started = true;
        if (!tweenOwner)
            tweenOwner = gameObject;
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
        {
            lastForward = over && firesOn == InteractionTrigger.Hover;
            Play(over);
        }
    }

    public void OnPressChange(bool down)
    {
        if (!enabled)
            return;
        if (firesOn == InteractionTrigger.Press || (down && firesOn == InteractionTrigger.PressDown) ||
            (!down && firesOn == InteractionTrigger.PressUp))
        {
            lastForward = down && firesOn == InteractionTrigger.Press;
            Play(down);
        }
    }

    public void OnSelectChange(bool selected)
    {
        if (!enabled)
            return;
        if (firesOn == InteractionTrigger.Select || (selected && firesOn == InteractionTrigger.SelectOn) ||
            (!selected && firesOn == InteractionTrigger.SelectOff))
        {
            lastForward = selected && firesOn == InteractionTrigger.Select;
            Play(selected);
        }
    }

    public void OnTap()
    {
        if (enabled && firesOn == InteractionTrigger.Tap)
            Play(true);
    }

    public void OnDoubleTap()
    {
        if (enabled && firesOn == InteractionTrigger.DoubleTap)
            Play(true);
    }

    public void OnSwitchChanged()
    {
        if (!enabled || !UIOnOffSwitch.activeSender)
            return;
        bool v = UIOnOffSwitch.activeSender.value;
        if (firesOn == InteractionTrigger.SwitchChange || (v && firesOn == InteractionTrigger.SwitchOn) ||
            (!v && firesOn == InteractionTrigger.SwitchOff))
            Play(v);
    }

    public void OnDragEnter()
    {
        if (enabled && firesOn == InteractionTrigger.Hover)
            OnHoverChange(true);
    }

    public void OnDragLeave()
    {
        if (enabled && lastForward)
        {
            lastForward = false;
            Play(false);
        }
    }

    public void Play(bool forward)
    {
        pending = 0;
        GameObject g = tweenOwner ? tweenOwner : gameObject;
        if (!g.activeInHierarchy)
        {
            if (whenInactive != 1)
                return;
            UIKitTools.SetTreeActive(g, true);
        }
        runningTweens = withChildren ? g.GetComponentsInChildren<UIPropertyTween>()
                                     : g.GetComponents<UIPropertyTween>();
        if (runningTweens.Length == 0)
        {
            if (deactivateAfter != 0)
                UIKitTools.SetTreeActive(tweenOwner, false);
            return;
        }
        bool activated = false;
        for (int i = 0; i < runningTweens.Length; i++)
        {
            UIPropertyTween tw = runningTweens[i];
            if (!tw || tw.group != groupFilter)
                continue;
            if (!activated && !g.activeInHierarchy)
                UIKitTools.SetTreeActive(g, true);
            activated = true;
            pending++;
            if (runDirection == PlayDirection.Toggle)
            {
                UICallbackBinding.Append(tw.finishedCallbacks, OnTweenFinished, true);
                tw.ToggleDirection();
                continue;
            }
            bool f = runDirection == PlayDirection.Backward ? !forward : forward;
            if (restartOnPlay || (restartIfDisabled && !tw.enabled))
            {
                tw.Run(f);
                tw.Rewind();
            }
            UICallbackBinding.Append(tw.finishedCallbacks, OnTweenFinished, true);
            tw.Run(f);
        }
    }

    public void OnTweenFinished()
    {
        pending--;
        if (pending != 0 || activeSender)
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

    public void Update()
    {
        if (deactivateAfter == 0 || runningTweens == null)
            return;
        bool finished = true;
        bool inDirection = true;
        for (int i = 0; i < runningTweens.Length; i++)
        {
            UIPropertyTween tw = runningTweens[i];
            if (!tw || tw.group != groupFilter)
                continue;
            if (tw.enabled)
            {
                finished = false;
                break;
            }
            if (tw.direction != deactivateAfter)
                inDirection = false;
        }
        if (!finished)
            return;
        if (inDirection)
            UIKitTools.SetTreeActive(tweenOwner, false);
        runningTweens = null;
    }
}
