using System.Collections.Generic;
using VeltoEngine;

public enum PlayDirection
{
    Backward = -1,
    Toggle = 0,
    Forward = 1,
}

public enum InactiveTargetRule
{
    SkipWhenInactive = 0,
    ActivateThenPlay = 1,
    PlayEvenIfInactive = 2,
}

public enum DeactivateRule
{
    DeactivateAfterBackward = -1,
    StayActive = 0,
    DeactivateAfterForward = 1,
}

// Plays the clips of an animation component forward or backward in real time and reports the end:
// finished callbacks fire and, on request, the object is deactivated. The player samples the
// animation itself, so clips also run while the game's time scale is 0.
public class UIClipPlayer : MonoBehaviour
{
    public List<UICallbackBinding> finishedCallbacks = new List<UICallbackBinding>();
    public GameObject legacyReceiver;
    public string legacyFunction;
    public new Animation animation;
    public int lastDirection;
    public int deactivateDirection;
    public bool notifyPending;

    public static UIClipPlayer activeSender;

    public bool isPlaying
    {
        get
        {
            if (!animation)
                return false;
            foreach (AnimationState s in animation)
            {
                if (!animation.IsPlaying(s.name))
                    continue;
                if (lastDirection == (int)PlayDirection.Forward)
                {
                    if (s.time < s.length)
                        return true;
                }
                else if (lastDirection == (int)PlayDirection.Backward)
                {
                    if (s.time > 0F)
                        return true;
                }
                else
                {
                    return true;
                }
            }
            return false;
        }
    }

    public void Start()
    {
        if (legacyReceiver && UICallbackBinding.AnyBound(finishedCallbacks))
        {
            legacyReceiver = null;
            legacyFunction = null;
        }
    }

    public void Play(string clipName, PlayDirection direction)
    {
        if (direction == PlayDirection.Toggle)
            direction = lastDirection == (int)PlayDirection.Forward ? PlayDirection.Backward : PlayDirection.Forward;
        if (!animation)
            return;
        enabled = true;
        animation.enabled = false;
        bool noName = string.IsNullOrEmpty(clipName);
        if (noName)
        {
            if (!animation.isPlaying)
                animation.Play();
        }
        else if (!animation.IsPlaying(clipName))
        {
            animation.Play(clipName);
        }
        foreach (AnimationState s in animation)
        {
            if (!noName && s.name != clipName)
                continue;
            float speed = Mathf.Abs(s.speed);
            s.speed = speed * (float)direction;
            if (direction == PlayDirection.Backward && s.time == 0F)
                s.time = s.length;
            else if (direction == PlayDirection.Forward && s.time == s.length)
                s.time = 0F;
        }
        lastDirection = (int)direction;
        notifyPending = true;
        animation.Sample();
    }

    public void JumpToEnd()
    {
        if (!animation)
            return;
        foreach (AnimationState s in animation)
            s.time = lastDirection == (int)PlayDirection.Forward ? s.length : 0F;
        animation.Sample();
    }

    public void JumpToStart()
    {
        if (!animation)
            return;
        foreach (AnimationState s in animation)
            s.time = lastDirection == (int)PlayDirection.Forward ? 0F : s.length;
    }

    public void Update()
    {
        Step(UIUnscaledClock.frameDelta);
    }

    // One frame of real time; a zero step changes nothing.
    public void Step(float delta)
    {
        if (delta == 0F)
            return;
        if (!animation)
        {
            enabled = false;
            return;
        }
        bool running = false;
        foreach (AnimationState s in animation)
        {
            if (!animation.IsPlaying(s.name))
                continue;
            float movement = s.speed * delta;
            float time = s.time + movement;
            if (movement < 0F)
            {
                if (time > 0F)
                    running = true;
                else
                    time = 0F;
            }
            else if (time < s.length)
            {
                running = true;
            }
            else
            {
                time = s.length;
            }
            s.time = time;
        }
        animation.Sample();
        if (running)
            return;
        enabled = false;
        if (!notifyPending)
            return;
        notifyPending = false;
        if (!activeSender)
        {
            activeSender = this;
            try
            {
                UICallbackBinding.ExecuteAll(finishedCallbacks);
                if (legacyReceiver && !string.IsNullOrEmpty(legacyFunction))
                    UIKitTools.SendDataMessage(legacyReceiver, legacyFunction, null, false, this);
            }
            finally
            {
                activeSender = null;
            }
        }
        if (deactivateDirection != 0 && deactivateDirection == lastDirection)
            UIKitTools.SetTreeActive(gameObject, false);
    }

    public static UIClipPlayer Play(Animation anim, string clipName, PlayDirection direction)
    {
        return Play(anim, clipName, direction, InactiveTargetRule.SkipWhenInactive, DeactivateRule.StayActive);
    }

    public static UIClipPlayer Play(Animation anim, PlayDirection direction)
    {
        return Play(anim, null, direction, InactiveTargetRule.SkipWhenInactive, DeactivateRule.StayActive);
    }

    public static UIClipPlayer Play(Animation anim, string clipName, PlayDirection direction,
                                    InactiveTargetRule inactiveRule, DeactivateRule deactivateRule)
    {
        if (!anim)
            return null;
        GameObject go = anim.gameObject;
        if (!go.activeInHierarchy)
        {
            if (inactiveRule != InactiveTargetRule.ActivateThenPlay)
                return null;
            UIKitTools.SetTreeActive(go, true);
            UIPanel[] panels = go.GetComponentsInChildren<UIPanel>();
            for (int i = 0; i < panels.Length; i++)
                panels[i].Refresh();
        }
        UIClipPlayer player = go.GetComponent<UIClipPlayer>();
        if (!player)
            player = go.AddComponentOfType<UIClipPlayer>();
        player.animation = anim;
        player.deactivateDirection = (int)deactivateRule;
        player.finishedCallbacks.Clear();
        player.Play(clipName, direction);
        anim.Sample();
        return player;
    }
}
