using System.Collections.Generic;
using VeltoEngine;

// A two-state control (check box, radio button, tab). Switches sharing a non-zero group are radio
// buttons: at most one of them is on. The state shows in an indicator's alpha and, optionally, an
// animation played forward when switched on and backward when switched off.
public class UIOnOffSwitch : UIComponentBase
{
    public UIWidget indicatorWidget;
    public Animation switchAnimation;
    public List<UICallbackBinding> changedCallbacks = new List<UICallbackBinding>();
    public UIWidget legacyIndicator;
    public Animation legacyAnimation;
    public GameObject legacyReceiver;
    public string legacyFunction = UIKitConstants.SwitchLegacyFunction;
    public int group;
    public bool startsOn;
    public bool switchesInstantly;
    public bool allowAllOff;
    public bool legacyStartsOn;
    public bool isOn = true;
    protected bool hasStarted;

    public static GrowList<UIOnOffSwitch> allSwitches = new GrowList<UIOnOffSwitch>();
    public static UIOnOffSwitch activeSender;

    public const float FadeSeconds = 0.15F;

    public bool value
    {
        get { return hasStarted ? isOn : startsOn; }
        set
        {
            if (!hasStarted)
                startsOn = value;
            else if (group == 0 || value || allowAllOff)
                ApplyState(value);
        }
    }

    public bool checkedState
    {
        get { return value; }
        set { this.value = value; }
    }

    public static UIOnOffSwitch FindOnInGroup(int group)
    {
        for (int i = 0; i < allSwitches.count; i++)
        {
            UIOnOffSwitch s = allSwitches[i];
            if (s && s.group == group && s.isOn)
                return s;
        }
        return null;
    }

    public void OnEnable()
    {
        allSwitches.Add(this);
    }

    public void OnDisable()
    {
        allSwitches.RemoveFirst(this);
    }

    public void Start()
    {
        if (legacyStartsOn)
        {
            legacyStartsOn = false;
            startsOn = true;
        }
        if (!Application.isPlaying)
        {
            if (!indicatorWidget && legacyIndicator)
            {
                indicatorWidget = legacyIndicator;
                legacyIndicator = null;
            }
            if (!switchAnimation && legacyAnimation)
            {
                switchAnimation = legacyAnimation;
                legacyAnimation = null;
            }
            if (UICallbackBinding.AnyBound(changedCallbacks))
            {
                legacyReceiver = null;
                legacyFunction = null;
            }
            return;
        }
        if (hasStarted)
            return;
        isOn = !startsOn;
        hasStarted = true;
        bool instant = switchesInstantly;
        switchesInstantly = true;
        try
        {
            ApplyState(startsOn);
        }
        finally
        {
            switchesInstantly = instant;
        }
    }

    public void OnTap()
    {
        if (enabled)
            value = !value;
    }

    public void ApplyState(bool state)
    {
        if (!hasStarted)
        {
            isOn = state;
            startsOn = state;
            if (indicatorWidget)
                indicatorWidget.opacity = state ? 1F : 0F;
            return;
        }
        if (isOn == state)
            return;
        if (group != 0 && state)
        {
            int i = 0;
            int n = allSwitches.count;
            while (i < n)
            {
                UIOnOffSwitch other = allSwitches[i];
                if (other != this && other && other.group == group)
                    other.ApplyState(false);
                if (allSwitches.count != n)
                {
                    n = allSwitches.count;
                    i = 0;
                }
                else
                {
                    i++;
                }
            }
        }
        isOn = state;
        bool live = UIKitTools.IsLive(this);
        if (indicatorWidget)
        {
            if (switchesInstantly || !live)
                indicatorWidget.opacity = state ? 1F : 0F;
            else
                UIAlphaTween.Begin(indicatorWidget.gameObject, FadeSeconds, state ? 1F : 0F);
        }
        if (!activeSender)
        {
            UIOnOffSwitch previous = activeSender;
            activeSender = this;
            try
            {
                if (UICallbackBinding.AnyBound(changedCallbacks))
                    UICallbackBinding.ExecuteAll(changedCallbacks);
                else if (legacyReceiver && !string.IsNullOrEmpty(legacyFunction))
                    UIKitTools.SendDataMessage(legacyReceiver, legacyFunction, state, true, this);
            }
            finally
            {
                activeSender = previous;
            }
        }
        if (switchAnimation)
        {
            UIClipPlayer player = UIClipPlayer.Play(switchAnimation, null,
                                                    state ? PlayDirection.Forward : PlayDirection.Backward,
                                                    InactiveTargetRule.PlayEvenIfInactive, DeactivateRule.StayActive);
            if (player && (switchesInstantly || !live))
                player.JumpToEnd();
        }
    }
}
